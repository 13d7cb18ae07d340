/*
 * Exercises tpp::Delaunay from switches to results: points go in through the constructor,
 * Triangulate reads a switch string, and face and vertex iterators then walk the outcome. The
 * switches decide what a test may expect: p makes the polygon's sides constraints, z numbers
 * vertices from 0, and j drops coinciding points from the numbering. Corners are sorted or turned
 * into edge sets where the starting corner is left open. A failed run must leave both iterator
 * ranges empty, whether it returns false or throws.
 */
#include "geometry/deconcav/Delaunay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FailingAllocation.h"
#include "LogCapture.h"

namespace {

using tpp::Delaunay;
using Pts = std::vector<Delaunay::Point>;
using Edge = std::pair<int, int>;

// An inner edge is met once from each of its two triangles, and the set merges the two because the
// smaller index goes first: the square's two triangles give six pairs but five edges.
std::set<Edge> edgesOf(Delaunay& d) {
    std::set<Edge> edges;
    for (Delaunay::fIterator it(&d); it != d.fend(); ++it) {
        const int c[3] = {d.Org(it), d.Dest(it), d.Apex(it)};
        for (int k = 0; k < 3; ++k)
            edges.insert({std::min(c[k], c[(k + 1) % 3]), std::max(c[k], c[(k + 1) % 3])});
    }
    return edges;
}

bool triangulate(Delaunay& d, const char* switches) {
    std::string s = switches;
    return d.Triangulate(s);
}

// Polygon whose side 0-1 is not an edge of the unconstrained Delaunay
// triangulation: vertex 5 lies inside every circle through 0 and 1 that
// leaves vertex 2 outside.
const Pts kEncroached = {{-2, 0}, {2, 0}, {0, 2}, {-4, 2}, {-4, -2}, {0, -0.5}};

TEST(Delaunay, SquareCountsAndCounterclockwiseTriangles) {
    Delaunay d(Pts{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    ASSERT_TRUE(triangulate(d, "pvzQ"));
    // With n = 4 points, all h = 4 of them on the hull, there are 2n - h - 2 = 2 triangles and 3n
    // - h - 3 = 5 edges.
    EXPECT_EQ(d.ntriangles(), 2);
    EXPECT_EQ(d.hull_size(), 4);
    EXPECT_EQ(d.nedges(), 5);
    EXPECT_EQ(d.nvertices(), 4);
    double total = 0;
    for (Delaunay::fIterator it(&d); it != d.fend(); ++it) {
        EXPECT_GT(d.area(it), 0.0);
        total += d.area(it);
    }
    EXPECT_DOUBLE_EQ(total, 1.0);
}

TEST(Delaunay, VertexWalkIsInputOrder) {
    const Pts pts = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    Delaunay d(pts);
    ASSERT_TRUE(triangulate(d, "pvzQ"));
    int k = 0;
    for (Delaunay::vIterator it(&d); it != d.vend(); ++it, ++k) {
        EXPECT_EQ(d.vertexId(it), k);
        EXPECT_EQ((*it).x, pts[k].x);
        EXPECT_EQ((*it).y, pts[k].y);
    }
    EXPECT_EQ(k, 6);
}

TEST(Delaunay, LShapeCoversTheHullWithTheNotchTriangle) {
    Delaunay d(Pts{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    ASSERT_TRUE(triangulate(d, "pvzQ"));
    // 6 points, 5 on the hull: 2n - h - 2 triangles.
    EXPECT_EQ(d.ntriangles(), 5);
    // Nothing outside the outline is trimmed: 2-3-4 fills the notch at (1,1), so code that wants
    // only the inside has to drop such triangles itself. Corners are sorted because a triangle may
    // start at any of them.
    bool notch = false;
    for (Delaunay::fIterator it(&d); it != d.fend(); ++it) {
        std::vector<int> c = {d.Org(it), d.Dest(it), d.Apex(it)};
        std::sort(c.begin(), c.end());
        notch = notch || c == std::vector<int>{2, 3, 4};
    }
    EXPECT_TRUE(notch);
}

TEST(Delaunay, SidesAreConstraintsOnlyWithSwitchP) {
    Delaunay constrained(kEncroached);
    ASSERT_TRUE(triangulate(constrained, "pvzQ"));
    const std::set<Edge> with = edgesOf(constrained);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(with.count({std::min(i, (i + 1) % 6), std::max(i, (i + 1) % 6)})) << i;

    // The circle through 0, 1 and 2 has its centre at (0,0) and radius 2. Vertex 5 is 0.5 from the
    // centre, so without the constraint side 0-1 gives way to 2-5.
    Delaunay plain(kEncroached);
    ASSERT_TRUE(triangulate(plain, "vzQ"));
    EXPECT_FALSE(edgesOf(plain).count({0, 1}));
    EXPECT_TRUE(edgesOf(plain).count({2, 5}));
}

TEST(Delaunay, NumbersStartAtOneWithoutSwitchZ) {
    Delaunay d(Pts{{0, 0}, {1, 0}, {0, 1}});
    ASSERT_TRUE(triangulate(d, "pQ"));
    Delaunay::vIterator v(&d);
    EXPECT_EQ(d.vertexId(v), 1);
    // Corners are 0-based whatever the first number.
    Delaunay::fIterator f(&d);
    std::vector<int> c = {d.Org(f), d.Dest(f), d.Apex(f)};
    std::sort(c.begin(), c.end());
    EXPECT_EQ(c, (std::vector<int>{0, 1, 2}));
}

TEST(Delaunay, CoincidingPointKeepsItsNumberButNoTriangle) {
    const Pts pts = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
    Delaunay d(pts);
    ASSERT_TRUE(triangulate(d, "pvzQ"));
    // Vertex numbers must stay equal to input indices, 0 to 4, so the coinciding vertex 2 is
    // counted and walked although no triangle uses it.
    int count = 0;
    for (Delaunay::vIterator it(&d); it != d.vend(); ++it) EXPECT_EQ(d.vertexId(it), count++);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(d.nvertices(), 5);
    EXPECT_EQ(d.ntriangles(), 2);
    for (const Edge& e : edgesOf(d)) {
        EXPECT_NE(e.first, 2);
        EXPECT_NE(e.second, 2);
    }

    // With j it takes no number and later vertices move down one.
    Delaunay j(pts);
    // Input points 3 and 4 become 2 and 3 here, so corner numbers no longer index pts.
    ASSERT_TRUE(triangulate(j, "pvzjQ"));
    EXPECT_EQ(j.nvertices(), 4);
    std::vector<double> xs;
    for (Delaunay::vIterator it(&j); it != j.vend(); ++it) xs.push_back((*it).x);
    EXPECT_EQ(xs, (std::vector<double>{0, 1, 1, 0}));
    // The four sides of the square in the new numbers, and one diagonal
    // (the four points are co-circular, either diagonal is Delaunay).
    std::set<Edge> edges = edgesOf(j);
    EXPECT_EQ(edges.size(), 5u);
    for (Edge side : {Edge{0, 1}, Edge{1, 2}, Edge{2, 3}, Edge{0, 3}}) EXPECT_TRUE(edges.count(side));
}

TEST(Delaunay, FailuresAreReportedNotFatal) {
    struct Case {
        const char* name;
        Pts pts;
        const char* switches;
        const char* line;
    };
    // The collinear case leaves out p, so that its sides play no part and only the lack of a
    // triangle is at issue. In the bow-tie, sides 0-1 and 2-3 meet at (0.5, 0.5), which is no
    // vertex.
    const std::vector<Case> cases = {
        {"two points", {{0, 0}, {1, 0}}, "pvzQ", "fewer than three points"},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, "vzQ", "span no triangle"},
        {"bow-tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, "pvzQ", "cross or overlap"},
        // Sides 0-1 and 2-3 cross close to vertex 1.
        {"crossing near an end", {{0, 0}, {0.01f, 1}, {0.01f, -10}, {1000, -10}, {1000, 0}},
         "pvzQ", "cross or overlap"},
        {"overlapping sides", {{0, 0}, {2, 0}, {1, 0}, {1, 1}}, "pvzQ", "cross or overlap"},
    };
    for (const Case& c : cases) {
        Delaunay d(c.pts);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(triangulate(d, c.switches)) << c.name;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("tpp::Delaunay::Triangulate failed"), std::string::npos) << c.name;
        EXPECT_NE(out.find(c.line), std::string::npos) << c.name << ": " << out;
        EXPECT_EQ(Delaunay::vIterator(&d), d.vend()) << c.name;
        EXPECT_EQ(Delaunay::fIterator(&d), d.fend()) << c.name;
        EXPECT_EQ(d.ntriangles(), 0) << c.name;
    }
}

// Running out of memory says nothing about the points: whichever allocation
// fails, it leaves as std::bad_alloc, with no line in the log and no
// triangle or vertex kept.
TEST(Delaunay, RunningOutOfMemoryIsThrownNotReportedAsAFailure) {
    // The grant grows until a run ends with nothing refused, the only way out without a failure.
    // The points are handed to d before the failing allocator starts, so only the run itself is
    // put under pressure.
    for (std::size_t grant = 0;; ++grant) {
        Delaunay d(kEncroached);
        bool refused = false, thrown = false, done = false;
        testlog::LogCapture log;
        try {
            testalloc::FailingAllocation failing(grant);
            done = triangulate(d, "pvzQ");
            refused = failing.refused();
        } catch (const std::bad_alloc&) {
            // The failing object is already destroyed here, so refused has to be set by hand.
            thrown = refused = true;
        }
        if (!refused) {
            EXPECT_TRUE(done);
            break;
        }
        // A refusal without an exception means that the error was swallowed on the way, which
        // fails the test even if the run returned a result.
        EXPECT_TRUE(thrown) << grant;
        EXPECT_EQ(log.text(), "") << grant;
        EXPECT_EQ(Delaunay::vIterator(&d), d.vend()) << grant;
        EXPECT_EQ(Delaunay::fIterator(&d), d.fend()) << grant;
        if (HasFailure()) break;
    }
}

TEST(Delaunay, NeighboursAcrossEdges) {
    // Convex quadrilateral whose Delaunay diagonal is 1-3.
    Delaunay d(Pts{{0, 0}, {2, -1}, {4, 0}, {2, 1}});
    ASSERT_TRUE(triangulate(d, "pvzQ"));
    ASSERT_EQ(d.ntriangles(), 2);
    for (Delaunay::fIterator it(&d); it != d.fend(); ++it) {
        // The edge from Org to Dest under orientation 0: the other triangle
        // lies across it only when it is the diagonal.
        const bool diagonal = std::min(d.Org(it), d.Dest(it)) == 1 && std::max(d.Org(it), d.Dest(it)) == 3;
        const int opposite = d.Sym(it, 0);
        if (diagonal) {
            EXPECT_TRUE(opposite == 0 || opposite == 2);
            // Both triangles run counterclockwise, so the shared edge is reversed in the
            // neighbour: from 3-1-2 the step leads to 1-3-0, whose apex is the vertex that Sym(it,
            // 0) named.
            Delaunay::fIterator nb = d.Sym(it);
            ASSERT_NE(nb, d.fend());
            EXPECT_EQ(d.Org(nb), d.Dest(it));
            EXPECT_EQ(d.Dest(nb), d.Org(it));
            EXPECT_EQ(d.Apex(nb), opposite);
        } else {
            EXPECT_EQ(opposite, -1);
            EXPECT_EQ(d.Sym(it), d.fend());
        }
    }
}

TEST(Delaunay, LocateAndTrianglesAroundVertex) {
    // A square with its centre: four triangles around vertex 4.
    Delaunay d(Pts{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}});
    ASSERT_TRUE(triangulate(d, "zQ"));
    ASSERT_EQ(d.ntriangles(), 4);
    for (int v = 0; v < 5; ++v) {
        Delaunay::fIterator it = d.locate(v);
        ASSERT_NE(it, d.fend());
        EXPECT_EQ(d.Org(it), v);
    }

    std::vector<int> around;
    // The result is a flat list of triples: origin, destination, apex. Four triangles make 12
    // entries, and around[3 * t - 1] below is the apex of the triple before.
    d.trianglesAroundVertex(4, around);
    ASSERT_EQ(around.size(), 12u);
    std::set<int> dests;
    for (std::size_t t = 0; t < 4; ++t) {
        EXPECT_EQ(around[3 * t], 4);
        dests.insert(around[3 * t + 1]);
        // Counterclockwise: each triangle's destination is the previous apex.
        if (t > 0) {
            EXPECT_EQ(around[3 * t + 1], around[3 * t - 1]);
        }
    }
    EXPECT_EQ(dests, (std::set<int>{0, 1, 2, 3}));

    // Vertex 0 is on the hull: its two triangles, clockwise from the one
    // whose edge from Org to Apex is on the hull.
    d.trianglesAroundVertex(0, around);
    // The vector still held the twelve earlier entries, so finding six also shows that the call
    // replaces its contents. The triple 0-4-3 comes first because 0-3 is on the hull.
    EXPECT_EQ(around, (std::vector<int>{0, 4, 3, 0, 1, 4}));

    testing::internal::CaptureStdout();
    EXPECT_EQ(d.locate(7), d.fend());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Something went wrong in point location\n");
}

TEST(Delaunay, WriteOff) {
    Delaunay d(Pts{{0, 0}, {1, 0}, {0, 1}});
    std::string name = testing::TempDir() + "delaunay_test.off";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(d.writeoff(name));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "FATAL: Write called before triangulation\n");

    ASSERT_TRUE(triangulate(d, "pzQ"));
    ASSERT_TRUE(d.writeoff(name));
    std::ifstream in(name);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    // Removed before the assertion below, which would end the test on a mismatch and leave the
    // file on disk.
    std::remove(name.c_str());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "OFF");
    EXPECT_EQ(lines[1], "3 1 3");
    EXPECT_EQ(lines[2], "0 0 0");
    EXPECT_EQ(lines[3], "1 0 0");
    // Only the corner count is compared, since the face may start at any corner.
    EXPECT_EQ(lines[5].substr(0, 2), "3 ");
    EXPECT_EQ(lines[6][0], '#');
}

}  // namespace
