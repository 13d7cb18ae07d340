/*
 * Widens a running box by a mesh's vertices, so one box can gather several objects, and compares
 * materials with exact packed colours and flags but a tolerance on shininess.
 */
#include "modelfile/ModelObject.h"

#include <cmath>
#include <cstddef>

#include "geometry/Numeric.h"

void expandBoundingBox(const ModelObject& object, BoundingBox& box) {
    if (!object.mesh) return;
    const std::vector<float>& p = object.mesh->positions;
    // Adding to i avoids size() - 2, which would wrap on an empty array. Seven floats give triples
    // at 0 and 3.
    for (std::size_t i = 0; i + 2 < p.size(); i += 3) {
        const float x = p[i], y = p[i + 1], z = p[i + 2];
        if (box.minX > x) box.minX = x;
        if (box.minY > y) box.minY = y;
        if (box.minZ > z) box.minZ = z;
        if (box.maxX < x) box.maxX = x;
        if (box.maxY < y) box.maxY = y;
        if (box.maxZ < z) box.maxZ = z;
    }
}

bool operator==(const FaceMaterial& a, const FaceMaterial& b) {
    return a.ambient.getRGB() == b.ambient.getRGB() && a.diffuse.getRGB() == b.diffuse.getRGB() &&
           a.specular.getRGB() == b.specular.getRGB() && a.emission.getRGB() == b.emission.getRGB() &&
           a.flags == b.flags && std::fabs(a.shininess - b.shininess) < geom::EPS16;
}
