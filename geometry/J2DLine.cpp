/*
 * Normalises the chord between the two ends once, at construction, then answers heights from that
 * direction and extents from the ends alone.
 */
#include "geometry/J2DLine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

namespace parametric {

J2DLine::J2DLine(const J2DPoint& start, const J2DPoint& end)
    : JA2DProfile(start, end), direction(end.x - start.x, end.y - start.y), length(0.0f) {
    const float l = std::hypot(direction.x(), direction.y());
    // Coincident ends skip a division by zero and keep length 0.
    if (l != 0.0f) {
        length = l;
        direction.x() = direction.x() / l;
        direction.y() = direction.y() / l;
    }
}

float J2DLine::getXMax() const { return std::max(p0.x, p1.x); }
float J2DLine::getXMin() const { return std::min(p0.x, p1.x); }
float J2DLine::getYMax() const { return std::max(p0.y, p1.y); }
float J2DLine::getYMin() const { return std::min(p0.y, p1.y); }

float J2DLine::getProfileRay(float y) const {
    if (p0.y >= y) return p0.x;
    if (y >= p1.y) return p1.x;
    if (direction.x() == 0.0f) return p1.x;
    // Here p0.y < y < p1.y. From (0, 0) to (3, 4), y = 2 gives 0 + 2 * 0.6 / 0.8 = 1.5.
    return p0.x + (y - p0.y) * direction.x() / direction.y();
}

std::unique_ptr<J2DLine> J2DLine::scaled(float s) const {
    // The constructor derives direction and length anew, so a negative s also reverses the
    // direction.
    return std::make_unique<J2DLine>(J2DPoint(s * p0.x, s * p0.y), J2DPoint(s * p1.x, s * p1.y));
}

std::unique_ptr<J2DLine> J2DLine::clone() const { return std::make_unique<J2DLine>(*this); }

void J2DLine::print(std::ostream& os) const { os << "Line (" << p0 << " -> " << p1 << ")"; }

}  // namespace parametric
