// Construction, evaluation and derivatives of B-spline surfaces.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "allocation_count.hpp"
#include "bspline_surface_oracle.hpp"
#include "param_name.hpp"
#include "surfaces/bspline/bspline_surface.hpp"
#include "surfaces/surface.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

// The operation set generic surface code relies on.
static_assert(ParametricSurface<BSplineSurface>);

using testing_support::catalogue_surface;
using testing_support::kInf;
using testing_support::kNaN;
using testing_support::near;
using testing_support::ParamName;
using testing_support::Random;
using testing_support::reference_surface;
using testing_support::SurfaceCase;
using testing_support::surface_catalogue;

using Grid = std::vector<std::vector<Point3D>>;
using Weights = std::vector<std::vector<double>>;

// The pole in row a, column b is (a, b, a * b), so its coordinates tell where it sits in the grid.
// For example grid_of(2, 2) has the corners of the unit square, with height 1 at (1, 1) and 0 at
// the other corners.
Grid grid_of(std::size_t rows, std::size_t cols) {
    Grid g(rows);
    for (std::size_t a = 0; a < rows; ++a) {
        for (std::size_t b = 0; b < cols; ++b) g[a].push_back({double(a), double(b), double(a * b)});
    }
    return g;
}

// Gives a rows by cols table with the same weight w throughout. The shape is chosen freely, so
// cases can pair it with a pole grid of another size.
Weights weights_of(std::size_t rows, std::size_t cols, double w = 1.0) {
    return Weights(rows, std::vector<double>(cols, w));
}

// ---------------------------------------------------------------- construction

struct ConstructionCase {
    std::string name;
    std::size_t u_degree;
    std::size_t v_degree;
    Grid poles;
    // Nothing here means a surface without weights. A present but wrongly shaped table is a
    // different case and is expected to be refused.
    std::optional<Weights> weights;
    std::vector<double> u_knots;
    // Runs parallel to u_knots: entry i says how often knot i is repeated in the flat knot
    // sequence.
    std::vector<std::uint32_t> u_mults;
    std::vector<double> v_knots;
    std::vector<std::uint32_t> v_mults;
    bool u_periodic;
    bool v_periodic;
    std::optional<BSplineConstructionError> error;  // nothing: construction succeeds
};

class SurfaceConstruction : public ::testing::TestWithParam<ConstructionCase> {};

// Many table rows break two rules at once, so the expected error shows which check comes first:
// pole grid shape, then weight shape, then weight sign, then degree and knots, with u ahead of v.
TEST_P(SurfaceConstruction, ChecksInOrder) {
    const ConstructionCase& c = GetParam();
    const auto s = BSplineSurface::make(c.u_degree, c.v_degree, c.poles, c.weights, c.u_knots, c.u_mults, c.v_knots,
                                        c.v_mults, c.u_periodic, c.v_periodic);
    if (!c.error) {
        // The streamed text is evaluated only when the assertion fails, so s.error() is not read
        // on a result that holds a surface.
        ASSERT_TRUE(s.has_value()) << message(s.error());
        return;
    }
    // This has to be an ASSERT: the next line reads s.error(), which is valid only if there is no
    // value.
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error(), *c.error) << message(s.error());
}

const std::vector<double> k01{0, 1};
// Used with k01 at degree 1, this is a clamped direction: four flat knots minus degree 1 minus 1
// leaves 2 poles.
const std::vector<std::uint32_t> m22{2, 2};
const std::vector<std::uint32_t> m33{3, 3};
// The table expects this one code for several causes: an empty or ragged grid, a count that
// disagrees with the knots, fewer than degree + 1 poles, and a zero multiplicity. In the last case
// 2 + 0 + 2 - 1 - 1 = 2 does match the two rows, yet the input is still refused.
constexpr BSplineConstructionError kPoles = BSplineConstructionError::PoleCountMismatch;
constexpr BSplineConstructionError kWeightCount = BSplineConstructionError::WeightCountMismatch;
// Zero, negative zero and negative weights give this error, while the smallest subnormal passes.
// NaN and infinity pass too, which fits a test of the form w <= 0, since that comparison is false
// for NaN.
constexpr BSplineConstructionError kWeightSign = BSplineConstructionError::NonPositiveWeight;
// The table pins degrees 0 and 26 as refused, one in u and the other in v.
constexpr BSplineConstructionError kDegree = BSplineConstructionError::DegreeOutOfRange;
// A NaN knot falls under this error as well as a decreasing pair, since no ordering comparison
// with NaN holds.
constexpr BSplineConstructionError kIncreasing = BSplineConstructionError::KnotsNotIncreasing;
// The one-knot case uses multiplicity 4 at degree 1, so 4 - 1 - 1 = 2 agrees with the two rows and
// the pole count cannot be what fails.
constexpr BSplineConstructionError kFewKnots = BSplineConstructionError::TooFewKnots;
// At degree 1 an end knot may have multiplicity 2, but an interior knot may not. The case has
// multiplicities 2, 2, 2 in v, which would also need 6 - 1 - 1 = 4 columns instead of 2, so this
// check must come before the pole count.
constexpr BSplineConstructionError kMultiplicity = BSplineConstructionError::MultiplicityTooLarge;
// A periodic direction needs the same multiplicity on its first and last knot, because they are
// the same point of the period. The case has 1 at the start and 2 at the end.
constexpr BSplineConstructionError kEnds = BSplineConstructionError::PeriodicEndsDiffer;

