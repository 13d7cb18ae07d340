/*
 * Turns points about a centre and prints them.
 */
#include "geometry/J2DPoint.h"

#include <cmath>
#include <ostream>

namespace parametric {

void J2DPoint::rotate(const J2DPoint& center, float angle, const J2DPoint& p) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Taken before x is written: y still needs the old dx when p or center is this point.
    const float dx = p.x - center.x;
    const float dy = p.y - center.y;
    const float cx = center.x;
    const float cy = center.y;
    x = cx + (c * dx - s * dy);
    y = cy + (s * dx + c * dy);
}

std::ostream& operator<<(std::ostream& os, const J2DPoint& p) { return os << "(" << p.x << " " << p.y << ")"; }

}  // namespace parametric
