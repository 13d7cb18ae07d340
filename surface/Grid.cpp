/*
 * Turns the classified lattice of one cell into triangles. The caller fills the points first;
 * createFaces then frees the old loops, types each cube at the current step and builds its loops
 * from the finders' nodes. Non-planar loops go to the buffer at once, while planar ones wait in
 * the loop cells for mergeFaces, which joins them into larger faces. Loops hold plain pointers to
 * nodes, so the filler must outlive the merge.
 */
#include "surface/Grid.h"

#include "simulation/DexelData.h"
#include "simulation/Lattice.h"
#include "surface/GridCell.h"

namespace modifier {

namespace {

// The faces of the cube at lattice position (x, y, z), `s` wide, that lie
// on the cell's walls.
FaceMask wallFaces(std::size_t x, std::size_t y, std::size_t z, std::size_t s) {
    // With s = 2, a cube at x = 6 reaches 8 and gets face 3; with s = 8 the only cube gets all six
    // faces.
    const std::size_t at[3] = {x, y, z};
    FaceMask faces = NO_FACES;
    for (std::size_t a = 0; a < 3; ++a) {
        if (at[a] == 0) faces |= FaceMask(1u << a);
        if (at[a] + s >= 8) faces |= FaceMask(1u << (3 + a));
    }
    return faces;
}

}  // namespace

Grid::Grid(const Eigen::Vector3f& spacing) : cells(new LoopCell[CELLS]) { makeNodeFinders(spacing, finders); }

void Grid::createFaces(TriangleBuffer& buffer, bool refine) {
    resetCells();
    DexelNodeFiller filler;
    if (populateLoopCells(buffer, cells.get(), filler, refine)) mergeFaces(buffer, cells.get(), step, refine);
    moves = filler.moves();
    // The nodes the finders made die with the filler, now that every
    // triangle of the cell has been appended.
}

std::uint64_t skipStep(std::int64_t n) {
    // The cast turns negative values into huge ones, so -1 gives 8 like anything above 7; 0, 3, 5,
    // 6 and 7 give 1.
    const std::uint64_t u = static_cast<std::uint64_t>(n);
    if (u > 7) return 8;
    if (u == 1 || u == 2 || u == 4) return u;
    return 1;
}

void Grid::resetCells() {
    for (std::size_t i = 0; i < CELLS; ++i) cells[i].reset();
}

void Grid::clearInside() {
    for (GridPoint& p : points) p.inside = false;
}

void Grid::indexOf(const GridPoint* p, std::size_t index[3]) const {
    // Undoes the indexing of point(): offset 100 is 81 + 2 * 9 + 1, point (1, 2, 1).
    const std::size_t i = static_cast<std::size_t>(p - points);
    index[0] = i / CELL_LAYER_POINTS;
    index[1] = (i / CELL_POINTS) % CELL_POINTS;
    index[2] = i % CELL_POINTS;
}

bool Grid::populateLoopCells(TriangleBuffer& buffer, LoopCell* loopCells, DexelNodeFiller& filler, bool refine) {
    const std::size_t s = step;
    std::size_t offset[8];  // of corner k from corner 0, in points
    for (std::size_t k = 0; k < 8; ++k) offset[k] = CELL_LAYER_POINTS * s * (k & 1) + CELL_POINTS * s * ((k >> 1) & 1) + s * ((k >> 2) & 1);
    // The inside flags of each column of points along z, bit z for point z.
    std::uint32_t columns[CELL_LAYER_POINTS];
    for (std::size_t c = 0; c < CELL_LAYER_POINTS; ++c) {
        std::uint32_t bits = 0;
        for (std::size_t z = 0; z < CELL_POINTS; ++z)
            if (points[CELL_POINTS * c + z].inside) bits |= 1u << z;
        columns[c] = bits;
    }
    bool kept = false;
    for (std::size_t x = 0; x <= 7; x += s) {
        for (std::size_t y = 0; y <= 7; y += s) {
            // The four columns through the cubes' corners.
            const std::uint32_t c00 = columns[CELL_POINTS * x + y], c10 = columns[CELL_POINTS * (x + s) + y];
            const std::uint32_t c01 = columns[CELL_POINTS * x + y + s], c11 = columns[CELL_POINTS * (x + s) + y + s];
            for (std::size_t z = 0; z <= 7; z += s) {
                const GridPoint* first = &points[CELL_LAYER_POINTS * x + CELL_POINTS * y + z];
                LoopCell& cell = loopCells[64 * x + 8 * y + z];
                // The bounds are set before the early skip because merging reads them for cubes
                // without loops too.
                cell.min = first->position;
                cell.max = first[offset[7]].position;
                // Cubes wholly inside or outside have no loop: skip them early.
                const std::uint32_t ends = (1u << z) | (1u << (z + s));
                // Two bits per column cover the cube's eight corners: in is 0 when none is inside,
                // all equals ends when every one is.
                const std::uint32_t in = (c00 & ends) | (c10 & ends) | (c01 & ends) | (c11 & ends);
                const std::uint32_t all = c00 & c10 & c01 & c11 & ends;
                if (in == 0 || all == ends) continue;
                const GridPoint* corners[8];
                for (std::size_t k = 0; k < 8; ++k) corners[k] = first + offset[k];
                // The call stands before kept in the ||, or short-circuiting would skip cubes once
                // one planar loop was found.
                kept = populateCell(cell, corners, buffer, filler, refine, refinedWalls & wallFaces(x, y, z, s)) ||
                       kept;
            }
        }
    }
    return kept;
}

bool Grid::populateCell(LoopCell& cell, const GridPoint* const corners[8], TriangleBuffer& buffer,
                        DexelNodeFiller& filler, bool refine, FaceMask seams) {
    std::uint64_t type = 0;
    for (std::size_t k = 0; k < 8; ++k)
        if (corners[k]->inside) type += GridCell::point_mask[k];
    // Type 255 has no row in loops_map, so it must not reach the lookup.
    if (type == 0 || type == 255) return false;

    bool kept = false;
    const std::uint64_t* row = loops_map[type];
    for (std::size_t i = 0; row[i] != ROW_END; ++i) {
        Loop loop;
        const DexelNode* reference = nullptr;
        bool planar = true;
        std::size_t n = 0;
        // Stops on LOOP_END, which the outer ++i then steps over to the next loop or ROW_END.
        for (; row[i] != LOOP_END; ++i) {
            const std::uint64_t e = row[i];
            const DexelNode* node = finders[e]->findNode(corners, filler);
            loop.nodes[e] = node;
            loop.edges[n++] = e;
            if (!reference) {
                reference = node;
            } else if (planar) {
                // Each node's tangent plane is compared with the first node's, and one mismatch
                // makes the whole loop non-planar.
                planar = coplanar(node->normal, node->d, reference->normal, reference->d);
            }
        }
        loop.edges[n] = LOOP_END;
        if (planar && reference) {
            loop.plane << reference->normal, reference->d;
            cell.loops.push_back(std::make_unique<Loop>(loop));
            kept = true;
        } else {
            loop.createFaces(buffer, cell.min, cell.max, refine, seams);
        }
    }
    return kept;
}

}  // namespace modifier
