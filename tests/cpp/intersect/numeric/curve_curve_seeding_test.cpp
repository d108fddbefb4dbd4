// Parameter domains, straightness, curve sizes, grid minima and seed pairs of
// the numeric curve–curve search.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <vector>

#include "intersect/numeric/box_seeds.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/grid_minima.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "intersect/numeric/straight_curve.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

// The tests follow a curve through the setup of a numeric search. A curve argument built by whole
// or trimmed goes to ParamDomain::of, and curve and domain then go together to seeds,
// Straight::of, curve_size and box_seeds. The grid tests feed plain number arrays to the minimum
// finders, and the evaluator test holds CurveEvaluator against the spline's own evaluation. Values
// that must come out unrounded, such as range ends, are compared exactly; computed ones get a
// tolerance. Randomised tests use fixed seeds, so a failure repeats.
const Circle3D kUnitCircle = circle(P(0, 0, 0), V(0, 0, 1), 1.0);

TEST(ParamDomainTest, WholeClosedCurvesArePeriodicAndTrimmedOnesAreRanges) {
    const ParamDomain whole_circle = ParamDomain::of(whole(kUnitCircle));
    EXPECT_TRUE(whole_circle.is_periodic());
    EXPECT_EQ(whole_circle.start(), 0.0);
    EXPECT_EQ(whole_circle.period(), kTwoPi);

    // A trim over the full turn covers the same points as the whole circle but keeps two distinct
    // ends, so it must stay a range.
    const ParamDomain full_arc = ParamDomain::of(trimmed(kUnitCircle, 0.0, kTwoPi));
    EXPECT_FALSE(full_arc.is_periodic());
    EXPECT_EQ(full_arc.lo(), 0.0);
    EXPECT_EQ(full_arc.hi(), kTwoPi);

    const ParamDomain line_domain = ParamDomain::of(whole(line(P(0, 0, 0), V(1, 0, 0))));
    EXPECT_FALSE(line_domain.is_periodic());
    EXPECT_EQ(line_domain.lo(), -testing_support::kInf);
    EXPECT_EQ(line_domain.hi(), testing_support::kInf);
    EXPECT_EQ(line_domain.base(), 0.0);
    // With both limits infinite there is no end to seed from and no bounded interval to search, so
    // callers have to handle the empty results.
    EXPECT_TRUE(line_domain.finite_ends().empty());
    EXPECT_FALSE(line_domain.search_bounds().has_value());

    // The domain comes from the knots: degree 1 with the end knots doubled runs from 2 to 5, not
    // from 0 to 1.
    const BSplineCurve3D open = bspline(1, {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)}, {2, 2, 3, 5, 5});
    const ParamDomain open_domain = ParamDomain::of(whole(open));
    EXPECT_FALSE(open_domain.is_periodic());
    EXPECT_EQ(open_domain.lo(), 2.0);
    EXPECT_EQ(open_domain.hi(), 5.0);
    ASSERT_EQ(open_domain.finite_ends().size(), 2u);
    ASSERT_TRUE(open_domain.search_bounds().has_value());

    // Four simple knots from 0 to 3 give three spans, one for each pole, and a period of 3 − 0 =
    // 3.
    const BSplineCurve3D closed =
        BSplineCurve3D::make(2, {P(0, 0, 0), P(1, 1, 0), P(2, 0, 0)}, {0, 1, 2, 3}, {1, 1, 1, 1}, true).value();
    const ParamDomain closed_domain = ParamDomain::of(whole(closed));
    EXPECT_TRUE(closed_domain.is_periodic());
    EXPECT_EQ(closed_domain.start(), 0.0);
    EXPECT_EQ(closed_domain.period(), 3.0);
}

TEST(ParamDomainTest, BaseOfHalfOpenRanges) {
    // The base is the parameter of the range nearest zero: −5 when the range ends below zero, 0
    // when zero lies inside, 2 when the range starts above it.
    EXPECT_EQ(ParamDomain::range(-testing_support::kInf, -5.0).base(), -5.0);
    EXPECT_EQ(ParamDomain::range(-testing_support::kInf, 5.0).base(), 0.0);
    EXPECT_EQ(ParamDomain::range(2.0, testing_support::kInf).base(), 2.0);
    EXPECT_EQ(ParamDomain::range(2.0, testing_support::kInf).finite_ends().size(), 1u);
}

