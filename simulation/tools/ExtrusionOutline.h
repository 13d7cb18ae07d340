#pragma once
// The outline of an extruded profile: the polygon of its element start
// points (each arc replaced by its chord) and its arcs, turned
// counterclockwise, with the checks a profile must pass to become a tool.

#include <string>
#include <vector>

#include "geometry/J2DPoint.h"
#include "geometry/PointList.h"

namespace parametric {
class J2DProfileList;
}

namespace modifier {

// An arc of the outline, its ends in the outline's order: (rho, p0, p1,
// centre) as ExtrusionHear::build takes them.
struct OutlineArc {
    float rho;
    parametric::J2DPoint p0, p1, centre;
    float delta;  // the signed angle swept from p0 to p1
};

struct ExtrusionOutline {
    parametric::PointList points;
    std::vector<OutlineArc> arcs;
    // +1, or -1 when the chord polygon turns against the profile: its convex
    // parts then take material away from what the segments over its chords
    // give.
    int partCover = 1;

    // The signed area enclosed by the chords and arcs, in double precision;
    // positive when counterclockwise.
    double area() const;
    // The signed area of the chord polygon alone.
    double chordArea() const;
    // Makes the profile run counterclockwise (points and arcs), then the
    // chord polygon too (points only, setting partCover). keepFirst as for
    // reverse.
    void orient(bool keepFirst);
    // Turns the outline around: points, arc ends, signed radii and angles.
    // With keepFirst the first point stays first (the order a polygon
    // mirrored about x = 0 with its first point on the axis needs); otherwise
    // the whole list is reversed.
    void reverse(bool keepFirst);
    void reversePoints(bool keepFirst);
    // Applies (x, y) -> (y, -x), a quarter turn clockwise, to every point.
    void quarterTurn();
};

// The outline of an extrusion profile, oriented; an arc's ends are
// the outline points it joins. An empty string when the profile can make a
// tool, otherwise why not: "empty profile" (no element, no area, a
// non-finite coordinate), "open profile" (an element that does not end
// where the next starts), "self-crossing profile" (its elements or its
// chords cross).
std::string makeOutline(const parametric::J2DProfileList& profile, ExtrusionOutline& outline);

// The symmetric outline of a revolution profile (x the radius, y the
// height): the element start points, and the last end point, except on a
// horizontal first or last element; then their mirror images (-x, y) in
// reverse order, a point on the axis not doubled. Each arc gives itself and
// its mirror image, whose ends are swapped so that it keeps its side.
void extractProfiles(const parametric::J2DProfileList& profile, ExtrusionOutline& outline);

}  // namespace modifier
