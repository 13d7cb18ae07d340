#include "simulation/tools/ExtrusionOutline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "geometry/J2DArc.h"
#include "geometry/J2DProfileList.h"
#include "geometry/Numeric.h"

namespace modifier {

using parametric::J2DArc;
using parametric::J2DPoint;

namespace {

const J2DArc* asArc(const parametric::JA2DProfile* e) {
    return typeid(*e) == typeid(J2DArc) ? static_cast<const J2DArc*>(e) : nullptr;
}

bool finite(const J2DPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

float distance(const J2DPoint& a, const J2DPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Arcs are followed in steps of at most this angle by the crossing test: the
// followed path strays from the arc by less than 1e-4 of its radius.
constexpr float kSampleStep = 0.025f;

// Orientation of c against the line a -> b: twice the signed area.
double turn(const J2DPoint& a, const J2DPoint& b, const J2DPoint& c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

bool between(const J2DPoint& a, const J2DPoint& b, const J2DPoint& c) {
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
}

// Whether segments ab and cd share a point, touching included; exact in
// double precision for float input, whatever the segments' lengths.
bool segmentsMeet(const J2DPoint& a, const J2DPoint& b, const J2DPoint& c, const J2DPoint& d) {
    const double d1 = turn(c, d, a), d2 = turn(c, d, b), d3 = turn(a, b, c), d4 = turn(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    return (d1 == 0 && between(c, d, a)) || (d2 == 0 && between(c, d, b)) || (d3 == 0 && between(a, b, c)) ||
           (d4 == 0 && between(a, b, d));
}

// Whether a closed path meets itself anywhere but where consecutive
// segments join. Segments are swept in order of their lowest x, so only
// those whose bounds overlap are compared.
bool pathMeetsItself(const parametric::PointList& path) {
    const int n = static_cast<int>(path.number());
    if (n < 4) return false;
    struct Bounds {
        float x0, x1, y0, y1;
        int index;
    };
    std::vector<Bounds> segments;
    segments.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const J2DPoint& a = *path.p(i);
        const J2DPoint& b = *path.pn(i + 1);
        segments.push_back({std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), i});
    }
    std::sort(segments.begin(), segments.end(), [](const Bounds& a, const Bounds& b) { return a.x0 < b.x0; });
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const Bounds& s = segments[k];
        for (std::size_t m = k + 1; m < segments.size() && segments[m].x0 <= s.x1; ++m) {
            const Bounds& t = segments[m];
            if (t.y0 > s.y1 || s.y0 > t.y1) continue;
            const int gap = std::abs(s.index - t.index);
            if (gap == 1 || gap == n - 1) continue;
            if (segmentsMeet(*path.p(s.index), *path.pn(s.index + 1), *path.p(t.index), *path.pn(t.index + 1)))
                return true;
        }
    }
    return false;
}

}  // namespace

double ExtrusionOutline::chordArea() const {
    const int n = static_cast<int>(points.number());
    double twice = 0.0;
    for (int i = 0; i < n; ++i) {
        const J2DPoint& a = *points.p(i);
        const J2DPoint& b = *points.pn(i + 1);
        twice += double(a.x) * b.y - double(b.x) * a.y;
    }
    return 0.5 * twice;
}

double ExtrusionOutline::area() const {
    double sum = chordArea() * partCover;
    // A counterclockwise arc lies right of its chord: it adds its segment.
    for (const OutlineArc& arc : arcs) {
        const double r2 = double(arc.rho) * arc.rho;
        const double sweep = std::fabs(double(arc.delta));
        sum += (arc.delta < 0 ? -0.5 : 0.5) * r2 * (sweep - std::sin(sweep));
    }
    return sum;
}

void ExtrusionOutline::reversePoints(bool keepFirst) {
    const int n = static_cast<int>(points.number());
    parametric::PointList turned;
    for (int i = 0; i < n; ++i) turned.add(*points.p(keepFirst ? (n - i) % n : n - 1 - i));
    points = std::move(turned);
}

void ExtrusionOutline::orient(bool keepFirst) {
    if (area() < 0.0) reverse(keepFirst);
    if (chordArea() * partCover < 0.0) {
        reversePoints(keepFirst);
        partCover = -partCover;
    }
}

void ExtrusionOutline::reverse(bool keepFirst) {
    reversePoints(keepFirst);
    for (OutlineArc& arc : arcs) {
        std::swap(arc.p0, arc.p1);
        arc.rho = -arc.rho;
        arc.delta = -arc.delta;
    }
}

void ExtrusionOutline::quarterTurn() {
    const auto turn = [](J2DPoint& p) { p = J2DPoint(p.y, -p.x); };
    for (int i = 0; i < static_cast<int>(points.number()); ++i) turn(*points.p(i));
    for (OutlineArc& arc : arcs) {
        turn(arc.p0);
        turn(arc.p1);
        turn(arc.centre);
    }
}

std::string makeOutline(const parametric::J2DProfileList& profile, ExtrusionOutline& outline) {
    outline = ExtrusionOutline();
    const std::size_t n = profile.size();
    if (n == 0) return "empty profile";
    // Ends join within the precision of their coordinates; the region has
    // area compared with the square of its extent.
    float scale = 1.0f;
    float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[2] = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    for (const parametric::JA2DProfile* e : profile) {
        if (!finite(e->p0) || !finite(e->p1)) return "empty profile";
        for (const J2DPoint& p : {e->p0, e->p1}) {
            scale = std::max({scale, std::fabs(p.x), std::fabs(p.y)});
            lo[0] = std::min(lo[0], p.x);
            lo[1] = std::min(lo[1], p.y);
            hi[0] = std::max(hi[0], p.x);
            hi[1] = std::max(hi[1], p.y);
        }
    }
    const float joinTolerance = geom::EPS16 * scale;
    const double extent = std::max(double(hi[0]) - lo[0], double(hi[1]) - lo[1]);

    // Start points, a point that repeats the previous one left out; the
    // sampled boundary for the crossing test alongside.
    parametric::PointList sampled;
    std::vector<int> arcStart;  // index in the outline of each arc's start
    for (std::size_t i = 0; i < n; ++i) {
        const parametric::JA2DProfile* e = profile[i];
        if (distance(e->p1, profile[(i + 1) % n]->p0) > joinTolerance) return "open profile";
        const int count = static_cast<int>(outline.points.number());
        if (count == 0 || distance(*outline.points.p(count - 1), e->p0) > joinTolerance) outline.points.add(e->p0);
        const int last = static_cast<int>(sampled.number()) - 1;
        if (last < 0 || distance(*sampled.p(last), e->p0) > joinTolerance) sampled.add(e->p0);
        if (const J2DArc* arc = asArc(e)) {
            arcStart.push_back(static_cast<int>(outline.points.number()) - 1);
            outline.arcs.push_back({arc->ray, e->p0, e->p1, arc->center, arc->delta});
            const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(arc->delta) / kSampleStep)));
            arc->sample(sampled, steps, false, false);
        }
    }
    // The last point may close onto the first.
    int count = static_cast<int>(outline.points.number());
    if (count > 1 && distance(*outline.points.p(count - 1), *outline.points.p(0)) <= joinTolerance) {
        outline.points.remove(count - 1);
        --count;
    }
    int samples = static_cast<int>(sampled.number());
    if (samples > 1 && distance(*sampled.p(samples - 1), *sampled.p(0)) <= joinTolerance) sampled.remove(samples - 1);
    // An arc runs between two outline points exactly: its chord is the
    // polygon's edge.
    for (std::size_t k = 0; k < outline.arcs.size(); ++k) {
        outline.arcs[k].p0 = *outline.points.pn(arcStart[k] % count);
        outline.arcs[k].p1 = *outline.points.pn(arcStart[k] % count + 1);
    }

    const double area = outline.area();
    if (!(std::fabs(area) > double(geom::EPS16) * extent * extent)) return "empty profile";
    // Three or more chords must bound a simple polygon to be decomposed;
    // fewer (a disc of two arcs) leave the segments alone.
    if (count >= 3 && outline.points.isSelfCrossingPolygon()) return "self-crossing profile";
    if (pathMeetsItself(sampled)) return "self-crossing profile";
    outline.orient(false);
    return std::string();
}