TEST(ParamDomainTest, WrapSnapsClampsAndReduces) {
    const ParamDomain unit = ParamDomain::range(0.0, 1.0);
    EXPECT_EQ(unit.wrap(1.0 + 1e-14), 1.0);
    // This value lies inside the range, so clamping alone would leave it unchanged; only snapping
    // to a nearby end gives exactly 1.0. The same holds for 1e-14 at the lower end.
    EXPECT_EQ(unit.wrap(1.0 - 1e-14), 1.0);
    EXPECT_EQ(unit.wrap(1e-14), 0.0);
    // A range clamps what lies outside and does not reduce it: 1.5 becomes 1.0, not 0.5.
    EXPECT_EQ(unit.wrap(1.5), 1.0);
    EXPECT_EQ(unit.wrap(-0.2), 0.0);
    EXPECT_EQ(unit.wrap(0.25), 0.25);
    // NaN has to come out as NaN; turning it into an end would hide a failed computation behind a
    // valid parameter.
    EXPECT_TRUE(std::isnan(unit.wrap(testing_support::kNaN)));

    const ParamDomain turn = ParamDomain::periodic(0.0, kTwoPi);
    EXPECT_EQ(turn.wrap(-0.5), kTwoPi - 0.5);
    EXPECT_NEAR(turn.wrap(7.0), 7.0 - kTwoPi, 1e-15);
    // On a periodic domain the difference is the short way round: 0.1 − 6.2 = −6.1 exceeds half a
    // turn, so one period is added, giving about 0.183. Swapping the arguments flips the sign. A
    // range just subtracts.
    EXPECT_NEAR(turn.difference(0.1, 6.2), 0.1 - 6.2 + kTwoPi, 1e-15);
    EXPECT_NEAR(turn.difference(6.2, 0.1), -(0.1 - 6.2 + kTwoPi), 1e-15);
    EXPECT_EQ(unit.difference(0.1, 0.7), 0.1 - 0.7);
}

TEST(ParamDomainTest, SeedsOfBoundedAndPeriodicDomains) {
    const CurveArg c = whole(kUnitCircle);
    // A bounded range spreads n seeds over n − 1 steps and includes both ends, here 1/4 apart. A
    // periodic domain uses n steps and omits the far end, which would repeat the point at the
    // start.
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
    // The walks in both directions start from the base 0, which must be listed once and not once
    // for each direction.
    EXPECT_EQ(std::count(s.begin(), s.end(), 0.0), 1);
    EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
    // In a sorted list equal values are neighbours, so this check rules out duplicates anywhere.
    EXPECT_EQ(std::adjacent_find(s.begin(), s.end()), s.end());
    // The first steps are 1/16 each way; the walk stops at the first point
    // 64 away (the steps grow by 1.25).
    EXPECT_NE(std::find(s.begin(), s.end(), 1.0 / 16.0), s.end());
    EXPECT_NE(std::find(s.begin(), s.end(), -1.0 / 16.0), s.end());
    EXPECT_GE(s.back(), 64.0);
    // Only the last point may reach 64; the one before it must still be short of it. If each step
    // is 1.25 times the one before, n steps reach (1.25^n − 1)/4, which passes 64 at n = 25, well
    // within the 96 allowed on each side.
    EXPECT_LT(s[s.size() - 2], 64.0);
    EXPECT_LE(s.front(), -64.0);
    EXPECT_GT(s[1], -64.0);
    EXPECT_LE(s.size(), 1u + 2u * 96u);

    // A half-open range starts with its finite end and never walks past it.
    const std::vector<double> half = ParamDomain::range(-0.3, testing_support::kInf).seeds(l, 256, 1.0);
    EXPECT_EQ(half.front(), -0.3);
    // The reach is measured from the finite end and not from zero, hence 63.7 as the least last
    // seed.
    EXPECT_GE(half.back(), 64.0 - 0.3);
}

