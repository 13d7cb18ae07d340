/*
 * Checks the ray type that keeps material as ordered height intervals: cutting, inverting,
 * copying, moving, querying and splitting. Most tests fill a ray from a list of intervals, run one
 * operation and compare the heights read back, then look at single end nodes where normal, offset
 * or colour matters. A cut is two tool nodes plus a cursor, which supplies the ray, the colour and
 * the placement used to turn normals and work out offsets. Heights are compared exactly, so
 * expected values must be rounded the same way as the computed ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <sstream>
#include <vector>

#include "FailingAllocation.h"
#include "SimulationTestUtil.h"
#include "simulation/DexelData.h"

namespace {

using modifier::Dexel;
using modifier::DexelData;
using modifier::DexelNode;
using modifier::DexelSegment;
using simtest::fill;
using simtest::Interval;
using simtest::intervals;

// A cutter's node: height and a tool-frame normal; offset and colour unused.
DexelNode toolNode(float h, const Eigen::Vector3f& n) {
    DexelNode node;
    node.height = h;
    node.normal = n;
    // If update copied the offset or colour from the tool node, 12345 or 99 would turn up in the
    // tests that check the new ends, which expect values worked out from the cursor.
    node.d = 12345.0f;
    node.color = 99;
    return node;
}

// Entry normal points along the ray into the tool, exit normal back.
bool subtract(DexelData& ray, float lo, float hi, const Dexel& cursor) {
    // The ends go in unchecked, so callers can pass NaN or lo above hi. The result is update's own
    // report of whether the ray changed.
    return ray.update(toolNode(lo, Eigen::Vector3f::UnitZ()), toolNode(hi, -Eigen::Vector3f::UnitZ()), cursor);
}

// Sets just the ray and the colour and leaves the placement at its defaults. A test that checks
// offsets has to set the origin itself.
Dexel plainCursor(DexelData* ray) {
    Dexel c;
    c.data = ray;
    c.color = 7;
    return c;
}

// One row of the rule table: the ray before, the cut [lo, hi], the ray after and the change that
// both wouldChange and update must report.
struct SubtractCase {
    std::vector<Interval> before;
    float lo, hi;
    std::vector<Interval> after;
    bool changed;
};

TEST(DexelDataUpdate, FollowsTheRuleTable) {
    // Comparisons with NaN are false, so a cut with NaN at either end must count as missing the
    // material and leave the ray as it was.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An interval is affected when hi >= its lower end and lo < its upper end. For [1, 5], the cut
    // 5 to 7 fails the second test and changes nothing, while -1 to 1 passes both. A cut that
    // starts or stops exactly on an end leaves a zero-length piece: 1 to 3 gives [1, 1] and [3,
    // 5]. The cut 0 to 6 reaches past both ends and leaves nothing.
    const SubtractCase cases[] = {
        {{{1, 5}}, 2, 3, {{1, 2}, {3, 5}}, true},          // contains: split
        {{{1, 5}}, 0, 6, {}, true},                        // inside: dropped
        {{{1, 5}}, 5, 7, {{1, 5}}, false},                 // upper end on L: below
        {{{1, 5}}, 6, 7, {{1, 5}}, false},                 // below
        {{{1, 5}}, -3, -1, {{1, 5}}, false},               // above
        {{{1, 5}}, -1, 1, {{1, 5}}, true},                 // lower end on H: rewritten
        {{{1, 5}}, 1, 3, {{1, 1}, {3, 5}}, true},          // zero-length piece below
        {{{1, 5}}, 0, 5, {{5, 5}}, true},                  // zero-length piece above
        {{{1, 5}}, 1, 5, {{1, 1}, {5, 5}}, true},
        {{{1, 5}}, 0, 3, {{3, 5}}, true},                  // overlaps the top of the interval
        {{{1, 5}}, 3, 8, {{1, 3}}, true},                  // overlaps the bottom
        {{{0, 2}, {4, 6}, {8, 10}}, 1, 9, {{0, 1}, {9, 10}}, true},
        {{{0, 2}, {4, 6}, {8, 10}}, 3, 3.5f, {{0, 2}, {4, 6}, {8, 10}}, false},
        {{{0, 2}, {4, 6}}, 1, 1.5f, {{0, 1}, {1.5f, 2}, {4, 6}}, true},
        {{{1, 5}}, nan, 3, {{1, 5}}, false},
        {{{1, 5}}, 2, nan, {{1, 5}}, false},
        {{}, 0, 10, {}, false},
    };
    for (const SubtractCase& k : cases) {
        DexelData ray;
        fill(ray, k.before);
        const Dexel cursor = plainCursor(&ray);
        SCOPED_TRACE(testing::Message() << "interval [" << k.lo << ", " << k.hi << "]");
        // Asked beforehand, without normals, the ray foretells the change.
        EXPECT_EQ(ray.wouldChange(k.lo, k.hi), k.changed);
        EXPECT_EQ(subtract(ray, k.lo, k.hi, cursor), k.changed);
        // This compares heights alone. Normals, offsets and colours of the new ends have their own
        // tests below.
        EXPECT_EQ(intervals(ray), k.after);
        // Some rows end in pieces such as [1, 1], so zero-length intervals have to pass as sound.
        EXPECT_TRUE(simtest::rayIsSound(ray));
    }
}

// One ray, the span used to obtain a start, and cuts that need not stay within that span.
struct SpanCase {
    std::vector<Interval> before;
    float low, high;                   // the span asked first
    std::vector<Interval> cuts;        // then subtracted in turn through its start
};

// A cut through the span's start leaves every ray exactly as plain updates
// do, also when an interval reaches outside the span (below the start) and
// when a later one falls inside it again.
TEST(DexelDataUpdate, UpdatesFromASpanStartMatchUpdatesFromTheHead) {
    // In the third row the span 7 to 9 lies above [4, 6], yet the first cut, 1 to 5, has to reach
    // back and leave [0, 1] and [5, 6]. A start that merely skipped ahead would miss both.
    const SpanCase cases[] = {
        {{{0, 2}, {4, 6}, {8, 10}, {12, 14}}, 5, 13, {{5, 5.5f}, {9, 9.5f}, {13, 13}}},
        {{{0, 2}, {4, 6}, {8, 10}, {12, 14}}, 7, 13, {{8.5f, 9}, {11, 12.5f}}},
        {{{0, 2}, {4, 6}, {8, 10}}, 7, 9, {{1, 5}, {8, 8.5f}, {9, 9.5f}}},   // outside: from the head
        {{{0, 2}, {4, 6}, {8, 10}}, 7, 11, {{7.5f, 8.5f}, {8.6f, 8.7f}, {6.5f, 12}}},
        {{{0, 2}, {4, 6}, {8, 10}}, 2, 4, {{2, 4}, {1, 9}}},
        {{{0, 2}, {4, 6}, {8, 10}}, 7, 11, {{3, 7}, {9, 9.5f}}},             // the start's segment dropped first
        {{{0, 2}, {4, 6}}, 1, 5, {{3, 2}, {1.5f, 1.75f}}},                    // an empty interval changes nothing
    };
    for (const SpanCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "span [" << k.low << ", " << k.high << "]");
        DexelData plain, started;
        fill(plain, k.before);
        fill(started, k.before);
        const Dexel toPlain = plainCursor(&plain), toStarted = plainCursor(&started);
        // The same start serves all cuts of a row, so update has to keep it usable while segments
        // are split or dropped. In the sixth row the cut 3 to 7 removes [4, 6], and the next cut
        // must still turn [8, 10] into [8, 9] and [9.5, 10].
        DexelData::SpanStart start;
        // The form that fills in the start must answer as the plain one does. It runs before any
        // cut, because the start describes the ray as it stands at that moment.
        EXPECT_EQ(started.wouldChange(k.low, k.high, start), plain.wouldChange(k.low, k.high));
        for (const Interval& cut : k.cuts) {
            const bool expected = subtract(plain, cut.first, cut.second, toPlain);
            EXPECT_EQ(started.update(toolNode(cut.first, Eigen::Vector3f::UnitZ()),
                                     toolNode(cut.second, -Eigen::Vector3f::UnitZ()), toStarted, start),
                      expected);
            // Comparing after each cut shows which one made the two rays diverge; a later cut
            // could hide the difference.
            EXPECT_EQ(intervals(started), intervals(plain));
        }
    }
}

TEST(DexelDataUpdate, NewEndsCarryTheTurnedNormalTheirOffsetAndTheToolColour) {
    DexelData ray;
    fill(ray, {{1, 5}});
    Dexel cursor;
    cursor.data = &ray;
    // Columns: tool x -> piece y, tool y -> piece z, tool z -> piece x.
    cursor.rotation << 0, 0, 1,  //
        1, 0, 0,                 //
        0, 1, 0;
    // A point on the ray is origin + height * direction, already in piece coordinates. The
    // rotation turns normals and leaves this point alone, so height 2 gives (2, 3, 2).
    cursor.origin = Eigen::Vector3f(2, 3, 0);
    cursor.direction = Eigen::Vector3f(0, 0, 1);
    cursor.color = 0xABCDEF;
    ASSERT_TRUE(subtract(ray, 2, 3, cursor));

    const DexelSegment* below = ray.getSegment(0);
    // An index past the end yields the last segment, so if the ray had not been split this would
    // point to the same segment as below, not to null.
    const DexelSegment* above = ray.getSegment(1);
    // Material below keeps its stock bottom and gets the entry node on top:
    // normal (0,0,1) turned to (1,0,0), point (2,3,2), offset -2.
    EXPECT_FALSE(below->m_lower.color.has_value());
    EXPECT_EQ(below->m_upper.height, 2.0f);
    EXPECT_EQ(below->m_upper.normal, Eigen::Vector3f(1, 0, 0));
    EXPECT_EQ(below->m_upper.d, -2.0f);
    EXPECT_EQ(below->m_upper.color, std::optional<modifier::ColorId>(0xABCDEF));
    // Material above: exit normal (0,0,-1) turned to (-1,0,0), point (2,3,3), offset 2.
    EXPECT_EQ(above->m_lower.height, 3.0f);
    EXPECT_EQ(above->m_lower.normal, Eigen::Vector3f(-1, 0, 0));
    // The offset is -(normal . point): -(-1 * 2) = 2. With the normal left unturned it would be 3,
    // so this also catches an offset computed before the rotation.
    EXPECT_EQ(above->m_lower.d, 2.0f);
    EXPECT_EQ(above->m_lower.color, std::optional<modifier::ColorId>(0xABCDEF));
    EXPECT_EQ(above->m_upper.height, 5.0f);
    // The top of the original interval moves to the new upper segment with its stock node intact,
    // still without a colour.
    EXPECT_FALSE(above->m_upper.color.has_value());
    EXPECT_FALSE(above->mark);
}

TEST(DexelDataUpdate, RewritingALowerEndOnTheIntervalTopStillCountsAsAChange) {
    DexelData ray;
    fill(ray, {{1, 5}});
    Dexel cursor = plainCursor(&ray);
    cursor.origin = Eigen::Vector3f(0, 0, 0);
    // The cut ends where the material begins, so the heights stay [1, 5] and only the lower node
    // shows the effect. Its offset becomes -(-1 * 1) = 1.
    ASSERT_TRUE(subtract(ray, -1, 1, cursor));
    const DexelNode& lower = ray.getSegment(0)->m_lower;
    EXPECT_EQ(lower.height, 1.0f);
    EXPECT_EQ(lower.normal, Eigen::Vector3f(0, 0, -1));
    EXPECT_EQ(lower.d, 1.0f);
    EXPECT_EQ(lower.color, std::optional<modifier::ColorId>(7));
    // The same cut again reports a change again.
    EXPECT_TRUE(subtract(ray, -1, 1, cursor));
}

TEST(DexelData, InvertTurnsGapsIntoSegmentsWithTheirFacesReversed) {
    DexelData ray;
    fill(ray, {{0, 2}, {4, 6}, {8, 10}});
    // This node is the bottom of [4, 6] and becomes the top of the gap [2, 4], so its colour must
    // reappear on the first inverted segment's upper end.
    ray.getSegment(1)->m_lower.color = 42;
    ray.getSegment(0)->mark = true;
    ray.invert();
    EXPECT_EQ(intervals(ray), (std::vector<Interval>{{2, 4}, {6, 8}}));
    const DexelSegment* first = ray.getSegment(0);
    EXPECT_EQ(first->m_lower.normal, Eigen::Vector3f(0, 0, -1));  // was +z at the top of [0, 2]
    // Reversing the normal also flips the sign of the offset: the top of [0, 2] had normal +z and
    // offset -2, and as a lower end it has -z and 2.
    EXPECT_EQ(first->m_lower.d, 2.0f);
    EXPECT_EQ(first->m_upper.normal, Eigen::Vector3f(0, 0, 1));
    EXPECT_EQ(first->m_upper.d, -4.0f);
    EXPECT_EQ(first->m_upper.color, std::optional<modifier::ColorId>(42));

    // Only gaps between segments become material, so n segments give n - 1. The space below the
    // first and above the last is ignored, and a single segment therefore leaves an empty ray.
    DexelData one;
    fill(one, {{1, 5}});
    one.invert();
    EXPECT_TRUE(one.isEmpty());
    DexelData none;
    none.invert();
    EXPECT_TRUE(none.isEmpty());
}

TEST(DexelData, CopiesAreDeepAndUnmarked) {
    DexelData ray;
    fill(ray, {{0, 2}, {4, 6}});
    ray.getSegment(0)->mark = true;
    ray.getSegment(0)->m_upper.color = 5;
    DexelData copy(ray);
    DexelData appended;
    fill(appended, {{-3, -2}});
    // copy appends after the segments already there and does not replace them. Here the source
    // lies above [-3, -2], so the combined list stays in order.
    appended.copy(ray);
    // Emptying the source before the checks would expose any segment still shared with a copy.
    ray.clear();
    EXPECT_EQ(intervals(copy), (std::vector<Interval>{{0, 2}, {4, 6}}));
    EXPECT_EQ(intervals(appended), (std::vector<Interval>{{-3, -2}, {0, 2}, {4, 6}}));
    EXPECT_FALSE(copy.getSegment(0)->mark);
    EXPECT_EQ(copy.getSegment(0)->m_upper.color, std::optional<modifier::ColorId>(5));
}

// A copy that runs out of memory halfway frees the segments it made.
TEST(DexelData, AFailedCopyLeavesNothingBehind) {
    DexelData ray;
    fill(ray, {{0, 2}, {4, 6}, {8, 10}});
    // Counted after the fill, so the three segments of the source belong to the baseline.
    const std::size_t before = testalloc::liveAllocations();
    // Without this flag a copy that succeeded would pass too, since its destructor also brings the
    // count back to the baseline.
    bool thrown = false;
    try {
        testalloc::FailingAllocation failing(2);
        DexelData copy(ray);
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(testalloc::liveAllocations(), before);
}

TEST(DexelData, MovingTakesTheSegmentsOver) {
    DexelData ray;
    fill(ray, {{0, 2}, {4, 6}});
    const DexelSegment* first = ray.getSegment(0);
    DexelData moved(std::move(ray));
    EXPECT_TRUE(ray.isEmpty());
    // The same address shows that the segment itself changed owner and was not copied, so pointers
    // to segments survive a move.
    EXPECT_EQ(moved.getSegment(0), first);
    EXPECT_EQ(intervals(moved), (std::vector<Interval>{{0, 2}, {4, 6}}));
}

TEST(DexelData, Queries) {
    DexelData ray;
    fill(ray, {{2, 5}, {7, 9}});
    EXPECT_FALSE(ray.overlaps(2));
    EXPECT_TRUE(ray.overlaps(3));
    EXPECT_FALSE(ray.overlaps(6));
    EXPECT_FALSE(ray.overlaps(10));

    // Starts at a value no lookup here returns, because findAtQuote has to set the index even when
    // it finds nothing. The index is then the number of segments ending at or below the height: 0
    // for height 1, 1 for height 5, 2 for height 10.
    std::size_t index = 99;
    EXPECT_EQ(ray.findAtQuote(5, index), nullptr);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(ray.findAtQuote(7, index), ray.getSegment(1));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(ray.findAtQuote(1, index), nullptr);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(ray.findAtQuote(10, index), nullptr);
    EXPECT_EQ(index, 2u);

    // A segment holds its lower end but not its upper one, so 2 is full and 5 is not. overlaps
    // differs: it already rejects the lower end 2.
    EXPECT_TRUE(ray.isFull(2));
    EXPECT_FALSE(ray.isFull(5));
    EXPECT_TRUE(ray.isFull(8));

    EXPECT_EQ(ray.getSegment(0)->m_lower.height, 2.0f);
    EXPECT_EQ(ray.getSegment(7), ray.getSegment(1));  // past the end: the last
    EXPECT_EQ(DexelData().getSegment(0), nullptr);

    // getPrevNode looks for the nearest upper end at or below the height, getNextNode for the
    // nearest lower end at or above it. Both accept an exact hit, and both return false when no
    // such end exists, as for 4 and 7.5.
    DexelNode node;
    ASSERT_TRUE(ray.getPrevNode(node, 8));
    EXPECT_EQ(node.height, 5.0f);
    ASSERT_TRUE(ray.getPrevNode(node, 9));
    EXPECT_EQ(node.height, 9.0f);
    EXPECT_FALSE(ray.getPrevNode(node, 4));
    ASSERT_TRUE(ray.getNextNode(node, 3));
    EXPECT_EQ(node.height, 7.0f);
    EXPECT_EQ(node.normal, Eigen::Vector3f(0, 0, -1));
    ASSERT_TRUE(ray.getNextNode(node, 2));
    EXPECT_EQ(node.height, 2.0f);
    EXPECT_FALSE(ray.getNextNode(node, 7.5f));
}

TEST(DexelData, MemoryUsageCountsSegments) {
    DexelData ray;
    EXPECT_EQ(ray.getMemoryUsage(), 0u);
    fill(ray, {{1, 3}, {4, 6}, {7, 9}});
    // 88 bytes for each of the three segments; the ray object itself is not counted, hence 0 when
    // empty.
    EXPECT_EQ(ray.getMemoryUsage(), 264u);
}

TEST(DexelDataSplit, ShortHighFormMovesWholeSegmentsAboveAndShiftsThem) {
    const Eigen::Vector3f axis(0, 0, 1);
    struct Case {
        float h;
        std::vector<Interval> kept, moved;
    };
    // A segment moves only if it lies wholly above h, and a straddling one stays uncut. At h = 5,
    // [4, 6] stays and [7, 9] moves down by 4 to [3, 5]; at h = 3.5 both upper segments move.
    const Case cases[] = {
        {5, {{1, 3}, {4, 6}}, {{3, 5}}},
        {3.5f, {{1, 3}}, {{0, 2}, {3, 5}}},
        {9, {{1, 3}, {4, 6}, {7, 9}}, {}},
    };
    for (const Case& k : cases) {
        DexelData ray, out;
        fill(ray, {{1, 3}, {4, 6}, {7, 9}});
        ray.splitDexel(k.h, 4, axis, &out);
        EXPECT_EQ(intervals(ray), k.kept) << k.h;
        EXPECT_EQ(intervals(out), k.moved) << k.h;
        // Offsets follow the shifted origin: -(height * normal.z).
        for (const DexelSegment& s : out) {
            // Lower ends face -z and upper ends +z, which is why the offset equals the height here
            // and its negative on the next line.
            EXPECT_EQ(s.m_lower.d, s.m_lower.height);
            EXPECT_EQ(s.m_upper.d, -s.m_upper.height);
        }
    }
}

TEST(DexelDataSplit, ShortLowFormMovesWholeSegmentsBelow) {
    DexelData ray, out;
    fill(out, {{-5, -4}});
    fill(ray, {{1, 3}, {4, 6}, {7, 9}});
    // [1, 3] ends below 5 and is appended after what the target already holds. [4, 6] straddles 5
    // and stays whole, and no height is shifted.
    ray.splitDexelLow(5, &out);
    EXPECT_EQ(intervals(out), (std::vector<Interval>{{-5, -4}, {1, 3}}));
    EXPECT_EQ(intervals(ray), (std::vector<Interval>{{4, 6}, {7, 9}}));
    ray.splitDexelLow(4, &out);  // [4, 6] does not end below 4
    EXPECT_EQ(intervals(ray), (std::vector<Interval>{{4, 6}, {7, 9}}));
}

TEST(DexelDataSplit, LongHighFormCutsAtThePlaneAndShiftsTheUpperPart) {
    const Eigen::Vector3f axis(0, 0, 1), origin(1, 2, 0), nA(0, 0, 1), nB(0, 0, -1);
    DexelData ray, out;
    fill(ray, {{1, 3}, {4, 6}, {7, 9}});
    ray.getSegment(1)->m_lower.color = 3;
    ray.splitDexel(5, 4, axis, &out, origin, true, nA, nB);

    // The cut leaves a gap of 0.001 on either side of the plane. The sum is done in double and
    // then narrowed, since the same sum in float may round differently and fail the exact
    // comparison.
    const float below = static_cast<float>(5.0 - 0.001);
    const float above = static_cast<float>(5.0 + 0.001);
    EXPECT_EQ(intervals(ray), (std::vector<Interval>{{1, 3}, {4, below}}));
    const DexelNode& top = ray.getSegment(1)->m_upper;
    EXPECT_EQ(top.normal, nA);
    EXPECT_EQ(top.d, -below);
    EXPECT_FALSE(top.color.has_value());
    EXPECT_EQ(ray.getSegment(1)->m_lower.color, std::optional<modifier::ColorId>(3));

    // Everything above the cut moves down by 4: 5.001 to 6 becomes 1.001 to 2, and [7, 9] becomes
    // [3, 5].
    EXPECT_EQ(intervals(out), (std::vector<Interval>{{above - 4.0f, 2}, {3, 5}}));
    const DexelNode& bottom = out.getSegment(0)->m_lower;
    EXPECT_EQ(bottom.normal, nB);
    // Before the shift the offset is 5.001; adding shift * axis.z * normal.z, which is -4, gives
    // 1.001. That matches the shifted height, as it must for a normal of -z.
    EXPECT_EQ(bottom.d, above + (4.0f * 1.0f) * -1.0f);
    EXPECT_FALSE(bottom.color.has_value());
}

TEST(DexelDataSplit, LongLowFormCutsAtThePlaneWithoutShifting) {
    const Eigen::Vector3f axis(0, 0, 1), origin(0, 0, 0), nA(0, 0, -1), nB(0, 0, 1);
    DexelData ray, out;
    fill(ray, {{1, 3}, {4, 6}, {7, 9}});
    // The flag decides which normal goes to which side. With false the lower part's new top takes
    // nB and the upper part's new bottom takes nA, the reverse of the test above, so each cut face
    // still points out of its material.
    ray.splitDexelLow(5, axis, &out, origin, false, nA, nB);  // plane normal points down
    const float below = static_cast<float>(5.0 - 0.001);
    const float above = static_cast<float>(5.0 + 0.001);
    EXPECT_EQ(intervals(out), (std::vector<Interval>{{1, 3}, {4, below}}));
    EXPECT_EQ(intervals(ray), (std::vector<Interval>{{above, 6}, {7, 9}}));
    EXPECT_EQ(out.getSegment(1)->m_upper.normal, nB);
    EXPECT_EQ(ray.getSegment(0)->m_lower.normal, nA);
    EXPECT_EQ(ray.getSegment(0)->m_lower.d, above);
}

TEST(DexelDataSplit, LongFormsDifferAtSegmentEnds) {
    const Eigen::Vector3f axis(0, 0, 1), origin(0, 0, 0), nA(0, 0, 1), nB(0, 0, -1);
    {  // splitDexel cuts only when lower <= h < upper: h on the upper end moves nothing
        DexelData ray, out;
        fill(ray, {{4, 6}});
        ray.splitDexel(6, 0, axis, &out, origin, true, nA, nB);
        // The end is still exactly 6, not 5.999, which shows that the segment was not trimmed.
        EXPECT_EQ(intervals(ray), (std::vector<Interval>{{4, 6}}));
        EXPECT_TRUE(out.isEmpty());
    }
    {  // splitDexelLow does not cut when h is on the lower end
        DexelData ray, out;
        fill(ray, {{1, 2}, {4, 6}});
        // The whole segment below moves out, while [4, 6] keeps its exact lower end of 4 instead
        // of starting at 4.001.
        ray.splitDexelLow(4, axis, &out, origin, true, nA, nB);
        EXPECT_EQ(intervals(out), (std::vector<Interval>{{1, 2}}));
        EXPECT_EQ(intervals(ray), (std::vector<Interval>{{4, 6}}));
    }
    {  // nothing above h: nothing moves
        DexelData ray, out;
        fill(ray, {{1, 2}});
        ray.splitDexel(3, 0, axis, &out, origin, true, nA, nB);
        EXPECT_EQ(intervals(ray), (std::vector<Interval>{{1, 2}}));
        EXPECT_TRUE(out.isEmpty());
    }
}

TEST(DexelDataSplit, APieceEndingInsideTheGapIsDroppedNotReversed) {
    const Eigen::Vector3f axis(0, 0, 1), origin(0, 0, 0), nA(0, 0, 1), nB(0, 0, -1);
    DexelData ray, out;
    fill(ray, {{4, 5}, {7, 9}});
    // Here h on the upper end does cut. The part above would run from 5.001 to 5, so it is
    // dropped, and the ray keeps just [7, 9].
    ray.splitDexelLow(5, axis, &out, origin, true, nA, nB);
    EXPECT_EQ(intervals(out), (std::vector<Interval>{{4, static_cast<float>(5.0 - 0.001)}}));
    EXPECT_EQ(intervals(ray), (std::vector<Interval>{{7, 9}}));
    EXPECT_TRUE(simtest::rayIsSound(ray));

    DexelData ray2, out2;
    fill(ray2, {{4, 6}});
    // The mirror case: h on the lower end would leave a part from 4 to 3.999 behind, so the ray
    // ends up empty and the rest moves out from 4.001.
    ray2.splitDexel(4, 0, axis, &out2, origin, true, nA, nB);
    EXPECT_TRUE(ray2.isEmpty());
    EXPECT_EQ(intervals(out2), (std::vector<Interval>{{static_cast<float>(4.0 + 0.001), 6}}));
}

TEST(DexelData, MoveIfKeepsOrderOnBothSides) {
    DexelData ray, out;
    fill(ray, {{0, 1}, {2, 3}, {4, 5}, {6, 7}});
    ray.getSegment(1)->mark = true;
    ray.getSegment(3)->mark = true;
    // The second and the last segment match, which covers taking one out of the middle and one off
    // the end of the list.
    ray.moveIf([](const DexelSegment& s) { return s.mark; }, out);
    EXPECT_EQ(intervals(ray), (std::vector<Interval>{{0, 1}, {4, 5}}));
    EXPECT_EQ(intervals(out), (std::vector<Interval>{{2, 3}, {6, 7}}));
}

TEST(DexelData, ListsSegmentHeights) {
    DexelData ray;
    fill(ray, {{1, 2.5f}});
    // The whole text is compared, including the tabs and the space after the dashes, so any change
    // to the format shows up here.
    EXPECT_EQ(testlog::captureLog([&] { ray.sOutSegmet(); }), "\t\tm_lower.height 1\n\t\tm_upper.height 2.5\n---------------------- \n");
}

}  // namespace
