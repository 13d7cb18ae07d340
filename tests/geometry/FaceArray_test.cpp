#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "geometry/FaceArray.h"
#include "geometry/J2DArc.h"
#include "geometry/J2DLine.h"
#include "geometry/JParametric.h"

namespace {

using Eigen::Vector3f;
using Eigen::Vector4f;
using parametric::FaceArray;
using parametric::J2DPoint;
using parametric::J2DProfileList;

// The shape's face array; what it writes to the log while it builds it
// goes to `log`.
std::unique_ptr<FaceArray> facesOf(const parametric::JParametric& shape, std::string* log = nullptr) {
    std::unique_ptr<FaceArray> array;
    const std::string written = testlog::captureLog([&] { array = shape.createFaceArray(); });
    if (log) *log = written;
    return array;
}

struct Face {
    std::vector<Vector3f> points;
    std::vector<Vector3f> normals;  // empty for a face without normals
    Vector4f plane;
};

// The faces of an array; every face gets its normals when the array holds
// one per vertex.
std::vector<Face> split(const FaceArray& a) {
    EXPECT_EQ(a.planes.size(), 4 * a.faceSizes.size());
    const bool withNormals = a.normals.size() == a.vertices.size();
    std::vector<Face> faces;
    std::size_t v = 0;
    for (std::size_t f = 0; f < a.faceSizes.size(); ++f) {
        Face face;
        face.plane = Vector4f(&a.planes[4 * f]);
        for (int k = 0; k < a.faceSizes[f]; ++k, ++v) {
            face.points.emplace_back(&a.vertices[3 * v]);
            if (withNormals) face.normals.emplace_back(&a.normals[3 * v]);
        }
        faces.push_back(face);
    }
    EXPECT_EQ(3 * v, a.vertices.size());
    return faces;
}

std::vector<int> sizesOf(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> sizes;
    for (const auto& run : runs) sizes.insert(sizes.end(), static_cast<std::size_t>(run.first), run.second);
    return sizes;
}

// Newell's normal of a polygon: its direction follows the winding.
Vector3f windingNormal(const std::vector<Vector3f>& p) {
    Vector3f n = Vector3f::Zero();
    for (std::size_t i = 0; i < p.size(); ++i) n += p[i].cross(p[(i + 1) % p.size()]);
    return n;
}

Vector3f centroid(const std::vector<Vector3f>& p) {
    Vector3f c = Vector3f::Zero();
    for (const Vector3f& q : p) c += q;
    return c / static_cast<float>(p.size());
}

bool near(const Vector3f& a, const Vector3f& b, float tol) { return (a - b).cwiseAbs().maxCoeff() <= tol; }

// A closed surface wound consistently: every edge of every face is met by
// exactly one edge running the other way, and by none running the same way.
void expectClosedAndConsistent(const std::vector<Face>& faces, float tol) {
    struct Edge {
        Vector3f from, to;
    };
    std::vector<Edge> edges;
    for (const Face& f : faces) {
        for (std::size_t i = 0; i < f.points.size(); ++i) edges.push_back({f.points[i], f.points[(i + 1) % f.points.size()]});
    }
    int unmatched = 0, repeated = 0;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        int opposite = 0, same = 0;
        for (std::size_t g = 0; g < edges.size(); ++g) {
            if (g == e) continue;
            if (near(edges[g].from, edges[e].to, tol) && near(edges[g].to, edges[e].from, tol)) ++opposite;
            if (near(edges[g].from, edges[e].from, tol) && near(edges[g].to, edges[e].to, tol)) ++same;
        }
        unmatched += opposite != 1;
        repeated += same != 0;
    }
    EXPECT_EQ(unmatched, 0) << "of " << edges.size() << " edges";
    EXPECT_EQ(repeated, 0);
}

