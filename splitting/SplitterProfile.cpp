/*
 * Splits off a part that is a profile along one main axis, deciding connection on a flat grid with
 * one cell per main ray. A flood fill from the ray near the inner point marks the connected cells
 * in checkGrid; the side families then follow those marks, each segment going by the cell where it
 * starts. split runs the steps in order: start ray, flood, limits, build. Rays move only in
 * buildPiece, so every null result leaves the piece as it was. The queue and the spans only grow,
 * so a splitter serves one split.
 */
#include "splitting/SplitterProfile.h"

#include <cmath>
#include <memory>
#include <ostream>

#include "geometry/DiagnosticLog.h"

#include "geometry/DiagnosticLog.h"

namespace modifier {

namespace {

// The two grid axes (outer, inner) of the family whose rays run along `axis`.
int outerOf(int axis) { return axis == 0 ? 1 : 0; }
// With outerOf this gives the storage order of each family: (1, 2) for rays along 0, (0, 2) along
// 1 and (0, 1) along 2, with ray (r, c) at r * columns + c.
int innerOf(int axis) { return axis == 2 ? 1 : 2; }

DexelData* familyRays(WorkPiece& p, int axis) {
    return axis == 0 ? p.dexelsX.get() : axis == 1 ? p.dexelsY.get() : p.dexelsZ.get();
}

}  // namespace

// A neighbouring main ray is connected when it holds material; the current
// ray does not enter the test.
bool isConnected(const DexelData& /*current*/, const DexelData& candidate) { return !candidate.isEmpty(); }

// U and V are the outer and inner grid axes of the main family, so they are also the rows and
// columns of checkGrid. side1 rays run along U and side2 rays along V. A family index above 1 is
// taken as 2.
SplitterProfile::SplitterProfile(WorkPiece* p, std::size_t familyIndex, const Eigen::Vector3f& point)
    : piece(p), family(familyIndex > 1 ? 2 : familyIndex) {
    axisMain = static_cast<int>(family);
    axisU = outerOf(axisMain);
    axisV = innerOf(axisMain);
    mainRays = familyRays(*p, axisMain);
    rows = p->counts[axisU];
    columns = p->counts[axisV];
    mainCount = p->counts[axisMain];
    side1 = familyRays(*p, axisU);
    side1Rows = p->counts[outerOf(axisU)];
    side1Columns = p->counts[innerOf(axisU)];
    side1Axis = axisVector(axisU);
    side2 = familyRays(*p, axisV);
    side2Rows = p->counts[outerOf(axisV)];
    side2Columns = p->counts[innerOf(axisV)];
    side2Axis = axisVector(axisV);
    // Where the main axis sits in a side family's storage depends on the choice: it is outer in
    // both for main axis 0, outer only in side1 for 1, and inner in both for 2. buildPiece picks
    // the GridIndex form from these flags.
    mainOuter1 = outerOf(axisU) == axisMain;
    mainOuter2 = outerOf(axisV) == axisMain;
    originU = p->gridOrigin[axisU];
    originV = p->gridOrigin[axisV];
    spacingU = p->m_delta[axisU];
    spacingV = p->m_delta[axisV];
    // Only the U and V coordinates are kept; the point's position along the main axis plays no
    // part in the split.
    if (const std::optional<Eigen::Vector3f> local = innerPointInPiece(*p, point)) {
        pointU = (*local)[axisU];
        pointV = (*local)[axisV];
        pointValid = true;
    }
}

unsigned char SplitterProfile::getCheckGridValue(std::size_t row, std::size_t column) const {
    return checkGrid[row * columns + column];
}

void SplitterProfile::setCheckGridValue(std::size_t row, std::size_t column, unsigned char value) {
    checkGrid[row * columns + column] = value;
}

std::unique_ptr<WorkPiece> SplitterProfile::split(bool) {
    if (!pointValid) return nullptr;  // already reported
    if (!findStartDexel()) {
        geom::diagnosticLog() << "Inner point is in an empty part" << std::endl;
        return nullptr;
    }
    // The trailing parentheses zero the grid, and 0 has to mean not reached yet. 1 marks a
    // connected ray and 2 an empty ray the flood has touched.
    checkGrid.reset(new unsigned char[rows * columns]());
    queue.push_back(UVelement{startRow, startColumn});
    setCheckGridValue(startRow, startColumn, 1);
    calculateCheckGrid();
    if (!findProfileLimits()) {
        geom::diagnosticLog() << "No piece to split" << std::endl;
        return nullptr;
    }
    return buildPiece();
}

// Tries the up to four lattice rays around the point and takes the first that holds material. A
// point at grid position (2.6, 4.0) tries (2, 4), (2, 5), (3, 4) and (3, 5) in that order.
bool SplitterProfile::findStartDexel() {
    const float a = (pointU - originU) / spacingU;
    const float b = (pointV - originV) / spacingV;
    // Written as a negated range test so that NaN is refused too, before the casts below.
    if (!(a >= 0.0f && a <= static_cast<float>(rows - 1))) return false;
    if (!(b >= 0.0f && b <= static_cast<float>(columns - 1))) return false;
    const auto e = static_cast<std::size_t>(std::floor(a));
    const auto d = static_cast<std::size_t>(std::floor(b));
    const std::size_t candidates[4][2] = {{e, d}, {e, d + 1}, {e + 1, d}, {e + 1, d + 1}};
    for (const auto& c : candidates) {
        // On the last row or column the +1 neighbours fall outside the grid, so the bounds are
        // tested before the ray is read.
        if (c[0] < rows && c[1] < columns && !mainRays[c[0] * columns + c[1]].isEmpty()) {
            startRow = c[0];
            startColumn = c[1];
            return true;
        }
    }
    return false;
}

// Appending to a std::list leaves its iterators valid, and end() is read again on each pass, so
// the loop also reaches entries added on the way.
void SplitterProfile::calculateCheckGrid() {
    // Entries are appended at the back while the walk goes on: breadth first.
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (getCheckGridValue(it->u, it->v) == 1) checkDexel(it->u, it->v);
    }
}

