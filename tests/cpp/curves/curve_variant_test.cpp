/*
 * Checks that the curve variants pass evaluation and projection on to the curve they hold, and
 * that trimmed curves accept and restrict their ranges by fixed rules. The bit comparisons and the
 * shared placement constants feed a parametrised suite in which one case per elementary curve is
 * built, visited and compared with its held alternative. B-splines are tested apart, because they
 * refuse derivative orders above two and build a span tree on demand. The later tests pin the
 * order of range and segment errors, then the way extrema are shifted into a trimmed range and
 * sorted together with its ends.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "curves/curve_variant.hpp"
#include "curves/trimmed_curve_impl.hpp"
#include "param_name.hpp"
#include "test_support.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// Stricter than ==: 0.0 and -0.0 differ here, while a NaN matches a NaN of the same bit pattern. A
// wrapper that recomputed a result by another formula could pass a tolerance check but not this
// one.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
bool same_bits(Point3D a, Point3D b) { return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z); }
bool same_bits(Vector3D a, Vector3D b) { return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z); }
bool same_bits(Point2D a, Point2D b) { return same_bits(a.x, b.x) && same_bits(a.y, b.y); }
bool same_bits(Vector2D a, Vector2D b) { return same_bits(a.x, b.x) && same_bits(a.y, b.y); }

// kN is a unit vector, since 0.36 + 0.64 = 1, and has no x component, so it is perpendicular to
// kX. The conics below take the pair as their directions.
const Point3D kO{0.5, -1.0, 2.0};
const Vector3D kN{0.0, 0.6, 0.8};
const Vector3D kX{1.0, 0.0, 0.0};

Line3D line() { return *Line3D::make(kO, {1, 2, 2}); }
Circle3D circle() { return *Circle3D::make(kO, kN, 2.0); }
Ellipse3D ellipse() { return *Ellipse3D::make(kO, kN, kX, 3.0, 1.5); }
Parabola3D parabola() { return *Parabola3D::make(kO, kN, kX, 0.75); }
Hyperbola3D hyperbola() { return *Hyperbola3D::make(kO, kN, kX, 2.0, 1.0); }

// ---- Curve3D dispatch --------------------------------------------------------

struct Curve3DCase {
    std::string name;
    std::function<Curve3D()> make;
    // Position of the alternative in the Curve3D variant. ElementaryCurve has to use the same
    // position, as the round trip test compares its index with this field too.
    std::size_t index;
    Domain bounds;
    std::optional<double> period;
};

class Curve3DDispatch : public ::testing::TestWithParam<Curve3DCase> {};

// The visitor reaches the held curve: every operation gives the curve's own
// result to the bit.
template <class C>
void expect_same_as_curve(const Curve3D& v, const C& c) {
    const Tolerance tol;
    // The negative values lie outside the [0, 2π] bounds of the circle and ellipse, so evaluation
    // is compared beyond the bounds as well.
    const std::vector<double> ts{-2.5, -0.3, 0.0, 0.7, 1.9, 4.0};
    for (double t : ts) {
        EXPECT_TRUE(same_bits(v.eval_point(t), c.eval_point(t))) << t;
        // The derivatives of sine and cosine repeat after four orders, so order 5 goes one step
        // past a full cycle. A B-spline could not go through this loop, because order 3 makes it
        // throw.
        for (std::uint32_t order = 1; order <= 5; ++order) {
            EXPECT_TRUE(same_bits(v.eval_derivative(t, order), c.eval_derivative(t, order))) << t << " " << order;
        }
    }
    const std::vector<Point3D> a = v.eval_points(ts);
    const std::vector<Point3D> b = c.eval_points(ts);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(same_bits(a[i], b[i]));
    // The jet is the curve's own point and derivatives, the second one zero
    // when not asked for.
    for (double t : ts) {
        for (std::uint32_t order : {1u, 2u}) {
            const CurveJet j = v.derivatives(t, order);
            EXPECT_TRUE(same_bits(j.point, c.eval_point(t))) << t;
            EXPECT_TRUE(same_bits(j.first, c.eval_derivative(t, 1))) << t;
            EXPECT_TRUE(same_bits(j.second, order == 2 ? c.eval_derivative(t, 2) : Vector3D{})) << t << " " << order;
        }
    }
    Random rng(7);
    std::vector<Point3D> points;
    for (int i = 0; i < 20; ++i) {
        const Point3D p = rng.point(4.0);
        EXPECT_EQ(v.extrema(p, tol), c.extrema(p, tol));
        EXPECT_EQ(v.project_point(p, tol), c.project_point(p, tol));
        points.push_back(p);
    }
    EXPECT_EQ(v.project_points(points, tol), c.project_points(points, tol));
}

TEST_P(Curve3DDispatch, AlternativeBoundsPeriodAndOperations) {
    const Curve3DCase& k = GetParam();
    const Curve3D v = k.make();
    EXPECT_EQ(v.variant().index(), k.index);
    const auto [lo, hi] = v.bounds();
    EXPECT_EQ(lo, k.bounds.start);
    EXPECT_EQ(hi, k.bounds.end);
    EXPECT_EQ(v.period(), k.period);
    // The generic lambda receives the concrete curve type, so the direct calls inside the helper
    // bypass the variant. It is compiled for every alternative, the B-spline included, although
    // the suite below creates only the five elementary kinds.
    std::visit([&](const auto& c) { expect_same_as_curve(v, c); }, v.variant());
}

TEST_P(Curve3DDispatch, NonFinitePointHasNoExtrema) {
    const Curve3D v = GetParam().make();
    for (const Point3D p : {Point3D{kNaN, 0, 0}, Point3D{0, kInf, 0}, Point3D{0, 0, -kInf}}) {
        EXPECT_TRUE(v.extrema(p, Tolerance{}).empty());
    }
}

TEST_P(Curve3DDispatch, OrderZeroIsAnInternalFailure) {
    const Curve3D v = GetParam().make();
    // A try block is used instead of EXPECT_THROW because the message is compared too. Reaching
    // the line after the call means nothing was thrown, and ADD_FAILURE reports it.
    try {
        (void)v.eval_derivative(1.0, 0);
        ADD_FAILURE() << "no failure";
    } catch (const InternalFailure& e) {
        EXPECT_STREQ(e.what(), "eval_derivative: order must be >= 1 (use eval_point for order 0)");
    }
}

TEST_P(Curve3DDispatch, ElementaryRoundTrip) {
    const Curve3D v = GetParam().make();
    const std::optional<ElementaryCurve> e = ElementaryCurve::from_curve(v);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->variant().index(), GetParam().index);
    EXPECT_EQ(e->to_curve(), v);
}

// The longest range accepted on a basis of period 2π, about 6.3e-12 longer than the period. The
// range cases use the literal, and TurnBoundIsTheSlackLiteral ties it to the product with
// PERIOD_SLACK.
constexpr double kTwoPiSlack = 6.28318530718587;

// The third field is the variant index, so reordering the alternatives of Curve3D means
// renumbering these rows. The open curves pair infinite bounds with no period, while the closed
// ones have a period equal to the length of their bounds.
INSTANTIATE_TEST_SUITE_P(
    Curves, Curve3DDispatch,
    ::testing::Values(Curve3DCase{"Line", [] { return Curve3D(line()); }, 0, {-kInf, kInf}, std::nullopt},
                      Curve3DCase{"Circle", [] { return Curve3D(circle()); }, 1, {0.0, kTwoPi}, kTwoPi},
                      Curve3DCase{"Ellipse", [] { return Curve3D(ellipse()); }, 2, {0.0, kTwoPi}, kTwoPi},
                      Curve3DCase{"Parabola", [] { return Curve3D(parabola()); }, 3, {-kInf, kInf}, std::nullopt},
                      Curve3DCase{"Hyperbola", [] { return Curve3D(hyperbola()); }, 4, {-kInf, kInf}, std::nullopt}),
    ParamName{});

TEST(Curve3DDerivatives, ThirdOrderOfLineAndParabolaIsZero) {
    for (const Curve3D& v : {Curve3D(line()), Curve3D(parabola())}) {
        EXPECT_EQ(v.eval_derivative(0.3, 3), (Vector3D{0, 0, 0}));
    }
}

// ---- Curve3D equality --------------------------------------------------------

TEST(Curve3DEquality, SameAlternativeAndEqualFields) {
    EXPECT_EQ(Curve3D(circle()), Curve3D(circle()));
    EXPECT_NE(Curve3D(line()), Curve3D(circle()));
    // A line and a circle never compare equal, even built on the same placement.
    EXPECT_NE(Curve3D(*Line3D::make(kO, kN)), Curve3D(*Circle3D::make(kO, kN, 0.0)));
    // A zero coordinate of either sign compares equal.
    const Curve3D plus(*Circle3D::make({0.0, 1.0, 0.0}, {0, 0, 1}, 1.0));
    // Only the sign bit of x differs from the circle above, which same_bits would report and ==
    // must not.
    const Curve3D minus(*Circle3D::make({-0.0, 1.0, 0.0}, {0, 0, 1}, 1.0));
    EXPECT_EQ(plus, minus);
    EXPECT_NE(Curve3D(*Circle3D::make(kO, kN, 1.0)), Curve3D(*Circle3D::make(kO, kN, 1.5)));
    EXPECT_NE(Curve3D(ellipse()), Curve3D(*Ellipse3D::make(kO, kN, kX, 3.0, 1.25)));
    // NaN is unequal to itself (from_frame takes the frame unchecked).
    const Frame3D nan_frame{{kNaN, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const Curve3D nan_circle(*Circle3D::from_frame(nan_frame, 1.0));
    // Comparing the object with itself also rules out a shortcut that returns true for equal
    // addresses.
    EXPECT_NE(nan_circle, nan_circle);
}

// ---- the B-spline alternative ---------------------------------------------

// A periodic quadratic whose flat knots run from -1 to 3, and an open cubic.
BSplineCurve3D periodic_bspline() {
    // On a periodic curve the first and last knot are the same point, so the multiplicity of one
    // end is left out of the count: 5 - 1 = 4 poles. The period is 3 - (-1) = 4.
    return *BSplineCurve3D::make(2, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {-1, 0, 1, 2, 3}, {1, 1, 1, 1, 1},
                                 true);
}
BSplineCurve3D open_bspline(bool rational) {
    // Four poles of degree 3 need 4 + 3 + 1 = 8 flat knots, which the two knots of multiplicity 4
    // supply. The curve is one Bezier piece on [0, 1].
    std::vector<Point3D> poles{{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}};
    // Equal weights of 1 leave the shape as it is, so the two forms differ in representation and
    // not in geometry.
    if (rational) return *BSplineCurve3D::make(3, poles, {1, 1, 1, 1}, {0, 1}, {4, 4}, false);
    return *BSplineCurve3D::make(3, poles, {0, 1}, {4, 4}, false);
}

TEST(Curve3DBSpline, BoundsAndPeriodOfTheKnotVector) {
    const Curve3D periodic(periodic_bspline());
    EXPECT_EQ(periodic.variant().index(), 5u);
    EXPECT_EQ(periodic.period(), std::optional<double>(4.0));
    EXPECT_EQ(periodic.bounds(), (Domain{-1.0, 3.0}));
    const Curve3D open(open_bspline(false));
    EXPECT_EQ(open.period(), std::nullopt);
    EXPECT_EQ(open.bounds(), (Domain{0.0, 1.0}));
    EXPECT_FALSE(ElementaryCurve::from_curve(open).has_value());
}

// A non-finite point gives no extrema, and the curve is not consulted: its
// span tree stays unbuilt.
TEST(Curve3DBSpline, NonFinitePointLeavesTheCurveAlone) {
    const Curve3D v(open_bspline(false));
    const Tolerance tol;
    for (const Point3D p : {Point3D{kNaN, 0, 0}, Point3D{0, -kInf, 0}}) {
        EXPECT_TRUE(v.extrema(p, tol).empty());
        EXPECT_FALSE(v.get_if<BSplineCurve3D>()->has_span_tree());
    }
    // This query has to come last: it builds the span tree of v, after which the checks for an
    // unbuilt tree could not hold.
    EXPECT_FALSE(v.extrema({0.5, 3, 0}, tol).empty());
    EXPECT_TRUE(v.get_if<BSplineCurve3D>()->has_span_tree());
}

TEST(Curve3DBSpline, EqualityComparesWeightsAsWell) {
    EXPECT_EQ(Curve3D(open_bspline(false)), Curve3D(open_bspline(false)));
    EXPECT_EQ(Curve3D(open_bspline(true)), Curve3D(open_bspline(true)));
    // Same knots and poles, weights present on one side only.
    EXPECT_NE(Curve3D(open_bspline(true)), Curve3D(open_bspline(false)));
    EXPECT_NE(Curve3D(periodic_bspline()), Curve3D(open_bspline(false)));
}

TEST(Curve3DBSpline, DerivativeOrdersAboveTwoAreAnInternalFailure) {
    const Curve3D v(open_bspline(false));
    EXPECT_TRUE(same_bits(v.eval_derivative(0.3, 2), open_bspline(false).eval_derivative(0.3, 2)));
    try {
        (void)v.eval_derivative(0.3, 3);
        ADD_FAILURE() << "order 3 accepted";
    } catch (const InternalFailure& e) {
        EXPECT_STREQ(e.what(),
                     "eval_derivative: order 3 is not supported (only first and second derivatives are supported)");
    }
}

// The B-spline's jet is its one-pass evaluation: the same to the bit as its
// own, and within rounding of its separate derivative evaluations.
TEST(Curve3DBSpline, JetsAndProjectionsAreTheCurvesOwn) {
    const Tolerance tol;
    for (const BSplineCurve3D& c : {periodic_bspline(), open_bspline(false), open_bspline(true)}) {
        const Curve3D v(c);
        // For the periodic curve on [-1, 3] the values -1.5 and 4.5 are out of bounds; for the
        // open ones on [0, 1] so are -0.25 and 2.75.
        for (const double t : {-1.5, -0.25, 0.0, 0.3, 0.5, 1.0, 2.75, 4.5}) {
            for (std::uint32_t order : {1u, 2u}) {
                const CurveJet a = v.derivatives(t, order);
                const CurveJet b = c.derivatives(t, order);
                EXPECT_TRUE(same_bits(a.point, b.point) && same_bits(a.first, b.first) && same_bits(a.second, b.second))
                    << t << " " << order;
                // Bits are not compared here, as the separate evaluations may round differently.
                // The tolerance grows tenfold with each order: 1e-14, 1e-13, 1e-12.
                EXPECT_LE(distance(a.point, c.eval_point(t)), 1e-14) << t;
                EXPECT_LE(magnitude(a.first - c.eval_derivative(t, 1)), 1e-13) << t;
                if (order == 2) {
                    EXPECT_LE(magnitude(a.second - c.eval_derivative(t, 2)), 1e-12) << t;
                } else {
                    EXPECT_TRUE(same_bits(a.second, Vector3D{})) << t;
                }
            }
        }
        const std::vector<Point3D> points{{0.5, 3, 0}, {-2, 0.25, 1}, {10, -4, 2}};
        for (const Point3D p : points) EXPECT_EQ(v.project_point(p, tol), c.project_point(p, tol));
        EXPECT_EQ(v.project_points(points, tol), c.project_points(points, tol));
    }
}

// Jets carry orders 1 and 2; any other highest order is a broken contract,
// with the same message for every alternative.
TEST(Curve3DJets, OtherHighestOrdersAreAnInternalFailure) {
    for (const Curve3D& v : {Curve3D(line()), Curve3D(circle()), Curve3D(ellipse()), Curve3D(parabola()),
                             Curve3D(hyperbola()), Curve3D(open_bspline(true))}) {
        // These are the nearest orders on either side of the accepted 1 and 2. The line and conics
        // do take order 3 in eval_derivative, so the limit on jets is a rule of its own.
        for (const std::uint32_t order : {0u, 3u}) {
            try {
                (void)v.derivatives(0.3, order);
                ADD_FAILURE() << v.variant().index() << " accepted " << order;
            } catch (const InternalFailure& e) {
                EXPECT_EQ(std::string(e.what()),
                          "derivatives: highest order " + std::to_string(order) + " is not 1 or 2");
            }
        }
    }
}

// ---- Curve2D dispatch --------------------------------------------------------

TEST(Curve2DDispatch, LineAndCircle) {
    const Line2D l = *Line2D::make(1, 2, 3, 4);
    const Circle2D c = *Circle2D::make(1, -1, 2);
    const Curve2D vl(l);
    const Curve2D vc(c);
    EXPECT_EQ(vl.variant().index(), 0u);
    EXPECT_EQ(vc.variant().index(), 1u);
    EXPECT_EQ(vl.period(), std::nullopt);
    EXPECT_EQ(vc.period(), kTwoPi);
    EXPECT_EQ(vl.bounds(), (Domain{-kInf, kInf}));
    EXPECT_EQ(vc.bounds(), (Domain{0.0, kTwoPi}));
    const Tolerance tol;
    for (double t : {-3.0, 0.0, 0.4, 5.5}) {
        EXPECT_TRUE(same_bits(vl.eval_point(t), l.eval_point(t)));
        EXPECT_TRUE(same_bits(vc.eval_point(t), c.eval_point(t)));
        // The circle's derivatives repeat every four orders, and 1000 is a multiple of four, so
        // that order is again the vector from the centre to the point. The line's derivatives are
        // zero from order 2 on.
        for (std::uint32_t order : {1u, 2u, 3u, 1000u}) {
            EXPECT_TRUE(same_bits(vl.eval_derivative(t, order), l.eval_derivative(t, order)));
            EXPECT_TRUE(same_bits(vc.eval_derivative(t, order), c.eval_derivative(t, order)));
        }
    }
    EXPECT_EQ(vl.extrema({4, 4}, tol), l.extrema({4, 4}, tol));
    EXPECT_EQ(vc.extrema({4, 4}, tol), c.extrema({4, 4}, tol));
    EXPECT_TRUE(vl.extrema({kNaN, 0}, tol).empty());
    EXPECT_TRUE(vc.extrema({0, kInf}, tol).empty());
    EXPECT_NE(vl, vc);
    EXPECT_EQ(vc, Curve2D(*Circle2D::make(1, -1, 2)));
    EXPECT_THROW((void)vc.eval_derivative(0.0, 0), InternalFailure);
    EXPECT_THROW((void)vl.eval_derivative(0.0, 0), InternalFailure);
}

// ---- trimmed curves ------------------------------------------------------------

// The period bound of one turn is the literal 2π·(1 + 1e-12).
TEST(TrimmedCurveConstruction, TurnBoundIsTheSlackLiteral) { EXPECT_EQ(kTwoPi * PERIOD_SLACK, kTwoPiSlack); }

struct RangeCase {
    std::string name;
    std::function<std::optional<TrimmedCurveConstructionError>()> run;
    std::optional<TrimmedCurveConstructionError> expected;
};

class TrimmedRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(TrimmedRange, FirstFailureWins) { EXPECT_EQ(GetParam().run(), GetParam().expected); }

// Packs a basis factory and a range into a step to be run later. The lambda captures by value, so
// the step can outlive the arguments. Success becomes nullopt, which lets accepted and refused
// ranges share one comparison.
template <class B>
std::function<std::optional<TrimmedCurveConstructionError>()> trim(std::function<B()> basis, double first,
                                                                   double last) {
    return [=]() -> std::optional<TrimmedCurveConstructionError> {
        const auto r = TrimmedCurve<B>::make(basis(), first, last);
        if (r) return std::nullopt;
        return r.error();
    };
}

using TE = TrimmedCurveConstructionError;
// Declared as std::function and not as bare lambdas, because trim deduces B from
// std::function<B()> and template deduction does not look through a conversion.
const std::function<Curve3D()> kCircle3 = [] { return Curve3D(circle()); };
const std::function<Curve3D()> kParabola3 = [] { return Curve3D(parabola()); };
const std::function<Curve2D()> kCircle2 = [] { return Curve2D(*Circle2D::make(0, 0, 1)); };
const std::function<Curve2D()> kLine2 = [] { return Curve2D(*Line2D::make(0, 0, 1, 0)); };

// The seam case runs from 5 to 8, across 2π, and its length of 3 is within one turn. The longest
// accepted turn and the next larger double mark the limit from both sides; 6.2831853071859 is over
// it by about 3e-14. NaN is reported as non-finite before the order of the ends matters, and 10 to
// -10 as inverted before its length does. Equal ends count as inverted too. Without a period a
// length of 2e300 passes, but an infinite end does not.
INSTANTIATE_TEST_SUITE_P(
    Ranges, TrimmedRange,
    ::testing::Values(RangeCase{"CircleAcrossSeam", trim(kCircle3, 5.0, 8.0), std::nullopt},
                      RangeCase{"CircleSlackTurn", trim(kCircle3, 0.0, kTwoPiSlack), std::nullopt},
                      RangeCase{"CircleTooLong", trim(kCircle3, 0.0, std::nextafter(kTwoPiSlack, 7.0)),
                                TE::RangeExceedsPeriod},
                      RangeCase{"NaNBeforeInverted", trim(kCircle3, kNaN, -1.0), TE::NonFiniteRange},
                      RangeCase{"InvertedBeforeLength", trim(kCircle3, 10.0, -10.0), TE::InvertedRange},
                      RangeCase{"Equal", trim(kCircle3, 1.0, 1.0), TE::InvertedRange},
                      RangeCase{"ParabolaHuge", trim(kParabola3, -1e300, 1e300), std::nullopt},
                      RangeCase{"ParabolaInfinite", trim(kParabola3, -kInf, 0.0), TE::NonFiniteRange},
                      RangeCase{"Circle2DSlackTurn", trim(kCircle2, 0.0, kTwoPiSlack), std::nullopt},
                      RangeCase{"Circle2DTooLong", trim(kCircle2, 0.0, 6.2831853071859), TE::RangeExceedsPeriod},
                      RangeCase{"Circle2DFarAway", trim(kCircle2, 100.0, 101.0), std::nullopt},
                      RangeCase{"Line2DHuge", trim(kLine2, -1e300, 1e300), std::nullopt},
                      RangeCase{"Line2DInfinite", trim(kLine2, 0.0, kInf), TE::NonFiniteRange}),
    ParamName{});

// A range out of the bounds of a bounded basis without period: the bounds of
// any such basis are tested (a B-spline basis is the one in use; a stand-in
// with bounds (0, 1) shows the rule).
struct UnitIntervalCurve {
    Point3D eval_point(double t) const noexcept { return {t, 0, 0}; }
    std::vector<Point3D> eval_points(std::span<const double> ts) const {
        std::vector<Point3D> out;
        for (double t : ts) out.push_back(eval_point(t));
        return out;
    }
    Vector3D eval_derivative(double, std::uint32_t) const { return {1, 0, 0}; }
    Domain bounds() const noexcept { return {0.0, 1.0}; }
    // With no period the range is tested against the bounds and not against a turn.
    std::optional<double> period() const noexcept { return std::nullopt; }
    std::vector<CurveProjection> extrema(Point3D, const Tolerance&) const { return {}; }
};

TEST(TrimmedCurveConstruction, BoundedBasisWithoutPeriod) {
    using T = TrimmedCurve<UnitIntervalCurve>;
    // Both ends of the range may touch the bounds. Below, first the end and then the start is
    // moved outside while the other stays within.
    EXPECT_TRUE(T::make({}, 0.0, 1.0).has_value());
    EXPECT_EQ(T::make({}, 0.5, 1.5).error(), TE::RangeOutOfBounds);
    EXPECT_EQ(T::make({}, -0.5, 0.4).error(), TE::RangeOutOfBounds);
}

// ---- segments --------------------------------------------------------------

TEST(TrimmedSegment, ArcLengthLineFromStart) {
    // A 3-4-5 triangle: the length 5 becomes the end of the range and the direction is (3/5, 4/5,
    // 0), so parameters measure arc length.
    const auto s = TrimmedCurve3D::segment({0, 0, 0}, {3, 4, 0});
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->first(), 0.0);
    EXPECT_EQ(s->last(), 5.0);
    EXPECT_EQ(s->basis().origin(), (Point3D{0, 0, 0}));
    EXPECT_EQ(s->basis().direction(), (Vector3D{0.6, 0.8, 0}));
    // The segment's basis is a Line3D by type. The conversion wraps it in a Curve3D, and the end
    // point is still 5 · (0.6, 0.8, 0) = (3, 4, 0).
    const TrimmedCurve3D general(*s);
    EXPECT_NE(general.basis().get_if<Line3D>(), nullptr);
    EXPECT_EQ(general.end_point(), (Point3D{3, 4, 0}));

    const auto s2 = TrimmedCurve2D::segment({0, 0}, {3, 4});
    ASSERT_TRUE(s2.has_value());
    EXPECT_EQ(s2->last(), 5.0);
    EXPECT_EQ(s2->basis().direction(), (Vector2D{0.6, 0.8}));
    EXPECT_EQ(TrimmedCurve2D(*s2).end_point(), (Point2D{3, 4}));
}

// The direction is the difference divided by its length, then normalised
// once; the same bits as the line through two points for ordinary input.
TEST(TrimmedSegment, DirectionBitsMatchTheLineThroughTwoPoints) {
    Random rng(11);
    for (int i = 0; i < 200; ++i) {
        const Point3D a = rng.point(100.0);
        const Point3D b = rng.point(100.0);
        const auto s = TrimmedCurve3D::segment(a, b);
        const auto l = Line3D::from_two_points(a, b);
        ASSERT_TRUE(s && l);
        EXPECT_TRUE(same_bits(s->basis().direction(), l->direction()));
        EXPECT_TRUE(same_bits(s->last(), distance(a, b)));
    }
}

TEST(TrimmedSegment, FailuresInOrder) {
    using LE = LineConstructionError;
    // Finiteness comes first, even for a point paired with itself.
    EXPECT_EQ(TrimmedCurve3D::segment({kNaN, 0, 0}, {kNaN, 0, 0}).error(), LE::NonFinite);
    EXPECT_EQ(TrimmedCurve3D::segment({1, 2, 3}, {1, 2, kInf}).error(), LE::NonFinite);
    EXPECT_EQ(TrimmedCurve3D::segment({1, 2, 3}, {1, 2, 3}).error(), LE::ConfusedPoints);
    EXPECT_EQ(TrimmedCurve2D::segment({kInf, 0}, {kInf, 0}).error(), LE::NonFinite);
    EXPECT_EQ(TrimmedCurve2D::segment({1, 2}, {1, 2}).error(), LE::ConfusedPoints);
    // A difference that overflows is not finite.
    EXPECT_EQ(TrimmedCurve3D::segment({-kMax, 0, 0}, {kMax, 0, 0}).error(), LE::NonFinite);
    // So is a finite difference whose length overflows.
    EXPECT_EQ(TrimmedCurve3D::segment({-1e200, 0, 0}, {1e200, 0, 0}).error(), LE::NonFinite);
    // The difference is 2e200, but its square of 4e400 exceeds the largest double, about 1.8e308.
    EXPECT_EQ(TrimmedCurve2D::segment({0, -1e200}, {0, 1e200}).error(), LE::NonFinite);
}

// ---- range restriction ---------------------------------------------------------

TEST(TrimmedExtrema, PeriodicShiftIsTheEuclideanRemainder) {
    const Tolerance tol;
    const TrimmedCurve3D arc = *TrimmedCurve3D::make(Curve3D(*Circle3D::make({0, 0, 0}, {0, 0, 1}, 1.0)), -8.0, -6.0);
    // The circle's nearest point to (1, 0.2, 0) is at about 0.197; one turn
    // down, -6.086, lies in the range: the shift goes down as well as up.
    const auto list = arc.extrema({1.0, 0.2, 0.0}, tol);
    // The far extremum, half a turn away, has no shifted copy in [-8, -6]: it would be near -2.94
    // or -9.23. The front entry is therefore the near one, as the list is sorted by distance.
    ASSERT_FALSE(list.empty());
    EXPECT_NEAR(list.front().parameter, std::atan2(0.2, 1.0) - kTwoPi, 1e-12);
    EXPECT_GE(list.front().parameter, -8.0);
}

TEST(TrimmedExtrema, EqualDistancesKeepExtremaBeforeEnds) {
    const Tolerance tol;
    // A line trimmed to [-1, 1] and a point above its middle: the foot (0) is
    // nearest; both ends tie at sqrt(2) and keep the order first, last.
    const TrimmedCurve3D seg = *TrimmedCurve3D::make(Curve3D(*Line3D::make({0, 0, 0}, {1, 0, 0})), -1.0, 1.0);
    const auto list = seg.extrema({0, 1, 0}, tol);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (CurveProjection{0.0, 1.0}));
    EXPECT_EQ(list[1].parameter, -1.0);
    EXPECT_EQ(list[2].parameter, 1.0);
    // Exact equality holds because the two ends are mirror images about the foot, so the distance
    // cannot decide which of them comes first.
    EXPECT_EQ(list[1].distance, list[2].distance);
}

}  // namespace
}  // namespace tavrilon
