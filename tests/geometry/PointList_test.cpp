#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "LogCapture.h"
#include "geometry/PointList.h"

namespace {

using parametric::J2DPoint;
using parametric::PointList;

PointList listOf(std::initializer_list<std::pair<float, float>> xy) {
    PointList list;
    for (const auto& q : xy) list.add(q.first, q.second);
    return list;
}

PointList reversed(const PointList& list) {
    PointList out;
    for (int i = static_cast<int>(list.number()) - 1; i >= 0; --i) out.add(*list.p(i));
    return out;
}

using testlog::captureLog;

TEST(PointList, Orientation) {
    const PointList square = listOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_TRUE(square.isCCWPolygon());
    EXPECT_FALSE(reversed(square).isCCWPolygon());

    // Concave at every vertex but the lowest one, where the turn is decided.
    const PointList arrow = listOf({{0, 0}, {2, 1}, {0, 3}, {1, 1}});
    EXPECT_TRUE(arrow.isCCWPolygon());
    EXPECT_FALSE(reversed(arrow).isCCWPolygon());

    const PointList collinear = listOf({{0, 0}, {1, 1}, {2, 2}});
    EXPECT_FALSE(collinear.isCCWPolygon());
    EXPECT_FALSE(reversed(collinear).isCCWPolygon());

    EXPECT_FALSE(PointList().isCCWPolygon());
    EXPECT_FALSE(listOf({{0, 0}, {1, 0}}).isCCWPolygon());
}

TEST(PointList, OrientationTieBreaksAtTheLowestRightmostLaterPoint) {
    // Three points share the lowest y: the turn is taken at (2, 0), a left
    // turn; at (1, 0) it would be straight.
    EXPECT_TRUE(listOf({{0, 0}, {1, 0}, {2, 0}, {1, 1}}).isCCWPolygon());
    // (1, 0) twice: the later copy is the vertex, where the turn is to the
    // right; at the earlier copy it would be to the left.
    EXPECT_FALSE(listOf({{1, 0}, {2, 2}, {1, 0}, {0, 1}}).isCCWPolygon());
}

// The report of a crossing between edges i and j: the four end points.
std::string report(std::initializer_list<const char*> lines) {
    std::string out = "self crossing _____________\n";
    for (const char* line : lines) out += std::string(line) + "\n";
    return out + "---------------------------\n";
}

TEST(PointList, SelfCrossingReportsTheFirstPair) {
    struct Case {
        const char* name;
        PointList list;
        std::string expected;
    };
    const Case cases[] = {
        {"bow-tie", listOf({{0, 0}, {1, 1}, {1, 0}, {0, 1}}),
         report({"0 : (0 0)", "1 : (1 1)", "2 : (1 0)", "3 : (0 1)"})},
        // The zero-length edge 1 lets edges 0 and 2 touch at (1, 0).
        {"repeated point", listOf({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}),
         report({"0 : (0 0)", "1 : (1 0)", "2 : (1 0)", "3 : (1 1)"})},
        // The last edge against an inner one: the fourth index wraps to 0.
        {"closing edge", listOf({{0, 0}, {4, 0}, {4, 4}, {6, 4}, {6, 1}}),
         report({"1 : (4 0)", "2 : (4 4)", "4 : (6 1)", "0 : (0 0)"})},
    };
    for (const Case& k : cases) {
        bool crossing = false;
        EXPECT_EQ(captureLog([&] { crossing = k.list.isSelfCrossingPolygon(); }), k.expected) << k.name;
        EXPECT_TRUE(crossing) << k.name;
    }
}

TEST(PointList, SimplePolygonsDoNotCross) {
    const std::vector<PointList> simple = {
        listOf({{0, 0}, {1, 0}, {0, 1}}),                                 // triangle
        listOf({{0, 0}, {1, 0}, {1, 0}}),                                 // degenerate triangle: too few
        listOf({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}),         // L shape
        listOf({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}),                 // notch reaching inward
    };
    for (const PointList& list : simple) {
        bool crossing = true;
        EXPECT_EQ(captureLog([&] { crossing = list.isSelfCrossingPolygon(); }), "");
        EXPECT_FALSE(crossing);
    }
    EXPECT_FALSE(PointList().isSelfCrossingPolygon());
}

TEST(PointList, SegmentTest) {
    struct Case {
        J2DPoint p1, q1, p2, q2;
        bool meet;
    };
    const Case cases[] = {
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, true},            // overlapping on one line
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, false},           // apart on one line
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, true},            // shared end point
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},            // proper crossing
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false},           // parallel, apart
        {{0, 0}, {2, 0}, {1, 0.00001f}, {1, 1}, true},     // 1e-5 away: closer than 2^-16
        {{0, 0}, {2, 0}, {1, 0.0001f}, {1, 1}, false},     // 1e-4 away
        {{0, 0}, {2, 0}, {3, 0.00001f}, {3, 1}, false},    // beyond the end
        {{0.5f, 0}, {0.5f, 0}, {0, 0.00001f}, {1, 0.00001f}, true},  // a point on a segment
        {{0.5f, 0}, {0.5f, 0}, {0, 0.001f}, {1, 0.001f}, false},
        {{0, 0}, {1, 0}, {0.5f, 0}, {0.5f, 0}, true},      // segment and point
        // Two points: the squared distance is compared with 2^-16, so they
        // meet within about 2^-8 (0.0039).
        {{0, 0}, {0, 0}, {0.0039f, 0}, {0.0039f, 0}, true},
        {{0, 0}, {0, 0}, {0.004f, 0}, {0.004f, 0}, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(parametric::testIntersection(k.p1, k.q1, k.p2, k.q2), k.meet)
            << k.p1 << k.q1 << " vs " << k.p2 << k.q2;
        EXPECT_EQ(parametric::testIntersection(k.p2, k.q2, k.p1, k.q1), k.meet)
            << k.p2 << k.q2 << " vs " << k.p1 << k.q1;
    }
}

