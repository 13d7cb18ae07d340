#pragma once
// Triangles of the piece surface: per-vertex positions, normals and colour
// ids, three consecutive vertices per triangle. One buffer per surface cell
// and one holding every cell's triangles end to end.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <Eigen/Core>

#include "simulation/ColorId.h"

namespace modifier {

// A triangle buffer's dirty flag: a bool held by the buffer itself, or in a
// slot of an array that a piece keeps for all its cells, so that a rebuild
// finds the dirty cells without reading every cell buffer. Copies take the
// value, never the slot.
class DirtyFlag {
public:
    DirtyFlag() = default;
    DirtyFlag(const DirtyFlag& other) : own_(other ? 1 : 0) {}
    DirtyFlag& operator=(const DirtyFlag& other) { return *this = static_cast<bool>(other); }
    DirtyFlag& operator=(bool value) {
        *slot() = value ? 1 : 0;
        return *this;
    }
    operator bool() const { return *slot() != 0; }

    // Keeps the flag in `slot` from now on, with its current value.
    void keepIn(std::uint8_t* slot) {
        *slot = *this->slot();
        at_ = slot;
    }

private:
    std::uint8_t* slot() { return at_ ? at_ : &own_; }
    const std::uint8_t* slot() const { return at_ ? at_ : &own_; }

    std::uint8_t own_ = 1;
    std::uint8_t* at_ = nullptr;
};

class TriangleBuffer {
public:
    std::vector<float> vertices;  // x, y, z per vertex, relative to the grid origin
    std::vector<float> normals;   // x, y, z per vertex
    std::vector<ColorId> colours; // one per vertex: the cutting tool's id, or pieceColor
    DirtyFlag dirty;              // must be rebuilt; set at first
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
