// Tessellation of the shape descriptions into face arrays. Every face is
// wound counterclockwise seen from outside the shape.

#include <cmath>
#include <typeinfo>

#include "geometry/DiagnosticLog.h"
#include "geometry/FaceTessellation.h"
#include "geometry/J2DArc.h"
#include "geometry/J2DLine.h"
#include "geometry/JParametric.h"
#include "geometry/PointList.h"

namespace parametric {

using Eigen::Vector3f;

namespace {

// Corners round the circle of the cylinder and the cone. The counts and corner indices used with
// it below are literals, such as the cylinder's 24 faces (22 sides and 2 caps) and 132 corners (2
// x 22 + 22 x 4), so they have to change along with it.
constexpr int ROUND_POINTS = 22;

}  // namespace

// Centred on the origin, from z = -halfZ to +halfZ (the shape's box stands on z = 0).
std::unique_ptr<FaceArray> JBox::createFaceArray() const {
    geom::diagnosticLog() << "JBox=" << halfX << ", " << halfY << ", " << halfZ << std::endl;
    const float x = halfX, y = halfY, z = halfZ;
    const Vector3f v0(x, y, z), v1(x, -y, z), v2(-x, -y, z), v3(-x, y, z);
    const Vector3f v4(x, -y, -z), v5(-x, -y, -z), v6(-x, y, -z), v7(x, y, -z);
    FaceArrayUtils faces(6, 24, true);
    // The corner order decides which side is outside: here x and y run (+,+), (-,+), (-,-), (+,-),
    // counterclockwise seen from above.
    faces.addFace(v0, v3, v2, v1);  // top
    faces.addFace(v5, v2, v3, v6);  // -x
    faces.addFace(v4, v5, v6, v7);  // bottom
    faces.addFace(v0, v1, v4, v7);  // +x
    faces.addFace(v1, v2, v5, v4);  // -y
    faces.addFace(v7, v6, v3, v0);  // +y
    return faces.release();
}

std::unique_ptr<FaceArray> JRhombus::createFaceArray() const {
    // This solid stands on z = 0 as its box does, so the top lies at twice halfZ: a halfZ of 3
    // puts it at z = 6.
    const float a = halfX, b = halfY, top = 2.0f * halfZ;
    const Vector3f r0(a, 0, 0), r1(0, -b, 0), r2(-a, 0, 0), r3(0, b, 0);
    const Vector3f r4(a, 0, top), r5(0, -b, top), r6(-a, 0, top), r7(0, b, top);
    FaceArrayUtils faces(6, 24, false);
    // The bottom runs +x, -y, -x, +y, which is clockwise from above and so counterclockwise from
    // below; the top runs the opposite way.
    faces.addFace(r0, r1, r2, r3);  // bottom
    faces.addFace(r4, r7, r6, r5);  // top
    faces.addFace(r2, r6, r7, r3);
    faces.addFace(r1, r5, r6, r2);
    faces.addFace(r0, r4, r5, r1);
    faces.addFace(r0, r3, r7, r4);
    return faces.release();
}

std::unique_ptr<FaceArray> JCylinder::createFaceArray() const {
    Vector3f bottom[ROUND_POINTS], top[ROUND_POINTS], side[ROUND_POINTS];
    float theta = 0.0f;
    for (int i = 0; i < ROUND_POINTS; ++i) {
        const float x = radius * std::cos(theta), y = radius * std::sin(theta);
        bottom[i] = Vector3f(x, y, 0.0f);
        top[i] = Vector3f(x, y, height);
        // The radial unit normal at this corner. Neighbouring side faces read the same entry along
        // their common edge, so the normal does not jump there.
        side[i] = Vector3f(x, y, 0.0f).normalized();
        theta += ROUND_STEP;
    }
    FaceArrayUtils faces(24, 132, true);

    // Bottom cap clockwise from above: B0, B21, ..., B1.
    Vector3f cap[ROUND_POINTS];
    // The modulo sends i = 0 to corner 0 instead of 22, one past the end; i = 1 gives 21.
    for (int i = 0; i < ROUND_POINTS; ++i) cap[i] = bottom[(ROUND_POINTS - i) % ROUND_POINTS];
    // Three corners spread far round the circle fix the plane better than adjacent ones would.
    // Their order 8, 0, 15 follows the cap's clockwise run, while the top's 0, 7, 14 goes
    // counterclockwise, so each plane agrees with its winding.
    faces.addFace(ROUND_POINTS, cap, planeOf(bottom[8], bottom[0], bottom[15]), nullptr);
    faces.addFace(ROUND_POINTS, top, planeOf(top[0], top[7], top[14]), nullptr);

    for (int i = 0; i < ROUND_POINTS; ++i) {
        // The last side, i = 21, wraps round to corner 0 and closes the wall.
        const int j = (i + 1) % ROUND_POINTS;
        const Vector3f points[4] = {top[i], bottom[i], bottom[j], top[j]};
        const Vector3f normals[4] = {side[i], side[i], side[j], side[j]};
        faces.addFace(4, points, planeOf(points[0], points[1], points[2]), normals);
    }
    return faces.release();
}

std::unique_ptr<FaceArray> JCone::createFaceArray() const {
    const float length = std::hypot(radius, height);
    // The side normal is perpendicular to the slant from base to apex. Radius 3 and height 4 give
    // length 5, radial 0.8 and axial 0.6, and against the slant (-3, 4) the product is -2.4 + 2.4
    // = 0. Radius and height must not both be zero, since length is the divisor.
    const float radial = height / length, axial = radius / length;
    Vector3f base[ROUND_POINTS], side[ROUND_POINTS];
    // The angle decreases: the base runs clockwise seen from above.
    float theta = 0.0f;
    for (int i = 0; i < ROUND_POINTS; ++i) {
        const float c = std::cos(theta), s = std::sin(theta);
        base[i] = Vector3f(radius * c, radius * s, 0.0f);
        side[i] = Vector3f(c * radial, s * radial, axial);
        theta -= ROUND_STEP;
    }
    const Vector3f apex(0.0f, 0.0f, height);
    FaceArrayUtils faces(42, 126, true);
    faces.addFace(ROUND_POINTS, base, planeOf(base[0], base[1], base[2]), nullptr);
    for (int i = 0; i < ROUND_POINTS; ++i) {
        const int j = (i + 1) % ROUND_POINTS;
        // Corner j lies clockwise of corner i because the angle decreases, so going from j to i
        // and then to the apex is counterclockwise from outside.
        const Vector3f points[3] = {base[j], base[i], apex};
        // The apex has no normal of its own, so in each side face it borrows the one of corner j.
        const Vector3f normals[3] = {side[j], side[i], side[j]};
        faces.addFace(3, points, planeOf(points[0], points[1], points[2]), normals);
    }
    return faces.release();
}

// The octahedron subdivided three times: 512 triangles whose corners are
// also their normals.
std::unique_ptr<FaceArray> JSphere::createFaceArray() const {
    // The triangles below hold plain pointers to the pool's vectors, so the pool has to outlive
    // both lists.
    Vector3Pool pool;
    Vector3f* px = pool.make(Vector3f(1, 0, 0));
    Vector3f* py = pool.make(Vector3f(0, 1, 0));
    Vector3f* nx = pool.make(Vector3f(-1, 0, 0));
    Vector3f* ny = pool.make(Vector3f(0, -1, 0));
    Vector3f* pz = pool.make(Vector3f(0, 0, 1));
    Vector3f* nz = pool.make(Vector3f(0, 0, -1));
    std::vector<Vector3f*> triangles = {py, pz, px, nx, pz, py, nx, ny, pz, ny, px, pz,
                                        py, px, nz, nx, py, nz, ny, nx, nz, px, ny, nz};
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<Vector3f*> finer;
        // A pass turns each triangle into four: 8 become 32, then 128, then 512, the face count
        // given below.
        finer.reserve(4 * triangles.size());
        quadrantDetail(pool, triangles, finer);
        triangles.swap(finer);
    }

