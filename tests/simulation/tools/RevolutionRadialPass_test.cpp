// The shortcuts of the skew cutter by a ray's distance from the tool axis.
// It passes over a ray whose line keeps beyond the reach of every band of
// the tool, without reading the ray: held against the walk through every
// band on rays whose lines pass the tool at all distances, down to within a
// few float roundings of its widest radius, at all angles to its axis,
// every ray passed over must be one that the walk leaves exactly as it was.
// A row of rays is passed over as a whole where each ray's line keeps
// beyond that reach, though the walk reaches the rays' starts by adding the
// step in float: rows whose lines sweep across the reach in steps of a few
// float roundings, started far away, cut as pieces exactly as ray by ray.
// An arc band bulging outwards is settled without solving for crossings
// when the ray keeps inside it by a margin at both of its ends: on rays
// through its ends at all depths inside, no such band may hold a crossing
// that the solve would accept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>
#include <vector>

#include "../RevolutionTestUtil.h"
#include "simulation/tools/RevolutionArcTester.h"
#include "simulation/tools/RevolutionCutters.h"

namespace {

using Eigen::Vector3d;
using Eigen::Vector3f;
using revtest::J2DProfileList;

enum class Shape { ballNose, bullNose, coneAndArc, shank, random };

void profileOf(Shape shape, std::mt19937& rng, J2DProfileList& p) {
    switch (shape) {
        case Shape::ballNose:
            revtest::ballNose(p, 3.0f, 18.0f);
            break;
        case Shape::bullNose:
            revtest::bullNose(p, 3.0f, 1.0f, 18.0f);
            break;
        case Shape::coneAndArc:  // a corner arc under a shank widening upwards
            revtest::addLines(p, {{0, 0}, {1.5f, 0}});
            revtest::addArc(p, {1.5f, 0}, {2, 0.5f}, 0.5f);
            revtest::addLines(p, {{2, 0.5f}, {2.6f, 6}, {0, 6}});
            break;
        case Shape::shank:
            revtest::cylinder(p, 2.5f, 12.0f);
            break;
        case Shape::random:
            revtest::randomProfile(rng, p);
            break;
    }
}

float widestRising(const J2DProfileList& p) {
    float widest = 0.0f;
    for (const auto* e : p)
        if (modifier::isRising(*e)) widest = std::max(widest, e->getXMax());
    return widest;
}

// A unit direction at an angle to the axis drawn over the whole range the
// skew cutter takes, with many nearly along and nearly across the axis.
Vector3d direction(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double phi = 6.283185307179586 * unit(rng);
    double theta = 3.141592653589793 * unit(rng);
    switch (rng() % 4) {
        case 0: {  // nearly along the axis, either way
            const double small = std::pow(10.0, -4.5 + 3.0 * unit(rng));
            theta = rng() % 2 ? small : 3.141592653589793 - small;
            break;
        }
        case 1:  // nearly across it
            theta = 1.5707963267948966 + (rng() % 2 ? 1.0 : -1.0) * std::pow(10.0, -4.5 + 3.0 * unit(rng));
            break;
        default:
            break;
    }
    return Vector3d(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
}

TEST(RevolutionRadialPass, EveryRayPassedOverIsOneTheBandsLeaveUnchanged) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const Shape shapes[] = {Shape::ballNose, Shape::bullNose, Shape::coneAndArc, Shape::shank,
                            Shape::random,   Shape::random,   Shape::random,     Shape::random};
    long passed = 0, passedNearTheReach = 0;
    for (const Shape shape : shapes) {
        J2DProfileList p;
        profileOf(shape, rng, p);
        const auto cutter = revtest::skewCutter(p);
        const double reach = widestRising(p), top = revtest::profileHeight(p);
        for (int i = 0; i < 400000; ++i) {
            const Vector3d ud = direction(rng);
            const Vector3f u = ud.cast<float>().normalized();
            if (std::fabs(u.z()) < 2.0f * 1.52587890625e-05f) continue;  // the skew cutter's least slope
            // The line's closest approach to the axis, at a distance from a
            // hundredth inside the reach to a tenth beyond it, most within
            // a thousandth of it, down to a billionth.
            const double rel = i % 4 == 0 ? 0.1 * (2.0 * unit(rng) - 0.1) : (rng() % 8 == 0 ? -1.0 : 1.0) *
                                                                               std::pow(10.0, -9.0 + 6.0 * unit(rng));
            const double d = reach * (1.0 + rel);
            Vector3d across = Vector3d::UnitZ().cross(ud);
            if (across.norm() < 1e-12) continue;
            across.normalize();
            const Vector3d closest = d * across + (top * (1.4 * unit(rng) - 0.2)) * Vector3d::UnitZ();
            // Started up to far away, where the rounding of the float
            // arithmetic of the walk grows with the start's magnitude.
            const double backs[] = {0.0, 3.0, 20.0, 200.0, 2e3, 2e4, 2e5};
            const double back = backs[rng() % 7] * (rng() % 2 ? 1.0 : -1.0);
            const Vector3f o = (closest - back * ud).cast<float>();
            cutter->setDirection(u);
            if (!cutter->passesBy(o)) continue;
            ++passed;
            if (std::fabs(rel) < 1e-2) ++passedNearTheReach;
            // Material all along the stretch of the ray near the tool.
            const simtest::Interval material(static_cast<float>(back - 2.0 * top - 10.0),
                                             static_cast<float>(back + 2.0 * top + 10.0));
            modifier::DexelData ray;
            simtest::fill(ray, {material});
            modifier::Dexel dexel;
            dexel.data = &ray;
            dexel.direction = u;
            const bool changed = cutter->cutEveryBand(dexel, o);
            const std::vector<simtest::Interval> left = simtest::intervals(ray);
            if (changed || left.size() != 1 || left[0] != material) {
                ADD_FAILURE() << std::setprecision(9) << "a ray passed over loses material: o=" << o.transpose()
                              << " u=" << u.transpose() << " line at " << d << " from the axis (reach " << reach
                              << ")";
                return;
            }
        }
    }
    EXPECT_GT(passed, 500000);
    EXPECT_GT(passedNearTheReach, 100000);
}

// Rays through the two end circles of a corner arc's band, at depths inside
// the solid from a tenth of its radius down to a billionth of it.
TEST(RevolutionRadialPass, AnArcBandSettledInsideHoldsNoAcceptedCrossing) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    long settled = 0, settledNearTheSurface = 0;
    for (int profileIndex = 0; profileIndex < 12; ++profileIndex) {
        J2DProfileList p;
        if (profileIndex == 0) {
            profileOf(Shape::bullNose, rng, p);
        } else if (profileIndex == 1) {
            profileOf(Shape::coneAndArc, rng, p);
        } else {
            const float R = static_cast<float>(0.8 + 1.7 * unit(rng));
            revtest::bullNose(p, R, static_cast<float>(R * (0.2 + 0.6 * unit(rng))), 6.0f);
        }
        const parametric::J2DArc* arc = nullptr;
        for (const auto* e : p)
            if (const auto* a = dynamic_cast<const parametric::J2DArc*>(e)) arc = a;
        ASSERT_NE(arc, nullptr);
        const auto tester = modifier::RevolutionArcTester::build(arc);
        const double y0 = arc->p0.y, y1 = arc->p1.y;
        for (int i = 0; i < 150000; ++i) {
            auto depth = [&] {
                return rng() % 5 == 0 ? 0.3 * unit(rng) : std::pow(10.0, -9.0 + 8.0 * unit(rng));
            };
            const double sa = depth(), sb = depth();
            const double pa = 6.283185307179586 * unit(rng), pb = pa + 6.283185307179586 * (unit(rng) - 0.5);
            const double ra = arc->p0.x * (1.0 - sa), rb = arc->p1.x * (1.0 - sb);
            const Vector3d a(ra * std::cos(pa), ra * std::sin(pa), y0), b(rb * std::cos(pb), rb * std::sin(pb), y1);
            Vector3d ud = (b - a).normalized();
            if (rng() % 2) ud = -ud;
            const Vector3f u = ud.cast<float>().normalized();
            if (std::fabs(u.z()) < 2.0f * 1.52587890625e-05f) continue;
            const double backs[] = {0.0, 3.0, 20.0, 200.0};
            const Vector3f o = (a - backs[rng() % 4] * (rng() % 2 ? 1.0 : -1.0) * ud).cast<float>();
            tester->setDirection(u);
            const float qa = tester->getAxisDistance2(o, arc->p0.y), qb = tester->getAxisDistance2(o, arc->p1.y);
            const bool upward = u.z() > 0.0f;
            if (!tester->keepsInside(o, upward ? qa : qb, upward ? qb : qa)) continue;
            ++settled;
            if (std::min(sa, sb) < 1e-2) ++settledNearTheSurface;
            modifier::CEquationSolution<4, float> roots;
            const int n = tester->profileTest(o, roots);
            if (n != 0) {
                ADD_FAILURE() << std::setprecision(9) << "a band settled inside holds " << n
                              << " accepted crossings: o=" << o.transpose() << " u=" << u.transpose()
                              << " depths " << sa << ", " << sb << " (profile " << profileIndex << ")";
                return;
            }
        }
    }
    EXPECT_GT(settled, 100000);
    EXPECT_GT(settledNearTheSurface, 50000);
}

