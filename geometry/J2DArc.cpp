#include "geometry/J2DArc.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

#include "geometry/Numeric.h"

namespace parametric {

namespace {

constexpr double PI = 3.14159265358979323846;

// The directions of the four extremes of a circle, and a full turn, as the
// extent tests compare them in single precision.
constexpr float EAST = 0.0f;
constexpr float NORTH = 1.5707964f;
constexpr float WEST = 3.1415927f;
constexpr float SOUTH = 4.712389f;
constexpr float FULL_TURN = 6.2831855f;

// Whether the arc that starts at alfaStart and sweeps delta passes strictly
// through the direction theta.
bool passes(float alfaStart, float delta, float theta) {
    const float e = alfaStart + delta;
    if (delta >= 0.0f) return (alfaStart >= theta ? e - FULL_TURN : e) > theta;
    return (alfaStart > theta ? e : e + FULL_TURN) < theta;
}

}  // namespace

std::unique_ptr<J2DArc> J2DArc::build(const J2DPoint& p0, const J2DPoint& p1, float ray, bool minAngle) {
    if (ray == 0.0f) return nullptr;
    const float dx = p1.x - p0.x;
    const float dy = p1.y - p0.y;
    if (dx * dx + dy * dy < geom::EPS16) return nullptr;

    const float r = std::fabs(ray);
    const float f = ray < 0.0f ? -1.0f : 1.0f;
    const double theta = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
    const float q = std::hypot(dx, dy) * 0.5f / r;
    if (q > 1.0f) return nullptr;
    // Angle at p0 between the chord and the direction to the centre.
    const float beta = std::acos(q);
    const float h = minAngle ? 1.0f : -1.0f;
    // Direction from p0 to the centre.
    const float phi = static_cast<float>(theta) + h * f * beta;

    std::unique_ptr<J2DArc> arc(new J2DArc(p0, p1));  // the constructor is private
    const double phiD = phi;
    arc->center.x = static_cast<float>(p0.x + r * std::cos(phiD));
    arc->center.y = static_cast<float>(p0.y + r * std::sin(phiD));
    arc->radius = r;
    if (phiD > PI) {
        arc->alfaStart = static_cast<float>(phiD - PI);
    } else if (phiD >= -PI) {
        arc->alfaStart = static_cast<float>(phiD + PI);
    } else {
        arc->alfaStart = static_cast<float>(phiD + 3.0 * PI);
    }
    arc->delta = static_cast<float>(f * (PI - 2.0 * h * beta));
    arc->ray = ray;
    arc->minAngle = minAngle;
    return arc;
}

float J2DArc::getXMax() const { return passes(alfaStart, delta, EAST) ? center.x + radius : std::max(p0.x, p1.x); }
float J2DArc::getYMax() const { return passes(alfaStart, delta, NORTH) ? center.y + radius : std::max(p0.y, p1.y); }
float J2DArc::getXMin() const { return passes(alfaStart, delta, WEST) ? center.x - radius : std::min(p0.x, p1.x); }
float J2DArc::getYMin() const { return passes(alfaStart, delta, SOUTH) ? center.y - radius : std::min(p0.y, p1.y); }

float J2DArc::getProfileRay(float y) const {
    if (p0.y >= y) return p0.x;
    if (y >= p1.y) return p1.x;
    const float dy = center.y - y;
    // The ends lie on the circle only up to the rounding of the centre: a
    // height just inside an end may fall just outside the circle.
    const float w = std::sqrt(std::max(0.0f, radius * radius - dy * dy));
    return ray > 0.0f ? center.x + w : center.x - w;
}

std::unique_ptr<J2DArc> J2DArc::scaled(float s) const {
    return build(J2DPoint(s * p0.x, s * p0.y), J2DPoint(s * p1.x, s * p1.y), s * ray, minAngle);
}

std::unique_ptr<J2DArc> J2DArc::clone() const { return std::make_unique<J2DArc>(*this); }

void J2DArc::print(std::ostream& os) const {
    os << "Arc [" << p0 << "; " << p1 << "] center= " << center << " radius=" << radius << " ray=" << ray
       << " alfaStart=" << alfaStart << " delta=" << delta << " minAngle=" << (minAngle ? 1 : 0);
}

void J2DArc::sample(PointList& list, int n, bool first, bool last) const {
    if (first) list.add(p0);
    const float step = delta / static_cast<float>(n);
    float a = alfaStart;
    for (int i = 1; i < n; ++i) {
        a += step;
        const double ad = a;
        list.add(static_cast<float>(center.x + radius * std::cos(ad)),
                 static_cast<float>(center.y + radius * std::sin(ad)));
    }
    if (last) list.add(p1);
}

}  // namespace parametric
