// Curve pairs that share geometry (concentric circles, a line along a circle's
// axis, a curve against its own B-spline image or elevated copy) beside the
// same shapes moved to cross, and whole lines beside the same lines trimmed to
// a window. Each "Crossing" or "Trimmed" row is the yardstick of the row above.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench_count.hpp"
#include "curves/bspline/bspline_editing.hpp"
#include "curves/conversion.hpp"
#include "intersect/numeric/curve_curve.hpp"
#include "intersect/numeric/curve_curve_minima.hpp"
#include "values/transform.hpp"

namespace {

using namespace tavrilon;

// Used as a plane normal, kZ puts a curve parallel to the xy plane; kX serves as line direction
// and as reference axis of the ellipses and the parabola.
constexpr Vector3D kZ{0.0, 0.0, 1.0};
constexpr Vector3D kX{1.0, 0.0, 0.0};

// The result of make is dereferenced unchecked here and in the helpers below, so a new row must
// pass values that make accepts.
Curve3D circle(Point3D center, Vector3D normal, double radius) {
    return Curve3D(*Circle3D::make(center, normal, radius));
}

Curve3D line(Point3D origin, Vector3D direction) { return Curve3D(*Line3D::make(origin, direction)); }

// The limits are line parameters counted from the origin given. With the unit direction kX and an
// origin at x = 0, the segment runs from x = -10 to x = 10. It returns a CurveArg, the type the
// two timing helpers take; the Curve3D helpers convert to it at the call.
CurveArg trimmed_line(Point3D origin, Vector3D direction) {
    return CurveArg(*TrimmedCurve3D::make(line(origin, direction), -10.0, 10.0));
}

// The circle is converted at the origin and the spline moved afterwards. A zero offset lies on the
// unit circle all round, while an offset of 1 along x crosses it at x = 0.5, y = ±0.866.
Curve3D unit_circle_spline(Vector3D offset) {
    return Curve3D(to_bspline(*Circle3D::make({0.0, 0.0, 0.0}, kZ, 1.0))->transformed(Transform::translation(offset)));
}

// A clamped planar cubic of 12 poles waving across the x axis, pole i moved
// across it by nudge·sin(3.7 i + 0.4).
BSplineCurve3D waving_cubic(double nudge = 0.0) {
    std::vector<Point3D> poles;
    for (int i = 0; i < 12; ++i) {
        // The nudge shifts y only, by at most its own size. The basis functions of a B-spline are
        // non-negative and sum to one, so the curve also moves by no more than that at a given
        // parameter. Pole 0 has y = 0 without a nudge, and pole 1 has 1.5·sin(1.1), about 1.34.
        poles.push_back({i - 5.5, 1.5 * std::sin(1.1 * i) + nudge * std::sin(3.7 * i + 0.4), 0.0});
    }
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    for (int i = 0; i <= 9; ++i) {
        knots.push_back(i / 9.0);
        // Four-fold end knots make the curve start and end on its first and last poles. The
        // multiplicities add up to 4 + 8 + 4 = 16, which is the 12 poles plus degree plus one that
        // a cubic needs.
        mults.push_back(i == 0 || i == 9 ? 4 : 1);
    }
    return *BSplineCurve3D::make(3, std::move(poles), std::move(knots), std::move(mults), false);
}

// Raising the degree by one leaves the shape as it was but changes its poles and knots, so with a
// zero offset the copy is the same curve under another description.
Curve3D elevated_cubic(Vector3D offset) {
    return Curve3D(elevate_degree(waving_cubic(), 1)->transformed(Transform::translation(offset)));
}

// The nudge goes into the poles before the move, so the offset carries the nudged shape along
// unchanged.
Curve3D nudged_cubic(double nudge, Vector3D offset) {
    return Curve3D(waving_cubic(nudge).transformed(Transform::translation(offset)));
}

// The major radius of 1 lies along x, so for a minor radius below 1 this ellipse touches the unit
// circle at (±1, 0, 0) and lies inside it elsewhere, by 1 - minor at the y axis.
Curve3D ellipse(double minor) { return Curve3D(*Ellipse3D::make({0.0, 0.0, 0.0}, kZ, kX, 1.0, minor)); }

// A parabola has no end, so in its rows trimming the line bounds just one of the two curves.
Curve3D parabola() { return Curve3D(*Parabola3D::make({0.0, 0.0, 0.0}, kZ, kX, 1.0)); }

// Both curves arrive already built, so the loop times the search for minima and the reading of its
// result, not the construction. The count of minima becomes the row's counter.
void extrema(benchmark::State& state, const CurveArg& a, const CurveArg& b) {
    // The near-overlap rows write their distances as multiples of the default confusion, 1e-7. A
    // different default here would change which of them count as overlapping.
    const Tolerance tol;
    bench::time_counted(state, "minima", [&] { return curve_curve_minima(a, b, tol).minima().size(); });
}

// The counterpart of extrema() for intersections: it counts what the solver returns for the same
// kind of pair, under the same default tolerance.
void crossings(benchmark::State& state, const CurveArg& a, const CurveArg& b) {
    const Tolerance tol;
    bench::time_counted(state, "hits", [&] { return intersect_curve_curve(a, b, tol).size(); });
}

// Circles of radius 3 and 1 about one centre: every pair of points on a common
// ray is a minimum.
void BM_FamilyConcentricCircles(benchmark::State& state) {
    // The gap is 3 - 1 = 2 in every direction, so no isolated pair is nearest.
    extrema(state, circle({0.0, 0.0, 0.0}, kZ, 3.0), circle({0.0, 0.0, 0.0}, kZ, 1.0));
}
void BM_FamilyConcentricCirclesCrossing(benchmark::State& state) {
    // The small circle's centre sits on the large one, so the two cross twice, at x = 17/6 and y
    // about ±0.99.
    extrema(state, circle({0.0, 0.0, 0.0}, kZ, 3.0), circle({3.0, 0.0, 0.0}, kZ, 1.0));
}
// Rows run in the order they are registered, which prints each yardstick straight after the row it
// belongs to. Keep the pairs together when adding one.
BENCHMARK(BM_FamilyConcentricCircles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FamilyConcentricCirclesCrossing)->Unit(benchmark::kMicrosecond);

// A whole line along the axis of a unit circle: the circle is all at distance 1.
void BM_FamilyLineAlongCircleAxis(benchmark::State& state) {
    // Starting at (-3, -3, 0), the line reaches the circle's centre and is perpendicular to its
    // plane there.
    extrema(state, line({-3.0, -3.0, 0.0}, {1.0, 1.0, 0.0}), circle({0.0, 0.0, 0.0}, {1.0, 1.0, 0.0}, 1.0));
}
void BM_FamilyLineAlongCircleAxisCrossing(benchmark::State& state) {
    // Raised by one unit, the same line passes through (0, 0, 1). That point lies on the circle,
    // since its plane contains the z direction, so the pair meets in a single point.
    extrema(state, line({-3.0, -3.0, 1.0}, {1.0, 1.0, 0.0}), circle({0.0, 0.0, 0.0}, {1.0, 1.0, 0.0}, 1.0));
}
BENCHMARK(BM_FamilyLineAlongCircleAxis)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FamilyLineAlongCircleAxisCrossing)->Unit(benchmark::kMicrosecond);

