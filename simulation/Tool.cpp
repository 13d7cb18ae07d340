#include "simulation/Tool.h"

#include <typeinfo>

#include "geometry/JParametric.h"
#include "simulation/BoxTool.h"
#include "simulation/tools/RevolutionTool.h"

namespace modifier {

Tool* Tool::build(const parametric::JParametric* shape, float precision) {
    if (!shape) return nullptr;
    // The exact dynamic class decides: a class derived from a kind is not that kind.
    const std::type_info& kind = typeid(*shape);
    if (kind == typeid(parametric::JBox)) {
        const auto& box = static_cast<const parametric::JBox&>(*shape);
        return new BoxTool(box.halfX, box.halfY, box.halfZ);
    }
    if (kind == typeid(parametric::JRevolution))
        return RevolutionTool::build(static_cast<const parametric::JRevolution&>(*shape), precision);
    return nullptr;
}

}  // namespace modifier
