// Surface benchmarks: rebuilding one dirty cell (flat and curved surface) at
// each skip, Piece_updateFaces with nothing dirty and right after one cut on
// a 100 x 100 x 50 mm stock at 0.1 mm, and full rebuilds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>

#include "tests/LogCapture.h"
#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"
#include "simulation/WorkSpace.h"
#include "simulation/tools/Tool.h"
#include "surface/Grid.h"

namespace {

using modifier::WorkPiece;

// Runs f with the library's diagnostic lines swallowed.
template <typename F>
void quietly(F&& f) {
    const testlog::LogCapture swallowed;
    f();
}

std::unique_ptr<WorkPiece> boxStock(float hx, float hy, float hz, float spacing) {
    parametric::JBox shape(hx, hy, hz);
    std::unique_ptr<WorkPiece> piece;
    quietly([&] { piece = WorkPiece::build(&shape, Eigen::Vector3f(spacing, spacing, spacing)); });
    return piece;
}

// Replaces the piece's material by a ball about `centre` (grid frame).
void makeBall(WorkPiece& p, const Eigen::Vector3f& centre, float radius) {
    const std::size_t n[3] = {p.nx, p.ny, p.nz};
    modifier::DexelData* families[3] = {p.dexelsX.get(), p.dexelsY.get(), p.dexelsZ.get()};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const std::size_t a1 = axis == 0 ? 1 : 0, a2 = axis == 2 ? 1 : 2;
        for (std::size_t i = 0; i < n[a1]; ++i) {
            for (std::size_t j = 0; j < n[a2]; ++j) {
                modifier::DexelData& ray = families[axis][i * n[a2] + j];
                ray.clear();
                Eigen::Vector3f foot = Eigen::Vector3f::Zero();
                foot[a1] = float(i) * p.m_delta[a1];
                foot[a2] = float(j) * p.m_delta[a2];
                Eigen::Vector3f w = foot - centre;
                w[axis] = 0.0f;
                const float q = radius * radius - w.squaredNorm();
                if (q <= 0.0f) continue;
                const float s = std::sqrt(q);
                modifier::DexelNode lo, hi;
                Eigen::Vector3f pl = foot, ph = foot;
                pl[axis] = lo.height = centre[axis] - s;
                ph[axis] = hi.height = centre[axis] + s;
                lo.normal = (pl - centre) / radius;
                hi.normal = (ph - centre) / radius;
                lo.d = -pl.dot(lo.normal);
                hi.d = -ph.dot(hi.normal);
                ray.init(lo, hi);
            }
        }
    }
}

std::size_t cellIndex(const WorkPiece& p, std::size_t i, std::size_t j, std::size_t k) {
    return i * p.cellStrides[0] + j * p.cellStrides[1] + k;
}

// One cell of a 3 x 3 x 3-cell stock (spacing 1) rebuilt: the middle of the
// top face (flat), or a cell that a ball's surface crosses (curved).
void BM_RebuildOneCell(benchmark::State& state) {
    const bool curved = state.range(0) != 0;
    auto piece = boxStock(10, 10, 10, 1.0f);
    if (curved) makeBall(*piece, Eigen::Vector3f::Constant(12.0f), 9.5f);
    piece->surfaceGrid().step = static_cast<std::uint64_t>(state.range(1));
    quietly([&] { piece->createGridFaces(false); });
    const std::size_t cell = cellIndex(*piece, 1, 1, 2);
    std::size_t triangles = 0;
    for (auto _ : state) {
        piece->cellBuffers[cell].dirty = true;
        quietly([&] { piece->createGridFaces(false); });
        triangles = piece->cellBuffers[cell].triangleCount();
    }
    state.counters["cell_triangles"] = double(triangles);
    state.SetLabel(curved ? "curved" : "flat");
}
BENCHMARK(BM_RebuildOneCell)
    ->ArgNames({"curved", "skip"})
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMicrosecond);

// The same cell rebuilt refined (every cell of this small piece).
void BM_RebuildAllRefinedSmall(benchmark::State& state) {
    auto piece = boxStock(10, 10, 10, 1.0f);
    makeBall(*piece, Eigen::Vector3f::Constant(12.0f), 9.5f);
    for (auto _ : state) quietly([&] { piece->createGridFaces(true); });
    state.counters["triangles"] = double(piece->getTriangleCount());
}
BENCHMARK(BM_RebuildAllRefinedSmall)->Unit(benchmark::kMillisecond);

// 100 x 100 x 50 mm at 0.1 mm, its surface built once.
std::unique_ptr<WorkPiece> builtBigStock() {
    auto p = boxStock(50, 50, 25, 0.1f);
    quietly([&] { p->createGridFaces(false); });
    return p;
}

WorkPiece& bigStock() {
    static std::unique_ptr<WorkPiece> piece = builtBigStock();
    return *piece;
}

void BM_UpdateFacesNothingDirty(benchmark::State& state) {
    WorkPiece& piece = bigStock();
    for (auto _ : state) quietly([&] { piece.createGridFaces(false); });
    state.counters["cells"] = double(piece.cellCount());
    state.counters["triangles"] = double(piece.getTriangleCount());
}
BENCHMARK(BM_UpdateFacesNothingDirty)->Unit(benchmark::kMillisecond);

// Piece_updateFaces right after one cut on that stock: a 6 mm end mill
// plunged 1 mm into the top face, each time 0.5 mm further along a row, so
// that every cut changes the cells about it. Only the update is timed.
void BM_UpdateAfterOneCut(benchmark::State& state) {
    // A stock of its own, which the other benchmarks find uncut.
    static std::unique_ptr<WorkPiece> cutStock = builtBigStock();
    WorkPiece& piece = *cutStock;
    modifier::WorkSpace ws(0.01f);
    parametric::JCylinder endMill(3.0f, 20.0f);
    modifier::Tool* tool = nullptr;
    quietly([&] {
        std::unique_ptr<modifier::Tool> made = modifier::Tool::build(&endMill, ws.getPrecision());
        tool = made.get();
        ws.addTool(made.release());
        ws.addPiece(&piece);
    });
    // Repeated runs go on where the last one stopped.
    static float x = -45.0f, y = -45.0f;
    std::size_t cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        matrix::Transform pose = matrix::Transform::Identity();
        pose.translation() = Eigen::Vector3f(x, y, 49.0f);
        tool->setTransform(pose);
        quietly([&] { ws.performWork(); });
        cells = 0;
        for (std::size_t c = 0; c < piece.cellCount(); ++c) cells += piece.cellDirty[c];
        x += 0.5f;
        if (x > 45.0f) {
            x = -45.0f;
            y += 7.0f;
        }
        state.ResumeTiming();
        quietly([&] { piece.createGridFaces(false); });
    }
    // The workspace must not delete the shared stock.
    quietly([&] { ws.removePiece(&piece).release(); });
    state.counters["dirty_cells"] = double(cells);
    state.counters["triangles"] = double(piece.getTriangleCount());
}
BENCHMARK(BM_UpdateAfterOneCut)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_FullRebuild(benchmark::State& state) {
    WorkPiece& piece = bigStock();
    const bool refine = state.range(0) != 0;
    for (auto _ : state) {
        piece.setDirty();
        quietly([&] { piece.createGridFaces(refine); });
    }
    state.counters["triangles"] = double(piece.getTriangleCount());
}
BENCHMARK(BM_FullRebuild)->ArgName("refine")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
