#pragma once
// A point of the plane: profiles, polygons and their outlines.

#include <iosfwd>

namespace parametric {

struct J2DPoint {
    float x = 0.0f;
    float y = 0.0f;

    J2DPoint() = default;
    J2DPoint(float px, float py) : x(px), y(py) {}

    // Sets this point to p turned counterclockwise about `center` by `angle`
    // radians. Either argument may be this point itself.
    void rotate(const J2DPoint& center, float angle, const J2DPoint& p);
};

// "(x y)" in the stream's number format.
std::ostream& operator<<(std::ostream& os, const J2DPoint& p);

}  // namespace parametric
