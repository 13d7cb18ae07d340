#pragma once
// One circular segment of an extruded profile: the region between an arc
// and its chord, which adds material where the arc bulges out of the chord
// polygon and removes it where the arc cuts into it.

#include <memory>

#include <Eigen/Core>

#include "geometry/J2DPoint.h"
#include "simulation/tools/ExtrusionPolygon.h"

namespace parametric {
class J2DArc;
}

namespace modifier {

class SolutionList;

class ExtrusionHear {
public:
    // rho is the arc's signed radius (positive counterclockwise), p0 and p1
    // its ends, in the order of a counterclockwise outline. The region is the
    // part of the disc |p - centre| <= |rho| on the side L <= 0 of the chord
    // line, taken from p1 to p0 when rho > 0 and from p0 to p1 otherwise.
    static std::unique_ptr<ExtrusionHear> build(float rho, const parametric::J2DPoint& p0,
                                                const parametric::J2DPoint& p1, const parametric::J2DPoint& centre);
    static std::unique_ptr<ExtrusionHear> build(const parametric::J2DArc* arc);

    void setDirection(float dx, float dy) {
        ux = dx;
        uy = dy;
        q = dx * dx + dy * dy;
        chord.setDirection(dx, dy);
    }

    // Adds where the ray o + t*u meets the region within [tmin, tmax], with
    // the cover the region gives (+1 adding, -1 removing material). Only a
    // ray exactly parallel to the extrusion is judged by its start point;
    // every other ray is intersected with the circle.
    void test(float ox, float oy, float tmin, float tmax, SolutionList& list, float sign) const;
    void cylinderTest(float ox, float oy, float tmin, float tmax, SolutionList& list, float sign) const;

    float cx = 0.0f, cy = 0.0f;
    EdgeLine chord{Eigen::Vector3f::Zero(), true, 0.0f};
    float rho2 = 0.0f;
    float sigma = 1.0f;  // +1 when rho > 0

private:
    // The arc node's normal at the ray point of height t: toward the centre
    // for an adding segment, away from it for a removing one.
    Eigen::Vector3f arcNormal(float ox, float oy, float t) const;

    float q = 0.0f;
    float ux = 0.0f, uy = 0.0f;
};

}  // namespace modifier
