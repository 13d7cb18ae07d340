/*
 * Turns profile segments into polygons in a FaceArrayUtils. For an extrusion, the side functions
 * also collect corner points in an outline, which addCaps then closes at both ends, so the caps
 * come after all the sides. For a revolution, an arc is cut into chords, each chord is handled as
 * a line, and revolve() emits the faces without an outline. quadrantDetail stands apart and works
 * on triangles held as pointers.
 */
#include "geometry/FaceTessellation.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "geometry/DiagnosticLog.h"
#include "geometry/J2DArc.h"
#include "geometry/J2DLine.h"
#include "geometry/Numeric.h"
#include "geometry/PointList.h"
#include "geometry/deconcav/ConcaveSplitter.h"

namespace parametric {

using Eigen::Vector3f;
using Eigen::Vector4f;

namespace {

// The float nearest 10 degrees in radians: the arc step of extrusion sides.
constexpr float ARC_STEP = 0.17453292f;
// The float nearest pi / 2.
constexpr float HALF_PI = 1.5707964f;
// Tied to REVOLUTION_STEP: 22 x 0.28559935 is about 6.283186, one full turn. Changing one without
// the other leaves the surface open or overlapping.
constexpr int ROUND_STEPS = 22;

Vector3f at(const J2DPoint& p, float z) { return Vector3f(p.x, p.y, z); }

}  // namespace

void addQuad(FaceArrayUtils& faces, const Vector3f& A, const Vector3f& B, const Vector3f& nA, const Vector3f& C,
             const Vector3f& D, const Vector3f& nC) {
    // The arguments come as two edges, A-B and C-D; this order walks around the quad instead of
    // crossing it.
    const Vector3f points[4] = {A, C, D, B};
    const Vector3f normals[4] = {nA, nC, nC, nA};
    faces.addFace(4, points, planeOf(A, C, D), normals);
}

void addLine(FaceArrayUtils& faces, const J2DLine* line, PointList& outline, float height) {
    const float phi = std::atan2(line->direction.y(), line->direction.x());
    // A line along +x has phi 0 and normal (0, -1, 0), which is outward when the outline runs
    // counter-clockwise.
    const Vector3f normal(std::sin(phi), -std::cos(phi), 0.0f);
    // Only the start is added, because in a joined profile the end is the next segment's start and
    // would appear twice.
    outline.add(line->p0);
    addQuad(faces, at(line->p0, 0.0f), at(line->p0, height), normal, at(line->p1, 0.0f), at(line->p1, height),
            normal);
}

void addArc(FaceArrayUtils& faces, const J2DArc* arc, PointList& outline, float height) {
    // Truncation makes the steps 10 degrees or wider: a sweep of 95 degrees gives k = 9 and steps
    // of about 10.6 degrees. The sign is dropped here and comes back through step.
    const int k = std::abs(geom::truncSaturate<int>(arc->delta / ARC_STEP));
    outline.add(arc->p0);
    if (k == 0) return;
    // Keeps the normal to the right of travel: away from the centre on a counter-clockwise arc,
    // towards it on a clockwise one.
    const float s = arc->delta > 0.0f ? 1.0f : -1.0f;
    const float step = arc->delta / static_cast<float>(k);
    float alpha = arc->alfaStart;
    Vector3f bottom = at(arc->p0, 0.0f);
    Vector3f top = at(arc->p0, height);
    Vector3f normal(s * std::cos(alpha), s * std::sin(alpha), 0.0f);
    for (int j = 1; j <= k; ++j) {
        alpha += step;
        const J2DPoint q(arc->radius * std::cos(alpha) + arc->center.x, arc->radius * std::sin(alpha) + arc->center.y);
        const Vector3f qBottom = at(q, 0.0f);
        const Vector3f qTop = at(q, height);
        const Vector3f qNormal(s * std::cos(alpha), s * std::sin(alpha), 0.0f);
        addQuad(faces, bottom, top, normal, qBottom, qTop, qNormal);
        if (j < k) outline.add(q);
        bottom = qBottom;
        top = qTop;
        normal = qNormal;
    }
}

void addTBFaces(FaceArrayUtils& faces, const PointList& polygon, const Vector4f& topPlane,
                const Vector4f& bottomPlane, float height) {
    const int n = static_cast<int>(polygon.number());
    std::vector<Vector3f> points;
    points.reserve(polygon.number());
    for (int i = 0; i < n; ++i) points.push_back(at(*polygon.p(i), height));
    faces.addFace(points.size(), points.data(), topPlane, nullptr);
    points.clear();
    // Reverses the winding but keeps the first point: n = 4 visits 0, 3, 2, 1. The modulo maps i =
    // 0 to index 0 instead of n.
    for (int i = 0; i < n; ++i) points.push_back(at(*polygon.p((n - i) % n), 0.0f));
    faces.addFace(points.size(), points.data(), bottomPlane, nullptr);
}

void addCaps(FaceArrayUtils& faces, PointList& outline, float height) {
    const Vector4f top(0.0f, 0.0f, 1.0f, height);
    const Vector4f bottom(0.0f, 0.0f, -1.0f, 0.0f);
    const std::size_t n = outline.number();
    geom::diagnosticLog() << "caps size " << n << std::endl;
    if (n == 3) {
        addTBFaces(faces, outline, top, bottom, height);
        return;
    }
    if (n < 3) {
        geom::diagnosticLog() << " EXTR-FA : too few points for caps " << n << std::endl;
        return;
    }
    deconcav::ConcaveSplitter splitter(outline);
    splitter.deconcavize();
    for (unsigned i = 0; i < splitter.getPolygonCount(); ++i) {
        PointList part;
        splitter.getPolygon(i, part);
        addTBFaces(faces, part, top, bottom, height);
    }
}

void revolve(FaceArrayUtils& faces, const J2DPoint& p, const J2DPoint& q, float angleP, float angleQ) {
    const bool pOnAxis = std::fabs(p.x) < geom::EPS16;
    const bool qOnAxis = std::fabs(q.x) < geom::EPS16;
    const float cosP = std::cos(angleP), sinP = std::sin(angleP);
    const float cosQ = std::cos(angleQ), sinQ = std::sin(angleQ);

    Vector3f previousP(p.x, 0.0f, p.y), previousQ(q.x, 0.0f, q.y);
    Vector3f previousNP(cosP, 0.0f, sinP), previousNQ(cosQ, 0.0f, sinQ);
    float phi = 0.0f;
    for (int step = 0; step < ROUND_STEPS; ++step) {
        phi += REVOLUTION_STEP;
        const float c = std::cos(phi), s = std::sin(phi);
        const Vector3f newP(p.x * c, p.x * s, p.y), newQ(q.x * c, q.x * s, q.y);
        const Vector3f newNP(cosP * c, cosP * s, sinP), newNQ(cosQ * c, cosQ * s, sinQ);

        Vector3f points[4], normals[4];
        unsigned long count = 0;
        auto add = [&](const Vector3f& point, const Vector3f& normal) {
            points[count] = point;
            normals[count] = normal;
            ++count;
        };
        // Gives four points off the axis, three when one end lies on it and two when both do. A
        // point on the axis does not move with phi; adding newP there would repeat previousP, and
        // planeOf would divide by a zero length.
        add(previousP, previousNP);
        if (!pOnAxis) add(newP, newNP);
        if (!qOnAxis) add(newQ, newNQ);
        add(previousQ, previousNQ);
        // A segment on the axis at both ends sweeps no area: its two-point
        // faces get the plane of a degenerate face.
        const Vector4f plane = count >= 3 ? planeOf(points[0], points[1], points[2])
                                          : Vector4f::Constant(std::numeric_limits<float>::max());
        faces.addFace(count, points, plane, normals);

        previousP = newP;
        previousQ = newQ;
        previousNP = newNP;
        previousNQ = newNQ;
    }
}

void linearRevolve(FaceArrayUtils& faces, const J2DLine* line) {
    // A quarter turn clockwise from the direction: a line going straight up has angle 0, so its
    // normal points radially away from the axis.
    const float angle = std::atan2(line->direction.y(), line->direction.x()) - HALF_PI;
    revolve(faces, line->p0, line->p1, angle, angle);
}

void circularRevolve(FaceArrayUtils& faces, const J2DArc* arc) {
    PointList samples;
    arc->sample(samples, ROUND_STEPS, true, true);
    // Each chord has its own constant profile angle, so neighbouring bands have different normals
    // where they meet. Comparing i + 1 also makes an empty sample list yield no faces.
    for (int i = 0; i + 1 < static_cast<int>(samples.number()); ++i) {
        const J2DLine chord(*samples.p(i), *samples.p(i + 1));
        linearRevolve(faces, &chord);
    }
}

// Eight triangles, 24 pointers, become 32 triangles, 96 pointers, all with the winding of their
// source. Corners are reused and not normalized, so they should already lie on the unit sphere.
// `in` and `out` must be different vectors, or the loop would chase its own output; the pool must
// outlive `out`.
void quadrantDetail(Vector3Pool& pool, std::vector<Vector3f*>& in, std::vector<Vector3f*>& out) {
    for (std::size_t t = 0; t + 2 < in.size(); t += 3) {
        Vector3f* a = in[t];
        Vector3f* b = in[t + 1];
        Vector3f* c = in[t + 2];
        Vector3f* mca = pool.make(((*c + *a) * 0.5f).normalized());
        Vector3f* mab = pool.make(((*a + *b) * 0.5f).normalized());
        Vector3f* mbc = pool.make(((*b + *c) * 0.5f).normalized());
        out.insert(out.end(), {mab, mca, a, mab, b, mbc, mca, mbc, c, mca, mab, mbc});
    }
}

}  // namespace parametric
