// Simulation benchmarks: building a box stock, cutting a box tool into it at
// its pose and along sweeps, and a step whose tool misses the piece.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>

#include "tests/LogCapture.h"
#include "geometry/JParametric.h"
#include "simulation/tools/BoxTool.h"
#include "simulation/WorkPiece.h"
#include "simulation/WorkSpace.h"

namespace {

using matrix::Transform;
using modifier::WorkPiece;

// 100 x 100 x 50 mm at 0.1 mm.
std::unique_ptr<WorkPiece> buildStock() {
    parametric::JBox shape(50, 50, 25);
    const testlog::LogCapture swallowed;
    std::unique_ptr<WorkPiece> piece = WorkPiece::build(&shape, Eigen::Vector3f(0.1f, 0.1f, 0.1f));
    return piece;
}

std::size_t segmentCount(const WorkPiece& p) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < p.ny * p.nz; ++i) n += p.dexelsX[i].size();
    for (std::size_t i = 0; i < p.nx * p.nz; ++i) n += p.dexelsY[i].size();
    for (std::size_t i = 0; i < p.nx * p.ny; ++i) n += p.dexelsZ[i].size();
    return n;
}

// Rays the last cut walked: the window's extent on the two axes of each family.
double visitedRays(const WorkPiece& p) {
    const modifier::IndexRange& r = p.indexRange;
    auto len = [&](int a) { return r.max[a] > r.min[a] ? static_cast<double>(r.max[a] - r.min[a]) : 0.0; };
    return len(0) * len(1) + len(0) * len(2) + len(1) * len(2);
}

Transform translation(float x, float y, float z) {
    Transform t = Transform::Identity();
    t.translation() = Eigen::Vector3f(x, y, z);
    return t;
}

void BM_BuildBoxStock(benchmark::State& state) {
    std::size_t segments = 0, heapBytes = 0, rays = 0, cells = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        std::unique_ptr<WorkPiece> piece(buildStock());
        state.PauseTiming();
        heapBytes = mallinfo2().uordblks - before;
        segments = segmentCount(*piece);
        rays = piece->rayCount();
        cells = piece->cellCount();
        piece.reset();
        state.ResumeTiming();
    }
    state.counters["segments"] = static_cast<double>(segments);
    // Heap bytes per segment, its list link and allocator overhead included;
    // the ray arrays (one list head per ray) and the cell buffers are taken out.
    state.counters["bytes_per_segment"] =
        static_cast<double>(heapBytes - rays * sizeof(modifier::DexelData) -
                            cells * sizeof(modifier::TriangleBuffer)) /
        static_cast<double>(segments);
    state.counters["sizeof_segment"] = sizeof(modifier::DexelSegment);
}
BENCHMARK(BM_BuildBoxStock)->Unit(benchmark::kMillisecond)->Iterations(3);

// The stock, shared by the cutting benchmarks; each leaves it changed but
// keeps cutting the same region.
WorkPiece& stock() {
    static std::unique_ptr<WorkPiece> piece(buildStock());
    return *piece;
}

// A 10 x 10 x 30 mm tool plunged 10 mm into the top of the stock.
const Transform kToolPose = translation(0, 0, 40);

// Cuts back and forth by `travel` (zero: at the same pose every time).
void runCut(benchmark::State& state, const Eigen::Vector3f& travel) {
    WorkPiece& piece = stock();
    modifier::BoxTool tool(5, 5, 15);
    tool.cut(piece, kToolPose, Transform::Identity());
    Transform rel = kToolPose;
    double sign = 1, rays = 0, ns = 0;
    for (auto _ : state) {
        // Tool axes are the piece's axes: the motion is the travel itself.
        const Eigen::Vector3f step = travel * static_cast<float>(sign);
        rel.translation() += step;
        const Transform motion = translation(step[0], step[1], step[2]);
        const auto t0 = std::chrono::steady_clock::now();
        tool.cut(piece, rel, motion);
        ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        rays += visitedRays(piece);
        sign = -sign;
    }
    state.counters["visited_rays"] = rays / static_cast<double>(state.iterations());
    state.counters["ns_per_ray"] = ns / rays;
}

void BM_CutAtPose(benchmark::State& state) { runCut(state, Eigen::Vector3f::Zero()); }
BENCHMARK(BM_CutAtPose)->Unit(benchmark::kMicrosecond);

void BM_SweepX1mm(benchmark::State& state) { runCut(state, Eigen::Vector3f(1, 0, 0)); }
BENCHMARK(BM_SweepX1mm)->Unit(benchmark::kMicrosecond);

void BM_SweepZ1mm(benchmark::State& state) { runCut(state, Eigen::Vector3f(0, 0, -1)); }
BENCHMARK(BM_SweepZ1mm)->Unit(benchmark::kMicrosecond);

// One simulation step whose only pair's boxes are apart: pose bookkeeping
// and the overlap test.
void BM_StepWithoutOverlap(benchmark::State& state) {
    modifier::WorkSpace ws(0.1f);
    parametric::JBox toolShape(5, 5, 15), pieceShape(5, 5, 5);
    {
        const testlog::LogCapture swallowed;
        ws.addPiece(WorkPiece::build(&pieceShape, Eigen::Vector3f(0.5f, 0.5f, 0.5f)).release());
    }
    modifier::Tool* tool = modifier::Tool::build(&toolShape, 0.1f).release();
    ws.addTool(tool);
    float x = 100;
    for (auto _ : state) {
        x = x > 200 ? 100 : x + 1;
        tool->setTransform(translation(x, 0, 0));
        benchmark::DoNotOptimize(ws.performWork());
    }
}
BENCHMARK(BM_StepWithoutOverlap);

}  // namespace
