#pragma once
// Helpers of the revolution tool tests: profiles of common tool shapes and a
// single ray cut by a cutter.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "SimulationTestUtil.h"
#include "geometry/J2DArc.h"
#include "geometry/J2DLine.h"
#include "geometry/J2DProfileList.h"
#include "simulation/tools/Cutter.h"
#include "simulation/tools/RevolutionCutters.h"
#include "simulation/tools/RevolutionProfile.h"

namespace revtest {

constexpr float kSpan = 5000.0f;

using parametric::J2DArc;
using parametric::J2DLine;
using parametric::J2DPoint;
using parametric::J2DProfileList;

// A profile of points joined by lines.
inline void addLines(J2DProfileList& p, const std::vector<J2DPoint>& pts) {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) p.append(std::make_unique<J2DLine>(pts[i], pts[i + 1]));
}

inline void addArc(J2DProfileList& p, J2DPoint a, J2DPoint b, float ray) { p.append(J2DArc::build(a, b, ray, true)); }

// The rectangle of a cylinder of radius r and height h, drawn bottom up.
inline void cylinder(J2DProfileList& p, float r, float h) { addLines(p, {{0, 0}, {r, 0}, {r, h}, {0, h}}); }

// A ball of radius r standing on z = 0 (centre at height r): two quarter arcs.
inline void ball(J2DProfileList& p, float r) {
    addArc(p, {0, 0}, {r, r}, r);
    addArc(p, {r, r}, {0, 2 * r}, r);
}

// A ball-nose end mill: a quarter arc of radius r, then a shank of height h.
inline void ballNose(J2DProfileList& p, float r, float h) {
    addArc(p, {0, 0}, {r, r}, r);
    addLines(p, {{r, r}, {r, h}, {0, h}});
}

// A bull-nose end mill of radius R with corner radius c, height h.
inline void bullNose(J2DProfileList& p, float R, float c, float h) {
    addLines(p, {{0, 0}, {R - c, 0}});
    addArc(p, {R - c, 0}, {R, c}, c);
    addLines(p, {{R, c}, {R, h}, {0, h}});
}

// A single ray along u through o, holding material over [-kSpan, kSpan] (or
// over the given intervals); cut by the cutter (its direction set first).
// Returns the intervals left.
inline std::vector<simtest::Interval> cutRay(modifier::Cutter& cutter, const Eigen::Vector3f& o,
                                             const Eigen::Vector3f& u, bool* changed = nullptr,
                                             const std::vector<simtest::Interval>& material = {{-kSpan, kSpan}}) {
    modifier::DexelData ray;
    simtest::fill(ray, material);
    modifier::Dexel dexel;
    dexel.data = &ray;
    dexel.direction = u;
    cutter.setDirection(u);
    const bool c = cutter.cut(dexel, o);
    if (changed) *changed = c;
    return simtest::intervals(ray);
}

// The removed intervals: the gaps between what is left within [-kSpan, kSpan].
inline std::vector<simtest::Interval> removed(const std::vector<simtest::Interval>& left) {
    std::vector<simtest::Interval> out;
    float prev = -kSpan;
    for (const auto& iv : left) {
        if (iv.first > prev) out.emplace_back(prev, iv.first);
        prev = iv.second;
    }
    if (prev < kSpan) out.emplace_back(prev, kSpan);
    return out;
}

// The first stretch the cutter takes from the full ray from o along u with
// an end at a point (in double) where outside(point) holds, described, with
// `note` after; or an empty string. Checking both ends of each stretch
// suffices for a convex region.
template <typename Outside>
std::string stretchOutside(modifier::Cutter& cutter, const Eigen::Vector3f& o, const Eigen::Vector3f& u,
                           Outside outside, const std::string& note = {}) {
    for (const simtest::Interval& gone : removed(cutRay(cutter, o, u))) {
        for (const float t : {gone.first, gone.second}) {
            const Eigen::Vector3d q = o.cast<double>() + double(t) * u.cast<double>();
            if (outside(q)) {
                std::ostringstream s;
                s.precision(9);
                s << "removed [" << gone.first << ", " << gone.second << "] reaches radius "
                  << std::hypot(q.x(), q.y()) << " at height " << q.z() << note;
                return s.str();
            }
        }
    }
    return {};
}

