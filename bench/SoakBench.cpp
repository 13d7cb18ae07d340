// A soak: a random tool path of 100,000 steps with a tool of every kind,
// rotating and sweeping, on a stock at 0.5 mm. Every 1,000 steps every ray
// is checked (sorted, disjoint, finite), the material must not have grown
// and the surface is rebuilt; the heap in use is sampled there too. Reports
// the heap at the first and the last check, and its largest rise between
// the second half's checks (flat memory: the model only loses segments).
//   soak_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <Eigen/Geometry>

#include "tests/LogCapture.h"
#include "geometry/J2DLine.h"
#include "geometry/J2DProfileList.h"
#include "tests/simulation/RandomPose.h"
#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"
#include "simulation/WorkSpace.h"
#include "simulation/tools/Tool.h"

namespace {

using Eigen::Vector3f;
using modifier::WorkPiece;

constexpr int kSteps = 100000;
constexpr int kCheckEvery = 1000;

std::vector<std::unique_ptr<parametric::JParametric>> everyKind() {
    std::vector<std::unique_ptr<parametric::JParametric>> shapes;
    shapes.push_back(std::make_unique<parametric::JBox>(2, 3, 4));
    shapes.push_back(std::make_unique<parametric::JCylinder>(3, 20));
    shapes.push_back(std::make_unique<parametric::JCone>(4, 10));
    shapes.push_back(std::make_unique<parametric::JSphere>(3));
    shapes.push_back(std::make_unique<parametric::JRhombus>(3, 2, 5));
    parametric::J2DProfileList square;
    for (const auto& [a, b] : std::vector<std::pair<parametric::J2DPoint, parametric::J2DPoint>>{
             {{-2, -2}, {2, -2}}, {{2, -2}, {2, 2}}, {{2, 2}, {-2, 2}}, {{-2, 2}, {-2, -2}}})
        square.append(std::make_unique<parametric::J2DLine>(a, b));
    shapes.push_back(std::make_unique<parametric::JExtrusion>(square, 10));
    parametric::J2DProfileList mill;
    for (const auto& [a, b] : std::vector<std::pair<parametric::J2DPoint, parametric::J2DPoint>>{
             {{0, 0}, {2.5f, 0}}, {{2.5f, 0}, {2.5f, 15}}, {{2.5f, 15}, {0, 15}}})
        mill.append(std::make_unique<parametric::J2DLine>(a, b));
    shapes.push_back(std::make_unique<parametric::JRevolution>(mill));
    return shapes;
}

// Every ray's segments ascend, are disjoint and finite; the material held.
bool raysSound(const WorkPiece& p, double& material) {
    material = 0;
    const std::size_t counts[3] = {p.ny * p.nz, p.nx * p.nz, p.nx * p.ny};
    const modifier::DexelData* families[3] = {p.dexelsX.get(), p.dexelsY.get(), p.dexelsZ.get()};
    for (int f = 0; f < 3; ++f)
        for (std::size_t i = 0; i < counts[f]; ++i) {
            float last = -INFINITY;
            for (const modifier::DexelSegment& s : families[f][i]) {
                const float lo = s.m_lower.height, hi = s.m_upper.height;
                if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi || lo < last) return false;
                last = hi;
                material += static_cast<double>(hi) - lo;
            }
        }
    return true;
}

void BM_Soak(benchmark::State& state) {
    double heapFirst = 0, heapLast = 0, heapRise = 0, modelFirst = 0, modelLast = 0, checks = 0, failures = 0;
    for (auto _ : state) {
        std::mt19937 rng(2026);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        modifier::WorkSpace ws(0.5f);
        WorkPiece* stock;
        {
            const testlog::LogCapture swallowed;
            parametric::JBox box(50, 50, 25);
            stock = WorkPiece::build(&box, Vector3f(0.5f, 0.5f, 0.5f)).release();
        }
        ws.addPiece(stock);
        std::vector<modifier::Tool*> tools;
        for (const auto& shape : everyKind()) {
            modifier::Tool* t = modifier::Tool::build(shape.get(), 0.5f).release();
            t->setActive(false);
            ws.addTool(t);
            tools.push_back(t);
        }
        matrix::Transform pose = matrix::Transform::Identity();
        pose.translation() = Vector3f(0, 0, 60);
        double material = 0, heapMid = 0;
        modifier::Tool* current = nullptr;
        for (int step = 1; step <= kSteps; ++step) {
            // Now and then another tool or a new orientation; otherwise a
            // sweep along one tool axis or a free move, kept over the stock.
            const int what = static_cast<int>(rng() % 20);
            if (!current || what == 0) {
                if (current) current->setActive(false);
                current = tools[rng() % tools.size()];
                current->setActive(true);
            }
            if (what <= 2) pose.linear() = simtest::randomRotation(rng).linear();
            Vector3f move = Vector3f::Zero();
            if (what < 12)
                move[static_cast<int>(rng() % 3)] = 4 * unit(rng);
            else
                move = Vector3f(2 * unit(rng), 2 * unit(rng), 2 * unit(rng));
            pose.translation() += pose.linear() * move;
            Vector3f t = pose.translation();
            t[0] = std::clamp(t[0], -55.0f, 55.0f);
            t[1] = std::clamp(t[1], -55.0f, 55.0f);
            t[2] = std::clamp(t[2], -5.0f, 60.0f);
            pose.translation() = t;
            current->setTransform(pose);
            ws.performWork();
            if (step % kCheckEvery == 0) {
                double now = 0;
                if (!raysSound(*stock, now) || (material > 0 && now > material * (1 + 1e-9))) ++failures;
                material = now;
                {
                    const testlog::LogCapture swallowed;
                    stock->createGridFaces(false);
                }
                const double heap = static_cast<double>(mallinfo2().uordblks);
                const double model = static_cast<double>(stock->getMemoryUsage());
                if (checks == 0) {
                    heapFirst = heap;
                    modelFirst = model;
                }
                modelLast = model;
                if (step == kSteps / 2) heapMid = heap;
                if (step > kSteps / 2) heapRise = std::max(heapRise, heap - heapMid);
                heapLast = heap;
                ++checks;
            }
        }
    }
    state.counters["checks"] = checks;
    state.counters["failed_checks"] = failures;
    state.counters["heap_MB_first_check"] = heapFirst / 1e6;
    state.counters["heap_MB_last_check"] = heapLast / 1e6;
    state.counters["heap_MB_rise_second_half"] = heapRise / 1e6;
    // The library's own figure for the piece (rays, segments, cells and the
    // joined surface): what of the heap's growth the model itself accounts for.
    state.counters["model_MB_first_check"] = modelFirst / 1e6;
    state.counters["model_MB_last_check"] = modelLast / 1e6;
}
BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
