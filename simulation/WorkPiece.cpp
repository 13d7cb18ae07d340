/*
 * Models a stock as three families of parallel rays on a lattice, with surface cells laid over it,
 * and cuts tools out of it. build fits the lattice to the shape, then fills the rays as a box or
 * by cutting the shape from a full lattice and inverting the result. A cut narrows the work to a
 * window held in indexRange, which walks the families and flags changed cells dirty. Counts, ray
 * arrays, cell arrays and strides describe one lattice and must change together.
 */
#include "simulation/WorkPiece.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <new>
#include <utility>

#include "geometry/DiagnosticLog.h"
#include "geometry/JParametric.h"
#include "simulation/Lattice.h"
#include "simulation/Tolerances.h"
#include "simulation/tools/Cutter.h"
#include "simulation/tools/ShapeKinds.h"
#include "simulation/tools/Tool.h"

namespace modifier {

namespace {

// Beyond this many cells per axis a lattice is out of reach anyway; the
// bound keeps 8*n + 1 and the float count exact.
constexpr float kMaxCellsPerAxis = 1099511627776.0f;  // 2^40

// A new array of n default-constructed elements. The nothrow form turns an
// impossible size into a null result (no undefined size arithmetic), which
// becomes std::bad_alloc like any other failed allocation.
template <typename T>
std::unique_ptr<T[]> newArray(std::size_t n) {
    // Elements of a plain type such as uint8_t start indeterminate; keepIn, called from
    // adoptCells, writes each flag slot before it is read.
    std::unique_ptr<T[]> p(new (std::nothrow) T[n]);
    if (!p) throw std::bad_alloc();
    return p;
}

// a*b, or false when it overflows.
bool multiply(std::size_t a, std::size_t b, std::size_t& out) { return !__builtin_mul_overflow(a, b, &out); }

}  // namespace

// Rounds the length plus both margins to the nearest whole number of cells, at least one, then
// recomputes the spacing so that this lattice fits. Length 100 at spacing 1 gives floor(101.9 / 8
// + 0.5) = 13 cells, a spacing of 100 / (104 - 1.9), about 0.979, and 105 points. A result of 0
// means unusable input and leaves spacing and cells untouched.
std::size_t adjustSize(float length, float& spacing, std::size_t& cells) {
    if (!(length > 0.0f) || !std::isfinite(length) || !(spacing > 0.0f) || !std::isfinite(spacing)) return 0;
    const float n = std::floor((STOCK_MARGINS * spacing + length) / (CELL_SPACINGS_F * spacing) + 0.5f);
    if (!(n < kMaxCellsPerAxis)) return 0;  // also catches an infinite or NaN quotient
    const std::size_t count = n < 1.0f ? 1 : static_cast<std::size_t>(n);
    cells = count;
    spacing = length / (static_cast<float>(CELL_SPACINGS * count) - STOCK_MARGINS);
    return CELL_SPACINGS * count + 1;
}

namespace {

// Exchanges element r*columns + c of out with rays[r*(columns + skip) + c].
void exchangeRays(DexelData* rays, DexelData* out, std::size_t rows, std::size_t columns, std::size_t skip) noexcept {
    // A source row is columns + skip long, and its last skip rays are passed over. Shrinking rows
    // of 17 to 9 takes skip 8, so out[9], the start of row 1, is exchanged with rays[17].
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c) out[r * columns + c].swap(rays[r * (columns + skip) + c]);
}

}  // namespace

std::unique_ptr<DexelData[]> resizeDexel(DexelData* rays, std::size_t rows, std::size_t columns, std::size_t skip) {
    std::unique_ptr<DexelData[]> out = newArray<DexelData>(rows * columns);
    exchangeRays(rays, out.get(), rows, columns, skip);
    return out;
}

