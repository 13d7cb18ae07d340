// Rays that graze the surface of a tilted tool of revolution. A ray running
// nearly across the tool axis crosses the end planes of a profile element's
// height band far apart; when it passes within rounding of the element's
// surface and does not cross it, the skew cutter must not take the band's
// whole stretch of the ray, most of which lies far outside the tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <memory>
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
// hundred units from the tool.
constexpr double kMargin = 1e-3;

float widestRadius(const J2DProfileList& p) {
    float reach = 0.0f;
    for (const auto* e : p) reach = std::max(reach, e->getXMax());
    return reach;
}

// Every stretch the cutter takes from the full ray lies within the tool's
// enclosing cylinder (radius the widest of the profile, heights 0 to the
// top) grown by kMargin. Returns a description of the first stretch that does
// not, or an empty string.
std::string stretchOutsideTheTool(modifier::Cutter& cutter, const J2DProfileList& p, const Vector3f& o,
                                  const Vector3f& u) {
    const double reach = widestRadius(p), top = revtest::profileHeight(p);
    std::ostringstream note;
    note.precision(9);
    note << " (tool radius " << reach << ", height " << top << ")";
    return revtest::stretchOutside(
        cutter, o, u,
        [&](const Vector3d& q) {
            return std::hypot(q.x(), q.y()) > reach + kMargin || q.z() < -kMargin || q.z() > top + kMargin;
        },
        note.str());
}

enum class Shape { cylinder, bullNose, ballNose, ball, taper, vBit };

J2DProfileList profileOf(Shape shape) {
    J2DProfileList p;
    switch (shape) {
        case Shape::cylinder:
            revtest::cylinder(p, 1.5f, 4.0f);
            break;
        case Shape::bullNose:
            revtest::bullNose(p, 2.145f, 0.5f, 6.0f);
            break;
        case Shape::ballNose:
            revtest::ballNose(p, 1.0f, 5.0f);
            break;
        case Shape::ball:
            revtest::ball(p, 1.94287372f);
            break;
        case Shape::taper:
            revtest::addLines(p, {{0, 0}, {0.5f, 0}, {2, 5}, {0, 5}});
            break;
        case Shape::vBit:
            revtest::addLines(p, {{0, 0}, {2, 1.2f}, {2, 5}, {0, 5}});
            break;
    }
    return p;
}

// Rays in tool coordinates (the tool tilted so that they run at up to 25
// degrees from across its axis; the pole ray almost exactly across it) that
// pass the named surface within the float rounding of the midpoint test.
// The first four touch it inside a band and have no crossing with it at
// all; the others touch it near an end of a band, where a pair of crossings
// a few thousandths apart, or one of them, is all the band finds, and where
// the band's end may round inside (at a ball's equator). Each once
// lost the stretch from an end plane of the band to the touching point, or
// the whole band, far outside the tool.
struct GrazeCase {
    const char* what;
    Shape shape;
    Vector3f o, u;
};

const GrazeCase kGrazes[] = {
    {"cylinder side, ray started 200 away", Shape::cylinder, {-79.5540543f, 181.860748f, 26.4962692f},
     {0.40461871f, -0.906246126f, -0.122481771f}},
    {"bull nose shank", Shape::bullNose, {12.1662903f, 15.170208f, -1.89232504f},
     {-0.517756581f, -0.815971911f, 0.257134199f}},
    {"bull nose corner torus", Shape::bullNose, {14.641408f, 10.6614828f, -7.36800575f},
     {-0.803453445f, -0.457560033f, 0.380921781f}},
    {"ball nose sphere", Shape::ballNose, {12.8129444f, -181.660904f, -81.6809921f},
     {-0.0599668473f, 0.909703851f, 0.410905093f}},
    {"taper rim", Shape::taper, {-43.9422264f, -175.643265f, -79.3878174f}, {0.229643539f, 0.877058923f, 0.421937823f}},
    {"v-bit shoulder", Shape::vBit, {-187.026749f, 35.8178711f, 62.3727684f}, {0.933149755f, -0.188890561f, -0.305862457f}},
    {"bull nose shank at its top rim", Shape::bullNose, {-157.351028f, 113.284401f, -43.1115799f}, {0.780392885f, -0.575056076f, 0.245555416f}},
    {"ball at its equator, upward", Shape::ball, {12.0278902f, -15.9364843f, -0.32275486f},
     {-0.518529952f, 0.847522914f, 0.113276668f}},
    {"ball at its equator, downward", Shape::ball, {-0.485450059f, -19.9168339f, 4.56181574f},
     {0.120693535f, 0.98401463f, -0.130951449f}},
    {"ball at its top pole", Shape::ball, {-174.413177f, 97.8824234f, 3.63132644f}, {0.871991634f, -0.489519089f, 0.00127123331f}},
};

TEST(RevolutionSkewGraze, AGrazingRayKeepsItsMaterialOutsideTheTool) {
    for (const GrazeCase& c : kGrazes) {
        const J2DProfileList p = profileOf(c.shape);
        const auto cutter = revtest::skewCutter(p);
        EXPECT_EQ(stretchOutsideTheTool(*cutter, p, c.o, c.u), "") << c.what;
    }
}

// Random profiles, random rays tangent to a rising element's surface (in
// the plane tangent to it at a point of its band) and moved off it by a few
// float roundings either way, running nearly across the axis: no cut takes
// material beyond the tool.
TEST(RevolutionSkewGraze, RandomGrazingRaysCutNothingBeyondTheTool) {
    std::mt19937 rng(20);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int rays = 0;
    for (int profileIndex = 0; profileIndex < 24; ++profileIndex) {
        J2DProfileList p;
        revtest::randomProfile(rng, p);
        const auto cutter = revtest::skewCutter(p);
        const auto elements = revtest::risingElements(p);
        if (elements.empty()) continue;
        for (int i = 0; i < 6000; ++i) {
            const auto& e = *elements[rng() % elements.size()];
            // Every fourth ray touches it within 1e-4 of its band's ends.
            const bool nearAnEnd = i % 4 == 3;
            const double f = nearAnEnd ? (rng() % 2 ? 1e-4 * unit(rng) : 1.0 - 1e-4 * unit(rng)) : 0.05 + 0.9 * unit(rng);
            const double h = e.p0.y + (e.p1.y - e.p0.y) * f;
            const revtest::SurfaceFrame s = revtest::surfaceFrame(e, h, 6.283185307179586 * unit(rng));
            const double beta = unit(rng) - 0.5;
            const Vector3d ud = std::cos(beta) * s.around + std::sin(beta) * s.along;
            if (std::fabs(ud.z()) < 0.005) continue;
            const double offset = (unit(rng) - 0.3) * 4e-7 * (1.0 + s.radius);
            const Vector3d touch = s.point + offset * s.out;
            const double back = i % 3 == 0 ? 3.0 : (i % 3 == 1 ? 20.0 : 200.0);
            const Vector3f u = ud.cast<float>().normalized();
            const Vector3f o = (touch - back * ud).cast<float>();
            ++rays;
            const std::string bad = stretchOutsideTheTool(*cutter, p, o, u);
            if (!bad.empty()) {
                ADD_FAILURE() << std::setprecision(9) << bad << "; profile " << profileIndex << " o=" << o.transpose() << " u=" << u.transpose();
                return;
            }
        }
    }
    EXPECT_GT(rays, 100000);
}

}  // namespace
