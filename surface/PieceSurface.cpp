// The workpiece's surface: filling the grid lattice of one cell from the
// three ray families, rebuilding the cells' triangles and concatenating them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "geometry/DiagnosticLog.h"
#include "simulation/Lattice.h"
#include "simulation/WorkPiece.h"
#include "surface/Grid.h"

namespace modifier {

namespace {

// The rebuild passes that follow ray nodes moved by the edge node finders
// end after this many rounds; one is enough unless moves chain.
constexpr int MAX_FOLLOW_UP_ROUNDS = 8;

// A ray node a cell rebuild moved: the ray (its axis and its lattice indices
// on the other two axes), the heights, and the rebuild that moved it.
struct RayMove {
    std::size_t axis;
    std::size_t line[3];  // lattice indices; the axis's own entry unused
    float from, to;
    std::uint64_t rebuild;
};

// Cell origins along one axis: 8 spacings added per cell, in single precision.
std::vector<float> cellOrigins(std::size_t cells, float spacing) {
    std::vector<float> origins(cells);
    float origin = 0.0f;
    for (std::size_t c = 0; c < cells; ++c) {
        origins[c] = origin;
        origin = origin + CELL_SPACINGS_F * spacing;
    }
    return origins;
}

// The cells whose lattice contains lattice index `index` on one axis.
void cellsHolding(std::size_t index, std::size_t cells, std::size_t out[2], std::size_t& count) {
    count = 0;
    const std::size_t n = CELL_SPACINGS;
    if (index % n == 0 && index >= n && index / n - 1 < cells) out[count++] = index / n - 1;
    if (index / n < cells) out[count++] = index / n;
}

// Whether every lattice point of a ray's column over [lo, hi] has one state:
// 1 when one segment holds the whole range, 0 when none of it is in a segment,
// -1 when a segment end lies within (or too close to tell).
int columnState(const DexelData& ray, float lo, float hi) {
    for (const DexelSegment& s : ray) {
        if (s.m_upper.height < lo) continue;
        if (s.m_lower.height > hi) return 0;
        return s.m_lower.height < lo && s.m_upper.height > hi ? 1 : -1;
    }
    return 0;
}

// The one segment of a ray, copied out of its list so that a pass over
// many cells reads the rays from one compact array: its two end heights;
// both +infinity for an empty ray, and a NaN lower end for a ray of several
// segments (or a NaN lower end), which must be read itself.
struct RaySpan {
    float lower, upper;
};

RaySpan spanOf(const DexelData& ray) {
    auto it = ray.begin();
    if (it == ray.end()) return RaySpan{INFINITY, INFINITY};
    const DexelSegment& first = *it;
    if (++it != ray.end() || std::isnan(first.m_lower.height)) return RaySpan{NAN, NAN};
    return RaySpan{first.m_lower.height, first.m_upper.height};
}

// DexelData::updateGrid for a ray of one segment or none, from its span:
// the same points, heights and nodes. `segment` is the ray's segment, null
// for an empty ray.
void fillFromSpan(const RaySpan& span, DexelSegment* segment, float start, float step, GridPoint* first,
                  std::size_t stride, std::size_t axis, std::size_t s) {
    fillRayPoints(
        segment, start, step, first, stride, axis, s, [](DexelSegment*) -> DexelSegment* { return nullptr; },
        [&span](const DexelSegment*) { return span.lower; }, [&span](const DexelSegment*) { return span.upper; });
}

// Fills the lattice of the cell at dexel indices (ix0, iy0, iz0) ray by ray:
// fill(axis, ray index, start, step, first point, stride, s) fills the
// points of one ray as DexelData::updateGrid does.
template <typename Fill>
void fillLattice(const WorkPiece& p, Grid& g, std::size_t ix0, std::size_t iy0, std::size_t iz0, Fill&& fill) {
    const std::size_t s = g.step;
    const Eigen::Vector3f l(static_cast<float>(s) * p.m_delta.x(), static_cast<float>(s) * p.m_delta.y(),
                            static_cast<float>(s) * p.m_delta.z());
    const std::size_t ny = p.ny, nz = p.nz;
    for (std::size_t ly = 0; ly <= CELL_SPACINGS; ly += s)
        for (std::size_t lz = 0; lz <= CELL_SPACINGS; lz += s)
            fill(0, (iy0 + ly) * nz + (iz0 + lz), g.cellOrigin.x(), l.x(), &g.point(0, ly, lz),
                 CELL_LAYER_POINTS * s, s);
    for (std::size_t lx = 0; lx <= CELL_SPACINGS; lx += s)
        for (std::size_t lz = 0; lz <= CELL_SPACINGS; lz += s)
            fill(1, (ix0 + lx) * nz + (iz0 + lz), g.cellOrigin.y(), l.y(), &g.point(lx, 0, lz), CELL_POINTS * s, s);
    for (std::size_t lx = 0; lx <= CELL_SPACINGS; lx += s)
        for (std::size_t ly = 0; ly <= CELL_SPACINGS; ly += s)
            fill(2, (ix0 + lx) * ny + (iy0 + ly), g.cellOrigin.z(), l.z(), &g.point(lx, ly, 0), s, s);
}

// columnState of a ray from its span; the same answer for one segment or
// none (see columnState).
int spanState(const RaySpan& span, const DexelData& ray, float lo, float hi) {
    if (std::isnan(span.lower)) return columnState(ray, lo, hi);
    if (span.upper < lo || span.lower > hi) return 0;
    return span.lower < lo && span.upper > hi ? 1 : -1;
}

// Whether every ray of the cell at dexel indices (ix0, iy0, iz0), the
// grid's cell origin set, has one and the same state over the whole cell;
// state(axis, ray index, lo, hi) is the columnState of a ray. wholeInside(lo,
// hi) may tell at once that every ray of the cell holds material over all of
// [lo[a], hi[a]] along its axis a; else the rays are read one by one.
template <typename Inside, typename State>
bool uniformCell(const WorkPiece& p, const Grid& g, std::size_t ix0, std::size_t iy0, std::size_t iz0,
                 Inside&& wholeInside, State&& stateOf) {
    // The lattice heights are accumulated in single precision: a margin of a
    // ten-thousandth of the cell keeps ends near its walls undecided.
    const std::size_t s = g.step;
    float lo[3], hi[3];
    for (std::size_t a = 0; a < 3; ++a) {
        const float length = CELL_SPACINGS_F * p.m_delta[a];
        lo[a] = g.cellOrigin[a] - 1e-4f * length;
        hi[a] = g.cellOrigin[a] + length * (1.0f + 1e-4f);
    }
    if (wholeInside(lo, hi)) return true;
    int state = -2;
    auto same = [&](std::size_t a, std::size_t index) {
        const int st = stateOf(a, index, lo[a], hi[a]);
        if (st < 0 || (state >= 0 && st != state)) return false;
        state = st;
        return true;
    };
    const std::size_t ny = p.ny, nz = p.nz;
    for (std::size_t u = 0; u <= CELL_SPACINGS; u += s)
        for (std::size_t v = 0; v <= CELL_SPACINGS; v += s)
            if (!same(0, (iy0 + u) * nz + (iz0 + v)) || !same(1, (ix0 + u) * nz + (iz0 + v)) ||
                !same(2, (ix0 + u) * ny + (iy0 + v)))
                return false;
    return true;
}

// The spans of every ray of a piece, family by family (X, Y, Z), each in ray
// index order; and per family, per block of the 9 x 9 rays that cross one
// cell's side, the highest lower end and the lowest upper end of their
// spans (a ray of several segments, or with a NaN end, counts as a lower end
// at +infinity).
class RaySpans {
public:
    explicit RaySpans(WorkPiece& p)
        : counts_{p.nx, p.ny, p.nz}, cells_{p.cellCounts[0], p.cellCounts[1], p.cellCounts[2]} {
        DexelData* families[3] = {p.dexelsX.get(), p.dexelsY.get(), p.dexelsZ.get()};
        for (std::size_t a = 0; a < 3; ++a) {
            const std::size_t size = counts_[first(a)] * counts_[second(a)];
            spans_[a].reserve(size);
            rays_[a] = families[a];
            for (std::size_t i = 0; i < size; ++i) spans_[a].push_back(spanOf(families[a][i]));
            blocks_[a].resize(cells_[first(a)] * cells_[second(a)]);
            for (std::size_t b1 = 0; b1 < cells_[first(a)]; ++b1)
                for (std::size_t b2 = 0; b2 < cells_[second(a)]; ++b2) reduce(a, b1, b2);
        }
    }

