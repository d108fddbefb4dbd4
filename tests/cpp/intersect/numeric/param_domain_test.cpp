// The parameter domain of a curve argument in the numeric curve–curve search:
// periodic or range, base, wrapping, differences and seed samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "intersect/numeric/param_domain.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

const Circle3D kUnitCircle = circle(P(0, 0, 0), V(0, 0, 1), 1.0);

TEST(ParamDomainTest, WholeClosedCurvesArePeriodicAndTrimmedOnesAreRanges) {
    const ParamDomain whole_circle = ParamDomain::of(whole(kUnitCircle));
    EXPECT_TRUE(whole_circle.is_periodic());
    EXPECT_EQ(whole_circle.start(), 0.0);
    EXPECT_EQ(whole_circle.period(), kTwoPi);

    const ParamDomain full_arc = ParamDomain::of(trimmed(kUnitCircle, 0.0, kTwoPi));
    EXPECT_FALSE(full_arc.is_periodic());
    EXPECT_EQ(full_arc.lo(), 0.0);
    EXPECT_EQ(full_arc.hi(), kTwoPi);

    const ParamDomain line_domain = ParamDomain::of(whole(line(P(0, 0, 0), V(1, 0, 0))));
    EXPECT_FALSE(line_domain.is_periodic());
    EXPECT_EQ(line_domain.lo(), -testing_support::kInf);
    EXPECT_EQ(line_domain.hi(), testing_support::kInf);
    EXPECT_EQ(line_domain.base(), 0.0);
    EXPECT_TRUE(line_domain.finite_ends().empty());
    EXPECT_FALSE(line_domain.search_bounds().has_value());

    const BSplineCurve3D open = bspline(1, {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)}, {2, 2, 3, 5, 5});
    const ParamDomain open_domain = ParamDomain::of(whole(open));
    EXPECT_FALSE(open_domain.is_periodic());
    EXPECT_EQ(open_domain.lo(), 2.0);
    EXPECT_EQ(open_domain.hi(), 5.0);
    ASSERT_EQ(open_domain.finite_ends().size(), 2u);
    ASSERT_TRUE(open_domain.search_bounds().has_value());

    const BSplineCurve3D closed =
        BSplineCurve3D::make(2, {P(0, 0, 0), P(1, 1, 0), P(2, 0, 0)}, {0, 1, 2, 3}, {1, 1, 1, 1}, true).value();
    const ParamDomain closed_domain = ParamDomain::of(whole(closed));
    EXPECT_TRUE(closed_domain.is_periodic());
    EXPECT_EQ(closed_domain.start(), 0.0);
    EXPECT_EQ(closed_domain.period(), 3.0);
}

TEST(ParamDomainTest, BaseOfHalfOpenRanges) {
    EXPECT_EQ(ParamDomain::range(-testing_support::kInf, -5.0).base(), -5.0);
    EXPECT_EQ(ParamDomain::range(-testing_support::kInf, 5.0).base(), 0.0);
    EXPECT_EQ(ParamDomain::range(2.0, testing_support::kInf).base(), 2.0);
    EXPECT_EQ(ParamDomain::range(2.0, testing_support::kInf).finite_ends().size(), 1u);
}

TEST(ParamDomainTest, WrapSnapsClampsAndReduces) {
    const ParamDomain unit = ParamDomain::range(0.0, 1.0);
    EXPECT_EQ(unit.wrap(1.0 + 1e-14), 1.0);
    EXPECT_EQ(unit.wrap(1.0 - 1e-14), 1.0);
    EXPECT_EQ(unit.wrap(1e-14), 0.0);
    EXPECT_EQ(unit.wrap(1.5), 1.0);
    EXPECT_EQ(unit.wrap(-0.2), 0.0);
    EXPECT_EQ(unit.wrap(0.25), 0.25);
    EXPECT_TRUE(std::isnan(unit.wrap(testing_support::kNaN)));

    const ParamDomain turn = ParamDomain::periodic(0.0, kTwoPi);
    EXPECT_EQ(turn.wrap(-0.5), kTwoPi - 0.5);
    EXPECT_NEAR(turn.wrap(7.0), 7.0 - kTwoPi, 1e-15);
    EXPECT_NEAR(turn.difference(0.1, 6.2), 0.1 - 6.2 + kTwoPi, 1e-15);
    EXPECT_NEAR(turn.difference(6.2, 0.1), -(0.1 - 6.2 + kTwoPi), 1e-15);
    EXPECT_EQ(unit.difference(0.1, 0.7), 0.1 - 0.7);
}

