// Replays real CNC programs (move lists of tool-tip positions) on a box
// stock as the application drives the library: one simulation step per move,
// then a full surface rebuild; reports times, rates, triangles and memory,
// and writes a picture of the machined piece.
//
//   replay_bench [FILE.moves] [--redraw-every N]
//
// Without a file it replays every program of the shared tool-path folder.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ReplayPicture.h"
#include "bench/ReplayProgram.h"
#include "bench/RayStream.h"
#include "geometry/DiagnosticLog.h"
#include "simulation/WorkPiece.h"
#include "simulation/WorkSpace.h"
#include "simulation/tools/Tool.h"

#ifndef SOLVANTO_TOOLPATHS
#define SOLVANTO_TOOLPATHS "../shared/toolpaths"
#endif
#ifndef SOLVANTO_PICTURES
#define SOLVANTO_PICTURES "."
#endif

namespace {

using Eigen::Vector3f;
using Clock = std::chrono::steady_clock;

using replay::Program;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The process's CPU time in seconds: on a loaded machine it shows what the
// wall time owes to waiting for a processor.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::size_t peakRssBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

// The windows each step's cuts walked, step by step, kept in a temporary
// file so that they do not count in the replay's peak RSS: per step, the
// number of windows, then the windows.
class WindowLog {
public:
    WindowLog() : file_(std::tmpfile(), &std::fclose) {}
    bool usable() const { return file_ && !failed_; }

