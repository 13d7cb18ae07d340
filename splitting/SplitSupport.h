#pragma once
// Helpers shared by the piece splitters: the inner point in the piece's
// frame, the lattice window of a new piece, boxes, dirty cells and the
// re-expression of moved nodes for the new piece's grid origin.

#include <cstddef>
#include <memory>
#include <optional>

#include <Eigen/Core>

#include "geometry/JOBB.h"
#include "simulation/DexelData.h"
#include "simulation/WorkPiece.h"

namespace modifier {

// The point, given in the frame of the piece's pose, in the piece's own
// frame (rigid inverse of the pose). None, with a diagnostic line, when
// the point or the result is not finite.
std::optional<Eigen::Vector3f> innerPointInPiece(const WorkPiece& piece, const Eigen::Vector3f& point);

// The lattice cell that holds a point of the piece's frame: the indices of
// its lowest corner in base. False when the point lies outside the lattice
// or is not a number.
bool latticeCellOf(const Eigen::Vector3f& point, const Eigen::Vector3f& origin, const Eigen::Vector3f& delta,
                   const std::size_t n[3], std::size_t base[3]);

// A range of lattice indices [least, greatest] on one axis; empty until
// something widens it.
struct IndexSpan {
    std::size_t least = 0;
    std::size_t greatest = 0;
    bool empty = true;

    void widen(std::size_t i);
    void widen(const IndexSpan& other);
    // One index more on each side, kept inside [0, n - 1].
    IndexSpan grown(std::size_t n) const;
};

// The lattice indices that a height range [low, high] on an axis of
// spacing delta touches: floor(low / delta) to ceil(high / delta), kept
// inside [0, n - 1].
IndexSpan heightSpan(float low, float high, float delta, std::size_t n);

// A window of whole cells of 8 spacings that holds a span: its start and
// its count of lattice points.
struct Window {
    std::size_t start = 0;
    std::size_t count = 1;
};

// 8*ceil(s/8) + 1 points (s = greatest - least), centred on the span where
// the lattice of n points allows.
Window windowAround(const IndexSpan& span, std::size_t n);

// Flags dirty every cell that lattice indices first[a]..last[a] touch on
// each axis a: cells floor(first/8) up to, not including, ceil(last/8).
void setDirty(TriangleBuffer* cells, const std::size_t first[3], const std::size_t last[3],
              const std::size_t cellCounts[3]);

// The box's extent on `axis` from what a span of lattice indices covers:
// half = (greatest - least) * delta / 2, centre = least * delta + (half + origin).
// Untouched for an empty span.
void fitBoxAxis(matrix::JOBB& box, int axis, const IndexSpan& span, float delta, float origin);

// The original piece's box after material left it, on `axis`: kept when the
// remaining span reaches over all n lattice points, else fitted to it.
void shrinkBoxAxis(matrix::JOBB& box, int axis, const IndexSpan& remaining, std::size_t n, float delta,
                   float origin);

// A new piece for a split, with empty rays for the counts (X, Y, Z order of
// axes), the box, and the split piece's spacing and grid origin. The rays
// are allocated before the split piece is touched, so that running out of
// memory cannot leave material half moved.
std::unique_ptr<WorkPiece> newSplitPiece(const matrix::JOBB& box, const std::size_t counts[3],
                                         const WorkPiece& original);

// The new piece's box from the part's spans: identity axes, both centres equal.
matrix::JOBB partBox(const IndexSpan connected[3], const WorkPiece& original);

// What a connected-part split does once the part's segments left `original`
// for `made`: flags the cells over the part dirty, fits the original's box
// to what remains and places the new piece's lattice at its window.
void settlePartSplit(WorkPiece& original, WorkPiece& made, const IndexSpan connected[3],
                     const IndexSpan remaining[3], const Window window[3]);

// Unit vector of an axis.
Eigen::Vector3f axisVector(int axis);

// Moves the marked segments of `from` (in order) to the end of the empty
// ray `to`, re-expressed for an origin `shift` further along `axis`.
void moveMarked(DexelData& from, DexelData& to, float shift, const Eigen::Vector3f& axis);

// Plane offsets of a new piece's nodes are measured from its own grid
// origin. The moves along a ray re-express the nodes for the shift along
// that ray; this adds the rest of the grid origin's offset, `offset` with
// its component along the family's axis left out, to every node's offset.
void rebaseAcross(DexelData* rays, std::size_t count, int rayAxis, const Eigen::Vector3f& offset);

// rebaseAcross for the three families of a new piece whose grid origin lies
// `offset` from the lattice its rays were taken from.
void rebaseAcross(WorkPiece& piece, const Eigen::Vector3f& offset);

}  // namespace modifier
