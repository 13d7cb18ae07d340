// Rays running nearly across the axis of a tilted tool of revolution that
// touch an arc curving inwards (a cove) at the middle of its height band.
// The band's end planes lie far apart along such a ray, and the ray is far
// outside the tool at both of them; the arc's surface (a torus) is crossed
// elsewhere, beyond the arc, and the touching pair of crossings is lost to
// rounding. The skew cutter must not take the band's whole stretch then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../RevolutionTestUtil.h"
#include "simulation/tools/RevolutionCutters.h"

namespace {

using Eigen::Vector3d;
using Eigen::Vector3f;
using revtest::J2DProfileList;

// Beyond the float rounding of a node's distance on rays started up to a few
// hundred units from the tool, nearly across its axis.
constexpr float kMargin = 2e-3f;

// The first stretch the cutter takes from the full ray with an end outside
// the tool grown by kMargin (its radius over the heights within kMargin),
// described; or an empty string.
std::string stretchOutsideTheTool(modifier::Cutter& cutter, const J2DProfileList& p, const Vector3f& o,
                                  const Vector3f& u) {
    const auto inTool = revtest::sweptBody(p, 0.0f, 0.0f);
    return revtest::stretchOutside(cutter, o, u, [&](const Vector3d& q) { return !inTool(q.cast<float>(), kMargin); });
}

// A cove rising outwards from radius 1 to 2 (its centre at (2, 0)) under a
// shank of radius 2; and a corner-rounding cutter, whose cove rises inwards
// from (2, 1) to (1, 2) (its centre at (2, 2)) under a shank of radius 1.
J2DProfileList coveOut() {
    J2DProfileList p;
    revtest::addLines(p, {{0, 0}, {1, 0}});
    revtest::addArc(p, {1, 0}, {2, 1}, -1);
    revtest::addLines(p, {{2, 1}, {2, 4}, {0, 4}});
    return p;
}

J2DProfileList coveIn() {
    J2DProfileList p;
    revtest::addLines(p, {{0, 0}, {2, 0}, {2, 1}});
    revtest::addArc(p, {2, 1}, {1, 2}, -1);
    revtest::addLines(p, {{1, 2}, {1, 4}, {0, 4}});
    return p;
}

// Rays in tool coordinates touching the cove from outside at its band's
// middle height. Each once lost the whole band's stretch, reaching radii
// from 5.2 to 222 against the tool's 2.
struct CoveCase {
    const char* what;
    bool outwards;
    Vector3f o, u;
};

const CoveCase kCoves[] = {
    {"rising outwards, started 200 away", true, {-199.967667f, 3.82101989f, 1.37555611f},
     {0.999683499f, -0.0247728582f, -0.00437778002f}},
    {"rising outwards, started 20 away", true, {13.8859777f, -14.444211f, 0.645859361f},
     {-0.651111305f, 0.758947194f, -0.00729296077f}},
    {"rising outwards, steeper ray", true, {10.3678808f, 17.1124477f, 2.33186579f},
     {-0.563376844f, -0.821107268f, -0.0915933028f}},
    {"rising inwards, started 20 away", false, {-9.11245155f, -17.8412704f, 1.45096004f},
     {0.504535198f, 0.863387704f, 0.00245199562f}},
    {"rising inwards, started 200 away", false, {-199.10849f, 18.876009f, 1.95086098f},
     {0.99498266f, -0.100022219f, -0.00225430448f}},
    {"rising inwards, steeper ray", false, {-10.389658f, 16.9448071f, 3.42270541f},
     {0.471111149f, -0.876819432f, -0.0961352736f}},
};

TEST(RevolutionSkewCove, ARayTouchingACoveKeepsItsMaterialOutsideTheTool) {
    const J2DProfileList out = coveOut(), in = coveIn();
    const auto outCutter = revtest::skewCutter(out), inCutter = revtest::skewCutter(in);
    for (const CoveCase& c : kCoves) {
        EXPECT_EQ(stretchOutsideTheTool(c.outwards ? *outCutter : *inCutter, c.outwards ? out : in, c.o, c.u), "")
            << c.what;
    }
}

// Whether the cut of the ray removes the point at distance t.
bool removesAt(modifier::Cutter& cutter, const Vector3f& o, const Vector3f& u, double t) {
    for (const simtest::Interval& gone : revtest::removed(revtest::cutRay(cutter, o, u)))
        if (gone.first <= t && t <= gone.second) return true;
    return false;
}

// Rays through a point of each end circle of a cove's band (moved off its
// height by up to 1e-6), down or up, started near and far: such a ray
// touches the cove's surface at both ends of the band, whose crossings may
// lie just beyond them, and crosses it in between. The cut takes the
// chord's middle when it lies inside the tool, and nothing outside it.
TEST(RevolutionSkewCove, AChordBetweenACovesEndCirclesIsCutInsideTheTool) {
    // Down through the cove rising outwards, started 200 away: from the
    // band's top at 198.5 to the crossing at about 199.3 the ray lies
    // outside the cove's surface (0.12 away at 199), then inside it (0.38
    // at the chord's middle, 200). The band was once taken the other way
    // round: the first stretch removed, the second left.
    const J2DProfileList p = coveOut();
    const auto cutter = revtest::skewCutter(p);
    const Vector3f o(9.51115608f, 188.504807f, 68.1686401f), u(-0.0500319861f, -0.939691782f, -0.338343203f);
    EXPECT_TRUE(removesAt(*cutter, o, u, 200.0));
    EXPECT_FALSE(removesAt(*cutter, o, u, 199.0));
}

// Rays down through a wall of radius 2 from a point of its top circle to
// one of its bottom circle, their middle (at the distance given) well inside
// it. The first, through the corner-rounding cutter's wall (heights 0 to 1),
// finds itself just outside at both of the band's ends and keeps one
// crossing, at the top; the second, through the shank over the cove rising
// outwards (heights 1 to 4), finds itself outside at the top and inside at
// the bottom and keeps both crossings. Each once left its middle.
struct WallChord {
    bool outwards;
    Vector3f o, u;
    double middle;
};

const WallChord kWallChords[] = {
    {false, {35.4313469f, 186.944412f, 62.1280899f}, {-0.170901999f, -0.935864329f, -0.308140486f}, 200.0},
    {true, {9.08964729f, 2.89741278f, 20.173481f}, {-0.410311401f, -0.225310162f, -0.883674085f}, 20.0},
};

TEST(RevolutionSkewCove, AChordBetweenAWallsEndCirclesIsCut) {
    for (const WallChord& c : kWallChords) {
        const J2DProfileList p = c.outwards ? coveOut() : coveIn();
        const auto cutter = revtest::skewCutter(p);
        EXPECT_TRUE(removesAt(*cutter, c.o, c.u, c.middle)) << c.middle;
        EXPECT_EQ(stretchOutsideTheTool(*cutter, p, c.o, c.u), "") << c.middle;
    }
}

// Rays through a ball of radius 1 between a point of its equator and its
// bottom pole (each moved off by up to 1e-6), down or up, started 200 or
// 20 away: the pole's crossing is kept, the equator's lost, and the ray
// finds itself just outside at the equator. Each once left the chord's
// middle (at the distance given), 0.29 inside the ball.
TEST(RevolutionSkewCove, AChordToABallsPoleIsCut) {
    J2DProfileList p;
    revtest::ball(p, 1.0f);
    const auto cutter = revtest::skewCutter(p);
    const struct {
        Vector3f o, u;
        double middle;
    } chords[] = {
        {{-22.0021458f, 140.205353f, 141.921478f}, {0.109623156f, -0.698557019f, -0.707107425f}, 200.0},
        {{7.59399652f, 12.5189228f, 14.6421328f}, {-0.366733849f, -0.604571342f, -0.70710665f}, 20.0},
        {{71.3625793f, 121.516411f, -140.921265f}, {-0.358078897f, -0.609737813f, 0.707106292f}, 200.0},
        {{-2.49018407f, 140.899292f, -140.921417f}, {0.0124950977f, -0.706996143f, 0.707107127f}, 200.0},
    };
    for (const auto& c : chords) {
        EXPECT_TRUE(removesAt(*cutter, c.o, c.u, c.middle)) << c.middle;
        EXPECT_EQ(stretchOutsideTheTool(*cutter, p, c.o, c.u), "") << c.middle;
    }
}

TEST(RevolutionSkewCove, ChordsBetweenACovesEndCirclesAreCutInsideTheTool) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const bool outwards : {true, false}) {
        const J2DProfileList p = outwards ? coveOut() : coveIn();
        const auto cutter = revtest::skewCutter(p);
        const auto inTool = revtest::sweptBody(p, 0.0f, 0.0f);
        for (int i = 0; i < 8000; ++i) {
            // The cove, and every fourth ray the wall or shank next to it.
            const auto& cove = *p[i % 4 == 3 ? (outwards ? 2 : 1) : (outwards ? 1 : 2)];
            const double a = 6.283185307179586 * unit(rng), b = a + 3.14159 * (0.2 + 1.6 * unit(rng));
            const Vector3d A(cove.p0.x * std::cos(a), cove.p0.x * std::sin(a), cove.p0.y - (unit(rng) - 0.5) * 2e-6);
            const Vector3d B(cove.p1.x * std::cos(b), cove.p1.x * std::sin(b), cove.p1.y + (unit(rng) - 0.5) * 2e-6);
            const Vector3d ud = (i % 2 ? A - B : B - A).normalized();
            const Vector3d middle = 0.5 * (A + B);
            const Vector3f u = ud.cast<float>().normalized();
            const Vector3f o = (middle - (i % 3 == 0 ? 3.0 : (i % 3 == 1 ? 20.0 : 200.0)) * ud).cast<float>();
            std::ostringstream ray;
            ray << std::setprecision(9) << (outwards ? "outwards" : "inwards") << " o=" << o.transpose()
                << " u=" << u.transpose();
            const double t = (middle - o.cast<double>()).dot(u.cast<double>());
            if (inTool(middle.cast<float>(), -1e-3f)) {
                ASSERT_TRUE(removesAt(*cutter, o, u, t)) << "the chord's middle at " << t << " is left; " << ray.str();
            }
            ASSERT_EQ(stretchOutsideTheTool(*cutter, p, o, u), "") << ray.str();
        }
    }
}