// Row 0 keeps two poles and row 1 is cut to one, so the grid is not rectangular although its first
// row looks right.
Grid ragged() {
    Grid g = grid_of(2, 2);
    g[1].pop_back();
    return g;
}

// Weights are 1 except at row a, column b, which isolates the effect of a single bad value. The
// indices are not checked here, so they must lie inside the table.
Weights weights_with(std::size_t rows, std::size_t cols, std::size_t a, std::size_t b, double w) {
    Weights ws = weights_of(rows, cols);
    ws[a][b] = w;
    return ws;
}

// The pole count follows from the multiplicities. An open direction needs their sum minus degree
// minus 1: 3 + 1 + 1 + 3 - 2 - 1 = 5 rows for open_rows. A periodic direction leaves out the last
// knot, which repeats the first: 1 + 1 + 1 = 3 rows for periodic_rows. When adding a case, break a
// second rule on purpose only if the case is about order, or the expected error becomes ambiguous.
INSTANTIATE_TEST_SUITE_P(
    Table, SurfaceConstruction,
    ::testing::Values(
        ConstructionCase{"bilinear", 1, 1, grid_of(2, 2), std::nullopt, k01, m22, k01, m22, false, false, {}},
        ConstructionCase{"empty_grid", 0, 0, {}, weights_of(1, 1, -1.0), {}, {}, {}, {}, false, false, kPoles},
        ConstructionCase{"empty_first_row", 1, 1, Grid(1), std::nullopt, k01, m22, k01, m22, false, false, kPoles},
        ConstructionCase{"ragged_before_degree", 0, 1, ragged(), std::nullopt, k01, m22, k01, m22, false, false,
                         kPoles},
        ConstructionCase{"ragged_before_weights", 1, 1, ragged(), weights_of(5, 5, 0.0), k01, m22, k01, m22, false,
                         false, kPoles},
        ConstructionCase{"degree_zero", 0, 1, grid_of(2, 2), std::nullopt, k01, m22, k01, m22, false, false, kDegree},
        ConstructionCase{"degree_26", 1, 26, grid_of(2, 2), std::nullopt, k01, m22, k01, m22, false, false, kDegree},
        ConstructionCase{
            "weight_rows", 2, 1, grid_of(3, 2), weights_of(2, 2), {0, 1}, {3, 3}, k01, m22, false, false, kWeightCount},
        ConstructionCase{"weight_row_length_after_negative", 1, 1, grid_of(2, 2), Weights{{-1.0, 1.0}, {1.0}}, k01, m22,
                         k01, m22, false, false, kWeightCount},
        ConstructionCase{"weights_before_degree", 0, 0, grid_of(2, 2), weights_of(2, 3), k01, m22, k01, m22, false,
                         false, kWeightCount},
        ConstructionCase{"zero_weight", 1, 1, grid_of(2, 2), weights_with(2, 2, 1, 0, 0.0), k01, m22, k01, m22, false,
                         false, kWeightSign},
        ConstructionCase{"negative_zero_weight", 1, 1, grid_of(2, 2), weights_with(2, 2, 0, 1, -0.0), k01, m22, k01,
                         m22, false, false, kWeightSign},
        ConstructionCase{"weight_sign_before_knots",
                         1,
                         1,
                         grid_of(2, 2),
                         weights_with(2, 2, 1, 1, -2.0),
                         {0, kNaN},
                         m22,
                         k01,
                         m22,
                         false,
                         false,
                         kWeightSign},
        ConstructionCase{"smallest_weight",
                         1,
                         1,
                         grid_of(2, 2),
                         weights_with(2, 2, 1, 1, 4.9e-324),
                         k01,
                         m22,
                         k01,
                         m22,
                         false,
                         false,
                         {}},
        ConstructionCase{"nan_and_infinite_weights",
                         1,
                         1,
                         grid_of(2, 2),
                         Weights{{kNaN, kInf}, {1.0, 1.0}},
                         k01,
                         m22,
                         k01,
                         m22,
                         false,
                         false,
                         {}},
        ConstructionCase{
            "u_before_v", 1, 0, grid_of(2, 2), std::nullopt, {0, kNaN}, m22, k01, m22, false, false, kIncreasing},
        ConstructionCase{"v_checked",
                         1,
                         1,
                         grid_of(2, 2),
                         std::nullopt,
                         k01,
                         m22,
                         {1, 0},
                         m22,
                         false,
                         false,
                         kIncreasing},
        ConstructionCase{"nan_knot",
                         1,
                         1,
                         grid_of(2, 3),
                         std::nullopt,
                         k01,
                         m22,
                         {0, kNaN, 2},
                         {2, 1, 2},
                         false,
                         false,
                         kIncreasing},
        ConstructionCase{"one_knot", 1, 1, grid_of(2, 2), std::nullopt, {0}, {4}, k01, m22, false, false, kFewKnots},
        ConstructionCase{"multiplicity_zero",
                         1,
                         1,
                         grid_of(2, 2),
                         std::nullopt,
                         {0, 0.5, 1},
                         {2, 0, 2},
                         k01,
                         m22,
                         false,
                         false,
                         kPoles},
        ConstructionCase{
            "too_few_poles", 2, 1, grid_of(1, 2), std::nullopt, k01, {3, 1}, k01, m22, false, false, kPoles},
        ConstructionCase{"interior_multiplicity",
                         1,
                         1,
                         grid_of(2, 2),
                         std::nullopt,
                         k01,
                         m22,
                         {0, 0.5, 1},
                         {2, 2, 2},
                         false,
                         false,
                         kMultiplicity},
        ConstructionCase{
            "periodic_ends", 1, 2, grid_of(2, 4), std::nullopt, k01, m22, {0, 1, 2}, {1, 2, 2}, false, true, kEnds},
        ConstructionCase{
            "periodic_rows", 2, 1, grid_of(3, 2), std::nullopt, {0, 1, 2, 3}, {1, 1, 1, 1}, k01, m22, true, false, {}},
        ConstructionCase{"periodic_rows_wrong",
                         2,
                         1,
                         grid_of(4, 2),
                         std::nullopt,
                         {0, 1, 2, 3},
                         {1, 1, 1, 1},
                         k01,
                         m22,
                         true,
                         false,
                         kPoles},
        ConstructionCase{"open_rows",
                         2,
                         1,
                         grid_of(5, 2),
                         std::nullopt,
                         {0, 1, 2, 3},
                         {3, 1, 1, 3},
                         k01,
                         m22,
                         false,
                         false,
                         {}},
        ConstructionCase{"open_rows_wrong",
                         2,
                         1,
                         grid_of(3, 2),
                         std::nullopt,
                         {0, 1, 2, 3},
                         {3, 1, 1, 3},
                         k01,
                         m22,
                         false,
                         false,
                         kPoles},
        ConstructionCase{"columns_checked_against_v", 1, 1, grid_of(2, 3), std::nullopt, k01, m22, k01, m22, false,
                         false, kPoles}),
    ParamName{});

