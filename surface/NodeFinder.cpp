#include "surface/NodeFinder.h"

namespace modifier {

DexelNode* DexelNodeFiller::create() {
    nodes_.push_back(std::make_unique<DexelNode>());
    return nodes_.back().get();
}

void DexelNodeFiller::recordMove(const GridPoint* corner, std::size_t axis, float from, float to) {
    moves_.push_back(NodeMove{corner, axis, from, to});
}

namespace {

// Moves a ray node along its ray, remembering the move so that every cell
// reading the ray can follow it. Normal and colour stay; the plane offset
// follows the node's point, so that the node still lies on the plane it
// carries and coplanar merging never takes it for a point of its old face.
DexelNode* moveNode(DexelNode* node, float height, const GridPoint& corner, std::size_t axis,
                    DexelNodeFiller& filler) {
    if (node->height != height) {
        filler.recordMove(&corner, axis, node->height, height);
        node->d = node->d - (height - node->height) * node->normal[axis];
        node->height = height;
    }
    return node;
}

// A node that no ray holds, with an axis-aligned normal of the given sign.
DexelNode* makeNode(DexelNodeFiller& filler, std::size_t axis, float height, float sign) {
    DexelNode* node = filler.create();
    node->height = height;
    node->normal = Eigen::Vector3f::Zero();
    node->normal[axis] = sign;
    node->d = -(sign * height);
    return node;
}

}  // namespace

template <std::size_t axis, std::size_t c0, std::size_t c1>
const DexelNode* TNodeFinder<axis, c0, c1>::findNode(const GridPoint* const corners[8],
                                                     DexelNodeFiller& filler) const {
    const GridPoint& a = *corners[c0];
    const GridPoint& b = *corners[c1];
    const float offset = 0.05f * spacing;
    if (a.inside) {
        // Material at the lower end: the surface faces +axis.
        if (b.below[axis]) return b.below[axis];
        if (a.above[axis]) return a.above[axis];
        const float height = a.position[axis] + offset;
        if (a.below[axis]) return moveNode(a.below[axis], height, a, axis, filler);
        return makeNode(filler, axis, height, 1.0f);
    }
    // Material at the upper end: the surface faces -axis.
    if (a.above[axis]) return a.above[axis];
    if (b.below[axis]) return b.below[axis];
    const float height = b.position[axis] - offset;
    if (b.above[axis]) return moveNode(b.above[axis], height, b, axis, filler);
    return makeNode(filler, axis, height, -1.0f);
}

void makeNodeFinders(const Eigen::Vector3f& spacing, std::unique_ptr<NodeFinder> finders[12]) {
    finders[0] = std::make_unique<TNodeFinder<2, 0, 4>>(spacing.z());
    finders[1] = std::make_unique<TNodeFinder<2, 1, 5>>(spacing.z());
    finders[2] = std::make_unique<TNodeFinder<2, 2, 6>>(spacing.z());
    finders[3] = std::make_unique<TNodeFinder<2, 3, 7>>(spacing.z());
    finders[4] = std::make_unique<TNodeFinder<0, 0, 1>>(spacing.x());
    finders[5] = std::make_unique<TNodeFinder<0, 2, 3>>(spacing.x());
    finders[6] = std::make_unique<TNodeFinder<0, 4, 5>>(spacing.x());
    finders[7] = std::make_unique<TNodeFinder<0, 6, 7>>(spacing.x());
    finders[8] = std::make_unique<TNodeFinder<1, 0, 2>>(spacing.y());
    finders[9] = std::make_unique<TNodeFinder<1, 1, 3>>(spacing.y());
    finders[10] = std::make_unique<TNodeFinder<1, 4, 6>>(spacing.y());
    finders[11] = std::make_unique<TNodeFinder<1, 5, 7>>(spacing.y());
}

template class TNodeFinder<2, 0, 4>;
template class TNodeFinder<2, 1, 5>;
template class TNodeFinder<2, 2, 6>;
template class TNodeFinder<2, 3, 7>;
template class TNodeFinder<0, 0, 1>;
template class TNodeFinder<0, 2, 3>;
template class TNodeFinder<0, 4, 5>;
template class TNodeFinder<0, 6, 7>;
template class TNodeFinder<1, 0, 2>;
template class TNodeFinder<1, 1, 3>;
template class TNodeFinder<1, 4, 6>;
template class TNodeFinder<1, 5, 7>;

}  // namespace modifier
