/*
 * Checks how points become fitting parameters from 0 to 1: the running sum of step lengths
 * (chordal) or of their square roots (centripetal), divided by the total. For a grid, every line
 * that has length is normalised on its own and the results are averaged into one shared list. The
 * rest pins down the refusals and the numeric limits: coincident neighbours, non-finite points,
 * overflowing steps, and steps that vanish when normalised, which need the separate
 * require_increasing check after the parameters are computed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bspline/fitting/parameters.hpp"
#include "fitting_support.hpp"

namespace tavrilon {
namespace {

using E = BSplineConstructionError;
using testing_support::kInf;
using testing_support::kNaN;

TEST(FittingParameters, ChordalAndCentripetalSteps) {
    // Steps of length 1, 4 and 4.
    const std::vector<Point3D> pts{{0, 0, 0}, {1, 0, 0}, {1, 4, 0}, {1, 4, 4}};
    const auto chordal = point_parameters(pts, Parametrization::Chordal);
    ASSERT_TRUE(chordal);
    // The total length is 9 and the running sums are 1, 5 and 9.
    const std::vector<double> chordal_expected{0.0, 1.0 / 9.0, 5.0 / 9.0, 1.0};
    ASSERT_EQ(chordal->size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR((*chordal)[k], chordal_expected[k], 1e-15);
    const auto centripetal = point_parameters(pts, Parametrization::Centripetal);
    ASSERT_TRUE(centripetal);
    // The square roots of the steps are 1, 2 and 2, so the running sums 1, 3 and 5 are divided by
    // 5. Long steps weigh less than in the chordal mode.
    const std::vector<double> centripetal_expected{0.0, 0.2, 0.6, 1.0};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR((*centripetal)[k], centripetal_expected[k], 1e-15);
    EXPECT_EQ(chordal->front(), 0.0);
    EXPECT_EQ(chordal->back(), 1.0);
}

TEST(FittingParameters, EqualSpacingGivesEqualParametersInBothModes) {
    std::vector<Point3D> pts;
    for (int i = 0; i < 7; ++i) pts.push_back({0.5 * i, 0.0, 1.0});
    const auto a = point_parameters(pts, Parametrization::Chordal);
    const auto b = point_parameters(pts, Parametrization::Centripetal);
    ASSERT_TRUE(a && b);
    for (std::size_t k = 0; k < pts.size(); ++k) {
        // Six equal steps contribute equally with or without the square root, so both modes give
        // k/6.
        EXPECT_NEAR((*a)[k], k / 6.0, 1e-15);
        EXPECT_NEAR((*b)[k], k / 6.0, 1e-15);
    }
}

TEST(FittingParameters, LastParameterIsExactlyOne) {
    // Steps whose normalised sum rounds below 1.
    std::vector<Point3D> pts{{0, 0, 0}};
    // The steps cycle through 0.2, 0.3 and 0.1, none of them exact in binary, so 49 additions
    // gather rounding error.
    for (int i = 1; i < 50; ++i) pts.push_back({pts.back().x + 0.1 * (1 + i % 3), 0, 0});
    for (const auto mode : {Parametrization::Chordal, Parametrization::Centripetal}) {
        const auto t = point_parameters(pts, mode);
        ASSERT_TRUE(t);
        // The comparison is exact: the end value has to be 1 itself, not the rounded quotient of
        // the sums.
        EXPECT_EQ(t->back(), 1.0);
        for (std::size_t k = 1; k < t->size(); ++k) EXPECT_LT((*t)[k - 1], (*t)[k]);
    }
}

TEST(FittingParameters, CoincidenceIsAnAbsoluteDistance) {
    // A step equal to the tolerance of 1e-7 still counts as coincident; the next case, slightly
    // longer, passes.
    EXPECT_EQ(point_parameters(std::vector<Point3D>{{0, 0, 0}, {1e-7, 0, 0}}, Parametrization::Chordal).error(),
              E::CoincidentPoints);
    EXPECT_TRUE(point_parameters(std::vector<Point3D>{{0, 0, 0}, {1.000001e-7, 0, 0}}, Parametrization::Chordal));
    // A repeated point anywhere fails, even with every other step long.
    const std::vector<Point3D> repeated{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    EXPECT_EQ(point_parameters(repeated, Parametrization::Centripetal).error(), E::CoincidentPoints);
    // The same point again with another in between is fine.
    const std::vector<Point3D> revisit{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
    // Only neighbours are compared, and both steps here have length 1.
    EXPECT_TRUE(point_parameters(revisit, Parametrization::Chordal));
}

TEST(FittingParameters, FewerThanTwoPointsGiveOne) {
    // Without a step there is no length to divide by. The empty list also gets one parameter, so
    // here the result is longer than the input.
    EXPECT_EQ(*point_parameters(std::vector<Point3D>{}, Parametrization::Chordal), std::vector<double>{1.0});
    EXPECT_EQ(*point_parameters(std::vector<Point3D>{{1, 2, 3}}, Parametrization::Chordal), std::vector<double>{1.0});
}

TEST(FittingParameters, VanishingStepBesideHugeLengthIsCaughtBeforeInterpolation) {
    // The steps are far apart in absolute terms, yet one normalised step
    // rounds to nothing.
    const std::vector<Point3D> pts{{0, 0, 0}, {1e20, 0, 0}, {1e20, 1e-3, 0}, {2e20, 1e-3, 0}};
    // The step of 1e-3 is far above the coincidence tolerance, so this call succeeds. Divided by
    // the total of about 2e20 it is 5e-24, much less than the spacing of doubles near 0.5, and the
    // two middle parameters come out equal.
    const auto t = point_parameters(pts, Parametrization::Chordal);
    ASSERT_TRUE(t);
    EXPECT_EQ((*t)[1], (*t)[2]);
    EXPECT_EQ(require_increasing(*t).error(), E::CoincidentPoints);
    EXPECT_TRUE(require_increasing(std::vector<double>{0.0, 0.5, 1.0}));
    // NaN parameters from non-finite points are let through.
    EXPECT_TRUE(require_increasing(std::vector<double>{0.0, kNaN, kNaN, 1.0}));
}

TEST(FittingParameters, NonFinitePointsAreRefused) {
    // Their parameters, and the knots placed among them, would be NaN.
    for (const Point3D bad : {Point3D{kNaN, 0, 0}, Point3D{1, kInf, 0}, Point3D{1, 0, -kInf}}) {
        const std::vector<Point3D> pts{{0, 0, 0}, bad, {1, 0, 0}, {2, 0, 0}};
        EXPECT_EQ(point_parameters(pts, Parametrization::Chordal).error(), E::NonFinitePoint);
        // Before the coincidence test.
        const std::vector<Point3D> repeated{{0, 0, 0}, {0, 0, 0}, bad};
        // The coincident pair comes earlier in the list than the bad point, so all points must be
        // checked for finiteness before a coincidence is reported.
        EXPECT_EQ(point_parameters(repeated, Parametrization::Centripetal).error(), E::NonFinitePoint);
    }
}

// Steps between finite points near the largest double overflow, and so does
// their sum; the parameters are those of the same points scaled down.
TEST(FittingParameters, OverflowingStepsGiveTheParametersOfScaledPoints) {
    const double big = 1.7e308;
    // The first step is 3.4e308 long, beyond the largest double of about 1.8e308, so a plain
    // subtraction already gives infinity.
    const std::vector<Point3D> pts{{-big, 0, 0}, {big, 0, 0}, {big, big, 0}, {0, big, big}, {-big, -big, -big}};
    std::vector<Point3D> small;
    // Multiplying by a power of two changes only the exponent, so the small points keep the exact
    // proportions of the large ones. Their coordinates are near 4e127, whose squares are still
    // finite.
    for (const Point3D& q : pts) small.push_back({q.x * 0x1p-600, q.y * 0x1p-600, q.z * 0x1p-600});
    for (const auto mode : {Parametrization::Chordal, Parametrization::Centripetal}) {
        const auto t = point_parameters(pts, mode);
        const auto expected = point_parameters(small, mode);
        ASSERT_TRUE(t && expected);
        for (std::size_t k = 0; k < pts.size(); ++k) EXPECT_NEAR((*t)[k], (*expected)[k], 1e-15) << k;
        // Each line of a grid is taken the same way.
        const std::vector<std::vector<Point3D>> rows{pts, pts};
        const auto shared = shared_parameters(2, pts.size(), mode,
                                              [&](std::size_t line, std::size_t k) { return rows[line][k]; });
        ASSERT_TRUE(shared);
        for (std::size_t k = 0; k < pts.size(); ++k) EXPECT_NEAR((*shared)[k], (*expected)[k], 1e-15) << k;
    }
}

// ---- shared parameters over the lines of a grid ----

struct Lines {
    std::vector<std::vector<Point3D>> rows;
    // The lambda captures this, so the Lines object must outlive it.
    auto accessor() const {
        return [this](std::size_t line, std::size_t k) { return rows[line][k]; };
    }
};

TEST(FittingParameters, SharedParametersAverageNormalisedLines) {
    // Line 0 steps 1, 3; line 1 steps 1, 1: averages (0.25 + 0.5) / 2.
    const Lines lines{{{{0, 0, 0}, {1, 0, 0}, {4, 0, 0}}, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}}};
    const auto t = shared_parameters(2, 3, Parametrization::Chordal, lines.accessor());
    ASSERT_TRUE(t);
    // Normalising comes before averaging: 1/4 and 1/2 give 0.375. Pooling the raw lengths would
    // give 2/6 instead and let the longer line dominate.
    EXPECT_EQ(*t, (std::vector<double>{0.0, 0.375, 1.0}));
    const auto c = shared_parameters(2, 3, Parametrization::Centripetal, lines.accessor());
    ASSERT_TRUE(c);
    EXPECT_NEAR((*c)[1], (1.0 / (1.0 + std::sqrt(3.0)) + 0.5) / 2.0, 1e-15);
}

TEST(FittingParameters, SharedParametersSkipCollapsedLines) {
    const Lines lines{{{{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, {{0, 1, 0}, {1, 1, 0}, {4, 1, 0}}}};
    const auto t = shared_parameters(2, 3, Parametrization::Chordal, lines.accessor());
    ASSERT_TRUE(t);
    // Only the second line counts, with steps 1 and 3. Averaging the collapsed line in as zeros
    // would halve the values and the last parameter would no longer be 1.
    EXPECT_EQ(*t, (std::vector<double>{0.0, 0.25, 1.0}));

    // The second line is only 1e-8 long, below the tolerance, so it counts as collapsed too and no
    // line is left to average.
    const Lines collapsed{{{{5, 5, 5}, {5, 5, 5}}, {{1, 1, 1}, {1, 1, 1 + 1e-8}}}};
    EXPECT_EQ(shared_parameters(2, 2, Parametrization::Chordal, collapsed.accessor()).error(), E::CoincidentPoints);
    // No lines at all, or lines of a single point, give the same error as lines that have all
    // collapsed.
    EXPECT_EQ(shared_parameters(0, 3, Parametrization::Chordal, lines.accessor()).error(), E::CoincidentPoints);
    EXPECT_EQ(shared_parameters(2, 1, Parametrization::Chordal, lines.accessor()).error(), E::CoincidentPoints);
}

TEST(FittingParameters, SharedParametersAllowACoincidentPairInOneLine) {
    // Line 0 repeats a point; the average still increases.
    const Lines lines{{{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}}};
    const auto t = shared_parameters(2, 3, Parametrization::Chordal, lines.accessor());
    ASSERT_TRUE(t);
    // The lines give 0, 0, 1 and 0, 0.5, 1. Strict increase is required of the average, not of
    // each line, unlike point_parameters, which refuses any coincident neighbours.
    EXPECT_EQ(*t, (std::vector<double>{0.0, 0.25, 1.0}));
    // A single line with a repeated point does not increase strictly.
    const Lines single{{{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}}};
    EXPECT_EQ(shared_parameters(1, 3, Parametrization::Chordal, single.accessor()).error(), E::CoincidentPoints);
}

}  // namespace
}  // namespace tavrilon
