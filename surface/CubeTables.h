#pragma once
// Constant tables of the lattice cube shared by the surface code.
//
// Corner k of a cube lies at (k & 1, (k >> 1) & 1, (k >> 2) & 1) lattice
// steps along x, y and z. Edges 0-3 run along z, 4-7 along x and 8-11 along
// y, each from its lower corner to its upper corner. Faces 0-2 are the lower
// x, y and z faces, 3-5 the upper ones.

#include <cstdint>

#include <Eigen/Core>

namespace modifier {

// Lower and upper corner of each edge.
extern const std::uint64_t edgesCellsMap[12][2];

// Per edge and axis: 0 when the edge lies at the cube's lower coordinate on
// that axis, 1 at its upper coordinate, 2 for the edge's own axis.
extern const std::uint64_t poitMap[12][3];

// The point of a node on edge `edge` of the cube (min, max): the node's
// height on the edge's own axis, min or max on the other two (by poitMap).
Eigen::Vector3f edgePoint(std::uint64_t edge, const Eigen::Vector3f& min, const Eigen::Vector3f& max,
                          float height);

// The two faces of each edge.
extern const std::uint64_t edgeMap[12][2];

// The two axes spanning each face, u first.
extern const std::uint64_t uvMap[6][2];

// A set of cube faces, bit f for face f.
using FaceMask = std::uint8_t;
constexpr FaceMask NO_FACES = 0;
constexpr FaceMask ALL_FACES = 0x3f;

// End markers of the loop table: 100 ends a loop, 200 ends a row.
constexpr std::uint64_t LOOP_END = 100;
constexpr std::uint64_t ROW_END = 200;

// The loops of each cube type (the sum of 1 << k over its inside corners k;
// type 255 has no surface and no row): each loop is its crossed edges in
// order, counter-clockwise seen from outside the material, then LOOP_END;
// ROW_END follows the last loop; the rest of the row is 0.
extern const std::uint64_t loops_map[255][20];

}  // namespace modifier
