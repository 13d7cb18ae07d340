// The root solver's shortcuts, held bit for bit against the plain solve.
// A solve through a window works out only the roots of the stretches the
// window may keep: every root it does work out has the bits of the plain
// solve, every root it leaves out (NaN) lies beyond the window, and the
// count is the same, on random quartics and cubics, clustered and repeated
// roots, far shifts and scales, coefficients that are not finite, and
// windows that end exactly on a root. The bound the roots are sought
// within passes over powers that cannot raise it: it equals the maximum of
// them all. An arc's crossings solved only within the heights its angle
// test may accept are those of the solve of every root, on rays through
// points of the arc's whole circle at all angles, close to the arc's ends
// and to the window's edges, grazing and from far away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "geometry/J2DArc.h"
#include "simulation/EquationSolver.h"
#include "simulation/tools/RevolutionArcTester.h"

namespace {

using Eigen::Vector3d;
using Eigen::Vector3f;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Refuses the stretches that keep off [low, high]; notes any call that
// breaks the contract.
class IntervalWindow final : public matrix::RootWindow {
public:
    IntervalWindow(double low, double high) : low(low), high(high) {}
    bool mayKeep(double lo, double hi) const override {
        if (!std::isfinite(lo) || !std::isfinite(hi)) badCall = true;
        return !(std::max(lo, hi) < low || std::min(lo, hi) > high);
    }
    double low, high;
    mutable bool badCall = false;
};

// Monic polynomial coefficients k[0..n-1] (constant first) of the roots
// given, times the quadratic factors x^2 + p x + q given.
std::vector<double> fromRoots(const std::vector<double>& roots, const std::vector<std::pair<double, double>>& quads) {
    std::vector<double> c{1.0};  // constant first, the leading 1 last
    for (double r : roots) {  // times (x - r)
        c.insert(c.begin(), 0.0);
        for (std::size_t j = 0; j + 1 < c.size(); ++j) c[j] -= r * c[j + 1];
    }
    for (auto [p, q] : quads) {  // times (x^2 + p x + q)
        c.insert(c.begin(), 2, 0.0);
        for (std::size_t j = 0; j + 2 < c.size(); ++j) c[j] += p * c[j + 1] + q * c[j + 2];
    }
    c.pop_back();
    return c;
}

// A random polynomial of degree n (3 or 4) of one of several kinds.
std::vector<double> randomPolynomial(std::mt19937& rng, int n) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const double scale = std::pow(10.0, 3.0 * u(rng)), shift = (rng() % 3 == 0) ? 1e3 * u(rng) : 0.0;
    std::vector<double> roots;
    std::vector<std::pair<double, double>> quads;
    switch (rng() % 6) {
        case 0:  // all real, spread
            for (int i = 0; i < n; ++i) roots.push_back(shift + scale * u(rng));
            break;
        case 1: {  // clustered: within a few ulps up to 1e-6 of each other
            const double c = shift + scale * u(rng);
            for (int i = 0; i < n; ++i) roots.push_back(c + std::fabs(c) * 1e-6 * std::pow(u(rng), 9.0));
            break;
        }
        case 2: {  // repeated
            const double c = shift + scale * u(rng);
            roots = {c, c};
            for (int i = 2; i < n; ++i) roots.push_back(rng() % 2 ? c : shift + scale * u(rng));
            break;
        }
        case 3: {  // a complex pair, near-real or not
            const double re = shift + scale * u(rng), im = scale * std::pow(std::fabs(u(rng)), 6.0);
            quads.push_back({-2.0 * re, re * re + im * im});
            for (int i = 2; i < n; ++i) roots.push_back(shift + scale * u(rng));
            break;
        }
        case 4: {  // random coefficients
            std::vector<double> k;
            for (int i = 0; i < n; ++i) k.push_back(std::pow(scale, n - i) * u(rng));
            return k;
        }
        default: {  // a torus-like quartic: two pairs about one centre, or a cubic's worth
            const double c = shift + scale * u(rng), a = scale * std::fabs(u(rng)), b = a * std::fabs(u(rng));
            roots = {c - a, c + a};
            if (n == 4)
                roots.insert(roots.end(), {c - b, c + b});
            else
                roots.push_back(c);
            break;
        }
    }
    return fromRoots(roots, quads);
}

// The solve through a window of [low, high] against the plain solve.
void expectWindowedSolve(const std::vector<double>& k, double low, double high) {
    const int n = static_cast<int>(k.size());
    double plain[4], windowed[4];
    const int count = matrix::realRoots(n, k.data(), plain);
    IntervalWindow window(low, high);
    ASSERT_EQ(matrix::realRootsWithin(n, k.data(), windowed, window), count);
    EXPECT_FALSE(window.badCall);
    for (int i = 0; i < count; ++i) {
        if (std::isnan(windowed[i]) && !std::isnan(plain[i]))
            EXPECT_TRUE(plain[i] < low || plain[i] > high)
                << "root " << i << " = " << plain[i] << " left out though within [" << low << ", " << high << "]";
        else
            EXPECT_TRUE(sameBits(windowed[i], plain[i])) << "root " << i << ": " << windowed[i] << " != " << plain[i];
    }
}

