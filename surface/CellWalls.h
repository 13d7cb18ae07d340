#pragma once
// Which walls between surface cells carry refined outlines. A refined
// rebuild draws the loops of the cubes on either side of a wall through the
// feature points on the wall's cube faces; a fanned rebuild of one cell
// beside a refined cell that stays must draw the same outline on their
// wall, or the two would not meet.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "surface/CubeTables.h"

namespace modifier {

class CellWalls {
public:
    // Before rebuilding cells of a lattice of counts[0] x counts[1] x
    // counts[2] cells (cell (i, j, k) at index i*c1*c2 + j*c2 + k): with
    // `all` every wall between two cells becomes refined; otherwise a wall
    // between two cells that are both rebuilt becomes fanned, and every
    // other wall keeps its kind. `cells` lists the cells rebuilt without
    // `all`; rebuilt(index) tells whether a cell is one of them.
    template <typename Rebuilt>
    void prepare(const std::size_t counts[3], bool all, const std::vector<std::size_t>& cells, Rebuilt&& rebuilt);

    // The faces of cell `cell` (bit f for cube face f: lower x, y, z, then
    // upper x, y, z) that lie on refined walls.
    FaceMask refinedFaces(const std::size_t cell[3]) const;

private:
    // Sizes the walls for the counts, all fanned, when they differ; true then.
    bool resize(const std::size_t counts[3]);
    std::size_t index(const std::size_t cell[3]) const {
        return cell[0] * strides_[0] + cell[1] * strides_[1] + cell[2];
    }

    std::size_t counts_[3] = {0, 0, 0};
    std::size_t strides_[3] = {0, 0, 0};
    // Per cell, bit a: the wall below the cell along axis a is refined.
    std::vector<std::uint8_t> lower_;
    bool anyRefined_ = false;
};

template <typename Rebuilt>
void CellWalls::prepare(const std::size_t counts[3], bool all, const std::vector<std::size_t>& cells,
                        Rebuilt&& rebuilt) {
    if (resize(counts)) anyRefined_ = false;
    if (all) {
        const std::size_t n = lower_.size();
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t bits = 0;
            for (std::size_t a = 0; a < 3; ++a)
                if ((i / strides_[a]) % counts_[a] > 0) bits |= std::uint8_t(1u << a);
            lower_[i] = bits;
        }
        anyRefined_ = true;
        return;
    }
    if (!anyRefined_) return;  // every wall is fanned already
    for (std::size_t i : cells) {
        if (lower_[i] == 0) continue;
        for (std::size_t a = 0; a < 3; ++a)
            if (((lower_[i] >> a) & 1u) && rebuilt(i - strides_[a])) lower_[i] &= std::uint8_t(~(1u << a));
    }
}

}  // namespace modifier
