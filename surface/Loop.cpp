/*
 * Draws the loops of lattice cubes and merges coplanar ones, so that flat areas need fewer
 * triangles. mergeFaces joins groups of eight cells into one twice as wide, level by level; merge
 * collects the loops on one plane in a group and replaces them by a single loop of the larger
 * cube, borrowing their nodes. Where that fails, the loops are drawn at once at their own size.
 * The visited flags keep a loop from being taken twice.
 */
#include "surface/Loop.h"

#include "surface/Refiner.h"

namespace modifier {

namespace {

// Whether every cube of the group that the plane crosses has its loop on
// the plane. Where one has not, the plane's face ends inside the group (at
// an edge of the material, say): a merged loop would cover that cube too,
// over the surface its own loops make, and leave holes where those meet
// their neighbours.
// The corners of the box (min, max) behind the plane: bit k for corner k.
std::uint64_t cornersBehind(const Eigen::Vector4f& plane, const Eigen::Vector3f& min, const Eigen::Vector3f& max) {
    // Corners on the plane count as not behind. For the plane z = 0.5 with normal +z, the unit
    // cube has corners 0 to 3 behind, so the mask is 15. updateIndexes uses the mask as a cube
    // type, behind standing for inside.
    std::uint64_t mask = 0;
    for (std::uint64_t k = 0; k < 8; ++k) {
        const float x = (k & 1) ? max[0] : min[0];
        const float y = (k & 2) ? max[1] : min[1];
        const float z = (k & 4) ? max[2] : min[2];
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] < 0.0f) mask |= std::uint64_t(1) << k;
    }
    return mask;
}

bool planeCoveredByLoops(const Eigen::Vector4f& plane, LoopCell* const sub[8], Loop* const found[8]) {
    for (std::size_t j = 0; j < 8; ++j) {
        if (found[j]) continue;
        // A cube without a matching loop is acceptable only when the plane leaves all its corners
        // on one side.
        const std::uint64_t mask = cornersBehind(plane, sub[j]->min, sub[j]->max);
        if (mask != 0 && mask != 255) return false;
    }
    return true;
}

}  // namespace

bool Loop::updateIndexes(const Eigen::Vector3f& min, const Eigen::Vector3f& max) {
    const std::uint64_t mask = cornersBehind(plane, min, max);
    if (mask == 0 || mask == 255) return false;
    // A plane cuts a cube in one polygon of at most six edges, so ten entries hold it with its
    // LOOP_END.
    for (std::size_t i = 0; i < 10; ++i) edges[i] = loops_map[mask][i];
    return true;
}

void Loop::createFaces(TriangleBuffer& buffer, const Eigen::Vector3f& min, const Eigen::Vector3f& max, bool refine,
                       FaceMask seams) const {
    // Narrows seams to the faces that the loop's edges touch; a loop that reaches no refined wall
    // is still fanned.
    if (!refine && seams != NO_FACES) {
        FaceMask reached = NO_FACES;
        for (std::size_t k = 0; k < 10 && edges[k] != LOOP_END; ++k)
            reached |= FaceMask((1u << edgeMap[edges[k]][0]) | (1u << edgeMap[edges[k]][1]));
        seams &= reached;
    }
    if (refine || seams != NO_FACES) {
        Refiner refiner(min, max, nodes, refine ? ALL_FACES : seams);
        refiner.refineLoop(edges, buffer);
        return;
    }
    fanLoop(edges, [&](std::uint64_t e) { addVertex(buffer, e, min, max); });
}

void Loop::addVertex(TriangleBuffer& buffer, std::uint64_t edge, const Eigen::Vector3f& min,
                     const Eigen::Vector3f& max) const {
    addEdgeVertex(buffer, *nodes[edge], edge, min, max);
}

void addEdgeVertex(TriangleBuffer& buffer, const DexelNode& node, std::uint64_t edge, const Eigen::Vector3f& min,
                   const Eigen::Vector3f& max) {
    buffer.addVertex(node.color ? *node.color : buffer.pieceColor, node.normal, edgePoint(edge, min, max, node.height));
}

