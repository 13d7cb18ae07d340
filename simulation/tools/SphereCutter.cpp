#include "simulation/tools/SphereCutter.h"

#include <cmath>
#include <utility>

#include "simulation/tools/CutterNodes.h"

namespace modifier {

bool SphereCutter::cut(Dexel& dexel, const Eigen::Vector3f& o) const {
    // In double: near a tangent the two roots come from a small difference.
    const double beta = double(u[0]) * o[0] + double(u[1]) * o[1] + double(u[2]) * o[2];
    const double c = double(o[0]) * o[0] + double(o[1]) * o[1] + double(o[2]) * o[2] - double(r2);
    const double D = beta * beta - c;
    if (D < 0.0) return false;
    const double s = std::sqrt(D);
    float t1 = static_cast<float>(-beta - s), t2 = static_cast<float>(s - beta);
    if (t2 < t1) std::swap(t1, t2);
    if (!(t2 > 0.0f)) return false;  // the ball lies wholly behind the ray's start
    if (!dexel.data->wouldChange(t1, t2)) return false;
    // Normals toward the centre.
    return removeInterval(dexel, {t1, -(u * t1 + o) * invR}, {t2, -(u * t2 + o) * invR});
}

}  // namespace modifier