// The unit circle against its own rational B-spline image.
void BM_OverlapCircleOwnSplineExtrema(benchmark::State& state) {
    // Both sides trace the same points, so the distance is zero all round and no minimum stands
    // alone.
    extrema(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), unit_circle_spline({0.0, 0.0, 0.0}));
}
void BM_OverlapCircleOwnSplineExtremaCrossing(benchmark::State& state) {
    extrema(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), unit_circle_spline({1.0, 0.0, 0.0}));
}
// The same pair as in the extrema rows, here given to the intersection solver, so the cost of an
// overlap can be read for both.
void BM_OverlapCircleOwnSplineHits(benchmark::State& state) {
    crossings(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), unit_circle_spline({0.0, 0.0, 0.0}));
}
void BM_OverlapCircleOwnSplineHitsCrossing(benchmark::State& state) {
    crossings(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), unit_circle_spline({1.0, 0.0, 0.0}));
}
BENCHMARK(BM_OverlapCircleOwnSplineExtrema)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapCircleOwnSplineExtremaCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapCircleOwnSplineHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapCircleOwnSplineHitsCrossing)->Unit(benchmark::kMicrosecond);

// A cubic against its copy elevated to degree 4, and against itself.
void BM_OverlapCubicElevatedExtrema(benchmark::State& state) {
    // The curves coincide although one is of degree 3 and the other of degree 4, so equal poles
    // cannot reveal the overlap.
    extrema(state, Curve3D(waving_cubic()), elevated_cubic({0.0, 0.0, 0.0}));
}
void BM_OverlapCubicElevatedExtremaCrossing(benchmark::State& state) {
    // The copy moves half a unit along x, the direction in which the wave travels, so it keeps its
    // height and cuts the original instead of lying on it.
    extrema(state, Curve3D(waving_cubic()), elevated_cubic({0.5, 0.0, 0.0}));
}
void BM_OverlapCubicElevatedHits(benchmark::State& state) {
    crossings(state, Curve3D(waving_cubic()), elevated_cubic({0.0, 0.0, 0.0}));
}
void BM_OverlapCubicElevatedHitsCrossing(benchmark::State& state) {
    crossings(state, Curve3D(waving_cubic()), elevated_cubic({0.5, 0.0, 0.0}));
}
void BM_OverlapCubicItselfExtrema(benchmark::State& state) {
    // Here degree, poles and knots are equal too, built twice from the same formula, so this row
    // differs from the elevated one just in how the second curve is described.
    extrema(state, Curve3D(waving_cubic()), Curve3D(waving_cubic()));
}
BENCHMARK(BM_OverlapCubicElevatedExtrema)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapCubicElevatedExtremaCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapCubicElevatedHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapCubicElevatedHitsCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapCubicItselfExtrema)->Unit(benchmark::kMicrosecond);

