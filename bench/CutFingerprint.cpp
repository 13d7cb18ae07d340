// Fingerprints of the cutting results: a hash of every ray's segments
// (heights, normals, plane offsets, colour ids, in list order), of the
// cells' dirty flags and of the memory figure, taken along the replay of
// the shared CNC programs and along fixed random sequences of poses and
// sweeps of every tool kind. Two builds that print the same lines cut
// bit-identically (scripts/cut-fingerprint.sh compares two builds).
//
//   cut_fingerprint [FILE.moves ...]
//
// Without a file it replays every program of the shared tool-path folder.
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <Eigen/Geometry>

#include "bench/ReplayProgram.h"
#include "bench/ToolShapes.h"
#include "geometry/DiagnosticLog.h"
#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"
#include "simulation/WorkSpace.h"
#include "simulation/tools/Tool.h"

#ifndef SOLVANTO_TOOLPATHS
#define SOLVANTO_TOOLPATHS "../shared/toolpaths"
#endif

namespace {

using Eigen::Vector3f;

// 64-bit FNV-1a.
class Hash {
public:
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ull;
    }
    template <typename T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
    std::uint64_t get() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

void node(Hash& h, const modifier::DexelNode& n) {
    h.value(n.height);
    for (int i = 0; i < 3; ++i) h.value(n.normal[i]);
    h.value(n.d);
    h.value(static_cast<std::uint8_t>(n.color.has_value()));
    h.value(n.color.value_or(0));
}

// Folds the piece's rays, its cells' dirty flags and its memory figure into
// h, and clears the dirty flags so that the next fold sees only new ones.
void fold(Hash& h, modifier::WorkPiece& piece) {
    const modifier::DexelData* families[3] = {piece.dexelsX.get(), piece.dexelsY.get(), piece.dexelsZ.get()};
    const std::size_t sizes[3] = {piece.ny * piece.nz, piece.nx * piece.nz, piece.nx * piece.ny};
    for (int f = 0; f < 3; ++f) {
        for (std::size_t r = 0; r < sizes[f]; ++r) {
            std::uint32_t count = 0;
            for (const modifier::DexelSegment& s : families[f][r]) {
                node(h, s.m_lower);
                node(h, s.m_upper);
                h.value(static_cast<std::uint8_t>(s.mark));
                ++count;
            }
            h.value(count);
        }
    }
    for (std::size_t c = 0, n = piece.cellCount(); c < n; ++c) {
        h.value(static_cast<std::uint8_t>(piece.cellBuffers[c].dirty));
        piece.cellBuffers[c].dirty = false;
    }
    h.value(static_cast<std::uint64_t>(piece.getMemoryUsage()));
}

void print(const std::string& name, const Hash& h, const modifier::WorkPiece& piece) {
    std::cout << std::left << std::setw(24) << name << " " << std::hex << std::setw(16) << std::setfill('0')
              << std::right << h.get() << std::dec << std::setfill(' ') << "  memory " << piece.getMemoryUsage()
              << "\n";
}

// The whole program, folded every 500 moves and at the end.
void replayProgram(const std::string& path) {
    const replay::Program p = replay::readProgram(path);
    modifier::WorkSpace ws(0.01f);
    modifier::WorkPiece* built = nullptr;
    modifier::Tool* made = nullptr;
    if (const char* failed = replay::addToWorkSpace(p, ws, built, made))
        throw std::runtime_error(p.name + ": the " + failed + " could not be built");
    modifier::WorkPiece& piece = *built;
    modifier::Tool& tool = *made;
    Hash h;
    const auto step = [&](const Vector3f& to) {
        replay::placeTip(tool, to);
        ws.performWork();
    };
    const auto moved = [&](std::size_t i) {
        if (i % 500 == 0) fold(h, piece);
    };
    replay::walkMoves(p, piece.m_delta.minCoeff() / 2, step, moved);
    fold(h, piece);
    print(p.name, h, piece);
}

// Random poses of one tool in a 20 x 16 x 10 mm stock sampled every
// 0.2 mm, each followed by a few straight moves: along one of the tool's
// own axes (sideways and axial sweeps) or along any direction. Half of the
// poses are upright (the families' own cutters), half tilted at random.
void randomSequence(std::size_t kind, unsigned seed) {
    std::mt19937 rng(seed);
    const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    parametric::JBox stockShape(10, 8, 5);
    std::unique_ptr<modifier::WorkPiece> stock = modifier::WorkPiece::build(&stockShape, Vector3f(0.2f, 0.2f, 0.2f));
    modifier::WorkSpace ws(0.01f);
    const std::unique_ptr<parametric::JParametric> shape = benchtools::toolShape(kind, 1.5f);
    std::unique_ptr<modifier::Tool> made = modifier::Tool::build(shape.get(), ws.getPrecision());
    if (!stock || !made) throw std::runtime_error(std::string(benchtools::kToolKindNames[kind]) + ": not built");
    modifier::WorkPiece& piece = *stock;
    modifier::Tool& tool = *made;
    ws.addPiece(stock.release());
    ws.addTool(made.release());
    Hash h;
    for (int n = 0; n < 120; ++n) {
        matrix::Transform pose = matrix::Transform::Identity();
        if (pick(0, 1) == 1) {
            const Eigen::Quaternionf q(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
            if (q.norm() > 1e-3f) pose.linear() = q.normalized().toRotationMatrix();
        } else {
            // Upright or turned onto one of the piece's axes.
            const int axis = pick(0, 2);
            if (axis < 2) pose.linear() = Eigen::AngleAxisf(1.5707964f, axis == 0 ? Vector3f::UnitY() : Vector3f::UnitX()).toRotationMatrix();
        }
        pose.translation() = Vector3f(uniform(-10, 10), uniform(-8, 8), uniform(0, 12));
        tool.setTransform(pose);
        ws.performWork();
        for (int m = 0, moves = pick(0, 3); m < moves; ++m) {
            Vector3f dir = Vector3f::Zero();
            const int how = pick(0, 2);
            if (how == 0)
                dir[pick(0, 2)] = uniform(-4, 4);
            else if (how == 1)
                dir = Vector3f(uniform(-4, 4), uniform(-4, 4), 0);
            else
                dir = Vector3f(uniform(-4, 4), uniform(-4, 4), uniform(-4, 4));
            pose.translation() += pose.linear() * dir;
            tool.setTransform(pose);
            ws.performWork();
        }
        if (n % 10 == 9) fold(h, piece);
    }
    print(std::string("random ") + benchtools::kToolKindNames[kind], h, piece);
}

}  // namespace

int main(int argc, char** argv) {
    std::ostringstream log;  // the library's diagnostic lines, not part of the fingerprint
    geom::swapDiagnosticLog(log);
    std::vector<std::string> files(argv + 1, argv + argc);
    if (files.empty()) files = replay::programFiles(SOLVANTO_TOOLPATHS);
    try {
        for (std::size_t kind = 0; kind < benchtools::kToolKinds; ++kind) randomSequence(kind, 1234u + kind);
        for (const std::string& file : files) replayProgram(file);
    } catch (const std::exception& e) {
        std::cerr << "cut_fingerprint: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