// Poles and weights are stored row by row, with index a * v_pole_count + b. The grid is 3 by 2,
// not square, so storing by columns would put different entries at the indices read below.
TEST(BSplineSurfaceModel, LayoutAndAccessors) {
    auto s = BSplineSurface::make(2, 1, grid_of(3, 2), Weights{{1, 2}, {3, 4}, {5, 6}}, {0, 1}, {3, 3}, {0, 1}, {2, 2},
                                  false, false);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->u_pole_count(), 3u);
    EXPECT_EQ(s->v_pole_count(), 2u);
    // Guards the direct indexing that follows, which would run out of bounds if the count were
    // wrong.
    ASSERT_EQ(s->poles().size(), 6u);
    // Row 1, column 1 is index 3. In column order index 3 would be row 0, column 1, which is (0,
    // 1, 0).
    EXPECT_EQ(s->poles()[1 * 2 + 1], (Point3D{1, 1, 1}));
    EXPECT_EQ((*s->weights())[2 * 2 + 0], 5.0);
    EXPECT_TRUE(s->is_rational());
    EXPECT_EQ(s->u_period(), std::nullopt);
}

// Covers the three ways a domain arises: a periodic direction spans first to last knot, a clamped
// one does the same through its repeated end knots, and an unclamped one starts and stops inside
// its knots.
TEST(BSplineSurfaceModel, Bounds) {
    auto periodic = BSplineSurface::make(2, 1, grid_of(3, 2), {0, 1, 2, 3}, {1, 1, 1, 1}, k01, m22, true, false);
    ASSERT_TRUE(periodic.has_value());
    EXPECT_EQ(periodic->u_bounds(), (Domain{0, 3}));
    EXPECT_EQ(periodic->u_period(), 3.0);
    EXPECT_EQ(periodic->v_period(), std::nullopt);

    // Nine flat knots at degree 3 give 9 - 3 - 1 = 5 columns.
    auto cubic = BSplineSurface::make(1, 3, grid_of(2, 5), k01, m22, {0, 1, 2}, {4, 1, 4}, false, false);
    ASSERT_TRUE(cubic.has_value());
    EXPECT_EQ(cubic->v_bounds(), (Domain{0, 2}));

    auto unclamped = BSplineSurface::make(2, 1, grid_of(3, 2), {0, 1, 2, 3, 4, 5}, {1, 1, 1, 1, 1, 1}, k01, m22, false,
                                          false);
    ASSERT_TRUE(unclamped.has_value());
    // With degree 2 and 3 poles the domain runs from flat knot 2 to flat knot 3. The outer knots
    // still shape the basis but lie outside the bounds.
    EXPECT_EQ(unclamped->u_bounds(), (Domain{2, 3}));
}