    // Copies the span of a ray again, after a rebuild moved one of its ends.
    void refresh(std::size_t axis, std::size_t index) {
        spans_[axis][index] = spanOf(rays_[axis][index]);
        const std::size_t n2 = counts_[second(axis)];
        std::size_t blocks1[2], blocks2[2], k1, k2;
        cellsHolding(index / n2, cells_[first(axis)], blocks1, k1);
        cellsHolding(index % n2, cells_[second(axis)], blocks2, k2);
        for (std::size_t i = 0; i < k1; ++i)
            for (std::size_t j = 0; j < k2; ++j) reduce(axis, blocks1[i], blocks2[j]);
    }

    int state(std::size_t axis, std::size_t index, float lo, float hi) const {
        return spanState(spans_[axis][index], rays_[axis][index], lo, hi);
    }

    // Fills the lattice points of one ray (see DexelData::updateGrid).
    void fill(std::size_t axis, std::size_t index, float start, float step, GridPoint* first, std::size_t stride,
              std::size_t s) const {
        const RaySpan& span = spans_[axis][index];
        DexelData& ray = rays_[axis][index];
        if (std::isnan(span.lower))
            ray.updateGrid(start, step, first, stride, axis, s);
        else
            fillFromSpan(span, ray.isEmpty() ? nullptr : &*ray.begin(), start, step, first, stride, axis, s);
    }

