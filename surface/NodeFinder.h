#pragma once
// Edge node finders: the node at which the surface crosses one edge of a
// lattice cube, picked from the ray along the edge or, where the ray
// disagrees with the lattice, made.

#include <cstddef>
#include <memory>
#include <vector>

#include "simulation/DexelData.h"
#include "surface/GridPoint.h"

namespace modifier {

// A ray node that a finder moved to make its ray agree with a lattice
// corner: the corner, the ray's axis and the node's heights.
struct NodeMove {
    const GridPoint* corner;
    std::size_t axis;
    float from;
    float to;
};

// The nodes finders make during the rebuild of one cell, and the ray nodes
// they move. Owns the nodes it makes; they die with it.
class DexelNodeFiller {
public:
    DexelNode* create();
    void recordMove(const GridPoint* corner, std::size_t axis, float from, float to);

    std::size_t size() const { return nodes_.size(); }
    const std::vector<NodeMove>& moves() const { return moves_; }

private:
    std::vector<std::unique_ptr<DexelNode>> nodes_;  // in creation order
    std::vector<NodeMove> moves_;
};

class NodeFinder {
public:
    // The node where the surface crosses the finder's edge of the cube whose
    // corners are given (in corner order); called only when the edge's two
    // corners differ in `inside`. Always yields a node.
    virtual const DexelNode* findNode(const GridPoint* const corners[8], DexelNodeFiller& filler) const = 0;
    virtual ~NodeFinder() = default;
};

// The finder of the edge from corner c0 to corner c1 along `axis`.
template <std::size_t axis, std::size_t c0, std::size_t c1>
class TNodeFinder : public NodeFinder {
public:
    // spacing: the piece's dexel spacing along the axis.
    explicit TNodeFinder(float spacing) : spacing(spacing) {}
    const DexelNode* findNode(const GridPoint* const corners[8], DexelNodeFiller& filler) const override;

    float spacing;
};

// The twelve finders, indexed by edge number.
void makeNodeFinders(const Eigen::Vector3f& spacing, std::unique_ptr<NodeFinder> finders[12]);

}  // namespace modifier
