#pragma once
// The tri-dexel workpiece: three families of parallel rays on a common
// lattice, one family per axis of the piece's own frame, each ray holding
// the material segments it crosses.
//
// Lattice point (ix, iy, iz) lies at gridOrigin + (ix*dx, iy*dy, iz*dz). Ray
// indices: X family iy*nz + iz, Y family ix*nz + iz, Z family ix*ny + iy.
// Rays with a lattice index 0 or n-1 are rim rays and stay empty. The
// lattice is divided into cells of 8 spacings per axis, cell (i, j, k) at
// index i*cy*cz + j*cz + k, each with its own triangle buffer.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <Eigen/Core>

#include "geometry/JOBB.h"
#include "geometry/Transform.h"
#include "simulation/ColorId.h"
#include "simulation/DexelData.h"
#include "simulation/IndexRange.h"
#include "simulation/WorkItem.h"
#include "simulation/TriangleBuffer.h"

namespace parametric {
class JParametric;
}

namespace modifier {

class Cutter;
class Grid;

class WorkPiece : public WorkItem {
public:
    // A stock piece of the shape, sized from the requested spacing per axis
    // (see adjustSize). Null, with a diagnostic line, when the sizes are not
    // usable, no tool can shape the stock, or memory runs out.
    static std::unique_ptr<WorkPiece> build(const parametric::JParametric* shape, const Eigen::Vector3f& spacing);

    // The piece `build` fills: default work-item state with `box`, grid
    // origin from the box and the counts; no rays and no cells yet.
    WorkPiece(const matrix::JOBB& box, std::size_t nx, std::size_t ny, std::size_t nz,
              const Eigen::Vector3f& spacing);
    // A piece made by a splitter: takes over the three ray arrays (sized and
    // indexed for the counts).
    WorkPiece(const matrix::JOBB& box, std::unique_ptr<DexelData[]> x, std::unique_ptr<DexelData[]> y,
              std::unique_ptr<DexelData[]> z, std::size_t nx, std::size_t ny, std::size_t nz,
              const Eigen::Vector3f& spacing, const Eigen::Vector3f& origin);
    ~WorkPiece() override;

    // Removes from every ray the material the cutters find inside a tool
    // volume. `box` bounds the volume in the piece's frame; rel is the pose
    // of the cutters' frame in the piece's frame; cutters[0..2] cut the X, Y
    // and Z families; new faces get `color`.
    void cut(const matrix::JOBB& box, Cutter* const cutters[3], ColorId color, const matrix::Transform& rel);

    // Shrinks the lattice to the given counts (none larger than now),
    // keeping the rays with the low indices; new cells, all dirty; the box
    // becomes the lattice box. False, changing nothing, for larger counts.
    bool resizeOriginalPiece(std::size_t nx, std::size_t ny, std::size_t nz);

    // The colour id, also written into every cell buffer.
    void setColor(const geom::Color& c) override;

    // Estimated bytes held by the piece.
    std::size_t getMemoryUsage() const;
    static std::size_t getMemoryUsage(const DexelData* begin, const DexelData* end);

    // Inverts every inner ray of the three families.
    void inverterPiece();

    // Allocate the three families for the counts and give every inner ray
    // one segment: the box's span (0.95 spacing inside the lattice at both
    // ends), or the whole lattice span for a stock a tool will shape.
    void initDexelsBox(std::size_t nx, std::size_t ny, std::size_t nz);
    void initDexelsShaper(std::size_t nx, std::size_t ny, std::size_t nz);

    // Flags every cell buffer dirty.
    void setDirty();

    // The surface (defined with the surface code). updateGrid fills the
    // grid's lattice for the cell whose lower corner has the dexel indices
    // (ix0, iy0, iz0); surfaceGrid is the grid, made with the spacing as
    // made on first use; createGridFaces rebuilds the dirty cells (every cell,
    // refined, when `all`) and the concatenated surface; render draws it
    // (OpenGL, caller's context); getTriangleCount counts the cells'
    // triangles.
    void updateGrid(Grid* grid, std::size_t ix0, std::size_t iy0, std::size_t iz0);
    // Whether the rays of the cell at (ix0, iy0, iz0), the grid's cell origin
    // set, agree on one state over the whole cell: then no surface crosses it.
    bool cellWithoutSurface(const Grid& grid, std::size_t ix0, std::size_t iy0, std::size_t iz0) const;
    Grid& surfaceGrid();
    void createGridFaces(bool all);
    void render() const;
    std::size_t getTriangleCount() const;

