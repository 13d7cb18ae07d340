#pragma once
// The plain streaming pass a cut is measured against: reading every segment
// of exactly the rays a cut walked, in the order the cut walks them.

#include <vector>

#include "simulation/IndexRange.h"

namespace modifier {
class WorkPiece;
}

namespace benchtools {

// Reads both heights of every segment of every ray in the windows (Z, Y,
// then X family, rows in index order, as a cut walks them); their sum, so
// that no read can be left out.
double streamWindows(const modifier::WorkPiece& piece, const std::vector<modifier::RayWindow>& windows);

}  // namespace benchtools
