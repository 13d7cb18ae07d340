/*
 * Types a single cube from its corner flags and fans the loops of its table row, using the cube's
 * own edge nodes and bounds.
 */
#include "surface/GridCell.h"

#include "surface/CubeTables.h"
#include "surface/Loop.h"

namespace modifier {

std::uint64_t GridCell::cellType() const {
    std::uint64_t type = 0;
    for (std::size_t k = 0; k < 8; ++k)
        if (inside[k]) type += point_mask[k];
    return type;
}

void GridCell::addVertex(TriangleBuffer& buffer, std::uint64_t edge) const {
    addEdgeVertex(buffer, nodes[edge], edge, min, max);
}

void GridCell::createFaces(TriangleBuffer& buffer, const std::uint64_t* loop) const {
    fanLoop(loop, [&](std::uint64_t e) { addVertex(buffer, e); });
}

void GridCell::createFaces(std::uint64_t type, TriangleBuffer& buffer) const {
    if (type > 254) return;
    const std::uint64_t* row = loops_map[type];
    for (std::size_t i = 0; row[i] != ROW_END; ++i) {
        // The overload fans one loop from row + i up to its LOOP_END; i then moves to that marker,
        // and the ++i of the for passes it.
        createFaces(buffer, row + i);
        while (row[i] != LOOP_END) ++i;
    }
}

}  // namespace modifier
