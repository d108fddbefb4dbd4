// Local minima of the distance between two curves: the closed form of two
// straight curves, the search along an unbounded line, seeded minimisation,
// and the merging of flat valleys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "curves/conversion.hpp"
#include "intersect/numeric/curve_curve_minima.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

std::vector<CurveCurveExtremum> minima(const CurveArg& a, const CurveArg& b, const Tolerance& tol = kTol) {
    return curve_curve_minima(a, b, tol).minima();
}

void expect_extremum(const CurveCurveExtremum& e, double s, double t, double d, double eps = 1e-12) {
    EXPECT_NEAR(e.first_param, s, eps);
    EXPECT_NEAR(e.second_param, t, eps);
    EXPECT_NEAR(e.distance, d, eps);
}

// Each reported distance is the distance of the two reported points, and
// the minima come in ascending order.
void expect_consistent(const CurveArg& a, const CurveArg& b, const std::vector<CurveCurveExtremum>& found) {
    for (const CurveCurveExtremum& e : found) {
        EXPECT_NEAR(e.distance, gap_at(a, e.first_param, b, e.second_param), 1e-12);
    }
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(),
                               [](const auto& x, const auto& y) { return x.distance < y.distance; }));
}

TEST(StraightPairTest, SkewCrossingAndParallelLines) {
    const CurveArg a = whole(line(P(1, 2, 3), V(1, 0, 0)));
    const CurveArg b = whole(line(P(4, 5, 7), V(0, 1, 0)));
    std::vector<CurveCurveExtremum> m = minima(a, b);
    ASSERT_EQ(m.size(), 1u);
    expect_extremum(m[0], 3.0, -3.0, 4.0);

    const CurveArg c = whole(line(P(0, 0, 0), V(1, 1, 0)));
    const CurveArg d = whole(line(P(2, 0, 0), V(0, 1, 0)));
    m = minima(c, d);
    ASSERT_EQ(m.size(), 1u);
    expect_extremum(m[0], 2.0 * std::sqrt(2.0), 2.0, 0.0, 1e-14);

    // Parallel lines 2 apart: anchored at the first line's parameter 0.
    const CurveArg e = whole(line(P(0, 0, 0), V(1, 0, 0)));
    const CurveArg f = whole(line(P(5, 2, 0), V(1, 0, 0)));
    m = minima(e, f);
    ASSERT_EQ(m.size(), 1u);
    expect_extremum(m[0], 0.0, -5.0, 2.0);
    m = minima(f, e);
    ASSERT_EQ(m.size(), 1u);
    expect_extremum(m[0], 0.0, 5.0, 2.0);
}

TEST(StraightPairTest, SegmentsPairAnEndWithItsClampedFoot) {
    // Collinear: the ends facing each other, found first from a's upper end.
    const CurveArg a = trimmed(line(P(0, 0, 0), V(1, 0, 0)), 0.0, 1.0);
    const CurveArg b = trimmed(line(P(0, 0, 0), V(1, 0, 0)), 2.0, 3.0);
    std::vector<CurveCurveExtremum> m = minima(a, b);
    ASSERT_EQ(m.size(), 1u);
    expect_extremum(m[0], 1.0, 2.0, 1.0);

    // Skew segments whose common perpendicular lies beyond a's end.
    const CurveArg c = trimmed(line(P(0, 0, 0), V(1, 0, 0)), 0.0, 1.0);
    const CurveArg d = trimmed(line(P(3, -1, 1), V(0, 1, 0)), 0.0, 2.0);
    m = minima(c, d);
    ASSERT_EQ(m.size(), 1u);
    expect_extremum(m[0], 1.0, 1.0, std::sqrt(5.0));

    // A segment and an unbounded line: the perpendicular foot is inside.
    const CurveArg l = whole(line(P(0.5, -4, 2), V(0, 1, 0)));
    m = minima(c, l);
    ASSERT_EQ(m.size(), 1u);
    expect_extremum(m[0], 0.5, 4.0, 2.0);
}

