#include "simulation/tools/RevolutionProfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "geometry/Numeric.h"

namespace modifier {

using parametric::J2DArc;
using parametric::J2DLine;
using parametric::JA2DProfile;

namespace {

// The faces of a flat step of the profile at the element's start height y0.
void openAtBase(float y0, std::vector<Solution>& out) { out.push_back({y0, 0.0f, -1.0f}); }
void closeAtBase(float y0, std::vector<Solution>& out) { out.push_back({y0, 0.0f, 1.0f}); }

// sqrt of a difference that rounding may push just below zero.
float rootOfDifference(float v) { return std::sqrt(std::max(0.0f, v)); }

}  // namespace

float getProfileRay(const parametric::J2DProfileList& profile, float y, Normal2D& n) {
    for (const JA2DProfile* e : profile) {
        if (!(e->p1.y >= y)) continue;
        const float r = e->getProfileRay(y);
        if (typeid(*e) == typeid(J2DLine)) {
            const auto* line = static_cast<const J2DLine*>(e);
            const float dx = line->direction.x(), dy = line->direction.y();
            if (dx == 0.0f)
                n = {1.0f, 0.0f};
            else
                n = {dy, -dx};
        } else if (typeid(*e) == typeid(J2DArc)) {
            const auto* arc = static_cast<const J2DArc*>(e);
            const float R = arc->radius;
            const float dz = y - arc->center.y;
            const float sigma = dz * arc->ray > 0.0f ? 1.0f : -1.0f;
            n = {rootOfDifference(R * R - dz * dz) / R, (std::fabs(dz) / R) * sigma};
        }
        return r;
    }
    return 0.0f;
}

ProfileRadii::ProfileRadii(const parametric::J2DProfileList& profile) : profile_(profile) {
    // A line's radius lies between its ends' and an arc's within its
    // circle's extent, each up to a few ulps; above every element it is 0.
    float widest = 0.0f;
    bool bounded = true;
    for (const JA2DProfile* e : profile) {
        widest = std::max({widest, std::fabs(e->p0.x), std::fabs(e->p1.x)});
        if (typeid(*e) == typeid(J2DArc)) {
            const auto* arc = static_cast<const J2DArc*>(e);
            widest = std::max(widest, std::fabs(arc->center.x) + std::fabs(arc->radius));
        } else if (typeid(*e) != typeid(J2DLine)) {
            bounded = false;
        }
    }
    // The tiny addend covers the absolute rounding of subnormal radii.
    if (bounded && std::isfinite(widest)) reach_ = widest * 1.001f + 1e-18f;
    // getProfileRay takes the first element ending at or above y: the heights
    // above every earlier element's end, up to the element's own end.
    float below = -INFINITY;
    for (const JA2DProfile* e : profile) {
        if (std::isnan(e->p1.y)) return;
        if (typeid(*e) == typeid(J2DLine)) {
            const auto* line = static_cast<const J2DLine*>(e);
            // The lookup gives p0.x at or below the start, p1.x above: the
            // same bits when the line is vertical.
            const bool vertical = line->direction.x() == 0.0f &&
                                  geom::sameBits(line->p0.x, line->p1.x);
            if (vertical && e->p1.y > below && !(e->p1.y - below <= wallHigh_ - wallLow_)) {
                wallLow_ = below;
                wallHigh_ = e->p1.y;
                wallRadius_ = line->p1.x;
            }
        }
        below = std::max(below, e->p1.y);
    }
}

float ProfileRadii::lookUp(float y, Normal2D& n) const {
    std::uint32_t bits;
    std::memcpy(&bits, &y, sizeof bits);
    Entry& e = entries_[(bits * 2654435761u) >> 24];
    if (!e.filled || e.bits != bits) {
        e.n = Normal2D();
        e.r = getProfileRay(profile_, y, e.n);
        e.bits = bits;
        e.filled = true;
    }
    n = e.n;
    return e.r;
}

void getSolutions(const J2DLine* line, float rho, bool& inside, std::vector<Solution>& out) {
    const float y0 = line->p0.y;
    if (rho > line->getXMax()) {
        if (inside) closeAtBase(y0, out);
        inside = false;
    } else if (line->getXMin() >= rho) {
        if (!inside) openAtBase(y0, out);
        inside = true;
    } else {
        const float x0 = line->p0.x;
        const float dx = line->direction.x(), dy = line->direction.y();
        const Solution s{y0 + ((rho - x0) / dx) * dy, dy, -dx};
        if (rho - x0 > 0.0f) {  // the element moves outward through rho
            if (inside) closeAtBase(y0, out);
            out.push_back(s);
            inside = true;
        } else {
            if (!inside) openAtBase(y0, out);
            out.push_back(s);
            inside = false;
        }
    }
}

void getSolutions(const J2DArc* arc, float rho, bool& inside, std::vector<Solution>& out) {
    const float y0 = arc->p0.y;
    if (rho >= arc->getXMax()) {
        if (inside) closeAtBase(y0, out);
        inside = false;
        return;
    }
    if (arc->getXMin() >= rho) {
        if (!inside) openAtBase(y0, out);
        inside = true;
        return;
    }
    const float R = arc->radius;
    const float q = rho - arc->center.x;
    const float g = rootOfDifference(R * R - q * q);
    const float lo = arc->center.y - g, hi = arc->center.y + g;
    const float nr = std::fabs(q) / R, nz = g / R;
    if (y0 > lo) {  // only the upper crossing lies on the element
        if (q > 0.0f) {
            if (!inside) openAtBase(y0, out);
            out.push_back({hi, nr, nz});
            inside = false;
        } else {
            if (inside) closeAtBase(y0, out);
            out.push_back({hi, nr, -nz});
            inside = true;
        }
    } else if (hi > arc->p1.y) {  // only the lower one
        if (q > 0.0f) {
            if (inside) closeAtBase(y0, out);
            out.push_back({lo, nr, -nz});
            inside = true;
        } else {
            if (!inside) openAtBase(y0, out);
            out.push_back({lo, nr, nz});
            inside = false;
        }
    } else if (q > 0.0f) {
        if (inside) closeAtBase(y0, out);
        out.push_back({lo, nr, -nz});
        out.push_back({hi, nr, nz});
        inside = false;
    } else {
        if (!inside) openAtBase(y0, out);
        out.push_back({lo, nr, nz});
        out.push_back({hi, nr, -nz});
        inside = true;
    }
}

void getSolutions(const parametric::J2DProfileList& profile, std::vector<Solution>& out, float rho) {
    bool inside = false;
    for (const JA2DProfile* e : profile) {
        if (!isRising(*e)) continue;
        if (typeid(*e) == typeid(J2DLine))
            getSolutions(static_cast<const J2DLine*>(e), rho, inside, out);
        else if (typeid(*e) == typeid(J2DArc))
            getSolutions(static_cast<const J2DArc*>(e), rho, inside, out);
    }
    if (inside && !profile.empty()) out.push_back({profile.back()->p1.y, 0.0f, 1.0f});
}

}  // namespace modifier
