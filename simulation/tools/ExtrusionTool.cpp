/*
 * Builds a cutter from an extruded profile, then hands it to the work piece with the tool's box
 * placed at the current pose.
 */
#include "simulation/tools/ExtrusionTool.h"

#include <string>
#include <utility>

#include "geometry/DiagnosticLog.h"
#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"

namespace modifier {

std::unique_ptr<ExtrusionTool> ExtrusionTool::build(const parametric::JExtrusion& shape, float /*precision*/) {
    std::string why;
    std::unique_ptr<ExtrusionSkewCutter> cutter = ExtrusionSkewCutter::build(shape.profile, shape.height, &why);
    if (!cutter) {
        geom::diagnosticLog() << "ExtrusionTool: cannot make a tool of this extrusion (" << why << ")" << std::endl;
        return nullptr;
    }
    // The constructor is private, out of std::make_unique's reach.
    return std::unique_ptr<ExtrusionTool>(new ExtrusionTool(*shape.obb, std::move(cutter)));
}

void ExtrusionTool::cut(WorkPiece& piece, const matrix::Transform& rel, const matrix::Transform& /*motion*/) {
    // Copied because transform works in place, and obb must stay unposed for the next cut.
    matrix::JOBB box = obb;
    box.transform(rel);
    // One cutter fills all three slots; the tool keeps ownership.
    Cutter* const cutters[3] = {cutter.get(), cutter.get(), cutter.get()};
    piece.cut(box, cutters, colorId, rel);
}

}  // namespace modifier