TEST(ValleyTest, ConcentricCirclesGiveOneMinimumAtTheFirstBase) {
    const CurveArg a = whole(circle(P(1, -2, 0.5), V(0.2, 0.3, 1), 1.0));
    const CurveArg b = whole(circle(P(1, -2, 0.5), V(0.2, 0.3, 1), 2.0));
    const std::vector<CurveCurveExtremum> m = minima(a, b);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].first_param, 0.0);
    // Its closest point on the second circle: parameter 0, modulo the turn.
    EXPECT_NEAR(std::remainder(m[0].second_param, kTwoPi), 0.0, 1e-9);
    EXPECT_NEAR(m[0].distance, 1.0, 1e-12);
    expect_consistent(a, b, m);
}

TEST(ValleyTest, TwoEqualArcsOverlapInOneMinimumAtTheLowerEnd) {
    const Circle3D c = circle(P(0, 0, 0), V(0, 0, 1), 2.0);
    const CurveArg a = trimmed(c, 0.5, 2.0);
    const CurveArg b = trimmed(c, 0.5, 2.0);
    const std::vector<CurveCurveExtremum> m = minima(a, b);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].first_param, 0.5);
    EXPECT_NEAR(m[0].second_param, 0.5, 1e-7);
    EXPECT_LE(m[0].distance, kConf);
}

// An unbounded line along the axis of a whole circle: the offset is the
// radius everywhere, a single valley anchored at the circle's parameter 0.
// The second-order test must not depend on rounding at the valley floor, so
// the case is repeated over many placements.
TEST(ValleyTest, LineAlongTheAxisOfACircleInBothOrders) {
    Random rng(18);
    for (int k = 0; k < 40; ++k) {
        const Point3D centre = rng.point(50.0);
        const Vector3D axis = rng.direction();
        const double radius = std::exp(rng.uniform(-3.0, 6.0));
        const Point3D origin = centre + rng.uniform(-20.0, 20.0) * axis;
        const Line3D l = line(origin, axis);
        const Circle3D c = circle(centre, axis, radius);
        const CurveArg la = whole(l);
        const CurveArg ca = whole(c);
        const double foot = l.parameter_of(c.eval_point(0.0));

        const std::vector<CurveCurveExtremum> m = minima(ca, la);
        ASSERT_EQ(m.size(), 1u) << "placement " << k << " radius " << radius;
        EXPECT_EQ(m[0].first_param, 0.0);
        EXPECT_NEAR(m[0].second_param, foot, 1e-9 * (std::abs(foot) + radius));
        EXPECT_NEAR(m[0].distance, radius, 1e-9 * radius);

        const std::vector<CurveCurveExtremum> r = minima(la, ca);
        ASSERT_EQ(r.size(), 1u) << "placement " << k << " radius " << radius;
        EXPECT_EQ(r[0].second_param, 0.0);
        EXPECT_NEAR(r[0].first_param, foot, 1e-9 * (std::abs(foot) + radius));
        EXPECT_NEAR(r[0].distance, radius, 1e-9 * radius);
    }
}

// A family of equal minima (or an overlap) is one result, at the first
// curve's base parameter where the family reaches it, else at the second's:
// the table gives (s on a, t on b) with a first and with b first, and the
// distance.
struct FamilyCase {
    const char* name;
    CurveArg a;
    CurveArg b;
    double s;
    double t;
    double swapped_s;
    double swapped_t;
    double d;
};

class FamilyTest : public testing::TestWithParam<int> {};

std::vector<FamilyCase> family_cases() {
    const Ellipse3D e = ellipse(P(1, 2, 3), V(0, 0, 1), V(1, 0, 0), 2.0, 1.0);
    const Circle3D c = circle(P(-1, 0.5, 2), V(0.3, -0.2, 1), 1.5);
    // A polyline whose first three legs run along the x axis, then leaves it.
    const BSplineCurve3D rail = bspline(1, {P(-3, 0, 0), P(-1, 0, 0), P(1, 0, 0), P(3, 0, 0), P(4, -2, 0)},
                                        {0, 0, 1, 2, 3, 4, 4});
    return {
        // The line's base (z = -1) is off the family: the circle's base.
        {"line along the axis of a circle", whole(line(P(0, 0, -1), V(0, 0, 1))),
         whole(circle(P(0, 0, 0), V(0, 0, 1), 2.0)), 1.0, 0.0, 1.0, 0.0, 2.0},
        {"concentric circles", whole(circle(P(1, 1, 1), V(0, 0, 1), 1.0)), whole(circle(P(1, 1, 1), V(0, 0, 1), 3.0)),
         0.0, 0.0, 0.0, 0.0, 2.0},
        {"ellipse and its own B-spline", whole(e), whole(Curve3D(to_bspline(e).value())), 0.0, 0.0, 0.0, 0.0, 0.0},
        {"circle and its own B-spline", whole(c), whole(Curve3D(to_bspline(c).value())), 0.0, 0.0, 0.0, 0.0, 0.0},
        // The line's base (x = 0) lies on the shared stretch, and so does the
        // polyline's (x = -3).
        {"line beside a polyline's straight legs", whole(line(P(0, 1, 0), V(1, 0, 0))), whole(rail), 0.0, 1.5, -3.0,
         0.0, 1.0},
    };
}

