// Convex decomposition of random star-shaped polygons of a few hundred
// vertices, and the constrained Delaunay triangulation alone.
#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>

#include "geometry/PointList.h"
#include "geometry/deconcav/ConcaveSplitter.h"
#include "geometry/deconcav/DelaunayTriangulator.h"
#include "tests/deconcav/RandomPolygon.h"

namespace {

void BM_Deconcavize(benchmark::State& state) {
    // Made once, outside the timed loop. BM_DelaunayBuild passes the same arguments, so the times
    // at each size can be set side by side.
    const parametric::PointList polygon = deconcav_test::starPolygon(7, static_cast<int>(state.range(0)));
    unsigned parts = 0;
    for (auto _ : state) {
        // A fresh splitter each time, so that every iteration starts from the whole polygon; its
        // construction and destruction are timed too.
        deconcav::ConcaveSplitter splitter(polygon);
        splitter.deconcavize();
        parts = splitter.getPolygonCount();
        benchmark::DoNotOptimize(parts);
    }
    // The count from the last iteration.
    state.counters["parts"] = parts;
}
BENCHMARK(BM_Deconcavize)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_DelaunayBuild(benchmark::State& state) {
    const parametric::PointList polygon = deconcav_test::starPolygon(7, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        deconcav::DelaunayTriangulator triangulator;
        // The result is handed to the benchmark library so that the compiler cannot drop it as
        // unused.
        benchmark::DoNotOptimize(triangulator.build(polygon));
    }
}
BENCHMARK(BM_DelaunayBuild)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
