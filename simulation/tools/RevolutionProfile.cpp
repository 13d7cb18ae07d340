#include "simulation/tools/RevolutionProfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "geometry/Numeric.h"

namespace modifier {

using namespace profile_crossings;
using parametric::J2DArc;
using parametric::J2DLine;
using parametric::JA2DProfile;

namespace {

ProfileRadii::Kind kindOf(const JA2DProfile& e) {
    if (typeid(e) == typeid(J2DLine)) return ProfileRadii::Kind::line;
    if (typeid(e) == typeid(J2DArc)) return ProfileRadii::Kind::arc;
    return ProfileRadii::Kind::other;
}

// getProfileRay's radius and normal on the element e of the kind given.
float elementRay(const JA2DProfile* e, ProfileRadii::Kind kind, float y, Normal2D& n) {
    const float r = e->getProfileRay(y);
    if (kind == ProfileRadii::Kind::line) {
        const auto* line = static_cast<const J2DLine*>(e);
        const float dx = line->direction.x(), dy = line->direction.y();
        if (dx == 0.0f)
            n = {1.0f, 0.0f};
        else
            n = {dy, -dx};
    } else if (kind == ProfileRadii::Kind::arc) {
        const auto* arc = static_cast<const J2DArc*>(e);
        const float R = arc->radius;
        const float dz = y - arc->center.y;
        const float sigma = dz * arc->ray > 0.0f ? 1.0f : -1.0f;
        n = {rootOfDifference(R * R - dz * dz) / R, (std::fabs(dz) / R) * sigma};
    }
    return r;
}

}  // namespace

float getProfileRay(const parametric::J2DProfileList& profile, float y, Normal2D& n) {
    for (const JA2DProfile* e : profile) {
        if (!(e->p1.y >= y)) continue;
        return elementRay(e, kindOf(*e), y, n);
    }
    return 0.0f;
}

ProfileRadii::ProfileRadii(const parametric::J2DProfileList& profile) {
    elements_.reserve(profile.size());
    for (const JA2DProfile* e : profile) elements_.push_back({e, kindOf(*e)});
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
    Entry& e = entries_[slot(bits)];
    if (!e.filled || e.bits != bits) {
        e.n = Normal2D();
        e.r = 0.0f;
        // getProfileRay with each element's kind told once, not asked of
        // the type at every lookup.
        for (const Element& element : elements_) {
            if (!(element.e->p1.y >= y)) continue;
            e.r = elementRay(element.e, element.kind, y, e.n);
            break;
        }
        e.bits = bits;
        e.filled = true;
    }
    n = e.n;
    return e.r;
}

RisingElement RisingElement::of(const J2DLine& line) {
    RisingElement e;
    e.y0 = line.p0.y;
    e.y1 = line.p1.y;
    e.xMin = line.getXMin();
    e.xMax = line.getXMax();
    e.x0 = line.p0.x;
    e.dx = line.direction.x();
    e.dy = line.direction.y();
    return e;
}

RisingElement RisingElement::of(const J2DArc& arc) {
    RisingElement e;
    e.arc = true;
    e.y0 = arc.p0.y;
    e.y1 = arc.p1.y;
    e.xMin = arc.getXMin();
    e.xMax = arc.getXMax();
    e.cx = arc.center.x;
    e.cy = arc.center.y;
    e.r = arc.radius;
    e.r2 = arc.radius * arc.radius;
    return e;
}

void getSolutions(const J2DLine* line, float rho, bool& inside, std::vector<Solution>& out) {
    getSolutions(RisingElement::of(*line), rho, inside, out);
}

void getSolutions(const J2DArc* arc, float rho, bool& inside, std::vector<Solution>& out) {
    getSolutions(RisingElement::of(*arc), rho, inside, out);
}

void getSolutions(const RisingElement& e, float rho, bool& inside, std::vector<Solution>& out) {
    const std::size_t n = out.size();
    out.resize(n + ProfileCrossings::kPerElement);
    Solution* end = out.data() + n;
    crossings(e, rho, inside, end);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

void getSolutions(const parametric::J2DProfileList& profile, std::vector<Solution>& out, float rho) {
    const ProfileCrossings reduced(profile);
    const std::size_t n = out.size();
    out.resize(n + reduced.capacity());
    out.resize(static_cast<std::size_t>(reduced.at(rho, out.data() + n) - out.data()));
}

ProfileCrossings::ProfileCrossings(const parametric::J2DProfileList& profile) {
    for (const JA2DProfile* e : profile) {
        if (!isRising(*e)) continue;
        if (typeid(*e) == typeid(J2DLine))
            elements_.push_back(RisingElement::of(*static_cast<const J2DLine*>(e)));
        else if (typeid(*e) == typeid(J2DArc))
            elements_.push_back(RisingElement::of(*static_cast<const J2DArc*>(e)));
    }
    closes_ = !profile.empty();
    if (closes_) top_ = profile.back()->p1.y;
}

float ProfileCrossings::lowest(float rhoLow, float rhoHigh) const {
    // Each step of the crossing arithmetic rounds monotonically: a line's
    // height moves one way with rho, and an arc's lower crossing one way on
    // each side of its centre's distance (its upper one lies above the
    // centre). The extremes over the range lie at its ends, or at the
    // centre's distance, evaluated as the crossings are. An element's start
    // height counts where some branch the range allows, with some state the
    // line can be in on reaching it, puts a flat step there. Every test
    // below is "not ruled out": a NaN leaves a branch possible.
    float low = top_;
    bool bounded = true;
    auto take = [&](float z) {
        bounded = bounded && !std::isnan(z);
        low = std::min(low, z);
    };
    bool canOut = true, canIn = false;  // the states the line may be in
    for (const RisingElement& e : elements_) {
        bool step = false, nextOut = false, nextIn = false;
        if (e.arc) {
            const bool beyond = !(rhoHigh < e.xMax), within = !(e.xMin < rhoLow);
            const bool crosses = !(rhoLow >= e.xMax || rhoHigh <= e.xMin);
            step = (beyond && canIn) || (within && canOut);
            nextOut = beyond;
            nextIn = within;
            if (crosses) {
                float lowest = INFINITY;
                auto lower = [&](float q) {
                    const float z = e.cy - arcRise(e, q);
                    bounded = bounded && !std::isnan(z);
                    lowest = std::min(lowest, z);
                };
                lower(rhoLow - e.cx);
                lower(rhoHigh - e.cx);
                if (rhoLow - e.cx <= 0.0f && rhoHigh - e.cx >= 0.0f) lower(0.0f);
                take(lowest);
                const bool outward = !(rhoHigh - e.cx <= 0.0f), inward = !(rhoLow - e.cx > 0.0f);
                const bool upperOnly = !(e.y0 <= lowest);
                // Both crossings or the lower one alone: closes an inside
                // line going out, opens an outside one coming in; the upper
                // one alone the other way round.
                step = step || (outward && canIn) || (inward && canOut) || (upperOnly && outward && canOut) ||
                       (upperOnly && inward && canIn);
                nextOut = nextIn = true;
            }
        } else {
            const bool beyond = !(rhoHigh <= e.xMax), within = !(e.xMin < rhoLow);
            const bool crosses = !(rhoLow > e.xMax || rhoHigh <= e.xMin);
            step = (beyond && canIn) || (within && canOut);
            nextOut = beyond;
            nextIn = within;
            if (crosses) {
                take(lineHeight(e, rhoLow));
                take(lineHeight(e, rhoHigh));
                const bool outward = !(rhoHigh - e.x0 <= 0.0f), inward = !(rhoLow - e.x0 > 0.0f);
                step = step || (outward && canIn) || (inward && canOut);
                nextIn = nextIn || outward;
                nextOut = nextOut || inward;
            }
        }
        if (step) take(e.y0);
        canOut = nextOut;
        canIn = nextIn;
    }
    return bounded ? low : NAN;
}

CrossingSpans::CrossingSpans(const parametric::J2DProfileList& profile, const ProfileCrossings& crossings,
                             float height, float widest, float narrowest) {
    // A crossing is an element's end height, a point of a line between its
    // ends (its slope's rounding is relative, as long as the unit direction
    // holds no subnormal part), or an arc's centre height plus or minus at
    // most its radius, each to within a few ulps; the cut's base and top are
    // 0 and `height`.
    bool usable = std::isfinite(height);
    float low = std::min(0.0f, height), high = std::max(0.0f, height);
    for (const parametric::JA2DProfile* e : profile) {
        low = std::min({low, e->p0.y, e->p1.y});
        high = std::max({high, e->p0.y, e->p1.y});
        if (const auto* line = dynamic_cast<const J2DLine*>(e)) {
            const float dx = std::fabs(line->direction.x());
            usable = usable && (dx == 0.0f || std::isnormal(dx));
        } else if (const auto* arc = dynamic_cast<const J2DArc*>(e)) {
            usable = usable && std::isfinite(arc->radius * arc->radius);
            low = std::min(low, arc->center.y - std::fabs(arc->radius));
            high = std::max(high, arc->center.y + std::fabs(arc->radius));
        } else {
            usable = false;
        }
    }
    // Relative to the heights' magnitude too: a crossing far from 0 rounds
    // by an ulp of its own size.
    const float margin = 4e-3f * (1.0f + std::fabs(low) + std::fabs(high));
    zLow = low - margin;
    zHigh = high + margin;
    known = usable && std::isfinite(zLow) && std::isfinite(zHigh);
    // A millionth beyond the widest radius: far above the rounding of a
    // float hypot (an ulp or so) and of the sum of squares in double.
    if (std::isfinite(widest) && widest > 0.0f) {
        const double beyond = static_cast<double>(widest) * (1.0 + 1e-6);
        beyondSquared = beyond * beyond;
    }
    // Each band's bound holds for the squared distances of its neighbours
    // too: the band a ray's product falls in may be off by one.
    if (known && std::isfinite(beyondSquared)) {
        bandScale = static_cast<double>(kBands) / beyondSquared;
        bandTop = beyondSquared;
        const double width = beyondSquared / static_cast<double>(kBands);
        for (std::size_t k = 0; k < kBands; ++k) {
            const double sLow = std::max(0.0, (static_cast<double>(k) - 1.0) * width);
            const double sHigh = std::min(beyondSquared, (static_cast<double>(k) + 2.0) * width);
            const float rhoLow = std::nextafter(static_cast<float>(std::sqrt(sLow)), 0.0f);
            const float rhoHigh = std::nextafter(static_cast<float>(std::sqrt(sHigh)), INFINITY);
            float bandLowest = crossings.lowest(rhoLow, rhoHigh);
            // A ray nearer the axis than every element is cut from the base.
            if (narrowest > rhoLow) bandLowest = std::min(bandLowest, 0.0f);
            bandLow[k] = bandLowest > zLow ? bandLowest : zLow;
        }
    }
}

}  // namespace modifier