// A random profile of one of the common tool shapes, at most 2.5 wide and 6 high.
inline void randomProfile(std::mt19937& rng, J2DProfileList& p) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const float R = 0.8f + 1.7f * u(rng), H = R + 1.0f + 3.0f * u(rng);
    switch (rng() % 6) {
        case 0: {  // stepped
            const float r2 = R * (0.3f + 0.5f * u(rng)), h1 = H * (0.2f + 0.5f * u(rng));
            addLines(p, {{0, 0}, {R, 0}, {R, h1}, {r2, h1}, {r2, H}, {0, H}});
            break;
        }
        case 1: {  // taper
            const float r0 = R * u(rng);
            addLines(p, {{0, 0}, {r0, 0}, {R, H}, {0, H}});
            break;
        }
        case 2: {  // V-bit with a shank
            const float h1 = H * (0.2f + 0.5f * u(rng));
            addLines(p, {{0, 0}, {R, h1}, {R, H}, {0, H}});
            break;
        }
        case 3:
            ballNose(p, R, H);
            break;
        case 4:
            bullNose(p, R, R * (0.2f + 0.6f * u(rng)), H);
            break;
        default:
            ball(p, R);
            break;
    }
}

inline float profileHeight(const J2DProfileList& p) { return p.back()->p1.y; }

// The rising elements of the profile taller than 0.05 (the random profiles'
// arcs are quarter arcs that rise throughout, so the skew cutter has a
// tester for each).
inline std::vector<const parametric::JA2DProfile*> risingElements(const J2DProfileList& p) {
    std::vector<const parametric::JA2DProfile*> out;
    for (const auto* e : p)
        if (modifier::isRising(*e) && e->p1.y - e->p0.y > 0.05f) out.push_back(e);
    return out;
}

// The surface of revolution of an element at height h and polar angle phi:
// the point, the unit directions around the axis and along the profile in
// the meridian plane, the outward unit normal, and the point's radius.
struct SurfaceFrame {
    Eigen::Vector3d point, around, along, out;
    double radius;
};

inline SurfaceFrame surfaceFrame(const parametric::JA2DProfile& e, double h, double phi) {
    const Eigen::Vector2d point(e.getProfileRay(static_cast<float>(h)), h);
    Eigen::Vector2d normal;
    if (const auto* line = dynamic_cast<const J2DLine*>(&e)) {
        normal = Eigen::Vector2d(line->direction.y(), -line->direction.x());
    } else {
        const auto& arc = static_cast<const J2DArc&>(e);
        const Eigen::Vector2d centre(arc.center.x, arc.center.y);
        normal = (point - centre).normalized() * (arc.ray > 0.0f ? 1.0 : -1.0);
    }
    const Eigen::Vector3d radial(std::cos(phi), std::sin(phi), 0.0);
    SurfaceFrame f;
    f.point = point.x() * radial + h * Eigen::Vector3d::UnitZ();
    f.around = Eigen::Vector3d(-std::sin(phi), std::cos(phi), 0.0);
    f.along = -normal.y() * radial + normal.x() * Eigen::Vector3d::UnitZ();
    f.out = normal.x() * radial + normal.y() * Eigen::Vector3d::UnitZ();
    f.radius = point.x();
    return f;
}

// The skew cutter of a tool of the profile, as the tool builds it.
inline std::unique_ptr<modifier::RevolutionSkewCutter> skewCutter(const J2DProfileList& p) {
    float narrowest = 3.4028235e38f;
    for (const auto* e : p)
        if (modifier::isRising(*e)) narrowest = std::min(narrowest, e->getXMin());
    return modifier::RevolutionSkewCutter::build(p, profileHeight(p), narrowest, 1.0f);
}

// The solid swept while the tool's origin moves from (sx, sy, 0) to 0, as a
// membership grown or shrunk by |grow|: the cross-section at a height is a
// disc, so the swept section is that disc swept along a segment.
inline std::function<bool(const Eigen::Vector3f&, float)> sweptBody(const J2DProfileList& p, float sx, float sy) {
    return [&p, sx, sy](const Eigen::Vector3f& q, float grow) {
        const float H = profileHeight(p);
        if (q.z() < -grow || q.z() > H + grow) return false;
        const Eigen::Vector2f a(sx, sy), x(q.x(), q.y());
        const float len2 = a.squaredNorm();
        const float s = len2 > 0 ? std::clamp(x.dot(a) / len2, 0.0f, 1.0f) : 0.0f;
        const float rho = (x - s * a).norm();
        // The radius over the heights within |grow|: its least for a shrunk
        // body, its greatest for a grown one.
        float r = grow < 0 ? 3.4e38f : 0.0f;
        for (float dz : {-std::fabs(grow), 0.0f, std::fabs(grow)}) {
            const float z = q.z() + dz;
            modifier::Normal2D n;
            const float rz = (z < 0 || z > H) ? 0.0f : modifier::getProfileRay(p, z, n);
            r = grow < 0 ? std::min(r, rz) : std::max(r, rz);
        }
        return rho <= r + grow;
    };
}

}  // namespace revtest