// Every face is wound as its plane faces and its vertex normals lean the
// same way; with `holds`, the plane passes through the face's points.
void expectPlanesAgree(const std::vector<Face>& faces, bool holds, float tol) {
    for (std::size_t f = 0; f < faces.size(); ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        const Face& face = faces[f];
        const Vector3f n = face.plane.head<3>();
        EXPECT_NEAR(n.norm(), 1.0f, 1e-5f);
        EXPECT_GT(windingNormal(face.points).dot(n), 0.0f);
        for (const Vector3f& normal : face.normals) {
            EXPECT_NEAR(normal.norm(), 1.0f, 1e-5f);
            EXPECT_GT(normal.dot(n), 0.0f);
        }
        if (!holds) continue;
        for (const Vector3f& p : face.points) EXPECT_NEAR(n.dot(p) + face.plane.w(), 0.0f, tol);
    }
}

// For a convex shape: every face faces away from the inner point.
void expectOutward(const std::vector<Face>& faces, const Vector3f& inner) {
    for (std::size_t f = 0; f < faces.size(); ++f) {
        EXPECT_GT(faces[f].plane.head<3>().dot(centroid(faces[f].points) - inner), 0.0f) << "face " << f;
    }
}

J2DProfileList polyline(std::initializer_list<J2DPoint> points, bool closed) {
    J2DProfileList list;
    std::vector<J2DPoint> p(points);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) list.append(std::make_unique<parametric::J2DLine>(p[i], p[i + 1]));
    if (closed) list.append(std::make_unique<parametric::J2DLine>(p.back(), p.front()));
    return list;
}

TEST(FaceArray, BoxIsCentredOnTheOriginWithSixQuadrilaterals) {
    std::string log;
    const auto array = facesOf(parametric::JBox(1, 2, 3), &log);
    EXPECT_EQ(log, "JBox=1, 2, 3\n");
    EXPECT_EQ(array->faceSizes, sizesOf({{6, 4}}));
    EXPECT_TRUE(array->normals.empty());
    const std::vector<Face> faces = split(*array);
    EXPECT_EQ(faces[0].points, (std::vector<Vector3f>{{1, 2, 3}, {-1, 2, 3}, {-1, -2, 3}, {1, -2, 3}}));
    // Top, -x, bottom, +x, -y, +y: unit outward normals, d = -(distance of the face).
    const Vector4f planes[6] = {{0, 0, 1, -3}, {-1, 0, 0, -1}, {0, 0, -1, -3},
                                {1, 0, 0, -1}, {0, -1, 0, -2}, {0, 1, 0, -2}};
    for (int f = 0; f < 6; ++f) EXPECT_EQ(faces[f].plane, planes[f]) << "face " << f;
    expectClosedAndConsistent(faces, 0.0f);
    expectPlanesAgree(faces, true, 0.0f);
}

TEST(FaceArray, RhombusIsAPrismOverTheDiamond) {
    const auto array = facesOf(parametric::JRhombus(1, 2, 0.5f));
    EXPECT_EQ(array->faceSizes, sizesOf({{6, 4}}));
    EXPECT_TRUE(array->normals.empty());
    const std::vector<Face> faces = split(*array);
    EXPECT_EQ(faces[0].points, (std::vector<Vector3f>{{1, 0, 0}, {0, -2, 0}, {-1, 0, 0}, {0, 2, 0}}));
    EXPECT_EQ(faces[1].points, (std::vector<Vector3f>{{1, 0, 1}, {0, 2, 1}, {-1, 0, 1}, {0, -2, 1}}));
    expectClosedAndConsistent(faces, 0.0f);
    expectPlanesAgree(faces, true, 1e-6f);
    expectOutward(faces, Vector3f(0, 0, 0.5f));
}

