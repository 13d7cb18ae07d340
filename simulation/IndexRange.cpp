#include "simulation/IndexRange.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "simulation/Lattice.h"
#include "simulation/tools/Cutter.h"
#include "simulation/DexelData.h"
#include "simulation/RigidTransform.h"
#include "simulation/WorkPiece.h"

namespace modifier {

namespace {

// First lattice index of a window from floor(lower / spacing): at least 1,
// at most n - 1. Clamped while still a float, so no conversion overflows.
std::uint64_t windowStart(float f, std::uint64_t n) {
    if (f <= 0.0f) return 1;
    if (static_cast<double>(f) >= static_cast<double>(n - 1)) return n - 1;
    return static_cast<std::uint64_t>(f);
}

// End (exclusive) of a window from ceil(upper / spacing), clamped the same way.
std::uint64_t windowEnd(float f, std::uint64_t n) {
    if (static_cast<double>(f) > static_cast<double>(n - 1)) return n - 1;
    if (f > 0.0f) return static_cast<std::uint64_t>(f);
    return 1;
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
        const float lo = std::floor((c - w) / d);
        const float hi = std::ceil((c + w) / d);
        if (std::isnan(lo) || std::isnan(hi)) {
            finite = false;
            min[a] = max[a] = 1;
        } else {
            min[a] = windowStart(lo, n);
            max[a] = windowEnd(hi, n);
        }
        minCell[a] = min[a] / CELL_SPACINGS;
        maxCell[a] = static_cast<std::uint64_t>(std::ceil(static_cast<float>(max[a]) * CELLS_PER_SPACING));
    }
    return finite;
}

void IndexRange::updateOriginAndDelta(const matrix::Transform& rel) {
    const Eigen::Matrix4f inv = matrix::rigidInverse(rel).matrix();
    const Eigen::Vector3f& g = piece->gridOrigin;
    for (int r = 0; r < 3; ++r) origin[r] = inv(r, 0) * g[0] + inv(r, 1) * g[1] + inv(r, 2) * g[2] + inv(r, 3);
    for (int a = 0; a < 3; ++a) {
        // Column a of R^T is row a of R: the piece's axis a in the cutters' frame.
        directions[a] = Eigen::Vector3f(inv(0, a), inv(1, a), inv(2, a));
        steps[a] = directions[a] * spacing(a, a);
    }
}

template <int i, int j, int k>
void IndexRange::dexelCut(Cutter* cutter, DexelData* family, Dexel& dexel) {
    if (maxCell[i] <= minCell[i] || maxCell[j] <= minCell[j]) return;
    const std::uint64_t nj = piece->counts[j];
    const Eigen::Vector3f spacingI = spacing.col(i);
    const Eigen::Vector3f spacingJ = spacing.col(j);
    TriangleBuffer* cells = piece->cellBuffers.get();
    const std::size_t* strides = piece->cellStrides;

    // Whether a ray on the last row of the previous i-cell changed, per j-cell;
    // on the stack for the usual windows.
    const std::size_t jCells = maxCell[j] - minCell[j];
    char localCarry[64];
    std::vector<char> heapCarry;
    char* rowCarry = localCarry;
    if (jCells > sizeof localCarry) {
        heapCarry.assign(jCells, 0);
        rowCarry = heapCarry.data();
    } else {
        std::fill(localCarry, localCarry + jCells, 0);
    }
    for (std::uint64_t ci = minCell[i]; ci < maxCell[i]; ++ci) {
        const std::uint64_t si = std::max(min[i], ci == minCell[i] ? CELL_SPACINGS * ci : CELL_SPACINGS * ci + 1);
        const std::uint64_t ei = std::min(max[i], CELL_SPACINGS * ci + CELL_POINTS);
        bool columnCarry = false;
        // Whether the ray at the last row and column of the previous j-cell
        // changed: that ray is the corner shared with the next i-cell of the
        // next j-cell, which the row carry of this j-cell hands on.
        bool cornerCarry = false;
        for (std::uint64_t cj = minCell[j]; cj < maxCell[j]; ++cj) {
            const std::uint64_t sj = std::max(min[j], cj == minCell[j] ? CELL_SPACINGS * cj : CELL_SPACINGS * cj + 1);
            const std::uint64_t ej = std::min(max[j], CELL_SPACINGS * cj + CELL_POINTS);
            char& rowFlag = rowCarry[cj - minCell[j]];
            bool changedCell = columnCarry || rowFlag;
            rowFlag = cornerCarry;
            columnCarry = false;
            cornerCarry = false;

            // A window may end before it starts (a box of negative extent):
            // its rows then hold no ray.
            const std::size_t rowLength = ej > sj ? ej - sj : 0;
            Eigen::Vector3f rowPoint =
                origin + static_cast<float>(si) * steps[i] + static_cast<float>(sj) * steps[j];
            Eigen::Vector3f rowOrigin = static_cast<float>(si) * spacingI + static_cast<float>(sj) * spacingJ;
            for (std::uint64_t a = si; a < ei; ++a) {
                dexel.origin = rowOrigin;
                const RowCut row = cutter->cutRow(dexel, rowPoint, steps[j], spacingJ, family + a * nj + sj, rowLength);
                columnCarry = columnCarry || row.last;
                if (a == ei - 1) {
                    rowFlag = rowFlag || row.any;
                    cornerCarry = cornerCarry || row.last;
                }
                changedCell = changedCell || row.any;
                rowPoint += steps[i];
                rowOrigin += spacingI;
            }
            if (changedCell) {
                TriangleBuffer* cell = cells + ci * strides[i] + cj * strides[j];
                for (std::uint64_t ck = minCell[k]; ck < maxCell[k]; ++ck) cell[ck * strides[k]].dirty = true;
            }
        }
    }
}

template void IndexRange::dexelCut<1, 2, 0>(Cutter*, DexelData*, Dexel&);
template void IndexRange::dexelCut<0, 2, 1>(Cutter*, DexelData*, Dexel&);
template void IndexRange::dexelCut<0, 1, 2>(Cutter*, DexelData*, Dexel&);

}  // namespace modifier