TEST_P(FamilyTest, IsReportedOnceAtABaseParameterInBothOrders) {
    const FamilyCase c = family_cases()[static_cast<std::size_t>(GetParam())];
    for (const bool swap : {false, true}) {
        const std::vector<CurveCurveExtremum> m = swap ? minima(c.b, c.a) : minima(c.a, c.b);
        ASSERT_EQ(m.size(), 1u) << c.name << (swap ? " swapped" : "");
        const double s = swap ? m[0].second_param : m[0].first_param;
        const double t = swap ? m[0].first_param : m[0].second_param;
        EXPECT_NEAR(s, swap ? c.swapped_s : c.s, 1e-9) << c.name << (swap ? " swapped" : "");
        EXPECT_NEAR(std::remainder(t - (swap ? c.swapped_t : c.t), c.b.period().value_or(1e300)), 0.0, 1e-9)
            << c.name << (swap ? " swapped" : "");
        EXPECT_NEAR(m[0].distance, c.d, 1e-9) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FamilyTest, testing::Range(0, 5));

// Two coplanar concentric circles whose gap is the confusion distance: the
// rounding of the distance puts some of the family's members within
// confusion and some beyond it, and the family is still one, at the bases.
TEST(ValleyTest, ConcentricCirclesAtTheConfusionDistanceAreOneFamily) {
    for (const double k : {1e-6, 1e-3, 1.0, 1e3, 1e8}) {
        for (const double f : {1e-7, 1e-6, 1e-4, 1e-2}) {
            const Tolerance tol{f * k, kTol.angular, kTol.parametric};
            const CurveArg a = whole(circle(P(0, 0, 0), V(0, 0, 1), k));
            const CurveArg b = whole(circle(P(0, 0, 0), V(0, 0, 1), k + f * k));
            for (const bool swap : {false, true}) {
                const std::vector<CurveCurveExtremum> m = swap ? minima(b, a, tol) : minima(a, b, tol);
                ASSERT_EQ(m.size(), 1u) << k << " " << f << (swap ? " swapped" : "");
                EXPECT_EQ(m[0].first_param, 0.0) << k << " " << f;
                EXPECT_NEAR(std::remainder(m[0].second_param, kTwoPi), 0.0, 1e-9) << k << " " << f;
                EXPECT_NEAR(m[0].distance, f * k, 1e-9 * f * k) << k << " " << f;
            }
        }
    }
}

TEST(LineCurveTest, LineThroughTheCentreCrossesTheCircleTwice) {
    const CurveArg c = whole(circle(P(1, 1, 0), V(0, 0, 1), 2.0));
    const CurveArg l = whole(line(P(1, 1, 0), V(1, 1, 0)));
    const std::vector<CurveCurveExtremum> m = minima(l, c);
    ASSERT_EQ(m.size(), 2u);
    for (const CurveCurveExtremum& e : m) {
        EXPECT_LE(e.distance, kConf);
        EXPECT_NEAR(std::abs(e.first_param), 2.0, 1e-9);
    }
    EXPECT_GT(std::abs(m[0].first_param - m[1].first_param), 3.9);
    expect_consistent(l, c, m);
}

TEST(GeneralTest, UnitCirclesThreeApartHaveOnlyTheFacingMinimum) {
    const CurveArg a = whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0));
    const CurveArg b = whole(circle(P(3, 0, 0), V(0, 0, 1), 1.0));
    const std::vector<CurveCurveExtremum> m = minima(a, b);
    ASSERT_EQ(m.size(), 1u);
    expect_extremum(m[0], 0.0, kPi, 1.0, 1e-9);

    // Out of plane as well: the saddles and the maximum stay out.
    const CurveArg c = whole(circle(P(3, 0, 0), V(0, 1, 1), 1.0));
    for (const CurveCurveExtremum& e : minima(a, c)) EXPECT_LT(e.distance, 3.0);
}

