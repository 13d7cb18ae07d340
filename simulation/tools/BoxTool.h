#pragma once
// A box tool: |x| <= halfX, |y| <= halfY, 0 <= z <= fullHeight in its own
// frame. It cuts its box at the current pose, or, when it moved by a pure
// translation along one of its own axes, only a slab at its leading face
// that reaches back past where the previous step cut.

#include <memory>

#include "simulation/tools/BoxCutter.h"
#include "simulation/tools/Tool.h"

namespace parametric {
class JBox;
}

namespace modifier {

class BoxTool : public Tool {
public:
    BoxTool(float halfX, float halfY, float halfZ);
    // The tool of a box shape (its half sizes; the precision is not used).
    static std::unique_ptr<Tool> fromShape(const parametric::JBox& box, float precision);

    void cut(WorkPiece& piece, const matrix::Transform& rel, const matrix::Transform& motion) override;

    float halfX, halfY;
    float fullHeight;
    float tenthX, tenthY, tenthZ;  // 0.1 times the half sizes
    BoxCutter cutter;
};

}  // namespace modifier
