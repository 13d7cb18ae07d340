#pragma once
// Lookups on the half-section of a tool of revolution (x the distance from
// the axis, y the height): the radius at a height with the surface normal
// there, and the crossings of a line parallel to the axis with the solid.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/J2DArc.h"
#include "geometry/J2DLine.h"
#include "geometry/J2DProfileList.h"

namespace modifier {

// A normal of the profile, out of the solid: radial and axial components.
struct Normal2D {
    float nr = 0.0f;
    float nz = 0.0f;
};

// One crossing of a line parallel to the axis with the solid's boundary.
struct Solution {
    float z = 0.0f;
    float nr = 0.0f;
    float nz = 0.0f;
};

// std::hypot(x, y), from the sum s = dx * dx + dy * dy of the squares of x
// and y in double and its root in double, already worked out. The GNU C
// library works it out for finite floats as here: the squares are exact in
// double, their sum rounds once, its root to double and then to float; other
// arguments, and other C libraries, whose roundings may differ, get the
// library call itself.
inline float axisDistance(float x, float y, double s, double root) {
#if defined(__GLIBC__)
    if (std::isfinite(s)) return static_cast<float>(root);
#else
    static_cast<void>(s);
    static_cast<void>(root);
#endif
    return std::hypot(x, y);
}

// std::hypot(x, y), as above.
inline float axisDistance(float x, float y) {
    const double dx = x, dy = y;
    const double s = dx * dx + dy * dy;
    return axisDistance(x, y, s, std::sqrt(s));
}

// Whether the element rises: its end lies strictly above its start. Only
// rising elements bound the solid radially.
inline bool isRising(const parametric::JA2DProfile& e) { return e.p1.y - e.p0.y > 0.0f; }

// The solid's radius at height y, from the first element ending at or above
// y (rising or not), and the normal there in n. 0, with n unchanged, above
// every element.
float getProfileRay(const parametric::J2DProfileList& profile, float y, Normal2D& n);

// getProfileRay of one profile, remembering the heights asked last: a ray
// walk asks the same heights row after row. It gives exactly what
// getProfileRay gives for a default normal n (n is overwritten). The profile
// must stay as it is for the object's life, as a tool's own profile does.
class ProfileRadii {
public:
    explicit ProfileRadii(const parametric::J2DProfileList& profile);
    // No radius at() gives is farther from zero than this, rounding
    // included (a margin of a thousandth); infinite when the profile's
    // elements do not allow such a bound.
    float reach() const { return reach_; }
    // The heights (low, high] at which at() gives `radius` with the purely
    // radial normal {1, 0} without a lookup; none when low > high.
    struct Wall {
        float low, high, radius;
    };
    Wall wall() const { return {wallLow_, wallHigh_, wallRadius_}; }
    // The element kinds getProfileRay tells apart.
    enum class Kind : std::uint8_t { line, arc, other };
    // Inline up to a remembered height; a height not remembered is looked
    // up out of line.
    float at(float y, Normal2D& n) const {
        if (y > wallLow_ && y <= wallHigh_) {
            n = {1.0f, 0.0f};
            return wallRadius_;
        }
        std::uint32_t bits;
        std::memcpy(&bits, &y, sizeof bits);
        const Entry& e = entries_[slot(bits)];
        if (e.filled && e.bits == bits) {
            n = e.n;
            return e.r;
        }
        return lookUp(y, n);
    }

private:
    static std::size_t slot(std::uint32_t bits) { return (bits * 2654435761u) >> 22; }
    float lookUp(float y, Normal2D& n) const;

