#include "simulation/tools/Motion.h"

#include <cmath>

#include "geometry/Numeric.h"

namespace modifier {

bool isPureTranslation(const matrix::Transform& motion) {
    const auto& m = motion.matrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(m(r, c) - (r == c ? 1.0f : 0.0f)) < geom::EPS16)) return false;
    const Eigen::Vector3f t = motion.translation();
    return std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]) > geom::EPS16;
}

int sweepAxis(const Eigen::Vector3f& m, float gap) {
    const bool x = std::fabs(m[0]) >= gap, y = std::fabs(m[1]) >= gap, z = std::fabs(m[2]) >= gap;
    if (x) return (!y && !z) ? 0 : -1;
    if (!y) return z ? 2 : -1;
    return z ? -1 : 1;
}

}  // namespace modifier
