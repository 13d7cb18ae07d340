#pragma once
// The window of rays a tool's box can touch, and the ray geometry in the
// frame of the tool's cutters. Recomputed at every cut.

#include <cstdint>
#include <vector>

#include <Eigen/Core>

#include "geometry/JOBB.h"
#include "geometry/Transform.h"
#include "simulation/tools/Cutter.h"

namespace modifier {

class Cutter;
class DexelData;
class WorkPiece;
struct Dexel;

// The lattice window of one cut: for each family, every ray whose indices
// along the two other axes a lie in [min[a], max[a]) is walked.
struct RayWindow {
    std::uint64_t min[3] = {0, 0, 0};
    std::uint64_t max[3] = {0, 0, 0};

    // The rays the window holds over the three families.
    std::uint64_t rayCount() const;
};

class IndexRange {
public:
    IndexRange() = default;

    // The window of a box placed in the piece's frame: on each axis the
    // inner lattice indices [min, max) that its axis-aligned hull covers,
    // and the cells [minCell, maxCell) they lie in. False, with an empty
    // window, when the box holds a non-finite value.
    bool updateMinMax(const matrix::Transform& rel, const matrix::JOBB& box);

    // Grid origin, piece axes and lattice steps seen from the frame of rel.
    void updateOriginAndDelta(const matrix::Transform& rel);

    // Walks the rays of one family inside the window (k: the family's axis;
    // i outer, j inner), lets the cutter cut each, and flags dirty the cells
    // whose rays changed.
    template <int i, int j, int k>
    void dexelCut(Cutter* cutter, DexelData* family, Dexel& dexel);

    std::uint64_t min[3] = {0, 0, 0};
    std::uint64_t max[3] = {0, 0, 0};
    std::uint64_t minCell[3] = {0, 0, 0};
    std::uint64_t maxCell[3] = {0, 0, 0};
    // The piece's axes in the cutters' frame.
    Eigen::Vector3f directions[3] = {Eigen::Vector3f::Zero(), Eigen::Vector3f::Zero(), Eigen::Vector3f::Zero()};
    Eigen::Matrix3f spacing = Eigen::Matrix3f::Zero();  // diag(dx, dy, dz)
    // Lattice steps in the cutters' frame.
    Eigen::Vector3f steps[3] = {Eigen::Vector3f::Zero(), Eigen::Vector3f::Zero(), Eigen::Vector3f::Zero()};
    Eigen::Vector3f origin = Eigen::Vector3f::Zero();  // grid origin in the cutters' frame
    WorkPiece* piece = nullptr;

    // When set, every cut appends its window here: benchmarks read from it
    // the rays each cut walks.
    std::vector<RayWindow>* windowLog = nullptr;

private:
    // What the rays of one j-cell did over the rows of an i-cell, as bits
    // kAny (a ray changed) and kLast (the row's last ray changed): `rows`
    // ors every row's bits (any ray; any ray of its last column), `lastRow`
    // holds the last row's; rowCarry holds what the previous i-cell's last
    // row handed on.
    static constexpr std::uint8_t kAny = 1, kLast = 2;
    struct CellFlags {
        std::uint8_t rows = 0, lastRow = 0;
        bool rowCarry = false;
    };
    // Working storage of the walk, kept between cuts so that a cut allocates
    // nothing once the windows stop growing.
    std::vector<RowPiece> rowPieces;
    std::vector<CellFlags> cellFlags;
};

}  // namespace modifier