    // Whether every ray of cell c holds one segment over all of [lo[a],
    // hi[a]] along its axis a (then columnState gives 1 for each).
    bool wholeInside(const std::size_t c[3], const float lo[3], const float hi[3]) const {
        for (std::size_t a = 0; a < 3; ++a) {
            const Block& b = blocks_[a][c[first(a)] * cells_[second(a)] + c[second(a)]];
            if (!(b.highestLower < lo[a] && b.lowestUpper > hi[a])) return false;
        }
        return true;
    }

private:
    struct Block {
        float highestLower, lowestUpper;
    };

    // The lattice axes that index the rays of the family along `axis`.
    static std::size_t first(std::size_t axis) { return axis == 0 ? 1 : 0; }
    static std::size_t second(std::size_t axis) { return axis == 2 ? 1 : 2; }

    void reduce(std::size_t a, std::size_t b1, std::size_t b2) {
        const std::size_t n2 = counts_[second(a)];
        float highestLower = -INFINITY, lowestUpper = INFINITY;
        for (std::size_t u = 0; u <= CELL_SPACINGS; ++u)
            for (std::size_t v = 0; v <= CELL_SPACINGS; ++v) {
                const RaySpan& s = spans_[a][(CELL_SPACINGS * b1 + u) * n2 + CELL_SPACINGS * b2 + v];
                const bool plain = !std::isnan(s.lower) && !std::isnan(s.upper);
                highestLower = plain ? std::max(highestLower, s.lower) : INFINITY;
                lowestUpper = std::min(lowestUpper, s.upper);
                if (highestLower == INFINITY) break;
            }
        blocks_[a][b1 * cells_[second(a)] + b2] = Block{highestLower, lowestUpper};
    }

    std::size_t counts_[3];
    std::size_t cells_[3];
    std::vector<RaySpan> spans_[3];
    std::vector<Block> blocks_[3];
    DexelData* rays_[3];
};

// Whether a rebuild of `cells` cells reads the rays' spans from a compact
// copy made first: when the cells' reads of rays (3 x 81 each) come to
// twice the rays to copy.
bool spansPayOff(std::size_t cells, const WorkPiece& p) {
    return cells > 0 && cells >= 2 * p.rayCount() / (3 * CELL_LAYER_POINTS);
}

// One rebuild of a piece's surface: the cells rebuilt so far, in order, and
// the ray nodes their rebuilds moved.
class CellRebuild {
public:
    // dirty: the dirty cells, ascending (unused when refining: then every
    // cell is rebuilt).
    CellRebuild(WorkPiece& piece, Grid& grid, bool refine, const std::vector<std::size_t>& dirty)
        : piece_(piece),
          grid_(grid),
          refine_(refine),
          cells_{piece.cellCounts[0], piece.cellCounts[1], piece.cellCounts[2]},
          origins_{cellOrigins(cells_[0], piece.m_delta.x()), cellOrigins(cells_[1], piece.m_delta.y()),
                   cellOrigins(cells_[2], piece.m_delta.z())},
          dirty_(dirty) {
        // Fanned cells meet the refined cells that stay on refined walls.
        const std::uint8_t* flags = piece.cellDirty.get();
        grid_.walls.prepare(cells_, refine_, dirty, [flags](std::size_t index) { return flags[index] != 0; });
        const std::size_t rebuilding = refine_ ? piece.cellCount() : dirty.size();
        if (spansPayOff(rebuilding, piece)) spans_ = std::make_unique<RaySpans>(piece);
    }