TEST(FaceArray, CylinderHasTwoCapsAndTwentyTwoSides) {
    const float r = 2, h = 5;
    const auto array = facesOf(parametric::JCylinder(r, h));
    EXPECT_EQ(array->faceSizes, sizesOf({{2, 22}, {22, 4}}));
    EXPECT_EQ(array->vertices.size(), 3u * 132);
    EXPECT_EQ(array->normals.size(), 3u * 132);
    const std::vector<Face> faces = split(*array);
    // The bottom starts at angle 0 and runs clockwise seen from above.
    EXPECT_EQ(faces[0].points[0], Vector3f(r, 0, 0));
    EXPECT_GT(faces[0].points[0].y(), faces[0].points[1].y());
    EXPECT_TRUE(faces[0].plane.isApprox(Vector4f(0, 0, -1, 0), 1e-6f));
    EXPECT_TRUE(faces[1].plane.isApprox(Vector4f(0, 0, 1, -h), 1e-6f));
    for (std::size_t f = 2; f < faces.size(); ++f) {
        for (std::size_t k = 0; k < 4; ++k) {
            const Vector3f& p = faces[f].points[k];
            EXPECT_NEAR(std::hypot(p.x(), p.y()), r, 1e-5f);
            // Side normals are radial.
            EXPECT_TRUE(faces[f].normals[k].isApprox(Vector3f(p.x() / r, p.y() / r, 0), 1e-5f));
        }
    }
    expectClosedAndConsistent(faces, 0.0f);
    expectPlanesAgree(faces, true, 1e-5f);
    expectOutward(faces, Vector3f(0, 0, h / 2));
}

TEST(FaceArray, ConeHasItsBaseAndTwentyTwoTriangles) {
    const float r = 2, h = 3;
    const auto array = facesOf(parametric::JCone(r, h));
    EXPECT_EQ(array->faceSizes, sizesOf({{1, 22}, {22, 3}}));
    EXPECT_EQ(array->normals.size(), array->vertices.size());
    const std::vector<Face> faces = split(*array);
    EXPECT_EQ(faces[0].points[0], Vector3f(r, 0, 0));
    EXPECT_LT(faces[0].points[1].y(), 0.0f);  // clockwise seen from above
    EXPECT_TRUE(faces[0].plane.isApprox(Vector4f(0, 0, -1, 0), 1e-6f));
    const Vector3f apex(0, 0, h);
    for (std::size_t f = 1; f < faces.size(); ++f) {
        EXPECT_EQ(faces[f].points[2], apex);
        for (int k = 0; k < 2; ++k) {
            // The normal at a base point is square to the slant line through it.
            const Vector3f& base = faces[f].points[k];
            EXPECT_NEAR(faces[f].normals[k].dot(apex - base), 0.0f, 1e-5f);
        }
        EXPECT_EQ(faces[f].normals[2], faces[f].normals[0]);  // the apex takes the first point's normal
    }
    expectClosedAndConsistent(faces, 0.0f);
    expectPlanesAgree(faces, true, 1e-5f);
    expectOutward(faces, Vector3f(0, 0, h / 4));
}

TEST(FaceArray, SphereIsTheOctahedronSubdividedThreeTimes) {
    const float r = 2;
    const auto array = facesOf(parametric::JSphere(r));
    EXPECT_EQ(array->faceSizes, sizesOf({{512, 3}}));
    EXPECT_EQ(array->normals.size(), 3u * 1536);
    const std::vector<Face> faces = split(*array);
    for (const Face& f : faces) {
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(f.points[k].norm(), r, 1e-5f);
            EXPECT_TRUE(f.normals[k].isApprox(f.points[k] / r, 1e-6f));
        }
    }
    expectClosedAndConsistent(faces, 0.0f);
    expectPlanesAgree(faces, true, 1e-5f);
    expectOutward(faces, Vector3f::Zero());
}

struct ExtrusionCase {
    const char* what;
    std::vector<J2DPoint> outline;  // closed by a line back to the first point
    std::vector<int> sizes;
    bool convex;
};

class ExtrusionFaces : public ::testing::TestWithParam<ExtrusionCase> {};