bool LoopCell::merge(LoopCell* const sub[8], TriangleBuffer& buffer, bool refine) {
    min = sub[0]->min;
    max = sub[7]->max;
    bool merged = false;
    std::size_t i = 0;
    while (i < 8) {
        Loop* first = sub[i]->firstUnvisitedLoop();
        if (!first) {
            ++i;
            continue;
        }
        Loop* found[8] = {};
        found[i] = first;
        first->visited = true;
        // Cubes before i have no unvisited loops left, so the search starts after it.
        for (std::size_t j = i + 1; j < 8; ++j) found[j] = sub[j]->findLoop(first->plane);
        std::unique_ptr<Loop> loop;
        if (planeCoveredByLoops(first->plane, sub, found)) loop = calculateLoop(first->plane, found);
        if (loop) {
            loops.push_back(std::move(loop));
            merged = true;
        } else {
            // No larger loop fits here, so each loop found is drawn within its own cube's box.
            for (std::size_t j = i; j < 8; ++j)
                if (found[j]) found[j]->createFaces(buffer, sub[j]->min, sub[j]->max, refine);
        }
    }
    return merged;
}

// Marks the match visited, so a second coplanar loop of this cube is left for a later group.
Loop* LoopCell::findLoop(const Eigen::Vector4f& plane) const {
    for (const std::unique_ptr<Loop>& loop : loops) {
        if (!loop->visited && coplanar(loop->plane.head<3>(), loop->plane[3], plane.head<3>(), plane[3])) {
            loop->visited = true;
            return loop.get();
        }
    }
    return nullptr;
}

const DexelNode* LoopCell::findNode(std::uint64_t edge, Loop* const found[8]) {
    // Sub-cubes are numbered like corners, so the two at the ends of the large edge hold its
    // halves under the same edge number.
    const Loop* lower = found[edgesCellsMap[edge][0]];
    if (lower && lower->nodes[edge]) return lower->nodes[edge];
    const Loop* upper = found[edgesCellsMap[edge][1]];
    return upper ? upper->nodes[edge] : nullptr;
}

std::unique_ptr<Loop> LoopCell::calculateLoop(const Eigen::Vector4f& plane, Loop* const found[8]) const {
    Loop loop;
    loop.plane = plane;
    if (!loop.updateIndexes(min, max)) return nullptr;
    for (std::size_t k = 0; k < 10 && loop.edges[k] != LOOP_END; ++k) {
        const std::uint64_t edge = loop.edges[k];
        const DexelNode* node = findNode(edge, found);
        // A loop needs a node on each crossed edge; one missing gives up the merge.
        if (!node) return nullptr;
        loop.nodes[edge] = node;
    }
    return std::make_unique<Loop>(loop);
}

Loop* LoopCell::firstUnvisitedLoop() const {
    for (const std::unique_ptr<Loop>& loop : loops)
        if (!loop->visited) return loop.get();
    return nullptr;
}

void LoopCell::swap(LoopCell& other) {
    // The loop lists change places, but the box is only copied, as merge sets it anew for each
    // group.
    loops.swap(other.loops);
    min = other.min;
    max = other.max;
}

void LoopCell::createFaces(TriangleBuffer& buffer, bool refine) const {
    for (const std::unique_ptr<Loop>& loop : loops) loop->createFaces(buffer, min, max, refine);
}

void fillCellsArray(LoopCell* out[8], LoopCell* base, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    // With strides 64, 8 and 1, k = 5 gives base + 65, cell (1, 0, 1).
    for (std::uint64_t k = 0; k < 8; ++k) out[k] = base + (k & 1) * a + ((k >> 1) & 1) * b + ((k >> 2) & 1) * c;
}

void mergeFaces(TriangleBuffer& buffer, LoopCell* cells, std::uint64_t step, bool refine) {
    std::uint64_t d = step;
    // One cell to merge into, emptied after each group, so that the loop
    // lists' storage passes from group to group instead of being made anew.
    LoopCell combined;
    while (d < 8) {
        bool merged = false;
        for (std::uint64_t x = 0; x < 8 - d; x += 2 * d) {
            for (std::uint64_t y = 0; y < 8 - d; y += 2 * d) {
                for (std::uint64_t z = 0; z < 8 - d; z += 2 * d) {
                    LoopCell* group[8];
                    fillCellsArray(group, &cells[64 * x + 8 * y + z], 64 * d, 8 * d, d);
                    merged = combined.merge(group, buffer, refine) || merged;
                    // The first cell takes the merged loops; its former ones
                    // die as `combined` is emptied.
                    group[0]->swap(combined);
                    combined.reset();
                }
            }
        }
        // When nothing merged, merge has already drawn the loops of this level, so none is left
        // for wider groups. With step 8 the while loop is skipped and cell 0 is drawn directly.
        if (!merged) return;
        d *= 2;
    }
    cells[0].createFaces(buffer, refine);
}

}  // namespace modifier