// Places a surface node between heights a and b when just one of them is inside. The search starts
// at the outside end; a node at or beyond the inside end is moved to 5% of the gap from that end.
// Between 2 and 3 that is 2.05 when a is inside and 2.95 when b is. If the ray yields no node, the
// same height is used with the caller's normal, reversed when b is inside.
bool getNode(DexelNode& node, const DexelData& ray, float a, float b, bool insideA, bool insideB,
             const Eigen::Vector3f& normal) {
    if (insideA == insideB) return false;
    const float e = 0.05f * (b - a);
    if (insideA) {
        if (ray.getPrevNode(node, b)) {
            if (!(node.height > a)) node.height = a + e;
        } else {
            node.height = a + e;
            node.normal = normal;
        }
    } else {
        if (ray.getNextNode(node, a)) {
            if (!(node.height < b)) node.height = b - e;
        } else {
            node.height = b - e;
            node.normal = -normal;
        }
    }
    return true;
}

// Sets up the lattice geometry only: createCells and one of the initDexels functions must run
// before the piece can be cut, as build does.
WorkPiece::WorkPiece(const matrix::JOBB& box, std::size_t nx, std::size_t ny, std::size_t nz,
                     const Eigen::Vector3f& spacing)
    : WorkItem(box), m_delta(spacing), nx(nx), ny(ny), nz(nz), counts{nx, ny, nz}, savedDelta(spacing) {
    for (int a = 0; a < 3; ++a)
        gridOrigin[a] = box.orCenter[a] + (spacing[a] * static_cast<float>(counts[a] - 1)) * -0.5f;
    indexRange.piece = this;
    indexRange.spacing = spacing.asDiagonal();
}

WorkPiece::WorkPiece(const matrix::JOBB& box, std::unique_ptr<DexelData[]> x, std::unique_ptr<DexelData[]> y,
                     std::unique_ptr<DexelData[]> z, std::size_t nx, std::size_t ny, std::size_t nz,
                     const Eigen::Vector3f& spacing, const Eigen::Vector3f& origin)
    : WorkItem(box),
      m_delta(spacing),
      gridOrigin(origin),
      dexelsX(std::move(x)),
      dexelsY(std::move(y)),
      dexelsZ(std::move(z)),
      nx(nx),
      ny(ny),
      nz(nz),
      counts{nx, ny, nz},
      savedDelta(spacing) {
    createCells((nx - 1) / CELL_SPACINGS, (ny - 1) / CELL_SPACINGS, (nz - 1) / CELL_SPACINGS);
    indexRange.piece = this;
    indexRange.spacing = spacing.asDiagonal();
}

WorkPiece::~WorkPiece() = default;

void WorkPiece::createCells(std::size_t cx, std::size_t cy, std::size_t cz) {
    const std::size_t n = cx * cy * cz;
    std::unique_ptr<TriangleBuffer[]> cells = newArray<TriangleBuffer>(n);
    adoptCells(std::move(cells), newArray<std::uint8_t>(n), cx, cy, cz);
}

void WorkPiece::adoptCells(std::unique_ptr<TriangleBuffer[]> cells, std::unique_ptr<std::uint8_t[]> dirty,
                           std::size_t cx, std::size_t cy, std::size_t cz) noexcept {
    // New cells take the piece's colour, so a resize keeps what setColor set;
    // their dirty flags live side by side in cellDirty.
    for (std::size_t i = 0; i < cx * cy * cz; ++i) {
        cells[i].pieceColor = colorId;
        // The flag now lives in dirty, so buffers and flag array must be replaced together; moving
        // the unique_ptr leaves the elements at their addresses.
        cells[i].dirty.keepIn(&dirty[i]);
    }
    cellBuffers = std::move(cells);
    cellDirty = std::move(dirty);
    cellCounts[0] = cx;
    cellCounts[1] = cy;
    cellCounts[2] = cz;
    // Cell (i, j, k) sits at i * cy * cz + j * cz + k. For 2 x 3 x 4 cells the strides are 12, 4
    // and 1, and cell (1, 2, 3) is number 23, the last.
    cellStrides[0] = cy * cz;
    cellStrides[1] = cz;
    cellStrides[2] = 1;
}

