#pragma once
// A ball tool of radius r about its own origin. A pure translation of any
// direction sweeps the cylinder between the previous and the current centre;
// any other motion cuts the ball at its current pose.

#include <memory>

#include "simulation/tools/Tool.h"
#include "simulation/tools/CylinderCutters.h"
#include "simulation/tools/SphereCutter.h"

namespace parametric {
class JSphere;
}

namespace modifier {

class SphereTool : public Tool {
public:
    explicit SphereTool(float r);

    // The tool of the shape; null, with a log line, for a radius that is not
    // finite and positive.
    static std::unique_ptr<Tool> fromShape(const parametric::JSphere& shape, float precision);

    void cut(WorkPiece& piece, const matrix::Transform& rel, const matrix::Transform& motion) override;

    float radius;
    SphereCutter ball;
    CylinderCutterSet swept;  // the swept cylinder, its height the travel
};

}  // namespace modifier
