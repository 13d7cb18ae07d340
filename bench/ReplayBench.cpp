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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ReplayPicture.h"
#include "geometry/DiagnosticLog.h"
#include "geometry/J2DArc.h"
#include "geometry/J2DLine.h"
#include "geometry/JParametric.h"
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

// A move list: the tool, the stock box, the resolution and the tool-tip
// positions in program order.
struct Program {
    std::string name;
    std::string toolShape;  // "cylindrical" or "ballnose"
    float diameter = 0, length = 0;
    Vector3f stockMin = Vector3f::Zero(), stockMax = Vector3f::Zero();
    float resolution = 0;
    std::vector<Vector3f> tips;
};

Program readProgram(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    Program p;
    p.name = std::filesystem::path(path).stem().string();
    bool tool = false, stock = false, resolution = false;
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream words(line);
        const auto bad = [&] { return std::runtime_error(path + ":" + std::to_string(number) + ": cannot read \"" + line + "\""); };
        if (line[0] == '#') {
            std::string hash, key, w1, w2, w3;
            words >> hash >> key;
            if (key == "tool") {
                if (!(words >> p.toolShape >> w1 >> p.diameter >> w2 >> p.length) || w1 != "diameter" || w2 != "length")
                    throw bad();
                tool = true;
            } else if (key == "stock") {
                if (!(words >> w1 >> p.stockMin.x() >> p.stockMin.y() >> p.stockMin.z() >> w2 >> p.stockMax.x() >>
                      p.stockMax.y() >> p.stockMax.z()) ||
                    w1 != "min" || w2 != "max")
                    throw bad();
                stock = true;
            } else if (key == "resolution") {
                if (!(words >> p.resolution)) throw bad();
                resolution = true;
            }
            continue;
        }
        Vector3f tip;
        if (!(words >> tip.x() >> tip.y() >> tip.z()) || !tip.allFinite()) throw bad();
        p.tips.push_back(tip);
    }
    if (!tool || !stock || !resolution) throw std::runtime_error(path + ": the tool, stock or resolution line is missing");
    if (p.toolShape != "cylindrical" && p.toolShape != "ballnose")
        throw std::runtime_error(path + ": unknown tool shape \"" + p.toolShape + "\"");
    if (!(p.diameter > 0) || !(p.length >= p.diameter / 2) || !(p.resolution > 0) ||
        !(p.stockMax.array() > p.stockMin.array()).all())
        throw std::runtime_error(path + ": unusable tool, stock or resolution");
    if (p.tips.empty()) throw std::runtime_error(path + ": no moves");
    return p;
}

// The tool through the library's own shapes, tip at the origin, axis +z.
std::unique_ptr<modifier::Tool> buildTool(const Program& p, float precision) {
    const float r = p.diameter / 2;
    if (p.toolShape == "cylindrical") {
        parametric::JCylinder shape(r, p.length);
        return modifier::Tool::build(&shape, precision);
    }
    // A quarter arc centred on the axis at height r, then the shank.
    parametric::J2DProfileList profile;
    profile.append(parametric::J2DArc::build({0, 0}, {r, r}, r, true));
    const parametric::J2DPoint shoulder(r, r), rim(r, p.length), top(0, p.length);
    profile.append(std::make_unique<parametric::J2DLine>(shoulder, rim));
    profile.append(std::make_unique<parametric::J2DLine>(rim, top));
    parametric::JRevolution shape(profile);
    return modifier::Tool::build(&shape, precision);
}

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

// The rays the cutting driver walked in the window of a piece's last cut:
// exact for a step that cuts once (at a pose, or an axial move), the last of
// the cuts of a sideways sweep otherwise. The window is emptied before each
// step so that a step that cuts nothing counts none.
std::size_t lastWindowRays(const modifier::IndexRange& range) {
    std::size_t n[3];
    for (int a = 0; a < 3; ++a) n[a] = range.max[a] > range.min[a] ? range.max[a] - range.min[a] : 0;
    return n[1] * n[2] + n[0] * n[2] + n[0] * n[1];
}

void emptyWindow(modifier::IndexRange& range) {
    for (int a = 0; a < 3; ++a) range.min[a] = range.max[a] = 0;
}

struct Figures {
    std::size_t moves = 0, steps = 0, redraws = 0, triangles = 0, memory = 0;
    double rayVisits = 0, movesSeconds = 0, redrawSeconds = 0, surfaceSeconds = 0;
    double movesCpu = 0, surfaceCpu = 0;  // CPU seconds of the same phases
};

