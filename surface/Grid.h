#pragma once
// The per-piece workspace of the surface rebuild: for the cell being
// rebuilt, a lattice of 9 x 9 x 9 points classified inside or outside the
// material and annotated with the nearby nodes of the rays through them; the
// twelve edge node finders; and the 512 loop cells of the cell's cubes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "surface/CellWalls.h"
#include "surface/GridPoint.h"
#include "simulation/Lattice.h"
#include "surface/Loop.h"
#include "surface/NodeFinder.h"
#include "surface/SpacingLog.h"
#include "surface/SurfaceJoin.h"
#include "simulation/TriangleBuffer.h"

namespace modifier {

class Grid {
public:
    static constexpr std::size_t POINTS = CELL_LATTICE_POINTS;
    static constexpr std::size_t CELLS = 512;

    // spacing: the piece's dexel spacing. Step 1.
    explicit Grid(const Eigen::Vector3f& spacing);
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;
    ~Grid() = default;

    // Builds the triangles of the current cell (its lattice filled) into
    // `buffer`; refine chooses the refiner over plain fans for non-planar
    // loops. Ray nodes the finders move are listed in `moves` until the
    // next call.
    void createFaces(TriangleBuffer& buffer, bool refine);

    // Frees the loops of all loop cells.
    void resetCells();

    // Types every used cube and builds its loops; true when some cube kept a
    // planar loop.
    bool populateLoopCells(TriangleBuffer& buffer, LoopCell* cells, DexelNodeFiller& filler, bool refine);
    // seams: the cube's faces that lie on refined walls of the cell, on
    // which a fanned loop is refined (CellWalls).
    bool populateCell(LoopCell& cell, const GridPoint* const corners[8], TriangleBuffer& buffer,
                      DexelNodeFiller& filler, bool refine, FaceMask seams = NO_FACES);

    // Clears `inside` on every point.
    void clearInside();

    GridPoint& point(std::size_t ix, std::size_t iy, std::size_t iz) { return points[CELL_LAYER_POINTS * ix + CELL_POINTS * iy + iz]; }
    // Lattice indices of a point of this grid.
    void indexOf(const GridPoint* p, std::size_t index[3]) const;

    std::unique_ptr<NodeFinder> finders[12];
    std::unique_ptr<LoopCell[]> cells;
    std::uint64_t step = 1;  // lattice step in dexel spacings: 1, 2, 4 or 8
    GridPoint points[POINTS];
    Eigen::Vector3f cellOrigin = Eigen::Vector3f::Zero();  // lower corner of the current cell
    std::vector<NodeMove> moves;                           // of the last createFaces
    CellWalls walls;                                       // kinds of the walls between the piece's cells
    FaceMask refinedWalls = NO_FACES;                      // faces of the current cell on refined walls
    SurfaceJoin join;                                      // the piece's surface as a join of its cells
    SpacingLog spacingLog;                                 // the rebuild's lines about the spacing
};

// The lattice step a surface skip of n asks for: n when it divides 8 (1, 2,
// 4, 8), 8 for anything above 7 or below 0, else 1.
std::uint64_t skipStep(std::int64_t n);

}  // namespace modifier