    // The first rebuilds: every cell in index order when refining, else the
    // dirty cells; rebuild n makes the n-th of them, which `rebuilt` does
    // not list.
    void rebuildFirst() {
        listing_ = false;
        if (refine_) {
            const std::size_t count = piece_.cellCount();
            for (std::size_t index = 0; index < count; ++index) rebuildCell(index);
            unlisted_ = count;
        } else {
            for (std::size_t index : dirty_) rebuildCell(index);
            unlisted_ = dirty_.size();
        }
        listing_ = true;
    }

    // Every cell rebuilt, ascending and each once (without refining).
    std::vector<std::size_t> changedCells() {
        std::sort(rebuilt.begin(), rebuilt.end());
        std::vector<std::size_t> changed;
        changed.reserve(dirty_.size() + rebuilt.size());
        std::set_union(dirty_.begin(), dirty_.end(), rebuilt.begin(), rebuilt.end(), std::back_inserter(changed));
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        return changed;
    }

    // Rebuilds the cell with index `index`.
    void rebuildCell(std::size_t index) {
        const std::size_t cell[3] = {index / piece_.cellStrides[0], (index / piece_.cellStrides[1]) % cells_[1],
                                     index % cells_[2]};
        rebuildCell(cell);
    }

    std::size_t cellIndex(const std::size_t c[3]) const {
        return c[0] * piece_.cellStrides[0] + c[1] * piece_.cellStrides[1] + c[2];
    }

    // Rebuilds the triangles of cell c and records the ray nodes it moved.
    void rebuildCell(const std::size_t c[3]) {
        const std::size_t index = cellIndex(c);
        TriangleBuffer& buffer = piece_.cellBuffers[index];
        buffer.clear();
        grid_.cellOrigin = Eigen::Vector3f(origins_[0][c[0]], origins_[1][c[1]], origins_[2][c[2]]);
        ++made_;
        if (listing_) rebuilt.push_back(index);
        if (withoutSurface(CELL_SPACINGS * c[0], CELL_SPACINGS * c[1], CELL_SPACINGS * c[2])) {
            // Every lattice point has one state: no cube has a loop.
            return;
        }
        grid_.clearInside();
        if (spans_) {
            const RaySpans& spans = *spans_;
            fillLattice(piece_, grid_, CELL_SPACINGS * c[0], CELL_SPACINGS * c[1], CELL_SPACINGS * c[2],
                        [&spans](std::size_t a, std::size_t index, float start, float step, GridPoint* first,
                                 std::size_t stride, std::size_t s) {
                            spans.fill(a, index, start, step, first, stride, s);
                        });
        } else {
            piece_.updateGrid(&grid_, CELL_SPACINGS * c[0], CELL_SPACINGS * c[1], CELL_SPACINGS * c[2]);
        }
        grid_.refinedWalls = refine_ ? NO_FACES : grid_.walls.refinedFaces(c);
        grid_.createFaces(buffer, refine_);
        for (const NodeMove& m : grid_.moves) {
            RayMove move{m.axis, {0, 0, 0}, m.from, m.to, made_};
            std::size_t local[3];
            grid_.indexOf(m.corner, local);
            for (std::size_t a = 0; a < 3; ++a) move.line[a] = CELL_SPACINGS * c[a] + local[a];
            moves.push_back(move);
            if (spans_) spans_->refresh(move.axis, rayIndex(move));
        }
    }