TEST(GeneralTest, SegmentEndBeyondTheCircleIsAMinimumAgainstItsEnd) {
    const CurveArg c = whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0));
    const CurveArg s = trimmed(line(P(3, 0, 0), V(1, 0, 0)), 0.0, 2.0);
    std::vector<CurveCurveExtremum> m = minima(s, c);
    ASSERT_EQ(m.size(), 1u);
    expect_extremum(m[0], 0.0, 0.0, 2.0, 1e-9);
    m = minima(c, s);
    ASSERT_EQ(m.size(), 1u);
    expect_extremum(m[0], 0.0, 0.0, 2.0, 1e-9);

    // Oblique and off the plane: the end still wins against the circle.
    const CurveArg o = trimmed(line(P(2, 1, 0.5), V(1, 1, 1)), 0.0, 3.0);
    m = minima(o, c);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].first_param, 0.0);
    EXPECT_NEAR(m[0].distance, std::hypot(std::sqrt(5.0) - 1.0, 0.5), 1e-9);
}

// Isolated minima of distinct distances come back exchanged when the curves
// are swapped.
TEST(GeneralTest, SwappingTheCurvesExchangesTheParameters) {
    const CurveArg a = whole(ellipse(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 3.0, 1.0));
    const CurveArg b = whole(circle(P(0.5, 2.5, 0.7), V(0.3, 0, 1), 1.2));
    const std::vector<CurveCurveExtremum> ab = minima(a, b);
    const std::vector<CurveCurveExtremum> ba = minima(b, a);
    ASSERT_FALSE(ab.empty());
    ASSERT_EQ(ab.size(), ba.size());
    for (std::size_t i = 0; i < ab.size(); ++i) {
        EXPECT_NEAR(ab[i].distance, ba[i].distance, 1e-12);
        EXPECT_NEAR(ab[i].first_param, ba[i].second_param, 1e-7);
        EXPECT_NEAR(ab[i].second_param, ba[i].first_param, 1e-7);
    }
    expect_consistent(a, b, ab);
}

// An unbounded curve that is not straight is seeded by walking out from its
// base: a parabola passing over a circle.
TEST(GeneralTest, ParabolaOverACircle) {
    const CurveArg p = whole(parabola(P(0, 0, 2), V(0, 0, 1), V(1, 0, 0), 0.25));  // (t², t, 2)
    const CurveArg c = whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0));
    const std::vector<CurveCurveExtremum> m = minima(p, c);
    ASSERT_FALSE(m.empty());
    // The nearest pair: the apex (0, 0, 2) and the circle point (1, 0, 0)
    // (at distance √5), or a point at the same height closer in plan.
    double best = testing_support::kInf;
    for (int i = -400; i <= 400; ++i) {
        for (int j = 0; j < 400; ++j) {
            best = std::min(best, gap_at(p, i / 100.0, c, kTwoPi * j / 400.0));
        }
    }
    EXPECT_LE(m[0].distance, best + 1e-12);
    EXPECT_GE(m[0].distance, best - 1e-3);
    expect_consistent(p, c, m);
}