// A surface can be assembled from flat knots, where repeats are written out, instead of distinct
// knots with multiplicities. Both views must describe the same vector.
TEST(BSplineSurfaceModel, FlatKnotsDeriveDistinctKnotsOnDemand) {
    // Positions do not matter here, but the number does: seven flat u knots at degree 2 give 4
    // rows, and four v knots at degree 1 give 2 columns.
    std::vector<Point3D> poles(4 * 2);
    const BSplineSurface s = BSplineSurface::from_parts(KnotVector::from_flat(2, {0, 0, 0, 0.5, 1, 1, 1}, false),
                                                        KnotVector::from_flat(1, {0, 0, 1, 1}, false), poles,
                                                        std::nullopt);
    // The allocation shows that the distinct knots are worked out when asked for, not during
    // from_parts. Keep this ahead of the reads below so that it stays the first request.
    EXPECT_TRUE(allocates([&] { (void)s.u_knot_vector().knots(); }));
    EXPECT_EQ(std::vector<double>(s.u_knots().begin(), s.u_knots().end()), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(std::vector<std::uint32_t>(s.u_multiplicities().begin(), s.u_multiplicities().end()),
              (std::vector<std::uint32_t>{3, 1, 3}));
    EXPECT_EQ(s.u_pole_count(), 4u);
    EXPECT_EQ(s.v_pole_count(), 2u);
    EXPECT_FALSE(s.is_rational());
}

TEST(BSplineSurfaceModel, TransformMovesPolesAndKeepsWeights) {
    // The chosen catalogue entry has to be rational, because the weights are dereferenced below.
    const BSplineSurface s = catalogue_surface(surface_catalogue()[4], 7);
    const BSplineSurface t = s.transformed(Transform::scaling(Point3D{0, 0, 0}, 2.0));
    for (std::size_t i = 0; i < s.poles().size(); ++i) {
        // Exact comparison is right here: scaling about the origin by 2 only changes the exponent
        // of a finite double, so no rounding enters.
        EXPECT_EQ(t.poles()[i].x, 2.0 * s.poles()[i].x);
        EXPECT_EQ(t.poles()[i].z, 2.0 * s.poles()[i].z);
    }
    EXPECT_EQ(*t.weights(), *s.weights());
    EXPECT_EQ(t.u_knot_vector(), s.u_knot_vector());
    // The moved poles alone must make the surfaces unequal, since weights and u knots were just
    // shown to match.
    EXPECT_FALSE(t == s);
    EXPECT_TRUE(BSplineSurface(s) == s);
}

// ---------------------------------------------------------------- evaluation

class SurfaceCatalogue : public ::testing::TestWithParam<SurfaceCase> {};

// Compares point evaluation with a separate reference evaluator on a grid of sampled parameters
// taken from both knot vectors.
TEST_P(SurfaceCatalogue, PointsMatchTensorDeBoor) {
    const BSplineSurface s = catalogue_surface(GetParam(), 11);
    Random rng(5);
    const std::vector<double> us = testing_support::sample_parameters(s.u_knot_vector(), rng, 12);
    const std::vector<double> vs = testing_support::sample_parameters(s.v_knot_vector(), rng, 12);
    for (double u : us) {
        for (double v : vs) {
            const Point3D got = s.eval_point(u, v);
            const Point3D want = reference_surface(s, u, v).point;
            // The tolerance grows with the size of the expected point. Subtracting the origin
            // turns the point into a vector that scale_of can measure.
            EXPECT_TRUE(near(got, want, 1e-12 * testing_support::scale_of(want - Point3D{})))
                << "at (" << u << ", " << v << ")";
        }
    }
}

// Checks derivatives in two independent ways, against the reference evaluator and against central
// differences, so an error shared with the reference formulas would still show up.
TEST_P(SurfaceCatalogue, DerivativesMatchTensorDeBoorAndDifferences) {
    const BSplineSurface s = catalogue_surface(GetParam(), 13);
    Random rng(6);
    const Domain du = s.u_knot_vector().domain();
    const Domain dv = s.v_knot_vector().domain();
    for (int k = 0; k < 40; ++k) {
        const double u = rng.uniform(du.start, du.end);
        const double v = rng.uniform(dv.start, dv.end);
        const SurfaceDerivatives d = s.derivatives(u, v, 2);
        const auto ref = reference_surface(s, u, v);
        const double tol = 1e-9;
        EXPECT_TRUE(near(d.point, ref.point, tol));
        EXPECT_TRUE(near(d.su, ref.su, tol * testing_support::scale_of(ref.su)));
        EXPECT_TRUE(near(d.sv, ref.sv, tol * testing_support::scale_of(ref.sv)));
        EXPECT_TRUE(near(d.suu, ref.suu, tol * testing_support::scale_of(ref.suu)));
        EXPECT_TRUE(near(d.suv, ref.suv, tol * testing_support::scale_of(ref.suv)));
        EXPECT_TRUE(near(d.svv, ref.svv, tol * testing_support::scale_of(ref.svv)));
        // The point of the derivative pass agrees with point evaluation.
        EXPECT_TRUE(near(d.point, s.eval_point(u, v), 1e-12 * testing_support::scale_of(d.point - Point3D{})));
        // First order matches the second-order pass and central differences
        // inside a span.
        const SurfaceDerivatives d1 = s.derivatives(u, v, 1);
        EXPECT_TRUE(near(d1.su, d.su, 1e-12 * testing_support::scale_of(d.su)));
        EXPECT_TRUE(near(d1.sv, d.sv, 1e-12 * testing_support::scale_of(d.sv)));
        // The step trades two errors: truncation shrinks like h squared, while rounding in the
        // point values is magnified by 1 / (2h), here 5e5.
        const double h = 1e-6;
        const auto breaks_u = s.u_knot_vector().breaks();
        const auto breaks_v = s.v_knot_vector().breaks();
        // Says whether t keeps at least 2h from the breaks, so that t - h and t + h stay in one
        // polynomial or rational piece. Across a break a derivative may jump, and the difference
        // quotient would then match neither side.
        const auto clear = [&](const std::vector<double>& b, double t) {
            for (double x : b) {
                if (std::abs(x - t) < 2 * h) return false;
            }
            return true;
        };
        if (clear(breaks_u, u)) {
            // The factor 0.5 / h is 1 / (2h), the divisor of a central difference.
            const Vector3D fd = (s.eval_point(u + h, v) - s.eval_point(u - h, v)) * (0.5 / h);
            // The allowance includes the size of the second derivative, since a strongly curved
            // surface makes the difference quotient less accurate.
            EXPECT_TRUE(near(fd, d.su, 1e-6 * testing_support::scale_of(d.su) * testing_support::scale_of(d.suu)));
            // Differences the first derivative instead of taking a second difference of points.
            // That divides rounding by h once; dividing by h squared would magnify it by about
            // 1e12 and drown the comparison.
            const Vector3D fd2 = (s.derivatives(u + h, v, 1).su - s.derivatives(u - h, v, 1).su) * (0.5 / h);
            EXPECT_TRUE(near(fd2, d.suu, 1e-5 * testing_support::scale_of(d.suu) * 100));
        }
        if (clear(breaks_v, v)) {
            const Vector3D fd = (s.eval_point(u, v + h) - s.eval_point(u, v - h)) * (0.5 / h);
            EXPECT_TRUE(near(fd, d.sv, 1e-6 * testing_support::scale_of(d.sv) * testing_support::scale_of(d.svv)));
            // The mixed derivative is obtained by differencing su along v, so it is compared where
            // both parameters are clear of breaks.
            if (clear(breaks_u, u)) {
                const Vector3D fd2 = (s.derivatives(u, v + h, 1).su - s.derivatives(u, v - h, 1).su) * (0.5 / h);
                EXPECT_TRUE(near(fd2, d.suv, 1e-5 * testing_support::scale_of(d.suv) * 100));
            }
        }
    }
}

// Shifting a parameter by whole periods must not change the result. The shifts go up in one
// direction and down in the other, so parameters on both sides of the domain are reduced.
TEST_P(SurfaceCatalogue, PeriodicDirectionsRepeat) {
    const BSplineSurface s = catalogue_surface(GetParam(), 17);
    Random rng(8);
    const Domain du = s.u_knot_vector().domain();
    const Domain dv = s.v_knot_vector().domain();
    // A direction without a period gets a shift of zero, which lets the same expectations run on
    // open surfaces, where that direction stays put.
    const double pu = s.u_period().value_or(0.0);
    const double pv = s.v_period().value_or(0.0);
    for (int k = 0; k < 20; ++k) {
        const double u = rng.uniform(du.start, du.end);
        const double v = rng.uniform(dv.start, dv.end);
        const Point3D base = s.eval_point(u, v);
        EXPECT_TRUE(near(s.eval_point(u + pu, v - pv), base, 1e-12 * testing_support::scale_of(base - Point3D{})));
        const SurfaceDerivatives a = s.derivatives(u, v, 2);
        // Two periods down in u checks that reduction copes with more than a single wrap.
        const SurfaceDerivatives b = s.derivatives(u - 2 * pu, v + pv, 2);
        EXPECT_TRUE(near(a.suv, b.suv, 1e-9 * testing_support::scale_of(a.suv)));
    }
    // The start and end of a periodic domain are the same point of the surface, so the seam must
    // close.
    if (s.is_u_periodic()) {
        EXPECT_TRUE(near(s.eval_point(du.start, 0.3), s.eval_point(du.end, 0.3), 1e-12 * 10));
    }
}

// Runs the three catalogue tests above on each entry, so a surface added to the catalogue is
// covered without further changes here.
INSTANTIATE_TEST_SUITE_P(Surfaces, SurfaceCatalogue, ::testing::ValuesIn(surface_catalogue()), ParamName{});

// Just the corner at (1, 1) has height, so this patch is (u, v, u * v), and the expected values
// can be computed by hand.
TEST(BSplineSurfaceEval, BilinearPatchAndClamping) {
    auto s = BSplineSurface::make(1, 1, Grid{{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 1}}}, k01, m22, k01, m22, false,
                                  false);
    ASSERT_TRUE(s.has_value());
    // Exact equality holds because 0.5 and 0.5 * 0.5 = 0.25 are exact in binary.
    EXPECT_EQ(s->eval_point(0.5, 0.5), (Point3D{0.5, 0.5, 0.25}));
    EXPECT_EQ(s->eval_point(-3.0, 0.25), s->eval_point(0.0, 0.25));
    EXPECT_EQ(s->eval_point(0.25, 7.0), s->eval_point(0.25, 1.0));
    // In an open direction infinity is clamped like other values outside the domain: plus infinity
    // goes to the end, minus infinity to the start.
    EXPECT_EQ(s->eval_point(kInf, -kInf), s->eval_point(1.0, 0.0));
    // NaN lies on neither side of the domain, so it cannot be clamped and must reach the three
    // coordinates, even though the v parameter is valid.
    const Point3D nan = s->eval_point(kNaN, 0.5);
    EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.y) && std::isnan(nan.z));
    EXPECT_TRUE(s->eval_points({}).empty());
    const std::vector<SurfaceParameters> uvs{{0.5, 0.5}, {1.0, 1.0}};
    EXPECT_EQ(s->eval_points(uvs), (std::vector<Point3D>{{0.5, 0.5, 0.25}, {1, 1, 1}}));
}

