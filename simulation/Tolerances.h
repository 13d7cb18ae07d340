#pragma once
// The tolerances of the dexel model, in one place.

namespace modifier {

// The lattice reaches this many spacings beyond a box stock at each end of
// each axis, and a box stock's rays start and end that far inside it.
constexpr float STOCK_MARGIN = 0.95f;
constexpr float STOCK_MARGINS = 1.9f;  // both ends

// Half the gap a plane split leaves around the plane, along a ray (double).
constexpr double SPLIT_HALF_GAP = 0.001;

// The default of Tool::sweptGap: below this, a component of a pure
// translation counts as zero when a tool picks the axis it sweeps along.
constexpr float SWEPT_GAP = 0.0001f;

}  // namespace modifier
