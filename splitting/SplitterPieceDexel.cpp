/*
 * Separates the material joined to an inner point by flooding whole segments, each ray family on
 * its own. A corner of the point's cell must be held by a segment in all three families; from
 * those segments the mark spreads to overlapping ones on neighbouring rays. The marks on the
 * piece's own segments are the record of the part: limits, windows and moves are all derived from
 * them. Queue entries point into the rays, so no ray may gain or lose segments until the floods
 * are over.
 */
#include "splitting/SplitterPieceDexel.h"

#include <cmath>
#include <memory>
#include <ostream>

#include "geometry/DiagnosticLog.h"

#include "geometry/DiagnosticLog.h"

namespace modifier {

namespace {

// The grid axes (outer, inner) of the family whose rays run along `axis`.
int outerOf(int axis) { return axis == 0 ? 1 : 0; }
// Together with outerOf this gives (y, z) for X rays, (x, z) for Y rays and (x, y) for Z rays, the
// order in which the rays are stored.
int innerOf(int axis) { return axis == 2 ? 1 : 2; }

// A height range that something may widen.
struct HeightRange {
    float least = 0.0f;
    float greatest = 0.0f;
    // Without the flag the initial zeros would count as heights, and a first range of 3 to 5 would
    // come out as 0 to 5.
    bool empty = true;
    void widen(float lo, float hi) {
        if (empty) {
            least = lo;
            greatest = hi;
            empty = false;
            return;
        }
        if (lo < least) least = lo;
        if (hi > greatest) greatest = hi;
    }
};

}  // namespace

// The ray arrays are borrowed and indexed by axis, 0 for X to 2 for Z, as are the counts, spans
// and windows. The piece must outlive the splitter.
SplitterPieceDexel::SplitterPieceDexel(WorkPiece* p, const Eigen::Vector3f& innerPoint)
    : piece(p), origin(p->gridOrigin), delta(p->m_delta) {
    rays[0] = p->dexelsX.get();
    rays[1] = p->dexelsY.get();
    rays[2] = p->dexelsZ.get();
    for (int a = 0; a < 3; ++a) n[a] = p->counts[a];
    rayCount[0] = n[1] * n[2];
    rayCount[1] = n[2] * n[0];
    rayCount[2] = n[1] * n[0];
    if (const std::optional<Eigen::Vector3f> local = innerPointInPiece(*p, innerPoint)) {
        point = *local;
        pointValid = true;
    }
}

std::size_t SplitterPieceDexel::outerCount(int axis) const { return n[outerOf(axis)]; }
std::size_t SplitterPieceDexel::innerCount(int axis) const { return n[innerOf(axis)]; }

DexelData& SplitterPieceDexel::rayAt(int axis, std::size_t outer, std::size_t inner) const {
    return rays[axis][outer * innerCount(axis) + inner];
}

void SplitterPieceDexel::markZero(DexelData& ray) {
    for (DexelSegment& s : ray) s.mark = false;
}

void SplitterPieceDexel::markZeroSegment(DexelData* family, std::size_t count) {
    for (std::size_t r = 0; r < count; ++r) markZero(family[r]);
}

void SplitterPieceDexel::clearMarks() {
    for (int a = 0; a < 3; ++a) markZeroSegment(rays[a], rayCount[a]);
}

std::unique_ptr<WorkPiece> SplitterPieceDexel::split(bool) {
    if (!pointValid) return nullptr;  // already reported
    if (!findStartDexel()) {
        geom::diagnosticLog() << "Inner point is in an empty part" << std::endl;
        return nullptr;
    }
    // The flood passes over segments that are already marked, so a leftover mark would both stop
    // it there and count as part of the material to move.
    clearMarks();
    for (int axis : {2, 1, 0}) {
        // The start segment is marked by hand because calculateCheckGrid expands only entries
        // whose segment is marked.
        start[axis]->mark = true;
        queues[axis].push_back(startEntry[axis]);
        calculateCheckGrid(axis);
        // The entries hold pointers to segments, which must not be used once buildPiece starts
        // moving them.
        queues[axis].clear();
    }
    if (!findProfileLimits()) {
        geom::diagnosticLog() << "No piece to split" << std::endl;
        // The piece stays whole, so the marks set by the floods are taken off again.
        clearMarks();
        return nullptr;
    }
    return buildPiece();
}

bool SplitterPieceDexel::findStartDexel() {
    std::size_t base[3];
    if (!latticeCellOf(point, origin, delta, n, base)) return false;
    // The corners of the lattice cell that holds the point, in order.
    for (std::size_t corner = 0; corner < 8; ++corner) {
        // Corner 6, binary 110, is (a + 1, b + 1, c).
        const std::size_t a = base[0] + ((corner >> 2) & 1);
        const std::size_t b = base[1] + ((corner >> 1) & 1);
        const std::size_t c = base[2] + (corner & 1);
        // A corner held by only one or two of the families is passed over, and the next corner is
        // tried.
        if (a < n[0] && b < n[1] && c < n[2] && findStarts(rays[2][a * n[1] + b], a, b, c)) return true;
    }
    return false;
}

bool SplitterPieceDexel::findStarts(const DexelData& zRay, std::size_t a, std::size_t b, std::size_t c) {
    std::size_t iz = 0, iy = 0, ix = 0;
    DexelSegment* sz = zRay.findAtQuote(static_cast<float>(c) * delta[2], iz);
    if (!sz) return false;
    DexelData& yRay = rays[1][a * n[2] + c];
    DexelSegment* sy = yRay.findAtQuote(static_cast<float>(b) * delta[1], iy);
    if (!sy) return false;
    DexelData& xRay = rays[0][b * n[2] + c];
    DexelSegment* sx = xRay.findAtQuote(static_cast<float>(a) * delta[0], ix);
    if (!sx) return false;
    // The members are written only after all three lookups have succeeded, so a rejected corner
    // leaves nothing half set.
    start[2] = sz;
    start[1] = sy;
    start[0] = sx;
    // The first two numbers are the ray's outer and inner index as rayAt takes them, so their
    // order differs by family. The const_cast only undoes the const of the parameter; the ray
    // comes from the non-const rays[2].
    startEntry[2] = {a, b, iz, sz, const_cast<DexelData*>(&zRay)};
    startEntry[1] = {a, c, iy, sy, &yRay};
    startEntry[0] = {b, c, ix, sx, &xRay};
    return true;
}

// Appending to a std::list leaves the iterator valid. Each segment is marked as it is queued, so
// it enters the queue once and the walk must end.
void SplitterPieceDexel::calculateCheckGrid(int axis) {
    // Entries are appended at the back while the walk goes on: breadth first.
    for (auto it = queues[axis].begin(); it != queues[axis].end(); ++it)
        if (it->segment->mark) checkDexel(axis, *it);
}

void SplitterPieceDexel::checkDexel(int axis, const SegmentElement& e) {
    const std::size_t no = outerCount(axis), ni = innerCount(axis);
    const DexelSegment& current = *e.segment;
    // Neighbours are the four adjacent rays of the same family. The edges are tested here because
    // updateIndexList uses its indices unchecked.
    if (e.outer + 1 < no) updateIndexList(axis, e.outer + 1, e.inner, current);
    if (e.outer > 0) updateIndexList(axis, e.outer - 1, e.inner, current);
    if (e.inner + 1 < ni) updateIndexList(axis, e.outer, e.inner + 1, current);
    if (e.inner > 0) updateIndexList(axis, e.outer, e.inner - 1, current);
}

// For a current segment 2..5 and a ray holding 0..1, 1.5..2, 4..7 and 8..9, the first is skipped,
// the second touches at 2 and is marked, the third overlaps and is marked, and the fourth ends the
// loop.
void SplitterPieceDexel::updateIndexList(int axis, std::size_t outer, std::size_t inner, const DexelSegment& current) {
    DexelData& ray = rayAt(axis, outer, inner);
    std::size_t position = 0;
    for (auto it = ray.begin(); it != ray.end(); ++it, ++position) {
        DexelSegment& s = *it;
        if (s.mark || s.m_upper.height < current.m_lower.height) continue;
        // Stopping here relies on the ray keeping its segments in ascending height.
        if (s.m_lower.height > current.m_upper.height) break;
        // The intervals overlap, or touch.
        s.mark = true;
        queues[axis].push_back(SegmentElement{outer, inner, position, &s, &ray});
    }
}

bool SplitterPieceDexel::findDexelLimits(int axis) {
    HeightRange part, rest;
    IndexSpan restOuter, restInner;
    for (std::size_t o = 0; o < outerCount(axis); ++o) {
        for (std::size_t i = 0; i < innerCount(axis); ++i) {
            for (const DexelSegment& s : rayAt(axis, o, i)) {
                if (s.mark) {
                    part.widen(s.m_lower.height, s.m_upper.height);
                } else {
                    rest.widen(s.m_lower.height, s.m_upper.height);
                    restOuter.widen(o);
                    restInner.widen(i);
                }
            }
        }
    }
    // The part's extent on an axis is taken only from the heights of the rays along it; the other
    // two axes get theirs from their own calls.
    if (!part.empty) connected[axis].widen(heightSpan(part.least, part.greatest, delta[axis], n[axis]));
    // What remains spans, on each axis, the heights of its own family and
    // the positions of the other families' rays that hold it; a family with
    // nothing left adds nothing.
    if (rest.empty) return false;
    remaining[axis].widen(heightSpan(rest.least, rest.greatest, delta[axis], n[axis]));
    remaining[outerOf(axis)].widen(restOuter);
    remaining[innerOf(axis)].widen(restInner);
    return true;
}

bool SplitterPieceDexel::findProfileLimits() {
    bool remains = false;
    // The call stands to the left of the || so that it runs for every family; the other way round,
    // the first family with a remainder would keep the later ones from adding their spans.
    for (int axis : {2, 1, 0}) remains = findDexelLimits(axis) || remains;
    if (!remains) return false;
    for (int a = 0; a < 3; ++a) window[a] = windowAround(connected[a], n[a]);
    return true;
}

void SplitterPieceDexel::buildDexel(int axis, DexelData* out) {
    const int oa = outerOf(axis), ia = innerOf(axis);
    // A window starting at index 8 with spacing 0.5 moves the origin by 4.0 along the ray; the
    // shift across the rays follows in settlePartSplit.
    const float shift = static_cast<float>(window[axis].start) * delta[axis];
    const Eigen::Vector3f unit = axisVector(axis);
    DexelData* slot = out;
    // Rays are visited outer axis first, so slot advances in step with the new piece's own ray
    // order.
    for (std::size_t o = window[oa].start; o < window[oa].start + window[oa].count; ++o)
        for (std::size_t i = window[ia].start; i < window[ia].start + window[ia].count; ++i)
            moveMarked(rayAt(axis, o, i), *slot++, shift, unit);
}

std::unique_ptr<WorkPiece> SplitterPieceDexel::buildPiece() {
    const std::size_t counts[3] = {window[0].count, window[1].count, window[2].count};
    // The box and counts come from the finished spans and windows, so findProfileLimits must have
    // returned true before this.
    std::unique_ptr<WorkPiece> made = newSplitPiece(partBox(connected, *piece), counts, *piece);
    // The array follows the axis numbers, so out[axis] is the family that matches rays[axis].
    DexelData* out[3] = {made->dexelsX.get(), made->dexelsY.get(), made->dexelsZ.get()};
    for (int axis : {2, 1, 0}) buildDexel(axis, out[axis]);
    settlePartSplit(*piece, *made, connected, remaining, window);
    return made;
}

}  // namespace modifier