TEST(BSplineSurfaceEval, UpperBoundTakesLastNonEmptySpan) {
    // Quadratic u knots [0, 0, 0, 1, 2, 2, 3, 4]: bounds (0, 2); u = 2 lies on
    // span [1, 2), not on the empty span [2, 2).
    Grid g = grid_of(5, 2);
    // Span [1, 2) uses rows 1 to 3, so row 4 must have no influence at u = 2. Moving a pole of
    // that row far away makes the choice of a later span visible.
    g[4][0] = {100, 100, 100};
    auto s = BSplineSurface::make(2, 1, g, {0, 1, 2, 3, 4}, {3, 1, 2, 1, 1}, k01, m22, false, false);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->u_bounds(), (Domain{0, 2}));
    const Point3D end = s->eval_point(2.0, 0.0);
    EXPECT_TRUE(near(end, reference_surface(*s, 2.0, 0.0).point, 1e-12));
    // The closest double below 2 lies inside [1, 2) without special treatment, so the value at the
    // bound must continue it.
    EXPECT_TRUE(near(end, s->eval_point(std::nextafter(2.0, 0.0), 0.0), 1e-12));
}

// A common weight cancels: the sum of w * N * P over the sum of w * N equals the sum of N * P,
// because the basis functions add up to 1.
TEST(BSplineSurfaceEval, EqualWeightsGiveThePolynomialSurface) {
    for (const SurfaceCase& c : surface_catalogue()) {
        // Rebuilds the entry with its last field false to get the surface without weights,
        // whatever the catalogue says.
        const BSplineSurface poly = catalogue_surface({c.name, c.u, c.v, false}, 3);
        const BSplineSurface rational = BSplineSurface::from_parts(
            poly.u_knot_vector(), poly.v_knot_vector(), std::vector<Point3D>(poly.poles().begin(), poly.poles().end()),
            std::vector<double>(poly.poles().size(), 2.5));
        Random rng(2);
        for (int k = 0; k < 10; ++k) {
            const double u = rng.uniform(poly.u_bounds().start, poly.u_bounds().end);
            const double v = rng.uniform(poly.v_bounds().start, poly.v_bounds().end);
            EXPECT_TRUE(near(rational.eval_point(u, v), poly.eval_point(u, v), 1e-12 * 20)) << c.name;
            const SurfaceDerivatives a = rational.derivatives(u, v, 2);
            const SurfaceDerivatives b = poly.derivatives(u, v, 2);
            EXPECT_TRUE(near(a.suv, b.suv, 1e-9 * testing_support::scale_of(b.suv))) << c.name;
            EXPECT_TRUE(near(a.svv, b.svv, 1e-9 * testing_support::scale_of(b.svv))) << c.name;
        }
    }
}

