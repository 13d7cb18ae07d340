#pragma once
// One convex part of an extruded profile, as the lines of its edges, and the
// clipping of a ray's interval to one edge line.

#include <memory>
#include <vector>

#include <Eigen/Core>

#include "geometry/J2DPoint.h"

namespace parametric {
class PointList;
}

namespace modifier {

class SolutionList;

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

    float operator[](int i) const { return abc[i]; }
    // Whether the point with plane value v lies in the half-plane.
    bool holds(float v) const { return v < -slack || (v <= slack && closed); }
};

EdgeLine edgeLine(const parametric::J2DPoint& s, const parametric::J2DPoint& e);

// Outcomes of shrink.
enum ShrinkCode { SHRINK_EMPTY = 0, SHRINK_ENTRY = 1, SHRINK_EXIT = 2, SHRINK_UNCHANGED = 100 };

// Clips [tmin, tmax] of the ray o + t*u (plane components) to the half-plane
// of the line. A ray within about 1e-6 radians of the line's direction counts
// as parallel to it and keeps its interval when the half-plane holds its
// start. The result is empty when the clipped interval is reversed.
int shrink(const EdgeLine& line, float ox, float oy, float ux, float uy, float& tmin, float& tmax);

class ExtrusionPolygon {
public:
    // Edge i runs from point i to point i + 1 (cyclic); the part is convex
    // and counterclockwise.
    static std::unique_ptr<ExtrusionPolygon> build(const parametric::PointList* part);

    void setDirection(float dx, float dy) {
        ux = dx;
        uy = dy;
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
    float ux = 0.0f, uy = 0.0f;
    int cover = 1;
};

}  // namespace modifier
