#pragma once
// A cylinder tool: x^2 + y^2 <= r^2, 0 <= z <= h in its own frame. It
// sweeps a pure translation across or along its axis and otherwise cuts at
// its current pose.

#include <memory>

#include "simulation/tools/BoxCutter.h"
#include "simulation/tools/Tool.h"
#include "simulation/tools/CylinderCutters.h"

namespace parametric {
class JCylinder;
}

namespace modifier {

class CylinderTool : public Tool {
public:
    CylinderTool(float r, float h);

    // The tool of the shape; null, with a log line, for sizes that are not
    // finite and positive.
    static std::unique_ptr<Tool> fromShape(const parametric::JCylinder& shape, float precision);

    void cut(WorkPiece& piece, const matrix::Transform& rel, const matrix::Transform& motion) override;

    float height, radius;
    float overlap;  // how far an axial slice reaches back into the previous pose
    CylinderCutterSet cutters;
    // Cuts the box between the axis lines of the previous and the current
    // pose of a sideways sweep, in the sweep frame.
    BoxCutter sweptBox;
};

}  // namespace modifier
