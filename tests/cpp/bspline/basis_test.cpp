/*
 * Checks the B-spline basis code from the bottom up: finding the knot span of a parameter, the
 * basis values and derivatives on it, and the matrices that turn a span's poles into Bezier
 * points. A span search fills left and right knot differences, the basis triangle turns these into
 * values, and a window delivers both steps with derivatives. Hand-computed tables pin the span
 * rules, while later tests reach the same number by two routes, such as small and large buffers or
 * Bezier points and curve evaluation. Random input comes from fixed seeds, so failures repeat.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "bspline/basis.hpp"
#include "bspline/knot_vector.hpp"
#include "bspline_test_support.hpp"
#include "param_name.hpp"

namespace tavrilon {
namespace {

using testing_support::kInf;
using testing_support::kNaN;
using testing_support::ParamName;

// The p + 1 non-zero basis values from the knot differences of a span search.
std::array<double, SMALL_BASIS> basis_values(std::size_t degree, const KnotDifferences<SMALL_BASIS>& left,
                                             const KnotDifferences<SMALL_BASIS>& right) {
    // Both difference arrays must come from a span search for the same degree, and degree + 1
    // values must fit the small buffer. Callers read entries 0 to degree only; the zero fill keeps
    // the rest defined.
    std::array<double, SMALL_BASIS> n{};
    basis::triangle(degree, left, right, n);
    return n;
}

// Derives the pole count that make() expects. An open vector has sum - degree - 1 poles: a cubic
// with multiplicities 4, 1, 4 has 9 - 3 - 1 = 5. On a periodic one the last knot is the first
// again and is counted once: 2, 1, 1, 2 gives 6 - 2 = 4. The result of make() is dereferenced
// unchecked, so the arguments must form a valid vector.
KnotVector knot_vector(std::size_t degree, std::vector<double> knots, std::vector<std::uint32_t> mults, bool periodic) {
    std::size_t sum = 0;
    for (auto m : mults) sum += m;
    const std::size_t poles = periodic ? sum - mults.front() : sum - degree - 1;
    return *KnotVector::make(degree, std::move(knots), std::move(mults), periodic, poles);
}

// ---- span search ----

struct SpanCase {
    std::string name;
    friend void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }
    KnotVector kv;
    double u;
    std::size_t first;  // first pole of the span
    double left1;       // u' - (span start)
    double right1;      // (span end) - u'
};

class SpanSearch : public ::testing::TestWithParam<SpanCase> {};

// Entry j of the differences is the distance to the j-th knot out from the parameter on that side.
// The table fixes entry 1, and the two buffer sizes must agree exactly on entries 1 to degree.
// Outside an open domain the parameter is clamped: 7 on [0, 2] counts as 2, giving left 1 and
// right 0. On a periodic vector it is wrapped: -0.5 with period 3 becomes 2.5, in the span that
// starts at pole 2.
TEST_P(SpanSearch, FirstPoleAndSpan) {
    const SpanCase& c = GetParam();
    KnotDifferences<SMALL_BASIS> l8{};
    KnotDifferences<SMALL_BASIS> r8{};
    KnotDifferences<LARGE_BASIS> l26{};
    KnotDifferences<LARGE_BASIS> r26{};
    EXPECT_EQ(c.kv.span_knots<SMALL_BASIS>(c.u, l8, r8), c.first);
    EXPECT_EQ(c.kv.span_knots<LARGE_BASIS>(c.u, l26, r26), c.first);
    EXPECT_EQ(l8[1], c.left1);
    EXPECT_EQ(r8[1], c.right1);
    for (std::size_t j = 1; j <= c.kv.degree(); ++j) {
        EXPECT_EQ(l8[j], l26[j]);
        EXPECT_EQ(r8[j], r26[j]);
    }
}

// Clamped cubic, flat [0,0,0,0,1,2,2,2,2]; unclamped quadratic, flat
// [0,0,0,1,1,2,2] (domain [0, 1]); periodic quadratics with first
// multiplicity 1 (flat [0,1,2,3]) and 2 (flat [0,0,1,2,3,3]).
INSTANTIATE_TEST_SUITE_P(
    Table, SpanSearch,
    ::testing::Values(
        SpanCase{"clamped_inside_first", knot_vector(3, {0, 1, 2}, {4, 1, 4}, false), 0.25, 0, 0.25, 0.75},
        SpanCase{"clamped_interior_knot", knot_vector(3, {0, 1, 2}, {4, 1, 4}, false), 1.0, 1, 0.0, 1.0},
        SpanCase{"clamped_domain_end", knot_vector(3, {0, 1, 2}, {4, 1, 4}, false), 2.0, 1, 1.0, 0.0},
        SpanCase{"clamped_below", knot_vector(3, {0, 1, 2}, {4, 1, 4}, false), -5.0, 0, 0.0, 1.0},
        SpanCase{"clamped_above", knot_vector(3, {0, 1, 2}, {4, 1, 4}, false), 7.0, 1, 1.0, 0.0},
        SpanCase{"unclamped_end_steps_left", knot_vector(2, {0, 1, 2}, {3, 2, 2}, false), 1.0, 0, 1.0, 0.0},
        SpanCase{"unclamped_inside", knot_vector(2, {0, 1, 2}, {3, 2, 2}, false), 0.5, 0, 0.5, 0.5},
        SpanCase{"unclamped_both_ends", knot_vector(2, {0, 1, 2, 3, 4, 5}, {1, 1, 1, 1, 1, 1}, false), 2.0, 0, 0.0,
                 1.0},
        SpanCase{"unclamped_both_ends_top", knot_vector(2, {0, 1, 2, 3, 4, 5}, {1, 1, 1, 1, 1, 1}, false), 9.0, 0, 1.0,
                 0.0},
        SpanCase{"bezier_single_span", knot_vector(3, {0, 1}, {4, 4}, false), 0.75, 0, 0.75, 0.25},
        SpanCase{"periodic_first_span", knot_vector(2, {0, 1, 2, 3}, {1, 1, 1, 1}, true), 0.5, 0, 0.5, 0.5},
        SpanCase{"periodic_end_is_last_span", knot_vector(2, {0, 1, 2, 3}, {1, 1, 1, 1}, true), 3.0, 2, 1.0, 0.0},
        SpanCase{"periodic_below_wraps", knot_vector(2, {0, 1, 2, 3}, {1, 1, 1, 1}, true), -0.5, 2, 0.5, 0.5},
        SpanCase{"periodic_two_periods_wraps", knot_vector(2, {0, 1, 2, 3}, {1, 1, 1, 1}, true), 6.0, 0, 0.0, 1.0},
        SpanCase{"periodic_m0_2_first", knot_vector(2, {0, 1, 2, 3}, {2, 1, 1, 2}, true), 0.5, 0, 0.5, 0.5},
        SpanCase{"periodic_m0_2_last", knot_vector(2, {0, 1, 2, 3}, {2, 1, 1, 2}, true), 2.5, 2, 0.5, 0.5},
        SpanCase{"periodic_m0_2_end", knot_vector(2, {0, 1, 2, 3}, {2, 1, 1, 2}, true), 3.0, 2, 1.0, 0.0},
        SpanCase{"periodic_m0_2_wraps", knot_vector(2, {0, 1, 2, 3}, {2, 1, 1, 2}, true), 4.5, 1, 0.5, 0.5}),
    ParamName{});

// The search must still return a pole index that exists, while the NaN travels through the
// differences into all four cubic values instead of ending as a plausible number.
TEST(SpanSearch, NanOnAnOpenVectorGivesTheFirstPoleAndNanBasis) {
    const KnotVector kv = knot_vector(3, {0, 1, 2}, {4, 1, 4}, false);
    KnotDifferences<SMALL_BASIS> l{};
    KnotDifferences<SMALL_BASIS> r{};
    EXPECT_EQ(kv.span_knots<SMALL_BASIS>(kNaN, l, r), 0u);
    const auto n = basis_values(3, l, r);
    for (std::size_t k = 0; k <= 3; ++k) EXPECT_TRUE(std::isnan(n[k]));
}

// NaN and infinities have no span of a periodic vector either: the first one
// is taken, with NaN differences, so that the basis is NaN as on an open one.
TEST(SpanSearch, NonFiniteOnAPeriodicVectorGivesTheFirstSpanAndNanBasis) {
    const KnotVector kv = knot_vector(2, {0, 1, 2, 3}, {1, 1, 1, 1}, true);
    // An infinity cannot be brought into the domain by whole periods, so it has to behave like NaN
    // here.
    for (const double u : {kNaN, kInf, -kInf}) {
        KnotDifferences<SMALL_BASIS> l{};
        KnotDifferences<SMALL_BASIS> r{};
        EXPECT_EQ(kv.span_knots<SMALL_BASIS>(u, l, r), 0u) << u;
        const auto n = basis_values(2, l, r);
        for (std::size_t k = 0; k <= 2; ++k) EXPECT_TRUE(std::isnan(n[k])) << u;
    }
}

TEST(SpanSearch, PeriodicWrapKeepsTheLeftDifferencesOfTheSeam) {
    // Periodic knots on both sides of the seam: at u = 0.5 on flat [0,1,2,3]
    // the span [0, 1] reaches back to the knot 2 - 3 = -1.
    const KnotVector kv = knot_vector(2, {0, 1, 2, 3}, {1, 1, 1, 1}, true);
    KnotDifferences<SMALL_BASIS> l{};
    KnotDifferences<SMALL_BASIS> r{};
    kv.periodic_span_knots<SMALL_BASIS>(0.5, l, r);
    // The second knots out are -1 and 2: 0.5 - (-1) = 1.5 and 2 - 0.5 = 1.5. Without the shift by
    // one period the left knot would be 2 and the difference -1.5.
    EXPECT_EQ(l[2], 1.5);
    EXPECT_EQ(r[2], 1.5);
}

// ---- basis values and windows ----

TEST(Basis, DegreeOneValuesAndDerivatives) {
    const KnotVector kv = knot_vector(1, {0, 1, 3}, {2, 1, 2}, false);
    // The flat knots are [0, 0, 1, 3, 3], so 1.5 lies in the span [1, 3] of width 2, which starts
    // at pole 1. The values are (3 - 1.5) / 2 = 0.75 and (1.5 - 1) / 2 = 0.25, the slopes -1/2 and
    // 1/2.
    const Window<SMALL_BASIS> w = kv.window<SMALL_BASIS>(2, 1.5);
    EXPECT_EQ(w.first, 1u);
    EXPECT_EQ(w.values[0][0], 1.5 / 2.0);
    EXPECT_EQ(w.values[0][1], 0.5 / 2.0);
    EXPECT_EQ(w.values[1][0], -0.5);
    EXPECT_EQ(w.values[1][1], 0.5);
    // An order above the degree must come out as zeros: a straight line has no second derivative.
    EXPECT_EQ(w.values[2][0], 0.0);
    EXPECT_EQ(w.values[2][1], 0.0);
}

// Asking for more derivatives or using the larger buffer must not change a single value, so these
// comparisons are exact. The vector mixes interior multiplicities 2, 1 and 3 to vary how far the
// neighbouring knots lie.
TEST(Basis, WindowsAgreeAcrossSizesAndOrders) {
    testing_support::Random rng(7);
    const KnotVector kv = knot_vector(5, {0, 0.3, 1.1, 2, 2.5}, {6, 2, 1, 3, 6}, false);
    for (int i = 0; i < 50; ++i) {
        const double u = rng.uniform(0.0, 2.5);
        const auto w0 = kv.window<SMALL_BASIS>(0, u);
        const auto w1 = kv.window<SMALL_BASIS>(1, u);
        const auto w2 = kv.window<SMALL_BASIS>(2, u);
        const auto w2l = kv.window<LARGE_BASIS>(2, u);
        KnotDifferences<SMALL_BASIS> l{};
        KnotDifferences<SMALL_BASIS> r{};
        kv.span_knots<SMALL_BASIS>(u, l, r);
        const auto b = basis_values(5, l, r);
        double sum = 0.0;
        double dsum = 0.0;
        double d2sum = 0.0;
        for (std::size_t k = 0; k <= 5; ++k) {
            EXPECT_EQ(w0.values[0][k], b[k]);
            EXPECT_EQ(w1.values[0][k], b[k]);
            EXPECT_EQ(w2.values[0][k], b[k]);
            EXPECT_EQ(w1.values[1][k], w2.values[1][k]);
            EXPECT_EQ(w2.values[0][k], w2l.values[0][k]);
            EXPECT_EQ(w2.values[1][k], w2l.values[1][k]);
            EXPECT_EQ(w2.values[2][k], w2l.values[2][k]);
            sum += b[k];
            dsum += w2.values[1][k];
            d2sum += w2.values[2][k];
        }
        // Basis values add up to one at any parameter, so their derivatives add up to zero. The
        // tolerance widens with the order, because each derivative divides by knot differences and
        // magnifies the rounding.
        EXPECT_NEAR(sum, 1.0, 1e-14);
        EXPECT_NEAR(dsum, 0.0, 1e-12);
        EXPECT_NEAR(d2sum, 0.0, 1e-10);
    }
}

// A periodic vector may hold fewer poles than a span needs: the window's pole
// indices wrap modulo the pole count, as often as needed.
TEST(Basis, WindowPolesWrapModuloThePoleCount) {
    // Multiplicities 1 and 1 leave 2 - 1 = 1 pole, though a cubic span uses four; each of the four
    // indices has to land on pole 0.
    const KnotVector one = knot_vector(3, {0, 1}, {1, 1}, true);
    ASSERT_EQ(one.pole_count(), 1u);
    const Window<SMALL_BASIS> w1 = one.window<SMALL_BASIS>(2, 0.25);
    for (std::size_t k = 0; k <= 3; ++k) EXPECT_EQ(w1.pole(k), 0u) << k;

    const KnotVector three = knot_vector(4, {0, 1, 2.5, 3}, {1, 1, 1, 1}, true);
    ASSERT_EQ(three.pole_count(), 3u);
    const Window<LARGE_BASIS> w3 = three.window<LARGE_BASIS>(1, 2.75);
    ASSERT_EQ(w3.first, 2u);
    // The parameter 2.75 lies in the third span, so the five indices are 2, 3, 4, 5, 6 modulo 3.
    // Subtracting the pole count just once would turn 6 into 3, which is past the last pole.
    const std::size_t expected[] = {2, 0, 1, 2, 0};
    for (std::size_t k = 0; k <= 4; ++k) EXPECT_EQ(w3.pole(k), expected[k]) << k;
}

// A periodic direction whose period overflows has no whole periods to
// repeat: its windows are NaN everywhere, inner spans included, and never
// finite and wrong.
TEST(Basis, AnOverflowingPeriodGivesNaNWindows) {
    // With 1e308 the knots themselves are finite, but the period 1e308 - (-1e308) = 2e308 exceeds
    // the largest double. With infinity the end knots already overflow.
    for (const double end : {1e308, kInf}) {
        const KnotVector kv = knot_vector(2, {-end, 0, 1, 2, 3, end}, {1, 1, 1, 1, 1, 1}, true);
        // 0, 1.5 and 2.25 fall in inner spans of width 1, where the span's own width gives no hint
        // of the overflow; the others fall in the two huge outer spans.
        for (const double u : {-5e307, -1.0, 0.0, 1.5, 2.25, 3.5, 5e307}) {
            const Window<SMALL_BASIS> w = kv.window<SMALL_BASIS>(2, u);
            for (std::size_t r = 0; r <= 2; ++r) {
                for (std::size_t k = 0; k <= 2; ++k) EXPECT_TRUE(std::isnan(w.values[r][k])) << end << " " << u;
            }
        }
    }
}

TEST(Basis, BasisAtMatchesTheSearchedValues) {
    const KnotVector kv = knot_vector(4, {0, 1, 2, 4}, {5, 2, 1, 5}, false);
    const double u = 2.7;
    KnotDifferences<LARGE_BASIS> l{};
    KnotDifferences<LARGE_BASIS> r{};
    const std::size_t first = kv.span_knots<LARGE_BASIS>(u, l, r);
    const auto w = kv.window<LARGE_BASIS>(0, u);
    KnotDifferences<LARGE_BASIS> l2{};
    KnotDifferences<LARGE_BASIS> r2{};
    // The second argument is the flat index of the knot that starts the span, which is the first
    // pole plus the degree. Here the flat knots are [0, 0, 0, 0, 0, 1, 1, 2, 4, ...], 2.7 lies in
    // [2, 4], the first pole is 3 and the index 3 + 4 = 7. Fresh difference arrays keep the values
    // independent of the earlier search.
    const auto n = basis_at(4, first + 4, kv.flat(), u, l2, r2);
    for (std::size_t k = 0; k <= 4; ++k) EXPECT_EQ(n[k], w.values[0][k]);
}

// ---- span conversion ----

TEST(Basis, BezierSpanMatrixIsTheIdentity) {
    // With full multiplicity at both ends of a single span the B-spline basis is already the
    // Bernstein basis, so the poles are the Bezier points. No rounding is allowed for; 0.4 merely
    // selects the span.
    const KnotVector kv = knot_vector(3, {0, 1}, {4, 4}, false);
    BezierMatrix<SMALL_BASIS> m{};
    EXPECT_EQ(kv.bezier_matrix<SMALL_BASIS>(0.4, m), 0u);
    for (std::size_t i = 0; i <= 3; ++i) {
        for (std::size_t k = 0; k <= 3; ++k) EXPECT_EQ(m[i][k], i == k ? 1.0 : 0.0) << i << "," << k;
    }
}

// The raw arguments are kept instead of a KnotVector because the test builds a whole curve from
// them, with as many random poles as they call for.
struct SpanBezierCase {
    std::string name;
    friend void PrintTo(const SpanBezierCase& c, std::ostream* os) { *os << c.name; }
    std::size_t degree;
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    bool periodic;
    // False means that no weights are passed, and the fourth coordinate of the Bezier points must
    // then stay 1.
    bool rational;
};

class SpanBezier : public ::testing::TestWithParam<SpanBezierCase> {};

// The Bezier points of every span reproduce the curve at the span ends.
TEST_P(SpanBezier, EndsReproduceTheCurve) {
    const SpanBezierCase& c = GetParam();
    testing_support::Random rng(11);
    std::size_t sum = 0;
    for (auto m : c.mults) sum += m;
    // Same count as in knot_vector(): the open quadratic with seven single knots has 7 - 2 - 1 = 4
    // poles, the periodic cubic with six has 6 - 1 = 5.
    const std::size_t n = c.periodic ? sum - c.mults.front() : sum - c.degree - 1;
    std::vector<Point3D> poles;
    std::vector<double> weights;
    for (std::size_t i = 0; i < n; ++i) {
        poles.push_back(rng.point());
        // Drawn even when the case is not rational, so the sequence of poles does not depend on
        // that flag.
        weights.push_back(rng.uniform(0.5, 2.0));
    }
    const auto curve = BSplineCurve3D::make(c.degree, poles, c.rational ? std::optional(weights) : std::nullopt,
                                            c.knots, c.mults, c.periodic);
    ASSERT_TRUE(curve.has_value());
    const std::vector<double> breaks = curve->knot_vector().breaks();
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        std::array<HomogeneousPoint, LARGE_BASIS> bez{};
        // The midpoint lies strictly inside the span and serves only to select it.
        curve->span_bezier_points(bez, (breaks[i] + breaks[i + 1]) * 0.5);
        const HomogeneousPoint& s = bez[0];
        const HomogeneousPoint& e = bez[c.degree];
        // The end of the last span of a periodic curve is its start.
        const double t_end = std::nextafter(breaks[i + 1], -kInf);
        // The points are homogeneous, (wx, wy, wz, w), so the first three coordinates are divided
        // by the fourth. A Bezier curve passes through its first and last points, which is why
        // these two can be compared with the curve.
        EXPECT_TRUE(
            testing_support::near(Point3D{s[0] / s[3], s[1] / s[3], s[2] / s[3]}, curve->eval_point(breaks[i]), 1e-11));
        EXPECT_TRUE(
            testing_support::near(Point3D{e[0] / e[3], e[1] / e[3], e[2] / e[3]}, curve->eval_point(t_end), 1e-9));
        if (!c.rational) {
            EXPECT_NEAR(s[3], 1.0, 1e-14) << "weights stay one";
        }
    }
}

// Interior knots of multiplicity 1, 2 and 3 occur, as do unclamped ends and periodic seams of
// multiplicity 1 and 2, where the span's poles have to be gathered across the seam.
INSTANTIATE_TEST_SUITE_P(
    Table, SpanBezier,
    ::testing::Values(SpanBezierCase{"clamped_cubic", 3, {0, 1, 2, 3.5}, {4, 1, 2, 4}, false, false},
                      SpanBezierCase{
                          "unclamped_quadratic", 2, {0, 1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1, 1}, false, true},
                      SpanBezierCase{"periodic_cubic", 3, {0, 1, 2, 3, 4, 5}, {1, 1, 1, 1, 1, 1}, true, true},
                      SpanBezierCase{"periodic_seam_2", 2, {0, 1, 2, 3}, {2, 1, 1, 2}, true, false},
                      SpanBezierCase{"degree_9_rational", 9, {0, 0.4, 1}, {10, 3, 10}, false, true}),
    ParamName{});

TEST(Basis, SpanBezierWritesOnlyTheRequestedCount) {
    const auto curve = BSplineCurve3D::make(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 1, 2, 3}, {1, 1, 1, 1}, true);
    ASSERT_TRUE(curve.has_value());
    std::array<HomogeneousPoint, 3> out{};
    // The marker value shows which entries were written; the curve's coordinates lie between 0 and
    // 2, so -7 cannot be a result.
    for (auto& h : out) h = {-7, -7, -7, -7};
    // Room for two points is offered although a quadratic span has three, so the third entry must
    // keep its marker.
    curve->span_bezier_points(std::span<HomogeneousPoint>(out.data(), 2), 2.5);
    // On evenly spaced knots the middle Bezier point of a quadratic is the middle pole of the
    // span, here pole 0, so x becomes 0.
    EXPECT_NE(out[1][0], -7.0);
    EXPECT_EQ(out[2][0], -7.0);
    // The last span uses poles 2, 0, 1: its first Bezier point is the midpoint
    // of poles 2 and 0.
    EXPECT_EQ(out[0][0], 1.0);
    EXPECT_EQ(out[0][1], 0.0);
}

// The extraction matrix of every span of every catalogue curve (degrees 1 to
// 25, open and periodic, with and without weights): its rows applied to the
// span's homogeneous poles are Bezier points whose de Casteljau value (in
// long double) is the textbook de Boor oracle's point inside the span, and
// the small and large buffers give the same bits (the low degrees run on
// loops written out for them, the others on run-time loops).
class ExtractionMatrix : public ::testing::TestWithParam<testing_support::CatalogueCase> {};

TEST_P(ExtractionMatrix, RowsGiveTheCurveInsideEverySpan) {
    const testing_support::CatalogueCase& c = GetParam();
    const BSplineCurve3D curve = testing_support::catalogue_curve(c, 31);
    const KnotVector& kv = curve.knot_vector();
    const std::size_t p = kv.degree();
    const std::vector<double> breaks = kv.breaks();
    const std::vector<std::size_t> starts = kv.span_starts();
    // There is one start for each span between neighbouring breaks; the loop below relies on this
    // when it reads breaks[s + 1].
    ASSERT_EQ(starts.size() + 1, breaks.size());
    // Conversion and evaluation both round on poles in [-5, 5]^3 (weights
    // below 10 apart); a wrong row or knot is off by far more.
    const double allowed = (p < 9 ? 1e-12 : 1e-8) * 5.0;
    for (std::size_t s = 0; s < starts.size(); ++s) {
        const double mid = (breaks[s] + breaks[s + 1]) * 0.5;
        // Left uninitialised; rows and columns 0 to p are the part that is read afterwards.
        BezierMatrix<LARGE_BASIS> m;
        const std::size_t first = kv.bezier_matrix_at<LARGE_BASIS>(starts[s], mid, m);
        // A degree p needs p + 1 rows and columns, so the small buffer can be compared only below
        // this limit.
        if (p < SMALL_BASIS) {
            BezierMatrix<SMALL_BASIS> small;
            EXPECT_EQ(kv.bezier_matrix_at<SMALL_BASIS>(starts[s], mid, small), first);
            for (std::size_t i = 0; i <= p; ++i) {
                for (std::size_t k = 0; k <= p; ++k) {
                    // Comparing bit patterns is stricter than comparing doubles: it also tells 0.0
                    // from -0.0.
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(small[i][k]), std::bit_cast<std::uint64_t>(m[i][k]))
                        << "span " << s << ", row " << i << ", column " << k;
                }
            }
        }
        std::vector<std::array<long double, 4>> bez(p + 1);
        for (std::size_t i = 0; i <= p; ++i) {
            bez[i] = {};
            for (std::size_t k = 0; k <= p; ++k) {
                // On a periodic curve first + k can run past the last pole and has to be brought
                // back into range.
                const std::size_t pole = wrap_pole(first + k, kv.pole_count(), kv.is_periodic());
                const Point3D& q = curve.poles()[pole];
                const double w = curve.weights() ? (*curve.weights())[pole] : 1.0;
                const std::array<long double, 4> h{w * q.x, w * q.y, w * q.z, w};
                for (std::size_t d = 0; d < 4; ++d) bez[i][d] += static_cast<long double>(m[i][k]) * h[d];
            }
        }
        for (const long double x : {0.0L, 0.125L, 0.5L, 0.71L, 1.0L}) {
            // De Casteljau overwrites its points, so each parameter starts from a copy.
            std::vector<std::array<long double, 4>> q = bez;
            for (std::size_t r = 1; r <= p; ++r) {
                for (std::size_t i = 0; i + r <= p; ++i) {
                    // Working in place is possible because i ascends: entry i + 1 still holds the
                    // previous level when entry i is replaced. Each level leaves one point fewer,
                    // and after p levels entry 0 is the point on the curve.
                    for (std::size_t d = 0; d < 4; ++d) q[i][d] = (1.0L - x) * q[i][d] + x * q[i + 1][d];
                }
            }
            const double t = static_cast<double>(breaks[s] + x * (breaks[s + 1] - breaks[s]));
            // The oracle takes the span's end from inside it (a periodic
            // curve's domain end is its start).
            const double at = x == 1.0L ? std::nextafter(breaks[s + 1], breaks[s]) : t;
            const Point3D want = testing_support::reference_derivatives(curve, at).point;
            // The division by the weight is still done in long double; rounding to double comes
            // last.
            const Point3D got{static_cast<double>(q[0][0] / q[0][3]), static_cast<double>(q[0][1] / q[0][3]),
                              static_cast<double>(q[0][2] / q[0][3])};
            EXPECT_LE(distance(got, want), allowed) << "span " << s << " at " << static_cast<double>(x);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ExtractionMatrix, ::testing::ValuesIn(testing_support::catalogue()), ParamName{});

TEST(Basis, SpanTableHoldsOneMatrixPerSpan) {
    const KnotVector kv = knot_vector(2, {0, 1, 2, 3}, {3, 1, 2, 3}, false);
    const std::vector<double> breaks = kv.breaks();
    const SpanTable table = kv.span_bezier_matrices(breaks);
    // The flat knots are [0, 0, 0, 1, 2, 2, 3, 3, 3]. The spans start at flat indices 2, 3 and 5,
    // less the degree 2 gives poles 0, 1 and 3; the empty span between the two equal knots is
    // skipped.
    ASSERT_EQ(table.first_poles, (std::vector<std::size_t>{0, 1, 3}));
    ASSERT_EQ(table.matrices.size(), 3u * 9u);
    for (std::size_t s = 0; s < 3; ++s) {
        BezierMatrix<SMALL_BASIS> m{};
        kv.bezier_matrix<SMALL_BASIS>((breaks[s] + breaks[s + 1]) * 0.5, m);
        for (std::size_t i = 0; i < 3; ++i) {
            // The matrices lie one after another, each row by row with 3 x 3 entries: span 1, row
            // 2, column 0 is entry 9 + 6 + 0 = 15.
            for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(table.matrices[s * 9 + i * 3 + k], m[i][k]);
        }
    }
    // A single break bounds no span, so the table comes back empty.
    EXPECT_TRUE(kv.span_bezier_matrices(std::span<const double>(breaks.data(), 1)).first_poles.empty());
}

}  // namespace
}  // namespace tavrilon