// A periodic direction wraps its parameter instead of clamping it, and infinity has no position
// within a period. It therefore gives NaN here, unlike in an open direction, where it goes to a
// bound.
TEST(BSplineSurfaceEval, PeriodicNonFiniteParameterGivesNan) {
    const BSplineSurface s = catalogue_surface(surface_catalogue()[12], 4);  // periodic in both
    const double u0 = s.u_bounds().start;
    const double v0 = s.v_bounds().start;
    EXPECT_TRUE(std::isnan(s.eval_point(kNaN, v0).x));
    EXPECT_TRUE(std::isnan(s.eval_point(u0, kInf).y));
    EXPECT_TRUE(std::isnan(s.derivatives(-kInf, v0, 2).suv.z));
    EXPECT_TRUE(std::isnan(s.derivatives(u0, kNaN, 2).su.x));
}

// Evaluation must read just the poles whose basis functions reach the parameter. Zero times NaN is
// still NaN, so a sum over the whole grid would spoil the far corner too.
TEST(BSplineSurfaceEval, NonFinitePolesStayLocal) {
    SurfaceCase c = surface_catalogue()[4];
    BSplineSurface s = catalogue_surface(c, 9);
    std::vector<Point3D> poles(s.poles().begin(), s.poles().end());
    poles[0].x = kNaN;
    // Keeps the knots and weights of s, so the single NaN coordinate is the one difference between
    // the two surfaces.
    const BSplineSurface t = BSplineSurface::from_parts(s.u_knot_vector(), s.v_knot_vector(), poles, *s.weights());
    EXPECT_TRUE(std::isnan(t.eval_point(s.u_bounds().start, s.v_bounds().start).x));
    // Far from pole 0 (outside its support) the point is unaffected.
    const Point3D far = t.eval_point(s.u_bounds().end, s.v_bounds().end);
    // Exact equality is meant: with the same local poles and weights the arithmetic is identical.
    EXPECT_EQ(far, s.eval_point(s.u_bounds().end, s.v_bounds().end));
}

