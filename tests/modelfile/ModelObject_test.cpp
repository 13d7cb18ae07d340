/*
 * Checks two operations on model objects: equality of face materials and growth of a bounding box
 * from mesh positions. The material cases start from two equal copies, change one and compare in
 * both orders. The box cases pass one box through successive calls, so each expectation builds on
 * what the previous call left in it.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "modelfile/ModelObject.h"

namespace {

TEST(FaceMaterialEquality, ComparesPackedColoursFlagsAndShininessWithinTolerance) {
    // 2^-16: the shininess tolerance, exclusive.
    constexpr float tolerance = 1.0f / 65536.0f;
    struct Case {
        const char* what;
        // Only lambdas without captures convert to this pointer type. They can still read the
        // tolerance because it is constexpr.
        void (*change)(FaceMaterial&);
        bool equal;
    };
    const Case cases[] = {
        {"same", [](FaceMaterial&) {}, true},
        {"shininess closer than 2^-16", [](FaceMaterial& m) { m.shininess += tolerance / 2; }, true},
        {"shininess 2^-16 apart", [](FaceMaterial& m) { m.shininess += tolerance; }, false},
        {"shininess 2^-16 apart, below", [](FaceMaterial& m) { m.shininess -= tolerance; }, false},
        {"NaN shininess", [](FaceMaterial& m) { m.shininess = std::nanf(""); }, false},
        // 0.8 * 255 = 204, and so does this channel: the same packed colour.
        {"diffuse differs below one step", [](FaceMaterial& m) { m.diffuse.r += 0.003f; }, true},
        {"diffuse one step apart", [](FaceMaterial& m) { m.diffuse.r += 1.0f / 255.0f; }, false},
        {"ambient", [](FaceMaterial& m) { m.ambient.g = 0.5f; }, false},
        {"specular", [](FaceMaterial& m) { m.specular.b = 1.0f; }, false},
        {"emission", [](FaceMaterial& m) { m.emission.r = 1.0f; }, false},
        {"flags", [](FaceMaterial& m) { m.flags = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaceMaterial a;
        // 0.5 plus or minus 2^-16 is exact in a float, so the boundary cases land on the tolerance
        // itself and not beside it.
        a.shininess = 0.5f;
        FaceMaterial b = a;
        c.change(b);
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(b == a, c.equal);
    }
}

TEST(ModelObjectBox, WidensByWholeTriplesOnly) {
    ModelObject object;
    BoundingBox untouched;
    expandBoundingBox(object, untouched);  // no mesh
    // These are the limits of an empty box: any finite point lies below the minimum and above the
    // maximum, so the first one sets both.
    EXPECT_EQ(untouched.minX, FLT_MAX);
    EXPECT_EQ(untouched.maxZ, -FLT_MAX);

    object.mesh = std::make_unique<ModelMesh>();
    // Seven floats: the seventh starts a triple that is not there.
    object.mesh->positions = {1, -2, 3, -4, 5, 0.5f, -100};
    BoundingBox box;
    expandBoundingBox(object, box);
    // The triples are (1, -2, 3) and (-4, 5, 0.5). Had the leftover -100 been taken as an x, this
    // minimum would be -100.
    EXPECT_EQ(box.minX, -4);
    EXPECT_EQ(box.maxX, 1);
    EXPECT_EQ(box.minY, -2);
    EXPECT_EQ(box.maxY, 5);
    EXPECT_EQ(box.minZ, 0.5f);
    EXPECT_EQ(box.maxZ, 3);

    // The box is not reset: a second object only widens it.
    ModelObject other;
    other.mesh = std::make_unique<ModelMesh>();
    other.mesh->positions = {0, 0, 10};
    expandBoundingBox(other, box);
    EXPECT_EQ(box.minX, -4);
    EXPECT_EQ(box.maxX, 1);
    EXPECT_EQ(box.minZ, 0.5f);
    EXPECT_EQ(box.maxZ, 10);
}

}  // namespace