// Replays the program; the piece is left in `ws`.
Figures replay(const Program& p, modifier::WorkSpace& ws, modifier::WorkPiece& piece, modifier::Tool& tool,
               std::size_t redrawEvery) {
    Figures f;
    // The stock shape stands on z = 0 centred on the z axis: the tips move
    // by the stock's own offset.
    const Vector3f offset((p.stockMin.x() + p.stockMax.x()) / 2, (p.stockMin.y() + p.stockMax.y()) / 2,
                          p.stockMin.z());
    const float halfSpacing = piece.m_delta.minCoeff() / 2;
    auto step = [&](const Vector3f& to) {
        matrix::Transform pose = matrix::Transform::Identity();
        pose.translation() = to;
        tool.setTransform(pose);
        emptyWindow(piece.indexRange);
        ws.performWork();
        f.rayVisits += static_cast<double>(lastWindowRays(piece.indexRange));
        ++f.steps;
    };

    const Clock::time_point start = Clock::now();
    const double startCpu = cpuSeconds();
    Clock::duration redrawing{};
    Vector3f at = p.tips.front() - offset;
    step(at);
    for (std::size_t i = 1; i < p.tips.size(); ++i) {
        const Vector3f next = p.tips[i] - offset;
        const Vector3f d = next - at;
        // Neither tool sweeps a move that is both axial and lateral: such a
        // move goes in poses at most half a spacing apart.
        const bool oblique = d.z() != 0 && (d.x() != 0 || d.y() != 0);
        const std::size_t parts = oblique ? std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(d.norm() / halfSpacing))) : 1;
        for (std::size_t k = 1; k <= parts; ++k)
            step(k == parts ? next : at + d * (static_cast<float>(k) / static_cast<float>(parts)));
        at = next;
        if (redrawEvery > 0 && (i + 1) % redrawEvery == 0) {
            const Clock::time_point r = Clock::now();
            piece.createGridFaces(false);
            redrawing += Clock::now() - r;
            ++f.redraws;
        }
    }
    f.movesSeconds = seconds(Clock::now() - start);
    f.movesCpu = cpuSeconds() - startCpu;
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
              << " rays in the cutting windows; of a sideways sweep only its last cut's window counts, so a lower bound)\n";
    std::cout << std::setprecision(3) << "  surface    " << f.surfaceSeconds << " s (CPU " << f.surfaceCpu << " s), " << f.triangles
              << " triangles\n";
    std::cout << "  total      " << total << " s (CPU " << f.movesCpu + f.surfaceCpu << " s)\n";
    std::cout << std::setprecision(1) << "  memory     " << static_cast<double>(f.memory) / 1e6
              << " MB (library figure), peak RSS " << static_cast<double>(peakRssBytes()) / 1e6 << " MB"
              << (afterOthers ? " (with the programs replayed before)" : "") << "\n";
}

int run(const std::string& path, std::size_t redrawEvery, bool afterOthers) {
    const Program p = readProgram(path);
    std::ostringstream log;  // the library's diagnostic lines, shown only on failure
    geom::swapDiagnosticLog(log);

    const float spacing = p.resolution;
    const Vector3f half = (p.stockMax - p.stockMin) / 2;
    parametric::JBox stockShape(half.x(), half.y(), half.z());
    std::unique_ptr<modifier::WorkPiece> stock =
        modifier::WorkPiece::build(&stockShape, Vector3f(spacing, spacing, spacing));
    modifier::WorkSpace ws(0.01f);
    std::unique_ptr<modifier::Tool> made = stock ? buildTool(p, ws.getPrecision()) : nullptr;
    if (!stock || !made) {
        std::cerr << p.name << ": the " << (stock ? "tool" : "stock") << " could not be built\n" << log.str();
        return 1;
    }
    modifier::WorkPiece& piece = *stock;
    modifier::Tool& tool = *made;
    ws.addPiece(stock.release());
    ws.addTool(made.release());

    const Figures f = replay(p, ws, piece, tool, redrawEvery);
    log.str("");
    report(p, piece, f, redrawEvery, afterOthers);

    const std::string picture = std::string(SOLVANTO_PICTURES) + "/replay-" + p.name + ".png";
    std::string why;
    if (replay::writePicture(piece, picture, 1024, 768, why))
        std::cout << "  picture    " << picture << "\n";
    else
        std::cout << "  picture    skipped: " << why << "\n";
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
        const std::filesystem::path folder(SOLVANTO_TOOLPATHS);
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            std::cout << "replay_bench: skipped, no tool paths at " << folder.string() << "\n";
            return 0;
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".moves") files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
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