std::unique_ptr<WorkPiece> WorkPiece::build(const parametric::JParametric* shape, const Eigen::Vector3f& spacing) {
    if (!shape) {
        geom::diagnosticLog() << "WorkPiece: no shape" << std::endl;
        return nullptr;
    }
    const matrix::JOBB& box = *shape->obb;
    Eigen::Vector3f delta = spacing;
    std::size_t n[3] = {0, 0, 0};
    std::size_t cells[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a) {
        n[a] = adjustSize(2.0f * box.semiExt[a], delta[a], cells[a]);
        if (n[a] == 0) {
            geom::diagnosticLog() << "WorkPiece: unusable size " << 2.0f * box.semiExt[a] << " or spacing " << spacing[a]
                      << " on axis " << a << std::endl;
            return nullptr;
        }
    }
    // allocateFamilies and createCells multiply these counts again without a check, so an overflow
    // has to be caught here. The last test also keeps the rays' total size in bytes within size_t.
    std::size_t rays = 0, xy = 0, xz = 0, yz = 0, cellsXY = 0, cellTotal = 0;
    if (!multiply(n[0], n[1], xy) || !multiply(n[0], n[2], xz) || !multiply(n[1], n[2], yz) ||
        __builtin_add_overflow(xy, xz, &rays) || __builtin_add_overflow(rays, yz, &rays) ||
        !multiply(cells[0], cells[1], cellsXY) || !multiply(cellsXY, cells[2], cellTotal) ||
        rays > std::numeric_limits<std::size_t>::max() / sizeof(DexelData)) {
        geom::diagnosticLog() << "WorkPiece: lattice (" << n[0] << " " << n[1] << " " << n[2] << ") is too large" << std::endl;
        return nullptr;
    }

    const ShapeKind* kind = findShapeKind(*shape);
    const bool isBox = kind && kind->boxStock;
    try {
        // A stock of any other kind is the shape cut out of a full lattice.
        std::unique_ptr<Tool> shaper;
        if (!isBox) {
            shaper = Tool::build(shape, spacing[0]);
            if (!shaper) {
                geom::diagnosticLog() << "WorkPiece: no tool can shape a stock of this kind" << std::endl;
                return nullptr;
            }
        }
        auto piece = std::make_unique<WorkPiece>(box, n[0], n[1], n[2], delta);
        piece->createCells(cells[0], cells[1], cells[2]);
        geom::diagnosticLog() << "WorkPiece (nx ny nz)=(" << n[0] << " " << n[1] << " " << n[2] << ") delta=(" << delta[0]
                  << ", " << delta[1] << ", " << delta[2] << ") cells=(" << cells[0] << " " << cells[1] << " "
                  << cells[2] << ")" << std::endl;
        if (isBox) {
            piece->initDexelsBox(n[0], n[1], n[2]);
        } else {
            piece->initDexelsShaper(n[0], n[1], n[2]);
            const matrix::Transform identity = matrix::Transform::Identity();
            // With both poses the identity, the tool lies exactly where the stock's shape is. The
            // cut leaves the material around the shape, and inverting the rays turns that into the
            // shape itself.
            shaper->cut(*piece, identity, identity);
            piece->inverterPiece();
        }
        return piece;
    } catch (const std::bad_alloc&) {
        geom::diagnosticLog() << "WorkPiece: out of memory for lattice (" << n[0] << " " << n[1] << " " << n[2] << ")"
                  << std::endl;
        return nullptr;
    }
}

// Each family has one ray per lattice point of its two other axes, the lower axis outermost: the X
// ray at (y, z) is number y * nz + z. exchangeRays and dexelCut rely on this order.
void WorkPiece::allocateFamilies(std::size_t nx, std::size_t ny, std::size_t nz) {
    dexelsX = newArray<DexelData>(ny * nz);
    dexelsY = newArray<DexelData>(nx * nz);
    dexelsZ = newArray<DexelData>(nx * ny);
}