TEST(RootWindow, WorksOutEveryRootItMayKeepWithThePlainBits) {
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int trial = 0; trial < 40000; ++trial) {
        const int n = 3 + static_cast<int>(rng() % 2);
        const std::vector<double> k = randomPolynomial(rng, n);
        double plain[4];
        const int count = matrix::realRoots(n, k.data(), plain);
        // Windows that end exactly on a root, or a double step beside one,
        // hold a single point, or are random.
        double low = 0.0, high = 0.0;
        const int kind = static_cast<int>(rng() % 5);
        if (count > 0 && kind < 3) {
            const double r = plain[rng() % count];
            if (kind == 0) {
                low = r;
                high = r + std::fabs(r) * std::fabs(u(rng));
            } else if (kind == 1) {
                low = r - std::fabs(r) * std::fabs(u(rng));
                high = std::nextafter(r, -INFINITY);
            } else {
                low = high = r;
            }
        } else {
            const double a = 1e3 * u(rng) * std::fabs(u(rng)), b = 1e3 * u(rng) * std::fabs(u(rng));
            low = std::min(a, b);
            high = std::max(a, b);
        }
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        expectWindowedSolve(k, low, high);
        if (HasFailure()) return;
    }
}

TEST(RootWindow, FindsNoRootOfCoefficientsThatAreNotFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf})
        for (int at = 0; at < 4; ++at) {
            std::vector<double> k = fromRoots({-1, 0.5, 2, 3}, {});
            k[at] = bad;
            expectWindowedSolve(k, -10.0, 10.0);
        }
}

TEST(RootWindow, RefusingEveryStretchKeepsTheCount) {
    // (x^2 - 1)(x^2 - 4) and (x - 1)^2 (x^2 + 1): simple roots all left
    // out, a repeated one on a critical point still given.
    const std::vector<double> four = fromRoots({-2, -1, 1, 2}, {}), twice = fromRoots({1, 1}, {{0, 1}});
    double roots[4];
    IntervalWindow none(1.0, -1.0);
    ASSERT_EQ(matrix::realRootsWithin(4, four.data(), roots, none), 4);
    for (double r : roots) EXPECT_TRUE(std::isnan(r));
    ASSERT_EQ(matrix::realRootsWithin(4, twice.data(), roots, none), 2);
    EXPECT_EQ(roots[0], 1.0);
    EXPECT_EQ(roots[1], 1.0);
}

TEST(RootBound, IsTheLargestPowerOfThemAll) {
    // The bound of realRoots is 2 max |k[n-i]|^(1/i) (the constant halved),
    // widened a little; powers that cannot raise it are not worked out.
    auto reference = [](int n, const double* k) {
        double bound = 0.0;
        for (int i = 1; i <= n; ++i)
            bound = std::max(bound, std::pow(std::fabs(k[n - i]) * (i == n ? 0.5 : 1.0), 1.0 / i));
        return 2.0 * bound * (1.0 + 4.0 * DBL_EPSILON) + DBL_MIN;
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int trial = 0; trial < 200000; ++trial) {
        const int n = 3 + static_cast<int>(rng() % 2);
        double k[4];
        const double base = std::pow(10.0, 300.0 * u(rng) * std::fabs(u(rng)));
        for (int i = 0; i < n; ++i) {
            switch (rng() % 6) {
                case 0:
                    k[i] = 0.0;
                    break;
                case 1:  // a power tying with another's, or a hair beside it
                    k[i] = std::pow(base, (n - i) / 1.0) * (1.0 + 1e-15 * static_cast<int>(rng() % 5 - 2));
                    if (i == 0) k[i] *= 2.0;
                    break;
                case 2:  // near the threshold of 0.99 of the bound's power
                    k[i] = 0.99 * std::pow(base, n - i) * (1.0 + 1e-3 * u(rng));
                    break;
                case 3:
                    k[i] = 4.9e-324 * static_cast<double>(rng() % 1000);
                    break;
                default:
                    k[i] = std::pow(base, (n - i) * (1.0 + 0.2 * u(rng))) * u(rng);
                    break;
            }
            if (!std::isfinite(k[i])) k[i] = DBL_MAX * u(rng);
        }
        const double got = matrix::rootBound(n, k), want = reference(n, k);
        ASSERT_TRUE(sameBits(got, want)) << "trial " << trial << ": " << got << " != " << want;
    }
}

// An arc element's tester, the direction set.
struct Arc {
    std::unique_ptr<parametric::J2DArc> arc;
    std::unique_ptr<modifier::RevolutionArcTester> tester;
};

Arc arcOf(parametric::J2DPoint p0, parametric::J2DPoint p1, float ray) {
    Arc a;
    a.arc = parametric::J2DArc::build(p0, p1, ray, true);
    if (a.arc) a.tester = modifier::RevolutionArcTester::build(a.arc.get());
    return a;
}