    // When a rebuild moves a ray node, the cells reading that ray that were
    // rebuilt before the move (or not at all) no longer agree with it: their
    // indices, ascending and each once. The moves are used up.
    std::vector<std::size_t> cellsToRevisit() {
        // The last rebuild that made each cell, 0 for none: a map for a few
        // listed cells, a table when many were listed.
        const bool many = rebuilt.size() >= piece_.cellCount() / 8;
        std::unordered_map<std::size_t, std::uint64_t> builtBy;
        std::vector<std::uint64_t> builtTable(many ? piece_.cellCount() : 0, 0);
        for (std::size_t n = 0; n < rebuilt.size(); ++n) {
            const std::uint64_t number = unlisted_ + n + 1;
            if (many)
                builtTable[rebuilt[n]] = number;
            else
                builtBy[rebuilt[n]] = number;
        }
        auto lastBuilt = [&](std::size_t index) {
            const std::uint64_t first = firstRebuild(index);
            if (many) return std::max(builtTable[index], first);
            const auto it = builtBy.find(index);
            return it == builtBy.end() ? first : it->second;
        };
        const Eigen::Vector3f& delta = piece_.m_delta;
        std::vector<std::size_t> again;
        for (const RayMove& m : moves) {
            const std::size_t a = m.axis;
            const std::size_t a1 = a == 0 ? 1 : 0;
            const std::size_t a2 = a == 2 ? 1 : 2;
            std::size_t first[2], second[2], n1, n2;
            cellsHolding(m.line[a1], cells_[a1], first, n1);
            cellsHolding(m.line[a2], cells_[a2], second, n2);
            // Along the ray, the cells whose points lie within a lattice step
            // of the node's old or new place.
            const float reach = static_cast<float>(grid_.step) * delta[a];
            const float cellLength = CELL_SPACINGS_F * delta[a];
            const float lo = std::min(m.from, m.to) - reach;
            const float hi = std::max(m.from, m.to) + reach;
            const double k0 = std::floor(static_cast<double>(lo) / cellLength) - 1.0;
            const double k1 = std::floor(static_cast<double>(hi) / cellLength) + 1.0;
            if (!(k0 <= k1)) continue;
            const std::size_t kBegin = k0 < 0.0 ? 0 : static_cast<std::size_t>(std::min(k0, double(cells_[a])));
            const std::size_t kEnd = k1 < 0.0 ? 0 : static_cast<std::size_t>(std::min(k1 + 1.0, double(cells_[a])));
            for (std::size_t i = 0; i < n1; ++i)
                for (std::size_t j = 0; j < n2; ++j)
                    for (std::size_t k = kBegin; k < kEnd; ++k) {
                        std::size_t cell[3];
                        cell[a1] = first[i];
                        cell[a2] = second[j];
                        cell[a] = k;
                        if (lastBuilt(cellIndex(cell)) <= m.rebuild) again.push_back(cellIndex(cell));
                    }
        }
        moves.clear();
        std::sort(again.begin(), again.end());
        again.erase(std::unique(again.begin(), again.end()), again.end());
        return again;
    }

    // Cell indices in rebuild order after the first `unlisted_` rebuilds
    // (those of rebuildFirst): rebuild unlisted_ + n made rebuilt[n - 1].
    std::vector<std::size_t> rebuilt;
    std::vector<RayMove> moves;

private:
    // The index of a moved ray in its family.
    std::size_t rayIndex(const RayMove& m) const {
        switch (m.axis) {
            case 0: return m.line[1] * piece_.nz + m.line[2];
            case 1: return m.line[0] * piece_.nz + m.line[2];
            default: return m.line[0] * piece_.ny + m.line[1];
        }
    }

    // cellWithoutSurface, read from the spans when there are any.
    bool withoutSurface(std::size_t ix0, std::size_t iy0, std::size_t iz0) const {
        if (!spans_) return piece_.cellWithoutSurface(grid_, ix0, iy0, iz0);
        const RaySpans& spans = *spans_;
        const std::size_t cell[3] = {ix0 / CELL_SPACINGS, iy0 / CELL_SPACINGS, iz0 / CELL_SPACINGS};
        return uniformCell(
            piece_, grid_, ix0, iy0, iz0,
            [&](const float lo[3], const float hi[3]) { return spans.wholeInside(cell, lo, hi); },
            [&spans](std::size_t a, std::size_t index, float lo, float hi) { return spans.state(a, index, lo, hi); });
    }

    // The number of the first rebuild that made a cell, 0 for none.
    std::uint64_t firstRebuild(std::size_t index) const {
        if (index >= piece_.cellCount() || unlisted_ == 0) return 0;
        if (refine_) return index + 1;
        const auto it = std::lower_bound(dirty_.begin(), dirty_.end(), index);
        return it != dirty_.end() && *it == index ? std::uint64_t(it - dirty_.begin()) + 1 : 0;
    }