template <typename Visit>
void WorkPiece::forEachInnerRay(const std::size_t n[3], Visit visit) {
    struct Family {
        DexelData* rays;
        int axis;
        std::size_t outer, inner;  // counts of the two other axes, in index order
    };
    const Family families[3] = {
        {dexelsX.get(), 0, n[1], n[2]},
        {dexelsY.get(), 1, n[0], n[2]},
        {dexelsZ.get(), 2, n[0], n[1]},
    };
    // Rays on the lattice border are skipped, so 9 points along an axis give indices 1 to 7, the
    // same bounds the cutting window is clamped to. Writing a + 1 < outer avoids an unsigned wrap
    // at a count of 0.
    for (const Family& f : families)
        for (std::size_t a = 1; a + 1 < f.outer; ++a)
            for (std::size_t b = 1; b + 1 < f.inner; ++b) visit(f.rays[a * f.inner + b], f.axis);
}

void WorkPiece::initDexels(std::size_t nx, std::size_t ny, std::size_t nz, float margin) {
    allocateFamilies(nx, ny, nz);
    const std::size_t n[3] = {nx, ny, nz};
    // The two ends of the inner rays of each family.
    DexelNode lower[3], upper[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float d = m_delta[axis];
        lower[axis].height = margin * d;
        lower[axis].normal = Eigen::Vector3f::Zero();
        lower[axis].normal[axis] = -1.0f;
        // d is the plane's offset, so that normal * height + d is zero: at the lower end -h + h,
        // at the upper end h - h.
        lower[axis].d = lower[axis].height;
        upper[axis].height = static_cast<float>(n[axis] - 1) * d - lower[axis].height;
        upper[axis].normal = Eigen::Vector3f::Zero();
        upper[axis].normal[axis] = 1.0f;
        upper[axis].d = -upper[axis].height;
    }
    forEachInnerRay(n, [&](DexelData& ray, int axis) { ray.init(lower[axis], upper[axis]); });
}

void WorkPiece::initDexelsBox(std::size_t nx, std::size_t ny, std::size_t nz) { initDexels(nx, ny, nz, STOCK_MARGIN); }

void WorkPiece::initDexelsShaper(std::size_t nx, std::size_t ny, std::size_t nz) { initDexels(nx, ny, nz, 0.0f); }

void WorkPiece::inverterPiece() {
    forEachInnerRay(counts, [](DexelData& ray, int) { ray.invert(); });
}

// Cuts one tool out of the piece, with cutters[a] serving the rays along axis a.
// updateOriginAndDelta has to precede the walks, which read its directions, steps and origin. Each
// cutter gets its ray direction in the cutters' frame before its walk, while the cursor carries
// the same axis in the piece's frame. The template arguments name the outer, inner and ray axis
// and must match the storage order of the family.
void WorkPiece::cut(const matrix::JOBB& box, Cutter* const cutters[3], ColorId color, const matrix::Transform& rel) {
    matrix::JOBB grown = box;
    grown.semiExt += m_delta;
    if (!grown.overlaps(obb)) return;

    Dexel cursor;
    cursor.rotation = rel.linear();
    cursor.color = color;
    if (!indexRange.updateMinMax(rel, grown)) return;  // a non-finite pose cuts nothing
    if (indexRange.windowLog) {
        RayWindow w;
        for (int a = 0; a < 3; ++a) {
            w.min[a] = indexRange.min[a];
            w.max[a] = indexRange.max[a];
        }
        indexRange.windowLog->push_back(w);
    }
    indexRange.updateOriginAndDelta(rel);

    cutters[2]->setDirection(indexRange.directions[2]);
    cursor.direction = Eigen::Vector3f(0.0f, 0.0f, 1.0f);
    indexRange.dexelCut<0, 1, 2>(cutters[2], dexelsZ.get(), cursor);

    cutters[1]->setDirection(indexRange.directions[1]);
    cursor.direction = Eigen::Vector3f(0.0f, 1.0f, 0.0f);
    indexRange.dexelCut<0, 2, 1>(cutters[1], dexelsY.get(), cursor);

    cutters[0]->setDirection(indexRange.directions[0]);
    cursor.direction = Eigen::Vector3f(1.0f, 0.0f, 0.0f);
    indexRange.dexelCut<1, 2, 0>(cutters[0], dexelsX.get(), cursor);
}