void extractProfiles(const parametric::J2DProfileList& profile, ExtrusionOutline& outline) {
    outline = ExtrusionOutline();
    const std::size_t n = profile.size();
    for (std::size_t i = 0; i < n; ++i) {
        const parametric::JA2DProfile* e = profile[i];
        const bool horizontal = e->p0.y == e->p1.y;
        if (!(i == 0 && horizontal)) outline.points.add(e->p0);
        if (i + 1 == n && !horizontal) outline.points.add(e->p1);
    }
    const int half = static_cast<int>(outline.points.number());
    for (int i = half - 1; i >= 0; --i) {
        const J2DPoint p = *outline.points.p(i);
        if ((i == half - 1 || i == 0) && std::fabs(p.x) < geom::EPS16) continue;
        outline.points.add(-p.x, p.y);
    }
    const auto mirror = [](const J2DPoint& p) { return J2DPoint(-p.x, p.y); };
    for (const parametric::JA2DProfile* e : profile) {
        const J2DArc* arc = asArc(e);
        if (!arc) continue;
        outline.arcs.push_back({arc->ray, arc->p0, arc->p1, arc->center, arc->delta});
        outline.arcs.push_back({arc->ray, mirror(arc->p1), mirror(arc->p0), mirror(arc->center), arc->delta});
    }
}

}  // namespace modifier