// Only the four edge neighbours are tried; rays that touch just diagonally are not joined.
void SplitterProfile::checkDexel(std::size_t row, std::size_t column) {
    const DexelData& current = mainRays[row * columns + column];
    updateIndexList(row + 1, column, current);
    updateIndexList(row, column + 1, current);
    updateIndexList(row - 1, column, current);  // wraps past the grid at 0
    updateIndexList(row, column - 1, current);
}

// Cells are marked as they are queued, not when they are visited, so none enters the queue twice.
// The bounds test must come first, because it also catches the wrapped indices.
void SplitterProfile::updateIndexList(std::size_t row, std::size_t column, const DexelData& current) {
    if (row >= rows || column >= columns || getCheckGridValue(row, column) != 0) return;
    if (isConnected(current, mainRays[row * columns + column])) {
        setCheckGridValue(row, column, 1);
        queue.push_back(UVelement{row, column});
    } else {
        setCheckGridValue(row, column, 2);
    }
}

// Material the flood never reached is a 0 cell with a non-empty ray. When there is none, the part
// is the whole piece and split returns null.
bool SplitterProfile::findProfileLimits() {
    bool remains = false;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            const unsigned char v = getCheckGridValue(r, c);
            if (v == 1) {
                connectedRows.widen(r);
                connectedColumns.widen(c);
            } else if (v == 0 && !mainRays[r * columns + c].isEmpty()) {
                remainingRows.widen(r);
                remainingColumns.widen(c);
                remains = true;
            }
        }
    }
    // The windows are taken from the grown spans, so the spans must be grown first.
    connectedRows = connectedRows.grown(rows);
    connectedColumns = connectedColumns.grown(columns);
    remainingRows = remainingRows.grown(rows);
    remainingColumns = remainingColumns.grown(columns);
    windowRows = windowAround(connectedRows, rows);
    windowColumns = windowAround(connectedColumns, columns);
    return remains;
}

// The slots follow the window's row-major order and advance for unmarked cells too, which stay
// empty. No height shift is needed, since the new piece keeps the whole main axis.
void SplitterProfile::buildMainDexel(DexelData* out) {
    DexelData* slot = out;
    for (std::size_t r = windowRows.start; r < windowRows.start + windowRows.count; ++r)
        for (std::size_t c = windowColumns.start; c < windowColumns.start + windowColumns.count; ++c, ++slot)
            if (getCheckGridValue(r, c) == 1) slot->swap(mainRays[r * columns + c]);
}

