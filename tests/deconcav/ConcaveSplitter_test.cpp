#include "geometry/deconcav/ConcaveSplitter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "DecompositionCheck.h"
#include "FailingAllocation.h"
#include "LogCapture.h"
#include "RandomPolygon.h"
#include "geometry/PointList.h"

namespace {

using deconcav::ConcaveSplitter;
using deconcav::HalfEdge;
using deconcav_test::convexPartsCover;
using deconcav_test::listOf;
using parametric::PointList;
using Parts = std::vector<std::vector<int>>;

// Each part as the input positions of its points.
Parts partsOf(const PointList& polygon, const ConcaveSplitter& s) {
    Parts parts;
    for (unsigned i = 0; i < s.getPolygonCount(); ++i) {
        PointList part;
        s.getPolygon(i, part);
        std::vector<int> indices;
        for (int k = 0; k < static_cast<int>(part.number()); ++k) {
            int found = -1;
            for (int v = 0; v < static_cast<int>(polygon.number()) && found < 0; ++v) {
                if (polygon.p(v)->x == part.p(k)->x && polygon.p(v)->y == part.p(k)->y) found = v;
            }
            indices.push_back(found);
        }
        parts.push_back(indices);
    }
    return parts;
}

std::vector<int> loopOf(const HalfEdge* head) {
    std::vector<int> vertices;
    const HalfEdge* e = head;
    do {
        vertices.push_back(e->vertex);
        EXPECT_EQ(e->next->prev, e);
        e = e->next;
    } while (e != head);
    return vertices;
}

std::string decompose(ConcaveSplitter& s, bool symmetric = false) {
    testing::internal::CaptureStdout();
    if (symmetric)
        s.simmetricDeconcavize();
    else
        s.deconcavize();
    return testing::internal::GetCapturedStdout();
}

struct PartsCase {
    const char* name;
    PointList polygon;
    Parts parts;
};

// Each polygon decomposes silently into exactly the given parts.
void expectParts(bool symmetric, const std::vector<PartsCase>& cases) {
    for (const PartsCase& c : cases) {
        ConcaveSplitter s(c.polygon);
        EXPECT_EQ(decompose(s, symmetric), "") << c.name;
        EXPECT_EQ(partsOf(c.polygon, s), c.parts) << c.name;
        EXPECT_TRUE(convexPartsCover(c.polygon, s)) << c.name;
    }
}

const PointList kL = listOf({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});

// Peaks at radius 10 and valleys at radius 4 about vertex 0: both valleys
// (2 and 4) are resolved by a diagonal to vertex 0.
const PointList kFan = listOf(
    {{0, 0}, {10, 0}, {3.759f, 1.368f}, {7.66f, 6.428f}, {2, 3.464f}, {1.736f, 9.848f}});

// Vertex 0 at the centre of a circle through all the others, reflex by 342
// degrees: no vertex lies in its resolving wedge (162 to 180 degrees), so
// it needs one diagonal on each side. The nearest by direction are 3 (108
// degrees) and 4 (234 degrees); 2 (14 degrees) and 5 (333 degrees) lie closer
// to the sides' lines but point away from the wedge and would leave the
// middle part reflex.
const PointList kCircleFan = listOf({{0, 0},
                                     {10, 0},
                                     {9.686f, 2.487f},
                                     {-3.09f, 9.511f},
                                     {-5.878f, -8.09f},
                                     {8.91f, -4.54f},
                                     {9.511f, -3.09f}});

TEST(ConcaveSplitter, BeforeDecompositionThePolygonIsItsOnlyPart) {
    ConcaveSplitter s(kL);
    EXPECT_EQ(s.getPolygonCount(), 1u);
    EXPECT_EQ(partsOf(kL, s), (Parts{{0, 1, 2, 3, 4, 5}}));
}

TEST(ConcaveSplitter, ConvexPolygonStandsWhole) {
    const PointList hexagon = listOf({{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}, {-1, 1}});
    ConcaveSplitter s(hexagon);
    EXPECT_EQ(decompose(s), "");
    EXPECT_EQ(s.getPolygonCount(), 1u);
    EXPECT_TRUE(s.loops().empty());
    // Any index gives the whole input.
    PointList part;
    s.getPolygon(3, part);
    EXPECT_EQ(part.number(), 6u);
    EXPECT_EQ(part.p(2)->x, 3.0f);
}

TEST(ConcaveSplitter, InvalidPolygonsAreRejected) {
    struct Case {
        const char* name;
        PointList polygon;
        std::string tail;  // the last line written
    };
    const std::string prefix = "ConcaveSplitter::deconcavize not a valid polygon ";
    const std::vector<Case> cases = {
        {"clockwise", listOf({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), prefix + "(maybe CW order)\n"},
        {"two points", listOf({{0, 0}, {1, 0}}), prefix + "(maybe CW order)\n"},
        {"bow-tie", listOf({{0, 0}, {2, 0}, {0, 2}, {2, 2}}), prefix + "(maybe self crossing)\n"},
        // Sides 0-1 and 2-3 cross near vertex 1, closer to the end of the
        // long side 2-3 than its segment test resolves; the triangulation
        // finds the crossing.
        {"crossing near an end",
         listOf({{0, 0}, {0.01f, 1}, {0.01f, -10}, {1000, -10}, {1000, 0}}),
         prefix + "(triangulation failed)\n"},
    };
    for (const Case& c : cases) {
        ConcaveSplitter s(c.polygon);
        const std::string out = decompose(s);
        ASSERT_GE(out.size(), c.tail.size()) << c.name;
        EXPECT_EQ(out.substr(out.size() - c.tail.size()), c.tail) << c.name;
        EXPECT_EQ(s.getPolygonCount(), 0u) << c.name;
        PointList part;
        part.add(5, 5);
        s.getPolygon(0, part);
        EXPECT_EQ(part.number(), 1u) << c.name;
    }
}

TEST(ConcaveSplitter, TooManyPointsAreRefused) {
    // One point more than 16-bit vertex numbers can name.
    PointList big;
    for (int i = 0; i < 65536; ++i) big.add(static_cast<float>(i % 256), static_cast<float>(i / 256));
    for (bool symmetric : {false, true}) {
        ConcaveSplitter s(big);
        const std::string out = decompose(s, symmetric);
        EXPECT_NE(out.find("not a valid polygon (more than 65535 points)"), std::string::npos) << out;
        EXPECT_EQ(s.getPolygonCount(), 0u);
    }
}

TEST(ConcaveSplitter, ReflexTaggingAndWedgeOfTheLShape) {
    ConcaveSplitter s(kL);
    deconcav::DelaunayTriangulator& t = s.getTriangulator();
    ASSERT_TRUE(t.build(kL));
    ASSERT_TRUE(deconcav::tagReflex(t.points));
    for (int k = 0; k < 6; ++k) EXPECT_EQ(t.points[k]->reflex, k == 3) << k;

    s.createFirstPolygon();
    deconcav::initVisibility(t.points);
    const HalfEdge* h3 = deconcav::findEdge(s.loops()[0], 3);
    ASSERT_NE(h3, nullptr);
    // Only vertex 0 lies in the wedge of vertex 3.
    for (int q : {0, 1, 5}) EXPECT_EQ(deconcav::resolveReflex(*t.points[3], *t.points[q], h3, t.points), q == 0);
    EXPECT_TRUE(deconcav::polygonReflex(h3, t.points));

    HalfEdge* out1 = nullptr;
    HalfEdge* out2 = nullptr;
    s.findDiagonals(h3, &out1, &out2);
    ASSERT_NE(out1, nullptr);
    EXPECT_EQ(out1->vertex, 0);
    EXPECT_EQ(out2, nullptr);
}

TEST(ConcaveSplitter, FindDiagonalsOnBothSidesRanksByDirection) {
    ConcaveSplitter s(kCircleFan);
    deconcav::DelaunayTriangulator& t = s.getTriangulator();
    ASSERT_TRUE(t.build(kCircleFan));
    deconcav::tagReflex(t.points);
    s.createFirstPolygon();
    deconcav::initVisibility(t.points);
    HalfEdge* out1 = nullptr;
    HalfEdge* out2 = nullptr;
    s.findDiagonals(s.loops()[0], &out1, &out2);
    ASSERT_NE(out1, nullptr);
    ASSERT_NE(out2, nullptr);
    EXPECT_EQ(out1->vertex, 3);
    EXPECT_EQ(out2->vertex, 4);
}

TEST(ConcaveSplitter, ExactParts) {
    expectParts(false, {
        {"L shape", kL, {{3, 4, 5, 0}, {0, 1, 2, 3}}},
        {"two diagonals at vertex 0", kFan, {{0, 1, 2}, {4, 5, 0}, {0, 2, 3, 4}}},
        {"one diagonal on each side of a wide reflex vertex", kCircleFan,
         {{4, 5, 6, 0}, {0, 1, 2, 3}, {3, 4, 0}}},
    });
}

TEST(ConcaveSplitter, SecondDecompositionGivesTheSameParts) {
    ConcaveSplitter s(kFan);
    decompose(s);
    const Parts once = partsOf(kFan, s);
    decompose(s);
    EXPECT_EQ(partsOf(kFan, s), once);
    EXPECT_EQ(s.getTriangulator().points.size(), kFan.number());

    // Nor does an earlier error: the L shape is not symmetric, and its
    // reflex vertex 3 has no mirror pair in the symmetric mode.
    ConcaveSplitter l(kL);
    decompose(l, true);
    EXPECT_EQ(l.getPolygonCount(), 0u);
    decompose(l);
    EXPECT_EQ(partsOf(kL, l), (Parts{{3, 4, 5, 0}, {0, 1, 2, 3}}));
}

TEST(ConcaveSplitter, InsertDiagonalSplitsALoopInTwo) {
    const PointList hexagon = listOf({{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}, {-1, 1}});
    ConcaveSplitter s(hexagon);
    s.createFirstPolygon();
    HalfEdge* first = s.loops()[0];
    ASSERT_TRUE(s.insertDiagonal(1, 4, first));
    // The old entry stays; the new loops follow: 1 up to 4, then 4 up to 1.
    ASSERT_EQ(s.loops().size(), 3u);
    EXPECT_EQ(loopOf(s.loops()[1]), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(loopOf(s.loops()[2]), (std::vector<int>{4, 5, 0, 1}));
    EXPECT_EQ(s.loops()[0], first);

    ConcaveSplitter t(hexagon);
    t.createFirstPolygon();
    ASSERT_TRUE(t.insertDiagonal(4, 1));
    ASSERT_EQ(t.loops().size(), 2u);
    EXPECT_EQ(loopOf(t.loops()[0]), (std::vector<int>{4, 5, 0, 1}));
    EXPECT_EQ(loopOf(t.loops()[1]), (std::vector<int>{1, 2, 3, 4}));
    // Only the second loop holds 2 and 4.
    ASSERT_TRUE(t.insertDiagonal(2, 4));
    ASSERT_EQ(t.loops().size(), 3u);
    EXPECT_EQ(loopOf(t.loops()[0]), (std::vector<int>{4, 5, 0, 1}));
    EXPECT_EQ(loopOf(t.loops()[1]), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(loopOf(t.loops()[2]), (std::vector<int>{4, 1, 2}));

    testing::internal::CaptureStdout();
    EXPECT_FALSE(t.insertDiagonal(0, 3));
    EXPECT_FALSE(t.insertDiagonal(5, 9, t.loops()[0]));
    EXPECT_FALSE(t.insertDiagonal(5, 5, t.loops()[0]));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to insert diagonal 0 -- 3\n"
              "Unable to insert diagonal 5 -- 9\n"
              "Unable to insert diagonal 5 -- 5\n");
    EXPECT_EQ(t.loops().size(), 3u);
}

TEST(ConcaveSplitter, RandomSimplePolygonsGiveConvexPartsThatCoverThem) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
        const int n = 4 + static_cast<int>(seed % 37);
        const PointList star = deconcav_test::starPolygon(seed, n);
        ConcaveSplitter s(star);
        const std::string out = decompose(s);
        EXPECT_TRUE(convexPartsCover(star, s)) << "star seed " << seed << "\n" << out;

        const PointList monotone = deconcav_test::monotonePolygon(seed, 2 + static_cast<int>(seed % 19));
        ConcaveSplitter m(monotone);
        const std::string mout = decompose(m);
        EXPECT_TRUE(convexPartsCover(monotone, m)) << "monotone seed " << seed << "\n" << mout;
    }
}

// --- symmetric mode ---

// T shapes, symmetric about x = 0: vertex 0 off the axis (vertex i mirrors
// 7 - i), and vertex 0 on the axis (vertex i mirrors 10 - i).
const PointList kT = listOf({{1, 0}, {1, 2}, {3, 2}, {3, 3}, {-3, 3}, {-3, 2}, {-1, 2}, {-1, 0}});
const PointList kTOnAxis = listOf(
    {{0, 0}, {1, 0}, {1, 2}, {3, 2}, {3, 3}, {0, 3}, {-3, 3}, {-3, 2}, {-1, 2}, {-1, 0}});

TEST(ConcaveSplitter, SymmetricExactParts) {
    expectParts(true, {
        {"vertex 0 off the axis", kT, {{1, 2, 3, 4, 5, 6}, {6, 7, 0, 1}}},
        {"vertex 0 on the axis", kTOnAxis, {{2, 3, 4, 5, 6, 7, 8}, {8, 9, 0, 1, 2}}},
        {"convex", listOf({{1, 0}, {2, 1}, {-2, 1}, {-1, 0}}), {{0, 1, 2, 3}}},
    });
}

TEST(ConcaveSplitter, SymmetricModeReportsWhatItCannotMakeConvex) {
    struct Case {
        const char* name;
        PointList polygon;
        std::string tail;
    };
    const std::string fails = "ConcaveSplitter::simmetricDeconcavize ERROR: unable to make convex parts\n";
    const std::vector<Case> cases = {
        // Vertex 0 is a reflex notch on the axis: its pair names vertex 5.
        {"reflex vertex 0 on the axis", listOf({{0, 2}, {-2, 4}, {-2, 0}, {2, 0}, {2, 4}}),
         "Unable to insert diagonal 0 -- 5\n" + fails},
        // Vertex 3 is the notch, on the axis, and mirrors itself.
        {"reflex vertex n/2 on the axis", listOf({{0, 0}, {2, 0}, {2, 4}, {0, 2}, {-2, 4}, {-2, 0}}), fails},
        // The U's inner corners 3 and 4 are mirrors and neighbours.
        {"mirror is the neighbour",
         listOf({{3, 0}, {3, 3}, {1, 3}, {1, 1}, {-1, 1}, {-1, 3}, {-3, 3}, {-3, 0}}), fails},
        {"clockwise", listOf({{-1, 0}, {-1, 2}, {-3, 2}, {-3, 3}, {3, 3}, {3, 2}, {1, 2}, {1, 0}}),
         "ConcaveSplitter::simmetricDeconcavize not a valid polygon (maybe CW order)\n"},
    };
    for (const Case& c : cases) {
        ConcaveSplitter s(c.polygon);
        EXPECT_EQ(decompose(s, true), c.tail) << c.name;
        EXPECT_EQ(s.getPolygonCount(), 0u) << c.name;
        EXPECT_TRUE(s.loops().empty()) << c.name;
    }
}

// --- running out of memory ---

// Whichever allocation of a split fails, the splitter frees all it made, and
// the next decomposition gives the usual parts. The general mode is run step
// by step from a finished triangulation, since the triangulation library
// itself may lose a block when it runs out of memory; the symmetric mode runs
// whole, and after a failure offers no half-split parts.
TEST(ConcaveSplitter, RunningOutOfMemoryMidSplitLeavesNothingBehind) {
    struct Case {
        const char* name;
        const PointList& polygon;
        bool symmetric;
        Parts parts;
    };
    const Case cases[] = {
        {"two diagonals at vertex 0", kFan, false, {{0, 1, 2}, {4, 5, 0}, {0, 2, 3, 4}}},
        {"one diagonal on each side", kCircleFan, false, {{4, 5, 6, 0}, {0, 1, 2, 3}, {3, 4, 0}}},
        {"symmetric T", kT, true, {{1, 2, 3, 4, 5, 6}, {6, 7, 0, 1}}},
    };
    for (const Case& c : cases) {
        {
            // What the triangulation library sets up once for good is not the splitter's.
            ConcaveSplitter warm(c.polygon);
            decompose(warm, c.symmetric);
        }
        bool refused = true;
        for (std::size_t grant = 0; refused; ++grant) {
            // Read inside, checked outside: a failed check allocates for good.
            unsigned countAfterFailure = 0;
            bool loopsAfterFailure = false;
            bool partsAfterwards = false;
            const std::size_t before = testalloc::liveAllocations();
            {
                ConcaveSplitter s(c.polygon);
                if (!c.symmetric) {
                    ASSERT_TRUE(s.getTriangulator().build(c.polygon)) << c.name;
                    deconcav::tagReflex(s.getTriangulator().points);
                    deconcav::initVisibility(s.getTriangulator().points);
                }
                {
                    testalloc::FailingAllocation failing(grant);
                    try {
                        if (c.symmetric) {
                            s.simmetricDeconcavize();
                        } else {
                            s.createFirstPolygon();
                            s.splitPolygons();
                        }
                    } catch (const std::bad_alloc&) {
                    }
                    refused = failing.refused();
                }
                if (refused && c.symmetric) {
                    countAfterFailure = s.getPolygonCount();
                    loopsAfterFailure = !s.loops().empty();
                }
                testlog::LogCapture log;
                if (c.symmetric)
                    s.simmetricDeconcavize();
                else
                    s.deconcavize();
                partsAfterwards = log.text().empty() && partsOf(c.polygon, s) == c.parts;
            }
            EXPECT_EQ(testalloc::liveAllocations(), before) << c.name << ", allocation " << grant;
            const std::string where = std::string(c.name) + ", allocation " + std::to_string(grant);
            EXPECT_EQ(countAfterFailure, 0u) << where;
            EXPECT_FALSE(loopsAfterFailure) << where;
            EXPECT_TRUE(partsAfterwards) << where;
            if (HasFailure()) break;
        }
    }
}

}  // namespace
