#pragma once
// The one table of what the simulation makes of each kind of shape, keyed by
// the shape's exact class: the tool of the shape, and how a stock of that
// kind is filled. A new tool is one new row in ShapeKinds.cpp.

#include <memory>

namespace parametric {
class JParametric;
}

namespace modifier {

class Tool;

struct ShapeKind {
    // The tool of a shape of this kind, with the work-item defaults. The
    // shape is of the row's class.
    std::unique_ptr<Tool> (*makeTool)(const parametric::JParametric& shape, float precision);
    // True: a stock of this kind is its box filled directly. False: a full
    // lattice that the kind's tool shapes.
    bool boxStock;
};

// The row of the shape's exact dynamic class (a class derived from a kind is
// not that kind); null when no row has it.
const ShapeKind* findShapeKind(const parametric::JParametric& shape);

}  // namespace modifier