TEST(StraightTest, RecognisesCurvesTracedAtConstantSpeedOnly) {
    const CurveArg l = whole(line(P(1, 2, 3), V(0, 3, 4)));
    const std::optional<Straight> sl = Straight::of(l, ParamDomain::of(l));
    ASSERT_TRUE(sl.has_value());
    EXPECT_EQ(sl->base, 0.0);
    EXPECT_TRUE(near(sl->point_at(2.5), l.eval_point(2.5), 1e-14));
    // The offset (0, 0.6, 0.8) is one unit along (0, 3, 4)/5, so the parameter is 1. The added (7,
    // 0, 0) is perpendicular to the line and must drop out of the projection.
    EXPECT_NEAR(sl->parameter_of(P(1, 2 + 0.6, 3 + 0.8) + V(7, 0, 0)), 1.0, 1e-15);

    const CurveArg seg = trimmed(line(P(1, 2, 3), V(1, 0, 0)), 2.0, 5.0);
    const std::optional<Straight> ss = Straight::of(seg, ParamDomain::of(seg));
    ASSERT_TRUE(ss.has_value());
    // The base is the trimmed range's own, its value nearest zero, and not the origin of the
    // underlying line.
    EXPECT_EQ(ss->base, 2.0);

    const CurveArg c = whole(kUnitCircle);
    EXPECT_FALSE(Straight::of(c, ParamDomain::of(c)).has_value());
    // This arc leaves its chord by only about 1.25e-7, yet it must not pass as straight.
    const CurveArg arc = trimmed(kUnitCircle, 0.0, 0.001);
    EXPECT_FALSE(Straight::of(arc, ParamDomain::of(arc)).has_value());
    const CurveArg par = whole(parabola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 0.5));
    EXPECT_FALSE(Straight::of(par, ParamDomain::of(par)).has_value());

    const CurveArg even = whole(bspline(1, {P(0, 0, 0), P(2, 0, 0)}, {0, 0, 1, 1}));
    EXPECT_TRUE(Straight::of(even, ParamDomain::of(even)).has_value());
    // Collinear poles, uneven speed.
    const CurveArg uneven = whole(bspline(2, {P(0, 0, 0), P(0.2, 0, 0), P(2, 0, 0)}, {0, 0, 0, 1, 1, 1}));
    // The speed at an end of a clamped quadratic over [0, 1] is twice the end pole gap: 0.4 at the
    // start against 3.6 at the finish. Mapping points to parameters linearly would be wrong here
    // although the shape is a segment.
    EXPECT_FALSE(Straight::of(uneven, ParamDomain::of(uneven)).has_value());
}

TEST(CurveSizeTest, LinesParabolasAndCircles) {
    const CurveArg l = whole(line(P(1, 2, 3), V(0, 1, 0)));
    // An unbounded line has neither curvature nor finite extent to measure, so the size is zero;
    // code that divides by or scales with it must allow for that.
    EXPECT_EQ(curve_size(l, ParamDomain::of(l)), 0.0);
    // The radius of curvature of y²/(4f) at the apex is 2f.
    const CurveArg par = whole(parabola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 0.75));
    EXPECT_NEAR(curve_size(par, ParamDomain::of(par)), 1.5, 1e-14);
    const CurveArg c = whole(circle(P(1, 1, 1), V(0, 1, 1), 2.5));
    // A whole circle measures its diameter, 2 · 2.5, and the bounded segment below its length, 3 −
    // (−1) = 4.
    EXPECT_NEAR(curve_size(c, ParamDomain::of(c)), 5.0, 1e-14);
    const CurveArg seg = trimmed(line(P(0, 0, 0), V(1, 0, 0)), -1.0, 3.0);
    EXPECT_NEAR(curve_size(seg, ParamDomain::of(seg)), 4.0, 1e-14);
}

