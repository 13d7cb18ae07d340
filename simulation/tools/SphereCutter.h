#pragma once
// Ray cutter of the ball |p| <= r about the cutter's origin.

#include <Eigen/Core>

#include "simulation/tools/Cutter.h"

namespace modifier {

class SphereCutter : public Cutter {
public:
    explicit SphereCutter(float r) : r2(r * r), invR(1.0f / r) {}
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    void setDirection(const Eigen::Vector3f& d) override { u = d; }

    Eigen::Vector3f u = Eigen::Vector3f::UnitZ();
    float r2;
    float invR;
};

}  // namespace modifier
