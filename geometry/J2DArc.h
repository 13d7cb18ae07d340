#pragma once
// A circular-arc profile element.

#include "geometry/JA2DProfile.h"
#include "geometry/PointList.h"

namespace parametric {

class J2DArc : public JA2DProfile {
public:
    J2DPoint center;
    float radius = 0.0f;     // |ray|
    float alfaStart = 0.0f;  // direction from the centre to p0, in [0, 2*pi] for built arcs
    float delta = 0.0f;      // signed angle swept from p0 to p1, positive counterclockwise
    float ray = 0.0f;        // signed radius: positive counterclockwise, negative clockwise
    bool minAngle = true;    // the shorter of the two arcs between p0 and p1 (|delta| <= pi)

    // The arc of signed radius `ray` from p0 to p1: a new arc, or null when
    // ray is 0, the ends coincide (closer than 2^-8) or the chord is longer
    // than the diameter. minAngle picks the shorter arc.
    static std::unique_ptr<J2DArc> build(const J2DPoint& p0, const J2DPoint& p1, float ray, bool minAngle);

    // The circle's extreme where the arc passes it, otherwise the end points'.
    float getXMax() const override;
    float getXMin() const override;
    float getYMax() const override;
    float getYMin() const override;
    // On the right half of the circle for a counterclockwise arc, on the left
    // half for a clockwise one.
    float getProfileRay(float y) const override;
    // build() of the scaled ends and radius: may be null.
    std::unique_ptr<J2DArc> scaled(float s) const;
    std::unique_ptr<J2DArc> clone() const;
    // "Arc [p0; p1] center= (x y) radius=.. ray=.. alfaStart=.. delta=.. minAngle=1|0"
    void print(std::ostream& os) const override;

    // Appends to `list` p0 if `first`, the n - 1 points that divide the arc
    // into n equal angles, and p1 if `last`.
    void sample(PointList& list, int n, bool first, bool last) const;

private:
    J2DArc(const J2DPoint& start, const J2DPoint& end) : JA2DProfile(start, end) {}
    std::unique_ptr<JA2DProfile> scaledElement(float s) const override { return scaled(s); }
    std::unique_ptr<JA2DProfile> clonedElement() const override { return clone(); }
};

}  // namespace parametric
