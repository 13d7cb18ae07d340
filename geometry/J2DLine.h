#pragma once
// A straight profile element.

#include <memory>

#include <Eigen/Core>

#include "geometry/JA2DProfile.h"

namespace parametric {

class J2DLine : public JA2DProfile {
public:
    Eigen::Vector2f direction;  // unit vector from p0 to p1; (0, 0) when they coincide
    float length;               // distance from p0 to p1

    J2DLine(const J2DPoint& start, const J2DPoint& end);

    float getXMax() const override;
    float getXMin() const override;
    float getYMax() const override;
    float getYMin() const override;
    // Linear between the two heights; a vertical line gives p1.x.
    float getProfileRay(float y) const override;
    std::unique_ptr<J2DLine> scaled(float s) const;
    std::unique_ptr<J2DLine> clone() const;
    // "Line ((x0 y0) -> (x1 y1))"
    void print(std::ostream& os) const override;

private:
    std::unique_ptr<JA2DProfile> scaledElement(float s) const override { return scaled(s); }
    std::unique_ptr<JA2DProfile> clonedElement() const override { return clone(); }
};

}  // namespace parametric
