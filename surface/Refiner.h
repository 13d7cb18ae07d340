#pragma once
// Triangulation of one non-planar cube loop through feature points: where
// the tangent lines of two consecutive loop nodes meet on the cube face
// they share (or where they leave it), and, when possible, one apex where
// the tangent planes of three consecutive nodes meet inside the cube. The
// triangles then pass through these points instead of along the chords.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <Eigen/Core>

#include "simulation/ColorId.h"
#include "simulation/DexelData.h"
#include "simulation/TriangleBuffer.h"
#include "surface/CubeTables.h"

namespace modifier {

// A point of the refined loop.
struct InfoPoint {
    virtual ~InfoPoint() = default;

    // Appends the point: its colour id (else the piece colour), its normal
    // (else `fallback`), its position.
    void fillBuffer(TriangleBuffer& buffer, const Eigen::Vector3f& fallback) const;

    Eigen::Vector3f position = Eigen::Vector3f::Zero();
    std::optional<ColorId> colour;  // none: the piece colour
    Eigen::Vector3f normal = Eigen::Vector3f::Zero();
    bool hasNormal = false;
};

struct RefinePoint;

// One node of the loop, on one cube edge.
struct Node : InfoPoint {
    Node* next = nullptr;           // in loop order; a ring
    RefinePoint* refine = nullptr;  // first feature point towards `next`
    std::uint64_t edge = 0;
    bool visited = false;           // put into a sub-polygon
};

// A feature point. The feature points form a ring against loop order.
struct RefinePoint : InfoPoint {
    // Appends to a sub-polygon, reached at the node whose first feature
    // point this is: this point, the apex, the previous feature point; sets
    // `position` to the fan centre it chooses; returns the node to go on with.
    Node* fillList(std::vector<const InfoPoint*>& list, const RefinePoint* apex, std::size_t& position) const;
    // normal := normalize(sum) when every pair of the normals is within 30 degrees.
    void buildNormal(const Eigen::Vector3f& n1, const Eigen::Vector3f& n2);
    void buildNormal(const Eigen::Vector3f& n1, const Eigen::Vector3f& n2, const Eigen::Vector3f& n3);

    RefinePoint* link = nullptr;  // the feature point before this one along the loop
    Node* nextNode = nullptr;     // for the last point of a segment: the node ending it
    bool single = false;          // a single point or the apex, not half of a couple
};

// The feature points between two nodes on one face: none, a single point
// (first == second), or a couple.
struct RefinePair {
    RefinePoint* first = nullptr;
    RefinePoint* second = nullptr;
};

class Refiner {
public:
    // The loop's cube (min, max) and its per-edge nodes, read only. Feature
    // points are sought on the cube faces in `faces` only.
    Refiner(const Eigen::Vector3f& min, const Eigen::Vector3f& max, const DexelNode* const nodes[12],
            FaceMask faces = ALL_FACES);
    Refiner(const Refiner&) = delete;
    Refiner& operator=(const Refiner&) = delete;

    // Appends the triangles of the loop whose edges are given (ended by
    // LOOP_END).
    void refineLoop(const std::uint64_t* edges, TriangleBuffer& buffer);

    void createNodes(const std::uint64_t* edges);
    void createRefinePoints();

    Eigen::Vector3f min;
    Eigen::Vector3f max;
    const DexelNode* const* nodes;
    Node* head = nullptr;
    RefinePoint* refineHead = nullptr;
    RefinePoint* apex = nullptr;
    std::uint64_t singleCount = 0;
    std::uint64_t coupleCount = 0;
    std::uint64_t nodeCount = 0;
    FaceMask faces = ALL_FACES;

private:
    std::vector<std::unique_ptr<InfoPoint>> owned_;  // every node, feature point and the apex
};

// The feature points between two consecutive loop nodes (P1, N1) and
// (P2, N2) on cube face `face` spanned by axes u and v; new points are
// added to `owned`.
RefinePair getRefinePoint(std::uint64_t face, std::uint64_t u, std::uint64_t v, const Eigen::Vector3f& p1,
                          const Eigen::Vector3f& n1, const Eigen::Vector3f& p2, const Eigen::Vector3f& n2,
                          const Eigen::Vector3f& min, const Eigen::Vector3f& max,
                          std::vector<std::unique_ptr<InfoPoint>>& owned);

// The apex of the ring of feature points, or none; added to `owned`.
RefinePoint* createApex(RefinePoint* refineHead, const Eigen::Vector3f& min, const Eigen::Vector3f& max,
                        std::vector<std::unique_ptr<InfoPoint>>& owned);

}  // namespace modifier
