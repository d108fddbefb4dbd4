/*
 * Times evaluation, projection, extrema and length on the one rational cubic from
 * bench_shapes.hpp. Inputs are drawn from fixed seeds before each loop, and the loop then steps
 * through them in a ring, so a figure averages over many places on the curve rather than one. The
 * ascending row instead passes its whole array in one call.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench_shapes.hpp"
#include "curves/bspline/bspline_curve.hpp"

namespace tavrilon {
namespace {

// The range is the knot range of the shared cubic, 0 to 17, so no parameter falls outside the
// curve.
std::vector<double> random_parameters(std::size_t count) {
    std::mt19937_64 rng(777);
    std::uniform_real_distribution<double> u(0.0, 17.0);
    std::vector<double> out(count);
    for (double& x : out) x = u(rng);
    return out;
}

std::vector<Point3D> random_points(std::size_t count) {
    std::mt19937_64 rng(999);
    std::uniform_real_distribution<double> x(-2.0, 22.0);
    std::uniform_real_distribution<double> yz(-12.0, 12.0);
    std::vector<Point3D> out(count);
    // Braces fix the order of the three draws from left to right, which keeps the points the same
    // on each compiler.
    for (Point3D& p : out) p = {x(rng), yz(rng), yz(rng)};
    return out;
}

void BM_BSplineEvalPoint(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    const std::vector<double> us = random_parameters(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.eval_point(us[i]));
        // The mask wraps 1023 back to 0 and works because the count is a power of two; change both
        // together.
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_BSplineEvalPoint);

// Points at ascending parameters, as a discretisation asks for them.
void BM_BSplineEvalPointsAscending(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    std::vector<double> us = random_parameters(1024);
    std::sort(us.begin(), us.end());
    for (auto _ : state) benchmark::DoNotOptimize(curve.eval_points(us));
    // One iteration evaluates 1024 points, so the item rate is what compares with the single-point
    // row.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(us.size()));
}
BENCHMARK(BM_BSplineEvalPointsAscending);

void BM_BSplineEvalSecondDerivatives(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    const std::vector<double> us = random_parameters(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.derivatives(us[i], 2));
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_BSplineEvalSecondDerivatives);

// Asking for the span tree once before the loop keeps any building of it on first use out of the
// figure.
void BM_BSplineProjectPointWarm(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    (void)curve.span_tree();
    const std::vector<Point3D> points = random_points(256);
    const Tolerance tol{};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.project_point(points[i], tol));
        i = (i + 1) & 255;
    }
}
BENCHMARK(BM_BSplineProjectPointWarm);

void BM_BSplineExtremaWarm(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    (void)curve.span_tree();
    const std::vector<Point3D> points = random_points(256);
    const Tolerance tol{};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.extrema(points[i], tol));
        i = (i + 1) & 255;
    }
}
BENCHMARK(BM_BSplineExtremaWarm);

void BM_BSplineLength(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    // Benchmark arguments are integers, so the row passes the exponent: 6 asks for 1e-6 and 9 for
    // 1e-9.
    const double max_error = std::pow(10.0, -static_cast<double>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(curve.length(max_error));
}
BENCHMARK(BM_BSplineLength)->Arg(6)->Arg(9);

}  // namespace
}  // namespace tavrilon