// A cubic on a span 0.001 wide, 2,589 from a segment 1.1e8 long whose
// middle lies 8e6 from the origin: the rounding of the distance hides its
// last decrease along the valley of the minimum, which runs along both
// parameters, and the minimisation stops short of it. The minimum (t, s,
// distance) comes from the exact foot on the line, Newton in 50 digits.
TEST(GeneralTest, AMinimumInAValleyBesideAFarLongSegmentIsReached) {
    const CurveArg cubic = whole(
        bspline(3,
                {P(-2820.851043, 1510.187637, 371.775753), P(1698.239125, 716.635527, 904.821094),
                 P(1716.922915, 698.419662, 875.814566), P(1734.859599, 681.140675, 847.669277)},
                {0, 0, 0, 0, 0.001, 0.001, 0.001, 0.001}));
    const CurveArg segment = trimmed(
        line(P(-6580301.0, -3305899.0, -3673988.0), V(-0.7995414120971691, -0.40151060567889785, -0.44667971060820477)),
        -5.6e7, 5.6e7);
    const double t = 0.0007361151610724235;
    const double s = -8231650.883403123645;
    const double d = 2588.946098681115488;
    for (const bool swap : {false, true}) {
        const std::vector<CurveCurveExtremum> m = swap ? minima(cubic, segment) : minima(segment, cubic);
        ASSERT_EQ(m.size(), 1u) << swap;
        // t within a confusion's move along the cubic, which runs 4.6e6 per
        // unit of t; the segment's points carry rounding of 1e-9.
        EXPECT_NEAR(swap ? m[0].first_param : m[0].second_param, t, 3e-14) << swap;
        EXPECT_NEAR(swap ? m[0].second_param : m[0].first_param, s, 1e-6) << swap;
        EXPECT_NEAR(m[0].distance, d, 1e-8) << swap;
        expect_consistent(swap ? cubic : segment, swap ? segment : cubic, m);
    }
}

// Corners and ends are extremum candidates, however the spans lie.
TEST(CurveBeziersTest, CornerAndNarrowSpanMinima) {
    const CurveArg a = whole(bspline(1, {P(0, 0, 0), P(1, 1, 0), P(2, 0, 0)}, {0, 0, 0.5, 1, 1}));
    const CurveArg b = whole(bspline(1, {P(0, 2, 0), P(2, 2, 0)}, {0, 0, 1, 1}));
    const std::vector<CurveCurveExtremum> m = curve_curve_minima(a, b, kTol).minima();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NEAR(m[0].first_param, 0.5, 1e-12);
    EXPECT_NEAR(m[0].second_param, 0.5, 1e-12);
    EXPECT_NEAR(m[0].distance, 1.0, 1e-12);
    // A bump of the first curve inside a span 0.001 wide comes nearest.
    const CurveArg bump = whole(bspline(2, {P(0, 0, 0), P(1, 0, 0), P(1.0005, 1.5, 0), P(1.001, 0, 0), P(2, 0, 0)},
                                        {0, 0, 0, 0.5, 0.501, 1, 1, 1}));
    const std::vector<CurveCurveExtremum> mb = curve_curve_minima(bump, b, kTol).minima();
    ASSERT_FALSE(mb.empty());
    EXPECT_GT(mb[0].first_param, 0.5);
    EXPECT_LT(mb[0].first_param, 0.501);
}

// Equal minima at evenly spaced corners (a zigzag under a segment, every
// upper corner at distance 1) are separate minima, however the probes of a
// flat valley between two of them fall on the others.
TEST(CurveBeziersTest, EqualMinimaAtEvenlySpacedCornersStaySeparate) {
    std::vector<Point3D> poles;
    std::vector<double> flat{0.0};
    for (int i = 0; i <= 40; ++i) {
        poles.push_back(P(i, i % 2, 0));
        flat.push_back(i);
    }
    flat.push_back(40.0);
    const CurveArg zig = whole(bspline(1, poles, flat));
    const CurveArg seg = trimmed(line(P(-5, 2, 0), V(1, 0, 0)), 0.0, 50.0);
    for (const bool swapped : {false, true}) {
        const std::vector<CurveCurveExtremum> m = minima(swapped ? seg : zig, swapped ? zig : seg);
        int corners = 0;
        for (const CurveCurveExtremum& e : m) {
            const double t = swapped ? e.second_param : e.first_param;
            if (std::abs(e.distance - 1.0) <= 1e-12 && std::abs(t - std::round(t)) <= 1e-9) ++corners;
        }
        EXPECT_EQ(corners, 20) << (swapped ? "swapped" : "");
    }
}