// Walks the new piece's rays and finds the source of each through index. Segments on rays outside
// the window are not looked at and stay in the piece.
template <bool A, bool B>
void SplitterProfile::buildSideDexel(const GridIndex<A, B>& index, DexelData* from, DexelData* to, float shift,
                                     float spacing, const Eigen::Vector3f& axis) {
    const std::size_t nr = index.newRows(), nc = index.newColumns();
    for (std::size_t r = 0; r < nr; ++r)
        for (std::size_t c = 0; c < nc; ++c)
            splitDexel(index, shift, axis, from[index.source(r, c)], to[r * nc + c], spacing, index.windowed(r, c));
}

// A side segment has one fixed grid coordinate, w, and takes the other from its lower end. With
// spacing 0.5 and a lower end at 1.2, the quotient 2.4 rounds up to 3, and the segment moves if
// the cell at w and 3 is marked 1.
template <bool A, bool B>
void SplitterProfile::splitDexel(const GridIndex<A, B>& index, float shift, const Eigen::Vector3f& axis,
                                 DexelData& from, DexelData& to, float spacing, std::size_t w) {
    from.moveIf(
        [&](const DexelSegment& s) {
            // The first lattice index at or above the segment's lower end.
            const float d = std::ceil(s.m_lower.height / spacing);
            // d counts along the ray, so it is limited by columns for side2 (A true) and by rows
            // for side1. A negative or NaN value leaves the segment in place and never reaches the
            // cast.
            if (!(d >= 0.0f && d < static_cast<float>(A ? columns : rows))) return false;
            std::size_t row = 0, column = 0;
            index.cell(w, static_cast<std::size_t>(d), row, column);
            return row < rows && column < columns && getCheckGridValue(row, column) == 1;
        },
        to);
    // Heights were tested in the old lattice; only the moved segments are rebased to the window's
    // start.
    to.shift(shift, axis);
}

std::unique_ptr<WorkPiece> SplitterProfile::buildPiece() {
    // The part by axis; the main axis keeps its whole lattice.
    IndexSpan connected[3], remaining[3];
    // The windowed axes take the flood's limits, while the main axis is given its full range in
    // every array, for the part and the remainder alike.
    Window window[3];
    connected[axisU] = connectedRows;
    connected[axisV] = connectedColumns;
    connected[axisMain].widen(0);
    connected[axisMain].widen(mainCount - 1);
    remaining[axisU] = remainingRows;
    remaining[axisV] = remainingColumns;
    remaining[axisMain] = connected[axisMain];
    window[axisU] = windowRows;
    window[axisV] = windowColumns;
    window[axisMain] = Window{0, mainCount};

    matrix::JOBB box = partBox(connected, *piece);
    // partBox knows the main axis only as full lattice range, so the piece's own box supplies the
    // size and centre there.
    box.semiExt[axisMain] = piece->obb.semiExt[axisMain];
    box.orCenter[axisMain] = box.center[axisMain] = piece->obb.orCenter[axisMain];
    const std::size_t counts[3] = {window[0].count, window[1].count, window[2].count};
    std::unique_ptr<WorkPiece> made = newSplitPiece(box, counts, *piece);
    DexelData* rays[3] = {made->dexelsX.get(), made->dexelsY.get(), made->dexelsZ.get()};

    const float shiftU = static_cast<float>(windowRows.start) * spacingU;
    const float shiftV = static_cast<float>(windowColumns.start) * spacingV;
    // The second template argument is true when the main axis is the inner one in the side
    // family's storage. side1 rays run along U, so their window is the column window and their
    // shift comes from the rows; side2 is the reverse.
    if (mainOuter1)
        buildSideDexel(GridIndex<false, false>{windowColumns.start, windowColumns.count, side1Columns, side1Rows},
                       side1, rays[axisU], shiftU, spacingU, side1Axis);
    else
        buildSideDexel(GridIndex<false, true>{windowColumns.start, windowColumns.count, side1Columns, side1Rows},
                       side1, rays[axisU], shiftU, spacingU, side1Axis);
    if (mainOuter2)
        buildSideDexel(GridIndex<true, false>{windowRows.start, windowRows.count, side2Columns, side2Rows}, side2,
                       rays[axisV], shiftV, spacingV, side2Axis);
    else
        buildSideDexel(GridIndex<true, true>{windowRows.start, windowRows.count, side2Columns, side2Rows}, side2,
                       rays[axisV], shiftV, spacingV, side2Axis);
    buildMainDexel(rays[axisMain]);

    // Runs after all three families have been moved, and gets both spans and the windows to settle
    // the two pieces.
    settlePartSplit(*piece, *made, connected, remaining, window);
    return made;
}

}  // namespace modifier
