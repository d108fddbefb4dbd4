/*
 * Times turning circles, tori and spheres into rational B-splines, whole or over a range, and
 * computing boxes of curves. The shapes are built once before each loop from fixed numbers, so the
 * figures cover the conversion or box call alone. Several rows repeat the same circle or torus so
 * that whole and partial results can be set side by side.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench_shapes.hpp"
#include "curves/conversion.hpp"
#include "curves/curve_boxes.hpp"
#include "surfaces/analytic/surface_nets.hpp"
#include "surfaces/surface_conversion.hpp"

namespace tavrilon {
namespace {

void BM_CircleToBSpline(benchmark::State& state) {
    // The normal is oblique to all three axes and about 0.71 long, so it is not a unit vector on
    // entry.
    const Circle3D circle = *Circle3D::make({1, 2, 3}, {0.3, 0.4, 0.5}, 5.0);
    for (auto _ : state) benchmark::DoNotOptimize(to_bspline(circle));
}
BENCHMARK(BM_CircleToBSpline);

void BM_CircleArcToBSpline(benchmark::State& state) {
    const ElementaryCurve circle(*Circle3D::make({1, 2, 3}, {0.3, 0.4, 0.5}, 5.0));
    // The range is in radians: 3.7 of them, about 212 degrees, so the arc is more than half the
    // circle.
    for (auto _ : state) benchmark::DoNotOptimize(bspline_range(circle, 0.3, 4.0));
}
BENCHMARK(BM_CircleArcToBSpline);

// The whole torus as the net of an exact rational B-spline surface (the
// surface object itself is not built here).
void BM_TorusNet(benchmark::State& state) {
    // Same centre, axis and radii as the torus of the next row, so the two times can be compared
    // directly.
    const Frame3D frame = *Frame3D::from_z({1, 2, 3}, {0.3, 0.4, 0.5});
    for (auto _ : state) benchmark::DoNotOptimize(torus_net(frame, 5.0, 1.5));
}
BENCHMARK(BM_TorusNet);

// The whole torus and sphere as exact rational B-spline surfaces.
void BM_TorusToBSpline(benchmark::State& state) {
    const Torus torus = *Torus::make({1, 2, 3}, {0.3, 0.4, 0.5}, 5.0, 1.5);
    for (auto _ : state) benchmark::DoNotOptimize(to_bspline(torus));
}
BENCHMARK(BM_TorusToBSpline);

void BM_SphereToBSpline(benchmark::State& state) {
    const Sphere sphere = *Sphere::make({1, 2, 3}, 1.5);
    for (auto _ : state) benchmark::DoNotOptimize(to_bspline(sphere));
}
BENCHMARK(BM_SphereToBSpline);

// A patch: a quarter turn of half the tube (3 x 5 poles, both clamped).
void BM_TorusPatchToBSpline(benchmark::State& state) {
    const Torus torus = *Torus::make({1, 2, 3}, {0.3, 0.4, 0.5}, 5.0, 1.5);
    // The limits stop just short of a quarter turn (1.571) and a half turn (3.142). One quadratic
    // arc needs 3 poles and two joined arcs need 5, which gives the 3 x 5 net.
    for (auto _ : state) benchmark::DoNotOptimize(to_bspline_patch(torus, 0.0, 1.5, 0.0, 3.0));
}
BENCHMARK(BM_TorusPatchToBSpline);

void BM_BSplineBoundingBox(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    for (auto _ : state) benchmark::DoNotOptimize(bounding_box(curve));
}
BENCHMARK(BM_BSplineBoundingBox);

void BM_BSplineRangeBox(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    // Both ends fall inside spans, 2.3 in [2, 3] and 14.6 in [14, 15], so the range does not start
    // or stop at a knot.
    for (auto _ : state) benchmark::DoNotOptimize(range_box(curve, 2.3, 14.6));
}
BENCHMARK(BM_BSplineRangeBox);

void BM_CircleArcBox(benchmark::State& state) {
    const Circle3D circle = *Circle3D::make({1, 2, 3}, {0.3, 0.4, 0.5}, 5.0);
    // The same circle and range as in BM_CircleArcToBSpline.
    for (auto _ : state) benchmark::DoNotOptimize(circle_box(circle, std::pair{0.3, 4.0}));
}
BENCHMARK(BM_CircleArcBox);

}  // namespace
}  // namespace tavrilon
