#pragma once
// Splits off from a tri-dexel piece the material connected in space to an
// inner point. Within each ray family on its own, a breadth-first flood
// fill flags the segments connected to the family's start segment (the one
// holding the start lattice point): segments of neighbouring rays are
// connected when their height intervals overlap or touch. The flagged
// segments move into a new piece whose window of whole cells surrounds the
// part; the piece keeps its lattice and the rest, its box shrinks to what
// remains and its cells over the part are flagged dirty.
//
// A splitter lives for one split; it owns its queues and their entries.

#include <cstddef>
#include <memory>
#include <list>

#include <Eigen/Core>

#include "simulation/DexelData.h"
#include "simulation/WorkPiece.h"
#include "splitting/SplitSupport.h"

namespace modifier {

// A queued segment: its ray's two indices in the family's array order, its
// position in the ray, the segment and the ray (neither owned).
struct SegmentElement {
    std::size_t outer;
    std::size_t inner;
    std::size_t position;
    DexelSegment* segment;
    DexelData* ray;
};

class SplitterPieceDexel {
public:
    // The point is given in the frame of the piece's pose.
    SplitterPieceDexel(WorkPiece* piece, const Eigen::Vector3f& point);
    SplitterPieceDexel(const SplitterPieceDexel&) = delete;
    SplitterPieceDexel& operator=(const SplitterPieceDexel&) = delete;

    // The new piece, or null (the piece unchanged).
    std::unique_ptr<WorkPiece> split(bool unused);
    // False when the point was refused (not finite); already reported.
    bool hasPoint() const { return pointValid; }

    bool findStartDexel();
    bool findStarts(const DexelData& zRay, std::size_t ix, std::size_t iy, std::size_t iz);
    static void markZero(DexelData& ray);
    static void markZeroSegment(DexelData* rays, std::size_t count);
    // Floods family `axis` from the entries in its queue.
    void calculateCheckGrid(int axis);
    void checkDexel(int axis, const SegmentElement& e);
    void updateIndexList(int axis, std::size_t outer, std::size_t inner, const DexelSegment& current);
    // Widens the part's and the remaining material's ranges with one family;
    // true when it holds an unflagged segment.
    bool findDexelLimits(int axis);
    bool findProfileLimits();
    // Fills `out`, the new piece's (empty) rays of family `axis`, with the
    // flagged segments of the family's rays inside the window.
    void buildDexel(int axis, DexelData* out);
    std::unique_ptr<WorkPiece> buildPiece();

    WorkPiece* piece;
    Eigen::Vector3f point = Eigen::Vector3f::Zero();  // in the piece's frame
    Eigen::Vector3f origin, delta;
    DexelData* rays[3];       // the X, Y and Z families
    std::size_t n[3];         // lattice points per axis
    std::size_t rayCount[3];  // rays per family
    DexelSegment* start[3] = {nullptr, nullptr, nullptr};
    SegmentElement startEntry[3] = {};
    std::list<SegmentElement> queues[3];
    IndexSpan connected[3];   // lattice indices of the part, per axis
    IndexSpan remaining[3];   // of the material left in the piece
    Window window[3];

private:
    std::size_t outerCount(int axis) const;
    std::size_t innerCount(int axis) const;
    DexelData& rayAt(int axis, std::size_t outer, std::size_t inner) const;
    void clearMarks();
    bool pointValid = false;
};

}  // namespace modifier