// Curves within the confusion distance of each other all along (by exactly
// the default confusion): a unit circle and the same circle moved by it, a
// circle and an ellipse narrower by it, the waving cubic and a copy with its
// poles nudged by it.
void BM_NearOverlapCirclesExtrema(benchmark::State& state) {
    // The gap between the circles is about 1e-7·|cos t| at angle t. They truly cross at two points
    // near the y axis, yet nowhere are they further apart than the confusion distance.
    extrema(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), circle({1e-7, 0.0, 0.0}, kZ, 1.0));
}
void BM_NearOverlapCirclesExtremaCrossing(benchmark::State& state) {
    // With centres one radius apart, the circles cross cleanly at x = 0.5, y = ±0.866.
    extrema(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), circle({1.0, 0.0, 0.0}, kZ, 1.0));
}
void BM_NearOverlapCirclesHits(benchmark::State& state) {
    crossings(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), circle({1e-7, 0.0, 0.0}, kZ, 1.0));
}
void BM_NearOverlapCirclesHitsCrossing(benchmark::State& state) {
    crossings(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), circle({1.0, 0.0, 0.0}, kZ, 1.0));
}
void BM_NearOverlapEllipseHits(benchmark::State& state) {
    // The gap grows from zero at (±1, 0, 0) to 1e-7 at the y axis, so it stays within the
    // confusion all round.
    crossings(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), ellipse(1.0 - 1e-7));
}
void BM_NearOverlapEllipseHitsCrossing(benchmark::State& state) {
    // With a minor radius of 0.5 the curves share just the points (±1, 0, 0), where they touch,
    // and are half a unit apart at the y axis.
    crossings(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), ellipse(0.5));
}
void BM_NearOverlapCubicNudgedExtrema(benchmark::State& state) {
    // Unlike a moved circle, the gap here varies irregularly along the curve, because each pole
    // gets its own share of the nudge.
    extrema(state, Curve3D(waving_cubic()), nudged_cubic(1e-7, {0.0, 0.0, 0.0}));
}
void BM_NearOverlapCubicNudgedExtremaCrossing(benchmark::State& state) {
    // The nudge stays in, so the offset is the one difference from the overlapping row.
    extrema(state, Curve3D(waving_cubic()), nudged_cubic(1e-7, {0.5, 0.0, 0.0}));
}
void BM_NearOverlapCubicNudgedHits(benchmark::State& state) {
    crossings(state, Curve3D(waving_cubic()), nudged_cubic(1e-7, {0.0, 0.0, 0.0}));
}
void BM_NearOverlapCubicNudgedHitsCrossing(benchmark::State& state) {
    crossings(state, Curve3D(waving_cubic()), nudged_cubic(1e-7, {0.5, 0.0, 0.0}));
}
BENCHMARK(BM_NearOverlapCirclesExtrema)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapCirclesExtremaCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapCirclesHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapCirclesHitsCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapEllipseHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapEllipseHitsCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapCubicNudgedExtrema)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapCubicNudgedExtremaCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapCubicNudgedHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapCubicNudgedHitsCrossing)->Unit(benchmark::kMicrosecond);

