#include "simulation/tools/SphereCutter.h"

#include <cmath>
#include <utility>

#include "simulation/tools/CutterNodes.h"

namespace modifier {

bool SphereCutter::cut(Dexel& dexel, const Eigen::Vector3f& o) const {
    const float beta = u.dot(o);
    const float D = beta * beta - (o.squaredNorm() - r2);
    if (D < 0.0f) return false;
    const float s = std::sqrt(D);
    float t1 = -beta - s, t2 = s - beta;
    if (t2 < t1) std::swap(t1, t2);
    if (!(t2 > 0.0f)) return false;  // the ball lies wholly behind the ray's start
    // Normals toward the centre.
    return removeInterval(dexel, {t1, -(u * t1 + o) * invR}, {t2, -(u * t2 + o) * invR});
}

}  // namespace modifier
