// Times the simulation steps of a replayed CNC program alone, replayed
// several times in a row on a fresh stock, to compare two builds on a busy
// machine: prints every replay's steps time, then their minimum and median.
//
//   replay_steps_bench FILE.moves [REPLAYS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ReplayProgram.h"
#include "geometry/DiagnosticLog.h"
#include "simulation/WorkPiece.h"
#include "simulation/WorkSpace.h"
#include "simulation/tools/Tool.h"

namespace {

using Clock = std::chrono::steady_clock;

// One replay's steps in seconds; negative when the stock or tool cannot be built.
double timeSteps(const replay::Program& p) {
    modifier::WorkSpace ws(0.01f);
    modifier::WorkPiece* piece = nullptr;
    modifier::Tool* tool = nullptr;
    if (replay::addToWorkSpace(p, ws, piece, tool)) return -1.0;
    Clock::duration cutting{};
    const auto step = [&](const Eigen::Vector3f& to) {
        replay::placeTip(*tool, to);
        const Clock::time_point c = Clock::now();
        ws.performWork();
        cutting += Clock::now() - c;
    };
    replay::walkMoves(p, piece->m_delta.minCoeff() / 2, step, [](std::size_t) {});
    return std::chrono::duration<double>(cutting).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: replay_steps_bench FILE.moves [REPLAYS]\n";
        return 2;
    }
    const int replays = argc == 3 ? std::atoi(argv[2]) : 7;
    if (replays <= 0) {
        std::cerr << "replay_steps_bench: REPLAYS must be a positive number\n";
        return 2;
    }
    try {
        const replay::Program p = replay::readProgram(argv[1]);
        std::ostringstream log;  // the library's diagnostic lines, shown only on failure
        geom::swapDiagnosticLog(log);
        std::vector<double> times;
        for (int r = 0; r < replays; ++r) {
            const double t = timeSteps(p);
            if (t < 0.0) {
                std::cerr << p.name << ": the stock or tool could not be built\n" << log.str();
                return 1;
            }
            times.push_back(t);
            std::printf("%s replay %d: steps %.5f s\n", p.name.c_str(), r + 1, t);
        }
        std::sort(times.begin(), times.end());
        std::printf("%s steps: min %.5f s, median %.5f s over %d replays\n", p.name.c_str(), times.front(),
                    times[times.size() / 2], replays);
    } catch (const std::exception& e) {
        std::cerr << "replay_steps_bench: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
