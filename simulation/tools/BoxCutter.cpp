#include "simulation/tools/BoxCutter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Numeric.h"

namespace modifier {

bool getT(float lo, float hi, float o, float d, unsigned char face, unsigned char faces[2], float interval[2]) {
    const float inv = d == 0.0f ? 0.0f : 1.0f / d;
    const float t1 = (lo - o) * inv;
    const float t2 = (hi - o) * inv;
    const float tNear = std::min(t1, t2);
    const float tFar = std::max(t1, t2);
    const float entry = tNear > interval[0] ? tNear : interval[0];
    const float exit = tFar < interval[1] ? tFar : interval[1];
    if (entry > exit || exit < 0.0f) return true;
    if (tFar < interval[1]) faces[1] = face;
    if (tNear > interval[0]) faces[0] = face;
    interval[1] = exit;
    interval[0] = entry;
    return false;
}

bool BoxCutter::cut(Dexel& dexel, const Eigen::Vector3f& o) const {
    constexpr float big = std::numeric_limits<float>::max();
    float interval[2] = {-big, big};
    unsigned char faces[2] = {0, 0};
    const float lo[3] = {xmin, ymin, zmin};
    const float hi[3] = {xmax, ymax, zmax};
    for (unsigned char axis = 0; axis < 3; ++axis) {
        const float d = direction[axis];
        if (std::fabs(d) < geom::EPS16) {
            // Parallel to this pair of faces: inside between them or not at all.
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
        } else if (getT(lo[axis], hi[axis], o[axis], d, axis, faces, interval)) {
            return false;
        }
    }
    if (interval[0] == -big || interval[1] == big) return false;

    DexelNode entry;
    entry.height = interval[0];
    entry.normal = Eigen::Vector3f::Zero();
    entry.normal[faces[0]] = direction[faces[0]] >= 0.0f ? 1.0f : -1.0f;
    DexelNode exit;
    exit.height = interval[1];
    exit.normal = Eigen::Vector3f::Zero();
    exit.normal[faces[1]] = direction[faces[1]] >= 0.0f ? -1.0f : 1.0f;
    return dexel.data->update(entry, exit, dexel);
}

}  // namespace modifier
