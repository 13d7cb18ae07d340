// The quartic solver against quartics built from known roots: distinct,
// repeated, with complex pairs, and shifted far from the origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "simulation/EquationSolver.h"

namespace {

using Solution4 = modifier::CEquationSolution<4, double>;
using Solver = matrix::EquationSolver<Solution4>;

struct QuarticCase {
    std::string name;
    std::vector<double> realRoots;  // with multiplicity
    // Complex pairs as (re, im); together with the real roots four in all.
    std::vector<std::pair<double, double>> complexPairs;
    // Relative to max(1, |root|); the evaluation rounding of the shifted
    // quartics alone moves close roots near 1000 by about 1e-3.
    double tolerance;
};

// Coefficients a, b, c, d of the monic quartic with those roots.
void coefficients(const QuarticCase& q, double k[4]) {
    std::vector<double> poly{1.0};  // highest degree first
    auto multiply = [&](const std::vector<double>& f) {
        std::vector<double> r(poly.size() + f.size() - 1, 0.0);
        for (std::size_t i = 0; i < poly.size(); ++i)
            for (std::size_t j = 0; j < f.size(); ++j) r[i + j] += poly[i] * f[j];
        poly = r;
    };
    for (double r : q.realRoots) multiply({1.0, -r});
    for (auto [re, im] : q.complexPairs) multiply({1.0, -2.0 * re, re * re + im * im});
    ASSERT_EQ(poly.size(), 5u);
    std::copy(poly.begin() + 1, poly.end(), k);
}

class QuarticTable : public ::testing::TestWithParam<QuarticCase> {};

TEST_P(QuarticTable, ReturnsEveryRealRootWithItsMultiplicity) {
    const QuarticCase& q = GetParam();
    double k[4];
    coefficients(q, k);
    Solution4 out;
    Solver::quartic(k[0], k[1], k[2], k[3], out);
    std::vector<double> expected = q.realRoots;
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(out.count, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(out[i], expected[i], q.tolerance * std::max(1.0, std::fabs(expected[i]))) << "root " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Quartics, QuarticTable,
    ::testing::Values(QuarticCase{"Distinct", {-3, -1, 2, 5}, {}, 1e-7},
                      QuarticCase{"DistinctClose", {0.1, 0.1001, 0.2, -7}, {}, 1e-6},
                      QuarticCase{"TwoRealOneComplexPair", {1, -2}, {{0, 1}}, 1e-7},
                      QuarticCase{"TwoComplexPairs", {}, {{0, 1}, {3, 0.5}}, 1e-7},
                      QuarticCase{"TwoDoubleRoots", {1, 1, 2, 2}, {}, 1e-7},
                      QuarticCase{"SymmetricDoubleRoots", {-1.5, -1.5, 1.5, 1.5}, {}, 1e-7},
                      QuarticCase{"DoubleAndTwoSimple", {-1, 0.5, 0.5, 3}, {}, 1e-7},
                      QuarticCase{"DoubleAndComplexPair", {3, 3}, {{-1, 2}}, 1e-7},
                      QuarticCase{"TripleAndSimple", {2, 2, 2, -1}, {}, 1e-5},
                      QuarticCase{"Quadruple", {1.5, 1.5, 1.5, 1.5}, {}, 1e-4},
                      QuarticCase{"ShiftedDistinct", {1000, 1000.5, 1001, 1002}, {}, 2e-6},
                      QuarticCase{"ShiftedDoubleRoots", {-500.25, -500.25, -499.75, -499.75}, {}, 1e-7},
                      QuarticCase{"ShiftedComplex", {300.5, 301}, {{300, 2}}, 1e-7},
                      QuarticCase{"SmallScale", {1e-3, 2e-3, -4e-3, 5e-3}, {}, 1e-7}),
    [](const ::testing::TestParamInfo<QuarticCase>& info) { return info.param.name; });

TEST(Quartic, AppendsAfterTheRootsTheListHolds) {
    Solution4 out;
    out.add(42.0);
    Solver::quartic(0, -5, 0, 4, out);  // (x^2 - 1)(x^2 - 4)
    ASSERT_EQ(out.count, 4u);
    EXPECT_EQ(out[0], 42.0);
    EXPECT_NEAR(out[1], -2.0, 1e-7);
    EXPECT_NEAR(out[2], -1.0, 1e-7);
    EXPECT_NEAR(out[3], 1.0, 1e-7);
}

TEST(Quartic, RootsAreRoundedToSinglePrecision) {
    Solution4 out;
    Solver::quartic(0, 0, 0, -0.01, out);  // x^4 = 0.01: x = +-sqrt(0.1)
    ASSERT_EQ(out.count, 2u);
    EXPECT_EQ(out[1], static_cast<double>(static_cast<float>(std::sqrt(0.1))));
}

TEST(Quartic, NonFiniteCoefficientsGiveNoRoot) {
    Solution4 out;
    Solver::quartic(NAN, 1, 2, 3, out);
    EXPECT_EQ(out.count, 0u);
}

TEST(RealRoots, DegreesOutsideOneToFourHaveNoRoot) {
    const double k[4] = {-1, 0, 0, 0};
    double roots[4] = {};
    EXPECT_EQ(matrix::realRoots(0, k, roots), 0);
    EXPECT_EQ(matrix::realRoots(5, k, roots), 0);
    EXPECT_EQ(matrix::realRoots(1, k, roots), 1);
    EXPECT_EQ(roots[0], 1.0);
}

TEST(QuarticCorrector, RefinesSimpleRootsAndStopsOnMultipleOnes) {
    // (x - 1)^2 (x - 3)(x + 2): the double root has a zero derivative.
    const float a = -3, b = -3, c = 11, d = -6;
    const double in[3] = {1.0, 3.01, -1.98};
    float out[3];
    modifier::quarticCorrector(a, b, c, d, in, out, 3);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_NEAR(out[1], 3.0f, 1e-5);
    EXPECT_NEAR(out[2], -2.0f, 1e-5);
}

TEST(QuarticCorrector, TakesABoundedNumberOfSteps) {
    // x^4 + 1 has no real root: Newton wanders forever without a bound.
    const double in[1] = {0.3};
    float out[1];
    modifier::quarticCorrector(0, 0, 0, 1, in, out, 1);
    SUCCEED();
}

}  // namespace
