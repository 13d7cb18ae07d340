// A cut against a plain streaming pass over the same rays: for each tool
// kind, one step at a tilted pose and one sideways sweep in a drilled
// 30 x 20 x 10 mm stock sampled every 0.1 mm. Each iteration restores the
// rays the previous one changed, times the step, restores them again and
// times a pass that reads every segment of exactly the rays the step's cuts
// walked. The iteration time is the step's; the counters give the pass's
// time, the ratio step / pass of the totals, that of the fastest
// iterations, the median of each iteration's ratio, and the ratio over the
// first iterations. The pass waits on memory far more than most steps do,
// and the restores scatter the rays' segments over the heap as the
// iterations go on: the first iterations read the lists as the stock was
// built, and their pass is the fastest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <Eigen/Geometry>

#include "bench/RayStream.h"
#include "bench/ToolShapes.h"
#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"
#include "simulation/WorkSpace.h"
#include "simulation/tools/Tool.h"
#include "tests/LogCapture.h"

namespace {

using Clock = std::chrono::steady_clock;
using Eigen::Vector3f;
using matrix::Transform;

Transform placed(const Vector3f& at, float tilt) {
    Transform t = Transform::Identity();
    t.linear() = Eigen::AngleAxisf(tilt, Vector3f::UnitY()).toRotationMatrix();
    t.translation() = at;
    return t;
}

// The stock with holes of 1 mm every 2 mm drilled 6 mm deep from the top,
// so that the rays across them hold several segments.
std::unique_ptr<modifier::WorkPiece> drilledStock() {
    parametric::JBox shape(15, 10, 5);
    const testlog::LogCapture swallowed;
    modifier::WorkSpace ws(0.01f);
    modifier::WorkPiece* piece = modifier::WorkPiece::build(&shape, Vector3f(0.1f, 0.1f, 0.1f)).release();
    ws.addPiece(piece);
    const parametric::JCylinder drill(0.5f, 20);
    modifier::Tool* tool = modifier::Tool::build(&drill, 0.01f).release();
    ws.addTool(tool);
    for (float x = -14; x < 15; x += 2)
        for (float y = -9; y < 10; y += 2) {
            tool->setTransform(placed(Vector3f(x, y, 4), 0));
            ws.performWork();
            tool->setTransform(placed(Vector3f(x + 1e-3f, y, 4), 0));  // a fresh pose, cut where it stands
            ws.performWork();
        }
    return std::unique_ptr<modifier::WorkPiece>(ws.removePiece(piece).release());
}

// Gives the rays of the windows the segments they hold in `from`.
void restore(modifier::WorkPiece& to, const modifier::WorkPiece& from, const std::vector<modifier::RayWindow>& windows) {
    struct Family {
        modifier::DexelData* to;
        const modifier::DexelData* from;
        std::size_t nj;
        int i, j;
    };
    const Family families[3] = {{to.dexelsZ.get(), from.dexelsZ.get(), to.ny, 0, 1},
                                {to.dexelsY.get(), from.dexelsY.get(), to.nz, 0, 2},
                                {to.dexelsX.get(), from.dexelsX.get(), to.nz, 1, 2}};
    for (const modifier::RayWindow& w : windows)
        for (const Family& f : families)
            for (std::uint64_t a = w.min[f.i]; a < w.max[f.i]; ++a)
                for (std::uint64_t b = w.min[f.j]; b < w.max[f.j]; ++b) {
                    f.to[a * f.nj + b].clear();
                    f.to[a * f.nj + b].copy(f.from[a * f.nj + b]);
                }
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// range(0): tool kind; range(1): 0 a tilted pose, 1 a sideways sweep of 6 mm.
void BM_CutAgainstStream(benchmark::State& state) {
    const std::size_t kind = static_cast<std::size_t>(state.range(0));
    const bool sweep = state.range(1) != 0;
    static const std::unique_ptr<modifier::WorkPiece> pristine = drilledStock();
    modifier::WorkSpace ws(0.01f);
    modifier::WorkPiece* piece = drilledStock().release();
    ws.addPiece(piece);
    const std::unique_ptr<parametric::JParametric> shape = benchtools::toolShape(kind, 3.0f);
    modifier::Tool* tool = modifier::Tool::build(shape.get(), 0.01f).release();
    ws.addTool(tool);
    std::vector<modifier::RayWindow> windows;
    piece->indexRange.windowLog = &windows;

    const Transform from = placed(Vector3f(sweep ? -3.0f : 0.0f, 0, 6), sweep ? 0.0f : 0.4f);
    const Transform to = placed(Vector3f(sweep ? 3.0f : 0.0f, 0, 6), sweep ? 0.0f : 0.4f);
    double streamTotal = 0, cutTotal = 0, rays = 0;
    // Every iteration cuts and reads the same rays in the same state: the
    // fastest of each is the figure least disturbed by other load.
    double streamFastest = 1e30, cutFastest = 1e30;
    std::vector<double> ratios;
    constexpr std::size_t kFirst = 8;
    double cutFirst = 0, streamFirst = 0;
    for (auto _ : state) {
        restore(*piece, *pristine, windows);
        windows.clear();
        if (sweep) {
            tool->setTransform(from);
            ws.performWork();
            restore(*piece, *pristine, windows);
            windows.clear();
        }
        // A pose that differs from the last one, so that an at-pose step cuts.
        tool->setTransform(sweep ? to : placed(to.translation() + Vector3f(0, 1e-3f * (state.iterations() % 2), 0), 0.4f));
        const Clock::time_point c = Clock::now();
        ws.performWork();
        const double cut = seconds(Clock::now() - c);
        state.SetIterationTime(cut);
        cutTotal += cut;
        cutFastest = std::min(cutFastest, cut);

        restore(*piece, *pristine, windows);
        const Clock::time_point s = Clock::now();
        benchmark::DoNotOptimize(benchtools::streamWindows(*piece, windows));
        const double stream = seconds(Clock::now() - s);
        streamTotal += stream;
        streamFastest = std::min(streamFastest, stream);
        if (ratios.size() < kFirst) {
            cutFirst += cut;
            streamFirst += stream;
        }
        ratios.push_back(cut / stream);
        for (const modifier::RayWindow& w : windows) rays += static_cast<double>(w.rayCount());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["stream_us"] = 1e6 * streamTotal / n;
    state.counters["rays"] = rays / n;
    state.counters["ratio"] = cutTotal / streamTotal;
    state.counters["fastest_ratio"] = cutFastest / streamFastest;
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["median_ratio"] = ratios[ratios.size() / 2];
    state.counters["first_ratio"] = cutFirst / streamFirst;
    state.SetLabel(std::string(benchtools::kToolKindNames[kind]) + (sweep ? ", sideways sweep" : ", tilted pose"));
}
BENCHMARK(BM_CutAgainstStream)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