TEST(ParamDomainTest, SeedsOfBoundedAndPeriodicDomains) {
    const CurveArg c = whole(kUnitCircle);
    EXPECT_EQ(ParamDomain::range(0.0, 1.0).seeds(c, 5, 1.0), (std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}));
    const std::vector<double> turn = ParamDomain::periodic(0.0, kTwoPi).seeds(c, 4, 1.0);
    ASSERT_EQ(turn.size(), 4u);
    EXPECT_EQ(turn[0], 0.0);
    EXPECT_NEAR(turn[1], kPi / 2, 1e-15);
    EXPECT_NEAR(turn[2], kPi, 1e-15);
    EXPECT_NEAR(turn[3], 3 * kPi / 2, 1e-15);
    // Exact ends even where lo + i·(hi − lo)/(n − 1) would round off.
    const std::vector<double> odd = ParamDomain::range(0.1, 0.7).seeds(c, 7, 1.0);
    EXPECT_EQ(odd.front(), 0.1);
    EXPECT_EQ(odd.back(), 0.7);
}

TEST(ParamDomainTest, SeedsOfAnUnboundedLineWalkOutToSixtyFourSizes) {
    const CurveArg l = whole(line(P(1, 2, 3), V(0, 1, 0)));
    const std::vector<double> s = ParamDomain::of(l).seeds(l, 256, 1.0);
    EXPECT_EQ(std::count(s.begin(), s.end(), 0.0), 1);
    EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
    EXPECT_EQ(std::adjacent_find(s.begin(), s.end()), s.end());
    // The first steps are 1/16 each way; the walk stops at the first point
    // 64 away (the steps grow by 1.25).
    EXPECT_NE(std::find(s.begin(), s.end(), 1.0 / 16.0), s.end());
    EXPECT_NE(std::find(s.begin(), s.end(), -1.0 / 16.0), s.end());
    EXPECT_GE(s.back(), 64.0);
    EXPECT_LT(s[s.size() - 2], 64.0);
    EXPECT_LE(s.front(), -64.0);
    EXPECT_GT(s[1], -64.0);
    EXPECT_LE(s.size(), 1u + 2u * 96u);

    // A half-open range starts with its finite end and never walks past it.
    const std::vector<double> half = ParamDomain::range(-0.3, testing_support::kInf).seeds(l, 256, 1.0);
    EXPECT_EQ(half.front(), -0.3);
    EXPECT_GE(half.back(), 64.0 - 0.3);
}

// Wrapping into a period that starts off zero: every result lies in
// [start, start + period) (but for rounding just below the start) and differs
// from the input by whole periods, at the seam from either side too.
TEST(ParamDomainTest, WrapReducesIntoTheHalfOpenPeriodAtTheSeam) {
    for (const double start : {0.0, -1.0, 3.5, -1e4}) {
        const ParamDomain turn = ParamDomain::periodic(start, kTwoPi);
        const double end = start + kTwoPi;
        const double xs[] = {start,
                             end,
                             std::nextafter(start, -1e9),
                             std::nextafter(end, 1e9),
                             std::nextafter(end, -1e9),
                             start - 1e-20,
                             end + 1e-20,
                             start - 3.0 * kTwoPi + 0.25,
                             start + 5.0 * kTwoPi - 0.25,
                             start + 0.5 * kTwoPi};
        for (const double x : xs) {
            const double w = turn.wrap(x);
            EXPECT_GE(w, start) << "start " << start << " x " << x;
            // Never the end, not even from a hair below the start, where
            // start + (remainder + period) rounds up to it.
            EXPECT_LT(w, end) << "start " << start << " x " << x;
            const double turns = (x - w) / kTwoPi;
            EXPECT_NEAR(turns, std::round(turns), 1e-9) << "start " << start << " x " << x;
        }
        EXPECT_EQ(turn.wrap(start), start);
        EXPECT_EQ(turn.wrap(end), start);
        EXPECT_TRUE(std::isnan(turn.wrap(testing_support::kNaN)));
    }
}

