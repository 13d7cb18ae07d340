// Splitting benchmarks on a 100 x 100 x 50 mm stock at 0.5 mm, cut in two by
// a slot through its whole height: a plane through one half with cut, the
// profile split along z and the connected-part split. Each run splits a
// freshly machined copy; building it is not timed.
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"
#include "simulation/tools/Tool.h"
#include "splitting/SplitterPieceDexel.h"
#include "splitting/SplitterPlane.h"
#include "splitting/SplitterProfile.h"
#include "tests/LogCapture.h"

namespace {

using modifier::WorkPiece;

std::unique_ptr<WorkPiece> slottedStock() {
    const testlog::LogCapture swallowed;
    parametric::JBox stock(50, 50, 25);
    std::unique_ptr<WorkPiece> piece(WorkPiece::build(&stock, Eigen::Vector3f(0.5f, 0.5f, 0.5f)));
    parametric::JBox slot(2, 60, 40);
    std::unique_ptr<modifier::Tool> tool(modifier::Tool::build(&slot, 0.1f));
    matrix::Transform pose = matrix::Transform::Identity();
    pose.translation() = Eigen::Vector3f(0, 0, -10);
    tool->cut(*piece, pose, matrix::Transform::Identity());
    return piece;
}

template <typename Split>
void runSplits(benchmark::State& state, Split split) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<WorkPiece> piece = slottedStock();
        std::unique_ptr<WorkPiece> made;
        {
            const testlog::LogCapture swallowed;
            state.ResumeTiming();
            made = std::unique_ptr<WorkPiece>(split(*piece));
            state.PauseTiming();
        }
        if (!made) state.SkipWithError("nothing was split");
        made.reset();
        piece.reset();
        state.ResumeTiming();
    }
}

void BM_SplitPlaneWithCut(benchmark::State& state) {
    runSplits(state, [](WorkPiece& p) { return modifier::SplitterPlane(1, 0.1, 0.2, -20, &p).split(true); });
}

void BM_SplitProfileAlongZ(benchmark::State& state) {
    runSplits(state, [](WorkPiece& p) { return modifier::SplitterProfile(&p, 2, Eigen::Vector3f(20, 0, 25)).split(false); });
}

void BM_SplitConnectedPart(benchmark::State& state) {
    runSplits(state, [](WorkPiece& p) { return modifier::SplitterPieceDexel(&p, Eigen::Vector3f(20, 0, 25)).split(false); });
}

BENCHMARK(BM_SplitPlaneWithCut)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SplitProfileAlongZ)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SplitConnectedPart)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
