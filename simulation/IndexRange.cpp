#include "simulation/IndexRange.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/Float3Lanes.h"
#include "simulation/Lattice.h"
#include "simulation/tools/Cutter.h"
#include "simulation/DexelData.h"
#include "simulation/RigidTransform.h"
#include "simulation/WorkPiece.h"

namespace modifier {

namespace {

// First lattice index of a window, floor(x) for x = lower / spacing (a
// number, never NaN): at least 1, at most n - 1. Clamped while still a
// float, so no conversion overflows. The floor is left to the conversion:
// it is at most zero where x is below 1, and compares with the whole number
// n - 1 as x does.
std::uint64_t windowStart(float x, std::uint64_t n) {
    if (x < 1.0f) return 1;
    if (static_cast<double>(x) >= static_cast<double>(n - 1)) return n - 1;
    return static_cast<std::uint64_t>(x);
}

// End (exclusive) of a window, ceil(x) for x = upper / spacing, clamped the
// same way. The ceiling compares with whole numbers as x does; from 2^23
// on, x is a whole number itself.
std::uint64_t windowEnd(float x, std::uint64_t n) {
    if (static_cast<double>(x) > static_cast<double>(n - 1)) return n - 1;
    if (!(x > 0.0f)) return 1;
    const std::uint64_t below = static_cast<std::uint64_t>(x);
    return static_cast<float>(below) < x ? below + 1 : below;
}

// ceil(m / CELL_SPACINGS) as the float product m * CELLS_PER_SPACING rounds
// it. Below 2^24 the product is exact, and integers give the same.
std::uint64_t cellsUpTo(std::uint64_t m) {
    if (m < (std::uint64_t(1) << 24)) return (m + CELL_SPACINGS - 1) / CELL_SPACINGS;
    return static_cast<std::uint64_t>(std::ceil(static_cast<float>(m) * CELLS_PER_SPACING));
}

// Whether the start of every piece of a row misses `reach`.
bool rowOutOfReach(const AxisReach& reach, const RowPiece* pieces, std::size_t count) {
    for (std::size_t c = 0; c < count; ++c)
        if (!reach.misses(pieces[c].start)) return false;
    return true;
}

// Moves a piece on to the next row.
inline void nextRow(RowPiece& piece, const Eigen::Vector3f& stepI, const Eigen::Vector3f& spacingI, std::uint64_t nj) {
    piece.start += stepI;
    piece.origin += spacingI;
    piece.rays += nj;
}

}  // namespace

std::uint64_t RayWindow::rayCount() const {
    std::uint64_t n[3];
    for (int a = 0; a < 3; ++a) n[a] = max[a] > min[a] ? max[a] - min[a] : 0;
    return n[1] * n[2] + n[0] * n[2] + n[0] * n[1];
}

bool IndexRange::updateMinMax(const matrix::Transform&, const matrix::JOBB& box) {
    bool finite = true;
    for (int a = 0; a < 3; ++a) {
        const std::uint64_t n = piece->counts[a];
        const float d = piece->m_delta[a];
        double wd = 0.0;
        for (int k = 0; k < 3; ++k)
            wd += static_cast<double>(box.semiExt[k]) * std::fabs(static_cast<double>(box.rotation(a, k)));
        const float w = static_cast<float>(wd);
        const float c = box.center[a] - piece->gridOrigin[a];
        const float lo = (c - w) / d;
        const float hi = (c + w) / d;
        if (std::isnan(lo) || std::isnan(hi)) {
            finite = false;
            min[a] = max[a] = 1;
        } else {
            min[a] = windowStart(lo, n);
            max[a] = windowEnd(hi, n);
        }
        minCell[a] = min[a] / CELL_SPACINGS;
        maxCell[a] = cellsUpTo(max[a]);
    }
    return finite;
}

void IndexRange::updateOriginAndDelta(const matrix::Transform& rel) {
    const Eigen::Vector3f& g = piece->gridOrigin;
#if defined(__SSE2__)
    // The inverse's columns as rigidInverse makes them, kept in registers:
    // column a is the piece's axis a in the cutters' frame, and the origin
    // sums them in the order below.
    const matrix::rigid_detail::Columns inv = matrix::rigid_detail::inverseColumns(rel.data());
    geom::store3(origin.data(), _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(inv.c[0], _mm_set1_ps(g[0])),
                                                                  _mm_mul_ps(inv.c[1], _mm_set1_ps(g[1]))),
                                                       _mm_mul_ps(inv.c[2], _mm_set1_ps(g[2]))),
                                            inv.c[3]));
    for (int a = 0; a < 3; ++a) {
        geom::store3(directions[a].data(), inv.c[a]);
        geom::store3(steps[a].data(), _mm_mul_ps(inv.c[a], _mm_set1_ps(spacing(a, a))));
    }
#else
    const Eigen::Matrix4f inv = matrix::rigidInverse(rel).matrix();
    for (int r = 0; r < 3; ++r) origin[r] = inv(r, 0) * g[0] + inv(r, 1) * g[1] + inv(r, 2) * g[2] + inv(r, 3);
    for (int a = 0; a < 3; ++a) {
        // Column a of R^T is row a of R: the piece's axis a in the cutters' frame.
        directions[a] = Eigen::Vector3f(inv(0, a), inv(1, a), inv(2, a));
        steps[a] = directions[a] * spacing(a, a);
    }
#endif
}