// Differences on a period are the shortest way round, in (−period/2,
// period/2], across the seam in either direction; on a range the plain
// difference.
TEST(ParamDomainTest, DifferencesAcrossTheSeamTakeTheShortWayRound) {
    const double period = 3.0;
    const ParamDomain closed = ParamDomain::periodic(-1.0, period);
    struct Case {
        double a;
        double b;
        double want;
    };
    const Case cases[] = {
        {-0.9, 1.9, 0.2},        // just after the start, just before the end
        {1.9, -0.9, -0.2}, {0.5, 0.5, 0.0},   {0.5, -1.0, 1.5},        // exactly half a period: the upper bound
        {-1.0, 0.5, 1.5},  {10.0, -2.0, 0.0},       // four periods apart
        {0.0, 7.1, -1.1},
    };
    for (const Case& c : cases) {
        const double d = closed.difference(c.a, c.b);
        EXPECT_NEAR(d, c.want, 1e-14) << c.a << " - " << c.b;
        EXPECT_GT(d, -0.5 * period) << c.a << " - " << c.b;
        EXPECT_LE(d, 0.5 * period) << c.a << " - " << c.b;
    }
    const ParamDomain open = ParamDomain::range(-1.0, 2.0);
    EXPECT_EQ(open.difference(-0.9, 1.9), -0.9 - 1.9);
}

// Ends of a range: snapping scales with the size of the end, and a half-open
// range clamps only at its finite end.
TEST(ParamDomainTest, RangeEndsSnapRelativeToTheirSizeAndClampOnlyWhenFinite) {
    const ParamDomain far = ParamDomain::range(1e6, 2e6);
    EXPECT_EQ(far.wrap(2e6 + 1e-8), 2e6);
    EXPECT_EQ(far.wrap(1e6 + 1e-8), 1e6);
    EXPECT_EQ(far.wrap(1e6 + 1e-7), 1e6 + 1e-7);
    EXPECT_EQ(far.wrap(-5.0), 1e6);

    const ParamDomain upper = ParamDomain::range(-testing_support::kInf, 5.0);
    EXPECT_EQ(upper.wrap(-1e300), -1e300);
    EXPECT_EQ(upper.wrap(5.0 + 1e-14), 5.0);
    EXPECT_EQ(upper.wrap(7.0), 5.0);
    ASSERT_EQ(upper.finite_ends().size(), 1u);
    EXPECT_EQ(upper.finite_ends()[0], 5.0);
    ASSERT_TRUE(upper.search_bounds().has_value());
    EXPECT_EQ(upper.search_bounds()->hi, 5.0);

    const ParamDomain turn = ParamDomain::periodic(0.0, 1.0);
    EXPECT_TRUE(turn.finite_ends().empty());
    EXPECT_FALSE(turn.search_bounds().has_value());
}

