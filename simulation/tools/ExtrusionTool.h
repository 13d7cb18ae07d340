#pragma once
// A tool extruded from a closed profile of lines and arcs in its x-y plane,
// from z = 0 to the shape's height. It never sweeps: every step cuts it at
// its current pose.

#include <memory>
#include <utility>

#include "simulation/tools/Tool.h"
#include "simulation/tools/ExtrusionSkewCutter.h"

namespace parametric {
class JExtrusion;
}

namespace modifier {

class ExtrusionTool : public Tool {
public:
    // The tool of the shape; null, with a diagnostic
    // line, when its profile is empty, open or crosses itself, or its height
    // is not positive. The precision is not used.
    static std::unique_ptr<ExtrusionTool> build(const parametric::JExtrusion& shape, float precision);
    // The same, for the table of shape kinds.
    static std::unique_ptr<Tool> fromShape(const parametric::JExtrusion& shape, float precision) {
        return build(shape, precision);
    }

    // Cuts at rel, whatever the motion.
    void cut(WorkPiece& piece, const matrix::Transform& rel, const matrix::Transform& motion) override;

    const ExtrusionSkewCutter& getCutter() const { return *cutter; }

private:
    ExtrusionTool(const matrix::JOBB& box, std::unique_ptr<ExtrusionSkewCutter> cutter)
        : Tool(box), cutter(std::move(cutter)) {}

    std::unique_ptr<ExtrusionSkewCutter> cutter;
};

}  // namespace modifier
