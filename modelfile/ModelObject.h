#pragma once
// The objects of a model file: a name, a mesh of five arrays and a material.

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/FaceMaterial.h"

// The five arrays of an object, in file order. Only `positions` has a known
// role (x, y, z per vertex); the others are kept as the file holds them.
struct ModelMesh {
    std::vector<std::uint32_t> uints;
    std::vector<float> floatsA;
    std::vector<float> positions;
    std::vector<float> floatsB;
    std::vector<float> floatsC;
};

struct ModelObject {
    std::string name;
    std::unique_ptr<ModelMesh> mesh;
    std::unique_ptr<FaceMaterial> material;
};

// An axis-aligned box that starts empty (every minimum above every maximum).
struct BoundingBox {
    float minX = FLT_MAX;
    float maxX = -FLT_MAX;
    float minY = FLT_MAX;
    float maxY = -FLT_MAX;
    float minZ = FLT_MAX;
    float maxZ = -FLT_MAX;
};

// Widens `box` by every whole x, y, z triple of the object's positions; a
// trailing incomplete triple is ignored. The box is not reset first.
void expandBoundingBox(const ModelObject& object, BoundingBox& box);

// Equal when the four colours pack to the same 0xRRGGBB values, the flags
// agree and the shininess differs by less than 2^-16.
bool operator==(const FaceMaterial& a, const FaceMaterial& b);