// Curves within the default confusion of each other only along a stretch
// about each crossing: unit circles whose centres lie four confusion
// distances apart, and a unit circle against an ellipse narrower by four.
void BM_NearOverlapPartialCirclesExtrema(benchmark::State& state) {
    // The gap is about 4e-7·|cos t|, which is below 1e-7 where |cos t| is under 0.25. That leaves
    // a stretch of about 14.5 degrees to either side of each crossing, and separate curves in
    // between.
    extrema(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), circle({4e-7, 0.0, 0.0}, kZ, 1.0));
}
void BM_NearOverlapPartialCirclesExtremaCrossing(benchmark::State& state) {
    // The same geometry as the yardstick of the fully overlapping circles, repeated so that it
    // prints beside this group.
    extrema(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), circle({1.0, 0.0, 0.0}, kZ, 1.0));
}
void BM_NearOverlapPartialCirclesHits(benchmark::State& state) {
    crossings(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), circle({4e-7, 0.0, 0.0}, kZ, 1.0));
}
void BM_NearOverlapPartialCirclesHitsCrossing(benchmark::State& state) {
    crossings(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), circle({1.0, 0.0, 0.0}, kZ, 1.0));
}
void BM_NearOverlapPartialEllipseExtrema(benchmark::State& state) {
    // The gap is about 4e-7·sin² t, so it is within 1e-7 where |sin t| is at most 0.5: up to 30
    // degrees to either side of (±1, 0, 0). The curves touch there, which makes the stretch longer
    // than at the crossings of the circles.
    extrema(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), ellipse(1.0 - 4e-7));
}
void BM_NearOverlapPartialEllipseExtremaCrossing(benchmark::State& state) {
    extrema(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), ellipse(0.5));
}
void BM_NearOverlapPartialEllipseHits(benchmark::State& state) {
    crossings(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), ellipse(1.0 - 4e-7));
}
void BM_NearOverlapPartialEllipseHitsCrossing(benchmark::State& state) {
    crossings(state, circle({0.0, 0.0, 0.0}, kZ, 1.0), ellipse(0.5));
}
BENCHMARK(BM_NearOverlapPartialCirclesExtrema)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapPartialCirclesExtremaCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapPartialCirclesHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapPartialCirclesHitsCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapPartialEllipseExtrema)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapPartialEllipseExtremaCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapPartialEllipseHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapPartialEllipseHitsCrossing)->Unit(benchmark::kMicrosecond);

// Unit circles within the default confusion of each other all round (moved
// by it), and crossing, far from the origin.
constexpr double kFar = 1e6;
void BM_NearOverlapFarCirclesExtrema(benchmark::State& state) {
    // Doubles near 1e6 are about 1.2e-10 apart, so the shift of 1e-7 survives rounding, to within
    // about a thousandth of its size. A kFar of 1e10 would lose it altogether and leave two
    // identical circles.
    extrema(state, circle({kFar, kFar, kFar}, kZ, 1.0), circle({kFar + 1e-7, kFar, kFar}, kZ, 1.0));
}
void BM_NearOverlapFarCirclesExtremaCrossing(benchmark::State& state) {
    // A shift of 1 is exact at this distance, so the pair is the near-origin yardstick moved
    // without rounding of its centres.
    extrema(state, circle({kFar, kFar, kFar}, kZ, 1.0), circle({kFar + 1.0, kFar, kFar}, kZ, 1.0));
}
void BM_NearOverlapFarCirclesHits(benchmark::State& state) {
    crossings(state, circle({kFar, kFar, kFar}, kZ, 1.0), circle({kFar + 1e-7, kFar, kFar}, kZ, 1.0));
}
void BM_NearOverlapFarCirclesHitsCrossing(benchmark::State& state) {
    crossings(state, circle({kFar, kFar, kFar}, kZ, 1.0), circle({kFar + 1.0, kFar, kFar}, kZ, 1.0));
}
BENCHMARK(BM_NearOverlapFarCirclesExtrema)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapFarCirclesExtremaCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapFarCirclesHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearOverlapFarCirclesHitsCrossing)->Unit(benchmark::kMicrosecond);

