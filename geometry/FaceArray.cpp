/*
 * Appends polygons to flat arrays that keep no start index per face, so a face's vertices are
 * found by summing the sizes before it. Each addFace therefore records the size and plane through
 * beginFace, then adds exactly that many points. The array exists from construction until
 * release(), after which no face may be added.
 */
#include "geometry/FaceArray.h"

#include <limits>

namespace parametric {

using Eigen::Vector3f;
using Eigen::Vector4f;

// With both edges at unit length, the cross product's length is the sine of the angle at P,
// whatever the triangle's size. P (0, 0, 2), A (1, 0, 2) and B (0, 1, 2) give (0, 0, 1, -2).
Vector4f planeOf(const Vector3f& P, const Vector3f& A, const Vector3f& B) {
    const Vector3f u = (A - P) / (A - P).norm();
    const Vector3f v = (B - P) / (B - P).norm();
    const Vector3f n = u.cross(v);
    const float length = n.norm();
    if (length == 0.0f) return Vector4f::Constant(std::numeric_limits<float>::max());
    // A NaN length (coincident points) gives a NaN plane.
    const Vector3f unit = n / length;
    return Vector4f(unit.x(), unit.y(), unit.z(), -unit.dot(P));
}

FaceArrayUtils::FaceArrayUtils(unsigned long faces, unsigned long vertexCount, bool withNormals)
    : array(std::make_unique<FaceArray>()) {
    // A zero count skips only the reservation; faces can still be added.
    if (faces == 0 || vertexCount == 0) return;
    array->faceSizes.reserve(faces);
    array->planes.reserve(4 * faces);
    array->vertices.reserve(3 * vertexCount);
    if (withNormals) array->normals.reserve(3 * vertexCount);
}

void FaceArrayUtils::beginFace(unsigned long count, const Vector4f& plane) {
    array->faceSizes.push_back(static_cast<int>(count));
    array->planes.insert(array->planes.end(), plane.data(), plane.data() + 4);
}

void FaceArrayUtils::appendTo(std::vector<float>& values, const Vector3f& v) {
    values.insert(values.end(), v.data(), v.data() + 3);
}

void FaceArrayUtils::addFace(const std::vector<Vector3f*>& points, const Vector4f& plane) {
    beginFace(points.size(), plane);
    for (const Vector3f* p : points) addPoint(*p);
    const Vector3f normal = plane.head<3>();
    for (std::size_t i = 0; i < points.size(); ++i) addNormal(normal);
}

void FaceArrayUtils::addFace(unsigned long count, const Vector3f* points, const Vector4f& plane,
                             const Vector3f* normals) {
    beginFace(count, plane);
    for (unsigned long i = 0; i < count; ++i) addPoint(points[i]);
    const Vector3f planeNormal = plane.head<3>();
    for (unsigned long i = 0; i < count; ++i) addNormal(normals != nullptr ? normals[i] : planeNormal);
}

// The fourth point has no effect on the plane and is not checked against it.
void FaceArrayUtils::addFace(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3) {
    beginFace(4, planeOf(p0, p1, p2));
    for (const Vector3f* p : {&p0, &p1, &p2, &p3}) addPoint(*p);
}

}  // namespace parametric