// A cubic waving about an analytic curve crosses it wherever its signed
// offset (the curve's own implicit measure, sampled densely) changes sign:
// every crossing is a zero-distance minimum, whatever the analytic curve and
// whichever argument it is, with the analytic curve's own parameters.
TEST(AnalyticPartnerTest, EveryCrossingOfAWavyCubicIsAMinimum) {
    const Frame3D frame = *Frame3D::make(P(0.3, -0.2, 0.1), V(0, 0, 1), V(1, 0.4, 0));
    struct Case {
        const char* name;
        CurveArg curve;
        double lo;
        double hi;
        // Signed offset of a point in the frame's plane (x, y).
        double (*offset)(double x, double y);
    };
    const Case cases[] = {
        {"circle", whole(*Circle3D::from_frame(frame, 2.0)), 0.0, kTwoPi,
         [](double x, double y) { return std::hypot(x, y) - 2.0; }},
        {"ellipse", whole(*Ellipse3D::from_frame(frame, 3.0, 1.0)), 0.0, kTwoPi,
         [](double x, double y) { return std::hypot(x / 3.0, y) - 1.0; }},
        {"arc across the seam", trimmed(*Circle3D::from_frame(frame, 2.0), 4.5, 9.0), 4.5, 9.0,
         [](double x, double y) { return std::hypot(x, y) - 2.0; }},
        {"parabola", whole(*Parabola3D::from_frame(frame, 0.5)), -4.0, 4.0,
         [](double x, double y) { return x - y * y / 2.0; }},
        {"hyperbola", whole(*Hyperbola3D::from_frame(frame, 1.0, 1.5)), -1.5, 1.5,
         [](double x, double y) { return x - std::sqrt(1.0 + y * y / 2.25); }},
    };
    for (const Case& k : cases) {
        // The wave: points of the analytic curve over [lo, hi] pushed along
        // the frame's plane normal to it by 0.08·sin(13·2π·f).
        std::vector<Point3D> poles;
        const int n = 160;
        for (int i = 0; i <= n; ++i) {
            const double f = static_cast<double>(i) / n;
            const double t = k.lo + f * (k.hi - k.lo);
            const Vector3D d = k.curve.eval_derivative(t, 1);
            const Vector3D side = (1.0 / magnitude(d)) * cross(frame.z_direction, d);
            poles.push_back(k.curve.eval_point(t) + (0.08 * std::sin(13.0 * kTwoPi * (f + 0.37 / 13.0))) * side);
        }
        const CurveArg wave = whole(bspline(3, poles, clamped_uniform(poles.size(), 3)));
        const auto local = [&](Point3D p) {
            const Vector3D w = p - frame.origin;
            return k.offset(dot(w, frame.x_direction), dot(w, frame.y_direction));
        };
        int changes = 0;
        double previous = local(wave.eval_point(0.0));
        for (int i = 1; i <= 200000; ++i) {
            const double now = local(wave.eval_point(i / 200000.0));
            if ((now < 0.0) != (previous < 0.0)) ++changes;
            previous = now;
        }
        EXPECT_GE(changes, 24) << k.name;
        for (const bool swapped : {false, true}) {
            const std::vector<CurveCurveExtremum> m =
                curve_curve_near_minima(swapped ? k.curve : wave, swapped ? wave : k.curve, kTol).minima();
            int zero = 0;
            for (const CurveCurveExtremum& e : m) {
                if (e.distance > kConf) continue;
                ++zero;
                const double t = swapped ? e.first_param : e.second_param;
                const double s = swapped ? e.second_param : e.first_param;
                EXPECT_LE(distance(k.curve.eval_point(t), wave.eval_point(s)), kConf) << k.name;
                const auto [lo, hi] = k.curve.bounds();
                if (std::isfinite(lo) && std::isfinite(hi)) {
                    EXPECT_GE(t, lo) << k.name;
                    EXPECT_LE(t, hi) << k.name;
                }
            }
            EXPECT_EQ(zero, changes) << k.name << (swapped ? " swapped" : "");
        }
    }
}

// Newton on the gradient of half the squared distance from (s, t), written
// for the test: where it settles, or nothing where the Hessian is not
// positive definite on the way or it leaves [0, 1]².
std::optional<std::pair<double, double>> stationary_near(const CurveArg& a, const CurveArg& b, double s, double t) {
    for (int k = 0; k < 30; ++k) {
        const Vector3D d = a.eval_point(s) - b.eval_point(t);
        const Vector3D da = a.eval_derivative(s, 1);
        const Vector3D db = b.eval_derivative(t, 1);
        const double gs = dot(da, d);
        const double gt = -dot(db, d);
        const double hss = dot(da, da) + dot(a.eval_derivative(s, 2), d);
        const double htt = dot(db, db) - dot(b.eval_derivative(t, 2), d);
        const double hst = -dot(da, db);
        const double det = hss * htt - hst * hst;
        if (!(hss > 0.0) || !(det > 0.0)) return std::nullopt;
        const double ns = s - (htt * gs - hst * gt) / det;
        const double nt = t - (hss * gt - hst * gs) / det;
        if (!(ns > 0.0 && ns < 1.0 && nt > 0.0 && nt < 1.0)) return std::nullopt;
        if (ns == s && nt == t) break;
        s = ns;
        t = nt;
    }
    return std::pair{s, t};
}

