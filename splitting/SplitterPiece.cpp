/*
 * Separates from a piece the material joined to an inner point, by flooding lattice points. The
 * stages run in a fixed order: a start corner near the point, the flood that fills the check grid,
 * the spans and windows read from that grid, and the move of segments into a new piece. The grid
 * is not updated as segments leave, so all three ray families are sorted by the same answer, and
 * it must be complete before the first move. Refusals come before any ray is changed.
 */
#include "splitting/SplitterPiece.h"

#include <cmath>
#include <memory>
#include <ostream>

#include "geometry/DiagnosticLog.h"
#include "geometry/Numeric.h"

namespace modifier {

// The ray pointers are borrowed from the piece, which must outlive the splitter. If the point
// cannot be converted, pointValid stays false and split gives up at once.
SplitterPiece::SplitterPiece(WorkPiece* p, const Eigen::Vector3f& innerPoint)
    : piece(p),
      origin(p->gridOrigin),
      delta(p->m_delta),
      raysZ(p->dexelsZ.get()),
      raysX(p->dexelsX.get()),
      raysY(p->dexelsY.get()),
      nx(p->nx),
      ny(p->ny),
      nz(p->nz),
      nyz(p->ny * p->nz) {
    if (const std::optional<Eigen::Vector3f> local = innerPointInPiece(*p, innerPoint)) {
        point = *local;
        pointValid = true;
    }
}

bool SplitterPiece::isConnected(std::size_t i, std::size_t j, std::size_t k) const {
    // Heights along a ray are measured from the grid origin, so index 4 at spacing 0.5 is asked as
    // 2.0. The indices are not checked here; the caller must keep them inside the lattice.
    return raysZ[i * ny + j].isFull(static_cast<float>(k) * delta[2]) ||
           raysY[i * nz + k].isFull(static_cast<float>(j) * delta[1]) ||
           raysX[j * nz + k].isFull(static_cast<float>(i) * delta[0]);
}

std::unique_ptr<WorkPiece> SplitterPiece::split(bool) {
    if (!pointValid) return nullptr;  // already reported
    if (!findStartDexel()) {
        geom::diagnosticLog() << "Inner point is in an empty part" << std::endl;
        return nullptr;
    }
    // The trailing parentheses zero the grid, and 0 is what marks a point as not visited. It takes
    // one byte per lattice point, 8 MB for 200 points a side.
    checkGrid.reset(new unsigned char[nx * nyz]());
    queue.push_back(XYZelement{startI, startJ, startK});
    // The walk skips entries whose point is not 1, so without this the flood would end at the
    // start point.
    at(startI, startJ, startK) = 1;
    calculateCheckGrid();
    // False means that no unvisited material was found on the Z rays, so nothing would stay
    // behind.
    if (!findProfileLimits()) {
        geom::diagnosticLog() << "No piece to split" << std::endl;
        return nullptr;
    }
    return buildPiece();
}

bool SplitterPiece::findStartDexel() {
    const std::size_t n[3] = {nx, ny, nz};
    std::size_t base[3];
    if (!latticeCellOf(point, origin, delta, n, base)) return false;
    // The corners of the lattice cell that holds the point, in order; only
    // the Z ray through a corner is asked.
    for (std::size_t corner = 0; corner < 8; ++corner) {
        // The bits of corner choose the offsets: corner 5, binary 101, is (i + 1, j, k + 1).
        const std::size_t i = base[0] + ((corner >> 2) & 1);
        const std::size_t j = base[1] + ((corner >> 1) & 1);
        const std::size_t k = base[2] + (corner & 1);
        // The bounds come first because a point on the last lattice plane has upper corners
        // outside the lattice.
        if (i < nx && j < ny && k < nz && raysZ[i * ny + j].isFull(static_cast<float>(k) * delta[2])) {
            startI = i;
            startJ = j;
            startK = k;
            return true;
        }
    }
    return false;
}

// A std::list keeps its iterators valid while entries are appended. The walk ends because a point
// is queued only when it turns from 0 to 1.
void SplitterPiece::calculateCheckGrid() {
    // Entries are appended at the back while the walk goes on: breadth first.
    for (auto it = queue.begin(); it != queue.end(); ++it)
        if (at(it->i, it->j, it->k) == 1) checkDexel(*it);
}

void SplitterPiece::checkDexel(const XYZelement& e) {
    // Indices below 0 wrap past the lattice and are skipped.
    updateIndexList(e.i + 1, e.j, e.k);
    updateIndexList(e.i - 1, e.j, e.k);
    updateIndexList(e.i, e.j + 1, e.k);
    updateIndexList(e.i, e.j - 1, e.k);
    updateIndexList(e.i, e.j, e.k + 1);
    updateIndexList(e.i, e.j, e.k - 1);
}

void SplitterPiece::updateIndexList(std::size_t i, std::size_t j, std::size_t k) {
    // The range tests must stand before the grid lookup, as a wrapped index would read far outside
    // it.
    if (i >= nx || j >= ny || k >= nz || at(i, j, k) != 0) return;
    if (isConnected(i, j, k)) {
        at(i, j, k) = 1;
        queue.push_back(XYZelement{i, j, k});
    } else {
        // Recording the miss spares the three ray queries when another neighbour reaches the same
        // point.
        at(i, j, k) = 2;
    }
}

bool SplitterPiece::findProfileLimits() {
    bool remains = false;
    for (std::size_t i = 0; i < nx; ++i)
        for (std::size_t j = 0; j < ny; ++j)
            for (std::size_t k = 0; k < nz; ++k) {
                const unsigned char v = at(i, j, k);
                IndexSpan* box = nullptr;
                if (v == 1)
                    box = connected;
                else if (v == 0 && raysZ[i * ny + j].isFull(static_cast<float>(k) * delta[2]))
                    box = remaining;
                if (!box) continue;
                box[0].widen(i);
                box[1].widen(j);
                box[2].widen(k);
                if (box == remaining) remains = true;
            }
    const std::size_t n[3] = {nx, ny, nz};
    for (int a = 0; a < 3; ++a) {
        // Material can reach past the outermost lattice point it holds, so the spans gain a point
        // on each side before the window is chosen: 10..20 becomes 9..21.
        connected[a] = connected[a].grown(n[a]);
        remaining[a] = remaining[a].grown(n[a]);
        window[a] = windowAround(connected[a], n[a]);
    }
    return remains;
}

// The slots are filled in the order the new piece addresses its rays, outer axis first, so out
// must hold the window's outer count times its inner count.
void SplitterPiece::buildFamily(int axis, DexelData* rays, DexelData* out, const char* name) {
    // The family's array axes (outer, inner): X (y, z), Y (x, z), Z (x, y).
    const int oa = axis == 0 ? 1 : 0, ia = axis == 2 ? 1 : 2;
    const std::size_t n[3] = {nx, ny, nz};
    const float step = delta[axis];
    const float shift = static_cast<float>(window[axis].start) * step;
    const Eigen::Vector3f unit = axisVector(axis);
    DexelData* slot = out;
    for (std::size_t o = window[oa].start; o < window[oa].start + window[oa].count; ++o) {
        for (std::size_t in = window[ia].start; in < window[ia].start + window[ia].count; ++in, ++slot) {
            std::size_t idx[3];
            idx[oa] = o;
            idx[ia] = in;
            // Whether lattice point h along the ray lies in the part.
            auto inPart = [&](std::size_t h) {
                // h may equal n here, because a lower end past the last lattice point rounds up to
                // it.
                if (h >= n[axis]) return false;
                idx[axis] = h;
                return at(idx[0], idx[1], idx[2]) == 1;
            };
            rays[o * n[ia] + in].moveIf(
                [&](const DexelSegment& s) {
                    // The segment is judged by the first lattice point at or above its lower end:
                    // with step 0.5, 1.2 gives ceil(2.4) = 3, the point at 1.5.
                    const float first = std::ceil(s.m_lower.height / step);
                    if (!(first >= 0.0f && first <= static_cast<float>(n[axis]))) return false;
                    const auto h = static_cast<std::size_t>(first);
                    if (inPart(h)) return true;
                    // A segment from 1.2 to 1.4 misses the point at 1.5, so the point at 1.0 is
                    // tried; it counts only if the lower end lies within EPS16 of it.
                    if (!(static_cast<float>(h) * step > s.m_upper.height && h > 0 && inPart(h - 1))) return false;
                    // The division rounded the lower end past the segment's
                    // upper one: it belongs to the point below when it lies on it.
                    const bool onPoint =
                        std::fabs(s.m_lower.height - static_cast<float>(h - 1) * step) < geom::EPS16;
                    geom::diagnosticLog() << "XXXXXXXXXX " << name << "  incongruenza dexel  risolta: " << onPoint << std::endl;
                    return onPoint;
                },
                *slot);
            slot->shift(shift, unit);
        }
    }
}

void SplitterPiece::buildXDexel(DexelData* out) { buildFamily(0, raysX, out, "splitDexelX"); }
void SplitterPiece::buildYDexel(DexelData* out) { buildFamily(1, raysY, out, "splitDexelY"); }
void SplitterPiece::buildZDexel(DexelData* out) { buildFamily(2, raysZ, out, "splitDexelZ"); }

std::unique_ptr<WorkPiece> SplitterPiece::buildPiece() {
    const std::size_t counts[3] = {window[0].count, window[1].count, window[2].count};
    std::unique_ptr<WorkPiece> made = newSplitPiece(partBox(connected, *piece), counts, *piece);
    buildZDexel(made->dexelsZ.get());
    buildYDexel(made->dexelsY.get());
    buildXDexel(made->dexelsX.get());
    // This comes last because it rebases the nodes that the three builds have just put into the
    // new rays.
    settlePartSplit(*piece, *made, connected, remaining, window);
    return made;
}

}  // namespace modifier
