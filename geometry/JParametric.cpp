/*
 * Builds the solids from their dimensions or from a profile, working out the bounding box before
 * the shape's own fields are set. The base class constructor takes that box and keeps a const
 * copy, so it stays fixed from then on. The two profile shapes measure the caller's list for the
 * box and then hold clones of its elements. JRevolution later computes height and radius from its
 * clones with the same helpers that made its box.
 */
#include "geometry/JParametric.h"

#include <cmath>
#include <limits>

namespace parametric {

namespace {

using Eigen::Vector3f;

J2DProfileList clonesOf(const J2DProfileList& source) {
    J2DProfileList clones;
    clones.appendClones(source);
    return clones;
}

// A box standing on z = 0, centred on the z axis.
matrix::JOBB standing(float hx, float hy, float hz) { return matrix::JOBB(Vector3f(0, 0, hz), Vector3f(hx, hy, hz)); }

matrix::JOBB extrusionBox(const J2DProfileList& profile, float height) {
    constexpr float big = std::numeric_limits<float>::max();
    float xMin = big, yMin = big, xMax = -big, yMax = -big;
    for (const JA2DProfile* e : profile) {
        const float exMin = e->getXMin(), eyMin = e->getYMin(), exMax = e->getXMax(), eyMax = e->getYMax();
        // The negated comparison lets a NaN extent in, and the next element's value then replaces
        // it. An empty profile keeps the start values, which gives infinite half extents in x and
        // y about a centre of 0.
        if (!(exMin > xMin)) xMin = exMin;
        if (!(eyMin > yMin)) yMin = eyMin;
        if (!(xMax > exMax)) xMax = exMax;
        if (!(yMax > eyMax)) yMax = eyMax;
    }
    const Vector3f half(std::fabs(xMax - xMin) / 2, std::fabs(yMax - yMin) / 2, height / 2);
    const Vector3f centre((xMin + xMax) / 2, (yMin + yMax) / 2, height / 2);
    return matrix::JOBB(centre, half);
}

float heightOf(const J2DProfileList& profile) {
    float h = 0.0f;
    for (const JA2DProfile* e : profile) h += e->p1.y - e->p0.y;
    return h;
}

float widestOf(const J2DProfileList& profile) {
    // Starting at -1 gives an empty profile a radius of -1; a NaN extent is passed over because it
    // never compares greater.
    float r = -1.0f;
    for (const JA2DProfile* e : profile) {
        const float x = e->getXMax();
        if (x > r) r = x;
    }
    return r;
}

matrix::JOBB revolutionBox(const J2DProfileList& profile) {
    const float r = widestOf(profile);
    const float h = heightOf(profile);
    return matrix::JOBB(Vector3f(0, 0, h / 2), Vector3f(r, r, h / 2));
}

}  // namespace

JParametric::JParametric(const matrix::JOBB& box) : obb(std::make_unique<const matrix::JOBB>(box)) {}

JBox::JBox(float hx, float hy, float hz) : JParametric(standing(hx, hy, hz)), halfX(hx), halfY(hy), halfZ(hz) {}

// The helper takes half extents, hence h / 2: a height of 10 puts the centre at z = 5 and the box
// from 0 to 10.
JCylinder::JCylinder(float r, float h) : JParametric(standing(r, r, h / 2)), radius(r), height(h) {}

JCone::JCone(float r, float h) : JParametric(standing(r, r, h / 2)), radius(r), height(h) {}

JSphere::JSphere(float r) : JParametric(matrix::JOBB(Vector3f::Zero(), Vector3f(r, r, r))), radius(r) {}

JRhombus::JRhombus(float hx, float hy, float hz)
    : JParametric(standing(hx, hy, hz)), halfX(hx), halfY(hy), halfZ(hz) {}

JExtrusion::JExtrusion(const J2DProfileList& source, float h)
    : JParametric(extrusionBox(source, h)), height(h), profile(clonesOf(source)) {}

JRevolution::JRevolution(const J2DProfileList& source)
    : JParametric(revolutionBox(source)), profile(clonesOf(source)) {}

float JRevolution::getHeight() const { return heightOf(profile); }

void JRevolution::getSemiExensions(float* out) const {
    const float r = widestOf(profile);
    out[0] = r;
    out[1] = r;
    out[2] = getHeight() / 2;
}

}  // namespace parametric