TEST(ArcCrossings, SolvedWithinTheAcceptedHeightsAreThoseOfEveryRoot) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<Arc> arcs;
    // Corner arcs, outward and inward, rising either way round, arcs whose
    // circle crosses the axis, a ball's quarter, and random rising arcs.
    arcs.push_back(arcOf({2, 0}, {3, 1}, 1));
    arcs.push_back(arcOf({2, 0}, {3, 1}, -1));
    arcs.push_back(arcOf({3, 5}, {2, 6}, 1));
    arcs.push_back(arcOf({3, 5}, {2, 6}, -1));
    arcs.push_back(arcOf({0.5f, 0}, {1.5f, 1}, 1.2f));
    arcs.push_back(arcOf({0, 0}, {1.5f, 1.5f}, 1.5f));
    arcs.push_back(arcOf({0.2f, 0}, {1.5f, 1.3f}, -1.4f));
    for (int i = 0; i < 40; ++i) {
        const float x0 = static_cast<float>(3.0 * std::fabs(u(rng))), y0 = static_cast<float>(2.0 * u(rng));
        const float x1 = static_cast<float>(3.0 * std::fabs(u(rng))), y1 = y0 + static_cast<float>(0.05 + 2.0 * std::fabs(u(rng)));
        const float chord = std::hypot(x1 - x0, y1 - y0);
        const float ray = static_cast<float>((0.5 * chord + 3.0 * std::fabs(u(rng))) * (u(rng) > 0 ? 1 : -1));
        Arc a = arcOf({x0, y0}, {x1, y1}, ray);
        if (a.arc && a.arc->p1.y > a.arc->p0.y) arcs.push_back(std::move(a));
    }
    for (std::size_t which = 0; which < arcs.size(); ++which) {
        const Arc& a = arcs[which];
        if (!a.arc) continue;
        modifier::RevolutionArcTester& tester = *a.tester;
        const parametric::J2DArc& arc = *a.arc;
        double keepLow = 0.0, keepHigh = 0.0;
        tester.acceptedHeights(keepLow, keepHigh);
        const double R = arc.radius, cx = arc.center.x, cy = arc.center.y;
        for (int trial = 0; trial < 6000; ++trial) {
            Vector3d dir(u(rng), u(rng), u(rng));
            if (trial % 7 == 0) dir.z() = 1e-4 * u(rng);                       // nearly across the axis
            if (trial % 11 == 0) dir.head<2>() *= 1e-4;                        // nearly along it
            if (dir.norm() < 1e-3) continue;
            dir.normalize();
            if (std::fabs(dir.z()) < 1.0 / 65536.0) dir.z() = std::copysign(2.0 / 65536.0, dir.z());
            const Vector3f uf = dir.normalized().cast<float>();
            tester.setDirection(uf);
            // A point of the circle: near the arc's ends, at the heights of
            // the window's edges, or anywhere.
            double phi = 0.0;
            const double start = arc.alfaStart, end = arc.alfaStart + arc.delta;
            switch (trial % 4) {
                case 0: phi = (rng() % 2 ? start : end) + 1e-4 * u(rng) * std::pow(std::fabs(u(rng)), 4.0); break;
                case 1: {
                    const double h = (rng() % 2 ? keepHigh : keepLow) + 1e-5 * u(rng);
                    const double s = std::clamp((h - cy) / R, -1.0, 1.0);
                    phi = rng() % 2 ? std::asin(s) : M_PI - std::asin(s);
                    break;
                }
                default: phi = M_PI * u(rng); break;
            }
            const double rho = cx + R * std::cos(phi), around = M_PI * u(rng);
            const Vector3d onCircle(rho * std::cos(around), rho * std::sin(around), cy + R * std::sin(phi));
            // Through it, or grazing past it, from near or far.
            const double reach = trial % 5 == 0 ? 1e3 : 5.0;
            Vector3d aim = onCircle;
            if (trial % 3 == 0) aim += 1e-6 * Vector3d(u(rng), u(rng), u(rng));
            const Vector3f o = (aim - reach * std::fabs(u(rng)) * dir.normalized()).cast<float>();
            modifier::CEquationSolution<4, float> all, within;
            bool clearAll = false, clearWithin = false;
            const int nAll = tester.crossings(o, all, clearAll, true);
            const int nWithin = tester.profileTest(o, within, clearWithin);
            ASSERT_EQ(nWithin, nAll) << "arc " << which << " trial " << trial;
            EXPECT_EQ(clearWithin, clearAll) << "arc " << which << " trial " << trial;
            for (int i = 0; i < nAll; ++i)
                ASSERT_EQ(std::memcmp(&within.roots[i], &all.roots[i], sizeof(float)), 0)
                    << "arc " << which << " trial " << trial << " root " << i;
        }
    }
}

}  // namespace