// ---------------------------------------------------------------- derivatives

TEST(BSplineSurfaceDerivatives, OrdersPickTheirResults) {
    const BSplineSurface s = catalogue_surface(surface_catalogue()[2], 21);
    const double u = 0.7;
    const double v = 0.2;
    // First derivatives are compared below with this first-order pass and second derivatives with
    // the second-order one. The passes may round differently, as the 1e-12 tolerance between them
    // in the catalogue test allows, so exact equality needs the matching pass.
    const SurfaceDerivatives d1 = s.derivatives(u, v, 1);
    const SurfaceDerivatives d2 = s.derivatives(u, v, 2);
    EXPECT_EQ(s.eval_derivative(u, v, 1, 0), d1.su);
    EXPECT_EQ(s.eval_derivative(u, v, 0, 1), d1.sv);
    EXPECT_EQ(s.eval_derivative(u, v, 2, 0), d2.suu);
    EXPECT_EQ(s.eval_derivative(u, v, 1, 1), d2.suv);
    EXPECT_EQ(s.eval_derivative(u, v, 0, 2), d2.svv);
    const SurfaceD1 e = s.eval_d1(u, v);
    EXPECT_EQ(e.su, d1.su);
    EXPECT_EQ(e.sv, d1.sv);
    EXPECT_EQ(e.point, d1.point);
}