// A parameter at the seam comes out as the seam: on a whole periodic curve
// its start, from a hair above the start or below the period's end (never a
// denormal nor 2π − 4e-16); on a trimmed piece of a periodic basis each seam
// the piece holds, whatever the piece's own ends. Away from a seam nothing
// moves.
TEST(ParamDomainTest, ParametersAtASeamComeOutAsTheSeam) {
    struct Case {
        const char* name;
        ParamDomain domain;
        double x;
        double want;
    };
    const ParamDomain turn = ParamDomain::periodic(0.0, kTwoPi);
    const ParamDomain shifted = ParamDomain::periodic(-1.0, 3.0);
    const ParamDomain across = ParamDomain::of(trimmed(kUnitCircle, -1.0, 1.0));
    const ParamDomain later = ParamDomain::of(trimmed(kUnitCircle, 5.0, 7.0));
    const ParamDomain before = ParamDomain::of(trimmed(kUnitCircle, -7.0, -1.0));
    const BSplineCurve3D closed =
        BSplineCurve3D::make(2, {P(0, 0, 0), P(1, 1, 0), P(2, 0, 0)}, {0, 1, 2, 3}, {1, 1, 1, 1}, true).value();
    const ParamDomain spline_across = ParamDomain::of(trimmed(closed, 2.5, 3.5));
    const Case cases[] = {
        {"denormal above the start", turn, 0x1p-1074, 0.0},
        {"a hair above the start", turn, 1e-17, 0.0},
        {"a hair below the start", turn, -4e-16, 0.0},
        {"a hair below the period's end", turn, kTwoPi - 4e-16, 0.0},
        {"the period's end", turn, kTwoPi, 0.0},
        {"off the seam", turn, 1e-12, 1e-12},
        {"below the end, off the seam", turn, kTwoPi - 1e-12, kTwoPi - 1e-12},
        {"shifted start", shifted, -1.0 + 1e-16, -1.0},
        {"shifted period's end", shifted, 2.0 - 1e-15, -1.0},
        {"trimmed across the seam", across, -5.8e-17, 0.0},
        {"trimmed across the seam, denormal", across, 0x1p-1074, 0.0},
        {"trimmed across the seam, off it", across, 1e-12, 1e-12},
        {"trimmed past the period's end", later, kTwoPi + 3e-16, kTwoPi},
        {"trimmed past the period's end, below", later, kTwoPi - 3e-16, kTwoPi},
        {"trimmed a period back", before, -kTwoPi + 1e-15, -kTwoPi},
        {"trimmed spline across its seam", spline_across, 3.0 - 1e-15, 3.0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.domain.wrap(c.x), c.want) << c.name;
    // A trimmed piece of a curve with no period has no seam.
    const ParamDomain segment = ParamDomain::of(trimmed(line(P(0, 0, 0), V(1, 0, 0)), -1.0, 1.0));
    EXPECT_EQ(segment.wrap(1e-17), 1e-17);
}

// A parameter at the apex of a parabola, the vertex of a hyperbola (whole,
// trimmed, or a window of the whole) or a knot of a B-spline comes out as
// that parameter, within 2e-14 of its unit: 1 for an angle or a knot, the
// focal length for a parabola, whose parameter is a length. Away from them
// nothing moves.
TEST(ParamDomainTest, ParametersAtAnApexAVertexOrAKnotComeOutExact) {
    struct Case {
        const char* name;
        ParamDomain domain;
        double x;
        double want;
    };
    const Frame3D frame = *Frame3D::make(P(3, -2, 1), V(0, 0, 1), V(1, 0, 0));
    const CurveArg hyperbola = whole(*Hyperbola3D::from_frame(frame, 1.0, 1.5));
    const CurveArg parabola = whole(*Parabola3D::from_frame(frame, 1.0));
    const CurveArg tiny_parabola = whole(*Parabola3D::from_frame(frame, 1e-6));
    const CurveArg huge_parabola = whole(*Parabola3D::from_frame(frame, 1e8));
    const BSplineCurve3D open = bspline(2, {P(0, 0, 0), P(1, 1, 0), P(2, 0, 0), P(3, 1, 0)}, {0, 0, 0, 0.5, 1, 1, 1});
    const BSplineCurve3D closed =
        BSplineCurve3D::make(2, {P(0, 0, 0), P(1, 1, 0), P(2, 0, 0)}, {0, 1, 2, 3}, {1, 1, 1, 1}, true).value();
    // A domain views its B-spline's knots: the curves outlive the domains.
    const CurveArg whole_open = whole(open);
    const CurveArg trimmed_open = trimmed(open, 0.25, 0.75);
    const CurveArg whole_closed = whole(closed);
    const Case cases[] = {
        {"hyperbola vertex", ParamDomain::of(hyperbola), -1.1e-23, 0.0},
        {"hyperbola vertex, denormal", ParamDomain::of(hyperbola), 0x1p-1074, 0.0},
        {"hyperbola vertex from a rounding", ParamDomain::of(hyperbola), -5.7e-15, 0.0},
        {"hyperbola off its vertex", ParamDomain::of(hyperbola), 1e-12, 1e-12},
        {"hyperbola window", ParamDomain::of(hyperbola).window(-2.0, 3.0), 5e-15, 0.0},
        {"hyperbola arc", ParamDomain::of(trimmed(*Hyperbola3D::from_frame(frame, 1.0, 1.5), -1.0, 1.0)), -5.7e-15,
         0.0},
        {"hyperbola arc without its vertex",
         ParamDomain::of(trimmed(*Hyperbola3D::from_frame(frame, 1.0, 1.5), 0.5, 1.0)), 1e-16, 0.5},
        {"parabola apex", ParamDomain::of(parabola), 6e-15, 0.0},
        {"parabola off its apex", ParamDomain::of(parabola), 1e-12, 1e-12},
        {"small parabola, apex", ParamDomain::of(tiny_parabola), 6e-21, 0.0},
        {"small parabola, a length off its apex", ParamDomain::of(tiny_parabola), 6.7e-15, 6.7e-15},
        {"large parabola, apex", ParamDomain::of(huge_parabola), -1e-7, 0.0},
        {"inner knot from below", ParamDomain::of(whole_open), 0.49999999999999994, 0.5},
        {"inner knot from above", ParamDomain::of(whole_open), 0.5 + 1e-15, 0.5},
        {"off the inner knot", ParamDomain::of(whole_open), 0.5 + 1e-12, 0.5 + 1e-12},
        {"trimmed spline, inner knot", ParamDomain::of(trimmed_open), 0.5 - 1e-15, 0.5},
        {"periodic spline, inner knot", ParamDomain::of(whole_closed), 2.0 - 1e-15, 2.0},
        {"periodic spline, off its knots", ParamDomain::of(whole_closed), 1.5, 1.5},
    };
    for (const Case& c : cases) EXPECT_EQ(c.domain.wrap(c.x), c.want) << c.name;
}

// Two parameters are one when they agree within the parametric tolerance,
// across the seam of a periodic domain too.
TEST(ParamDomainTest, ParametersAgreeAcrossTheSeam) {
    const ParamDomain turn = ParamDomain::periodic(0.0, kTwoPi);
    const ParamDomain range = ParamDomain::range(0.0, kTwoPi);
    EXPECT_TRUE(turn.agree(0.0, kTwoPi - 1e-12, 1e-9));
    EXPECT_TRUE(turn.agree(kTwoPi - 1e-12, 1e-12, 1e-9));
    EXPECT_FALSE(turn.agree(0.0, kTwoPi - 1e-6, 1e-9));
    EXPECT_FALSE(range.agree(0.0, kTwoPi - 1e-12, 1e-9));
    EXPECT_TRUE(range.agree(1.0, 1.0 + 1e-10, 1e-9));
    EXPECT_TRUE(same_parameters(turn, range, 1e-13, 2.0, kTwoPi - 1e-13, 2.0, 1e-9));
    EXPECT_FALSE(same_parameters(turn, range, 1e-13, 2.0, kTwoPi - 1e-13, 2.1, 1e-9));
    EXPECT_FALSE(same_parameters(range, turn, 1e-13, 2.0, kTwoPi - 1e-13, 2.0, 1e-9));
}

// Few samples: none, the start alone, or both ends; a period starting off
// zero never repeats its end; even_seeds writes the same values.
TEST(ParamDomainTest, FewSeedsAndSeedsOfAShiftedPeriod) {
    const CurveArg c = whole(kUnitCircle);
    const ParamDomain unit = ParamDomain::range(0.25, 0.75);
    EXPECT_TRUE(unit.seeds(c, 0, 1.0).empty());
    EXPECT_EQ(unit.seeds(c, 1, 1.0), (std::vector<double>{0.25}));
    EXPECT_EQ(unit.seeds(c, 2, 1.0), (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(unit.seeds(c, 3, 1.0), (std::vector<double>{0.25, 0.5, 0.75}));

    const ParamDomain shifted = ParamDomain::periodic(-2.0, kTwoPi);
    const std::vector<double> s = shifted.seeds(c, 7, 1.0);
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(s.front(), -2.0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_NEAR(s[i], -2.0 + kTwoPi * static_cast<double>(i) / 7.0, 1e-14);
        EXPECT_LT(s[i], -2.0 + kTwoPi);
    }
    std::vector<double> even(7);
    shifted.even_seeds(7, even);
    EXPECT_EQ(even, s);
}

TEST(ParamDomainTest, PositiveOrOneKeepsOnlyPositiveFiniteNumbers) {
    const double kept[] = {1e-300, 0x1p-1074, 2.5, 1e300};
    for (const double x : kept) EXPECT_EQ(positive_or_one(x), x);
    const double replaced[] = {0.0, -0.0, -3.0, testing_support::kInf, -testing_support::kInf, testing_support::kNaN};
    for (const double x : replaced) EXPECT_EQ(positive_or_one(x), 1.0) << x;
}

}  // namespace
}  // namespace tavrilon::itest