    void append(const std::vector<modifier::RayWindow>& windows) {
        const std::uint32_t n = static_cast<std::uint32_t>(windows.size());
        failed_ = failed_ || !file_ || std::fwrite(&n, sizeof n, 1, file_.get()) != 1 ||
                  std::fwrite(windows.data(), sizeof(modifier::RayWindow), n, file_.get()) != n;
    }
    void rewind() {
        failed_ = failed_ || !file_ || std::fflush(file_.get()) != 0;
        if (file_) std::rewind(file_.get());
    }
    // The next step's windows; false at the end or on a read error.
    bool next(std::vector<modifier::RayWindow>& windows) {
        std::uint32_t n = 0;
        if (!usable() || std::fread(&n, sizeof n, 1, file_.get()) != 1) return false;
        windows.resize(n);
        return std::fread(windows.data(), sizeof(modifier::RayWindow), n, file_.get()) == n;
    }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    bool failed_ = false;
};

struct Figures {
    std::size_t moves = 0, steps = 0, redraws = 0, triangles = 0, memory = 0;
    double rayVisits = 0, movesSeconds = 0, redrawSeconds = 0, surfaceSeconds = 0;
    // The steps' own time, and that of a plain pass reading every segment of
    // the rays each step's cuts walked (not counted in the moves).
    double cuttingSeconds = 0, streamSeconds = 0;
    // The same pass timed right before each step instead, in a second
    // replay, on the rays as the step finds them; whether that replay's
    // steps walked the same windows.
    double streamBeforeSeconds = -1;  // negative when not measured
    bool sameWindows = true;
    double movesCpu = 0, surfaceCpu = 0;  // CPU seconds of the same phases
    std::size_t peakRss = 0;              // right after the replay and its surface
};

// Replays the program; the piece is left in `ws`, the windows of every step
// in `log`.
Figures replay(const Program& p, modifier::WorkSpace& ws, modifier::WorkPiece& piece, modifier::Tool& tool,
               std::size_t redrawEvery, WindowLog& log) {
    Figures f;
    const Clock::time_point start = Clock::now();
    const double startCpu = cpuSeconds();
    Clock::duration redrawing{}, cutting{}, streaming{}, logging{};
    std::vector<modifier::RayWindow> windows;
    piece.indexRange.windowLog = &windows;
    double streamed = 0;
    const auto step = [&](const Vector3f& to) {
        replay::placeTip(tool, to);
        windows.clear();
        const Clock::time_point c = Clock::now();
        ws.performWork();
        const Clock::time_point s = Clock::now();
        // Right after the cut, on the rays as it left them.
        streamed += benchtools::streamWindows(piece, windows);
        streaming += Clock::now() - s;
        cutting += s - c;
        for (const modifier::RayWindow& w : windows) f.rayVisits += static_cast<double>(w.rayCount());
        const Clock::time_point l = Clock::now();
        log.append(windows);
        logging += Clock::now() - l;
        ++f.steps;
    };
    const auto moved = [&](std::size_t i) {
        if (redrawEvery > 0 && (i + 1) % redrawEvery == 0) {
            const Clock::time_point r = Clock::now();
            piece.createGridFaces(false);
            redrawing += Clock::now() - r;
            ++f.redraws;
        }
    };
    replay::walkMoves(p, piece.m_delta.minCoeff() / 2, step, moved);
    piece.indexRange.windowLog = nullptr;
    f.streamSeconds = seconds(streaming);
    f.cuttingSeconds = seconds(cutting);
    // Neither the pass nor the window log counts in the moves; both are
    // taken as fully on the processor.
    const double aside = f.streamSeconds + seconds(logging);
    f.movesSeconds = seconds(Clock::now() - start) - aside;
    f.movesCpu = cpuSeconds() - startCpu - aside;
    if (!std::isfinite(streamed)) std::cout << "  (the streaming pass read a non-finite height)\n";
    f.redrawSeconds = seconds(redrawing);
    f.moves = p.tips.size();

    const Clock::time_point s = Clock::now();
    const double surfaceStartCpu = cpuSeconds();
    piece.createGridFaces(true);
    f.surfaceSeconds = seconds(Clock::now() - s);
    f.surfaceCpu = cpuSeconds() - surfaceStartCpu;
    f.triangles = piece.getTriangleCount();
    f.memory = piece.getMemoryUsage();
    return f;
}

bool sameWindow(const modifier::RayWindow& a, const modifier::RayWindow& b) {
    return std::equal(a.min, a.min + 3, b.min) && std::equal(a.max, a.max + 3, b.max);
}

// Replays the program again on a fresh stock, timing the pass over each
// step's logged windows right before the step: the rays as the step will
// find them, in whatever cache state the previous step left. The steps
// themselves are not timed here.
void timePassBefore(const Program& p, modifier::WorkSpace& ws, modifier::WorkPiece& piece, modifier::Tool& tool,
                    WindowLog& log, Figures& f) {
    Clock::duration streaming{};
    std::vector<modifier::RayWindow> windows, logged;
    piece.indexRange.windowLog = &windows;
    double streamed = 0;
    log.rewind();
    const auto step = [&](const Vector3f& to) {
        f.sameWindows = log.next(logged) && f.sameWindows;
        const Clock::time_point s = Clock::now();
        streamed += benchtools::streamWindows(piece, logged);
        streaming += Clock::now() - s;
        replay::placeTip(tool, to);
        windows.clear();
        ws.performWork();
        f.sameWindows = f.sameWindows && windows.size() == logged.size() &&
                        std::equal(windows.begin(), windows.end(), logged.begin(), sameWindow);
    };
    replay::walkMoves(p, piece.m_delta.minCoeff() / 2, step, [](std::size_t) {});
    piece.indexRange.windowLog = nullptr;
    f.sameWindows = f.sameWindows && !log.next(logged);
    f.streamBeforeSeconds = seconds(streaming);
    if (!std::isfinite(streamed)) std::cout << "  (the streaming pass read a non-finite height)\n";
}

// `afterOthers`: programs replayed before in this process count in its peak
// RSS.
void report(const Program& p, const modifier::WorkPiece& piece, const Figures& f, std::size_t redrawEvery,
            bool afterOthers) {
    const double total = f.movesSeconds + f.surfaceSeconds;
    std::cout << std::defaultfloat << std::setprecision(6) << p.name << ": " << p.toolShape << " tool diameter " << p.diameter << " length " << p.length
              << ", resolution " << p.resolution << ", lattice " << piece.nx << " x " << piece.ny << " x " << piece.nz
              << " points\n";
    std::cout << std::fixed << std::setprecision(3) << "  moves      " << f.moves << " (" << f.steps << " steps), " << f.movesSeconds
              << " s (CPU " << f.movesCpu << " s)";
    if (redrawEvery > 0)
        std::cout << " (of which " << f.redrawSeconds << " s in " << f.redraws << " redraws every " << redrawEvery
                  << " moves)";
    std::cout << "\n";
    std::cout << std::setprecision(0) << "  rates      " << static_cast<double>(f.moves) / f.movesSeconds
              << " moves/s, " << f.rayVisits / f.movesSeconds << " ray visits/s (" << f.rayVisits
              << " rays in the cutting windows)\n";
    std::cout << std::setprecision(3) << "  stream     " << f.streamSeconds
              << " s for a plain pass reading every segment of the rays each step's cuts walked, right after the step;"
              << " the steps took " << f.cuttingSeconds << " s, " << std::setprecision(2)
              << f.cuttingSeconds / f.streamSeconds << " x the pass\n";
    if (f.streamBeforeSeconds < 0)
        std::cout << "  stream     not timed before the steps: the window log could not be kept\n";
    else
        std::cout << std::setprecision(3) << "  stream     " << f.streamBeforeSeconds
              << " s for the same pass right before each step instead (a second replay), on the rays as the step"
              << " finds them; the steps took " << std::setprecision(2) << f.cuttingSeconds / f.streamBeforeSeconds
              << " x that pass" << (f.sameWindows ? "" : " (the second replay walked other windows)") << "\n";
    std::cout << std::setprecision(3) << "  surface    " << f.surfaceSeconds << " s (CPU " << f.surfaceCpu << " s), " << f.triangles
              << " triangles\n";
    std::cout << "  total      " << total << " s (CPU " << f.movesCpu + f.surfaceCpu << " s)\n";
    std::cout << std::setprecision(1) << "  memory     " << static_cast<double>(f.memory) / 1e6
              << " MB (library figure), peak RSS " << static_cast<double>(f.peakRss) / 1e6 << " MB"
              << (afterOthers ? " (with the programs replayed before)" : "") << "\n";
}

// Builds the program's stock and tool into `ws`; false, with the library's
// diagnostic lines, when either cannot be built.
bool setUp(const Program& p, modifier::WorkSpace& ws, modifier::WorkPiece*& piece, modifier::Tool*& tool,
           const std::ostringstream& log) {
    if (const char* failed = replay::addToWorkSpace(p, ws, piece, tool)) {
        std::cerr << p.name << ": the " << failed << " could not be built\n" << log.str();
        return false;
    }
    return true;
}

int run(const std::string& path, std::size_t redrawEvery, bool afterOthers) {
    const Program p = replay::readProgram(path);
    std::ostringstream log;  // the library's diagnostic lines, shown only on failure
    geom::swapDiagnosticLog(log);

    modifier::WorkSpace ws(0.01f);
    modifier::WorkPiece* piece = nullptr;
    modifier::Tool* tool = nullptr;
    if (!setUp(p, ws, piece, tool, log)) return 1;
    WindowLog windows;
    Figures f = replay(p, ws, *piece, *tool, redrawEvery, windows);
    f.peakRss = peakRssBytes();

    const std::string picture = std::string(SOLVANTO_PICTURES) + "/replay-" + p.name + ".png";
    std::string why;
    const bool drawn = replay::writePicture(*piece, picture, 1024, 768, why);

    // The second replay, on a fresh stock, after the first piece is gone.
    if (windows.usable()) {
        ws.clear();
        log.str("");
        if (!setUp(p, ws, piece, tool, log)) return 1;
        timePassBefore(p, ws, *piece, *tool, windows, f);
        log.str("");
    }
    report(p, *piece, f, redrawEvery, afterOthers);
    std::cout << "  picture    " << (drawn ? picture : "skipped: " + why) << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    std::size_t redrawEvery = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--redraw-every") {
            char* end = nullptr;
            const long n = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
            if (i + 1 >= argc || *end != '\0' || n <= 0) {
                std::cerr << "replay_bench: --redraw-every needs a positive number of moves\n";
                return 2;
            }
            redrawEvery = static_cast<std::size_t>(n);
            ++i;
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "usage: replay_bench [FILE.moves] [--redraw-every N]\n";
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        files = replay::programFiles(SOLVANTO_TOOLPATHS);
        if (files.empty()) {
            std::cout << "replay_bench: skipped, no tool paths at " << SOLVANTO_TOOLPATHS << "\n";
            return 0;
        }
    }
    int status = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        try {
            status = std::max(status, run(file, redrawEvery, i > 0));
        } catch (const std::exception& e) {
            std::cerr << "replay_bench: " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}