TEST(BSplineSurfaceDerivatives, RefusedOrdersThrowWithTheirMessages) {
    const BSplineSurface s = catalogue_surface(surface_catalogue()[0], 1);
    // Turns the refusal into its text so that it can be compared directly. If nothing is thrown,
    // the fallback string makes the comparison fail with a readable result; another exception type
    // would escape and fail the test.
    const auto message_of = [&](std::uint32_t du, std::uint32_t dv) {
        try {
            (void)s.eval_derivative(0.5, 0.5, du, dv);
        } catch (const InternalFailure& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(message_of(0, 0), "eval_derivative: du + dv must be >= 1 (use eval_point for the (0, 0) order)");
    EXPECT_EQ(message_of(2, 1), "eval_derivative: order du=2, dv=1 is not supported (du + dv must be <= 2)");
    // In 32 bits 0xffffffff + 1 wraps to 0, so a plain sum of the orders would look like order
    // zero. The expected text proves that the large order is recognised and printed unchanged.
    EXPECT_EQ(message_of(0xffffffffu, 1),
              "eval_derivative: order du=4294967295, dv=1 is not supported (du + dv must be <= 2)");
    EXPECT_THROW((void)s.derivatives(0.5, 0.5, 3), InternalFailure);
}

TEST(BSplineSurfaceDerivatives, LinearDirections) {
    // Degree 1 in u: no second derivative in u without weights, one with them.
    const SurfaceCase& c = surface_catalogue()[1];
    const BSplineSurface poly = catalogue_surface(c, 2);
    // Without weights the surface is linear in u between knots, so suu is exactly zero, not merely
    // small.
    EXPECT_EQ(poly.eval_derivative(0.3, 0.4, 2, 0), (Vector3D{0, 0, 0}));
    const BSplineSurface rational = catalogue_surface({c.name, c.u, c.v, true}, 2);
    const SurfaceDerivatives d = rational.derivatives(0.3, 0.4, 2);
    // With weights the point is a quotient of two functions linear in u, and its second derivative
    // contains the slope of the denominator. It vanishes only in special cases, such as equal
    // weights.
    EXPECT_GT(magnitude(d.suu), 1e-6);
}

// The poles have x = -0.0, and adding negative zeros gives negative zero again, so the sign could
// survive into the point.
TEST(BSplineSurfaceDerivatives, PointOfFirstDerivativesHasNoNegativeZero) {
    auto s = BSplineSurface::make(1, 1, Grid{{{-0.0, 0, 0}, {-0.0, 1, 0}}, {{-0.0, 0, 0}, {-0.0, 1, 1}}}, k01, m22, k01,
                                  m22, false, false);
    ASSERT_TRUE(s.has_value());
    const SurfaceD1 d = s->eval_d1(0.0, 0.0);
    // Negative zero compares equal to 0.0, so an equality check would miss it; the sign bit has to
    // be read.
    EXPECT_FALSE(std::signbit(d.point.x));
}

TEST(BSplineSurfaceEval, EvaluationAllocatesNothing) {
    std::vector<BSplineSurface> surfaces;
    // Surfaces are built ahead of the measurement, because creating them allocates.
    for (const SurfaceCase& c : surface_catalogue()) surfaces.push_back(catalogue_surface(c, 31));
    double sink = 0.0;
    // Nothing between this reading and the final one may allocate besides the evaluation calls, so
    // keep assertions and temporary containers out of the loop.
    const long before = allocations_so_far();
    for (const BSplineSurface& s : surfaces) {
        for (int k = 0; k < 5; ++k) {
            const double u = 0.1 * k;
            const double v = 0.17 * k;
            sink += s.eval_point(u, v).x;
            sink += s.eval_d1(u, v).su.y;
            sink += s.eval_derivative(u, v, 1, 1).z;
            sink += s.derivatives(u, v, 2).svv.x;
        }
    }
    EXPECT_EQ(allocations_so_far() - before, 0);
    // Reads the accumulated sum, which gives the evaluation results a use and keeps the calls from
    // being discarded.
    EXPECT_FALSE(std::isinf(sink));
}

// ---------------------------------------------------------------- Surface variant

TEST(BSplineSurfaceVariant, DispatchesToTheSurfaceItHolds) {
    // Periodic in u (period 3), open degree 2 in v with knots 0..5 (domain [2, 3]).
    auto s = BSplineSurface::make(1, 2, grid_of(3, 4), Weights{{1, 2, 1, 1}, {1, 1, 3, 1}, {2, 1, 1, 1}}, {0, 1, 2, 3},
                                  {1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1, 1}, true, false);
    ASSERT_TRUE(s.has_value());
    const Surface any(*s);
    // Alternatives are numbered from 0, so this fixes the B-spline surface as the sixth one.
    // Reordering the variant breaks this test.
    ASSERT_EQ(any.variant().index(), 5u);
    // Guards the dereferences of get_if below, which yields a null pointer when the variant holds
    // another type.
    ASSERT_NE(any.get_if<BSplineSurface>(), nullptr);
    EXPECT_TRUE(*any.get_if<BSplineSurface>() == *s);
    EXPECT_EQ(any.u_bounds(), (Domain{0, 3}));
    EXPECT_EQ(any.u_period(), 3.0);
    // Seven simple knots from 0 to 6 at degree 2 give 7 - 2 - 1 = 4 columns, and the domain runs
    // from flat knot 2 to flat knot 4.
    EXPECT_EQ(any.v_bounds(), (Domain{2, 4}));
    EXPECT_EQ(any.v_period(), std::nullopt);
    const Tolerance tol{};
    Random rng(17);
    for (int k = 0; k < 20; ++k) {
        // Parameters reach past the domain on both sides, so the wrapping in u and the clamping in
        // v are exercised through the wrapper as well.
        const double u = rng.uniform(-1, 4);
        const double v = rng.uniform(1.5, 4.5);
        // No tolerance is needed: the wrapper should run the same evaluation on an equal surface,
        // so the results must agree bit for bit or at least compare equal.
        EXPECT_EQ(any.eval_point(u, v), s->eval_point(u, v));
        const SurfaceD1 d1 = any.eval_d1(u, v);
        // The first-order pass serves as the direct counterpart of eval_d1, whose derivatives must
        // equal it exactly.
        const SurfaceDerivatives d = s->derivatives(u, v, 1);
        EXPECT_EQ(d1.su, d.su);
        EXPECT_EQ(d1.sv, d.sv);
        const Point3D p{rng.uniform(-1, 3), rng.uniform(-1, 4), rng.uniform(-2, 8)};
        EXPECT_EQ(any.project_point(p, tol), s->project_point(p, tol));
        EXPECT_EQ(any.contains(p, tol), s->contains(p, tol));
    }
    const std::vector<SurfaceParameters> uvs{{0.5, 2.5}, {2.9, 3.1}};
    EXPECT_EQ(any.eval_points(uvs), s->eval_points(uvs));
}

// The patch tree is built on the first call of patch_tree, even on a const surface, and is then
// kept. Copying must take along a finished tree but must not trigger building one.
TEST(BSplineSurfaceVariant, CopyCarriesTheTreeOnlyWhenBuilt) {
    const BSplineSurface s = catalogue_surface(surface_catalogue()[4], 7);
    // This copy has to be made before s builds its tree; otherwise it would carry the tree and the
    // allocation expected next would not happen.
    const Surface without_tree(s);
    EXPECT_TRUE(allocates([&] { (void)without_tree.get_if<BSplineSurface>()->patch_tree(); }));
    (void)s.patch_tree();
    const Surface with_tree(s);
    // The copy was taken after s had built its tree, so asking for it here finds it ready.
    EXPECT_FALSE(allocates([&] { (void)with_tree.get_if<BSplineSurface>()->patch_tree(); }));
    EXPECT_TRUE(with_tree == Surface(s));
}

}  // namespace
}  // namespace tavrilon
