#pragma once
// Splits off from a tri-dexel piece the part connected to an inner point as
// seen along one ray family, the main family: its rays are columns of
// material, connected when they are grid neighbours that both hold
// material. The connected main rays move whole into a new piece, with the
// segments of the two other families that lie in their columns. The piece
// keeps its lattice and everything else; its box shrinks to what remains
// and its cells over the removed part are flagged dirty.
//
// A splitter lives for one split; it owns its check grid and its queue.

#include <cstddef>
#include <list>
#include <memory>

#include <Eigen/Core>

#include "simulation/DexelData.h"
#include "simulation/WorkPiece.h"
#include "splitting/SplitSupport.h"

namespace modifier {

// A main ray in the queue of the flood fill: its row and column.
struct UVelement {
    std::size_t u;
    std::size_t v;
};

// How a side family is walked. A: its rays run along v, so a segment's
// check-grid byte is (w, d) rather than (d, w); B: the window lies on its
// outer (row) axis, the main axis being its inner one. w is the ray's index
// on the windowed axis and d the first lattice index at or above the
// segment's lower end.
template <bool A, bool B>
struct GridIndex {
    std::size_t start;    // window on the family's grid axis other than the main axis
    std::size_t count;
    std::size_t columns;  // the side family's column and row counts
    std::size_t rows;

    std::size_t newRows() const { return B ? count : rows; }
    std::size_t newColumns() const { return B ? columns : count; }
    // The source ray of the new array's element (r, c).
    std::size_t source(std::size_t r, std::size_t c) const {
        return B ? (r + start) * columns + c : r * columns + (c + start);
    }
    // The index w of that ray on the windowed axis.
    std::size_t windowed(std::size_t r, std::size_t c) const { return B ? r + start : c + start; }
    // The check-grid position (row, column) of a segment of that ray.
    void cell(std::size_t w, std::size_t d, std::size_t& row, std::size_t& column) const {
        row = A ? w : d;
        column = A ? d : w;
    }
};

class SplitterProfile {
public:
    // family: 0 X, 1 Y, anything else Z. The point is given in the frame of
    // the piece's pose.
    SplitterProfile(WorkPiece* piece, std::size_t family, const Eigen::Vector3f& point);
    SplitterProfile(const SplitterProfile&) = delete;
    SplitterProfile& operator=(const SplitterProfile&) = delete;

    // The new piece, or null (the piece unchanged).
    std::unique_ptr<WorkPiece> split(bool unused);

    bool findStartDexel();
    void calculateCheckGrid();
    void checkDexel(std::size_t row, std::size_t column);
    void updateIndexList(std::size_t row, std::size_t column, const DexelData& current);
    unsigned char getCheckGridValue(std::size_t row, std::size_t column) const;
    void setCheckGridValue(std::size_t row, std::size_t column, unsigned char value);
    bool findProfileLimits();
    std::unique_ptr<WorkPiece> buildPiece();
    // Fill `out`, the new piece's (empty) rays of a family, moving material
    // out of the piece: the connected main rays whole, and the side
    // segments whose lower end lies in a connected column.
    void buildMainDexel(DexelData* out);
    template <bool A, bool B>
    void buildSideDexel(const GridIndex<A, B>& index, DexelData* from, DexelData* out, float shift, float spacing,
                        const Eigen::Vector3f& axis);
    template <bool A, bool B>
    void splitDexel(const GridIndex<A, B>& index, float shift, const Eigen::Vector3f& axis, DexelData& from,
                    DexelData& to, float spacing, std::size_t w);

    WorkPiece* piece;
    std::size_t family;
    // The main family: its rays, rows (u), columns (v) and count along its axis.
    DexelData* mainRays;
    std::size_t rows, columns, mainCount;
    // Side family 1 (rays along u) and 2 (rays along v).
    DexelData* side1;
    std::size_t side1Rows, side1Columns;
    Eigen::Vector3f side1Axis;
    DexelData* side2;
    std::size_t side2Rows, side2Columns;
    Eigen::Vector3f side2Axis;
    bool mainOuter1, mainOuter2;  // the main axis is the side family's outer (row) axis
    float originU, originV, spacingU, spacingV;
    float pointU = 0.0f, pointV = 0.0f;
    std::size_t startRow = 0, startColumn = 0;
    std::unique_ptr<unsigned char[]> checkGrid;
    std::list<UVelement> queue;
    IndexSpan connectedRows, connectedColumns;
    IndexSpan remainingRows, remainingColumns;
    Window windowRows, windowColumns;

    // False when the point was refused (not finite); already reported.
    bool hasPoint() const { return pointValid; }

private:
    int axisU, axisV, axisMain;
    bool pointValid = false;
};

}  // namespace modifier