TEST(GridMinimaTest, PlateausWrapsAndNaN) {
    const std::vector<double> flat(100, 1.0);
    const std::vector<GridCell> all = grid_minima(flat, 10, 10, false, false);
    // Ties do not disqualify a cell, so all 100 qualify and the list is cut at 64. Equal values
    // keep row-major order: entry 13 is row 1, column 3.
    ASSERT_EQ(all.size(), 64u);
    for (std::size_t k = 0; k < 64; ++k) {
        EXPECT_EQ(all[k].row, k / 10);
        EXPECT_EQ(all[k].col, k % 10);
    }

    // A single column: the ends are minima unless the rows wrap.
    const std::vector<double> column{1.0, 2.0, 3.0, 2.5, 0.5};
    const std::vector<GridCell> open = grid_minima(column, 5, 1, false, false);
    ASSERT_EQ(open.size(), 2u);
    // Minima are listed by ascending value, so 0.5 in row 4 comes before 1.0 in row 0.
    EXPECT_EQ(open[0].row, 4u);
    EXPECT_EQ(open[1].row, 0u);
    // Wrapping makes rows 0 and 4 neighbours, and 1.0 loses to 0.5.
    const std::vector<GridCell> ring = grid_minima(column, 5, 1, true, false);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].row, 4u);

    // NaN never disqualifies a neighbour; NaN and infinity are never minima.
    const std::vector<double> holes{testing_support::kNaN, 3.0, testing_support::kNaN, 4.0,
                                    testing_support::kInf, 2.0, 6.0};
    const std::vector<GridCell> found = grid_minima(holes, 7, 1, false, false);
    // The rows hold 2.0, 3.0 and 4.0 in that order; each has only larger, infinite or NaN
    // neighbours.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].row, 5u);
    EXPECT_EQ(found[1].row, 1u);
    EXPECT_EQ(found[2].row, 3u);

    // A 2 x 2 grid with both dimensions wrapping still has one minimum.
    const std::vector<double> square{2.0, 1.0, 3.0, 4.0};
    // With two rows or columns, wrapping makes the cells on both sides of a cell the same one,
    // which must not yield repeated entries.
    const std::vector<GridCell> one = grid_minima(square, 2, 2, true, true);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].row, 0u);
    EXPECT_EQ(one[0].col, 1u);
}

// Squares give the minima (and their order) of their square roots, over grids
// full of ties, near ties whose roots round together or apart, NaN, infinity,
// zero and values too small for a relative test, every wrap.
TEST(GridMinimaTest, SquaresGiveTheMinimaOfTheirRoots) {
    Random rng(17);
    // This is a subnormal double: its neighbours are 2^-1074 apart, so the usual relative rounding
    // bound does not hold for it.
    const double tiny = 0x1p-1060;
    for (int trial = 0; trial < 4000; ++trial) {
        // Sizes 1 and 2 matter with wrapping, where a cell becomes its own neighbour or meets the
        // same neighbour twice.
        const std::size_t rows = std::vector<std::size_t>{1, 2, 3, 5, 8, 32}[rng.index(6)];
        const std::size_t cols = std::vector<std::size_t>{1, 2, 3, 7, 32}[rng.index(5)];
        const bool rows_periodic = rng.index(2) == 1;
        const bool cols_periodic = rng.index(2) == 1;
        const double base = std::vector<double>{1.0, 3.7e5, 2e-300, tiny}[rng.index(4)];
        std::vector<double> squares(rows * cols);
        for (double& q : squares) {
            switch (rng.index(9)) {
                case 0: q = testing_support::kNaN; break;
                case 1: q = testing_support::kInf; break;
                case 2: q = 0.0; break;
                // For base 1 this gives 1 − 2^-53 and the next case 1 − 2^-52. Both roots round to
                // 1 − 2^-53, so the squares differ while the roots tie, and comparing squares
                // directly would lose a minimum that the roots keep.
                case 3: q = std::nextafter(base, 0.0); break;
                case 4: q = std::nextafter(std::nextafter(base, 0.0), 0.0); break;
                case 5: q = base; break;
                default: q = base * rng.uniform(0.5, 2.0); break;
            }
            // Now and then a value of ordinary size replaces the chosen one, so that very
            // different magnitudes meet in one grid.
            if (rng.index(20) == 0) q = rng.uniform(0.0, 10.0);
        }
        std::vector<double> roots;
        for (double q : squares) roots.push_back(std::sqrt(q));
        // The minima of the rounded roots are the reference. Order counts as well as content,
        // because on large grids full of ties it decides which cells survive the limit.
        const std::vector<GridCell> want = grid_minima(roots, rows, cols, rows_periodic, cols_periodic);
        const InlineList<GridCell, GRID_MINIMA_LIMIT> got =
            grid_minima_of_squares(squares, rows, cols, rows_periodic, cols_periodic);
        ASSERT_EQ(got.size(), want.size()) << "trial " << trial;
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(got[k].row, want[k].row) << "trial " << trial;
            EXPECT_EQ(got[k].col, want[k].col) << "trial " << trial;
        }
    }
}

