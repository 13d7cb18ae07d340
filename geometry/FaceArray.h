#pragma once
// A face array: a shape tessellated into planar polygons, each with its
// plane, its vertices and, for most faces, a normal per vertex.

#include <memory>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace parametric {

struct FaceArray {
    std::vector<int> faceSizes;  // vertices per face
    std::vector<float> planes;   // a, b, c, d per face: a x + b y + c z + d = 0 on the face
    std::vector<float> vertices; // x, y, z per vertex, all faces in order
    // x, y, z per vertex of the faces that carry normals; faces added from
    // four corner points carry none, so this can be shorter than `vertices`.
    std::vector<float> normals;
};

// The plane through P, A and B with the normal (A - P) x (B - P) (both
// factors of unit length first), as (n, -n . P) with n of unit length. All
// four values are the largest float when the three points are collinear.
Eigen::Vector4f planeOf(const Eigen::Vector3f& P, const Eigen::Vector3f& A, const Eigen::Vector3f& B);

// Builds one face array.
class FaceArrayUtils {
public:
    // An empty array; room is reserved for `faces` faces and `vertexCount`
    // vertices (and as many normals `withNormals`) when both are non-zero.
    FaceArrayUtils(unsigned long faces, unsigned long vertexCount, bool withNormals);

    // The points, each with the plane's (a, b, c) as its normal.
    void addFace(const std::vector<Eigen::Vector3f*>& points, const Eigen::Vector4f& plane);
    // `count` points with normals[i] for point i, or the plane's (a, b, c)
    // for every point when `normals` is null.
    void addFace(unsigned long count, const Eigen::Vector3f* points, const Eigen::Vector4f& plane,
                 const Eigen::Vector3f* normals);
    // Four points with the plane of the first three and no normals.
    void addFace(const Eigen::Vector3f& p0, const Eigen::Vector3f& p1, const Eigen::Vector3f& p2,
                 const Eigen::Vector3f& p3);

    FaceArray* faceArray() const { return array.get(); }
    // Hands the array to the caller; the utility holds none afterwards.
    std::unique_ptr<FaceArray> release() { return std::move(array); }

private:
    void beginFace(unsigned long count, const Eigen::Vector4f& plane);
    void addPoint(const Eigen::Vector3f& p) { appendTo(array->vertices, p); }
    void addNormal(const Eigen::Vector3f& n) { appendTo(array->normals, n); }
    static void appendTo(std::vector<float>& values, const Eigen::Vector3f& v);

    std::unique_ptr<FaceArray> array;
};

}  // namespace parametric
