#pragma once
// Profiles of lines and arcs for the extrusion tests: random simple
// profiles, the same profile from another start element or turned around,
// and an independent point-membership test of the region a profile bounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "geometry/PointList.h"

namespace extest {

using parametric::J2DArc;
using parametric::J2DLine;
using parametric::J2DPoint;
using parametric::J2DProfileList;

// A closed profile through `points`; rho[i] != 0 makes element i an arc of
// that signed radius (the shorter arc unless `major[i]`).
struct ProfileSpec {
    std::vector<J2DPoint> points;
    std::vector<float> rho;
    std::vector<bool> major;
};

// The profile from element `start` on, or listed backwards (each element
// turned around, arcs about the same centre).
inline std::unique_ptr<J2DProfileList> makeProfile(const ProfileSpec& spec, std::size_t start = 0,
                                                   bool backwards = false) {
    const std::size_t n = spec.points.size();
    std::vector<std::unique_ptr<parametric::JA2DProfile>> forward;
    for (std::size_t i = 0; i < n; ++i) {
        const J2DPoint& a = spec.points[i];
        const J2DPoint& b = spec.points[(i + 1) % n];
        if (spec.rho[i] == 0.0f)
            forward.push_back(std::make_unique<J2DLine>(a, b));
        else
            forward.push_back(J2DArc::build(a, b, spec.rho[i], !spec.major[i]));
    }
    auto list = std::make_unique<J2DProfileList>();
    for (std::size_t k = 0; k < n; ++k) {
        // Backwards, element k is element start - k of the forward list.
        const parametric::JA2DProfile* e = forward[(start + (backwards ? n - k : k)) % n].get();
        if (!e) continue;
        if (!backwards) {
            list->append(e->clone());
            continue;
        }
        std::unique_ptr<parametric::JA2DProfile> turned = e->clone();
        std::swap(turned->p0, turned->p1);
        if (auto* arc = dynamic_cast<J2DArc*>(turned.get())) {
            // The direction to the new start, kept within [0, 2 pi) as built arcs have it.
            const float twoPi = 6.2831855f;
            arc->alfaStart = std::fmod(arc->alfaStart + arc->delta + 2 * twoPi, twoPi);
            arc->delta = -arc->delta;
            arc->ray = -arc->ray;
        }
        list->append(std::move(turned));
    }
    return list;
}

// Distance from p to the segment a-b.
inline float segmentDistance(const J2DPoint& p, const J2DPoint& a, const J2DPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double s = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    s = std::clamp(s, 0.0, 1.0);
    return static_cast<float>(std::hypot(a.x + s * dx - p.x, a.y + s * dy - p.y));
}

// Whether segments ab and cd cross or come within 1e-4 of each other.
inline bool segmentsCross(const J2DPoint& a, const J2DPoint& b, const J2DPoint& c, const J2DPoint& d) {
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double den = rx * sy - ry * sx;
    if (den != 0) {
        const double u = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
        const double v = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
        if (u >= 0 && u <= 1 && v >= 0 && v <= 1) return true;
    }
    return std::min({segmentDistance(a, c, d), segmentDistance(b, c, d), segmentDistance(c, a, b),
                     segmentDistance(d, a, b)}) < 1e-4f;
}

// Whether the direction `angle` lies on the arc's sweep.
inline bool onSweep(const J2DArc& arc, double angle) {
    const double twoPi = 2.0 * 3.14159265358979323846;
    double off = (angle - arc.alfaStart) * (arc.delta < 0 ? -1.0 : 1.0);
    off = std::fmod(off, twoPi);
    if (off < 0) off += twoPi;
    return off <= std::fabs(arc.delta);
}

// The region a profile bounds, for point membership: +1 inside, -1
// outside, 0 within `margin` of its boundary. Inside is decided by the
// crossing parity of the boundary followed closely enough (arcs in steps of
// 0.02 radians) to stay well within the margin.
class Region {
public:
    explicit Region(const J2DProfileList& profile) : profile(profile) {
        for (const parametric::JA2DProfile* e : profile) {
            path.add(e->p0);
            if (const auto* arc = dynamic_cast<const J2DArc*>(e)) {
                const int steps = std::max(16, static_cast<int>(std::ceil(std::fabs(arc->delta) / 0.02f)));
                arc->sample(path, steps, false, false);
            }
        }
        for (int k = 0; k < static_cast<int>(path.number()); ++k) {
            lo = J2DPoint(std::min(lo.x, path.p(k)->x), std::min(lo.y, path.p(k)->y));
            hi = J2DPoint(std::max(hi.x, path.p(k)->x), std::max(hi.y, path.p(k)->y));
        }
    }

    // The boundary followed closely, as a polygon.
    const parametric::PointList& boundary() const { return path; }

