/*
 * Checks the arc length of B-spline curves, computed by integrating the speed of each knot span
 * numerically within an absolute error budget. Results are held against independent references:
 * closed forms for circles and segments, chord sums through sampled points, stored bit patterns,
 * and a sum rebuilt span by span from the Bezier pieces. A second group passes budgets that
 * rounding makes unreachable, or curves that are badly conditioned, and needs each call to return
 * with a good value. The helpers for the quarter circle and the refined polyline are shared by
 * several of these tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bspline_test_support.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "math/quadrature.hpp"

namespace tavrilon {
namespace {

using testing_support::kInf;
using testing_support::kNaN;

constexpr double kPi = 3.141592653589793;
// cos(45°), the middle weight that turns a quadratic with a right-angled control polygon into an
// exact circular arc. With any other weight the curve would be a different conic and the
// references in multiples of pi would not hold.
const double kHalfSqrt2 = std::sqrt(2.0) / 2.0;

BSplineCurve3D quarter_circle(double r) {
    // End knots of multiplicity 3 on degree 2 make this a single Bezier span from (r, 0) to (0,
    // r): 6 knots - 2 - 1 = 3 poles. The result of make is dereferenced unchecked, so the data
    // here has to stay valid.
    return *BSplineCurve3D::make(2, {{r, 0, 0}, {r, r, 0}, {0, r, 0}}, {1, kHalfSqrt2, 1}, {0, 1}, {3, 3}, false);
}

TEST(Length, QuarterCircleWithinTheRequestedError) {
    for (const double max_error : {1e-3, 1e-6, 1e-10, 1e-13}) {
        // The budget doubles as the tolerance, so this tests the promise made to the caller and
        // not a fixed accuracy. It is an absolute error: the radius 3 arc below is three times as
        // long but gets the same allowance.
        EXPECT_NEAR(quarter_circle(1.0).length(max_error), kPi / 2.0, max_error) << max_error;
        EXPECT_NEAR(quarter_circle(3.0).length(max_error), 3.0 * kPi / 2.0, max_error) << max_error;
    }
}

TEST(Length, FullCircleOfFourQuarters) {
    const double w = kHalfSqrt2;
    // A periodic curve does not repeat its closing pole: the multiplicities add up to 10, less the
    // 2 of the seam knot, which leaves 8 poles. Each pair of neighbouring breaks spans one
    // quarter.
    const auto circle = BSplineCurve3D::make(
        2, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}},
        {1, w, 1, w, 1, w, 1, w}, {0, 1, 2, 3, 4}, {2, 2, 2, 2, 2}, true);
    ASSERT_TRUE(circle.has_value());
    EXPECT_NEAR(circle->length(1e-10), 2.0 * kPi, 1e-10);
}

TEST(Length, SegmentIsExactForAnyBudget) {
    const auto segment = BSplineCurve3D::make(1, {{0, 0, 0}, {3, 4, 0}}, {0, 1}, {2, 2}, false);
    for (const double max_error : {1.0, 1e-12, 0.0, -1.0, kNaN, kInf}) {
        // The poles are a 3-4-5 triangle apart and the speed is constant, so the budget has
        // nothing to influence. Exact equality also shows that a NaN, infinite or negative budget
        // does not leak into the result.
        EXPECT_EQ(segment->length(max_error), 5.0) << max_error;
    }
}

TEST(Length, WeightsOfTwoDescribeTheSameCurve) {
    const std::vector<Point3D> poles{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}, {6, -1, 2}};
    const auto plain = BSplineCurve3D::make(3, poles, {0, 0.5, 2}, {4, 1, 4}, false);
    // A common factor in all weights cancels in the quotient, so the geometry is unchanged while
    // the curve is now given with weights. The tolerance below is 1e-11 because each of the two
    // lengths may be off by its own 1e-12.
    const auto doubled = BSplineCurve3D::make(3, poles, {2, 2, 2, 2, 2}, {0, 0.5, 2}, {4, 1, 4}, false);
    EXPECT_NEAR(plain->length(1e-12), doubled->length(1e-12), 1e-11);
}

TEST(Length, AgreesWithAPolylineOfManyPoints) {
    for (const auto& c : testing_support::catalogue()) {
        if (c.degree > 9) continue;  // fine polylines of high degrees get slow
        const BSplineCurve3D curve = testing_support::catalogue_curve(c, 7);
        // Sample every span on its own, so that corners at breaks are vertices.
        const std::vector<double> breaks = curve.knot_vector().breaks();
        constexpr int kSteps = 4000;
        double chord = 0.0;
        for (std::size_t s = 0; s + 1 < breaks.size(); ++s) {
            Point3D prev = curve.eval_point(breaks[s]);
            for (int i = 1; i <= kSteps; ++i) {
                // The last sample stops one double short of the break, so it is still evaluated in
                // this span. The break itself belongs to the next span, or wraps to the start on a
                // periodic curve.
                const double t = i == kSteps ? std::nextafter(breaks[s + 1], -kInf)
                                             : breaks[s] + (breaks[s + 1] - breaks[s]) * i / kSteps;
                const Point3D q = curve.eval_point(t);
                chord += distance(prev, q);
                prev = q;
            }
        }
        const double length = curve.length(1e-9);
        // The inscribed polyline is shorter, by O(1/steps^2).
        EXPECT_GE(length, chord - 1e-9) << c.name;
        // The upper side is relative and far looser than the length's own budget, because here the
        // chord sum is the less accurate of the two values.
        EXPECT_NEAR(length, chord, 1e-6 * length) << c.name;
    }
}

// Lengths of the catalogue curves to the bit, for budgets of 1e-3, 1e-6, 1e-9
// and 1e-12: ordinary curves whose budgets the quadrature can meet keep their
// results whatever else changes in it.
TEST(Length, OrdinaryCurvesKeepTheirBits) {
    // One row per catalogue curve; the four values follow the order of the budgets array in the
    // loop below.
    struct Pinned {
        const char* name;
        std::array<double, 4> bits;
    };
    // Hexadecimal literals give each double exactly, with no decimal rounding. Rows must stay in
    // catalogue order, since they are matched by index; a curve added to the catalogue needs a row
    // at the same position.
    const std::vector<Pinned> pinned{
        {"clamped_cubic", {0x1.e8312eeaaaa88p+4, 0x1.e8312ed8b44f4p+4, 0x1.e8312ed8b44f1p+4, 0x1.e8312ed8b44f1p+4}},
        {"clamped_cubic_rational",
         {0x1.3340d5978d189p+5, 0x1.3340d589b8f1p+5, 0x1.3340d589b8f09p+5, 0x1.3340d589b8f09p+5}},
        {"unclamped_cubic", {0x1.13c5df50de30bp+4, 0x1.13c5df78caf37p+4, 0x1.13c5df78caf28p+4, 0x1.13c5df78caf28p+4}},
        {"unclamped_quadratic_rational",
         {0x1.e2e36eb655099p+4, 0x1.e2e36eb31ff58p+4, 0x1.e2e36eb31ff9ap+4, 0x1.e2e36eb31ff9cp+4}},
        {"degree_1", {0x1.0a085277611b9p+5, 0x1.0a085277611b9p+5, 0x1.0a085277611b9p+5, 0x1.0a085277611b9p+5}},
        {"degree_1_rational_unclamped",
         {0x1.3c2a91c92d634p+4, 0x1.3c2a91c92d634p+4, 0x1.3c2a91c92d634p+4, 0x1.3c2a91c92d634p+4}},
        {"degree_2_clamped", {0x1.10210293bf8bep+4, 0x1.10210293d1258p+4, 0x1.10210293d1257p+4, 0x1.10210293d1256p+4}},
        {"periodic_cubic_m0_1", {0x1.ab852e60183a5p+4, 0x1.ab852e79c77fcp+4, 0x1.ab852e79c77fp+4, 0x1.ab852e79c77fp+4}},
        {"periodic_cubic_m0_2",
         {0x1.1455324edd164p+5, 0x1.14553249c5891p+5, 0x1.14553249c59e8p+5, 0x1.14553249c59e7p+5}},
        {"periodic_quadratic_rational",
         {0x1.d4fc39f367d54p+4, 0x1.d4fc39f29a441p+4, 0x1.d4fc39f29977ep+4, 0x1.d4fc39f29977ep+4}},
        {"periodic_degree_1", {0x1.c2d1655421332p+4, 0x1.c2d1655421332p+4, 0x1.c2d1655421332p+4, 0x1.c2d1655421332p+4}},
        {"periodic_quartic_rational_three_poles",
         {0x1.b57e5bb0b10ffp+3, 0x1.b57e5bb0849ffp+3, 0x1.b57e5bb084a31p+3, 0x1.b57e5bb084a31p+3}},
        {"degree_5_clamped", {0x1.1a93c5b00801ep+5, 0x1.1a93c5b436b58p+5, 0x1.1a93c5b436b5ep+5, 0x1.1a93c5b436b5ep+5}},
        {"degree_7_rational", {0x1.a4b474160c6fcp+4, 0x1.a4b474165659cp+4, 0x1.a4b47416565f8p+4, 0x1.a4b47416565f6p+4}},
        {"degree_9_clamped_rational",
         {0x1.1014119719ee4p+5, 0x1.1014119719938p+5, 0x1.10141197198c4p+5, 0x1.10141197198c4p+5}},
        {"degree_9_periodic", {0x1.3d0dc4a75035bp+4, 0x1.3d0dc4a73ed79p+4, 0x1.3d0dc4a73edcfp+4, 0x1.3d0dc4a73edd1p+4}},
        {"degree_25_bezier", {0x1.8736144192d04p+4, 0x1.87361442c6d1p+4, 0x1.87361442c6c0ap+4, 0x1.87361442c6c0ap+4}},
        {"degree_25_rational",
         {0x1.f47249b50b67ap+4, 0x1.f47249aa625aap+4, 0x1.f47249aa623fcp+4, 0x1.f47249aa623fcp+4}},
    };
    const auto& catalogue = testing_support::catalogue();
    // Fatal on purpose: the loop indexes pinned with catalogue positions, so a shorter table would
    // be read past its end.
    ASSERT_EQ(pinned.size(), catalogue.size());
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        ASSERT_EQ(catalogue[i].name, pinned[i].name);
        // The argument 7 is part of what is pinned: the stored bits belong to the curves built
        // with it.
        const BSplineCurve3D curve = testing_support::catalogue_curve(catalogue[i], 7);
        const std::array<double, 4> budgets{1e-3, 1e-6, 1e-9, 1e-12};
        for (std::size_t k = 0; k < budgets.size(); ++k) {
            // Plain equality, so a change in the last bit fails. The differences between budgets
            // are that small: clamped_cubic ends in 4f4 for 1e-6 and in 4f1 for 1e-9, three units
            // in the last place apart.
            EXPECT_EQ(curve.length(budgets[k]), pinned[i].bits[k]) << pinned[i].name << " " << budgets[k];
        }
    }
}

TEST(Length, ZeroNegativeAndNanBudgetsStillEnd) {
    const BSplineCurve3D c = quarter_circle(1.0);
    // A comparison with NaN is false and no error estimate falls below a negative budget, so a
    // loop that waited only for the budget to be met would not finish. The result must still be
    // accurate to 1e-13.
    for (const double max_error : {0.0, -1.0, kNaN}) {
        const double length = c.length(max_error);
        EXPECT_NEAR(length, kPi / 2.0, 1e-13) << max_error;
    }
}

// Length of a polyline through many points of each span, refined once by
// Richardson extrapolation (the chord error falls as 1/steps^2): a reference
// that shares nothing with the quadrature.
double polyline_length(const BSplineCurve3D& curve, int steps) {
    const std::vector<double> breaks = curve.knot_vector().breaks();
    // Every span is divided into n steps of its own, so breaks are always vertices and no chord
    // cuts a corner. That keeps the error proportional to 1/n^2, which the extrapolation below
    // depends on.
    const auto chords = [&](int n) {
        double sum = 0.0;
        for (std::size_t s = 0; s + 1 < breaks.size(); ++s) {
            Point3D prev = curve.eval_point(breaks[s]);
            for (int i = 1; i <= n; ++i) {
                const double t = i == n ? std::nextafter(breaks[s + 1], -kInf)
                                        : breaks[s] + (breaks[s + 1] - breaks[s]) * i / n;
                const Point3D q = curve.eval_point(t);
                sum += distance(prev, q);
                prev = q;
            }
        }
        return sum;
    };
    // Doubling the steps quarters the error, so this combination cancels its leading term. For a
    // true length of 10 with chord sums 9.96 and 9.99, it gives (39.96 - 9.96) / 3 = 10.
    return (4.0 * chords(2 * steps) - chords(steps)) / 3.0;
}

// Budgets below what the integrand's rounding allows: each call ends at once
// (a hang would show as a time-out) with about the best attainable value.
const std::vector<double> kUnattainableBudgets{0.0, -1.0, kNaN, 1e-30};

TEST(Length, RationalSegmentWithFarApartWeightsEnds) {
    // All of the length sits where w is a small difference of large weights.
    const auto segment = BSplineCurve3D::make(1, {{1, 2, 3}, {4, 6, 3}}, {8.73, 0.001}, {0, 1}, {2, 2}, false);
    ASSERT_TRUE(segment.has_value());
    for (const double max_error : kUnattainableBudgets) {
        EXPECT_NEAR(segment->length(max_error), 5.0, 1e-10) << max_error;
    }
}

TEST(Length, ZeroLengthRationalCurveEnds) {
    // The speed is rounding noise of 3·(1 + t) − (3 + 3t) everywhere.
    const auto point = BSplineCurve3D::make(1, {{3, 0, 0}, {3, 0, 0}}, {1.0, 2.0}, {0, 1}, {2, 2}, false);
    ASSERT_TRUE(point.has_value());
    for (const double max_error : {0.0, -1.0, kNaN, 1e-30, 1e-9}) {
        const double length = point->length(max_error);
        // A speed is a magnitude, so noise can add up to a tiny positive length but not to a
        // negative one. A NaN result would fail both bounds.
        EXPECT_GE(length, 0.0) << max_error;
        EXPECT_LE(length, 1e-14) << max_error;
    }
}

TEST(Length, SmallCubicFarFromTheOriginEnds) {
    // A cubic 4e-3 long around (1e6, 1e6, 1e6); the reference is the same
    // curve moved back to the origin (exact subtractions).
    const std::vector<Point3D> shape{{0, 0, 0}, {1e-3, 1e-3, 0}, {2e-3, -1e-3, 1e-3}, {3e-3, 0, 0}};
    std::vector<Point3D> far;
    std::vector<Point3D> back;
    for (const Point3D& p : shape) {
        far.push_back({p.x + 1e6, p.y + 1e6, p.z + 1e6});
        // Doubles near 1e6 are about 1.2e-10 apart, so adding the offset rounds the small
        // coordinates. Subtracting it from the rounded poles, and not reusing shape, gives the
        // reference exactly the same rounded geometry.
        back.push_back({far.back().x - 1e6, far.back().y - 1e6, far.back().z - 1e6});
    }
    const auto curve = BSplineCurve3D::make(3, far, {0, 1}, {4, 4}, false);
    const auto reference = BSplineCurve3D::make(3, back, {0, 1}, {4, 4}, false);
    ASSERT_TRUE(curve.has_value() && reference.has_value());
    const double expected = polyline_length(*reference, 2000);
    // The reference curve is first checked against the chord sum, so a failure below points to the
    // distance from the origin and not to the shape.
    EXPECT_NEAR(reference->length(1e-15), expected, 1e-15);
    for (const double max_error : {1e-12, 0.0, -1.0, kNaN, 1e-30}) {
        EXPECT_NEAR(curve->length(max_error), expected, 1e-7 * expected) << max_error;
    }
}

TEST(Length, HighDegreeCurveWithANarrowSpanEnds) {
    // Degree 11 with a span 1e-9 wide between two ordinary ones.
    const std::vector<Point3D> poles{{0, 0, 0}, {1, 2, 0}, {2, 1, 1}, {3, 3, 0},  {4, 0, 2},   {5, 2, 1},  {6, -1, 0},
                                     {7, 1, 1}, {8, 3, 2}, {9, 0, 0}, {10, 2, 1}, {11, -1, 2}, {12, 1, 0}, {13, 0, 1}};
    // The knots count 12 + 1 + 1 + 12 = 26, which less 12 gives the 14 poles. As budgets are
    // shared by width, the middle span gets only a billionth of the total: 1e-18 out of 1e-9.
    const auto curve = BSplineCurve3D::make(11, poles, {0, 0.5, 0.5 + 1e-9, 1}, {12, 1, 1, 12}, false);
    ASSERT_TRUE(curve.has_value());
    const double expected = polyline_length(*curve, 2000);
    for (const double max_error : {1e-9, 1e-12, 0.0, -1.0, kNaN, 1e-30}) {
        EXPECT_NEAR(curve->length(max_error), expected, 1e-9 * expected) << max_error;
    }
}

TEST(Length, NonFinitePolesGiveANonFiniteResult) {
    const auto nan_pole = BSplineCurve3D::make(3, {{0, 0, 0}, {1, kNaN, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}, {0, 1, 2},
                                               {4, 1, 4}, false);
    // NaN and infinity are both accepted; what matters is that bad input shows in the result
    // instead of ending in a plausible number. Both curves rely on make accepting such values.
    EXPECT_FALSE(is_finite(nan_pole->length(1e-9)));
    const auto inf_weight = BSplineCurve3D::make(2, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, kInf, 1}, {0, 1}, {3, 3},
                                                 false);
    EXPECT_FALSE(is_finite(inf_weight->length(1e-9)));
}

// Each span gets the budget ((b1 - b0) * max_error) / W and its integral is
// added in span order: the length is exactly that sum.
TEST(Length, SpansShareTheBudgetByWidth) {
    const double w = kHalfSqrt2;
    // The four arcs are equally long but their knot widths are 0.1, 5, 0.4 and 1.5 out of 7, so a
    // split by length or into equal parts would give other budgets than the split by width.
    const auto circle = BSplineCurve3D::make(
        2, {{3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {-3, 3, 0}, {-3, 0, 0}, {-3, -3, 0}, {0, -3, 0}, {3, -3, 0}},
        {1, w, 1, w, 1, w, 1, w}, {0, 0.1, 5.1, 5.5, 7}, {2, 2, 2, 2, 2}, true);
    ASSERT_TRUE(circle.has_value());
    const std::vector<double> breaks = circle->knot_vector().breaks();
    for (const double max_error : {1e-3, 1e-9, 1e-14}) {
        double total = 0.0;
        for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
            std::array<HomogeneousPoint, 26> bez{};
            // The midpoint names the span without doubt, whereas a break touches two. Degree 2
            // fills only the first three points of the buffer, and the view below is cut to them
            // because bezier_speed has just the number of points to tell the degree.
            circle->span_bezier_points(bez, (breaks[i] + breaks[i + 1]) * 0.5);
            const std::span<const HomogeneousPoint> piece(bez.data(), 3);
            // Multiply first, then divide: another order could round differently, and the total is
            // compared bit for bit.
            const double tau = ((breaks[i + 1] - breaks[i]) * max_error) / (breaks.back() - breaks.front());
            // Integration runs over the piece's own parameter from 0 to 1. Arc length does not
            // depend on the parametrisation, so no factor for the knot width is needed.
            total += integrate_from([&](double t) { return bezier_speed(piece, t); }, 0, 0.0, 1.0, tau);
        }
        EXPECT_EQ(circle->length(max_error), total) << max_error;
        // The shares add up to max_error, so the whole circle of radius 3 is within the caller's
        // budget.
        EXPECT_NEAR(total, 6.0 * kPi, max_error);
    }
}

TEST(Length, BezierSpeed) {
    // A straight cubic with uniform control points moves at speed 3·|step|.
    const std::array<HomogeneousPoint, 4> line{{{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}}};
    for (double t : {0.0, 0.25, 1.0}) EXPECT_EQ(bezier_speed(line, t), 3.0);
    // Degree 1: nothing to reduce.
    const std::array<HomogeneousPoint, 2> seg{{{0, 0, 0, 1}, {3, 4, 0, 1}}};
    EXPECT_EQ(bezier_speed(seg, 0.3), 5.0);
    // The rational quarter circle of radius 1 has speed |C'| at its ends:
    // 2·w1/w0 = sqrt(2).
    const std::array<HomogeneousPoint, 3> arc{{{1, 0, 0, 1}, {kHalfSqrt2, kHalfSqrt2, 0, kHalfSqrt2}, {0, 1, 0, 1}}};
    EXPECT_NEAR(bezier_speed(arc, 0.0), std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(bezier_speed(arc, 1.0), std::sqrt(2.0), 1e-15);
}

}  // namespace
}  // namespace tavrilon
