/*
 * Finds the kind of a shape and leaves the making of the tool to that kind.
 */
#include "simulation/tools/Tool.h"

#include "simulation/tools/ShapeKinds.h"

namespace modifier {

std::unique_ptr<Tool> Tool::build(const parametric::JParametric* shape, float precision) {
    if (!shape) return nullptr;
    const ShapeKind* kind = findShapeKind(*shape);
    return kind ? kind->makeTool(*shape, precision) : nullptr;
}

}  // namespace modifier
