/*
 * Keeps three parallel arrays in step: each vertex adds three floats to the positions, three to
 * the normals and one colour id, which is why vertexCount can count the colours.
 */
#include "simulation/TriangleBuffer.h"

namespace modifier {

void TriangleBuffer::addVertex(ColorId colour, const Eigen::Vector3f& normal, const Eigen::Vector3f& position) {
    colours.push_back(colour);
    normals.insert(normals.end(), {normal[0], normal[1], normal[2]});
    vertices.insert(vertices.end(), {position[0], position[1], position[2]});
}

void TriangleBuffer::append(const TriangleBuffer& other) {
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    colours.insert(colours.end(), other.colours.begin(), other.colours.end());
}

// Clearing a vector keeps its capacity for the next fill.
void TriangleBuffer::clear() {
    vertices.clear();
    normals.clear();
    colours.clear();
}

}  // namespace modifier
