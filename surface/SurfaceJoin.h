#pragma once
// A piece's surface kept as its cells' triangles end to end, in cell index
// order: joined once, then patched where cells were rebuilt, moving the
// triangles of the cells between them instead of joining every cell again.

#include <cstddef>
#include <cstdint>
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
    void forget() { known_ = false; }

private:
    // Whether surface still has the layout of the last join of `count` cells.
    bool matches(const TriangleBuffer& surface, std::size_t count) const;

    // Offsets are kept in two levels, so that a change moves the offsets of
    // one block of cells and of the blocks after it, not of every cell after
    // it: the vertex offset of cell c is blockStarts_[c / BLOCK] + local_[c].
    static constexpr std::size_t BLOCK = 1024;

    // The vertex offset of cell c in the surface; of its end for c = count.
    std::size_t offset(std::size_t c) const {
        return c == local_.size() ? vertices_ : blockStarts_[c / BLOCK] + local_[c];
    }
    // Sets the offsets of the cells of block b from their buffers; false
    // when they do not fit the local offsets.
    bool layBlock(std::size_t b, const TriangleBuffer* cells, std::size_t& size);

    bool known_ = false;                    // whether the offsets describe the surface
    std::vector<std::size_t> blockStarts_;  // per block of BLOCK cells
    std::vector<std::uint32_t> local_;      // per cell, from its block's start
    std::size_t vertices_ = 0;              // in the whole surface
};

}  // namespace modifier