    FaceArrayUtils faces(512, 1536, true);
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const Vector3f normals[3] = {*triangles[t], *triangles[t + 1], *triangles[t + 2]};
        // The subdivision works on the unit sphere, where a corner equals its normal; the radius
        // is applied only here, so the normals stay unit length.
        const Vector3f points[3] = {radius * normals[0], radius * normals[1], radius * normals[2]};
        faces.addFace(3, points, planeOf(points[0], points[1], points[2]), normals);
    }
    return faces.release();
}

// Side faces element by element, then the caps over the outline they leave.
std::unique_ptr<FaceArray> JExtrusion::createFaceArray() const {
    FaceArrayUtils faces(0, 0, true);
    PointList outline;
    for (const JA2DProfile* element : profile) {
        // The test is for the exact type, which makes the cast valid. An element of another type,
        // even one derived from these two, adds nothing.
        if (typeid(*element) == typeid(J2DLine)) {
            addLine(faces, static_cast<const J2DLine*>(element), outline, height);
        } else if (typeid(*element) == typeid(J2DArc)) {
            addArc(faces, static_cast<const J2DArc*>(element), outline, height);
        }
    }
    // The caps must come last, because the outline is passed through the calls above and is
    // complete only after the last element.
    addCaps(faces, outline, height);
    return faces.release();
}

// Every element swept about the z axis, and a closing line from the last
// element's end to the axis when it ends off the axis.
std::unique_ptr<FaceArray> JRevolution::createFaceArray() const {
    FaceArrayUtils faces(0, 0, true);
    for (const JA2DProfile* element : profile) {
        if (typeid(*element) == typeid(J2DLine)) {
            linearRevolve(faces, static_cast<const J2DLine*>(element));
        } else if (typeid(*element) == typeid(J2DArc)) {
            circularRevolve(faces, static_cast<const J2DArc*>(element));
        }
    }
    if (!profile.empty()) {
        const J2DPoint end = profile.back()->p1;
        // A last point at (5, 20) gets the line from (5, 20) to (0, 20), which sweeps a disc of
        // radius 5 at height 20. An end with x exactly 0 needs none, as its disc would have no
        // area.
        if (end.x != 0.0f) {
            const J2DLine closing(end, J2DPoint(0.0f, end.y));
            linearRevolve(faces, &closing);
        }
    }
    return faces.release();
}

}  // namespace parametric
