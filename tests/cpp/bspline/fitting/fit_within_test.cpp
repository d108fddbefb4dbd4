#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "bspline/fitting/fit_within.hpp"
#include "bspline/fitting/knot_placement.hpp"
#include "bspline/fitting/least_squares.hpp"
#include "bspline/fitting/parameters.hpp"
#include "curves/bspline/bspline_fitting.hpp"
#include "fitting_support.hpp"
#include "param_name.hpp"

namespace tavrilon {
namespace {

using E = BSplineConstructionError;
using testing_support::helix_points;
using testing_support::kNaN;
using testing_support::random_points;

std::vector<double> even_parameters(std::size_t m) {
    std::vector<double> t(m);
    for (std::size_t i = 0; i < m; ++i) t[i] = static_cast<double>(i) / static_cast<double>(m - 1);
    t.back() = 1.0;
    return t;
}

// A synthetic fit: succeeds (all deviations 0) from `enough` poles on,
// otherwise every deviation is 1. Records the pole count of every call; the
// first call (phase 1, one Bezier span) can be made to fail outright.
struct Recorder {
    std::size_t degree;
    std::size_t enough;
    bool refuse_first = false;
    std::vector<std::size_t> counts;

    FitCallback::Result operator()(std::size_t knot_count, const BasisTable& table, std::span<double> deviations) {
        const std::size_t n = knot_count - degree - 1;
        counts.push_back(n);
        if (refuse_first && counts.size() == 1) return std::nullopt;
        for (std::size_t i = 0; i < table.rows(); ++i) deviations[i] = n >= enough ? 0.0 : 1.0;
        return std::vector<Point3D>(n);
    }
};

TEST(FittingWithin, TrialCountsDoubleTheirStepThenBisect) {
    const auto t = even_parameters(40);
    Recorder never{3, 1000, true};
    EXPECT_FALSE(fit_within(FitSearch{t, 3, never, 0.5}));
    // The phase-1 call, the trials 4, 6, 10, 18, 34, then bisection up to 40
    // (never tried).
    EXPECT_EQ(never.counts, (std::vector<std::size_t>{4, 4, 6, 10, 18, 34, 37, 38, 39}));

    Recorder from_30{3, 30, true};
    const auto fit = fit_within(FitSearch{t, 3, from_30, 0.5});
    ASSERT_TRUE(fit);
    EXPECT_EQ(from_30.counts, (std::vector<std::size_t>{4, 4, 6, 10, 18, 34, 26, 30, 28, 29}));
    EXPECT_EQ(fit->poles.size(), 30u);
    EXPECT_EQ(fit->knots, approximation_knots(t, 30, 3));
}

TEST(FittingWithin, CurveSearchKeepsAPhaseOneSuccessGridSearchLooksBelowIt) {
    const auto t = even_parameters(40);
    // Phase 1: 4 poles fail, one knot gives 5, two more give 7, which succeed.
    Recorder curve{3, 6};
    const auto first = fit_within(FitSearch{t, 3, curve, 0.5});
    ASSERT_TRUE(first);
    EXPECT_EQ(curve.counts, (std::vector<std::size_t>{4, 5, 7}));
    EXPECT_EQ(first->poles.size(), 7u);

    Recorder grid{3, 6};
    const auto fewest = fit_within_fewest(FitSearch{t, 3, grid, 0.5});
    ASSERT_TRUE(fewest);
    EXPECT_EQ(grid.counts, (std::vector<std::size_t>{4, 5, 7, 4, 6, 5}));
    EXPECT_EQ(fewest->poles.size(), 6u);
    EXPECT_EQ(fewest->knots, approximation_knots(t, 6, 3));

    // Nothing below the phase-1 count: the phase-1 result stays.
    Recorder tight{3, 7};
    const auto kept = fit_within_fewest(FitSearch{t, 3, tight, 0.5});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->poles.size(), 7u);
}

TEST(FittingWithin, NaNDeviationIsNeverWithinTheBound) {
    const auto t = even_parameters(12);
    std::size_t calls = 0;
    const auto fit = [&](std::size_t knot_count, const BasisTable& table,
                         std::span<double> deviations) -> FitCallback::Result {
        ++calls;
        for (std::size_t i = 0; i < table.rows(); ++i) deviations[i] = i == 5 ? kNaN : 0.0;
        return std::vector<Point3D>(knot_count - 3 - 1);
    };
    EXPECT_FALSE(fit_within(FitSearch{t, 3, fit, 1.0}));
    EXPECT_GT(calls, 1u);
    // A NaN bound fails every fit.
    Recorder always{3, 0};
    EXPECT_FALSE(fit_within(FitSearch{t, 3, always, kNaN}));
}

TEST(FittingWithin, RunsQualifyingTogetherGetKnotsInOneStep) {
    // Deviations 1 everywhere: after the first knot both spans qualify and
    // each receives a knot in the same iteration, between its two middle
    // parameters; the knots are sorted for the next table.
    const auto t = even_parameters(9);
    std::vector<std::size_t> counts;
    std::vector<std::vector<std::size_t>> spans;
    const auto fit = [&](std::size_t knot_count, const BasisTable& table,
                         std::span<double> deviations) -> FitCallback::Result {
        counts.push_back(knot_count - 2);
        spans.emplace_back(table.first_poles().begin(), table.first_poles().end());
        for (std::size_t i = 0; i < table.rows(); ++i) deviations[i] = 1.0;
        return std::vector<Point3D>(knot_count - 2);
    };
    EXPECT_FALSE(fit_within(FitSearch{t, 1, fit, 0.5}));
    // Phase 1: 2, 3, 5 poles; the next step would reach 9 = m. Phase 2: the
    // trials 2, 4, 8, and no bisection below 9.
    EXPECT_EQ(counts, (std::vector<std::size_t>{2, 3, 5, 2, 4, 8}));
    // Knots 0.1875, 0.4375 and 0.6875 on the parameters i/8.
    EXPECT_EQ(spans[1], (std::vector<std::size_t>{0, 0, 0, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(spans[2], (std::vector<std::size_t>{0, 0, 1, 1, 2, 2, 3, 3, 3}));
}

TEST(FittingWithin, SecondPassMarksWhenOnlyIsolatedSinglePointsQualify) {
    // Deviations chosen per call steer the knots until the data point 1 sits
    // alone between two single-point spans; then only that point qualifies in
    // pass 1, which marks nothing, and pass 2 marks the wide run that exceeds
    // the bound.
    const std::vector<double> t{0.0, 0.01, 0.02, 0.5, 0.6, 0.7, 0.98, 0.99, 1.0};
    std::vector<std::size_t> counts;
    std::vector<std::vector<std::size_t>> spans;
    const auto fit = [&](std::size_t knot_count, const BasisTable& table,
                         std::span<double> deviations) -> FitCallback::Result {
        counts.push_back(knot_count - 2);
        spans.emplace_back(table.first_poles().begin(), table.first_poles().end());
        const std::size_t call = counts.size();
        for (std::size_t i = 0; i < deviations.size(); ++i) {
            double d = 0.0;
            if (call <= 2) d = 1.0;                 // split everything
            if (call == 3 && i == 0) d = 1.0;       // isolate point 0
            if (call == 4 && i == 2) d = 1.0;       // isolate point 2
            if (call == 5 && i == 1) d = 10.0;      // lone worst point
            if (call == 5 && i == 7) d = 0.6;       // a wide run above the bound
            deviations[i] = d;
        }
        return std::vector<Point3D>(knot_count - 2);
    };
    const auto found = fit_within(FitSearch{t, 1, fit, 0.5});
    ASSERT_TRUE(found);
    EXPECT_EQ(counts, (std::vector<std::size_t>{2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(spans[4], (std::vector<std::size_t>{0, 1, 2, 3, 4, 4, 5, 5, 5}));
    EXPECT_EQ(spans[5], (std::vector<std::size_t>{0, 1, 2, 3, 4, 4, 5, 6, 6}));
    EXPECT_EQ(found->poles.size(), 8u);
}

struct WithinCase {
    std::string name;
    std::size_t points;
    std::size_t degree;
    double bound;
    bool random;
};

class FittingApproximateWithinOracle : public ::testing::TestWithParam<WithinCase> {};

// The curve fit callback of a search over `pts`.
auto curve_fit(std::span<const Point3D> pts, std::size_t degree) {
    return [pts, degree](std::size_t knot_count, const BasisTable& table,
                         std::span<double> deviations) -> FitCallback::Result {
        auto poles = least_squares(table, knot_count - degree - 1, 1, IllConditioned::Refuse,
                                   [&](std::size_t, std::size_t i) { return pts[i]; });
        if (poles) {
            for (std::size_t i = 0; i < pts.size(); ++i) deviations[i] = distance(pts[i], table.point(i, *poles));
        }
        return poles;
    };
}

TEST_P(FittingApproximateWithinOracle, WithinTheBoundAtEveryPoint) {
    const WithinCase& c = GetParam();
    const auto pts = c.random ? random_points(c.points, c.points * 3 + c.degree) : helix_points(c.points);
    for (const auto mode : {Parametrization::Chordal, Parametrization::Centripetal}) {
        const auto curve = approximate_curve_within(pts, c.degree, c.bound, mode);
        ASSERT_TRUE(curve);
        const auto t = *point_parameters(pts, mode);
        // Measured by evaluating the curve, not through the basis table.
        for (std::size_t i = 0; i < pts.size(); ++i) {
            EXPECT_LE(distance(curve->eval_point(t[i]), pts[i]), c.bound * (1.0 + 1e-9) + 1e-12) << i;
        }
        EXPECT_GE(curve->pole_count(), c.degree + 1);
        EXPECT_LE(curve->pole_count(), pts.size());
        EXPECT_EQ(curve->bounds(), (Domain{0.0, 1.0}));
    }
}

TEST_P(FittingApproximateWithinOracle, CountSearchFindsTheFewestSpreadPoles) {
    // Phase 1 refused, so the result comes from the pole-count search: within
    // the bound, and one pole fewer fails (or is below p + 1).
    const WithinCase& c = GetParam();
    const auto pts = c.random ? random_points(c.points, c.points * 3 + c.degree) : helix_points(c.points);
    const auto t = *point_parameters(pts, Parametrization::Centripetal);
    const auto real = curve_fit(pts, c.degree);
    bool first = true;
    const auto fit = [&](std::size_t knot_count, const BasisTable& table,
                         std::span<double> deviations) -> FitCallback::Result {
        if (std::exchange(first, false)) return std::nullopt;
        return real(knot_count, table, deviations);
    };
    const auto found = fit_within(FitSearch{t, c.degree, fit, c.bound});
    if (!found) {
        // Nothing below m poles fits: m - 1 spread poles fail.
        std::vector<double> deviations(pts.size());
        EXPECT_FALSE(fit_on_spread_knots(FitSearch{t, c.degree, real, c.bound}, pts.size() - 1, deviations));
        return;
    }
    const std::size_t k = found->poles.size();
    EXPECT_EQ(found->knots, approximation_knots(t, k, c.degree));
    const auto curve = testing_support::curve_of(c.degree, *found);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_LE(distance(curve.eval_point(t[i]), pts[i]), c.bound * (1.0 + 1e-9) + 1e-12) << i;
    }
    if (k > c.degree + 1) {
        std::vector<double> deviations(pts.size());
        EXPECT_FALSE(fit_on_spread_knots(FitSearch{t, c.degree, real, c.bound}, k - 1, deviations))
            << k - 1 << " poles would do";
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, FittingApproximateWithinOracle,
                         ::testing::Values(WithinCase{"helix_40_cubic", 40, 3, 1e-2, false},
                                           WithinCase{"helix_100_cubic", 100, 3, 1e-3, false},
                                           WithinCase{"helix_1000_cubic", 1000, 3, 1e-3, false},
                                           WithinCase{"helix_1000_cubic_fine", 1000, 3, 1e-6, false},
                                           WithinCase{"helix_300_linear", 300, 1, 1e-3, false},
                                           WithinCase{"helix_300_quintic", 300, 5, 1e-5, false},
                                           WithinCase{"random_40_cubic", 40, 3, 3.0, true},
                                           WithinCase{"random_200_quadratic", 200, 2, 5.0, true}),
                         testing_support::ParamName());

}  // namespace
}  // namespace tavrilon