TEST(PointList, Clamp) {
    EXPECT_EQ(parametric::clamp(0.00001f), 0.0f);
    EXPECT_EQ(parametric::clamp(0.99999f), 1.0f);
    EXPECT_EQ(parametric::clamp(0.5f), 0.5f);
    EXPECT_EQ(parametric::clamp(-3.0f), 0.0f);
    EXPECT_EQ(parametric::clamp(7.0f), 1.0f);
    EXPECT_EQ(parametric::clamp(1.52587890625e-05f), 1.52587890625e-05f);  // strict at both ends
    EXPECT_EQ(parametric::clamp(0.9999847412109375f), 0.9999847412109375f);
}

TEST(PointList, IndexingAndEditing) {
    PointList list = listOf({{1, 1}, {2, 2}, {3, 3}});
    EXPECT_EQ(list.number(), 3u);
    EXPECT_EQ(list.pn(3), list.p(0));
    EXPECT_EQ(list.pn(4), list.p(1));
    EXPECT_EQ(list.pn(2), list.p(2));

    J2DPoint* kept = list.p(2);
    list.remove(0);
    ASSERT_EQ(list.number(), 2u);
    EXPECT_EQ(list.p(0)->x, 2.0f);
    EXPECT_EQ(list.p(1), kept);  // other points keep their address

    J2DPoint outside(9, 8);
    std::vector<J2DPoint*> source = {&outside, &outside};
    list.addAll(source);
    ASSERT_EQ(list.number(), 4u);
    EXPECT_NE(list.p(2), &outside);  // copies, not the caller's points
    EXPECT_EQ(list.p(3)->y, 8.0f);

    list.add(J2DPoint(5, 6));
    EXPECT_EQ(list.p(4)->x, 5.0f);
    list.clear();
    EXPECT_EQ(list.number(), 0u);
}

TEST(PointList, CopiesOwnTheirPoints) {
    auto original = std::make_unique<PointList>(listOf({{1, 2}, {3, 4}}));
    const PointList copy(*original);
    PointList assigned = listOf({{7, 7}, {8, 8}, {9, 9}});
    assigned = *original;
    const PointList fromVector(std::vector<J2DPoint*>{original->p(1), original->p(0)});
    original.reset();
    for (const PointList* list : {&copy, static_cast<const PointList*>(&assigned)}) {
        ASSERT_EQ(list->number(), 2u);
        EXPECT_EQ(list->p(0)->x, 1.0f);
        EXPECT_EQ(list->p(1)->y, 4.0f);
    }
    ASSERT_EQ(fromVector.number(), 2u);
    EXPECT_EQ(fromVector.p(0)->x, 3.0f);

    J2DPoint* before = assigned.p(0);
    const PointList& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.number(), 2u);
    EXPECT_EQ(assigned.p(0), before);
}

TEST(PointList, Print) {
    std::ostringstream os;
    listOf({{1.5f, -2}, {0, 3}}).print(os);
    EXPECT_EQ(os.str(), "(1.5 -2)\n(0 3)\n");
}

TEST(J2DPoint, RotateAboutACentre) {
    J2DPoint q;
    q.rotate(J2DPoint(1, 1), 1.5707964f, J2DPoint(2, 1));
    EXPECT_NEAR(q.x, 1.0f, 1e-6f);
    EXPECT_NEAR(q.y, 2.0f, 1e-6f);
    // In place: the point rotates about itself, or is the centre.
    J2DPoint r(3, 0);
    r.rotate(J2DPoint(0, 0), 3.1415927f, r);
    EXPECT_NEAR(r.x, -3.0f, 1e-6f);
    EXPECT_NEAR(r.y, 0.0f, 1e-6f);
    J2DPoint c(2, 2);
    c.rotate(c, 1.0f, J2DPoint(3, 2));
    EXPECT_NEAR(c.x, 2 + std::cos(1.0f), 1e-6f);
    EXPECT_NEAR(c.y, 2 + std::sin(1.0f), 1e-6f);
}

}  // namespace
