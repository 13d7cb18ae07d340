#include "simulation/tools/Tool.h"

#include "simulation/tools/ShapeKinds.h"

namespace modifier {

Tool* Tool::build(const parametric::JParametric* shape, float precision) {
    if (!shape) return nullptr;
    const ShapeKind* kind = findShapeKind(*shape);
    return kind ? kind->makeTool(*shape, precision).release() : nullptr;
}

}  // namespace modifier