template <int i, int j, int k>
void IndexRange::dexelCut(Cutter* cutter, DexelData* family, Dexel& dexel) {
    if (maxCell[i] <= minCell[i] || maxCell[j] <= minCell[j]) return;
    const std::uint64_t nj = piece->counts[j];
    const Eigen::Vector3f spacingI = spacing.col(i);
    const Eigen::Vector3f spacingJ = spacing.col(j);
    // Locals: the walk's stores into the pieces cannot then be taken as
    // changing them.
    const Eigen::Vector3f stepI = steps[i];
    const Eigen::Vector3f stepJ = steps[j];
    const Eigen::Vector3f gridOrigin = origin;
    TriangleBuffer* cells = piece->cellBuffers.get();
    const std::size_t* strides = piece->cellStrides;

    // A row of the window runs through every j-cell: each cell's stretch of
    // it is one piece, whose start is worked out from that cell's first
    // indices so that the rays' positions do not depend on the window.
    const std::size_t jCells = maxCell[j] - minCell[j];
    // Grown only: shrinking and growing again would construct the pieces anew.
    if (rowPieces.size() < jCells) rowPieces.resize(jCells);
    if (cellFlags.size() < jCells) cellFlags.resize(jCells);
    std::fill_n(cellFlags.begin(), jCells, CellFlags{});
    RowPiece* pieces = rowPieces.data();
    CellFlags* flags = cellFlags.data();
    const AxisReach* const reach = cutter->rowReach(stepJ);
    // A reach looks at the x and y of a start alone. When the rows step
    // along z only, every piece of a row starts at the same x and y bits:
    // its first ray's offsets along the row are zeros of one sign, added to
    // the same sum, and every row adds the same step. The first piece then
    // answers for all.
    const std::size_t reachPieces = stepJ[0] == 0.0f && stepJ[1] == 0.0f ? 1 : jCells;
    for (std::uint64_t ci = minCell[i]; ci < maxCell[i]; ++ci) {
        const std::uint64_t si = std::max(min[i], ci == minCell[i] ? CELL_SPACINGS * ci : CELL_SPACINGS * ci + 1);
        const std::uint64_t ei = std::min(max[i], CELL_SPACINGS * ci + CELL_POINTS);
        for (std::uint64_t cj = minCell[j]; cj < maxCell[j]; ++cj) {
            const std::uint64_t sj = std::max(min[j], cj == minCell[j] ? CELL_SPACINGS * cj : CELL_SPACINGS * cj + 1);
            const std::uint64_t ej = std::min(max[j], CELL_SPACINGS * cj + CELL_POINTS);
            RowPiece& p = pieces[cj - minCell[j]];
            p.start = gridOrigin + static_cast<float>(si) * stepI + static_cast<float>(sj) * stepJ;
            p.origin = static_cast<float>(si) * spacingI + static_cast<float>(sj) * spacingJ;
            p.rays = family + si * nj + sj;
            // A window may end before it starts (a box of negative extent):
            // its rows then hold no ray.
            p.count = ej > sj ? ej - sj : 0;
            CellFlags& f = flags[cj - minCell[j]];
            f.rows = f.lastRow = 0;
        }
        for (std::uint64_t a = si; a < ei; ++a) {
            if (reach && rowOutOfReach(*reach, pieces, reachPieces)) {
                // The cutter would change no ray of the row: it adds nothing
                // to the cells' rows and leaves no last row.
                for (std::size_t c = 0; c < jCells; ++c) {
                    flags[c].lastRow = 0;
                    nextRow(pieces[c], stepI, spacingI, nj);
                }
                continue;
            }
            cutter->cutPieces(dexel, stepJ, spacingJ, pieces, jCells);
            for (std::size_t c = 0; c < jCells; ++c) {
                const RowCut row = pieces[c].result;
                const std::uint8_t bits = (row.any ? kAny : 0) | (row.last ? kLast : 0);
                flags[c].rows |= bits;
                // Every row overwrites it: after the walk it holds the last
                // row's.
                flags[c].lastRow = bits;
                nextRow(pieces[c], stepI, spacingI, nj);
            }
        }
        // A cell changed when one of its own rays did, or a ray it shares with
        // a neighbour that walked it: the previous j-cell's last column, the
        // previous i-cell's last row, and that row's corner with the previous
        // j-cell. rowCarry hands the last row on to the next i-cell.
        // The bits are or-ed rather than tested one by one: which cells
        // changed follows the material, not a pattern a branch could learn.
        std::uint8_t previousRows = 0;
        for (std::size_t c = 0; c < jCells; ++c) {
            const std::uint8_t rows = flags[c].rows;
            const bool changedCell =
                ((rows & kAny) | static_cast<std::uint8_t>(flags[c].rowCarry) | (previousRows & kLast)) != 0;
            previousRows = rows;
            if (changedCell) {
                TriangleBuffer* cell = cells + ci * strides[i] + (minCell[j] + c) * strides[j];
                for (std::uint64_t ck = minCell[k]; ck < maxCell[k]; ++ck) cell[ck * strides[k]].dirty = true;
            }
        }
        std::uint8_t previousLast = 0;
        for (std::size_t c = 0; c < jCells; ++c) {
            const std::uint8_t last = flags[c].lastRow;
            flags[c].rowCarry = ((last & kAny) | (previousLast & kLast)) != 0;
            previousLast = last;
        }
    }
}

template void IndexRange::dexelCut<1, 2, 0>(Cutter*, DexelData*, Dexel&);
template void IndexRange::dexelCut<0, 2, 1>(Cutter*, DexelData*, Dexel&);
template void IndexRange::dexelCut<0, 1, 2>(Cutter*, DexelData*, Dexel&);

}  // namespace modifier
