/*
 * Checks the boxes, stored sizes and element ownership of parametric shapes. linesThrough turns
 * corner points into a connected chain of lines, the constructors take such a profile or plain
 * sizes, and expectBox compares the box that the new shape carries. Comparison is exact, with a
 * tolerance of 1e-6 only where an arc contributes to the value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "geometry/J2DArc.h"
#include "geometry/J2DLine.h"
#include "geometry/JParametric.h"

namespace {

using Eigen::Matrix3f;
using Eigen::Vector3f;
using parametric::J2DArc;
using parametric::J2DLine;
using parametric::J2DPoint;
using parametric::J2DProfileList;

// A box in its own frame: identity axes, one centre.
void expectBox(const parametric::JParametric& shape, const Vector3f& half, const Vector3f& centre) {
    const matrix::JOBB& box = *shape.obb;
    // Whole vectors are compared exactly. On a new shape the two centres must agree, and so must
    // the two rotations.
    EXPECT_EQ(box.semiExt, half);
    EXPECT_EQ(box.center, centre);
    EXPECT_EQ(box.orCenter, centre);
    EXPECT_EQ(box.rotation, Matrix3f::Identity());
    EXPECT_EQ(box.orRotation, Matrix3f::Identity());
}

// n points give n - 1 lines, so fewer than two give an empty list. A closed outline must repeat
// its first point at the end.
J2DProfileList linesThrough(std::initializer_list<parametric::J2DPoint> points) {
    J2DProfileList list;
    const parametric::J2DPoint* previous = nullptr;
    for (const parametric::J2DPoint& p : points) {
        if (previous) list.append(std::make_unique<J2DLine>(*previous, p));
        // p refers into the initializer list's own array, so its address still holds in the next
        // round; that of a by-value loop variable would not.
        previous = &p;
    }
    return list;
}

TEST(JParametric, SimpleKindsStoreTheirSizesAndStandOnTheirBase) {
    const parametric::JBox box(1, 2, 3);
    EXPECT_EQ(box.halfX, 1.0f);
    EXPECT_EQ(box.halfY, 2.0f);
    EXPECT_EQ(box.halfZ, 3.0f);
    expectBox(box, {1, 2, 3}, {0, 0, 3});  // spans z from 0 to 6

    // These take a full height where the box takes half sizes: 10 gives a half size of 5 and a
    // centre at z = 5.
    const parametric::JCylinder cylinder(2, 10);
    const parametric::JCone cone(2, 10);
    EXPECT_EQ(cylinder.radius, 2.0f);
    EXPECT_EQ(cone.height, 10.0f);
    expectBox(cylinder, {2, 2, 5}, {0, 0, 5});
    expectBox(cone, {2, 2, 5}, {0, 0, 5});

    // Unlike the others, the sphere is centred on the origin and spans z from -4 to 4.
    const parametric::JSphere sphere(4);
    EXPECT_EQ(sphere.radius, 4.0f);
    expectBox(sphere, {4, 4, 4}, {0, 0, 0});

    const parametric::JRhombus rhombus(1.5f, 2, 0.5f);
    EXPECT_EQ(rhombus.halfX, 1.5f);
    expectBox(rhombus, {1.5f, 2, 0.5f}, {0, 0, 0.5f});

    // Nothing is checked.
    expectBox(parametric::JBox(-1, 0, 2), {-1, 0, 2}, {0, 0, 2});
}

TEST(JParametric, ExtrusionBoxSpansTheProfile) {
    const J2DProfileList square = linesThrough({{0, 0}, {4, 0}, {4, 2}, {0, 2}, {0, 0}});
    const parametric::JExtrusion plain(square, 5);
    EXPECT_EQ(plain.height, 5.0f);
    // The centre follows the profile: x runs from 0 to 4 and y from 0 to 2, so half size and
    // centre are both (2, 1).
    expectBox(plain, {2, 1, 2.5f}, {2, 1, 2.5f});

    // A half circle bulging to x = 5 on the right side.
    J2DProfileList rounded;
    rounded.append(std::make_unique<J2DLine>(J2DPoint{0, 0}, J2DPoint{4, 0}));
    rounded.append(J2DArc::build({4, 0}, {4, 2}, 1, true));
    rounded.append(std::make_unique<J2DLine>(J2DPoint{4, 2}, J2DPoint{0, 2}));
    rounded.append(std::make_unique<J2DLine>(J2DPoint{0, 2}, J2DPoint{0, 0}));
    ASSERT_EQ(rounded.size(), 4u);
    const parametric::JExtrusion bulging(rounded, 1);
    // The arc's end points at x = 4 alone would give 2. Its centre is (4, 1) and its radius 1, so
    // x runs from 0 to 5.
    EXPECT_NEAR(bulging.obb->semiExt.x(), 2.5f, 1e-6f);
    EXPECT_NEAR(bulging.obb->center.x(), 2.5f, 1e-6f);
    EXPECT_EQ(bulging.obb->semiExt.y(), 1.0f);
    EXPECT_EQ(bulging.obb->center.z(), 0.5f);
}

TEST(JParametric, ExtrusionOfAnEmptyProfileKeepsTheStartValues) {
    const J2DProfileList empty;
    const parametric::JExtrusion shape(empty, 4);
    const matrix::JOBB& box = *shape.obb;
    // No element narrows x and y, so their half sizes stay infinite; z needs only the height, 4 /
    // 2.
    EXPECT_EQ(box.semiExt.x(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(box.semiExt.y(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(box.semiExt.z(), 2.0f);
    EXPECT_EQ(box.center, Vector3f(0, 0, 2));
    EXPECT_TRUE(shape.profile.empty());
}

TEST(JParametric, RevolutionBox) {
    struct Case {
        const char* name;
        J2DProfileList profile;
        float height, r;
    };
    // The height is signed, last y minus first: top down gives 0 - 8 = -8. r is the largest x but
    // never below -1, so x values of -4 and -2 still give -1, as does an empty profile.
    Case cases[] = {
        {"bottom up", linesThrough({{0, 0}, {3, 0}, {3, 8}}), 8, 3},
        {"top down", linesThrough({{3, 8}, {3, 0}, {0, 0}}), -8, 3},
        {"left of -1", linesThrough({{-4, 0}, {-2, 1}}), 1, -1},
        {"empty", linesThrough({}), 0, -1},
    };
    for (const Case& k : cases) {
        const parametric::JRevolution shape(k.profile);
        EXPECT_EQ(shape.getHeight(), k.height) << k.name;
        // Filled with 9, which no case expects, so an entry left unwritten shows.
        float out[3] = {9, 9, 9};
        shape.getSemiExensions(out);
        EXPECT_EQ(out[0], k.r) << k.name;
        EXPECT_EQ(out[1], k.r) << k.name;
        EXPECT_EQ(out[2], k.height / 2) << k.name;
        // Failures inside expectBox would not name the case otherwise.
        SCOPED_TRACE(k.name);
        expectBox(shape, {k.r, k.r, k.height / 2}, {0, 0, k.height / 2});
    }
}

TEST(JParametric, ProfiledShapesOwnClonesOfTheirElements) {
    // On the heap, so that it can be destroyed while the shapes live on.
    auto source = std::make_unique<J2DProfileList>(linesThrough({{0, 0}, {3, 0}, {3, 8}}));
    source->append(J2DArc::build({3, 8}, {0, 11}, 3, true));
    std::unique_ptr<parametric::JParametric> revolution = std::make_unique<parametric::JRevolution>(*source);
    std::unique_ptr<parametric::JParametric> extrusion = std::make_unique<parametric::JExtrusion>(*source, 2);
    const auto* rev = static_cast<const parametric::JRevolution*>(revolution.get());
    const auto* ext = static_cast<const parametric::JExtrusion*>(extrusion.get());
    ASSERT_EQ(rev->profile.size(), 3u);
    ASSERT_EQ(ext->profile.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // These compare element addresses, not values.
        EXPECT_NE(rev->profile[i], (*source)[i]);
        EXPECT_NE(ext->profile[i], (*source)[i]);
        EXPECT_NE(rev->profile[i], ext->profile[i]);
    }
    source.reset();
    EXPECT_EQ(rev->profile[1]->p1.y, 8.0f);
    // The clone keeps its dynamic type: the third element is still an arc.
    EXPECT_NE(dynamic_cast<const J2DArc*>(ext->profile[2]), nullptr);
    EXPECT_NEAR(rev->getHeight(), 11.0f, 1e-6f);
    // Destroyed through the base, each shape deletes its own clones (the
    // sanitizer build reports any leak).
    revolution.reset();
    // The extrusion's elements outlive the revolution, so the two shapes share none.
    EXPECT_EQ(ext->profile[0]->p1.x, 3.0f);
}

}  // namespace
