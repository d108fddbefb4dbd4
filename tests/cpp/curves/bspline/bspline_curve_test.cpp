/*
 * Checks BSplineCurve3D from the validation in make through points, derivatives, copies and
 * transformation. Two small curves, a degree 1 polyline and a rational quarter circle, give
 * answers that can be worked out by hand, while a shared catalogue of curves feeds the
 * parameterised tests. Catalogue results are first held to a separate reference evaluator within
 * tolerances, then to a written-out basis combination with exact equality. Batch evaluation must
 * match single evaluation bit for bit, so reordering floating-point operations in the evaluator
 * can fail tests here even when the geometry is still right.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "allocation_count.hpp"
#include "bspline_test_support.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "param_name.hpp"
#include "values/internal_failure.hpp"
#include "values/transform.hpp"

namespace tavrilon {
namespace {

using testing_support::kInf;
using testing_support::kNaN;
using testing_support::near;
using testing_support::ParamName;
using testing_support::catalogue_curve;
using testing_support::CatalogueCase;
using E = BSplineConstructionError;

// The cosine of 45 degrees: the middle weight that makes a quadratic with a right-angled control
// polygon an exact quarter circle, and also both coordinates of the arc's midpoint.
const double kHalfSqrt2 = std::sqrt(2.0) / 2.0;

// Flat knots are 0, 0, 1, 2, 2, so 5 - 1 - 1 = 3 poles and one unit of parameter per segment. The
// result of make is dereferenced unchecked, so the data here must stay valid.
BSplineCurve3D polyline() {
    return *BSplineCurve3D::make(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2}, {2, 1, 2}, false);
}

// The middle pole is where the end tangents meet. Both knots have multiplicity 3, so there is a
// single span and the curve starts at (1, 0, 0) and ends at (0, 1, 0).
BSplineCurve3D quarter_circle() {
    return *BSplineCurve3D::make(2, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, kHalfSqrt2, 1}, {0, 1}, {3, 3}, false);
}

// ---- construction ----

struct BuildCase {
    std::string name;
    // GoogleTest finds this friend by argument-dependent lookup and prints the case name in place
    // of the raw bytes of the struct.
    friend void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }
    std::size_t degree;
    std::vector<Point3D> poles;
    // Empty means a non-rational curve, which is not the same as a list of ones.
    std::optional<std::vector<double>> weights;
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    bool periodic;
    // Empty means that make must accept the input.
    std::optional<E> error;
};

class CurveBuild : public ::testing::TestWithParam<BuildCase> {};

// Each row goes through make once. The expected error is compared by value, so a row with two
// defects also pins down which check runs first.
TEST_P(CurveBuild, ChecksInOrder) {
    const BuildCase& c = GetParam();
    const auto curve = BSplineCurve3D::make(c.degree, c.poles, c.weights, c.knots, c.mults, c.periodic);
    // An accepted curve ends the test here, because the checks below read an error that a
    // successful result does not hold.
    if (!c.error) {
        ASSERT_TRUE(curve.has_value()) << message(curve.error());
        return;
    }
    ASSERT_FALSE(curve.has_value());
    EXPECT_EQ(curve.error(), *c.error) << message(curve.error());
}

// These are also the poles of polyline(); the tests that compare curves built from kThree with
// polyline() need the two lists to stay equal.
const std::vector<Point3D> kThree{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
// One pole more than a quadratic with flat knots 0, 0, 0, 1, 1, 1 can take, since 6 - 2 - 1 = 3.
const std::vector<Point3D> kFour{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Rows with two defects fix the order: two weights for three poles are reported before degree 0,
// and a negative weight before decreasing knots. In zero_multiplicity the sum 3 + 0 + 3 does match
// three poles, so only the zero can cause the refusal. In empty_domain the flat knots are 0, 0, 1,
// 1, 2, 2 and a quadratic's domain would run from 1 to 1. NaN and infinite weights and NaN poles
// are accepted on purpose, and NonFiniteInputsPropagate depends on that.
INSTANTIATE_TEST_SUITE_P(
    Table, CurveBuild,
    ::testing::Values(
        BuildCase{"weight_count_before_degree",
                  0,
                  kThree,
                  std::vector<double>{1, 1},
                  {0, 1},
                  {1, 1},
                  false,
                  E::WeightCountMismatch},
        BuildCase{"zero_weight", 2, kThree, std::vector<double>{1, 0, 1}, {0, 1}, {3, 3}, false, E::NonPositiveWeight},
        BuildCase{"negative_weight_before_knots",
                  2,
                  kThree,
                  std::vector<double>{1, -2, 1},
                  {1, 0},
                  {3, 3},
                  false,
                  E::NonPositiveWeight},
        BuildCase{
            "nan_weight_accepted", 2, kThree, std::vector<double>{1, kNaN, 1}, {0, 1}, {3, 3}, false, std::nullopt},
        BuildCase{"infinite_weight_accepted",
                  2,
                  kThree,
                  std::vector<double>{1, kInf, 1},
                  {0, 1},
                  {3, 3},
                  false,
                  std::nullopt},
        BuildCase{"nan_pole_accepted",
                  2,
                  {{0, 0, 0}, {kNaN, 0, 0}, {1, 1, 0}},
                  std::nullopt,
                  {0, 1},
                  {3, 3},
                  false,
                  std::nullopt},
        BuildCase{"degree_0", 0, kThree, std::nullopt, {0, 1}, {1, 1}, false, E::DegreeOutOfRange},
        BuildCase{"degree_26", 26, kThree, std::nullopt, {0, 1}, {1, 1}, false, E::DegreeOutOfRange},
        BuildCase{"knot_lists_differ", 2, kThree, std::nullopt, {0, 1, 2}, {3, 3}, false, E::TooFewKnots},
        BuildCase{"knots_decrease", 2, kThree, std::nullopt, {1, 0}, {3, 3}, false, E::KnotsNotIncreasing},
        BuildCase{"multiplicity_too_large", 2, kThree, std::nullopt, {0, 1}, {4, 3}, false, E::MultiplicityTooLarge},
        BuildCase{"periodic_ends_differ", 2, kThree, std::nullopt, {0, 1, 2}, {1, 2, 2}, true, E::PeriodicEndsDiffer},
        BuildCase{"too_many_poles", 2, kFour, std::nullopt, {0, 1}, {3, 3}, false, E::PoleCountMismatch},
        BuildCase{
            "one_pole_no_span", 2, {{0, 0, 0}}, std::nullopt, {0, 1, 2, 3}, {1, 1, 1, 1}, false, E::PoleCountMismatch},
        BuildCase{"zero_multiplicity", 2, kThree, std::nullopt, {0, 0.5, 1}, {3, 0, 3}, false, E::PoleCountMismatch},
        BuildCase{"empty_domain", 2, kThree, std::nullopt, {0, 1, 2}, {2, 2, 2}, false, E::TooFewKnots},
        BuildCase{"periodic_accepted", 2, kThree, std::nullopt, {0, 1, 2, 3}, {1, 1, 1, 1}, true, std::nullopt}),
    ParamName{});

TEST(BSplineCurve, Accessors) {
    const BSplineCurve3D c = quarter_circle();
    EXPECT_EQ(c.degree(), 2u);
    EXPECT_EQ(c.pole_count(), 3u);
    EXPECT_TRUE(c.is_rational());
    EXPECT_FALSE(c.is_periodic());
    EXPECT_EQ(c.bounds(), (Domain{0, 1}));
    EXPECT_EQ(std::vector<double>(c.knots().begin(), c.knots().end()), (std::vector<double>{0, 1}));
    EXPECT_EQ(std::vector<std::uint32_t>(c.multiplicities().begin(), c.multiplicities().end()),
              (std::vector<std::uint32_t>{3, 3}));
    // Each knot is repeated by its multiplicity, 3 + 3 = 6, which equals poles + degree + 1.
    EXPECT_EQ(c.flat_knots().size(), 6u);
    EXPECT_EQ(std::vector<double>(c.weights()->begin(), c.weights()->end()), (std::vector<double>{1, kHalfSqrt2, 1}));
    EXPECT_FALSE(polyline().is_rational());
    // For a periodic curve the first and last knots are the same place on the loop, so
    // multiplicities 1, 1, 1, 1 give three poles and the domain is the whole knot range.
    const auto periodic = BSplineCurve3D::make(2, kThree, {0, 1, 2, 3}, {1, 1, 1, 1}, true);
    EXPECT_EQ(periodic->bounds(), (Domain{0, 3}));
}

// ---- evaluation edge cases ----

struct PointCase {
    std::string name;
    friend void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }
    double u;
    // Compared with exact equality, so use parameters and coordinates that binary floating point
    // represents exactly.
    Point3D expected;
};

class PolylinePoints : public ::testing::TestWithParam<PointCase> {};

// No tolerance is needed: at u = 1.5 the basis values are 0.5 and 0.5, which give (1, 0.5, 0)
// without rounding.
TEST_P(PolylinePoints, Exact) { EXPECT_EQ(polyline().eval_point(GetParam().u), GetParam().expected); }

// Parameters outside an open curve's domain are clamped, not extrapolated: -3 gives the first pole
// and 9 the last.
INSTANTIATE_TEST_SUITE_P(Table, PolylinePoints,
                         ::testing::Values(PointCase{"first_segment", 0.5, {0.5, 0, 0}},
                                           PointCase{"interior_knot", 1.0, {1, 0, 0}},
                                           PointCase{"second_segment", 1.5, {1, 0.5, 0}},
                                           PointCase{"below_domain", -3.0, {0, 0, 0}},
                                           PointCase{"above_domain", 9.0, {1, 1, 0}}),
                         ParamName{});

TEST(BSplineCurve, QuarterCircleLiesOnTheUnitCircle) {
    const BSplineCurve3D c = quarter_circle();
    for (int i = 0; i <= 100; ++i) {
        const Point3D p = c.eval_point(i / 100.0);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-15);
        // Every pole has z = 0, so the weighted sum and its quotient are exactly zero and need no
        // tolerance.
        EXPECT_EQ(p.z, 0.0);
    }
    // The basis values at 0.5 are 1/4, 1/2, 1/4, so x = (0.25 + 0.3536) / (0.5 + 0.3536) = 0.7071,
    // and y is the same by symmetry.
    EXPECT_TRUE(near(c.eval_point(0.5), Point3D{kHalfSqrt2, kHalfSqrt2, 0}, 1e-15));
}

TEST(BSplineCurve, NonFiniteInputsPropagate) {
    // Flat knots 0, 0, 0, 1, 2, 2, 2 give 7 - 2 - 1 = 4 poles. The third basis function spans flat
    // knots 2 to 5, that is from 0 to 2, so its weight enters both spans.
    const auto c = BSplineCurve3D::make(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, {1, 1, kNaN, 1}, {0, 1, 2},
                                        {3, 1, 3}, false);
    ASSERT_TRUE(c.has_value());
    // The NaN weight supports both spans.
    EXPECT_TRUE(std::isnan(c->eval_point(0.2).x));
    EXPECT_TRUE(std::isnan(c->eval_point(1.7).y));

    // Clamping to the domain must not turn a NaN parameter into one of the end points.
    const Point3D at_nan = polyline().eval_point(kNaN);
    EXPECT_TRUE(std::isnan(at_nan.x) && std::isnan(at_nan.y) && std::isnan(at_nan.z));

    // A periodic curve has no point at NaN or an infinity either, and the
    // derivatives and runs of parameters agree.
    const auto periodic = BSplineCurve3D::make(2, kThree, {0, 1, 2, 3}, {1, 1, 1, 1}, true);
    // Infinity is tested on the periodic curve because it cannot be reduced by whole periods; on
    // an open curve it would have an end to clamp to.
    for (const double u : {kNaN, kInf, -kInf}) {
        const Point3D p = periodic->eval_point(u);
        EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y) && std::isnan(p.z)) << u;
        EXPECT_TRUE(std::isnan(periodic->eval_derivative(u, 1).x)) << u;
        EXPECT_TRUE(std::isnan(periodic->eval_derivative(u, 2).y)) << u;
        // The bad parameter sits between two good ones, so a walk that carried its span over from
        // u would spoil the last point.
        const std::vector<double> run{0.5, u, 1.5};
        const std::vector<Point3D> points = periodic->eval_points(run);
        EXPECT_EQ(points[0], periodic->eval_point(0.5));
        EXPECT_TRUE(std::isnan(points[1].x)) << u;
        EXPECT_EQ(points[2], periodic->eval_point(1.5));
    }
    // The period is 3, so parameter 3 wraps to 0 and parameter 4 to 1.
    EXPECT_TRUE(near(periodic->eval_point(3.0), periodic->eval_point(0.0), 1e-15));
    EXPECT_TRUE(near(periodic->eval_point(4.0), periodic->eval_point(1.0), 1e-15));
}

TEST(BSplineCurve, PolylineDerivatives) {
    const BSplineCurve3D c = polyline();
    // The slope of a segment is the pole difference over the knot difference, here ((1, 0, 0) -
    // (0, 0, 0)) / (1 - 0).
    EXPECT_EQ(c.eval_derivative(0.5, 1), (Vector3D{1, 0, 0}));
    // A degree 1 curve has no second derivative within a span; the request is still valid and
    // gives zero.
    EXPECT_EQ(c.eval_derivative(0.5, 2), (Vector3D{0, 0, 0}));
    EXPECT_EQ(c.eval_derivative(1.5, 1), (Vector3D{0, 1, 0}));
    EXPECT_THROW(c.eval_derivative(0.5, 0), InternalFailure);
    // The try block is needed to read the message. If order 3 returned normally, no handler would
    // run, so ADD_FAILURE reports that case.
    try {
        c.eval_derivative(0.5, 3);
        ADD_FAILURE() << "order 3 accepted";
    } catch (const InternalFailure& e) {
        EXPECT_STREQ(e.what(),
                     "eval_derivative: order 3 is not supported (only first and second derivatives are supported)");
    }
    // This block needs no ADD_FAILURE, because the EXPECT_THROW above already demands that order 0
    // throws.
    try {
        c.eval_derivative(0.5, 0);
    } catch (const InternalFailure& e) {
        EXPECT_STREQ(e.what(), "eval_derivative: order must be >= 1 (use eval_point for order 0)");
    }
}

TEST(BSplineCurve, EvalPoints) {
    const BSplineCurve3D c = polyline();
    // An empty run is valid input and gives an empty result.
    EXPECT_TRUE(c.eval_points({}).empty());
    // Descending on purpose: results must come back in the order of the input, not of the knots.
    const std::vector<double> us{1.5, 0.5};
    EXPECT_EQ(c.eval_points(us), (std::vector<Point3D>{{1, 0.5, 0}, {0.5, 0, 0}}));
}

// The basis buffer size is a template argument that should affect storage only, so the jets are
// compared exactly, with no tolerance.
TEST(BSplineCurve, BothBufferSizesGiveTheSameDerivatives) {
    // Degree 5 needs 6 basis values per span, and both buffer sizes must hold them. The
    // multiplicities add up to 15, which gives 15 - 5 - 1 = 9 poles.
    const CatalogueCase c{"c", 5, {0, 0.5, 1.5, 2}, {6, 2, 1, 6}, false, true};
    const BSplineCurve3D curve = catalogue_curve(c, 8);
    // The dereference relies on the case being rational, its last field; a non-rational curve has
    // no weights to point at.
    const std::span<const double> w(*curve.weights());
    // Covers both domain ends, the double knot at 0.5 and points inside spans.
    for (double u : {0.0, 0.25, 0.5, 1.2, 2.0}) {
        const CurveJet small = derivatives_sized<SMALL_BASIS, 2>(curve.knot_vector(), curve.poles(), w, u);
        const CurveJet large = derivatives_sized<LARGE_BASIS, 2>(curve.knot_vector(), curve.poles(), w, u);
        EXPECT_EQ(small.point, large.point);
        EXPECT_EQ(small.first, large.first);
        EXPECT_EQ(small.second, large.second);
    }
}

TEST(BSplineCurve, FromValidatedParts) {
    // The distinct knots, multiplicities and flat knots are passed separately and must agree: 0,
    // 1, 2 taken 2, 1, 2 times is 0, 0, 1, 2, 2.
    const BSplineCurve3D c = BSplineCurve3D::from_parts(
        KnotVector::from_validated(1, {0, 1, 2}, {2, 1, 2}, {0, 0, 1, 2, 2}, false), kThree, std::nullopt);
    EXPECT_TRUE(c == polyline());
    // The distinct knots were handed over with the flat ones, so reading them must not build them
    // again.
    EXPECT_FALSE(allocates([&] { (void)c.knot_vector().knots(); }));
    // Neither the comparison nor the access to the knots may build the span tree as a side effect.
    EXPECT_FALSE(c.has_span_tree());
}

TEST(BSplineCurve, FromParts) {
    const BSplineCurve3D c = BSplineCurve3D::from_parts(KnotVector::bezier(2, 0.0, 1.0), kThree, std::nullopt);
    // With basis values 1/4, 1/2, 1/4, x = 0.5 * 1 + 0.25 * 1 = 0.75 and y = 0.25 * 1.
    EXPECT_EQ(c.eval_point(0.5), (Point3D{0.75, 0.25, 0}));
    // Mismatched counts throw here, whereas make returns an error value: from_parts treats them as
    // a broken precondition of its caller.
    EXPECT_THROW(BSplineCurve3D::from_parts(KnotVector::bezier(2, 0.0, 1.0), kFour, std::nullopt), InternalFailure);
    EXPECT_THROW(BSplineCurve3D::from_parts(KnotVector::bezier(2, 0.0, 1.0), kThree, std::vector<double>{1, 1}),
                 InternalFailure);
}

// ---- copies, equality, transformation ----

TEST(BSplineCurve, EqualityAndCopies) {
    const BSplineCurve3D a = polyline();
    const BSplineCurve3D b = polyline();
    (void)a.span_tree();
    // Only a has its span tree built, so equality must ignore that cached state.
    EXPECT_TRUE(a == b);
    const BSplineCurve3D copy = a;
    // A copy keeps a tree that already exists, but copying a curve without one does not build it.
    EXPECT_TRUE(copy.has_span_tree());
    EXPECT_FALSE(BSplineCurve3D(b).has_span_tree());

    // Weights of one describe the same shape, yet a rational curve never equals a non-rational
    // one.
    const auto ones = BSplineCurve3D::make(1, kThree, {1, 1, 1}, {0, 1, 2}, {2, 1, 2}, false);
    EXPECT_FALSE(*ones == a);
    // Poles compare as floating-point numbers, so a curve holding a NaN is not even equal to
    // itself.
    const auto nan_pole = BSplineCurve3D::make(1, {{kNaN, 0, 0}, {1, 0, 0}}, {0, 1}, {2, 2}, false);
    EXPECT_FALSE(*nan_pole == *nan_pole);

    const BSplineCurve3D moved = a.transformed(Transform::identity());
    EXPECT_TRUE(moved == a);
    // The tree is dropped even for the identity, since transformed makes a new curve whose poles
    // could have moved.
    EXPECT_FALSE(moved.has_span_tree());
    const BSplineCurve3D shifted = a.transformed(Transform::translation({0, 0, 2}));
    EXPECT_EQ(shifted.eval_point(0.5), (Point3D{0.5, 0, 2}));
}

// ---- the oracle: an independent de Boor evaluator ----

class Catalogue : public ::testing::TestWithParam<CatalogueCase> {};
class PeriodicCatalogue : public ::testing::TestWithParam<CatalogueCase> {};

// The repetition test only makes sense for closed curves, so the open cases are filtered out
// before the suite is instantiated.
std::vector<CatalogueCase> periodic_cases() {
    std::vector<CatalogueCase> out;
    for (const CatalogueCase& c : testing_support::catalogue()) {
        if (c.periodic) out.push_back(c);
    }
    return out;
}

// Points and both derivatives against the textbook evaluator, at random
// parameters, every break and the domain ends.
TEST_P(Catalogue, AgreesWithDeBoor) {
    const BSplineCurve3D curve = catalogue_curve(GetParam(), 2024);
    const Domain d = curve.bounds();
    testing_support::Random rng(99);
    std::vector<double> us = curve.knot_vector().breaks();
    // The breaks are already in the list; random parameters alone would practically never land on
    // a knot, where the choice of span matters.
    for (int i = 0; i < 150; ++i) us.push_back(rng.uniform(d.start, d.end));
    // Derivatives grow with the degree over short spans: compare relative to
    // the size of each quantity.
    for (double u : us) {
        const testing_support::Reference r = testing_support::reference_derivatives(curve, u);
        const Point3D p = curve.eval_point(u);
        const CurveJet d1 = curve.derivatives(u, 1);
        const CurveJet d2 = curve.derivatives(u, 2);
        // The 1.0 keeps the bound usable when the reference is near zero. The factor loosens by
        // ten for each derivative: a first derivative of size 1000 may differ by about 1e-8.
        const double sp = 1e-12 * (1.0 + magnitude(r.point - Point3D{}));
        const double s1 = 1e-11 * (1.0 + magnitude(r.first));
        const double s2 = 1e-10 * (1.0 + magnitude(r.second));
        EXPECT_TRUE(near(p, r.point, sp)) << "u = " << u;
        EXPECT_TRUE(near(d2.point, r.point, sp)) << "u = " << u;
        EXPECT_TRUE(near(d1.first, r.first, s1)) << "u = " << u;
        // Asking for order 1 must leave the second derivative at zero, not hold a stale value.
        EXPECT_EQ(d1.second, (Vector3D{}));
        // Exact on purpose: asking for more derivatives must not change the lower ones.
        EXPECT_EQ(d1.first, d2.first);
        EXPECT_TRUE(near(d2.second, r.second, s2)) << "u = " << u;
        EXPECT_EQ(curve.eval_derivative(u, 1), d1.first);
        EXPECT_EQ(curve.eval_derivative(u, 2), d2.second);
    }
}

// A periodic curve repeats itself one period on either side.
TEST_P(PeriodicCatalogue, RepeatsEveryPeriod) {
    const BSplineCurve3D curve = catalogue_curve(GetParam(), 5);
    const Domain d = curve.bounds();
    const double period = d.end - d.start;
    testing_support::Random rng(3);
    for (int i = 0; i < 50; ++i) {
        const double u = rng.uniform(d.start, d.end);
        // Near and not equal, because adding a period rounds u before the curve wraps it back.
        EXPECT_TRUE(near(curve.eval_point(u + period), curve.eval_point(u), 1e-12));
        EXPECT_TRUE(near(curve.eval_point(u - 2 * period), curve.eval_point(u), 1e-12));
    }
    // The end of the domain is the start of the next period, so the loop must close.
    EXPECT_TRUE(near(curve.eval_point(d.end), curve.eval_point(d.start), 1e-12));
}

// Points are the basis values combined with the poles in pole order, a
// rational point as (sum c_k P_k) * (1 / sum c_k); derivatives follow the
// quotient rule with the reciprocal of W formed once. Every path gives exactly
// these bits.
template <std::size_t N>
void expect_combination_bits(const BSplineCurve3D& curve, double u) {
    // values[d][k] is the d-th derivative of the k-th basis function that is nonzero at u, and
    // first is the pole it belongs to. N must exceed the degree, since p + 1 values are read.
    const Window<N> w = curve.knot_vector().window<N>(2, u);
    const std::size_t p = curve.degree();
    const auto poles = curve.poles();
    const auto& weights = curve.weights();
    const std::size_t n = poles.size();
    double x = 0, y = 0, z = 0, sw = 0;
    Vector3D a{}, a1{}, a2{};
    double w0 = 0, w1 = 0, w2 = 0;
    for (std::size_t k = 0; k <= p; ++k) {
        // Near the seam the window runs past the last pole and wraps: with n = 3, first = 2 and k
        // = 1 the pole is 0. An open curve's window stays within the list.
        const std::size_t i = curve.is_periodic() ? (w.first + k) % n : w.first + k;
        const Point3D& q = poles[i];
        const double wk = weights ? (*weights)[i] : 1.0;
        const double ck = weights ? w.values[0][k] * wk : w.values[0][k];
        // The first product is assigned, not added to 0.0, because 0.0 + -0.0 is +0.0 and would
        // lose the sign of a zero.
        if (k == 0) {
            x = ck * q.x, y = ck * q.y, z = ck * q.z, sw = ck;
        } else {
            x += ck * q.x, y += ck * q.y, z += ck * q.z, sw += ck;
        }
        const Vector3D v{q.x, q.y, q.z};
        a = a + (w.values[0][k] * wk) * v;
        a1 = a1 + (w.values[1][k] * wk) * v;
        a2 = a2 + (w.values[2][k] * wk) * v;
        w0 += w.values[0][k] * wk;
        w1 += w.values[1][k] * wk;
        w2 += w.values[2][k] * wk;
    }
    Point3D point{x, y, z};
    Vector3D first = a1;
    Vector3D second = a2;
    if (weights) {
        // Multiplying by a reciprocal rounds differently from three divisions, so this form is
        // part of the expected bits.
        const double r = 1.0 / sw;
        point = {x * r, y * r, z * r};
        const double rw = 1.0 / w0;
        // With C = A / W, the first derivative is (A' - C W') / W and the second (A'' - 2 C' W' -
        // C W'') / W. The grouping of the operations matters as much as the formula.
        first = (a1 - (a * rw) * w1) * rw;
        second = ((a2 - first * (w1 + w1)) - (a * rw) * w2) * rw;
    }
    EXPECT_EQ(curve.eval_point(u), point) << "u = " << u;
    EXPECT_EQ(curve.eval_derivative(u, 1), first) << "u = " << u;
    EXPECT_EQ(curve.eval_derivative(u, 2), second) << "u = " << u;
}

TEST_P(Catalogue, CombinesInPoleOrderToTheBit) {
    const BSplineCurve3D curve = catalogue_curve(GetParam(), 31);
    const Domain d = curve.bounds();
    testing_support::Random rng(5);
    std::vector<double> us = curve.knot_vector().breaks();
    // Reaches one unit beyond each end, so that clamped and wrapped parameters are held to the
    // same bits.
    for (int i = 0; i < 60; ++i) us.push_back(rng.uniform(d.start - 1.0, d.end + 1.0));
    for (double u : us) {
        // A degree p needs p + 1 basis values, so the small buffer serves only while p is less
        // than its size.
        if (curve.degree() < SMALL_BASIS) {
            expect_combination_bits<SMALL_BASIS>(curve, u);
        } else {
            expect_combination_bits<LARGE_BASIS>(curve, u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Catalogue, ::testing::ValuesIn(testing_support::catalogue()), ParamName{});
INSTANTIATE_TEST_SUITE_P(Table, PeriodicCatalogue, ::testing::ValuesIn(periodic_cases()), ParamName{});

// The straight-line evaluation of open degrees 1 to 3 gives the bits of the
// general triangle followed by the combination in pole order.
TEST(BSplineCurve, StraightLinePathsMatchTheTriangleBitForBit) {
    testing_support::Random rng(17);
    for (std::size_t p = 1; p <= 3; ++p) {
        for (bool rational : {false, true}) {
            // The last knot has multiplicity p and not p + 1, so the end is unclamped. For p = 2
            // the flat knots are 0, 0, 0, 0.3, 1, 1.7, 2.5, 4, 4, giving 6 poles and a domain that
            // ends at flat knot 6, which is 2.5.
            const CatalogueCase c{"c",
                                  p,
                                  {0, 0.3, 1, 1.7, 2.5, 4},
                                  {static_cast<std::uint32_t>(p + 1), 1, 1, 1, 1, static_cast<std::uint32_t>(p)},
                                  false,
                                  rational};
            const BSplineCurve3D curve = catalogue_curve(c, 100 + p);
            const auto poles = curve.poles();
            for (int i = 0; i < 200; ++i) {
                // The first six rounds hit the knots themselves; the rest are random and reach
                // past both ends of the knot range.
                const double u = i < 6 ? c.knots[i] : rng.uniform(-0.5, 4.5);
                const Window<SMALL_BASIS> w = curve.knot_vector().window<SMALL_BASIS>(0, u);
                Point3D expected;
                double x = 0, y = 0, z = 0, sw = 0;
                for (std::size_t k = 0; k <= p; ++k) {
                    const Point3D& q = poles[w.first + k];
                    const double ck = rational ? w.values[0][k] * (*curve.weights())[w.first + k] : w.values[0][k];
                    if (k == 0) {
                        x = ck * q.x, y = ck * q.y, z = ck * q.z, sw = ck;
                    } else {
                        x += ck * q.x, y += ck * q.y, z += ck * q.z, sw += ck;
                    }
                }
                if (rational) {
                    const double r = 1.0 / sw;
                    expected = {x * r, y * r, z * r};
                } else {
                    expected = {x, y, z};
                }
                EXPECT_EQ(curve.eval_point(u), expected) << "degree " << p << " u = " << u;
            }
        }
    }
}

// eval_points walks the spans.

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

::testing::AssertionResult same_bits(const Point3D& a, const Point3D& b) {
    // Comparing with == would treat 0.0 and -0.0 as equal and a NaN as different from itself;
    // comparing bits settles both cases.
    if (same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " and " << b << " differ in their bits";
}

class EvalPointsWalk : public ::testing::TestWithParam<CatalogueCase> {};

// Every point of eval_points has the bits of eval_point at the same parameter
// (and every derivative of eval_derivatives those of eval_derivative),
// whatever the order of the parameters: ascending (with repeats, every knot,
// both sides of the domain), descending, unsorted, and with non-finite values.
TEST_P(EvalPointsWalk, SameBitsAsEvalPoint) {
    const BSplineCurve3D curve = catalogue_curve(GetParam(), 77);
    const Domain d = curve.bounds();
    const double width = d.end - d.start;
    testing_support::Random rng(4);

    std::vector<double> ascending;
    // Each knot comes with its nearest double on either side, where an off-by-one span would show.
    // Using flat knots repeats parameters wherever a multiplicity exceeds 1.
    for (double k : curve.flat_knots()) {
        ascending.push_back(k);
        ascending.push_back(std::nextafter(k, -kInf));
        ascending.push_back(std::nextafter(k, kInf));
    }
    for (int i = 0; i < 300; ++i) ascending.push_back(rng.uniform(d.start - 0.3 * width, d.end + 0.3 * width));
    // Several widths away, so a periodic curve has to wrap by more than one period: for a domain
    // from 0 to 2 this is -5, and the next one 9.
    ascending.push_back(d.start - 2.5 * width);
    ascending.push_back(d.end + 3.5 * width);
    std::sort(ascending.begin(), ascending.end());
    ascending.push_back(ascending.back());  // a repeat
    // Sparse ascending steps that jump over many spans at once.
    std::vector<double> sparse{d.start, d.start + 0.9 * width, d.end};

    std::vector<double> descending(ascending.rbegin(), ascending.rend());
    std::vector<double> unsorted = ascending;
    std::shuffle(unsorted.begin(), unsorted.end(), rng.engine());
    std::vector<double> non_finite = ascending;
    // The offsets are valid because the list already holds more than 300 values.
    non_finite.insert(non_finite.begin() + 40, kNaN);
    non_finite.insert(non_finite.begin() + 90, kInf);
    non_finite.insert(non_finite.begin() + 120, -kInf);
    non_finite.push_back(kNaN);
    // A finite parameter after the NaN shows that the walk recovers at the end of a run as well.
    non_finite.push_back(d.end);

    for (const std::vector<double>* us : {&ascending, &sparse, &descending, &unsorted, &non_finite}) {
        const std::vector<Point3D> points = curve.eval_points(*us);
        // Must be fatal, since the loop below indexes points by the length of the input.
        ASSERT_EQ(points.size(), us->size());
        for (std::size_t i = 0; i < us->size(); ++i) {
            EXPECT_TRUE(same_bits(points[i], curve.eval_point((*us)[i]))) << "u = " << (*us)[i] << " at " << i;
        }
        // The derivatives likewise.
        for (std::uint32_t order : {1u, 2u}) {
            const std::vector<Vector3D> derivatives = curve.eval_derivatives(*us, order);
            ASSERT_EQ(derivatives.size(), us->size());
            for (std::size_t i = 0; i < us->size(); ++i) {
                const Vector3D one = curve.eval_derivative((*us)[i], order);
                // The vectors are rebuilt as points so that the bitwise comparison above can serve
                // for both.
                EXPECT_TRUE(same_bits({derivatives[i].x, derivatives[i].y, derivatives[i].z}, {one.x, one.y, one.z}))
                    << "order " << order << ", u = " << (*us)[i] << " at " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EvalPointsWalk, ::testing::ValuesIn(testing_support::catalogue()), ParamName{});

}  // namespace
}  // namespace tavrilon
