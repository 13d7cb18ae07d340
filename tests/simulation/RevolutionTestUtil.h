#pragma once
// Helpers of the revolution tool tests: profiles of common tool shapes and a
// single ray cut by a cutter.

#include <memory>
#include <utility>
#include <vector>

#include "SimulationTestUtil.h"
#include "geometry/J2DArc.h"
#include "geometry/J2DLine.h"
#include "geometry/J2DProfileList.h"
#include "simulation/Cutter.h"

namespace revtest {

constexpr float kSpan = 5000.0f;

using parametric::J2DArc;
using parametric::J2DLine;
using parametric::J2DPoint;
using parametric::J2DProfileList;

// A profile of points joined by lines.
inline void addLines(J2DProfileList& p, const std::vector<J2DPoint>& pts) {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) p.append(new J2DLine(pts[i], pts[i + 1]));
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

// A single ray along u through o, holding material over [-kSpan, kSpan]; cut
// by the cutter (its direction set first). Returns the intervals left.
inline std::vector<simtest::Interval> cutRay(modifier::Cutter& cutter, const Eigen::Vector3f& o,
                                             const Eigen::Vector3f& u, bool* changed = nullptr) {
    modifier::DexelData ray;
    simtest::fill(ray, {{-kSpan, kSpan}});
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

}  // namespace revtest