TEST(BoxSeedsTest, ClosedCurvesGiveGridSeedsOnlyAndSegmentsAddEndSeeds) {
    const CurveArg a = whole(kUnitCircle);
    const CurveArg b = whole(circle(P(3, 0, 0), V(0, 0, 1), 1.0));
    const std::vector<SeedPair> circles = box_seeds(a, ParamDomain::of(a), b, ParamDomain::of(b));
    EXPECT_FALSE(circles.empty());
    // Whole circles have no finite ends, so nothing is added to the grid's seeds.
    EXPECT_LE(circles.size(), 64u);

    const CurveArg s1 = trimmed(line(P(0, 0, 0), V(1, 0, 0)), 0.0, 1.0);
    const CurveArg s2 = trimmed(line(P(0, 1, 0), V(1, 1, 0)), 0.0, 1.0);
    const ParamDomain d1 = ParamDomain::of(s1);
    const ParamDomain d2 = ParamDomain::of(s2);
    const std::vector<SeedPair> segs = box_seeds(s1, d1, s2, d2);
    // The comparison is exact on purpose: an end seed must carry the end parameter itself, and a
    // grid seed close to it does not count.
    const auto with_first = [&](double s) {
        return std::count_if(segs.begin(), segs.end(), [&](const SeedPair& p) { return p[0] == s; });
    };
    const auto with_second = [&](double t) {
        return std::count_if(segs.begin(), segs.end(), [&](const SeedPair& p) { return p[1] == t; });
    };
    EXPECT_GE(with_first(0.0), 1);
    EXPECT_GE(with_first(1.0), 1);
    EXPECT_GE(with_second(0.0), 1);
    EXPECT_GE(with_second(1.0), 1);
    EXPECT_LE(segs.size(), 320u);
}


