#pragma once
// Loops of lattice cubes (closed cycles of crossed cube edges with the node
// on each edge), the loop cells that hold them, and the merging of coplanar
// loops of neighbouring cubes into loops of larger cubes.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "simulation/DexelData.h"
#include "surface/CubeTables.h"
#include "simulation/TriangleBuffer.h"

namespace modifier {

// Loops lie on one plane when their nodes' normals are equal and their plane
// offsets differ by less than this.
constexpr float PLANE_OFFSET_TOLERANCE = 0.0001f;

// Whether the planes (n1, d1) and (n2, d2) are the same: normals exactly
// equal, offsets within PLANE_OFFSET_TOLERANCE.
inline bool coplanar(const Eigen::Vector3f& n1, float d1, const Eigen::Vector3f& n2, float d2) {
    return n1[0] == n2[0] && n1[1] == n2[1] && n1[2] == n2[2] && std::fabs(d1 - d2) < PLANE_OFFSET_TOLERANCE;
}

// One closed loop of a cube.
struct Loop {
    // Unit normal and offset of the loop's plane: p lies on it when
    // n . p + d = 0, behind it (in material) when n . p + d < 0. Set only
    // for planar loops.
    Eigen::Vector4f plane = Eigen::Vector4f::Zero();
    // Edge numbers in loop order, ended by LOOP_END.
    std::uint64_t edges[10] = {LOOP_END};
    // The node on each edge of the loop, by edge number; none elsewhere.
    const DexelNode* nodes[12] = {};
    // Taken by a merge step.
    bool visited = false;

    // The plane's loop over the box (min, max): its edges from the table row
    // of the box corners that lie behind the plane. False when no corner or
    // every corner does.
    bool updateIndexes(const Eigen::Vector3f& min, const Eigen::Vector3f& max);

    // Triangulates the loop in the cube (min, max): through the refiner when
    // refine is set, else as a fan from its first edge. A fanned loop that
    // reaches one of the faces in `seams` (faces it shares with refined
    // cubes) is refined on those faces only, so that it meets those cubes.
    void createFaces(TriangleBuffer& buffer, const Eigen::Vector3f& min, const Eigen::Vector3f& max, bool refine,
                     FaceMask seams = NO_FACES) const;

    // Appends the vertex of the node on edge `edge` of the cube (min, max):
    // colour id (the node's, else the piece colour), normal, point.
    void addVertex(TriangleBuffer& buffer, std::uint64_t edge, const Eigen::Vector3f& min,
                   const Eigen::Vector3f& max) const;
};

// Appends the vertex of `node`, which lies on edge `edge` of the cube
// (min, max): its colour id (else the piece colour), its normal, its point
// (the node's height on the edge's axis, min or max on the others).
void addEdgeVertex(TriangleBuffer& buffer, const DexelNode& node, std::uint64_t edge, const Eigen::Vector3f& min,
                   const Eigen::Vector3f& max);

// Fans a loop of at most 10 edge numbers ended by LOOP_END from its first
// edge: (e0, e1, e2), (e0, e2, e3), ...; vertex(e) appends the vertex of
// edge e. A loop of fewer than three edges yields nothing.
template <typename Vertex>
void fanLoop(const std::uint64_t* edges, Vertex&& vertex) {
    if (edges[0] == LOOP_END || edges[1] == LOOP_END) return;
    for (std::size_t k = 2; k < 10 && edges[k] != LOOP_END; ++k) {
        vertex(edges[0]);
        vertex(edges[k - 1]);
        vertex(edges[k]);
    }
}

// The loops of one lattice cube (or of a merged group of cubes).
class LoopCell {
public:
    LoopCell() = default;
    LoopCell(const LoopCell&) = delete;
    LoopCell& operator=(const LoopCell&) = delete;
    ~LoopCell() = default;

    // Fills this empty cell with the merged loops of the eight cells of a
    // group (in corner order); loops that cannot be merged are triangulated
    // in their own cubes. True when at least one loop was merged.
    bool merge(LoopCell* const sub[8], TriangleBuffer& buffer, bool refine);

    // The first unvisited loop on the plane (same normal, offset within
    // 0.0001), flagged visited; none when there is none.
    Loop* findLoop(const Eigen::Vector4f& plane) const;

    // The node on edge e of a group's cube, from the sub-cube loops found at
    // the edge's lower corner, else its upper corner.
    static const DexelNode* findNode(std::uint64_t edge, Loop* const found[8]);

    // The loop of the plane over this cell's cube with its nodes taken from
    // the found sub-cube loops; none when the plane misses the cube or a node
    // is missing.
    std::unique_ptr<Loop> calculateLoop(const Eigen::Vector4f& plane, Loop* const found[8]) const;

    Loop* firstUnvisitedLoop() const;

    // Deletes every loop.
    void reset() { loops.clear(); }
    // Exchanges the loop lists; this cell takes other's min and max.
    void swap(LoopCell& other);

    void createFaces(TriangleBuffer& buffer, bool refine) const;

    std::vector<std::unique_ptr<Loop>> loops;  // in the order added
    Eigen::Vector3f min = Eigen::Vector3f::Zero();  // corner 0
    Eigen::Vector3f max = Eigen::Vector3f::Zero();  // corner 7
};

// out[k] = base + (k & 1) a + ((k >> 1) & 1) b + ((k >> 2) & 1) c.
void fillCellsArray(LoopCell* out[8], LoopCell* base, std::uint64_t a, std::uint64_t b, std::uint64_t c);

// Merges the kept planar loops of the 512 loop cells (cubes `step` wide)
// into loops of cubes twice, four and eight times as large, and emits what
// remains.
void mergeFaces(TriangleBuffer& buffer, LoopCell* cells, std::uint64_t step, bool refine);

}  // namespace modifier