// A random profile with a cove (rising outwards or inwards), or one of the
// common shapes.
void randomProfile(std::mt19937& rng, J2DProfileList& p, int kind) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const float R = 0.8f + 1.7f * u(rng), H = R + 1.0f + 3.0f * u(rng), c = R * (0.2f + 0.5f * u(rng));
    if (kind == 0) {
        revtest::addLines(p, {{0, 0}, {R - c, 0}});
        revtest::addArc(p, {R - c, 0}, {R, c}, -c);
        revtest::addLines(p, {{R, c}, {R, H}, {0, H}});
    } else if (kind == 1) {
        const float h1 = H * (0.1f + 0.3f * u(rng));
        revtest::addLines(p, {{0, 0}, {R, 0}, {R, h1}});
        revtest::addArc(p, {R, h1}, {R - c, h1 + c}, -c);
        revtest::addLines(p, {{R - c, h1 + c}, {R - c, H}, {0, H}});
    } else {
        revtest::randomProfile(rng, p);
    }
}

// Random profiles, random rays nearly across the axis tangent to a rising
// element's surface (at its band's middle height, anywhere in its band, or
// within 1e-5 of its ends), some turned to cross it, moved off it by a few
// float roundings either way: no cut takes material beyond the tool.
TEST(RevolutionSkewCove, RandomRaysAcrossTheAxisCutNothingBeyondTheTool) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int rays = 0;
    for (int profileIndex = 0; profileIndex < 30; ++profileIndex) {
        J2DProfileList p;
        randomProfile(rng, p, profileIndex % 3);
        const auto cutter = revtest::skewCutter(p);
        const auto elements = revtest::risingElements(p);
        for (int i = 0; i < 5000; ++i) {
            const auto& e = *elements[rng() % elements.size()];
            double f = 0.02 + 0.96 * unit(rng);
            if (i % 5 == 0) f = 0.5;
            if (i % 5 == 1) f = rng() % 2 ? 1e-5 * unit(rng) : 1.0 - 1e-5 * unit(rng);
            const double h = e.p0.y + (e.p1.y - e.p0.y) * f;
            const revtest::SurfaceFrame s = revtest::surfaceFrame(e, h, 6.283185307179586 * unit(rng));
            const double beta = (unit(rng) - 0.5) * (rng() % 2 ? 0.02 : 0.4);
            Vector3d ud = std::cos(beta) * s.around + std::sin(beta) * s.along;
            if (i % 7 == 0) ud = (ud + (unit(rng) - 0.5) * 0.3 * s.out).normalized();
            if (std::fabs(ud.z()) < 2e-5) continue;
            const double offset = (unit(rng) - 0.4) * 4e-7 * (1.0 + s.radius) * (i % 3 == 0 ? 30.0 : 1.0);
            const Vector3d touch = s.point + offset * s.out;
            const double back = i % 3 == 0 ? 3.0 : (i % 3 == 1 ? 20.0 : 200.0);
            const Vector3f u = ud.cast<float>().normalized();
            const Vector3f o = (touch - back * ud).cast<float>();
            ++rays;
            const std::string bad = stretchOutsideTheTool(*cutter, p, o, u);
            if (!bad.empty()) {
                ADD_FAILURE() << std::setprecision(9) << bad << "; profile " << profileIndex << " o=" << o.transpose()
                              << " u=" << u.transpose();
                return;
            }
        }
    }
    EXPECT_GT(rays, 100000);
}

}  // namespace

