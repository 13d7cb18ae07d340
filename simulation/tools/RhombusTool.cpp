/*
 * Checks a rhombus shape's sizes, builds its prism tool and cuts that at the current pose, with
 * one cutter serving all three ray families.
 */
#include "simulation/tools/RhombusTool.h"

#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"
#include "simulation/tools/ToolSizes.h"

namespace modifier {

// The box spans z from 0 to 2c, matching the cutter's height: c = 3 gives 0 to 6.
RhombusTool::RhombusTool(float a, float b, float c)
    : Tool(matrix::JOBB(Eigen::Vector3f(0.0f, 0.0f, c), Eigen::Vector3f(a, b, c))), cutter(a, b, c) {}

std::unique_ptr<Tool> RhombusTool::fromShape(const parametric::JRhombus& shape, float /*precision*/) {
    if (!usableSizes("RhombusTool", {shape.halfX, shape.halfY, shape.halfZ})) return nullptr;
    return std::make_unique<RhombusTool>(shape.halfX, shape.halfY, shape.halfZ);
}

void RhombusTool::cut(WorkPiece& piece, const matrix::Transform& rel, const matrix::Transform& /*motion*/) {
    matrix::JOBB box = obb;
    box.transform(rel);
    Cutter* const cutters[3] = {&cutter, &cutter, &cutter};
    piece.cut(box, cutters, colorId, rel);
}

}  // namespace modifier
