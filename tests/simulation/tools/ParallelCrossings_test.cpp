// Randomized differential checks of the crossings a tool of revolution works
// out for rays along its axis: the profile's rising elements reduced once
// (ProfileCrossings) against each element asked afresh, the distance from
// the axis against std::hypot, and the parallel cutter against a plain cut
// of the ray built from those; and the swept cutters' own walks of row
// pieces against the plain walk. Both sides must give the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <typeinfo>
#include <utility>
#include <vector>

#include "../RevolutionTestUtil.h"
#include "geometry/Numeric.h"
#include "../RowWalkCheck.h"
#include "../SimulationTestUtil.h"
#include "simulation/tools/RevolutionCutters.h"
#include "simulation/tools/RevolutionProfile.h"
#include "simulation/tools/RevolutionSweptCutters.h"

namespace {

using Eigen::Vector3f;
using modifier::Solution;
using parametric::J2DArc;
using parametric::J2DLine;
using parametric::J2DProfileList;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using geom::sameBits;

// The crossings of a line parallel to the axis at distance rho, each element
// asked for its extent, its ends and its numbers on every call.
void pushOpen(float y0, std::vector<Solution>& out) { out.push_back({y0, 0.0f, -1.0f}); }
void pushClose(float y0, std::vector<Solution>& out) { out.push_back({y0, 0.0f, 1.0f}); }

void askLine(const J2DLine& line, float rho, bool& inside, std::vector<Solution>& out) {
    const float y0 = line.p0.y;
    if (rho > line.getXMax()) {
        if (inside) pushClose(y0, out);
        inside = false;
        return;
    }
    if (line.getXMin() >= rho) {
        if (!inside) pushOpen(y0, out);
        inside = true;
        return;
    }
    const float dx = line.direction.x(), dy = line.direction.y();
    const bool outward = rho - line.p0.x > 0.0f;
    if (outward == inside) (outward ? pushClose : pushOpen)(y0, out);
    out.push_back({y0 + ((rho - line.p0.x) / dx) * dy, dy, -dx});
    inside = outward;
}

void askArc(const J2DArc& arc, float rho, bool& inside, std::vector<Solution>& out) {
    const float y0 = arc.p0.y;
    if (rho >= arc.getXMax()) {
        if (inside) pushClose(y0, out);
        inside = false;
        return;
    }
    if (arc.getXMin() >= rho) {
        if (!inside) pushOpen(y0, out);
        inside = true;
        return;
    }
    const float R = arc.radius, q = rho - arc.center.x;
    const float g = std::sqrt(std::max(0.0f, R * R - q * q));
    const float lo = arc.center.y - g, hi = arc.center.y + g;
    const float nr = std::fabs(q) / R, nz = g / R;
    const bool outward = q > 0.0f;
    // The crossings on the element, bottom up, and whether the line enters
    // the solid at the lowest of them.
    const bool upperOnly = y0 > lo, lowerOnly = !upperOnly && hi > arc.p1.y;
    const bool entersFirst = upperOnly ? !outward : outward;
    if (entersFirst == inside) (entersFirst ? pushClose : pushOpen)(y0, out);
    if (!upperOnly) out.push_back({lo, nr, outward ? -nz : nz});
    if (!lowerOnly) out.push_back({hi, nr, outward ? nz : -nz});
    inside = upperOnly || lowerOnly ? entersFirst : !outward;
}

std::vector<Solution> askElements(const J2DProfileList& profile, float rho) {
    std::vector<Solution> out;
    bool inside = false;
    for (const auto* e : profile) {
        if (!modifier::isRising(*e)) continue;
        if (typeid(*e) == typeid(J2DLine)) askLine(*static_cast<const J2DLine*>(e), rho, inside, out);
        if (typeid(*e) == typeid(J2DArc)) askArc(*static_cast<const J2DArc*>(e), rho, inside, out);
    }
    if (inside && !profile.empty()) out.push_back({profile.back()->p1.y, 0.0f, 1.0f});
    return out;
}

::testing::AssertionResult sameSolutions(const std::vector<Solution>& a, const std::vector<Solution>& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " against " << b.size() << " crossings";
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i].z, b[i].z) || !sameBits(a[i].nr, b[i].nr) || !sameBits(a[i].nz, b[i].nz))
            return ::testing::AssertionFailure() << "crossing " << i << ": " << a[i].z << " " << a[i].nr << " "
                                                 << a[i].nz << " against " << b[i].z << " " << b[i].nr << " " << b[i].nz;
    return ::testing::AssertionSuccess();
}