    // Diagnostic drawers (OpenGL immediate mode, caller's context).
    void debug(std::size_t x0, std::size_t x1, std::size_t y0, std::size_t y1, std::size_t z0, std::size_t z1) const;
    void debug() const;
    void outOBB() const;

    std::size_t rayCount() const { return ny * nz + nx * nz + nx * ny; }
    std::size_t cellCount() const { return cellCounts[0] * cellCounts[1] * cellCounts[2]; }

    Eigen::Vector3f m_delta;     // spacing (dx, dy, dz)
    Eigen::Vector3f gridOrigin;  // lattice point (0, 0, 0) in the piece's frame
    std::unique_ptr<DexelData[]> dexelsX;
    std::unique_ptr<DexelData[]> dexelsY;
    std::unique_ptr<DexelData[]> dexelsZ;
    std::size_t nx, ny, nz;  // lattice points per axis
    // One byte per cell, 1 when the cell is dirty: the cell buffers keep their
    // dirty flags here.
    std::unique_ptr<std::uint8_t[]> cellDirty;
    std::unique_ptr<TriangleBuffer[]> cellBuffers;
    TriangleBuffer surface;  // every cell's triangles end to end
    std::size_t cellStrides[3] = {0, 0, 0};
    std::size_t counts[3];   // (nx, ny, nz) by axis
    std::size_t cellCounts[3] = {0, 0, 0};
    bool toolColorsEnabled = true;
    IndexRange indexRange;
    // The surface lattice of one cell (its grid points, edge node finders
    // and loop cells); its step is the surface skip. The surface code makes
    // it on first use (surfaceGrid) and gives it its deleter.
    std::unique_ptr<Grid, void (*)(Grid*)> grid{nullptr, nullptr};
    Eigen::Vector3f savedDelta;  // the spacing as made; the surface rebuild restores m_delta from it

private:
    void createCells(std::size_t cx, std::size_t cy, std::size_t cz);
    // Takes over cx*cy*cz new cell buffers and their dirty flags, giving the
    // cells the piece's colour.
    void adoptCells(std::unique_ptr<TriangleBuffer[]> cells, std::unique_ptr<std::uint8_t[]> dirty, std::size_t cx,
                    std::size_t cy, std::size_t cz) noexcept;
    void allocateFamilies(std::size_t nx, std::size_t ny, std::size_t nz);
    void initDexels(std::size_t nx, std::size_t ny, std::size_t nz, float margin);
    // visit(ray, axis) for every ray that is not a rim ray of a lattice of
    // n[0] x n[1] x n[2] points: X, Y, then Z family, each by increasing index.
    template <typename Visit>
    void forEachInnerRay(const std::size_t n[3], Visit visit);
};

// Lattice points along one axis of the given length: n cells of 8 spacings
// that cover the length plus 0.95 spacing at each end, with the spacing
// adjusted to fit (written back). 0, changing nothing, when the length or
// the spacing is not finite and positive or the count is out of reach.
std::size_t adjustSize(float length, float& spacing, std::size_t& cells);

// Normalises n and emits the GL vertices p and p + 2n into a batch of lines.
void drawNormal(float x, float y, float z, Eigen::Vector3f& n);

// A surface node of `ray` between heights a < b whose ends are inside
// (insideA, insideB) or not: the ray's node below b (insideA) or above a
// (insideB) when it lies between them, else one placed a twentieth of the
// step inside, with `normal` (turned for insideB) when the ray has none.
// False when the flags are equal.
bool getNode(DexelNode& node, const DexelData& ray, float a, float b, bool insideA, bool insideB,
             const Eigen::Vector3f& normal);

// A new array of rows*columns rays; element r*columns + c takes over the
// segments of rays[r*(columns + skip) + c]. The caller releases the old array.
std::unique_ptr<DexelData[]> resizeDexel(DexelData* rays, std::size_t rows, std::size_t columns, std::size_t skip);

}  // namespace modifier