// Whole lines against curves, each beside the same line trimmed to [-10, 10].
void BM_WholeLineCircleHits(benchmark::State& state) {
    // The line runs through the centre and cuts the circle at x = -1 and x = 1. Both lie well
    // inside the trimmed window, so the row below has the same crossings to find.
    crossings(state, line({0.0, 0.0, 0.0}, kX), circle({0.0, 0.0, 0.0}, kZ, 1.0));
}
void BM_WholeLineCircleHitsTrimmed(benchmark::State& state) {
    crossings(state, trimmed_line({0.0, 0.0, 0.0}, kX), circle({0.0, 0.0, 0.0}, kZ, 1.0));
}
void BM_WholeLineCircleExtrema(benchmark::State& state) {
    // Three units up, the line misses the circle. The nearest pair is (0, 3, 0) and (0, 1, 0), two
    // units apart, and its foot on the line is at parameter 0, inside the window.
    extrema(state, line({0.0, 3.0, 0.0}, kX), circle({0.0, 0.0, 0.0}, kZ, 1.0));
}
void BM_WholeLineCircleExtremaTrimmed(benchmark::State& state) {
    extrema(state, trimmed_line({0.0, 3.0, 0.0}, kX), circle({0.0, 0.0, 0.0}, kZ, 1.0));
}
void BM_WholeLineCubicHits(benchmark::State& state) {
    // The cubic's poles span x from -5.5 to 5.5, so trimming to [-10, 10] loses no crossing. Its
    // first pole is on the x axis and the curve is clamped, so one meeting point is the very start
    // of the cubic.
    crossings(state, line({0.0, 0.0, 0.0}, kX), Curve3D(waving_cubic()));
}
void BM_WholeLineCubicHitsTrimmed(benchmark::State& state) {
    crossings(state, trimmed_line({0.0, 0.0, 0.0}, kX), Curve3D(waving_cubic()));
}
void BM_WholeLineCubicExtrema(benchmark::State& state) {
    // The same pair as for the hits, so each crossing appears here as a minimum of distance zero.
    extrema(state, line({0.0, 0.0, 0.0}, kX), Curve3D(waving_cubic()));
}
void BM_WholeLineCubicExtremaTrimmed(benchmark::State& state) {
    extrema(state, trimmed_line({0.0, 0.0, 0.0}, kX), Curve3D(waving_cubic()));
}
void BM_WholeLineParabolaHits(benchmark::State& state) { crossings(state, line({0.0, 0.0, 0.0}, kX), parabola()); }
void BM_WholeLineParabolaHitsTrimmed(benchmark::State& state) {
    crossings(state, trimmed_line({0.0, 0.0, 0.0}, kX), parabola());
}
void BM_WholeLineParabolaExtrema(benchmark::State& state) { extrema(state, line({0.0, 0.0, 0.0}, kX), parabola()); }
void BM_WholeLineParabolaExtremaTrimmed(benchmark::State& state) {
    extrema(state, trimmed_line({0.0, 0.0, 0.0}, kX), parabola());
}
BENCHMARK(BM_WholeLineCircleHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLineCircleHitsTrimmed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLineCircleExtrema)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLineCircleExtremaTrimmed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLineCubicHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLineCubicHitsTrimmed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLineCubicExtrema)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLineCubicExtremaTrimmed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLineParabolaHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLineParabolaHitsTrimmed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLineParabolaExtrema)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLineParabolaExtremaTrimmed)->Unit(benchmark::kMicrosecond);

// A whole line along the major axis of an ellipse a million long and one
// across, one unit above its plane (extrema) and in it (hits), beside the
// same line trimmed to a segment holding every foot.
Curve3D long_ellipse() { return Curve3D(*Ellipse3D::make({0.0, 0.0, 0.0}, kZ, kX, 1e6, 1.0)); }
// The ellipse reaches x = ±1e6, so the segment extends to twice that; the window of trimmed_line
// would cut off both ends where the curves come closest.
CurveArg long_segment(Point3D origin) { return CurveArg(*TrimmedCurve3D::make(line(origin, kX), -2e6, 2e6)); }
void BM_WholeLineLongEllipseExtrema(benchmark::State& state) {
    // The distance from the line to the ellipse at angle t is sqrt(1 + sin² t), which is least, at
    // 1, for the two tips at x = ±1e6. It never exceeds about 1.41, although the tips lie two
    // million units apart.
    extrema(state, line({0.0, 0.0, 1.0}, kX), long_ellipse());
}
void BM_WholeLineLongEllipseExtremaTrimmed(benchmark::State& state) {
    extrema(state, long_segment({0.0, 0.0, 1.0}), long_ellipse());
}
void BM_WholeLineLongEllipseHits(benchmark::State& state) {
    // In the plane of the ellipse the same line cuts it at the two tips, (±1e6, 0, 0), so the hits
    // lie far from the line's origin.
    crossings(state, line({0.0, 0.0, 0.0}, kX), long_ellipse());
}
void BM_WholeLineLongEllipseHitsTrimmed(benchmark::State& state) {
    crossings(state, long_segment({0.0, 0.0, 0.0}), long_ellipse());
}
BENCHMARK(BM_WholeLineLongEllipseExtrema)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLineLongEllipseExtremaTrimmed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLineLongEllipseHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLineLongEllipseHitsTrimmed)->Unit(benchmark::kMicrosecond);

}  // namespace
