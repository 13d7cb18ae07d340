#pragma once
// Triangles of the piece surface: per-vertex positions, normals and colour
// ids, three consecutive vertices per triangle. One buffer per surface cell
// and one holding every cell's triangles end to end.

#include <cstddef>
#include <vector>

#include <Eigen/Core>

#include "simulation/ColorId.h"

namespace modifier {

class TriangleBuffer {
public:
    std::vector<float> vertices;  // x, y, z per vertex, relative to the grid origin
    std::vector<float> normals;   // x, y, z per vertex
    std::vector<ColorId> colours; // one per vertex: the cutting tool's id, or pieceColor
    bool dirty = true;            // must be rebuilt
    ColorId pieceColor = 0;       // for vertices whose face has no tool colour

    // Appends one vertex: its colour id, then its normal, then its position.
    void addVertex(ColorId colour, const Eigen::Vector3f& normal, const Eigen::Vector3f& position);

    // Appends every vertex of other, in order.
    void append(const TriangleBuffer& other);

    // Empties the three arrays; `dirty` and `pieceColor` stay.
    void clear();

    std::size_t vertexCount() const { return colours.size(); }
    std::size_t triangleCount() const { return vertexCount() / 3; }
};

}  // namespace modifier
