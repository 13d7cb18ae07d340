/*
 * Checks straight and circular 2D profile elements, and the list that owns them, against
 * hand-worked figures, random input and densely sampled points. Arcs come from a factory that
 * returns null when no circle fits the request, so several tests assert on the pointer before they
 * read the arc. The same elements are then used through their common base to show that copying,
 * scaling and lookup by height keep the concrete type's behaviour. The list tests use a small
 * logging element to observe destruction. Each test builds its own data, and the random one has a
 * fixed seed, so failures repeat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/J2DArc.h"
#include "geometry/J2DLine.h"
#include "geometry/J2DProfileList.h"

namespace {

using parametric::J2DArc;
using parametric::J2DLine;
using parametric::J2DPoint;
using parametric::J2DProfileList;
using parametric::JA2DProfile;

constexpr double PI = 3.14159265358979323846;

// Lets the tests write points as braced pairs. The sign of ray sets the turn, positive for
// counterclockwise, and minAngle picks the shorter of the two arcs; the result is null when no arc
// can be built.
std::unique_ptr<J2DArc> arc(J2DPoint p0, J2DPoint p1, float ray, bool minAngle) {
    return J2DArc::build(p0, p1, ray, minAngle);
}

template <typename T>
std::string printed(const T& element) {
    std::ostringstream os;
    element.print(os);
    return os.str();
}

TEST(J2DLine, DirectionAndLength) {
    // The ends differ by (3, 4), so the length is 5 and the unit direction (0.6, 0.8).
    const J2DLine line({1, 1}, {4, 5});
    EXPECT_EQ(line.length, 5.0f);
    EXPECT_FLOAT_EQ(line.direction.x(), 0.6f);
    EXPECT_FLOAT_EQ(line.direction.y(), 0.8f);
    // With coincident ends the direction must be zero; dividing by the zero length would give NaN.
    const J2DLine point({2, 3}, {2, 3});
    EXPECT_EQ(point.length, 0.0f);
    EXPECT_EQ(point.direction.x(), 0.0f);
    EXPECT_EQ(point.direction.y(), 0.0f);
}

TEST(J2DLine, ExtentsCloneScaleAndPrint) {
    // The line runs down and to the left, so p0 holds both maxima and the extents can't simply be
    // read from p1.
    const J2DLine line({2, 5}, {-1, 3});
    EXPECT_EQ(line.getXMax(), 2.0f);
    EXPECT_EQ(line.getXMin(), -1.0f);
    EXPECT_EQ(line.getYMax(), 5.0f);
    EXPECT_EQ(line.getYMin(), 3.0f);

    const std::unique_ptr<J2DLine> copy = line.clone();
    EXPECT_EQ(copy->p0.x, 2.0f);
    EXPECT_EQ(copy->p1.y, 3.0f);
    EXPECT_EQ(copy->length, line.length);
    EXPECT_EQ(copy->direction, line.direction);

    // Scaling multiplies the coordinates about the origin: (2, 5) to (-1, 3) becomes (4, 10) to
    // (-2, 6).
    const std::unique_ptr<J2DLine> twice = line.scaled(2);
    EXPECT_EQ(twice->p0.x, 4.0f);
    EXPECT_EQ(twice->p1.y, 6.0f);
    EXPECT_FLOAT_EQ(twice->length, 2 * line.length);

    EXPECT_EQ(printed(J2DLine({2, 0}, {4, 4.5f})), "Line ((2 0) -> (4 4.5))");
}

// One row of input for build followed by the expected arc. Angles are in radians, and delta is
// signed: positive turns counterclockwise. The extents are listed maximum before minimum.
struct BuildCase {
    const char* name;
    J2DPoint p0, p1;
    float ray;
    bool minAngle;
    float cx, cy;
    double alfaStart, delta;
    float xMax, xMin, yMax, yMin;
};

TEST(J2DArc, BuildAndExtents) {
    const BuildCase cases[] = {
        // A quarter turn counterclockwise about the origin.
        {"short ccw", {1, 0}, {0, 1}, 1, true, 0, 0, 0, PI / 2, 1, 0, 1, 0},
        // The long way round about (1, 1) passes east and north of it.
        {"long ccw", {1, 0}, {0, 1}, 1, false, 1, 1, 3 * PI / 2, 3 * PI / 2, 2, 0, 2, 0},
        {"short cw", {1, 0}, {0, 1}, -1, true, 1, 1, 3 * PI / 2, -PI / 2, 1, 0, 1, 0},
        // Clockwise from east through south and west to north.
        {"long cw", {1, 0}, {0, 1}, -1, false, 0, 0, 0, -3 * PI / 2, 1, -1, 1, -1},
        // A chord as long as the diameter: the same half circle either way.
        {"half, short", {0, 0}, {2, 0}, 1, true, 1, 0, PI, PI, 2, 0, 0, -1},
        {"half, long", {0, 0}, {2, 0}, 1, false, 1, 0, PI, PI, 2, 0, 0, -1},
        {"half, cw", {0, 0}, {2, 0}, -1, true, 1, 0, PI, -PI, 2, 0, 1, 0},
        // Radius 5 on a chord of 6: the centre 4 off the chord.
        {"wide", {0, 0}, {6, 0}, 5, true, 3, 4, std::atan2(-4.0, -3.0) + 2 * PI, 2 * std::atan2(3.0, 4.0), 6, 0,
         0, -1},
    };
    for (const BuildCase& k : cases) {
        const auto a = arc(k.p0, k.p1, k.ray, k.minAngle);
        // Stops the test on a null arc, which the lines below would dereference.
        ASSERT_TRUE(a) << k.name;
        EXPECT_NEAR(a->center.x, k.cx, 2e-7) << k.name;
        EXPECT_NEAR(a->center.y, k.cy, 2e-7) << k.name;
        EXPECT_EQ(a->radius, std::fabs(k.ray)) << k.name;
        EXPECT_EQ(a->ray, k.ray) << k.name;
        EXPECT_EQ(a->minAngle, k.minAngle) << k.name;
        // In the "wide" row the start lies at (-3, -4) from the centre, where atan2 gives about
        // -2.214; adding a full turn gives the expected 4.069. The next check but one, on delta,
        // expects 2 * atan2(3, 4), about 1.287.
        EXPECT_NEAR(a->alfaStart, k.alfaStart, 1e-6) << k.name;
        EXPECT_GE(a->alfaStart, 0.0f) << k.name;
        EXPECT_NEAR(a->delta, k.delta, 1e-6) << k.name;
        EXPECT_NEAR(a->getXMax(), k.xMax, 2e-7) << k.name;
        EXPECT_NEAR(a->getXMin(), k.xMin, 2e-7) << k.name;
        EXPECT_NEAR(a->getYMax(), k.yMax, 2e-7) << k.name;
        EXPECT_NEAR(a->getYMin(), k.yMin, 2e-7) << k.name;
    }
}

TEST(J2DArc, ExtentsOfAnArcEndingAtAnExtremeAreItsEndPoints) {
    // Ending exactly at an extreme gives the end point's own value.
    const auto quarter = arc({1, 0}, {0, 1}, 1, true);
    // These comparisons are exact on purpose: an extreme recomputed as centre plus radius could
    // differ from the end point in the last bits.
    EXPECT_EQ(quarter->getXMax(), 1.0f);
    EXPECT_EQ(quarter->getYMax(), 1.0f);
    EXPECT_EQ(quarter->getXMin(), 0.0f);
    EXPECT_EQ(quarter->getYMin(), 0.0f);
}

TEST(J2DArc, BuiltArcsRunFromStartToEndOnTheirCircle) {
    // Random arcs: the start and end lie at alfaStart and alfaStart + delta on
    // the circle, delta turns the way the sign of ray says, the short arc is
    // at most half a turn, and the extents bound densely sampled points.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> coord(-10, 10);
    int built = 0;
    for (int n = 0; n < 2000; ++n) {
        const J2DPoint p0(coord(rng), coord(rng)), p1(coord(rng), coord(rng));
        // The ray covers both signs, and its size is often too small for the chord, so many draws
        // give no arc and are skipped.
        const float ray = coord(rng);
        const bool minAngle = n % 2 == 0;
        const auto a = arc(p0, p1, ray, minAngle);
        if (!a) continue;
        ++built;
        // The tolerance grows with the radius, because an angle's rounding error moves a point on
        // the circle in proportion to it.
        const double r = a->radius, tol = 1e-5 * (1 + r);
        EXPECT_NEAR(a->center.x + r * std::cos(a->alfaStart), p0.x, tol);
        EXPECT_NEAR(a->center.y + r * std::sin(a->alfaStart), p0.y, tol);
        EXPECT_NEAR(a->center.x + r * std::cos(a->alfaStart + a->delta), p1.x, tol);
        EXPECT_NEAR(a->center.y + r * std::sin(a->alfaStart + a->delta), p1.y, tol);
        EXPECT_GE(a->alfaStart, 0.0f);
        EXPECT_LE(a->alfaStart, 6.2831855f);
        EXPECT_EQ(a->delta > 0, ray > 0);
        if (minAngle) {
            // Exactly half a turn is allowed for both settings of minAngle, hence the small margin
            // on either side of PI.
            EXPECT_LE(std::fabs(a->delta), PI + 1e-6);
        } else {
            EXPECT_GE(std::fabs(a->delta), PI - 1e-6);
        }
        double xMax = -HUGE_VAL, xMin = HUGE_VAL, yMax = -HUGE_VAL, yMin = HUGE_VAL;
        for (int k = 0; k <= 1000; ++k) {
            const double angle = a->alfaStart + a->delta * k / 1000.0;
            xMax = std::max(xMax, a->center.x + r * std::cos(angle));
            xMin = std::min(xMin, a->center.x + r * std::cos(angle));
            yMax = std::max(yMax, a->center.y + r * std::sin(angle));
            yMin = std::min(yMin, a->center.y + r * std::sin(angle));
        }
        // Samples are at most 2 * PI / 1000 apart, so the nearest is within 0.00314 rad of an
        // extreme and misses it by at most about r * 0.0000049, inside the r * 1e-5 allowed.
        const double slack = r * 1e-5 + tol;  // a sample may fall short of the extreme
        EXPECT_NEAR(a->getXMax(), xMax, slack);
        EXPECT_NEAR(a->getXMin(), xMin, slack);
        EXPECT_NEAR(a->getYMax(), yMax, slack);
        EXPECT_NEAR(a->getYMin(), yMin, slack);
    }
    // Keeps the test from passing emptily if build refused nearly every draw.
    EXPECT_GT(built, 500);
}

TEST(J2DArc, ImpossibleArcsAreNull) {
    // The refusals in turn: coincident ends, a zero ray, and a chord of 3 that exceeds the
    // diameter of 2, whichever way the arc turns.
    EXPECT_FALSE(arc({3, 4}, {3, 4}, 1, true));
    EXPECT_FALSE(arc({0, 0}, {1, 0}, 0, true));
    EXPECT_FALSE(arc({0, 0}, {3, 0}, 1, true));
    EXPECT_FALSE(arc({0, 0}, {3, 0}, -1, false));
    // Ends closer than 2^-8 count as coincident.
    EXPECT_FALSE(arc({0, 0}, {0.0039f, 0}, 1, true));
    // 2^-8 is 0.00390625, so 0.0039 falls just below the limit and 0.004 just above it.
    EXPECT_TRUE(arc({0, 0}, {0.004f, 0}, 1, true));
}

TEST(J2DArc, CloneScaleAndPrint) {
    const auto a = arc({0, 0}, {2, 0}, 1, true);
    const std::unique_ptr<J2DArc> copy = a->clone();
    EXPECT_EQ(copy->center.x, a->center.x);
    EXPECT_EQ(copy->alfaStart, a->alfaStart);
    EXPECT_EQ(copy->delta, a->delta);
    EXPECT_EQ(copy->p1.x, 2.0f);

    const std::unique_ptr<J2DArc> twice = a->scaled(2);
    ASSERT_TRUE(twice);
    EXPECT_NEAR(twice->center.x, 2.0f, 1e-6f);
    EXPECT_EQ(twice->radius, 2.0f);
    EXPECT_EQ(twice->p1.x, 4.0f);
    // A factor of 0 puts both ends on the origin with no radius, which build refuses.
    EXPECT_EQ(a->scaled(0), nullptr);

    // Through the base the copies are arcs too, and a scale that cannot be
    // built is null there as well.
    const JA2DProfile& element = *a;
    const std::unique_ptr<JA2DProfile> baseCopy = element.clone();
    const auto* arcCopy = dynamic_cast<const J2DArc*>(baseCopy.get());
    ASSERT_NE(arcCopy, nullptr);
    EXPECT_EQ(arcCopy->delta, a->delta);
    const std::unique_ptr<JA2DProfile> baseTwice = element.scaled(2);
    const auto* arcTwice = dynamic_cast<const J2DArc*>(baseTwice.get());
    ASSERT_NE(arcTwice, nullptr);
    EXPECT_EQ(arcTwice->radius, 2.0f);
    EXPECT_EQ(element.scaled(0), nullptr);

    std::ostringstream os;
    // The centre and angles are streamed from the arc itself, so the expected text follows their
    // rounding; the labels, order and spacing are what is pinned.
    os << "Arc [(0 0); (2 0)] center= " << a->center << " radius=1 ray=1 alfaStart=" << a->alfaStart
       << " delta=" << a->delta << " minAngle=1";
    EXPECT_EQ(printed(*a), os.str());
    EXPECT_EQ(printed(*a).substr(0, 42), "Arc [(0 0); (2 0)] center= (1 0) radius=1 ");
    const std::string clockwise = printed(*arc({0, 0}, {2, 0}, -1, false));
    EXPECT_EQ(clockwise.substr(clockwise.size() - 11), " minAngle=0");
}

TEST(JA2DProfile, ProfileRay) {
    // The slope climbs 4 while x goes from 2 to 4, so height 2 gives x = 3. Heights outside the
    // element give the x of the nearer end: 2 at -7 and 4 at 9.
    const J2DLine slope({2, 0}, {4, 4});
    const J2DLine vertical({5, 0}, {5, 3});
    // Both arcs join the same ends about the centre (1, 1); the counterclockwise one bulges to x =
    // 2 and the clockwise one to x = 0.
    const auto ccw = arc({1, 0}, {1, 2}, 1, true);
    const auto cw = arc({1, 0}, {1, 2}, -1, true);
    struct Case {
        const JA2DProfile* element;
        float y;
        float x;
    };
    const Case cases[] = {
        {&slope, 2, 3},       {&slope, 0, 2},    {&slope, -7, 2},    {&slope, 4, 4},   {&slope, 9, 4},
        {&vertical, -1, 5},   {&vertical, 1, 5}, {&vertical, 3, 5},  {&vertical, 4, 5},
        {ccw.get(), 1, 2},    {cw.get(), 1, 0},  {ccw.get(), -1, 1}, {ccw.get(), 2, 1},
    };
    for (const Case& k : cases) {
        EXPECT_NEAR(k.element->getProfileRay(k.y), k.x, 2e-7) << printed(*k.element) << " at " << k.y;
    }
    // Elsewhere the arc follows its circle: (x - 1)^2 + (y - 1)^2 = 1.
    EXPECT_NEAR(ccw->getProfileRay(0.5f), 1 + std::sqrt(0.75f), 1e-6f);
    EXPECT_NEAR(cw->getProfileRay(1.5f), 1 - std::sqrt(0.75f), 1e-6f);
}

TEST(J2DArc, ProfileRayNextToAnExtremeStaysOnTheCircle) {
    // The end point lies at the top of the circle, which the rounded centre
    // puts a hair lower: a height just below the end is above the circle,
    // and the lookup gives the top's x instead of the root of a negative.
    const auto a = arc({4.17860413f, -6.70281982f}, {-5.07198f, 0.17858696f}, 9.6601963f, true);
    ASSERT_TRUE(a);
    // One float step below the end point, the closest height that is still within the arc's ends.
    const float y = std::nextafter(a->p1.y, -1.0f);
    // Confirms that the rounded numbers really produce the awkward case; otherwise the lookup
    // below would prove nothing.
    ASSERT_GT(std::fabs(a->center.y - y), a->radius);
    EXPECT_EQ(a->getProfileRay(y), a->center.x);
}

TEST(J2DArc, Sample) {
    const auto quarter = arc({1, 0}, {0, 1}, 1, true);
    parametric::PointList list;
    // A point already in the list shows that sample appends: 1 existing plus 5 for four pieces
    // makes 6.
    list.add(-9, -9);
    quarter->sample(list, 4, true, true);
    ASSERT_EQ(list.number(), 6u);
    EXPECT_EQ(list.p(1)->x, 1.0f);
    EXPECT_EQ(list.p(1)->y, 0.0f);
    for (int k = 1; k <= 3; ++k) {
        const double angle = k * PI / 8;
        EXPECT_NEAR(list.p(1 + k)->x, std::cos(angle), 1e-6) << k;
        EXPECT_NEAR(list.p(1 + k)->y, std::sin(angle), 1e-6) << k;
    }
    // The end must be exact, as a cosine of a rounded PI / 2 would leave a tiny non-zero x.
    EXPECT_EQ(list.p(5)->x, 0.0f);
    EXPECT_EQ(list.p(5)->y, 1.0f);

    parametric::PointList inner;
    // Without the ends, two pieces leave only the middle point, at PI / 4.
    quarter->sample(inner, 2, false, false);
    ASSERT_EQ(inner.number(), 1u);
    EXPECT_NEAR(inner.p(0)->x, std::sqrt(0.5), 1e-6);

    parametric::PointList ends;
    quarter->sample(ends, 1, true, true);
    quarter->sample(ends, 0, false, true);
    quarter->sample(ends, -3, false, false);
    // The total of 3 fits two ends from the single piece, one from the count of 0 and none from
    // the negative count.
    EXPECT_EQ(ends.number(), 3u);
}

// Records its destruction in a shared log.
class Tracked : public JA2DProfile {
public:
    Tracked(int id, std::vector<int>& log) : JA2DProfile({0, 0}, {0, 0}), id_(id), log_(log) {}
    ~Tracked() override { log_.push_back(id_); }
    float getXMax() const override { return 0; }
    float getXMin() const override { return 0; }
    float getYMax() const override { return 0; }
    float getYMin() const override { return 0; }
    float getProfileRay(float) const override { return 0; }
    void print(std::ostream&) const override {}

private:
    std::unique_ptr<JA2DProfile> scaledElement(float) const override { return nullptr; }
    // A clone's id is 100 higher, so its destruction would stand apart from its source's in the
    // log.
    std::unique_ptr<JA2DProfile> clonedElement() const override { return std::make_unique<Tracked>(id_ + 100, log_); }

    int id_;
    // Held by reference and written in the destructor, so the log must outlive every element.
    std::vector<int>& log_;
};

TEST(J2DProfileList, OwnsItsElements) {
    // Declared outside the block so that it is still alive when the list destroys its elements.
    std::vector<int> log;
    {
        J2DProfileList list;
        list.append(std::make_unique<Tracked>(1, log));
        // A null element is ignored, which is why the size below is 3 after four calls.
        list.append(nullptr);
        list.append(std::make_unique<Tracked>(2, log));
        list.append(std::make_unique<Tracked>(3, log));
        EXPECT_EQ(list.size(), 3u);
    }
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));  // first to last
}

TEST(J2DProfileList, ClonesOutliveTheirSource) {
    J2DProfileList copies;
    {
        J2DProfileList source;
        source.append(std::make_unique<J2DLine>(J2DPoint{0, 0}, J2DPoint{3, 0}));
        source.append(J2DArc::build({3, 0}, {3, 2}, 1, true));
        copies.appendClones(source);
        // Different addresses show that the elements were copied, not shared; the source is
        // destroyed at the end of this block.
        EXPECT_NE(copies[0], source[0]);
    }
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->getXMax(), 3.0f);
    // The arc is centred on (3, 1) with radius 1 and passes through (4, 1).
    EXPECT_NEAR(copies[1]->getXMax(), 4.0f, 1e-6f);

    J2DProfileList moved(std::move(copies));
    EXPECT_EQ(moved.size(), 2u);
    EXPECT_TRUE(copies.empty());  // NOLINT(bugprone-use-after-move): the move leaves it empty
}

}  // namespace
