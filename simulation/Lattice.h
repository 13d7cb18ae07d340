#pragma once
// The surface cells laid over a piece's ray lattice: a cell spans
// CELL_SPACINGS dexel spacings along each axis, so the lattice of one cell
// has CELL_POINTS points along an axis, CELL_LAYER_POINTS in a layer and
// CELL_LATTICE_POINTS in all.

#include <cstddef>

namespace modifier {

constexpr std::size_t CELL_SPACINGS = 8;
constexpr float CELL_SPACINGS_F = 8.0f;      // CELL_SPACINGS, as a factor of a float spacing
constexpr float CELLS_PER_SPACING = 0.125f;  // 1 / CELL_SPACINGS
constexpr std::size_t CELL_POINTS = CELL_SPACINGS + 1;
constexpr std::size_t CELL_LAYER_POINTS = CELL_POINTS * CELL_POINTS;
constexpr std::size_t CELL_LATTICE_POINTS = CELL_LAYER_POINTS * CELL_POINTS;

}  // namespace modifier
