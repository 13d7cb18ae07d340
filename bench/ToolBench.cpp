// Tool benchmarks: one simulation step of the cylinder, cone, sphere and
// rhombus tools in a 60 x 40 x 20 mm stock sampled every 0.1 mm, at a
// tilted pose and swept by 1 mm across (or, for the sphere, obliquely).
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"
#include "simulation/WorkSpace.h"
#include "simulation/tools/Tool.h"
#include "tests/LogCapture.h"

namespace {

using matrix::Transform;

modifier::WorkPiece* buildStock() {
    parametric::JBox shape(30, 20, 10);
    const testlog::LogCapture swallowed;
    modifier::WorkPiece* piece = modifier::WorkPiece::build(&shape, Eigen::Vector3f(0.1f, 0.1f, 0.1f)).release();
    return piece;
}

std::unique_ptr<parametric::JParametric> toolShape(int kind) {
    switch (kind) {
        case 0: return std::make_unique<parametric::JCylinder>(5, 30);
        case 1: return std::make_unique<parametric::JCone>(5, 10);
        case 2: return std::make_unique<parametric::JSphere>(5);
        default: return std::make_unique<parametric::JRhombus>(6, 4, 15);
    }
}

const char* const kKinds[] = {"cylinder", "cone", "sphere", "rhombus"};

// A tool tilted by `tilt` radians about y, its origin at (x, 0, 15).
Transform pose(float x, float tilt, float dy) {
    Transform t = Transform::Identity();
    t.linear() = Eigen::AngleAxisf(tilt, Eigen::Vector3f::UnitY()).toRotationMatrix();
    t.translation() = Eigen::Vector3f(x, dy, 15);
    return t;
}

// Steps the tool back and forth across a 1 mm travel, one step per iteration.
void BM_ToolStep(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const float tilt = state.range(1) ? 0.4f : 0.0f;
    modifier::WorkSpace ws(0.01f);
    modifier::WorkPiece* piece = buildStock();
    ws.addPiece(piece);
    const std::unique_ptr<parametric::JParametric> shape = toolShape(kind);
    modifier::Tool* tool = modifier::Tool::build(shape.get(), 0.01f).release();
    ws.addTool(tool);
    // Travel along the tool's own x axis: across the axis of the tools of revolution.
    const Eigen::Vector3f across = pose(0, tilt, 0).linear().col(0);
    const float dy = kind == 2 ? 0.5f : 0.0f;  // the sphere sweeps an oblique move
    int i = 0;
    for (auto _ : state) {
        Transform p = pose(0, tilt, (i % 2) * dy);
        p.translation() += static_cast<float>(i % 2) * across;
        tool->setTransform(p);
        ws.performWork();
        ++i;
    }
    state.SetLabel(std::string(kKinds[kind]) + (tilt != 0 ? ", tilted" : ", upright"));
}
BENCHMARK(BM_ToolStep)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
