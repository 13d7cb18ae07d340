/*
 * Looks up a shape's runtime class in a fixed table whose rows pair a type with a tool maker and a
 * stock flag. Each maker is a template instance with one common signature, so a caller can build a
 * tool without knowing the concrete class.
 */
#include "simulation/tools/ShapeKinds.h"

#include <typeindex>
#include <typeinfo>
#include <utility>

#include "geometry/JParametric.h"
#include "simulation/tools/BoxTool.h"
#include "simulation/tools/ConeTool.h"
#include "simulation/tools/CylinderTool.h"
#include "simulation/tools/RhombusTool.h"
#include "simulation/tools/SphereTool.h"
#include "simulation/tools/RevolutionTool.h"
#include "simulation/tools/ExtrusionTool.h"

namespace modifier {

namespace {

// The row's tool maker: ToolT::fromShape on the shape seen as its class.
template <typename ShapeT, typename ToolT>
std::unique_ptr<Tool> make(const parametric::JParametric& shape, float precision) {
    // The cast is unchecked: it holds only for a shape whose class matched this row, as
    // findShapeKind ensures.
    return ToolT::fromShape(static_cast<const ShapeT&>(shape), precision);
}

template <typename ShapeT, typename ToolT>
std::pair<std::type_index, ShapeKind> row(bool boxStock) {
    return {std::type_index(typeid(ShapeT)), ShapeKind{&make<ShapeT, ToolT>, boxStock}};
}

}  // namespace

const ShapeKind* findShapeKind(const parametric::JParametric& shape) {
    // Built once, on the first call, and static, so the returned row pointers stay valid
    // afterwards.
    static const std::pair<std::type_index, ShapeKind> kinds[] = {
        row<parametric::JBox, BoxTool>(true),
        row<parametric::JCylinder, CylinderTool>(false),
        row<parametric::JCone, ConeTool>(false),
        row<parametric::JSphere, SphereTool>(false),
        row<parametric::JRhombus, RhombusTool>(false),
        row<parametric::JRevolution, RevolutionTool>(false),
        row<parametric::JExtrusion, ExtrusionTool>(false),
    };
    const std::type_index kind(typeid(shape));
    for (const auto& k : kinds)
        if (k.first == kind) return &k.second;
    return nullptr;
}

}  // namespace modifier
