#pragma once
// Ray cutter of the right prism b|x| + a|y| <= ab, 0 <= z <= 2c in the
// cutter's frame: the rhombus of half-diagonals a (along x) and b (along y)
// raised to the height 2c. Its side faces form two slabs, |n1 . p| <= d0 and
// |n2 . p| <= d0.

#include <Eigen/Core>

#include "simulation/tools/Cutter.h"

namespace modifier {

class RhombusCutter : public Cutter {
public:
    RhombusCutter(float a, float b, float c);
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    void setDirection(const Eigen::Vector3f& d) override { u = d; }

    Eigen::Vector3f u = Eigen::Vector3f::UnitZ();
    float nx, ny;  // slab 1's unit normal; slab 2's is (nx, -ny)
    float d0;      // the side faces' distance from the axis
    float H;       // the prism's height
};

}  // namespace modifier
