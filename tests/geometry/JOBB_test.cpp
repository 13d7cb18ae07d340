#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>

#include "geometry/JOBB.h"
#include "geometry/Numeric.h"

namespace {

using Eigen::AngleAxisf;
using Eigen::Matrix3f;
using Eigen::Vector3f;

matrix::JOBB boxAt(const Vector3f& centre, const Vector3f& half, const Matrix3f& axes = Matrix3f::Identity()) {
    matrix::JOBB box(centre, half);
    box.orRotation = axes;
    box.rotation = axes;
    return box;
}

Matrix3f turn(float angle, const Vector3f& axis) { return AngleAxisf(angle, axis.normalized()).toRotationMatrix(); }

// Exact separating-axis test in double precision: the largest gap, over the
// fifteen candidate axes (unit length), between the two boxes' projections.
// Positive: separated by that much; negative: they overlap at least that deep.
double largestGap(const matrix::JOBB& A, const matrix::JOBB& B) {
    const Eigen::Matrix3d ra = A.rotation.cast<double>(), rb = B.rotation.cast<double>();
    const Eigen::Vector3d ea = A.semiExt.cast<double>(), eb = B.semiExt.cast<double>();
    const Eigen::Vector3d d = B.center.cast<double>() - A.center.cast<double>();
    double gap = -HUGE_VAL;
    auto tryAxis = [&](Eigen::Vector3d n) {
        const double len = n.norm();
        if (len < 1e-9) return;
        n /= len;
        double radius = 0;
        for (int k = 0; k < 3; ++k) radius += ea[k] * std::fabs(n.dot(ra.col(k))) + eb[k] * std::fabs(n.dot(rb.col(k)));
        gap = std::max(gap, std::fabs(n.dot(d)) - radius);
    };
    for (int i = 0; i < 3; ++i) {
        tryAxis(ra.col(i));
        tryAxis(rb.col(i));
        for (int j = 0; j < 3; ++j) tryAxis(ra.col(i).cross(rb.col(j)));
    }
    return gap;
}

// The same bits, a NaN matching any NaN (its sign and payload follow the
// order in which the compiler hands the operands over).
bool sameBits(float a, float b) { return geom::sameBits(a, b) || (std::isnan(a) && std::isnan(b)); }

TEST(JOBBTransform, SameBitsAsTheEigenProducts) {
    // Rotations, any matrices with zeros of both signs, tiny, huge and
    // non-finite entries: the placed axes are L * orRotation and the placed
    // centre L * orCenter + t, as Eigen's products give them.
    std::mt19937 rng(4242);
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-41f, 3e35f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    std::uniform_real_distribution<float> value(-400.0f, 400.0f), angle(-3.2f, 3.2f);
    std::uniform_int_distribution<int> pick(0, 15);
    for (int trial = 0; trial < 5000; ++trial) {
        matrix::Transform T = matrix::Transform::Identity();
        T.linear() = turn(angle(rng), Vector3f(value(rng), value(rng), value(rng)));
        T.translation() = Vector3f(value(rng), value(rng), value(rng));
        matrix::JOBB box(Vector3f(value(rng), value(rng), value(rng)), Vector3f(1, 2, 3));
        box.orRotation = turn(angle(rng), Vector3f(value(rng), value(rng), value(rng)));
        if (trial % 2) {
            for (int n = 0; n < 16; ++n)
                if (pick(rng) < 6) T.data()[n] = specials[pick(rng) % 8];
            for (int n = 0; n < 9; ++n)
                if (pick(rng) < 4) box.orRotation.data()[n] = specials[pick(rng) % 8];
            if (pick(rng) < 4) box.orCenter[trial % 3] = specials[pick(rng) % 8];
        }
        const Matrix3f L = T.linear();
        const Matrix3f rotation = L * box.orRotation;
        const Vector3f center = L * box.orCenter + T.translation();
        const Vector3f semiExt = box.semiExt;
        box.transform(T);
        for (int n = 0; n < 9; ++n) ASSERT_TRUE(sameBits(rotation.data()[n], box.rotation.data()[n])) << trial << " " << n;
        for (int n = 0; n < 3; ++n) ASSERT_TRUE(sameBits(center[n], box.center[n])) << trial << " " << n;
        EXPECT_EQ(semiExt, box.semiExt);
    }
}

TEST(JOBB, CentredConstruction) {
    static_assert(sizeof(matrix::JOBB) == 27 * sizeof(float), "27 packed floats");

    const matrix::JOBB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    EXPECT_EQ(box.orCenter, Vector3f(1, 2, 3));
    EXPECT_EQ(box.center, Vector3f(1, 2, 3));
    EXPECT_EQ(box.semiExt, Vector3f(4, 5, 6));
    EXPECT_EQ(box.rotation, Matrix3f::Identity());
}

TEST(JOBB, TransformIsAbsolute) {
    matrix::JOBB box(Vector3f(0, 0, 3), Vector3f(1, 2, 3));
    const matrix::JOBB original = box;

    matrix::Transform shift = matrix::Transform::Identity();
    shift.translate(Vector3f(10, 0, 0));
    box.transform(shift);
    box.transform(shift);
    EXPECT_EQ(box.center, Vector3f(10, 0, 3));  // not 20: the second call does not add

    matrix::Transform turnZ = matrix::Transform::Identity();
    turnZ.rotate(AngleAxisf(static_cast<float>(M_PI / 2), Vector3f::UnitZ()));
    turnZ.pretranslate(Vector3f(0, 0, 1));
    box.transform(turnZ);
    EXPECT_TRUE(box.rotation.isApprox(turnZ.linear()));
    EXPECT_TRUE(box.center.isApprox(Vector3f(0, 0, 4)));
    EXPECT_EQ(box.orRotation, original.orRotation);
    EXPECT_EQ(box.orCenter, original.orCenter);
    EXPECT_EQ(box.semiExt, original.semiExt);

    // The rotation of the pose turns the untransformed centre too.
    box.orCenter = Vector3f(1, 0, 0);
    box.transform(turnZ);
    EXPECT_TRUE(box.center.isApprox(Vector3f(0, 1, 1)));

    box.orCenter = original.orCenter;
    box.transform(matrix::Transform::Identity());
    EXPECT_EQ(box.rotation, original.orRotation);
    EXPECT_EQ(box.center, original.orCenter);
}

struct OverlapCase {
    const char* name;
    matrix::JOBB a;
    matrix::JOBB b;
    bool overlaps;
};

TEST(JOBB, OverlapCases) {
    const Vector3f one(1, 1, 1);
    const Matrix3f quarterZ = turn(static_cast<float>(M_PI / 2), Vector3f::UnitZ());
    const Matrix3f eighthX = turn(static_cast<float>(M_PI / 4), Vector3f::UnitX());
    const float s = std::sqrt(0.5f);
    // B's x axis along (1, -1, 0), its y and z axes tilted 45 degrees out of the
    // x-y plane: the edge along B's x faces A's edge along z across the axis
    // (1, 1, 0), which alone separates them. The boxes touch at 2*sqrt(2).
    Matrix3f edgeOn;
    edgeOn.col(0) = Vector3f(s, -s, 0);
    edgeOn.col(1) = Vector3f(0.5f, 0.5f, s);
    edgeOn.col(2) = Vector3f(-0.5f, -0.5f, s);
    const Vector3f diagonal = Vector3f(1, 1, 0).normalized();
    const float touch = 2 * std::sqrt(2.0f);
    // B's y axis along the centre offset: B's face alone separates from 2.4142.
    const Vector3f alongBy = eighthX.col(1);

    const OverlapCase cases[] = {
        // Parallel axes: touching faces count as overlap.
        {"touching along x", boxAt({0, 0, 0}, one), boxAt({2, 0, 0}, one), true},
        {"apart along x", boxAt({0, 0, 0}, one), boxAt({2.001f, 0, 0}, one), false},
        {"touching along -y", boxAt({0, 0, 0}, one), boxAt({0, -2, 0}, one), true},
        {"apart along -y", boxAt({0, 0, 0}, one), boxAt({0, -2.001f, 0}, one), false},
        {"apart along z", boxAt({0, 0, 0}, one), boxAt({0, 0, 2.001f}, one), false},
        {"same centre", boxAt({3, 3, 3}, one), boxAt({3, 3, 3}, {5, 0.1f, 7}), true},
        // A quarter turn about z: the half sizes cross over.
        {"crossed, x within ax+by", boxAt({0, 0, 0}, {1, 2, 3}), boxAt({1.5f, 0, 0}, {4, 0.5f, 1}, quarterZ), true},
        {"crossed, x beyond ax+by", boxAt({0, 0, 0}, {1, 2, 3}), boxAt({1.51f, 0, 0}, {4, 0.5f, 1}, quarterZ), false},
        {"crossed, y within ay+bx", boxAt({0, 0, 0}, {1, 2, 3}), boxAt({0, 5.99f, 0}, {4, 0.5f, 1}, quarterZ), true},
        {"crossed, y beyond ay+bx", boxAt({0, 0, 0}, {1, 2, 3}), boxAt({0, 6.01f, 0}, {4, 0.5f, 1}, quarterZ), false},
        // 45 degrees about x: only the plane across x is tested.
        {"tilted, y within", boxAt({0, 0, 0}, one), boxAt({0, 2.41f, 0}, one, eighthX), true},
        {"tilted, y beyond", boxAt({0, 0, 0}, one), boxAt({0, 2.42f, 0}, one, eighthX), false},
        {"tilted, B's face within", boxAt({0, 0, 0}, one), boxAt(2.4f * alongBy, one, eighthX), true},
        {"tilted, B's face separates", boxAt({0, 0, 0}, one), boxAt(3.0f * alongBy, one, eighthX), false},
        // General orientation, separated only by an edge-edge axis.
        {"edge to edge, apart", boxAt({0, 0, 0}, one), boxAt((touch + 0.01f) * diagonal, one, edgeOn), false},
        {"edge to edge, within", boxAt({0, 0, 0}, one), boxAt((touch - 0.01f) * diagonal, one, edgeOn), true},
        // The general test widens every radius by 0.00001 per half size: a gap
        // of 0.00002 on that axis still reads as overlap.
        {"edge to edge, hairline", boxAt({0, 0, 0}, one), boxAt((touch + 0.00002f) * diagonal, one, edgeOn), true},
    };
    for (const OverlapCase& k : cases) {
        EXPECT_EQ(k.a.overlaps(k.b), k.overlaps) << k.name;
    }
}

TEST(JOBB, FrameAlignedBoxesAreSeparatedOnlyByAFaceGap) {
    // Boxes along the frame's axes (a translated tool against an unrotated
    // piece) overlap exactly when on every axis the centre offset is at most
    // the sum of the half sizes, touching included, zeros of either sign in
    // the axes alike.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-50, 50), half(0, 20);
    Matrix3f signedZeros = Matrix3f::Identity();
    signedZeros(0, 1) = signedZeros(2, 0) = -0.0f;
    for (int n = 0; n < 20000; ++n) {
        matrix::JOBB a = boxAt({unit(rng), unit(rng), unit(rng)}, {half(rng), half(rng), half(rng)});
        matrix::JOBB b = boxAt({unit(rng), unit(rng), unit(rng)}, {half(rng), half(rng), half(rng)},
                               n % 3 == 0 ? signedZeros : Matrix3f::Identity());
        if (n % 2 == 0) {  // touching on one axis, within on the others
            const int k = n % 3;
            b.center = a.center;
            b.center[k] = a.center[k] + (a.semiExt[k] + b.semiExt[k]);
        }
        bool expected = true;
        for (int i = 0; i < 3; ++i)
            expected = expected && !(std::fabs(b.center[i] - a.center[i]) > a.semiExt[i] + b.semiExt[i]);
        ASSERT_EQ(a.overlaps(b), expected) << "case " << n << "\nA " << a << "\nB " << b;
    }
    // A centre that is not a number separates nothing.
    EXPECT_TRUE(boxAt({0, 0, 0}, {1, 1, 1}).overlaps(boxAt({NAN, 50, 0}, {1, 1, 1})));
}

TEST(JOBB, EdgeToEdgeCaseIsSeparatedOnlyAcrossTheEdges) {
    // Guard for the case above: no face axis separates it.
    const float s = std::sqrt(0.5f);
    Matrix3f edgeOn;
    edgeOn.col(0) = Vector3f(s, -s, 0);
    edgeOn.col(1) = Vector3f(0.5f, 0.5f, s);
    edgeOn.col(2) = Vector3f(-0.5f, -0.5f, s);
    const matrix::JOBB a = boxAt({0, 0, 0}, {1, 1, 1});
    const matrix::JOBB b = boxAt((2 * std::sqrt(2.0f) + 0.01f) * Vector3f(1, 1, 0).normalized(), {1, 1, 1}, edgeOn);
    const Eigen::Vector3d d = (b.center - a.center).cast<double>();
    for (int i = 0; i < 3; ++i) {
        for (const matrix::JOBB* box : {&a, &b}) {
            const Eigen::Vector3d n = box->rotation.col(i).cast<double>();
            double radius = 0;
            for (int k = 0; k < 3; ++k) {
                radius += std::fabs(n.dot(a.rotation.col(k).cast<double>())) +
                          std::fabs(n.dot(b.rotation.col(k).cast<double>()));
            }
            EXPECT_LT(std::fabs(n.dot(d)), radius);
        }
    }
    EXPECT_GT(largestGap(a, b), 0.005);
}

TEST(JOBB, NearlyParallelLargeBoxIsNotMissed) {
    // B is turned 0.001 rad about z: c00 and c11 read as parallel, yet B's
    // corner reaches 0.5 further along x than its half size.
    const matrix::JOBB a = boxAt({505.3f, -400, 0}, {5, 5, 5});
    const matrix::JOBB b = boxAt({0, 0, 0}, {500, 500, 50}, turn(0.001f, Vector3f::UnitZ()));
    ASSERT_LT(largestGap(a, b), -0.05);
    EXPECT_TRUE(a.overlaps(b));
    EXPECT_TRUE(b.overlaps(a));
}

TEST(JOBB, NearlyParallelLongBoxIsNotMissedOnItsOwnFace) {
    // c00 reads as parallel, so B's y face is tested in the plane across x;
    // B's y axis still leans 0.0007 towards x, which over B's 400 units of
    // offset along x moves the distance on that face by 0.28.
    const Matrix3f axes = turn(0.001f, Vector3f::UnitZ()) * turn(static_cast<float>(M_PI / 4), Vector3f::UnitX());
    const matrix::JOBB a = boxAt({0, 0, 0}, {1, 1, 1});
    const matrix::JOBB b = boxAt(400 * axes.col(0) + 2.3f * axes.col(1), {500, 1, 1}, axes);
    ASSERT_LT(largestGap(a, b), -0.1);
    EXPECT_TRUE(a.overlaps(b));
    EXPECT_TRUE(b.overlaps(a));
}

TEST(JOBB, SingularFrameReportsOverlap) {
    matrix::JOBB a = boxAt({0, 0, 0}, {1, 1, 1});
    a.rotation.col(2) = a.rotation.col(0);
    EXPECT_TRUE(a.overlaps(boxAt({100, 0, 0}, {1, 1, 1})));
}

// Rotations that hit every path: a signed permutation of the axes, often
// followed by a small tilt that keeps one or two pairs within the parallel
// threshold, or a rotation about a random axis.
Matrix3f randomRotation(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(-1, 1);
    std::uniform_int_distribution<int> pick(0, 5);
    const int kind = pick(rng);
    const Vector3f axis(unit(rng), unit(rng), unit(rng) + 1e-3f);
    if (kind == 0) return turn(unit(rng) * 3.2f, axis);
    static const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    const int* p = perms[pick(rng)];
    Matrix3f m = Matrix3f::Zero();
    for (int k = 0; k < 3; ++k) m(p[k], k) = unit(rng) < 0 ? -1.0f : 1.0f;
    if (m.determinant() < 0) m.col(2) = -m.col(2);
    // Tilts from 0 to beyond the threshold (about 0.0014 rad).
    const float tilt = kind == 1 ? 0.0f : unit(rng) * (kind < 4 ? 0.0015f : 0.02f);
    const Matrix3f second = turn(unit(rng) * 3.2f, Vector3f::Unit(pick(rng) % 3));
    return (kind == 5 ? second : Matrix3f::Identity()) * turn(tilt, axis) * m;
}

TEST(JOBB, NeverReportsSeparationWhereBoxesOverlap) {
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::uniform_real_distribution<float> logSize(-1, 3);
    auto size = [&] { return Vector3f(std::pow(10.0f, logSize(rng)), std::pow(10.0f, logSize(rng)),
                                      std::pow(10.0f, logSize(rng))); };
    int checked = 0;
    for (int n = 0; n < 8000; ++n) {
        const matrix::JOBB a = boxAt(Vector3f(unit(rng), unit(rng), unit(rng)) * 100, size(), randomRotation(rng));
        matrix::JOBB b = boxAt(Vector3f::Zero(), size(), randomRotation(rng));
        // Slide B along a random direction to just inside contact.
        const Vector3f dir = Vector3f(unit(rng), unit(rng), unit(rng)).normalized();
        double lo = 0, hi = 1;
        auto at = [&](double k) {
            b.center = a.center + static_cast<float>(k) * dir;
            return largestGap(a, b);
        };
        while (at(hi) <= 0) hi *= 2;
        for (int it = 0; it < 45; ++it) {
            const double mid = 0.5 * (lo + hi);
            (at(mid) > 0 ? hi : lo) = mid;
        }
        const double scale = (a.semiExt + b.semiExt).sum() + hi;
        const double depth = (n % 2 == 0 ? 1e-5 : 1e-3) * scale;
        at(std::max(0.0, lo - depth));
        const double gap = largestGap(a, b);
        if (gap > -1e-6 * scale) continue;  // rounding of the centre ate the margin
        ++checked;
        ASSERT_TRUE(a.overlaps(b)) << "case " << n << " gap " << gap << "\nA " << a << "\n" << a.rotation << "\nB "
                                   << b << "\n" << b.rotation;
    }
    EXPECT_GT(checked, 7600);
}

TEST(JOBB, FindsSeparationOfClearlyApartBoxes) {
    // Where the exact test separates with room to spare, the reduced paths and
    // the general test agree: every separating axis of two boxes that share
    // an axis direction is a face axis.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::uniform_real_distribution<float> half(0.5f, 20);
    int separated = 0, reported = 0;
    for (int n = 0; n < 5000; ++n) {
        const Matrix3f axes = randomRotation(rng);
        const matrix::JOBB a = boxAt(Vector3f::Zero(), {half(rng), half(rng), half(rng)}, randomRotation(rng));
        const matrix::JOBB b =
            boxAt(Vector3f(unit(rng), unit(rng), unit(rng)) * 60, {half(rng), half(rng), half(rng)}, axes);
        if (largestGap(a, b) > 0.01) {
            ++separated;
            reported += a.overlaps(b) ? 0 : 1;
        }
    }
    ASSERT_GT(separated, 1000);
    EXPECT_GT(reported, separated * 95 / 100);
}

// The short form; the Windows build prints the long one.
#ifndef _WIN32
TEST(JOBB, PrintsCentreAndHalfSizes) {
    matrix::JOBB box(Vector3f(1, 2.5f, -3), Vector3f(4, 5, 6));
    box.orCenter = Vector3f(9, 9, 9);
    std::ostringstream os;
    os << box;
    EXPECT_EQ(os.str(), "OBB( center=  1 2.5  -3; semiExt=(x=4 y=5 z=6) )");
}
#endif

}  // namespace