// Sides, then the caps: as they are for a triangle, over their convex parts
// for more points. Caps are (0, 0, 1, h) and (0, 0, -1, 0) exactly.
TEST_P(ExtrusionFaces, SidesThenCaps) {
    const ExtrusionCase& c = GetParam();
    J2DProfileList profile;
    for (std::size_t i = 0; i < c.outline.size(); ++i) {
        profile.append(std::make_unique<parametric::J2DLine>(c.outline[i], c.outline[(i + 1) % c.outline.size()]));
    }
    const float h = 2;
    std::string log;
    const auto array = facesOf(parametric::JExtrusion(profile, h), &log);
    EXPECT_EQ(log.substr(0, log.find('\n') + 1), "caps size " + std::to_string(c.outline.size()) + "\n");
    EXPECT_EQ(array->faceSizes, c.sizes);
    EXPECT_EQ(array->normals.size(), array->vertices.size());
    const std::vector<Face> faces = split(*array);
    const std::size_t sides = c.outline.size();
    for (std::size_t f = sides; f < faces.size(); ++f) {
        const bool top = (f - sides) % 2 == 0;
        EXPECT_EQ(faces[f].plane, top ? Vector4f(0, 0, 1, h) : Vector4f(0, 0, -1, 0));
        for (const Vector3f& p : faces[f].points) EXPECT_EQ(p.z(), top ? h : 0.0f);
    }
    if (faces.size() > sides) expectClosedAndConsistent(faces, 0.0f);
    std::vector<Face> sideFaces(faces.begin(), faces.begin() + static_cast<long>(sides));
    expectPlanesAgree(sideFaces, true, 1e-6f);
    if (c.convex) expectOutward(sideFaces, Vector3f(0.5f, 0.5f, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, ExtrusionFaces,
    ::testing::Values(
        ExtrusionCase{"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, sizesOf({{4, 4}, {2, 4}}), true},
        ExtrusionCase{"triangle", {{0, 0}, {2, 0}, {0, 2}}, sizesOf({{3, 4}, {2, 3}}), true},
        // Two convex parts, each with a top and a bottom face.
        ExtrusionCase{"L shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, sizesOf({{6, 4}, {4, 4}}), false},
        // The splitter rejects a clockwise outline: sides only.
        ExtrusionCase{"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, sizesOf({{4, 4}}), false}),
    [](const ::testing::TestParamInfo<ExtrusionCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

// A sector of the unit disc: a line out along x, an arc of `degrees`, a
// line back to the centre.
J2DProfileList sector(float degrees) {
    const J2DPoint o(0, 0), a(1, 0);
    const float angle = degrees * 3.14159265f / 180.0f;
    const J2DPoint b(std::cos(angle), std::sin(angle));
    J2DProfileList profile;
    profile.append(std::make_unique<parametric::J2DLine>(o, a));
    profile.append(parametric::J2DArc::build(a, b, 1.0f, true));
    profile.append(std::make_unique<parametric::J2DLine>(b, o));
    EXPECT_EQ(profile.size(), 3u);
    return profile;
}

// An arc of 75 degrees: seven faces of 10 degrees and more; its end point
// is the next line's start.
TEST(FaceArray, ExtrusionArcsGetAFacePerTenDegrees) {
    std::string log;
    const auto array = facesOf(parametric::JExtrusion(sector(75), 1), &log);
    // Outline: the centre, the arc's start, its six inner points, its end.
    EXPECT_EQ(log, "caps size 9\n");
    EXPECT_EQ(array->faceSizes, sizesOf({{9, 4}, {2, 9}}));
    const std::vector<Face> faces = split(*array);
    for (std::size_t f = 1; f < 8; ++f) {
        for (std::size_t k = 0; k < 4; ++k) {
            const Vector3f& p = faces[f].points[k];
            const Vector3f radial(p.x(), p.y(), 0);
            EXPECT_NEAR(radial.norm(), 1.0f, 1e-5f);
            EXPECT_TRUE(faces[f].normals[k].isApprox(radial, 1e-5f));
        }
    }
    // The last arc face ends where the arc ends, up to rounding.
    expectClosedAndConsistent(faces, 1e-5f);
}

TEST(FaceArray, ExtrusionArcBelowTenDegreesGivesOnlyItsStartPoint) {
    std::string log;
    const auto array = facesOf(parametric::JExtrusion(sector(5), 1), &log);
    EXPECT_EQ(log, "caps size 3\n");
    EXPECT_EQ(array->faceSizes, sizesOf({{2, 4}, {2, 3}}));
}

TEST(FaceArray, EmptyProfilesGiveEmptyArrays) {
    const J2DProfileList none;
    std::string log;
    const auto extrusion = facesOf(parametric::JExtrusion(none, 1), &log);
    EXPECT_EQ(log, "caps size 0\n EXTR-FA : too few points for caps 0\n");
    const auto revolution = facesOf(parametric::JRevolution(none));
    for (const FaceArray* a : {extrusion.get(), revolution.get()}) {
        EXPECT_TRUE(a->faceSizes.empty());
        EXPECT_TRUE(a->planes.empty());
        EXPECT_TRUE(a->vertices.empty());
        EXPECT_TRUE(a->normals.empty());
    }
}

// A cylinder as a revolution: the bottom disc and the top disc as 22
// triangles each, the side as 22 quadrilaterals.
TEST(FaceArray, RevolutionOfAClosedProfile) {
    const float r = 2, h = 3;
    const auto closed = facesOf(parametric::JRevolution(polyline({{0, 0}, {r, 0}, {r, h}, {0, h}}, false)));
    EXPECT_EQ(closed->faceSizes, sizesOf({{22, 3}, {22, 4}, {22, 3}}));
    EXPECT_EQ(closed->normals.size(), closed->vertices.size());
    const std::vector<Face> faces = split(*closed);
    // The sweep's last step ends a few ulps past a full turn.
    expectClosedAndConsistent(faces, 1e-5f);
    expectPlanesAgree(faces, true, 1e-5f);
    expectOutward(faces, Vector3f(0, 0, h / 2));

    // Ending off the axis: the closing line to the axis is added.
    const auto open = facesOf(parametric::JRevolution(polyline({{0, 0}, {r, 0}, {r, h}}, false)));
    EXPECT_EQ(open->faceSizes, closed->faceSizes);
    EXPECT_EQ(open->vertices, closed->vertices);
}

// A hemisphere: a disc, then the arc's 22 chords, the last one a fan at the pole.
TEST(FaceArray, RevolutionOfAnArc) {
    J2DProfileList profile;
    profile.append(std::make_unique<parametric::J2DLine>(J2DPoint(0, 0), J2DPoint(1, 0)));
    profile.append(parametric::J2DArc::build(J2DPoint(1, 0), J2DPoint(0, 1), 1.0f, true));
    ASSERT_EQ(profile.size(), 2u);
    const auto array = facesOf(parametric::JRevolution(profile));
    EXPECT_EQ(array->faceSizes, sizesOf({{22, 3}, {21 * 22, 4}, {22, 3}}));
    const std::vector<Face> faces = split(*array);
    expectClosedAndConsistent(faces, 1e-5f);
    expectPlanesAgree(faces, true, 1e-5f);
    expectOutward(faces, Vector3f(0, 0, 0.3f));
}

// A profile segment on the axis sweeps no area: two-point faces with the
// plane of a degenerate face.
TEST(FaceArray, RevolutionOfASegmentOnTheAxis) {
    const auto array = facesOf(parametric::JRevolution(polyline({{0, 0}, {0, 1}}, false)));
    EXPECT_EQ(array->faceSizes, sizesOf({{22, 2}}));
    for (float v : array->planes) EXPECT_EQ(v, FLT_MAX);
}

TEST(FaceArray, PlaneOfCollinearPointsIsTheLargestFloat) {
    const Vector4f plane = parametric::planeOf(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2));
    EXPECT_EQ(plane, Vector4f::Constant(FLT_MAX));
    // (A - P) x (B - P): counterclockwise about +z.
    EXPECT_EQ(parametric::planeOf(Vector3f(0, 0, 5), Vector3f(1, 0, 5), Vector3f(0, 1, 5)), Vector4f(0, 0, 1, -5));
}

}  // namespace