bool WorkPiece::resizeOriginalPiece(std::size_t nx2, std::size_t ny2, std::size_t nz2) {
    if (nx2 > nx || ny2 > ny || nz2 > nz || nx2 == 0 || ny2 == 0 || nz2 == 0) {
        geom::diagnosticLog() << "WorkPiece: cannot resize (" << nx << " " << ny << " " << nz << ") to (" << nx2 << " " << ny2
                  << " " << nz2 << ")" << std::endl;
        return false;
    }
    // Everything the smaller lattice needs is allocated before a ray moves:
    // running out of memory leaves the piece as it was.
    const std::size_t cx = (nx2 - 1) / CELL_SPACINGS, cy = (ny2 - 1) / CELL_SPACINGS, cz = (nz2 - 1) / CELL_SPACINGS;
    std::unique_ptr<TriangleBuffer[]> cells = newArray<TriangleBuffer>(cx * cy * cz);
    std::unique_ptr<std::uint8_t[]> dirty = newArray<std::uint8_t>(cx * cy * cz);
    std::unique_ptr<DexelData[]> x = newArray<DexelData>(ny2 * nz2);
    std::unique_ptr<DexelData[]> y = newArray<DexelData>(nx2 * nz2);
    std::unique_ptr<DexelData[]> z = newArray<DexelData>(nx2 * ny2);
    // The shrunken lattice keeps the low-index corner, so gridOrigin stays valid. X and Y rows run
    // along z and lose nz - nz2 rays each; Z rows run along y and lose ny - ny2.
    exchangeRays(dexelsX.get(), x.get(), ny2, nz2, nz - nz2);
    exchangeRays(dexelsY.get(), y.get(), nx2, nz2, nz - nz2);
    exchangeRays(dexelsZ.get(), z.get(), nx2, ny2, ny - ny2);
    dexelsX = std::move(x);
    dexelsY = std::move(y);
    dexelsZ = std::move(z);
    nx = counts[0] = nx2;
    ny = counts[1] = ny2;
    nz = counts[2] = nz2;
    indexRange.piece = this;
    adoptCells(std::move(cells), std::move(dirty), cx, cy, cz);
    for (int a = 0; a < 3; ++a) {
        // The box now covers the whole lattice, margins included: 9 points at spacing 2 from an
        // origin of 0 give half extent 8 and centre 8.
        const float half = static_cast<float>(counts[a] - 1) * m_delta[a] * 0.5f;
        const float centre = gridOrigin[a] + half;
        obb.orCenter[a] = centre;
        obb.center[a] = centre;
        obb.semiExt[a] = half;
    }
    setDirty();
    return true;
}

void WorkPiece::setColor(const geom::Color& c) {
    WorkItem::setColor(c);
    for (std::size_t i = 0, n = cellCount(); i < n; ++i) cellBuffers[i].pieceColor = colorId;
}

void WorkPiece::setDirty() {
    // Filling the array reaches every cell because adoptCells moved each buffer's flag into it.
    std::fill_n(cellDirty.get(), cellCount(), std::uint8_t(1));
}

std::size_t WorkPiece::getMemoryUsage(const DexelData* begin, const DexelData* end) {
    std::size_t bytes = 0;
    for (const DexelData* r = begin; r != end; ++r) bytes += r->getMemoryUsage();
    return bytes;
}

std::size_t WorkPiece::getMemoryUsage() const {
    std::size_t bytes = 16 * rayCount() + 88 * cellCount() + 47472 + 16 * surface.vertices.size();
    if (dexelsX) bytes += getMemoryUsage(dexelsX.get(), dexelsX.get() + ny * nz);
    if (dexelsY) bytes += getMemoryUsage(dexelsY.get(), dexelsY.get() + nx * nz);
    if (dexelsZ) bytes += getMemoryUsage(dexelsZ.get(), dexelsZ.get() + nx * ny);
    return bytes;
}

}  // namespace modifier