// The fixed shapes, a profile with a falling arc and a flat step, a
// barrel and a waist, one above its base, and random profiles of the common tool shapes.
std::vector<J2DProfileList> profiles(std::mt19937& rng) {
    std::vector<J2DProfileList> out(14);
    revtest::ballNose(out[0], 1.5875f, 25.4f);
    revtest::bullNose(out[1], 2.0f, 0.6f, 8.0f);
    revtest::ball(out[2], 1.25f);
    revtest::cylinder(out[3], 3.0f, 5.0f);
    revtest::addLines(out[4], {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
    revtest::addArc(out[5], {0, 0}, {1, 1}, 1.0f);
    revtest::addArc(out[5], {1, 1}, {2, 2}, -1.0f);
    revtest::addLines(out[5], {{2, 2}, {2, 4}, {0, 4}});
    // Arcs bulging out and in: their extent lies beyond their ends.
    revtest::addLines(out[6], {{0, 0}, {1, 0}});
    revtest::addArc(out[6], {1, 0}, {1, 2}, 1.25f);
    revtest::addArc(out[6], {1, 2}, {1, 4}, -1.25f);
    revtest::addLines(out[6], {{1, 4}, {0, 4}});
    // Its elements standing above the base the cut starts from.
    revtest::addLines(out[7], {{0, 1}, {1, 1}, {1, 3}, {0, 3}});
    for (std::size_t i = 8; i < out.size(); ++i) revtest::randomProfile(rng, out[i]);
    return out;
}

// The widest and narrowest radius of the rising elements, as the tool works
// them out for its cutters.
std::pair<float, float> radialExtent(const J2DProfileList& profile) {
    float widest = 0.0f, narrowest = 3.4028235e38f;
    for (const auto* e : profile) {
        if (!modifier::isRising(*e)) continue;
        widest = std::max(widest, e->getXMax());
        narrowest = std::min(narrowest, e->getXMin());
    }
    return {widest, narrowest};
}

// Distances where a shortcut could part from the plain path: the elements'
// ends and extents and their neighbours, zeros, non-finite values, and
// ordinary ones.
std::vector<float> distances(const J2DProfileList& profile, std::mt19937& rng) {
    std::vector<float> marks = {0.0f, -0.0f, 1e-41f, kInf, -kInf, kNaN};
    for (const auto* e : profile) {
        marks.insert(marks.end(), {e->p0.x, e->p1.x, e->getXMin(), e->getXMax()});
        if (const auto* arc = dynamic_cast<const J2DArc*>(e))
            marks.insert(marks.end(), {arc->center.x + arc->radius, arc->center.x - arc->radius});
    }
    std::vector<float> out;
    for (float m : marks) out.insert(out.end(), {m, std::nextafter(m, -kInf), std::nextafter(m, kInf), -m});
    std::uniform_real_distribution<float> u(0.0f, 3.2f);
    for (int i = 0; i < 3000; ++i) out.push_back(u(rng));
    return out;
}

TEST(ParallelCrossings, ReducedProfileGivesTheElementsOwnCrossings) {
    std::mt19937 rng(20261217);
    for (int round = 0; round < 20; ++round) {
        for (const J2DProfileList& profile : profiles(rng)) {
            const modifier::ProfileCrossings reduced(profile);
            std::vector<Solution> buffer(reduced.capacity()), plain;
            for (float rho : distances(profile, rng)) {
                SCOPED_TRACE(rho);
                const std::vector<Solution> asked = askElements(profile, rho);
                plain.clear();
                modifier::getSolutions(profile, plain, rho);
                ASSERT_TRUE(sameSolutions(plain, asked));
                const Solution* end = reduced.at(rho, buffer.data());
                ASSERT_TRUE(sameSolutions(std::vector<Solution>(buffer.cbegin(), buffer.cbegin() + (end - buffer.data())), asked));
            }
        }
    }
}

TEST(ParallelCrossings, AxisDistanceIsTheLibraryHypot) {
    std::mt19937 rng(7);
    const std::vector<float> specials = {0.0f, -0.0f, 1e-41f, -1e-41f, 1e-20f, 3e19f, 3.4e38f, kInf, -kInf, kNaN};
    std::uniform_real_distribution<float> u(-40.0f, 40.0f);
    std::uniform_int_distribution<std::uint32_t> bits;
    auto draw = [&]() {
        switch (rng() % 4) {
            case 0: return specials[rng() % specials.size()];
            case 1: {  // any float at all
                const std::uint32_t b = bits(rng);
                float f;
                std::memcpy(&f, &b, sizeof f);
                return f;
            }
            default: return u(rng);
        }
    };
    for (int i = 0; i < 2000000; ++i) {
        const float x = draw(), y = draw();
        const float mine = modifier::axisDistance(x, y), library = std::hypot(x, y);
        ASSERT_TRUE(sameBits(mine, library) || (std::isnan(mine) && std::isnan(library))) << x << " " << y;
    }
}

// The plain cut of one ray along the axis: the library hypot, the crossings
// asked of the elements, every interval subtracted as it comes.
bool plainCut(const J2DProfileList& profile, float height, float widest, float narrowest, bool upward,
              modifier::Dexel& dexel, const Vector3f& o) {
    const float ox = o.x(), oy = o.y(), oz = o.z();
    const float rho = std::hypot(ox, oy);
    if (!(widest > rho)) return false;
    const Vector3f up(0.0f, 0.0f, 1.0f);
    if (narrowest > rho) {
        if (upward) return modifier::subtractInterval(dexel, -oz, up, height - oz, -up);
        return modifier::subtractInterval(dexel, oz - height, -up, oz, up);
    }
    const std::vector<Solution> c = askElements(profile, rho);
    const std::size_t n = c.size();
    if (n == 0 || n % 2 != 0) return false;
    auto normal = [&](const Solution& s) {
        const double px = ox, py = oy, r = std::sqrt(px * px + py * py);
        if (!(r > 0.0)) return Vector3f(0.0f, 0.0f, -s.nz);
        return Vector3f(static_cast<float>(-(px / r) * s.nr), static_cast<float>(-(py / r) * s.nr), -s.nz);
    };
    bool changed = false;
    for (std::size_t i = 0; i < n; i += 2) {
        const Solution& a = upward ? c[i] : c[n - 1 - i];
        const Solution& b = upward ? c[i + 1] : c[n - 2 - i];
        const float t1 = upward ? a.z - oz : oz - a.z, t2 = upward ? b.z - oz : oz - b.z;
        changed |= modifier::subtractInterval(dexel, t1, normal(a), t2, normal(b));
    }
    return changed;
}

// A height on the ray just around where it first enters the tool, plain
// path: material ending there is what the checks that settle a ray before
// its crossings must tell apart.
float nearFirstEntry(const J2DProfileList& profile, float height, float narrowest, bool upward, const Vector3f& o,
                     std::mt19937& rng) {
    const float rho = std::hypot(o.x(), o.y());
    float t = upward ? -o.z() : o.z() - height;
    const std::vector<Solution> c = askElements(profile, rho);
    if (!(narrowest > rho) && !c.empty()) t = upward ? c.front().z - o.z() : o.z() - c.back().z;
    switch (rng() % 5) {
        case 0: return std::nextafter(t, -kInf);
        case 1: return std::nextafter(t, kInf);
        case 2: return t + 1e-3f;
        case 3: return t - 1e-3f;
        default: return t;
    }
}

TEST(ParallelCrossings, ParallelCutterCutsAsThePlainPath) {
    std::mt19937 rng(99);
    const std::vector<std::vector<simtest::Interval>> layouts = {
        {{-100, 100}}, {{-100, -1}, {0.5f, 1.5f}, {3, 100}}, {{-100, 0}}, {{1, 100}}, {{-0.25f, 0.25f}},
        {{-100, -3}, {3, 100}}, {{2.0f, 2.5f}}};
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int round = 0; round < 10; ++round) {
        for (const J2DProfileList& profile : profiles(rng)) {
            const float height = revtest::profileHeight(profile);
            const auto [widest, narrowest] = radialExtent(profile);
            modifier::RevolutionParallelCutter cutter(profile, height, widest, narrowest);
            const std::vector<float> rhos = distances(profile, rng);
            for (int i = 0; i < 1500; ++i) {
                // A ray at a distance where the crossings change, at some
                // angle about the axis, starting at some height.
                const float rho = rhos[rng() % rhos.size()], angle = 3.2f * u(rng);
                const Vector3f o = rng() % 8 == 0 ? Vector3f(rho, rng() % 2 ? 0.0f : -0.0f, height * 1.5f * u(rng))
                                                  : Vector3f(rho * std::cos(angle), rho * std::sin(angle),
                                                             height * 1.5f * u(rng));
                const bool upward = rng() % 2 == 0;
                const Vector3f dir(0.0f, 0.0f, upward ? 1.0f : -1.0f);
                std::vector<simtest::Interval> layout = layouts[rng() % layouts.size()];
                if (rng() % 2 == 0) layout = {{-100.0f, nearFirstEntry(profile, height, narrowest, upward, o, rng)}};
                modifier::DexelData mine, plain;
                simtest::fill(mine, layout);
                simtest::fill(plain, layout);
                modifier::Dexel a, b;
                a.data = &mine;
                b.data = &plain;
                a.direction = b.direction = dir;
                cutter.setDirection(dir);
                const bool changed = cutter.cut(a, o);
                const bool plainChanged = plainCut(profile, height, widest, narrowest, upward, b, o);
                SCOPED_TRACE(::testing::Message() << "ray from " << o.transpose() << (upward ? " up" : " down"));
                ASSERT_EQ(changed, plainChanged);
                rowtest::expectSameRay(mine, plain);
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
}

// Rows through the swept prism of each profile, in every ray direction its
// cutters serve, from starts at the profile's marks and around them.
TEST(ParallelCrossings, SweptCuttersWalkPiecesAsThePlainWalk) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const std::vector<Vector3f> directions = {Vector3f::UnitX(), -Vector3f::UnitX(), Vector3f::UnitY(),
                                              -Vector3f::UnitY(), Vector3f::UnitZ(), -Vector3f::UnitZ(),
                                              Vector3f(0.6f, 0.0f, 0.8f), Vector3f(-0.6f, 0.0f, -0.8f),
                                              Vector3f(0.0f, 0.8f, -0.6f), Vector3f(0.0f, -0.8f, 0.6f)};
    for (const J2DProfileList& profile : profiles(rng)) {
        const float height = revtest::profileHeight(profile);
        const auto [widest, narrowest] = radialExtent(profile);
        modifier::XCutter x(profile, height, widest, narrowest);
        modifier::YCutter y(profile, height);
        modifier::ZCutter z(profile, height);
        modifier::XZCutter xz(profile, height, widest, narrowest);
        modifier::YZCutter yz(profile, height);
        const std::vector<float> rhos = distances(profile, rng);
        for (modifier::RevolutionSweptCutter* cutter :
             std::initializer_list<modifier::RevolutionSweptCutter*>{&x, &y, &z, &xz, &yz}) {
            cutter->setLength(1.5f);
            for (int i = 0; i < 40; ++i) {
                const float along = rhos[rng() % rhos.size()];
                const Vector3f start(height * u(rng), rng() % 2 ? along : -along, 2.0f * u(rng));
                Vector3f step = Vector3f::Zero();
                step[rng() % 3] = 0.4f * u(rng);
                SCOPED_TRACE(::testing::Message() << "start " << start.transpose() << " step " << step.transpose());
                rowtest::expectRowWalkAsRays(*cutter, directions[rng() % directions.size()], start, step);
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
}

}  // namespace