// The span-wise evaluation agrees with the curve's own at knots, inside spans
// and outside the domain (clamped, or wrapped by whole periods), for every
// degree path, rational or not, open or periodic.
TEST(CurveEvaluatorTest, AgreesWithTheCurvesOwnEvaluation) {
    Random rng(4);
    std::vector<BSplineCurve3D> curves;
    for (std::size_t degree : {1u, 2u, 3u, 5u, 9u}) {
        // Four poles more than the degree leave three interior knots when clamped, so every degree
        // is tested over several spans.
        const std::size_t count = degree + 4;
        std::vector<Point3D> poles;
        std::vector<double> weights;
        for (std::size_t i = 0; i < count; ++i) {
            poles.push_back(rng.point(3.0));
            weights.push_back(rng.uniform(0.5, 2.0));
        }
        // The same poles are used with and without weights, to cover both the rational and the
        // polynomial evaluation.
        curves.push_back(bspline(degree, poles, clamped_uniform(count, degree), weights));
        curves.push_back(bspline(degree, poles, clamped_uniform(count, degree)));
    }
    curves.push_back(BSplineCurve3D::make(3, {P(0, 0, 0), P(1, 2, 0), P(3, 1, 1), P(2, -1, 0), P(0, -2, 1)},
                                          {0, 0.5, 1.5, 2, 3, 4}, {1, 1, 1, 1, 1, 1}, true)
                         .value());
    for (const BSplineCurve3D& spline : curves) {
        const CurveArg arg = whole(spline);
        const CurveEvaluator fast(arg);
        const auto [lo, hi] = spline.bounds();
        std::vector<double> ts;
        for (double k : spline.knots()) ts.push_back(k);
        // The samples reach a sixth of the domain beyond each end, to −1/6 and 7/6 on [0, 1], to
        // exercise clamping and wrapping.
        for (int i = -20; i <= 140; ++i) ts.push_back(lo + (hi - lo) * i / 120.0);
        std::vector<double> x(ts.size());
        std::vector<double> y(ts.size());
        std::vector<double> z(ts.size());
        // The batch call writes through bare pointers, so the three arrays must already have one
        // slot for each parameter.
        fast.points(ts, x.data(), y.data(), z.data());
        for (std::size_t i = 0; i < ts.size(); ++i) {
            EXPECT_TRUE(near(Point3D{x[i], y[i], z[i]}, spline.eval_point(ts[i]), 1e-12 * (1.0 + magnitude(spline.eval_point(ts[i]) - Point3D{}))));
        }
        for (double t : ts) {
            const CurveJet d = spline.derivatives(t, 2);
            // Rounding error grows with the size of the derivatives, so the tolerance scales with
            // them. It is also looser for higher derivatives, 1e-12, 1e-10 and then 1e-9, as each
            // differentiation amplifies the error.
            const double scale = 1.0 + magnitude(d.first) + magnitude(d.second);
            EXPECT_TRUE(near(fast.point(t), spline.eval_point(t), 1e-12 * scale)) << "t = " << t;
            const CurveJet j = fast.jet(t);
            EXPECT_TRUE(near(j.point, d.point, 1e-12 * scale));
            EXPECT_TRUE(near(j.first, d.first, 1e-10 * scale)) << "t = " << t;
            EXPECT_TRUE(near(j.second, d.second, 1e-9 * scale)) << "t = " << t;
            EXPECT_TRUE(near(fast.point_tangent(t).first, d.first, 1e-10 * scale));
        }
    }
    // Many parameters at once give the points one at a time gives, to the
    // bit, whichever spans they fall in and in whatever order.
    for (const BSplineCurve3D& spline : curves) {
        const CurveArg arg = whole(spline);
        const CurveEvaluator fast(arg);
        const auto [lo, hi] = spline.bounds();
        std::vector<double> ts;
        for (int i = -3; i <= 300; ++i) ts.push_back(lo + (hi - lo) * i / 297.0);
        // The knots follow the ascending samples, so the parameters jump back and the batch cannot
        // rely on sorted input.
        for (double k : spline.knots()) ts.push_back(k);
        std::vector<double> x(ts.size());
        std::vector<double> y(ts.size());
        std::vector<double> z(ts.size());
        fast.points(ts, x.data(), y.data(), z.data());
        for (std::size_t i = 0; i < ts.size(); ++i) {
            Point3D one;
            // A fresh evaluator with a single parameter has no earlier call or neighbouring
            // parameter that could influence its result.
            CurveEvaluator(arg).points(std::span<const double>(&ts[i], 1), &one.x, &one.y, &one.z);
            using Bits = std::array<std::uint64_t, 3>;
            // Comparing bit patterns is stricter than ==, since it also tells 0.0 from −0.0.
            EXPECT_EQ(std::bit_cast<Bits>(Point3D{x[i], y[i], z[i]}), std::bit_cast<Bits>(one)) << "t = " << ts[i];
        }
    }
    // Other curves pass straight through.
    const CurveArg c = whole(kUnitCircle);
    // The zero tolerance leaves no room for a second formula that is merely close to the circle's
    // own derivative.
    EXPECT_TRUE(near(CurveEvaluator(c).jet(0.7).second, kUnitCircle.eval_derivative(0.7, 2), 0.0));
}

}  // namespace
}  // namespace tavrilon::itest
