#pragma once
// An element of a plane profile: a line or a circular arc from p0 to p1.
// Extrusions read profiles in the x-y plane, revolutions with x as the
// distance from the axis and y as the height.

#include <iosfwd>
#include <memory>

#include "geometry/J2DPoint.h"

namespace parametric {

class JA2DProfile {
public:
    J2DPoint p0;  // start
    J2DPoint p1;  // end

    virtual ~JA2DProfile() = default;

    // The element's extreme coordinates.
    virtual float getXMax() const = 0;
    virtual float getXMin() const = 0;
    virtual float getYMax() const = 0;
    virtual float getYMin() const = 0;
    // The element's x at height y, for an element that rises from p0 to p1:
    // p0.x at or below p0's height, p1.x at or above p1's.
    virtual float getProfileRay(float y) const = 0;
    // A new element scaled by s about the origin; null when the scaled
    // element cannot be built. Each kind of element hides these two with
    // versions that return its own type.
    std::unique_ptr<JA2DProfile> scaled(float s) const { return scaledElement(s); }
    // A new copy.
    std::unique_ptr<JA2DProfile> clone() const { return clonedElement(); }
    // The element on one line, without an end of line.
    virtual void print(std::ostream& os) const = 0;

protected:
    JA2DProfile(const J2DPoint& start, const J2DPoint& end) : p0(start), p1(end) {}
    JA2DProfile(const JA2DProfile&) = default;
    JA2DProfile& operator=(const JA2DProfile&) = default;

private:
    // What scaled() and clone() return, for an element of any kind.
    virtual std::unique_ptr<JA2DProfile> scaledElement(float s) const = 0;
    virtual std::unique_ptr<JA2DProfile> clonedElement() const = 0;
};

}  // namespace parametric
