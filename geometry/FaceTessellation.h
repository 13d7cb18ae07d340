#pragma once
// The pieces that shapes are tessellated from: the sides and caps of an
// extrusion, the surface that a profile segment sweeps about the z axis, and
// the subdivision of a sphere's triangles.

#include <deque>
#include <vector>

#include <Eigen/Core>

#include "geometry/FaceArray.h"
#include "geometry/J2DPoint.h"

namespace parametric {

class J2DArc;
class J2DLine;
class PointList;

// Angle steps of the round shapes: the float nearest 2 pi / 22 for the
// cylinder and the cone, the next float above it for the revolution.
constexpr float ROUND_STEP = 0.28559932f;
constexpr float REVOLUTION_STEP = 0.28559935f;

// Points that live as long as the pool: pointers to them stay valid.
class Vector3Pool {
public:
    Eigen::Vector3f* make(const Eigen::Vector3f& v) {
        points.push_back(v);
        return &points.back();
    }

private:
    std::deque<Eigen::Vector3f> points;
};

// Extrusion sides: the face swept by the line from z = 0 to z = height, its
// normal to the right of the line's direction; p0 joins the outline.
void addLine(FaceArrayUtils& faces, const J2DLine* line, PointList& outline, float height);
// Extrusion sides of an arc, one face per whole 10 degrees of its sweep
// (none below 10 degrees); p0 and the inner corners join the outline.
void addArc(FaceArrayUtils& faces, const J2DArc* arc, PointList& outline, float height);
// The face (A, C, D, B) with normals (nA, nC, nC, nA) and the plane of (A, C, D).
void addQuad(FaceArrayUtils& faces, const Eigen::Vector3f& A, const Eigen::Vector3f& B, const Eigen::Vector3f& nA,
             const Eigen::Vector3f& C, const Eigen::Vector3f& D, const Eigen::Vector3f& nC);
// Top and bottom faces over the outline: as it is for three points, none
// for fewer, over its convex parts for more (none when it cannot be
// decomposed). Writes the outline's size, and a line when it is too small.
void addCaps(FaceArrayUtils& faces, PointList& outline, float height);
// The polygon at z = height with `topPlane`, then reversed at z = 0 with
// `bottomPlane`; every normal is its plane's.
void addTBFaces(FaceArrayUtils& faces, const PointList& polygon, const Eigen::Vector4f& topPlane,
                const Eigen::Vector4f& bottomPlane, float height);

// The surface that the profile segment p-q (x the radius, y the height)
// sweeps about the z axis in 22 steps, the normals at p and q leaving the
// profile plane at angleP and angleQ. A point on the axis is not repeated,
// so a segment touching the axis gives triangles.
void revolve(FaceArrayUtils& faces, const J2DPoint& p, const J2DPoint& q, float angleP, float angleQ);
// revolve() of the line with its normal to the right of its direction.
void linearRevolve(FaceArrayUtils& faces, const J2DLine* line);
// linearRevolve() of the 22 chords of the arc.
void circularRevolve(FaceArrayUtils& faces, const J2DArc* arc);

// Splits every triangle of `in` (three points each) into four, with its edge
// midpoints pushed out to the unit sphere, and appends them to `out`.
void quadrantDetail(Vector3Pool& pool, std::vector<Eigen::Vector3f*>& in, std::vector<Eigen::Vector3f*>& out);

}  // namespace parametric
