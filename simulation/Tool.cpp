/*
 * Picks the cutting tool for a shape by comparing the shape's dynamic type with five known kinds.
 * A box tool is constructed directly from the three half extents, while the other kinds go through
 * the fromShape function of their tool class.
 */
#include "simulation/Tool.h"

#include <typeinfo>

#include "geometry/JParametric.h"
#include "simulation/BoxTool.h"
#include "simulation/tools/ConeTool.h"
#include "simulation/tools/CylinderTool.h"
#include "simulation/tools/RhombusTool.h"
#include "simulation/tools/SphereTool.h"

namespace modifier {

Tool* Tool::build(const parametric::JParametric* shape, float /*precision*/) {
    if (!shape) return nullptr;
    // The exact dynamic class decides: a class derived from a kind is not that kind.
    const std::type_info& kind = typeid(*shape);
    if (kind == typeid(parametric::JBox)) {
        const auto& box = static_cast<const parametric::JBox&>(*shape);
        return new BoxTool(box.halfX, box.halfY, box.halfZ);
    }
    if (kind == typeid(parametric::JCylinder))
        return CylinderTool::fromShape(static_cast<const parametric::JCylinder&>(*shape));
    if (kind == typeid(parametric::JCone)) return ConeTool::fromShape(static_cast<const parametric::JCone&>(*shape));
    if (kind == typeid(parametric::JSphere))
        return SphereTool::fromShape(static_cast<const parametric::JSphere&>(*shape));
    if (kind == typeid(parametric::JRhombus))
        return RhombusTool::fromShape(static_cast<const parametric::JRhombus&>(*shape));
    // A shape of no listed kind, derived classes included, ends here; WorkPiece::build takes the
    // null as a stock it cannot shape.
    return nullptr;
}

}  // namespace modifier
