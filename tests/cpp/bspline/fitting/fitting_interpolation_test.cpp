/*
 * Tests the route from points to an interpolating B-spline curve stage by stage: parameters from
 * the points, averaged knots from the parameters, a table of nonzero basis values, and a band
 * system solved for the poles. The lower stages are compared with slower references, a recursive
 * basis and a dense solver, while the finished curve is evaluated at the parameters and compared
 * with the data. The later tests mostly go through interpolate_curve and pin which error is
 * reported when an input breaks several rules at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bspline/fitting/band_lu.hpp"
#include "bspline/fitting/basis_table.hpp"
#include "bspline/fitting/interpolation.hpp"
#include "bspline/fitting/knot_placement.hpp"
#include "bspline/fitting/parameters.hpp"
#include "curves/bspline/bspline_fitting.hpp"
#include "fitting_support.hpp"

namespace tavrilon {
namespace {

using E = BSplineConstructionError;
using testing_support::cox_de_boor_basis;
using testing_support::curve_of;
using testing_support::dense_basis;
using testing_support::dense_solve;
using testing_support::kInf;
using testing_support::kNaN;
using testing_support::random_points;
using testing_support::scale_of;

// ---- basis table ----

TEST(FittingBasisTable, MatchesTheRecursiveBasis) {
    // Degree 3 over 12 knots gives 12 - 3 - 1 = 8 poles. The double knot at 0.5 makes an empty
    // span, and the parameters fall on knots as well as between them and repeat 0.2, so the span
    // search meets all of these situations.
    const std::vector<double> knots{0, 0, 0, 0, 0.2, 0.5, 0.5, 0.9, 1, 1, 1, 1};
    const std::vector<double> t{0.0, 0.1, 0.2, 0.2, 0.35, 0.5, 0.7, 0.9, 0.95, 1.0};
    const BasisTable table(knots, 3, t);
    ASSERT_EQ(table.rows(), t.size());
    EXPECT_EQ(table.order(), 4u);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::size_t first = table.first_pole(i);
        // The span starting at a knot holds it; 1 lands in the last span.
        EXPECT_LE(knots[first + 3], t[i]);
        // knots.size() - 5 is 7, the index of the last span with a length, [0.9, 1]. Without this
        // limit t = 1 could select one of the empty spans behind it.
        EXPECT_LE(first + 3, knots.size() - 5);
        const std::vector<double> all = cox_de_boor_basis(knots, 3, t[i]);
        for (std::size_t j = 0; j + 4 < knots.size(); ++j) {
            const double expected = all[j];
            // The table keeps only the four values from first on. A pole outside that window
            // counts as zero here, so a window in the wrong place shows up as a lost nonzero
            // value.
            const double got = j >= first && j <= first + 3 ? table.values(i)[j - first] : 0.0;
            EXPECT_NEAR(got, expected, 1e-15) << "row " << i << " pole " << j;
        }
    }
    // t = 1 belongs to span 7, so its first pole is 7 - 3 = 4 and the window ends at pole 7, the
    // last one.
    EXPECT_EQ(table.first_pole(9), 4u);
}

TEST(FittingBasisTable, PointStopsAtTheLastPole) {
    const std::vector<double> knots{0, 0, 1, 1};
    const std::vector<double> t{0.25};
    const BasisTable table(knots, 1, t);
    const std::vector<Point3D> poles{{4, 0, 0}, {8, 0, 0}};
    // The weights at 0.25 are 0.75 and 0.25, so 0.75 · 4 + 0.25 · 8 = 5. The first term alone
    // gives 3: the remaining weights are not rescaled to sum to one.
    EXPECT_EQ(table.point(0, poles), (Point3D{5, 0, 0}));
    // With only the first pole the second term is left out.
    EXPECT_EQ(table.point(0, std::span(poles).first(1)), (Point3D{3, 0, 0}));
}

// ---- band LU ----

TEST(FittingBandLU, SolvesLikeADenseSolver) {
    const auto pts = random_points(30, 7);
    const auto t = *point_parameters(pts, Parametrization::Centripetal);
    for (std::size_t p : {1u, 2u, 3u, 5u}) {
        const auto knots = averaged_knots(t, p);
        const BasisTable table(knots, p, t);
        auto band = collocation_band(table);
        // The half-width is p - 1 rather than p, which relies on the averaged knots: knots placed
        // otherwise could put nonzero entries outside the band. For degree 1 it is 0 and the
        // matrix is diagonal.
        factor_band(band, p - 1);
        // substitute_band overwrites its right-hand side with the poles, so it gets a copy and pts
        // stays intact for the dense reference. It needs the factors, so factor_band has to run
        // first.
        std::vector<Point3D> x = pts;
        substitute_band(band, p - 1, x);
        const auto reference = dense_solve(dense_basis(knots, p, t), pts);
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_LT(distance(x[i], reference[i]), 1e-9 * scale_of(reference)) << "degree " << p << " pole " << i;
        }
    }
}

TEST(FittingBandLU, ZeroPivotIsNotReported) {
    // A singular 2 x 2 band of half-width 1: the factors turn non-finite.
    std::vector<double> band{0, 0, 1, 1, 1, 0};
    // The leading pivot is zero. The call gives no result to check here, so the breakdown shows
    // only in the solution, where at least one of the two points has to be non-finite.
    factor_band(band, 1);
    std::vector<Point3D> x{{1, 1, 1}, {2, 2, 2}};
    substitute_band(band, 1, x);
    EXPECT_FALSE(is_finite(x[0]) && is_finite(x[1]));
}

// ---- interpolation ----

struct InterpolationCase {
    std::size_t points;
    std::size_t degree;
};

class FittingInterpolationOracle : public ::testing::TestWithParam<InterpolationCase> {};

TEST_P(FittingInterpolationOracle, PassesThroughEveryPoint) {
    const auto [count, degree] = GetParam();
    for (const auto mode : {Parametrization::Chordal, Parametrization::Centripetal}) {
        // Each case has its own seed, because the degree stays below 31: 10 points of degree 3 use
        // 1000 + 310 + 3 = 1313. Both modes share it, so only the parameters differ between them.
        const auto pts = random_points(count, 1000 + count * 31 + degree);
        const auto t = *point_parameters(pts, mode);
        const Fit fit = *interpolated(pts, t, degree);
        ASSERT_EQ(fit.poles.size(), count);
        ASSERT_EQ(fit.knots.size(), count + degree + 1);
        // At each end of clamped knots a single basis function is left, with value 1, so the end
        // poles must equal the end points exactly. The points between are checked on the curve,
        // within a tolerance that grows with the data.
        EXPECT_EQ(fit.poles.front(), pts.front());
        EXPECT_EQ(fit.poles.back(), pts.back());
        const BSplineCurve3D curve = curve_of(degree, fit);
        const double tol = 1e-12 * scale_of(pts);
        double worst = 0.0;
        for (std::size_t i = 0; i < count; ++i) worst = std::max(worst, distance(curve.eval_point(t[i]), pts[i]));
        EXPECT_LE(worst, tol) << count << " points, degree " << degree;
    }
}

std::vector<InterpolationCase> interpolation_cases() {
    std::vector<InterpolationCase> cases;
    for (std::size_t n : {2u, 3u, 5u, 10u, 11u, 37u, 200u, 2000u}) {
        // A curve of degree p needs at least p + 1 points, hence p < n: 2 points give degree 1
        // alone, 5 points give 1 to 4, and from 10 points on all nine degrees run, 52 cases in
        // total.
        for (std::size_t p = 1; p <= 9 && p < n; ++p) cases.push_back({n, p});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(RandomData, FittingInterpolationOracle, ::testing::ValuesIn(interpolation_cases()),
                         [](const auto& case_info) {
                             // Parameter names must be unique and hold only letters, digits and
                             // underscores; the two numbers give, for example, 10_points_degree_3.
                             return std::to_string(case_info.param.points) + "_points_degree_" +
                                    std::to_string(case_info.param.degree);
                         });

TEST(FittingInterpolation, TwoPointsDegreeOneIsTheSegment) {
    const std::vector<Point3D> pts{{1, 2, 3}, {4, 6, 3}};
    const auto curve = interpolate_curve(pts, 1, Parametrization::Chordal);
    ASSERT_TRUE(curve);
    // The chord (3, 4, 0) has length 5, but the parameters are normalised to [0, 1], so the knots
    // do not depend on that length.
    EXPECT_EQ(std::vector<double>(curve->flat_knots().begin(), curve->flat_knots().end()),
              (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(std::vector<Point3D>(curve->poles().begin(), curve->poles().end()), pts);
    EXPECT_FALSE(curve->is_rational());
    EXPECT_FALSE(curve->is_periodic());
    EXPECT_FALSE(curve->has_span_tree());
}

TEST(FittingInterpolation, DegreeOneKeepsThePoints) {
    const std::vector<Point3D> pts{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 1}};
    const auto curve = interpolate_curve(pts, 1, Parametrization::Centripetal);
    ASSERT_TRUE(curve);
    const auto t = *point_parameters(pts, Parametrization::Centripetal);
    // Within rounding: a basis value r·(1/r) need not be exactly 1.
    ASSERT_EQ(curve->pole_count(), pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_LT(distance(curve->poles()[i], pts[i]), 1e-15);
    // With degree 1 the interior knots are the interior parameters themselves, so the distinct
    // knots reproduce t without rounding.
    EXPECT_EQ(std::vector<double>(curve->knots().begin(), curve->knots().end()), t);
}

TEST(FittingInterpolation, PlusOnePointsGiveTheBezierCurve) {
    const std::vector<Point3D> pts{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 2}};
    const auto curve = interpolate_curve(pts, 3, Parametrization::Chordal);
    ASSERT_TRUE(curve);
    // Four points of degree 3 need 4 + 3 + 1 = 8 knots. The ends take four each, which leaves no
    // interior knot and a single span.
    EXPECT_EQ(std::vector<double>(curve->knots().begin(), curve->knots().end()), (std::vector<double>{0, 1}));
    EXPECT_EQ(std::vector<std::uint32_t>(curve->multiplicities().begin(), curve->multiplicities().end()),
              (std::vector<std::uint32_t>{4, 4}));
    const auto t = *point_parameters(pts, Parametrization::Chordal);
    for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_LT(distance(curve->eval_point(t[i]), pts[i]), 1e-14);
}

TEST(FittingInterpolation, ChecksInOrder) {
    const std::vector<Point3D> one{{0, 0, 0}};
    const std::vector<Point3D> three{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const std::vector<Point3D> repeated{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const auto c = Parametrization::Centripetal;
    // Several calls break two rules at once to fix the order: point count, degree range, degree
    // against point count, coincident points. One point with degree 0 reports the count, and three
    // points with degree 26 report the range.
    EXPECT_EQ(interpolate_curve(one, 0, c).error(), E::TooFewPoints);
    EXPECT_EQ(interpolate_curve({}, 3, c).error(), E::TooFewPoints);
    EXPECT_EQ(interpolate_curve(three, 0, c).error(), E::DegreeOutOfRange);
    EXPECT_EQ(interpolate_curve(three, 26, c).error(), E::DegreeOutOfRange);
    EXPECT_EQ(interpolate_curve(three, 3, c).error(), E::DegreeTooHighForPoints);
    EXPECT_EQ(interpolate_curve(repeated, 4, c).error(), E::DegreeTooHighForPoints);
    EXPECT_EQ(interpolate_curve(repeated, 3, c).error(), E::CoincidentPoints);
}

TEST(FittingInterpolation, VanishingParameterStepIsRefused) {
    // Consecutive points farther apart than 1e-7 whose parameters still
    // coincide: without the check the collocation matrix is singular.
    const std::vector<Point3D> pts{{0, 0, 0}, {1e20, 0, 0}, {1e20, 1e-3, 0}, {2e20, 1e-3, 0}};
    // The chord steps are 1e20, 1e-3 and 1e20. Doubles near 1e20 are 16384 apart, so adding 1e-3
    // changes nothing and the parameters become 0, 0.5, 0.5, 1. The square roots are 1e10, about
    // 0.03 and 1e10, where doubles are about 2e-6 apart, so the centripetal step survives.
    EXPECT_EQ(interpolate_curve(pts, 1, Parametrization::Chordal).error(), E::CoincidentPoints);
    EXPECT_EQ(interpolate_curve(pts, 3, Parametrization::Chordal).error(), E::CoincidentPoints);
    // Centripetal steps keep them apart here.
    EXPECT_TRUE(interpolate_curve(pts, 3, Parametrization::Centripetal));
    // The kernel itself refuses such parameters, for every caller.
    const std::vector<double> t{0.0, 0.5, 0.5, 1.0};
    EXPECT_EQ(interpolated(pts, t, 1).error(), E::CoincidentPoints);
    // A step backwards gives the same error as a zero step: interpolated requires strictly
    // increasing parameters.
    const std::vector<double> backwards{0.0, 0.6, 0.4, 1.0};
    EXPECT_EQ(interpolated(pts, backwards, 2).error(), E::CoincidentPoints);
}

// A non-finite point would give NaN parameters, and so NaN knots that no
// knot vector may hold: it is refused.
TEST(FittingInterpolation, NonFinitePointsAreRefused) {
    const std::vector<Point3D> pts{{0, 0, 0}, {1, 0, 0}, {kNaN, 0, 0}, {3, 1, 0}, {4, 0, kInf}};
    for (std::size_t p = 1; p <= 4; ++p) {
        EXPECT_EQ(interpolate_curve(pts, p, Parametrization::Chordal).error(), E::NonFinitePoint) << p;
    }
    // Five points cannot carry degree 5, and this is reported ahead of the non-finite coordinates.
    EXPECT_EQ(interpolate_curve(pts, 5, Parametrization::Chordal).error(), E::DegreeTooHighForPoints);
}

// Finite points whose steps overflow are fitted on their scaled-down
// parameters: the knots are finite and the curve passes through the points
// that its poles can reach.
TEST(FittingInterpolation, HugeFinitePointsGiveFiniteKnots) {
    // The first step is 3e308 long, above the largest double of about 1.8e308, so a plain sum of
    // lengths would be infinite.
    const double big = 1.5e308;
    const std::vector<Point3D> pts{{-big, 0, 0}, {big, 0, 0}, {big, big, 0}, {0, big, 0}};
    const auto curve = interpolate_curve(pts, 1, Parametrization::Chordal);
    ASSERT_TRUE(curve);
    for (const double k : curve->knots()) EXPECT_TRUE(std::isfinite(k));
    EXPECT_EQ(curve->poles()[1], pts[1]);
    EXPECT_EQ(curve->poles()[2], pts[2]);
}

TEST(FittingInterpolation, GridLinesShareOneFactorisation) {
    // Three lines on one table equal three separate solves.
    const auto a = random_points(12, 1);
    const auto b = random_points(12, 2);
    const auto c = random_points(12, 3);
    const std::vector<double> t = *point_parameters(a, Parametrization::Chordal);
    const auto knots = averaged_knots(t, 3);
    const BasisTable table(knots, 3, t);
    const std::vector<const std::vector<Point3D>*> lines{&a, &b, &c};
    const auto all = interpolation(table, 3, [&](std::size_t line, std::size_t k) { return (*lines[line])[k]; });
    ASSERT_EQ(all.size(), 36u);
    for (std::size_t line = 0; line < 3; ++line) {
        const Fit one = *interpolated(*lines[line], t, 3);
        for (std::size_t k = 0; k < 12; ++k) EXPECT_EQ(all[line * 12 + k], one.poles[k]);
    }
}

}  // namespace
}  // namespace tavrilon