    WorkPiece& piece_;
    Grid& grid_;
    bool refine_;
    std::size_t cells_[3];
    std::vector<float> origins_[3];
    std::uint64_t made_ = 0;      // rebuilds so far
    const std::vector<std::size_t>& dirty_;
    std::uint64_t unlisted_ = 0;  // the first rebuilds (rebuildFirst)
    bool listing_ = true;         // whether rebuilds are listed in `rebuilt`
    // The rays' spans, kept up with the ray ends the rebuilt cells move;
    // none for a rebuild of few cells.
    std::unique_ptr<RaySpans> spans_;
};

// visit(index) for each dirty cell of a piece, ascending.
template <typename Visit>
void forEachDirty(const WorkPiece& piece, Visit&& visit) {
    const std::uint8_t* flags = piece.cellDirty.get();
    const std::size_t n = piece.cellCount();
    std::size_t i = 0;
    // Eight flags at a time: most cells are clean.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, flags + i, sizeof word);
        if (word == 0) continue;
        for (std::size_t k = i; k < i + 8; ++k)
            if (flags[k]) visit(k);
    }
    for (; i < n; ++i)
        if (flags[i]) visit(i);
}

// The dirty cells of a piece, ascending.
std::vector<std::size_t> dirtyCells(const WorkPiece& piece) {
    std::size_t count = 0;
    forEachDirty(piece, [&count](std::size_t) { ++count; });
    std::vector<std::size_t> dirty;
    dirty.reserve(count);
    forEachDirty(piece, [&dirty](std::size_t index) { dirty.push_back(index); });
    return dirty;
}

}  // namespace

Grid& WorkPiece::surfaceGrid() {
    if (!grid) grid = std::unique_ptr<Grid, void (*)(Grid*)>(new Grid(savedDelta), [](Grid* g) { delete g; });
    return *grid;
}

bool WorkPiece::cellWithoutSurface(const Grid& g, std::size_t ix0, std::size_t iy0, std::size_t iz0) const {
    const DexelData* families[3] = {dexelsX.get(), dexelsY.get(), dexelsZ.get()};
    return uniformCell(
        *this, g, ix0, iy0, iz0, [](const float*, const float*) { return false; },
        [&families](std::size_t a, std::size_t index, float lo, float hi) {
            return columnState(families[a][index], lo, hi);
        });
}

void WorkPiece::updateGrid(Grid* g, std::size_t ix0, std::size_t iy0, std::size_t iz0) {
    DexelData* families[3] = {dexelsX.get(), dexelsY.get(), dexelsZ.get()};
    fillLattice(*this, *g, ix0, iy0, iz0,
                [&families](std::size_t a, std::size_t index, float start, float step, GridPoint* first,
                            std::size_t stride, std::size_t s) {
                    families[a][index].updateGrid(start, step, first, stride, a, s);
                });
}

void WorkPiece::createGridFaces(bool all) {
    m_delta.x() = savedDelta.x();
    Grid& g = surfaceGrid();
#ifndef _WIN32
    g.spacingLog.write(geom::diagnosticLog(), m_delta);
#endif
    const std::size_t count = cellCount();
    try {
        const std::vector<std::size_t> dirty = all ? std::vector<std::size_t>() : dirtyCells(*this);
        CellRebuild rebuild(*this, g, all, dirty);
        rebuild.rebuildFirst();
        if (all) {
            std::fill_n(cellDirty.get(), count, std::uint8_t(0));
        } else {
            for (std::size_t index : dirty) cellDirty[index] = 0;
        }

        for (int round = 0; !rebuild.moves.empty() && round < MAX_FOLLOW_UP_ROUNDS; ++round)
            for (std::size_t index : rebuild.cellsToRevisit()) rebuild.rebuildCell(index);

        // The surface: every cell's triangles end to end, patched where cells
        // were rebuilt.
        if (all) {
            g.join.joinAll(surface, cellBuffers.get(), count);
        } else {
            g.join.update(surface, cellBuffers.get(), count, rebuild.changedCells());
        }
    } catch (...) {
        // Cells may have been rebuilt that the surface does not show.
        g.join.forget();
        throw;
    }
#ifndef _WIN32
    geom::diagnosticLog() << "----------------" << std::endl;
#endif
}

std::size_t WorkPiece::getTriangleCount() const {
    std::size_t count = 0;
    for (std::size_t i = 0, n = cellCount(); i < n; ++i) count += cellBuffers[i].vertices.size() / 9;
    return count;
}

}  // namespace modifier
