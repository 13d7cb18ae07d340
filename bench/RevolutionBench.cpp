// Tools of revolution: cost of the quartic solver, of the cutters at a
// tilted pose and of a sideways sweep; and the share of crossings that the
// closed-form quartic with single-precision coefficients formed at the ray
// start loses or misplaces, against the solver and equations in use.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "geometry/J2DArc.h"
#include "geometry/J2DLine.h"
#include "geometry/JParametric.h"
#include "simulation/EquationSolver.h"
#include "simulation/WorkPiece.h"
#include "simulation/tools/Tool.h"
#include "tests/LogCapture.h"

namespace {

using Eigen::Vector3d;
using Eigen::Vector3f;
using matrix::Transform;

// ---------------------------------------------------------------------------
// The closed-form solver the arc tester used to have, kept here only to
// measure what it loses.

void closedFormQuartic(double a, double b, double c, double d, std::vector<double>& out) {
    const double e = 1.52587890625e-05;
    const double D0 = b * b - 3 * a * c + 12 * d;
    const double P = 8 * b - 3 * a * a;
    const double K = 72 * b * d + 9 * a * b * c - 27 * c * c - 27 * a * a * d - 2 * b * b * b;
    const double Z = a * a * a + 8 * c - 4 * a * b;
    std::vector<double> r;
    auto zeroIfTiny = [&](double y, double v) { return std::fabs(static_cast<float>(y)) < e ? 0.0 : v; };
    if (4 * D0 * D0 * D0 - K * K > 0) {
        if (P >= 0 || (P * P - 16 * D0) * 0.33333333333333 <= 0) return;
        const double phi = std::asin(K * 0.5 / std::sqrt(D0 * D0 * D0)) * 0.33333333333333;
        const double S = 2 * std::sqrt(D0);
        const double y0 = S * std::sin(phi) * 0.08333333333333 + P * -0.02083333333333;
        const double y1 = S * std::sin(phi + 2.0943951023932) * 0.08333333333333 + P * -0.02083333333333;
        const double y2 = S * std::sin(phi + 4.1887902047864) * 0.08333333333333 + P * -0.02083333333333;
        double e0 = zeroIfTiny(y0, std::sqrt(y0));
        if (Z > 0) e0 = -e0;
        const double e1 = zeroIfTiny(y1, std::sqrt(y1)), e2 = zeroIfTiny(y2, std::sqrt(y2));
        const double v = -a / 4;
        r = {v + e0 + e1 + e2, v + e0 - e1 - e2, v - e0 - e1 + e2, v - e0 + e1 - e2};
        std::sort(r.begin(), r.end());
    } else {
        const double M = -K / 2, G = std::sqrt(M * M - D0 * D0 * D0);
        auto cube = [](double x) { return (x < 0 ? -1.0 : 1.0) * std::exp(std::log(std::fabs(x)) * 0.33333333333333); };
        const double C1 = cube(M + G), C2 = cube(M - G);
        double y = C1 + C2;
        if (std::fabs(y * y * y - 3 * D0 * y + K) > e)
            for (int i = 0; i < 5; ++i) {
                const double step = (y * y * y - 3 * D0 * y + K) / (3 * y * y - 3 * D0);
                y -= step;
                if (std::fabs(step) <= e) break;
            }
        const double E = y * 0.08333333333333 + P * -0.02083333333333;
        const double F = (12 * P * -0.02083333333333 - 0.5 * y) * 0.08333333333333;
        double e0 = zeroIfTiny(E, std::sqrt(E));
        if (Z > 0) e0 = -e0;
        const double H =
            std::sqrt(F + std::hypot(F, (C1 - C2) * 1.73205080756888 * 0.5 * 0.08333333333333)) * 1.4142135623731;
        r = {-a / 4 + e0 - H, -a / 4 + e0 + H};
    }
    for (double x : r) {
        auto f = [&](double t) { return (((t + a) * t + b) * t + c) * t + d; };
        if (std::fabs(f(x)) > e)
            for (int i = 0; i < 5; ++i) {
                const double step = f(x) / (((4 * x + 3 * a) * x + 2 * b) * x + c);
                x -= step;
                if (std::fabs(step) <= e) break;
            }
        out.push_back(static_cast<float>(x));
    }
}

// The torus quartic of a circle of centre (cx, cy) and radius R turned about
// z, on the ray o + t u (|u| = 1): as formed before, in single precision at
// the ray start, and as formed now, in double about the closest approach.
void roots(const Vector3f& o, const Vector3f& u, float cx, float cy, float R, bool before, std::vector<double>& out) {
    if (before) {
        const float m = u.x() * u.x() + u.y() * u.y();
        const float ou = o.x() * u.x() + o.y() * u.y();
        const float g = 2 * ((o.z() - cy) * u.z() + ou);
        const float p = o.x() * o.x() + o.y() * o.y();
        const float k = (o.z() - cy) * (o.z() - cy) + p + (cx * cx - R * R);
        const float c2 = cx * cx;
        const double G = g, Kd = k;
        closedFormQuartic(2 * G, G * G + 2 * Kd - double(4 * c2 * m), 2 * G * Kd - double(8 * c2 * ou),
                          Kd * Kd - double(4 * c2 * p), out);
        return;
    }
    const Vector3d d = u.cast<double>(), w = o.cast<double>() - Vector3d(0, 0, cy);
    const double shift = -w.dot(d) / d.squaredNorm();
    const Vector3d q = w + shift * d;
    const double c2 = double(cx) * cx, mxy = d.x() * d.x() + d.y() * d.y(), pxy = q.x() * q.x() + q.y() * q.y();
    const double puxy = q.x() * d.x() + q.y() * d.y(), g = 2 * (q.z() * d.z() + puxy);
    const double k = q.z() * q.z() + pxy + c2 - double(R) * R, uu = d.squaredNorm();
    modifier::CEquationSolution<4, double> s;
    matrix::EquationSolver<modifier::CEquationSolution<4, double>>::quartic(
        2 * g / uu, (g * g + 2 * uu * k - 4 * c2 * mxy) / (uu * uu), (2 * g * k - 8 * c2 * puxy) / (uu * uu),
        (k * k - 4 * c2 * pxy) / (uu * uu), s);
    for (unsigned i = 0; i < s.count; ++i) out.push_back(shift + s[i]);
}

// The true crossings of the ray with the torus, found by bisection of the
// exact implicit function sampled densely in double precision.
std::vector<double> trueCrossings(const Vector3f& o, const Vector3f& u, float cx, float cy, float R, double from,
                                  double to) {
    auto f = [&](double t) {
        const Vector3d p = o.cast<double>() + t * u.cast<double>();
        const double rho = std::hypot(p.x(), p.y());
        return std::hypot(rho - cx, p.z() - cy) - R;
    };
    std::vector<double> out;
    const double step = 1e-3;
    double t0 = from, f0 = f(t0);
    for (double t1 = from + step; t1 <= to; t1 += step) {
        const double f1 = f(t1);
        if ((f0 < 0) != (f1 < 0)) {
            double lo = t0, hi = t1;
            for (int i = 0; i < 60; ++i) {
                const double mid = 0.5 * (lo + hi);
                ((f(mid) < 0) == (f0 < 0) ? lo : hi) = mid;
            }
            out.push_back(0.5 * (lo + hi));
        }
        t0 = t1;
        f0 = f1;
    }
    return out;
}

// Share of true crossings with no root within `tolerance`, on random skew
// rays through the circle's torus, started `back` units before it.
void crossingLoss(benchmark::State& state, float cx, float R, float back, float tolerance, bool before) {
    const float cy = R;
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    double lost = 0, total = 0;
    for (auto _ : state) {
        for (int i = 0; i < 2000; ++i) {
            Vector3f u(unit(rng), unit(rng), unit(rng));
            if (u.norm() < 0.2f || std::fabs(u.normalized().z()) < 0.05f) continue;
            u.normalize();
            const float reach = std::fabs(cx) + R;
            const Vector3f aim(reach * unit(rng), reach * unit(rng), cy + R * unit(rng));
            const Vector3f o = aim - back * u;
            const auto expected = trueCrossings(o, u, cx, cy, R, back - 2 * reach - 1, back + 2 * reach + 1);
            std::vector<double> found;
            roots(o, u, cx, cy, R, before, found);
            for (double t : expected) {
                ++total;
                bool hit = false;
                for (double r : found) hit = hit || std::fabs(r - t) <= tolerance;
                if (!hit) ++lost;
            }
        }
    }
    state.counters["lost_percent"] = total > 0 ? 100.0 * lost / total : 0.0;
    state.counters["crossings"] = total;
}

// A ball of radius 2 (arcs centred on the axis, up to the rounding of their
// construction), rays starting on the grid's lower face about 10 units away.
void BM_BallCrossingsLost(benchmark::State& state) {
    crossingLoss(state, -8.7e-8f, 2.0f, 10.0f, 1e-3f, state.range(0) == 0);
}
BENCHMARK(BM_BallCrossingsLost)->ArgName("now")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// A bull-nose corner (circle of radius 1 about radius 2) with the ray start
// 300 and 1000 units away: crossings off by more than 0.01.
void BM_BullNoseFarCrossingsOff(benchmark::State& state) {
    crossingLoss(state, 2.0f, 1.0f, static_cast<float>(state.range(1)), 0.01f, state.range(0) == 0);
}
BENCHMARK(BM_BullNoseFarCrossingsOff)
    ->ArgNames({"now", "distance"})
    ->Args({0, 300})
    ->Args({1, 300})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Speed

void BM_QuarticSolver(benchmark::State& state) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<std::array<double, 4>> cases(1024);
    for (auto& c : cases) c = {4 * unit(rng), 4 * unit(rng), 4 * unit(rng), 4 * unit(rng)};
    std::size_t i = 0;
    for (auto _ : state) {
        modifier::CEquationSolution<4, double> s;
        const auto& c = cases[i++ & 1023];
        matrix::EquationSolver<modifier::CEquationSolution<4, double>>::quartic(c[0], c[1], c[2], c[3], s);
        benchmark::DoNotOptimize(s.count);
    }
}
BENCHMARK(BM_QuarticSolver);

