#include <gtest/gtest.h>

#include "geometry/JBoxFaceTester.h"

namespace {

using Eigen::Vector3f;

struct TesterCase {
    const char* what;
    Vector3f a, b, c;
    bool overlaps;
};

// The box of half sizes (1, 1, 1) about (10, 20, 30): the triangles are
// given relative to its centre.
TEST(JBoxFaceTester, SeparatingAxes) {
    const TesterCase cases[] = {
        {"inside", {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}, true},
        {"far away", {5, 5, 5}, {6, 5, 5}, {5, 6, 5}, false},
        {"touching the +x face", {1, -0.5f, -0.5f}, {1, 0.5f, -0.5f}, {1, 0, 0.5f}, true},
        {"slicing through, corners outside", {-5, -5, 0}, {5, -5, 0}, {0, 8, 0}, true},
        // In the plane z = 0 through the box, beside its edge x = y = 1:
        // only the cross axis of z and the near edge separates.
        {"beside an edge", {2.2f, 0.5f, 0}, {0.5f, 2.2f, 0}, {3, 3, 0}, false},
        // The plane x + y + z = 3.5 passes beyond the corner (1, 1, 1).
        {"beyond a corner", {3.5f, 0, 0}, {0, 3.5f, 0}, {0, 0, 3.5f}, false},
        {"through the corner", {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, true},
    };
    const Vector3f centre(10, 20, 30);
    for (const TesterCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3f a = c.a + centre, b = c.b + centre, d = c.c + centre;
        const Vector3f normal = (c.b - c.a).cross(c.c - c.a).normalized();
        const Vector3f reversed = -normal;
        EXPECT_EQ(parametric::JBoxFaceTester::test(centre, 1, 1, 1, {&a, &b, &d, &normal}), c.overlaps);
        EXPECT_EQ(parametric::JBoxFaceTester::test(centre, 1, 1, 1, {&a, &b, &d, &reversed}), c.overlaps);
    }
}

}  // namespace
