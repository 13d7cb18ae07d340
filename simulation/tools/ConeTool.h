#pragma once
// A cone tool: base of radius r on z = 0, apex at (0, 0, h) in its own frame.
// A pure translation across the axis sweeps the prism of its axial section;
// along the axis it sweeps the cylinder that its base passed through; any
// other motion cuts the cone at its current pose.

#include <memory>

#include "simulation/tools/Tool.h"
#include "simulation/tools/ConeCutters.h"
#include "simulation/tools/CylinderCutters.h"

namespace parametric {
class JCone;
}

namespace modifier {

class ConeTool : public Tool {
public:
    ConeTool(float r, float h);

    // The tool of the shape; null, with a log line, for sizes that are not
    // finite and positive.
    static std::unique_ptr<Tool> fromShape(const parametric::JCone& shape, float precision);

    void cut(WorkPiece& piece, const matrix::Transform& rel, const matrix::Transform& motion) override;

    float radius, height;
    ConeCutterSet cutters;
    CylinderCutterSet base;  // the cylinder the base sweeps along the axis
    ConeSweptCutter prism;   // the section swept across the axis
};

}  // namespace modifier