    struct Entry {
        std::uint32_t bits = 0;  // the height's bit pattern
        bool filled = false;
        float r = 0.0f;
        Normal2D n;
    };
    // The profile's elements in order, each with its kind.
    struct Element {
        const parametric::JA2DProfile* e;
        Kind kind;
    };
    std::vector<Element> elements_;
    mutable std::array<Entry, 1024> entries_{};
    // The heights (wallLow_, wallHigh_] whose lookup falls to one vertical
    // line (a shank): there the radius is wallRadius_ and the normal purely
    // radial, asked of nothing. The longest such run; none when empty.
    float wallLow_ = INFINITY, wallHigh_ = -INFINITY, wallRadius_ = 0.0f;
    float reach_ = INFINITY;
};

// A rising element reduced to the numbers its crossings take, its extent
// from the axis worked out once: a line from (x0, y0) along the unit (dx,
// dy), or an arc about (cx, cy) of radius r (r2 = r * r) from height y0 to y1.
struct RisingElement {
    bool arc = false;
    float y0 = 0.0f, y1 = 0.0f;
    float xMin = 0.0f, xMax = 0.0f;
    float x0 = 0.0f, dx = 0.0f, dy = 0.0f;
    float cx = 0.0f, cy = 0.0f, r = 0.0f, r2 = 0.0f;

    static RisingElement of(const parametric::J2DLine& line);
    static RisingElement of(const parametric::J2DArc& arc);
};

// Appends, in ascending height, the crossings of the line at distance rho
// from the axis with one element. `inside` tells whether the line is inside
// the solid just below the element's start, and on return just below its
// end; a flat step at the element's start shows up as a crossing there with
// an axial normal.
void getSolutions(const parametric::J2DLine* line, float rho, bool& inside, std::vector<Solution>& out);
void getSolutions(const parametric::J2DArc* arc, float rho, bool& inside, std::vector<Solution>& out);
void getSolutions(const RisingElement& e, float rho, bool& inside, std::vector<Solution>& out);

// Appends every crossing of the line at distance rho with the whole solid,
// bottom up, the top face included when the line reaches it inside.
void getSolutions(const parametric::J2DProfileList& profile, std::vector<Solution>& out, float rho);

// The crossings of one profile with its rising elements reduced once, in
// the order of the list, each as the one-element getSolutions gives them,
// then the top face when the line is still inside there: no element is
// asked anything per line. It keeps copies of the numbers it needs.
class ProfileCrossings {
public:
    // No element gives more crossings than this.
    static constexpr std::size_t kPerElement = 3;

    explicit ProfileCrossings(const parametric::J2DProfileList& profile);
    // Room for the crossings of any line: at() writes no more.
    std::size_t capacity() const { return kPerElement * elements_.size() + 1; }
    // Writes the crossings from `out` on; returns the end of those written.
    Solution* at(float rho, Solution* out) const;
    // No crossing at() gives for a distance in [rhoLow, rhoHigh] lies
    // below this (rounding included); NaN when the numbers allow no bound.
    float lowest(float rhoLow, float rhoHigh) const;

private:
    std::vector<RisingElement> elements_;
    // Whether the profile has a last element, and its end height: the top
    // face a line still inside there crosses.
    bool closes_ = false;
    float top_ = 0.0f;
};

// Bounds on the heights of the crossings that a ProfileCrossings gives, for
// a tool of the height `height` whose solid lies within the widest radius
// and, nearer the axis than the narrowest one, runs from its base up: a cut
// along the axis at the distance rho takes nothing outside them.
struct CrossingSpans {
    CrossingSpans(const parametric::J2DProfileList& profile, const ProfileCrossings& crossings, float height,
                  float widest, float narrowest);