// Rows of rays nearly along the axis (where a line a rounding beyond the
// reach is taken inside a whole band) and at all other angles, stepping
// across the widest radius by up to a ten-thousandth, from starts near and
// far: the pieces the cutter cuts together end exactly as the rays cut one
// by one through every band.
TEST(RevolutionRadialPass, RowsAcrossTheReachCutAsTheirRaysOneByOne) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const Shape shapes[] = {Shape::ballNose, Shape::bullNose, Shape::shank};
    long rows = 0, changedRays = 0;
    for (const Shape shape : shapes) {
        J2DProfileList p;
        profileOf(shape, rng, p);
        const auto cutter = revtest::skewCutter(p);
        const double reach = widestRising(p), top = revtest::profileHeight(p);
        for (int row = 0; row < 3000; ++row) {
            const double small = std::pow(10.0, -4.0 + 2.5 * unit(rng));
            const double theta = row % 3 == 2 ? 1.5 * unit(rng) + 0.05 : (rng() % 2 ? small : 3.141592653589793 - small);
            const double phi = 6.283185307179586 * unit(rng);
            const Vector3d ud(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            const Vector3f u = ud.cast<float>().normalized();
            Vector3d across = Vector3d::UnitZ().cross(ud);
            across.normalize();
            const std::size_t count = 64 + rng() % 192;
            const double pitch = reach * std::pow(10.0, -9.0 + 5.0 * unit(rng));
            const double backs[] = {0.0, 20.0, 2e3};
            const double back = backs[rng() % 3] * (rng() % 2 ? 1.0 : -1.0);
            const Vector3d firstClosest =
                (reach - pitch * (0.5 * count)) * across + (top * (1.2 * unit(rng) - 0.1)) * Vector3d::UnitZ();
            const Vector3f start = (firstClosest - back * ud).cast<float>();
            const Vector3f step = (pitch * across).cast<float>();
            const simtest::Interval material(static_cast<float>(back - 2.0 * top - 10.0),
                                             static_cast<float>(back + 2.0 * top + 10.0));
            std::vector<modifier::DexelData> together(count), plain(count);
            for (std::size_t n = 0; n < count; ++n) {
                simtest::fill(together[n], {material});
                simtest::fill(plain[n], {material});
            }
            cutter->setDirection(u);
            modifier::Dexel dexel;
            dexel.direction = u;
            modifier::RowPiece piece{};
            piece.start = start;
            piece.origin = Vector3f::Zero();
            piece.rays = together.data();
            piece.count = count;
            cutter->cutPieces(dexel, step, Vector3f::Zero(), &piece, 1);
            Vector3f along = start;
            bool any = false;
            for (std::size_t n = 0; n < count; ++n, along += step) {
                modifier::Dexel one;
                one.direction = u;
                one.origin = Vector3f::Zero();
                one.data = &plain[n];
                const bool changed = cutter->cutEveryBand(one, along);
                any |= changed;
                changedRays += changed;
                if (simtest::intervals(together[n]) != simtest::intervals(plain[n])) {
                    ADD_FAILURE() << std::setprecision(9) << "ray " << n << " of a row cut otherwise: start "
                                  << start.transpose() << " step " << step.transpose() << " u " << u.transpose();
                    return;
                }
            }
            EXPECT_EQ(piece.result.any, any);
            ++rows;
        }
    }
    EXPECT_EQ(rows, 9000);
    EXPECT_GT(changedRays, 10000);
}

}  // namespace
