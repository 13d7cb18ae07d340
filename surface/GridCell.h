#pragma once
// A single lattice cube with its own corner flags and edge nodes: the cube
// type and the plain fans of its loops, without the lattice, the finders
// or merging. The surface rebuild itself goes through Grid.

#include <cstdint>

#include <Eigen/Core>

#include "simulation/DexelData.h"
#include "simulation/TriangleBuffer.h"

namespace modifier {

class GridCell {
public:
    // The bit of each corner in a cube type.
    static constexpr std::uint64_t point_mask[8] = {1, 2, 4, 8, 16, 32, 64, 128};

    // The sum of the bits of the inside corners (0 to 255).
    std::uint64_t cellType() const;

    // Appends the vertex of the node on edge `edge`, as a loop does.
    void addVertex(TriangleBuffer& buffer, std::uint64_t edge) const;
    // Fans one loop of edge numbers ended by LOOP_END.
    void createFaces(TriangleBuffer& buffer, const std::uint64_t* loop) const;
    // Fans every loop of the table row of `type` (not 255).
    void createFaces(std::uint64_t type, TriangleBuffer& buffer) const;

    bool inside[8] = {};
    DexelNode nodes[12];  // by edge number
    Eigen::Vector3f min = Eigen::Vector3f::Zero();  // corner 0
    Eigen::Vector3f max = Eigen::Vector3f::Zero();  // corner 7
};

}  // namespace modifier
