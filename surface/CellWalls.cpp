/*
 * Remembers which walls between neighbouring cells are refined, each stored once, on the cell
 * above it, so a cell's upper faces are read from its neighbours.
 */
#include "surface/CellWalls.h"

namespace modifier {

bool CellWalls::resize(const std::size_t counts[3]) {
    if (counts[0] == counts_[0] && counts[1] == counts_[1] && counts[2] == counts_[2]) return false;
    for (std::size_t a = 0; a < 3; ++a) counts_[a] = counts[a];
    strides_[2] = 1;
    strides_[1] = counts_[2];
    strides_[0] = counts_[1] * counts_[2];
    lower_.assign(counts_[0] * counts_[1] * counts_[2], 0);
    return true;
}

FaceMask CellWalls::refinedFaces(const std::size_t cell[3]) const {
    if (!anyRefined_) return NO_FACES;
    const std::size_t i = index(cell);
    FaceMask faces = lower_[i] & 0x7u;
    // With bit 0 set in cell (1, 0, 0), cell (0, 0, 0) reports face 3 and its neighbour face 0.
    for (std::size_t a = 0; a < 3; ++a)
        if (cell[a] + 1 < counts_[a] && ((lower_[i + strides_[a]] >> a) & 1u)) faces |= FaceMask(1u << (3 + a));
    return faces;
}

}  // namespace modifier
