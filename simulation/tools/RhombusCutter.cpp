#include "simulation/tools/RhombusCutter.h"

#include <cmath>

#include "geometry/Numeric.h"
#include "simulation/tools/CutterNodes.h"

namespace modifier {

namespace {

constexpr float e = geom::EPS16;

// Narrows [in, out] by the slab |n . p| <= d0 (n = (nx, ny, 0)). A ray
// parallel to it is inside when -d0 - e < n . o <= d0 - e. Equal heights go
// to the later slab.
bool clipSlab(float nx, float ny, float d0, const Eigen::Vector3f& o, const Eigen::Vector3f& u, Bound& in,
              Bound& out) {
    const float g = nx * u[0] + ny * u[1];
    const float f = nx * o[0] + ny * o[1];
    if (std::fabs(g) < e) return f + d0 > -e && f - d0 <= -e;
    const Eigen::Vector3f n(nx, ny, 0.0f);
    return clipPlane(f - d0, g, -n, in, out, true) && clipPlane(-f - d0, -g, n, in, out, true);
}

}  // namespace

RhombusCutter::RhombusCutter(float a, float b, float c) {
    const float hyp = std::hypot(a, b);
    nx = b / hyp;
    ny = -a / hyp;
    d0 = a * b / hyp;
    H = 2.0f * c;
}

bool RhombusCutter::cut(Dexel& dexel, const Eigen::Vector3f& o) const {
    Bound in{-kFarHeight, kBaseNodeNormal}, out{kFarHeight, kTopNodeNormal};
    if (!clipSlab(nx, ny, d0, o, u, in, out) || !clipSlab(nx, -ny, d0, o, u, in, out)) return false;
    if (std::fabs(u[2]) >= e) {
        if (!clipPlane(-o[2], -u[2], kBaseNodeNormal, in, out, true) ||
            !clipPlane(o[2] - H, u[2], kTopNodeNormal, in, out, true))
            return false;
    } else if (o[2] < 0.0f || o[2] > H) {
        return false;
    }
    if (out.t < 0.0f) return false;  // the prism lies wholly behind the ray's start
    return removeInterval(dexel, in, out);
}

}  // namespace modifier
