#pragma once
// The older connected-part splitter: it floods a grid of lattice points
// rather than the segments of each family. A lattice point is material when
// any of the three rays through it holds it; the part is the material
// reached from the start point through the six neighbours of each point.
// Segments whose first lattice point lies in the part move into a new piece
// whose window of whole cells surrounds it. No entry point calls it.
//
// A splitter lives for one split; it owns its check grid and queue entries.

#include <cstddef>
#include <list>
#include <memory>

#include <Eigen/Core>

#include "simulation/DexelData.h"
#include "simulation/WorkPiece.h"
#include "splitting/SplitSupport.h"

namespace modifier {

// A queued lattice point.
struct XYZelement {
    std::size_t i, j, k;
};

class SplitterPiece {
public:
    // The point is given in the frame of the piece's pose.
    SplitterPiece(WorkPiece* piece, const Eigen::Vector3f& point);
    SplitterPiece(const SplitterPiece&) = delete;
    SplitterPiece& operator=(const SplitterPiece&) = delete;

    // The new piece, or null (the piece unchanged).
    std::unique_ptr<WorkPiece> split(bool unused);

    bool isConnected(std::size_t i, std::size_t j, std::size_t k) const;
    bool findStartDexel();
    void calculateCheckGrid();
    void checkDexel(const XYZelement& e);
    void updateIndexList(std::size_t i, std::size_t j, std::size_t k);
    bool findProfileLimits();
    std::unique_ptr<WorkPiece> buildPiece();
    void buildXDexel(DexelData* out);
    void buildYDexel(DexelData* out);
    void buildZDexel(DexelData* out);

    WorkPiece* piece;
    Eigen::Vector3f point = Eigen::Vector3f::Zero();  // in the piece's frame
    Eigen::Vector3f origin, delta;
    DexelData *raysZ, *raysX, *raysY;
    std::size_t nx, ny, nz, nyz;
    std::size_t startI = 0, startJ = 0, startK = 0;
    std::unique_ptr<unsigned char[]> checkGrid;  // 0 not visited, 1 in the part, 2 outside material
    std::list<XYZelement> queue;
    IndexSpan connected[3], remaining[3];
    Window window[3];

private:
    unsigned char& at(std::size_t i, std::size_t j, std::size_t k) const { return checkGrid[k + j * nz + i * nyz]; }
    // Moves into `out` the segments of the family along `axis` that belong
    // to the part; `name` goes into the diagnostic line.
    void buildFamily(int axis, DexelData* rays, DexelData* out, const char* name);
    bool pointValid = false;
};

}  // namespace modifier
