// Extrusion tool benchmarks: making the tool of a profile with many arcs
// (decomposition and the crossing test), and cutting a concave profile with
// arcs into a stock at a tilted pose.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "geometry/DiagnosticLog.h"
#include "geometry/J2DArc.h"
#include "geometry/J2DLine.h"
#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"
#include "simulation/tools/ExtrusionTool.h"

namespace {

using parametric::J2DPoint;

// A star of `corners` corners about the origin (radius 8 and 7 in turn),
// every other side an arc bulging out, the others cutting in.
std::unique_ptr<parametric::J2DProfileList> star(int corners) {
    auto list = std::make_unique<parametric::J2DProfileList>();
    std::vector<J2DPoint> p;
    for (int i = 0; i < corners; ++i) {
        const double a = 6.283185307179586 * i / corners;
        const double r = i % 2 ? 7.0 : 8.0;
        p.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
    }
    for (int i = 0; i < corners; ++i) {
        const J2DPoint& a = p[static_cast<std::size_t>(i)];
        const J2DPoint& b = p[static_cast<std::size_t>((i + 1) % corners)];
        const float chord = std::hypot(b.x - a.x, b.y - a.y);
        if (i % 4 == 3)
            list->append(std::make_unique<parametric::J2DLine>(a, b));
        else
            list->append(parametric::J2DArc::build(a, b, (i % 2 ? 1.0f : -1.0f) * 2.0f * chord, true));
    }
    return list;
}

template <typename F>
auto quietly(F f) {
    std::ostringstream sink;
    std::ostream& old = geom::swapDiagnosticLog(sink);
    auto result = f();
    geom::swapDiagnosticLog(old);
    return result;
}

void BM_ExtrusionToolBuild(benchmark::State& state) {
    const auto profile = star(static_cast<int>(state.range(0)));
    const parametric::JExtrusion shape(*profile, 10.0f);
    for (auto _ : state) {
        std::unique_ptr<modifier::ExtrusionTool> tool(quietly([&] { return modifier::ExtrusionTool::build(shape, 0.1f); }));
        if (!tool) state.SkipWithError("profile refused");
        benchmark::DoNotOptimize(tool.get());
    }
}
BENCHMARK(BM_ExtrusionToolBuild)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

// A 40 x 40 x 20 mm stock at 0.1 mm; the tool of a 16-corner star, tilted.
void BM_ExtrusionCut(benchmark::State& state) {
    const auto profile = star(16);
    const parametric::JExtrusion shape(*profile, 10.0f);
    std::unique_ptr<modifier::ExtrusionTool> tool(quietly([&] { return modifier::ExtrusionTool::build(shape, 0.1f); }));
    parametric::JBox stockShape(20, 20, 10);
    std::unique_ptr<modifier::WorkPiece> piece(
        quietly([&] { return modifier::WorkPiece::build(&stockShape, Eigen::Vector3f(0.1f, 0.1f, 0.1f)); }));
    matrix::Transform pose = matrix::Transform::Identity();
    pose.linear() = Eigen::AngleAxisf(0.4f, Eigen::Vector3f(1, 2, 0.5f).normalized()).toRotationMatrix();
    pose.translation() = Eigen::Vector3f(1, -1, 12);
    const matrix::Transform still = matrix::Transform::Identity();
    for (auto _ : state) tool->cut(*piece, pose, still);
    const modifier::IndexRange& r = piece->indexRange;
    auto len = [&](int a) { return r.max[a] > r.min[a] ? static_cast<double>(r.max[a] - r.min[a]) : 0.0; };
    state.counters["rays/s"] = benchmark::Counter((len(0) * len(1) + len(0) * len(2) + len(1) * len(2)) *
                                                      static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExtrusionCut)->Unit(benchmark::kMillisecond);

}  // namespace
