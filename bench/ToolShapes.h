#pragma once
// One shape per tool kind the library builds, of a few millimetres, for the
// benchmarks and fingerprints that run every kind.

#include <cstddef>
#include <memory>

namespace parametric {
class JParametric;
}

namespace benchtools {

constexpr std::size_t kToolKinds = 8;
// "box", "cylinder", "cone", "sphere", "rhombus", "extrusion", "ballnose" and
// "bullnose" (tools of revolution), by kind number.
extern const char* const kToolKindNames[kToolKinds];

// The shape of the kind, scaled by `size` (a radius or half width in mm);
// tools of revolution and extrusions stand on z = 0 along +z.
std::unique_ptr<parametric::JParametric> toolShape(std::size_t kind, float size);

// A ball-nose end mill of radius r and the given length: a quarter arc
// centred on the axis at height r, then the shank.
std::unique_ptr<parametric::JParametric> ballnoseShape(float r, float length);

}  // namespace benchtools
