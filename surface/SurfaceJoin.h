#pragma once
// A piece's surface kept as its cells' triangles end to end, in cell index
// order: joined once, then patched where cells were rebuilt, moving the
// triangles of the cells between them instead of joining every cell again.

#include <cstddef>
#include <vector>

#include "simulation/TriangleBuffer.h"

namespace modifier {

class SurfaceJoin {
public:
    // surface := the triangles of cells[0 .. count - 1] end to end.
    void joinAll(TriangleBuffer& surface, const TriangleBuffer* cells, std::size_t count);

    // The cells listed in `changed` (ascending, each once) were rebuilt and
    // every other cell holds what it held at the last join: makes surface
    // the join of all cells again. Joins anew when the surface is not the
    // one this join made last (other cell counts or sizes).
    void update(TriangleBuffer& surface, const TriangleBuffer* cells, std::size_t count,
                const std::vector<std::size_t>& changed);

    // Forgets the layout: the next update joins anew.
    void forget() { offsets_.clear(); }

private:
    // Whether surface still has the layout of the last join of `count` cells.
    bool matches(const TriangleBuffer& surface, std::size_t count) const;

    // Vertex offset of each cell's triangles in the surface, and the vertex
    // count last; empty when unknown.
    std::vector<std::size_t> offsets_;
};

}  // namespace modifier