std::unique_ptr<modifier::WorkPiece> stock() {
    parametric::JBox shape(25, 25, 12.5f);
    const testlog::LogCapture swallowed;
    std::unique_ptr<modifier::WorkPiece> piece = modifier::WorkPiece::build(&shape, Vector3f(0.1f, 0.1f, 0.1f));
    return piece;
}

// A bull-nose end mill of radius 3, corner 1, height 12.
std::unique_ptr<modifier::Tool> bullNose() {
    parametric::J2DProfileList p;
    p.append(std::make_unique<parametric::J2DLine>(parametric::J2DPoint{0, 0}, parametric::J2DPoint{2, 0}));
    p.append(parametric::J2DArc::build({2, 0}, {3, 1}, 1, true));
    p.append(std::make_unique<parametric::J2DLine>(parametric::J2DPoint{3, 1}, parametric::J2DPoint{3, 12}));
    p.append(std::make_unique<parametric::J2DLine>(parametric::J2DPoint{3, 12}, parametric::J2DPoint{0, 12}));
    parametric::JRevolution shape(p);
    return modifier::Tool::build(&shape, 0.1f);
}

// A tilted cut at the pose: every ray family goes through the skew cutter.
void BM_BullNoseTiltedCut(benchmark::State& state) {
    std::unique_ptr<modifier::WorkPiece> piece = stock();
    auto tool = bullNose();
    Transform pose = Transform::Identity();
    pose.linear() = Eigen::AngleAxisf(0.4f, Vector3f(1, 1, 0).normalized()).toRotationMatrix();
    float x = -20;
    for (auto _ : state) {
        pose.translation() = Vector3f(x, 0, 20);
        x = x > 20 ? -20 : x + 0.5f;
        tool->cut(*piece, pose, Transform::Identity());
    }
}
BENCHMARK(BM_BullNoseTiltedCut)->Unit(benchmark::kMillisecond);

// The tool swept sideways by 0.5 per step along its own x: upright (the
// prism cutters serve every ray family) or tilted (the general swept cutter).
void BM_BullNoseSideSweep(benchmark::State& state) {
    std::unique_ptr<modifier::WorkPiece> piece = stock();
    auto tool = bullNose();
    Transform pose = Transform::Identity(), motion = Transform::Identity();
    if (state.range(0)) pose.linear() = Eigen::AngleAxisf(0.4f, Vector3f::UnitY()).toRotationMatrix();
    motion.translation() = Vector3f(0.5f, 0, 0);
    float x = -20;
    for (auto _ : state) {
        pose.translation() = Vector3f(0, 0, 20) + x * pose.linear().col(0);
        x = x > 20 ? -20 : x + 0.5f;
        tool->cut(*piece, pose, motion);
    }
}
BENCHMARK(BM_BullNoseSideSweep)->ArgName("tilted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
