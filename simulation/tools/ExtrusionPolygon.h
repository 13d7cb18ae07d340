#pragma once
// One convex part of an extruded profile, as the lines of its edges, and the
// clipping of a ray's interval to one edge line.

#include <cmath>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "geometry/J2DPoint.h"
#include "simulation/tools/SolutionList.h"

namespace parametric {
class PointList;
}

namespace modifier {

// The line through s and e as (a, b, c): L(p) = a*px + b*py + c is zero on
// it and negative on its left, so (a, b) is an outward normal of a
// counterclockwise polygon, as long as the edge. The line of e -> s is the
// exact negation of the line of s -> e: neighbours that share an edge, or a
// part and the segment over a chord, find bit-identical crossings on it.
// A point whose plane value lies within `slack` of 0 counts as on the line
// (the slack covers the rounding of plane values near the line); of the two
// directions of a line exactly one holds the points on it (`closed`), and
// collinear edges of one direction agree, so that a ray lying on a shared
// edge belongs to exactly one side.
struct EdgeLine {
    Eigen::Vector3f abc;
    bool closed;
    float slack;
    // What the rays of one direction share (see setDirection): the rate at
    // which the plane value changes along a ray, and whether the rays count
    // as parallel to the line.
    float rate = 0.0f;
    bool parallel = true;

    float operator[](int i) const { return abc[i]; }
    // Whether the point with plane value v lies in the half-plane.
    bool holds(float v) const { return v < -slack || (v <= slack && closed); }
    // Sets up the line for rays of plane components (ux, uy). A ray within
    // about 1e-6 radians of the line's direction is as good as parallel: it
    // strays less from the line across the tool than the line's slack, and
    // its crossing height would be noise.
    void setDirection(float ux, float uy) {
        rate = abc[0] * ux + abc[1] * uy;
        parallel = std::fabs(rate) <= kParallel * (std::fabs(abc[0]) + std::fabs(abc[1]));
    }

    static constexpr float kParallel = 9.5367431640625e-07f;  // 2^-20
};

EdgeLine edgeLine(const parametric::J2DPoint& s, const parametric::J2DPoint& e);

// Outcomes of shrink.
enum ShrinkCode { SHRINK_EMPTY = 0, SHRINK_ENTRY = 1, SHRINK_EXIT = 2, SHRINK_UNCHANGED = 100 };

// Clips [tmin, tmax] of the ray o + t*u (plane components; u as given to the
// line's setDirection) to the half-plane of the line. A ray parallel to the
// line keeps its interval when the half-plane holds its start. The result is
// empty when the clipped interval is reversed.
inline int shrink(const EdgeLine& line, float ox, float oy, float& tmin, float& tmax) {
    const float s = line.rate;
    const float v = line[0] * ox + line[1] * oy + line[2];
    if (line.parallel) return line.holds(v) ? SHRINK_UNCHANGED : SHRINK_EMPTY;
    const float t = -v / s;
    int code = SHRINK_UNCHANGED;
    if (s > 0.0f) {
        if (t < tmax) {
            tmax = t;
            code = SHRINK_EXIT;
        }
    } else if (t > tmin) {
        tmin = t;
        code = SHRINK_ENTRY;
    }
    return tmin > tmax ? SHRINK_EMPTY : code;
}

class ExtrusionPolygon {
public:
    // Edge i runs from point i to point i + 1 (cyclic); the part is convex
    // and counterclockwise.
    static std::unique_ptr<ExtrusionPolygon> build(const parametric::PointList* part);

    void setDirection(float dx, float dy) {
        for (EdgeLine& line : lines) line.setDirection(dx, dy);
    }

    // The cover the part gives: +1, or -1 for a part of a chord polygon that
    // turns against its profile (where segments over its chords make up
    // the profile).
    void setCover(int c) { cover = c; }

    // Adds the entry and exit of the ray o + t*u within [tmin, tmax], if it
    // meets the part there: cover +1 and -1 in turn, times the part's own.
    // sign is +1 for a ray that rises along the extrusion: it enters through
    // the base, leaves through the top.
    void test(float ox, float oy, float tmin, float tmax, SolutionList& list, float sign) const;

    const std::vector<EdgeLine>& edges() const { return lines; }

private:
    std::vector<EdgeLine> lines;
    int cover = 1;
};

// Inline: the cutter tests every part on every ray it walks.
inline void ExtrusionPolygon::test(float ox, float oy, float tmin, float tmax, SolutionList& list, float sign) const {
    const EdgeLine* entry = nullptr;
    const EdgeLine* exit = nullptr;
    for (const EdgeLine& line : lines) {
        switch (shrink(line, ox, oy, tmin, tmax)) {
            case SHRINK_EMPTY: return;
            case SHRINK_ENTRY: entry = &line; break;
            case SHRINK_EXIT: exit = &line; break;
            default: break;
        }
    }
    // Where the cover drops, the node faces the other way.
    const float c = static_cast<float>(cover);
    list.add(tmin, c * (entry ? Eigen::Vector3f(-(*entry)[0], -(*entry)[1], 0.0f) : Eigen::Vector3f(0.0f, 0.0f, sign)),
             cover);
    list.add(tmax, c * (exit ? Eigen::Vector3f(-(*exit)[0], -(*exit)[1], 0.0f) : Eigen::Vector3f(0.0f, 0.0f, -sign)),
             -cover);
}

}  // namespace modifier
