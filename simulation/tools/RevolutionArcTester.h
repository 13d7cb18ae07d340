#pragma once
// The profile tester of an arc element: the arc turned about the axis is
// part of a torus (a sphere when the arc's centre lies on the axis), which
// a ray meets where a quartic (a quadratic for the sphere) in the ray
// distance vanishes. Roots that lie on the arc's part of the surface become
// nodes by the band's case tables.

#include <memory>

#include "geometry/J2DArc.h"
#include "simulation/tools/RevolutionTester.h"

namespace modifier {

// An angle range on a circle, in [0, 2*pi): [lo, hi], or with wrap
// [lo, 2*pi) together with [0, hi]. Angles within 2^-16 of a bound count
// as on it.
class ArcTester {
public:
    // The range swept from `start` by the signed angle `swept`.
    static std::unique_ptr<ArcTester> build(float start, float swept);
    ArcTester(float lo, float hi, bool wrap) : lo(lo), hi(hi), wrap(wrap) {}

    bool isAngleIn(float angle) const;

    float lo, hi;
    bool wrap;
};

// The polar angle of the point (x, y), in [0, 2*pi).
float getAngle(float y, float x);

// Whether the ray's height at t lies within (lo, hi) widened by 2^-16.
bool inCylinder(const Eigen::Vector3f& o, float t, float uz, float lo, float hi);

class RevolutionArcTester : public RevolutionTester {
public:
    static std::unique_ptr<RevolutionArcTester> build(const parametric::J2DArc* arc);
    RevolutionArcTester(const parametric::J2DArc* arc, float start, float swept, float ray, float cx, float cy);

    // The accepted crossings of the ray with the arc's surface, ascending;
    // returns their number.
    int profileTest(const Eigen::Vector3f& o, CEquationSolution<4, float>& roots) const {
        bool clear = false;
        return profileTest(o, roots, clear);
    }
    // The same; clear tells that the ray's line does not meet the surface of
    // the arc's whole circle at all: within the band it then stays outside
    // the element, however the midpoint test rounds.
    int profileTest(const Eigen::Vector3f& o, CEquationSolution<4, float>& roots, bool& clear) const {
        return crossings(o, roots, clear, false);
    }
    // profileTest, with every root of the torus worked out (everyRoot) or
    // only those whose stretch of the line reaches the heights of
    // acceptedHeights: what profileTest must agree with.
    int crossings(const Eigen::Vector3f& o, CEquationSolution<4, float>& roots, bool& clear, bool everyRoot) const;
    // The heights beyond which addSol accepts no root, whatever the ray:
    // those of the arc's band and of the points whose polar angle about the
    // arc's centre, as worked out in float, the angle test accepts. Either
    // may be infinite.
    void acceptedHeights(double& low, double& high) const {
        low = keepLow;
        high = keepHigh;
    }
    // Accepts t when its point lies on the arc's part of the surface.
    void addSol(const Eigen::Vector3f& o, CEquationSolution<4, float>& roots, float t, int& count) const;
    // Whether the ray meets the cylinder of the element's largest radius within the band.
    bool cylinderTest(const Eigen::Vector3f& o) const;
    // The band, widened to the heights of the arc's whole circle: a root of
    // the torus lies on the torus, whose heights are those of the circle,
    // and the angle test may accept one a little beyond the band.
    void crossingHeights(float& low, float& high) const override;
    // Whether the ray, at squared distances qEntry and qExit from the axis
    // where it enters and leaves the band, keeps inside the element's solid
    // by a margin over the whole band: no crossing of the arc's surface can
    // then be accepted, and the band is settled without solving for them.
    bool keepsInside(const Eigen::Vector3f& o, float qEntry, float qExit) const;
    void rootHeights(double& low, double& high) const override { acceptedHeights(low, high); }
    bool sphereAbout(double& centreHeight, double& radius) const override;

protected:
    void updateDirection() override;
    bool preCheck(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float qEntry, float qExit, float pExit,
                  float hEntry, float hExit, ray_state& state) const override;
    void internoInterno(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float pExit, float hEntry,
                        float hExit, ray_state& state) const override;
    void internoEsterno(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float pExit, float hEntry,
                        float hExit, ray_state& state) const override;
    void esternoEsterno(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float pExit, float hEntry,
                        float hExit, ray_state& state) const override;
    void esternoInterno(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float pExit, float hEntry,
                        float hExit, ray_state& state) const override;

private:
    // Whether an arc's centre at radius cx lies on the axis, so that its
    // surface is a sphere.
    static bool centreOnAxis(float cx, float ray);
    // Whether the ray, where it meets the band's end planes, lies within a
    // rounding margin of the element's end circles: only then may crossings
    // lost to the rounding of the height test lie just beyond both ends.
    bool endsNearTheSurface(const Eigen::Vector3f& o, float hEntry, float hExit) const;
    // The band's case with both ends inside when no crossing is accepted.
    void insideWithoutCrossing(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float hEntry, float hExit,
                               ray_state& state) const;

    std::unique_ptr<ArcTester> range;
    float ray, cx, cy;
    double inv = 1.0;  // 1 / uu^2, set by updateDirection
    // The squares of the centre's radius and of the arc's radius.
    double c2, R2;
    // The arc's centre lies on the axis (centreOnAxis).
    bool sphere;
    // keepsInside: whether the arc lies on the outer side of its circle,
    // which stays off the axis (the solid's radius is then concave in the
    // height); the radii at the band's ends, start and end; the part of the
    // margin that does not depend on the ray start (set by updateDirection).
    bool bulgesOut = false;
    double radius0 = 0.0, radius1 = 0.0;
    double insideMargin = 0.0;
    // See acceptedHeights.
    double keepLow, keepHigh;
};

}  // namespace modifier