    // A squared distance from the axis (in double) beyond which no line
    // crosses the solid; infinite when the widest radius gives none.
    double beyondSquared = INFINITY;
    // Every crossing height the profile can give lies in [zLow, zHigh], with
    // a margin far above the rounding of the crossings, as do the tool's base
    // and top; when the profile's numbers do not allow such bounds, known is
    // false.
    bool known = false;
    float zLow = 0.0f, zHigh = 0.0f;
    // Tighter lower ends of that span by squared distance from the axis:
    // band k holds the lines whose squared distance s (in double, rho the
    // float of its root) times bandScale falls in [k, k + 1), up to bandTop;
    // none when bandTop is negative.
    static constexpr std::size_t kBands = 256;
    std::array<float, kBands> bandLow{};
    double bandScale = 0.0, bandTop = -1.0;
};

// The crossings ProfileCrossings::at() writes, element by element: inline,
// so that a cutter's walk asks them without a call.
namespace profile_crossings {

// The faces of a flat step of the profile at the element's start height y0.
inline void openAtBase(float y0, Solution*& out) { *out++ = {y0, 0.0f, -1.0f}; }
inline void closeAtBase(float y0, Solution*& out) { *out++ = {y0, 0.0f, 1.0f}; }

// sqrt of a difference that rounding may push just below zero.
inline float rootOfDifference(float v) { return std::sqrt(std::max(0.0f, v)); }

// The height at which a line crosses the distance rho from the axis.
inline float lineHeight(const RisingElement& line, float rho) {
    return line.y0 + ((rho - line.x0) / line.dx) * line.dy;
}

// How far an arc's crossings lie above and below its centre at the offset q
// from the centre's distance.
inline float arcRise(const RisingElement& arc, float q) { return rootOfDifference(arc.r2 - q * q); }

inline void lineCrossings(const RisingElement& line, float rho, bool& inside, Solution*& out) {
    const float y0 = line.y0;
    if (rho > line.xMax) {
        if (inside) closeAtBase(y0, out);
        inside = false;
    } else if (line.xMin >= rho) {
        if (!inside) openAtBase(y0, out);
        inside = true;
    } else {
        const float x0 = line.x0;
        const float dx = line.dx, dy = line.dy;
        const Solution s{lineHeight(line, rho), dy, -dx};
        if (rho - x0 > 0.0f) {  // the element moves outward through rho
            if (inside) closeAtBase(y0, out);
            *out++ = s;
            inside = true;
        } else {
            if (!inside) openAtBase(y0, out);
            *out++ = s;
            inside = false;
        }
    }
}

inline void arcCrossings(const RisingElement& arc, float rho, bool& inside, Solution*& out) {
    const float y0 = arc.y0;
    if (rho >= arc.xMax) {
        if (inside) closeAtBase(y0, out);
        inside = false;
        return;
    }
    if (arc.xMin >= rho) {
        if (!inside) openAtBase(y0, out);
        inside = true;
        return;
    }
    const float R = arc.r;
    const float q = rho - arc.cx;
    const float g = arcRise(arc, q);
    const float lo = arc.cy - g, hi = arc.cy + g;
    const float nr = std::fabs(q) / R, nz = g / R;
    if (y0 > lo) {  // only the upper crossing lies on the element
        if (q > 0.0f) {
            if (!inside) openAtBase(y0, out);
            *out++ = {hi, nr, nz};
            inside = false;
        } else {
            if (inside) closeAtBase(y0, out);
            *out++ = {hi, nr, -nz};
            inside = true;
        }
    } else if (hi > arc.y1) {  // only the lower one
        if (q > 0.0f) {
            if (inside) closeAtBase(y0, out);
            *out++ = {lo, nr, -nz};
            inside = true;
        } else {
            if (!inside) openAtBase(y0, out);
            *out++ = {lo, nr, nz};
            inside = false;
        }
    } else if (q > 0.0f) {
        if (inside) closeAtBase(y0, out);
        *out++ = {lo, nr, -nz};
        *out++ = {hi, nr, nz};
        inside = false;
    } else {
        if (!inside) openAtBase(y0, out);
        *out++ = {lo, nr, nz};
        *out++ = {hi, nr, -nz};
        inside = true;
    }
}

// The crossings of one element, written from `out` on (three at most).
inline void crossings(const RisingElement& e, float rho, bool& inside, Solution*& out) {
    if (e.arc)
        arcCrossings(e, rho, inside, out);
    else
        lineCrossings(e, rho, inside, out);
}

}  // namespace profile_crossings

[[gnu::always_inline]] inline Solution* ProfileCrossings::at(float rho, Solution* out) const {
    bool inside = false;
    for (const RisingElement& e : elements_) profile_crossings::crossings(e, rho, inside, out);
    if (inside && closes_) *out++ = {top_, 0.0f, 1.0f};
    return out;
}

}  // namespace modifier
