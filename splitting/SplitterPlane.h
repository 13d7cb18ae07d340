#pragma once
// Divides a tri-dexel piece in two along the plane a*x + b*y + c*z + d = 0,
// given in the piece's own frame. The piece keeps the part on the side of
// its grid origin and shrinks to the whole cells that still hold it; a new
// piece takes the far side. Both keep the piece's lattice.
//
// Without cut the plane must not pass through material: a segment that
// reaches across it stops the split, and every other segment goes whole to
// the side its material lies on. With cut, the segments the plane crosses
// lose a slab 0.002 thick around it and get new faces on the plane.
//
// A splitter lives for one split, owns nothing and changes the piece in place.

#include <cstddef>
#include <memory>

#include <Eigen/Core>

#include "simulation/DexelData.h"
#include "simulation/WorkPiece.h"

namespace modifier {

class SplitterPlane {
public:
    SplitterPlane(double a, double b, double c, double d, WorkPiece* piece);

    // Whether a plane can be used: every coefficient finite as a float.
    static bool acceptsPlane(double a, double b, double c, double d);

    // The extents, side and axis flags and the index band of every axis;
    // false when the plane misses the lattice box.
    bool findLimits();
    // The band [lo, hi) of axis k for the family with index triple (i, j, k).
    bool findT(float ni, float nj, float nk, std::size_t count, const std::size_t triple[3], std::size_t& lo,
               std::size_t& hi);

    // Whether the plane passes strictly inside a segment of the family.
    bool overlapsDexel(const DexelData* rays, const std::size_t triple[3], float ok) const;
    bool overlapsPiece() const;

    // Fill `out`, the new piece's rays of one family (empty, laid out for
    // the new counts), and move the far side's material out of the piece's
    // family in place; the second form cuts the segments the plane crosses.
    void createAndModifyDexelData(DexelData* rays, DexelData* out, const std::size_t triple[3], float ok,
                                  float shiftK) const;
    void createAndModifyDexelDataCut(DexelData* rays, DexelData* out, const std::size_t triple[3], float ok,
                                     float shiftK) const;

    // The new piece, or null when nothing was split (the piece is then
    // unchanged).
    std::unique_ptr<WorkPiece> split(bool cut);
    // As above, and the two parts by side: first the one where
    // a*x + b*y + c*z + d is negative, second the positive one; the new
    // piece's slot is null when nothing was split, and the caller owns the
    // new piece. Returns the side flag.
    bool split(WorkPiece*& first, WorkPiece*& second, bool cut);

    // Normal, opposite normal and offset. The four coefficients are scaled
    // by a common power of two when that keeps products from overflowing:
    // the plane stays the same, and so does every sign and height worked out
    // from it that the unscaled coefficients would not have overflowed.
    float a, b, c;
    float na, nb, nc;
    Eigen::Vector3f offset = Eigen::Vector3f::Zero();  // the new piece's grid origin from the piece's
    float d;
    WorkPiece* piece;
    bool side = false;                            // the grid origin lies where the plane is positive
    bool axisFlags[3] = {false, false, false};    // the far side lies toward higher indices
    Eigen::Vector3f origin;
    Eigen::Vector3f delta;
    Eigen::Vector3f extent = Eigen::Vector3f::Zero();
    std::size_t tripleX[3] = {1, 2, 0};
    std::size_t tripleY[3] = {0, 2, 1};
    std::size_t tripleZ[3] = {0, 1, 2};
    std::size_t kept[3] = {0, 0, 0};
    std::size_t newCounts[3] = {0, 0, 0};
    std::size_t newStart[3] = {0, 0, 0};
    std::size_t newEnd[3] = {0, 0, 0};
    std::size_t shift[3] = {0, 0, 0};
    std::size_t limits[3][2] = {{0, 0}, {0, 0}, {0, 0}};

private:
    enum class Division { Whole, Cut };
    // Fills `out`, the new piece's rays of the family, in row-major order.
    void fill(DexelData* rays, DexelData* out, const std::size_t triple[3], float ok, float shiftK,
              Division division) const;
    // The plane height on the family's ray at lattice indices (r, s).
    float heightOn(const std::size_t triple[3], std::size_t r, std::size_t s, float ok) const;
    float coefficient(std::size_t axis) const;
    bool accepted;
    Eigen::Vector3f unitNormal = Eigen::Vector3f::Zero();
};

}  // namespace modifier
