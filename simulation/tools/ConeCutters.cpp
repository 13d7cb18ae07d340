#include "simulation/tools/ConeCutters.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/Numeric.h"
#include "simulation/tools/AxisSweep.h"
#include "simulation/tools/CutterNodes.h"

namespace modifier {

ConeSlope::ConeSlope(float r, float h) {
    const float hyp = std::hypot(r, h);
    sA = r / hyp;
    cA = h / hyp;
}

Eigen::Vector3f ConeSlope::lateralNormal(const Eigen::Vector3f& p) const {
    const float rho = std::hypot(p[0], p[1]);
    if (!(rho > 0.0f)) return kTopNodeNormal;
    return Eigen::Vector3f(-cA * p[0] / rho, -cA * p[1] / rho, -sA);
}

bool ConePerpCutter::cut(Dexel& dexel, const Eigen::Vector3f& o) const {
    if (o[2] < 0.0f || o[2] > h) return false;
    const float rhoZ = (h - o[2]) * rOverH;
    const float c = ux * o[1] - o[0] * uy;
    const float D = rhoZ * rhoZ - c * c;
    if (!(D > 0.0f)) return false;
    const float b = -(o[0] * ux + o[1] * uy);
    const float s = std::sqrt(D);
    const float t1 = b - s, t2 = b + s;
    if (!dexel.data->wouldChange(t1, t2)) return false;
    const Eigen::Vector3f p1(o[0] + ux * t1, o[1] + uy * t1, o[2]);
    const Eigen::Vector3f p2(o[0] + ux * t2, o[1] + uy * t2, o[2]);
    return removeInterval(dexel, {t1, slope.lateralNormal(p1)}, {t2, slope.lateralNormal(p2)});
}

bool ConeParallelCutter::cut(Dexel& dexel, const Eigen::Vector3f& o) const {
    const float rho2 = o[0] * o[0] + o[1] * o[1];
    if (rho2 > r2) return false;
    const float zc = h * (1.0f - std::sqrt(rho2) / r);
    const Eigen::Vector3f lateral = slope.lateralNormal(o);
    if (upward) return removeInterval(dexel, {-o[2], kBaseNodeNormal}, {zc - o[2], lateral});
    return removeInterval(dexel, {o[2] - zc, lateral}, {o[2], kBaseNodeNormal});
}

ConeSkewCutter::ConeSkewCutter(float r, float h)
    : r2(r * r), h(h), k(double(r) * r / (double(h) * h)), m(-double(r) * r / h), slope(r, h) {}

void ConeSkewCutter::setDirection(const Eigen::Vector3f& d) {
    u = d;
    A = double(d[0]) * d[0] + double(d[1]) * d[1] - k * d[2] * d[2];
}

bool ConeSkewCutter::cut(Dexel& dexel, const Eigen::Vector3f& o) const {
    Bound slabIn, slabOut;
    if (!zSlab(o, u, 0.0f, h, slabIn, slabOut)) return false;

    const double ox = o[0], oy = o[1], oz = o[2];
    const double B = u[0] * ox + u[1] * oy - k * u[2] * oz - m * u[2];
    const double C = ox * ox + oy * oy - k * oz * oz - 2.0 * m * oz - r2;
    auto lateral = [&](double t) {
        const float tf = static_cast<float>(t);
        return Bound{tf, slope.lateralNormal(o + tf * u)};
    };
    const Bound below{-kFarHeight, kBaseNodeNormal}, above{kFarHeight, kTopNodeNormal};

    // The intervals of the line where the implicit function is not positive:
    // one between the roots, the two outside them, or one half-line.
    Bound in[2], out[2];
    int count = 0;
    if (A == 0.0) {
        if (B == 0.0) {
            if (C > 0.0) return false;
            in[count] = below, out[count++] = above;
        } else if (B > 0.0) {
            in[count] = below, out[count++] = lateral(-C / (2.0 * B));
        } else {
            in[count] = lateral(-C / (2.0 * B)), out[count++] = above;
        }
    } else {
        const double D = B * B - A * C;
        if (D < 0.0 && A > 0.0) return false;
        if (D < 0.0) {
            // A steep line that only rounding keeps off the apex: the whole
            // line is inside the two nappes.
            in[count] = below, out[count++] = above;
        } else {
            const double q = -(B + std::copysign(std::sqrt(D), B));
            double t1 = q / A, t2 = q != 0.0 ? C / q : t1;
            if (t2 < t1) std::swap(t1, t2);
            if (A > 0.0) {
                in[count] = lateral(t1), out[count++] = lateral(t2);
            } else {
                in[count] = below, out[count++] = lateral(t1);
                in[count] = lateral(t2), out[count++] = above;
            }
        }
    }

    // Within the slab 0 <= z <= h only the lower nappe remains. Both pieces of
    // a steep line survive only when it passes through the apex, and then
    // the whole slab is inside.
    bool found = false;
    Bound entry{kFarHeight, kBaseNodeNormal}, exit{-kFarHeight, kTopNodeNormal};
    for (int i = 0; i < count; ++i) {
        const Bound lo = laterEntry(in[i], slabIn), hi = earlierExit(out[i], slabOut);
        if (lo.t > hi.t) continue;
        if (!found || lo.t < entry.t) entry = lo;
        if (!found || hi.t >= exit.t) exit = hi;
        found = true;
    }
    return found && removeInterval(dexel, entry, exit);
}

ConeSweptCutter::ConeSweptCutter(float r, float h, float length) : r(r), h(h), length(length) {
    const float hyp = std::hypot(r, h);
    cs = r / hyp;
    sn = h / hyp;
    q = r * h / hyp;
}

bool ConeSweptCutter::cut(Dexel& dexel, const Eigen::Vector3f& o) const {
    // Each plane as (f, g, inward normal): the start's signed distance outside
    // it and the rate along the ray. A ray parallel to a plane is inside it or
    // misses the prism.
    struct Plane {
        float f, g;
        Eigen::Vector3f n;
    };
    const Plane planes[5] = {
        {-o[2], -u[2], Eigen::Vector3f(0.0f, 0.0f, 1.0f)},
        {o[2] - length, u[2], Eigen::Vector3f(0.0f, 0.0f, -1.0f)},
        {-o[0], -u[0], Eigen::Vector3f(1.0f, 0.0f, 0.0f)},
        {cs * o[0] + sn * o[1] - q, cs * u[0] + sn * u[1], Eigen::Vector3f(-cs, -sn, 0.0f)},
        {cs * o[0] - sn * o[1] - q, cs * u[0] - sn * u[1], Eigen::Vector3f(-cs, sn, 0.0f)},
    };
    Bound in{-kFarHeight, kBaseNodeNormal}, out{kFarHeight, kTopNodeNormal};
    for (const Plane& p : planes) {
        if (std::fabs(p.g) < geom::EPS16) {
            if (p.f > 0.0f) return false;
        } else if (!clipPlane(p.f, p.g, p.n, in, out)) {
            return false;
        }
    }
    return removeInterval(dexel, in, out);
}

void ConeCutterSet::fill(Cutter* out[3], const Eigen::Vector3f& axis) {
    choice.choose(out, axis, &parallel, &perpendicular, &skew);
}

}  // namespace modifier