// The minimisation stops where the distance stops falling, about the square
// root of the rounding away in the parameters; the minima reported come out
// where the gradient is zero to full precision: at the arch's vertex above
// the x axis exactly, and at the point Newton on the gradient settles on for
// random pairs, in either order.
TEST(PolishTest, IsolatedMinimaComeOutToFullPrecision) {
    const CurveArg arch = whole(bspline(2, {P(-1, 1, 0), P(0, -0.5, 0), P(1, 1, 0)}, {0, 0, 0, 1, 1, 1}));
    const CurveArg axis = whole(line(P(0, 0, 0), V(1, 0, 0)));
    for (const bool swap : {false, true}) {
        const std::vector<CurveCurveExtremum> m = swap ? minima(axis, arch) : minima(arch, axis);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_NEAR(swap ? m[0].second_param : m[0].first_param, 0.5, 1e-15);
        EXPECT_NEAR(swap ? m[0].first_param : m[0].second_param, 0.0, 1e-15);
        EXPECT_NEAR(m[0].distance, 0.25, 1e-15);
    }
    Random rng(4407);
    int checked = 0;
    for (int k = 0; k < 40; ++k) {
        const CurveArg a = whole(random_spline(rng, 2 + k % 3, 5 + k % 4, k % 2 == 1));
        const CurveArg b = whole(random_spline(rng, 3, 6, k % 3 == 0));
        for (const bool swap : {false, true}) {
            for (const CurveCurveExtremum& e : swap ? minima(b, a) : minima(a, b)) {
                const double s = swap ? e.second_param : e.first_param;
                const double t = swap ? e.first_param : e.second_param;
                if (!(e.distance > 1e-3) || s <= 0.0 || s >= 1.0 || t <= 0.0 || t >= 1.0) continue;
                const std::optional<std::pair<double, double>> root = stationary_near(a, b, s, t);
                if (!root) continue;
                ++checked;
                EXPECT_NEAR(root->first, s, 1e-13) << k << (swap ? " swapped" : "") << " d " << e.distance;
                EXPECT_NEAR(root->second, t, 1e-13) << k << (swap ? " swapped" : "");
            }
        }
    }
    EXPECT_GT(checked, 100);
}

// A whole line parallel to an asymptote of a hyperbola: the distance falls
// all the way in from where the curves approach each other without end to
// the one minimum, and the valley out there is too shallow for the
// first-order test to see its slope. One minimum, in both orders, placed and
// scaled alike.
TEST(LineCurveTest, ALineAlongAHyperbolasAsymptoteHasOneMinimum) {
    for (const double k : {1.0, 1e-3, 1e3}) {
        const Point3D o{200.0 * k, 100.0 * k, 200.0 * k};
        const CurveArg h = whole(hyperbola(o, V(0, 1, 0), V(1, 0, 0), 200.0 * k, 200.0 * k));
        const CurveArg l = whole(line(P(300.0 * k, -100.0 * k, -100.0 * k), V(1, 0, 1)));
        const Tolerance tol{1e-3 * k, kTol.angular, kTol.parametric};
        for (const bool swap : {false, true}) {
            const std::vector<CurveCurveExtremum> m = swap ? minima(h, l, tol) : minima(l, h, tol);
            ASSERT_EQ(m.size(), 1u) << k << (swap ? " swapped" : "");
            // The vertex side: cosh t = 1.25 (x = 450, z = 150 on the hyperbola).
            EXPECT_NEAR(swap ? m[0].first_param : m[0].second_param, std::log(2.0), 1e-9) << k;
            EXPECT_NEAR(m[0].distance, 200.0 * k, 1e-9 * k) << k;
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