    int classify(const J2DPoint& p, float margin) const {
        if (p.x < lo.x - 2 * margin || p.y < lo.y - 2 * margin || p.x > hi.x + 2 * margin || p.y > hi.y + 2 * margin)
            return -1;
        for (const parametric::JA2DProfile* e : profile)
            if (distance(*e, p) < margin) return 0;
        bool inside = false;
        const int n = static_cast<int>(path.number());
        for (int k = 0; k < n; ++k) {
            const J2DPoint& s = *path.p(k);
            const J2DPoint& t = *path.pn(k + 1);
            if ((s.y > p.y) != (t.y > p.y) && p.x < s.x + (p.y - s.y) * (t.x - s.x) / (t.y - s.y)) inside = !inside;
        }
        return inside ? 1 : -1;
    }

private:
    static float distance(const parametric::JA2DProfile& e, const J2DPoint& p) {
        const auto* arc = dynamic_cast<const J2DArc*>(&e);
        if (!arc) return segmentDistance(p, e.p0, e.p1);
        const double vx = p.x - arc->center.x, vy = p.y - arc->center.y;
        if (onSweep(*arc, std::atan2(vy, vx))) return static_cast<float>(std::fabs(std::hypot(vx, vy) - arc->radius));
        return std::min(std::hypot(p.x - e.p0.x, p.y - e.p0.y), std::hypot(p.x - e.p1.x, p.y - e.p1.y));
    }

    const J2DProfileList& profile;
    parametric::PointList path;
    J2DPoint lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
};

// The profile's elements, one per line, for failure messages.
inline std::string describe(const J2DProfileList& profile) {
    std::ostringstream os;
    for (const parametric::JA2DProfile* e : profile) {
        e->print(os);
        os << "\n";
    }
    return os.str();
}

// Whether elements that do not follow each other keep 0.02 apart, the
// followed boundary's segments that do not join keep apart, and neighbours
// meet at an angle wider than 10 degrees: clear of the tolerances with which
// any crossing test follows arcs.
inline bool clear(const J2DProfileList& profile, const parametric::PointList& path) {
    const int n = static_cast<int>(profile.size());
    // Which element each point of the path belongs to.
    std::vector<int> owner;
    for (int i = 0; i < n; ++i) {
        const auto* arc = dynamic_cast<const J2DArc*>(profile[i]);
        const int count = arc ? std::max(16, static_cast<int>(std::ceil(std::fabs(arc->delta) / 0.02f))) : 1;
        owner.insert(owner.end(), static_cast<std::size_t>(count), i);
    }
    const int m = static_cast<int>(path.number());
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j) {
            const int d = std::abs(owner[k] - owner[j]);
            const int gap = std::abs(k - j);
            if (gap > 1 && gap < m - 1 && segmentsCross(*path.p(k), *path.pn(k + 1), *path.p(j), *path.pn(j + 1)))
                return false;
            if (d <= 1 || d == n - 1) continue;
            if (segmentDistance(*path.p(k), *path.p(j), *path.pn(j + 1)) < 0.02f) return false;
        }
    for (int k = 0; k < m; ++k) {
        const J2DPoint &a = *path.p(k), &b = *path.pn(k + 1), &c = *path.pn(k + 2);
        const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
        if (ux * vx + uy * vy < -0.985 * std::hypot(ux, uy) * std::hypot(vx, vy)) return false;
    }
    return true;
}

// The gaps of a ray that was full from lo to hi: what a cut removed.
inline std::vector<simtest::Interval> removedFrom(const modifier::DexelData& ray, float lo, float hi) {
    std::vector<simtest::Interval> removed;
    float from = lo;
    for (const simtest::Interval& s : simtest::intervals(ray)) {
        if (s.first > from) removed.emplace_back(from, s.first);
        from = s.second;
    }
    if (from < hi) removed.emplace_back(from, hi);
    return removed;
}

// A random simple profile: a star-shaped polygon about `centre` whose
// corners lie on multiples of `grid` (0 for none), some of its edges
// replaced by arcs bulging out or cutting in.
inline ProfileSpec randomProfile(std::mt19937& rng, J2DPoint centre, float grid) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (;;) {
        ProfileSpec spec;
        const int n = 3 + static_cast<int>(rng() % 6);
        std::vector<float> angles;
        for (int i = 0; i < n; ++i) angles.push_back(6.2831853f * unit(rng));
        std::sort(angles.begin(), angles.end());
        for (float a : angles) {
            const float r = 1.0f + 2.5f * unit(rng);
            float x = centre.x + r * std::cos(a), y = centre.y + r * std::sin(a);
            if (grid > 0) {
                x = grid * std::round(x / grid);
                y = grid * std::round(y / grid);
            }
            spec.points.emplace_back(x, y);
        }
        for (int i = 0; i < n; ++i) {
            const J2DPoint& a = spec.points[i];
            const J2DPoint& b = spec.points[(i + 1) % n];
            const float chord = std::hypot(b.x - a.x, b.y - a.y);
            float rho = 0.0f;
            bool major = false;
            if (unit(rng) < 0.5f && chord > 0.2f) {
                const float sweep = 0.3f + 2.2f * unit(rng);
                rho = chord / (2.0f * std::sin(0.5f * sweep)) * (unit(rng) < 0.5f ? 1.0f : -1.0f);
                major = rho > 0 && unit(rng) < 0.15f;  // an outward bulge past the half circle
            }
            spec.rho.push_back(rho);
            spec.major.push_back(major);
        }
        auto profile = makeProfile(spec);
        if (profile->size() != spec.points.size()) continue;
        parametric::PointList chords;
        for (const J2DPoint& p : spec.points) chords.add(p);
        const Region region(*profile);
        const parametric::PointList& boundary = region.boundary();
        bool crossing = false;
        testlog::captureLog([&] { crossing = chords.isSelfCrossingPolygon(); });
        if (!crossing && chords.isCCWPolygon() && clear(*profile, boundary)) return spec;
    }
}

}  // namespace extest
