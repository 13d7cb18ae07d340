#pragma once
// Ray cutters of the cone of base radius r on z = 0 and apex (0, 0, h) in
// the cutter's frame: for rays across the axis, along it, and every other
// direction; and the cutter of the prism that the cone's axial section
// sweeps across the axis.

#include <Eigen/Core>

#include "simulation/tools/AxisSweep.h"
#include "simulation/tools/Cutter.h"

namespace modifier {

// The slope of a cone's lateral surface: sA = r / hypot(r, h), cA = h / hypot(r, h).
struct ConeSlope {
    ConeSlope(float r, float h);
    // The node at height t of the ray whose point there is p: the lateral
    // surface's inward normal, or the axis pointing down (the apex plane's
    // node normal) on the axis itself, where the lateral normal has no direction.
    Eigen::Vector3f lateralNormal(const Eigen::Vector3f& p) const;
    float sA, cA;
};

class ConePerpCutter : public Cutter {
public:
    ConePerpCutter(float r, float h) : r(r), h(h), rOverH(r / h), slope(r, h) {}
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    void setDirection(const Eigen::Vector3f& u) override {
        ux = u[0];
        uy = u[1];
    }

    float r, h, rOverH;
    ConeSlope slope;
    float ux = 1.0f, uy = 0.0f;
};

class ConeParallelCutter : public Cutter {
public:
    ConeParallelCutter(float r, float h) : r(r), h(h), r2(r * r), slope(r, h) {}
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    void setDirection(const Eigen::Vector3f& u) override { upward = u[2] > 0.0f; }

    float r, h, r2;
    ConeSlope slope;
    bool upward = true;
};

class ConeSkewCutter : public Cutter {
public:
    ConeSkewCutter(float r, float h);
    // The ray keeps the part of its line inside the cone: on the line the
    // cone's implicit function x^2 + y^2 - rho(z)^2 is A t^2 + 2B t + C, and
    // the sign of A tells whether its negative part lies between the roots
    // (a ray shallower than the lateral surface) or outside them (steeper).
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    void setDirection(const Eigen::Vector3f& d) override;

    float r2, h;
    double k, m;  // r^2 / h^2 and -r^2 / h
    ConeSlope slope;
    Eigen::Vector3f u = Eigen::Vector3f::UnitZ();
    double A = 0.0;
};

// The prism x' >= 0, 0 <= z' <= length, cs x' + sn |y'| <= q: the cone's
// axial section (x' along the cone's axis, y' across the motion) swept back
// along z' by the length of a sideways move.
class ConeSweptCutter : public Cutter {
public:
    ConeSweptCutter(float r, float h, float length);
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    void setDirection(const Eigen::Vector3f& d) override { u = d; }
    void setLength(float l) { length = l; }

    float r, h, length;
    float cs, sn, q;
    Eigen::Vector3f u = Eigen::Vector3f::UnitZ();
};

// The three cone cutters of one cone, as a tool owns them.
struct ConeCutterSet {
    ConeCutterSet(float r, float h) : perpendicular(r, h), parallel(r, h), skew(r, h) {}

    // The cutters for a cone whose axis is `axis` in the piece frame (see chooseCutters).
    void fill(Cutter* out[3], const Eigen::Vector3f& axis);

    ConePerpCutter perpendicular;
    ConeParallelCutter parallel;
    ConeSkewCutter skew;

private:
    CutterChoice choice;
};

}  // namespace modifier
