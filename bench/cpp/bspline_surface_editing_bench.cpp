/*
 * Times knot insertion, degree elevation, splitting, Bezier decomposition and fitting on the 12 x
 * 12 bicubic sheet. The editing rows start from the same unmodified sheet in each iteration, since
 * the results are discarded. The fitting rows first sample that sheet into a grid outside the
 * loop, then fit a surface to the samples.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_shapes.hpp"
#include "surfaces/bspline/bspline_surface_editing.hpp"
#include "surfaces/bspline/bspline_surface_fitting.hpp"

namespace tavrilon {
namespace {

// Twelve cubic poles give knots 0 to 9, so 4.5 lies inside a span and is a new knot rather than a
// repeat of an existing one.
void BM_SurfaceEditingInsertUKnot(benchmark::State& state) {
    const BSplineSurface s = bench::rational_sheet(12);
    for (auto _ : state) benchmark::DoNotOptimize(insert_knot(s, SurfaceDirection::U, 4.5, 1));
}
BENCHMARK(BM_SurfaceEditingInsertUKnot);

// The sheet has equal pole counts and knots both ways, so a gap between this row and the U row
// comes from the direction worked in.
void BM_SurfaceEditingInsertVKnot(benchmark::State& state) {
    const BSplineSurface s = bench::rational_sheet(12);
    for (auto _ : state) benchmark::DoNotOptimize(insert_knot(s, SurfaceDirection::V, 4.5, 1));
}
BENCHMARK(BM_SurfaceEditingInsertVKnot);

// The argument 2 is the number of degrees added, taking 3 to 5.
void BM_SurfaceEditingElevateV3To5(benchmark::State& state) {
    const BSplineSurface s = bench::rational_sheet(12);
    for (auto _ : state) benchmark::DoNotOptimize(elevate_degree(s, SurfaceDirection::V, 2));
}
BENCHMARK(BM_SurfaceEditingElevateV3To5);

void BM_SurfaceEditingElevateU3To5(benchmark::State& state) {
    const BSplineSurface s = bench::rational_sheet(12);
    for (auto _ : state) benchmark::DoNotOptimize(elevate_degree(s, SurfaceDirection::U, 2));
}
BENCHMARK(BM_SurfaceEditingElevateU3To5);

void BM_SurfaceEditingSplitU(benchmark::State& state) {
    const BSplineSurface s = bench::rational_sheet(12);
    for (auto _ : state) benchmark::DoNotOptimize(split_at(s, SurfaceDirection::U, 4.5));
}
BENCHMARK(BM_SurfaceEditingSplitU);

// Nine spans each way make 9 x 9 = 81 patches.
void BM_SurfaceEditingBezierPatches(benchmark::State& state) {
    const BSplineSurface s = bench::rational_sheet(12);
    for (auto _ : state) benchmark::DoNotOptimize(to_bezier_patches(s));
}
BENCHMARK(BM_SurfaceEditingBezierPatches);

// A 50 x 50 grid sampled from the sheet.
std::vector<std::vector<Point3D>> sampled_grid(const BSplineSurface& s, int n) {
    std::vector<std::vector<Point3D>> rows(n);
    for (int i = 0; i < n; ++i) {
        // The 9.0 is the last knot of the 12-pole sheet, so i = 0 gives 0 and i = 49 of 50 gives
        // exactly 9; a sheet of another size needs another factor. n must be at least 2, or the
        // division is by zero.
        for (int j = 0; j < n; ++j) rows[i].push_back(s.eval_point(9.0 * i / (n - 1), 9.0 * j / (n - 1)));
    }
    return rows;
}

void BM_SurfaceFittingApproximate50x50(benchmark::State& state) {
    const auto grid = sampled_grid(bench::rational_sheet(12), 50);
    for (auto _ : state) {
        benchmark::DoNotOptimize(approximate_surface(grid, 3, 3, 12, 12, Parametrization::Centripetal));
    }
}
BENCHMARK(BM_SurfaceFittingApproximate50x50)->Unit(benchmark::kMicrosecond);

// Passes an error bound of 1e-3 where the row above passes 12 and 12.
void BM_SurfaceFittingApproximateWithin50x50(benchmark::State& state) {
    const auto grid = sampled_grid(bench::rational_sheet(12), 50);
    for (auto _ : state) {
        benchmark::DoNotOptimize(approximate_surface_within(grid, 3, 3, 1e-3, Parametrization::Centripetal));
    }
}
BENCHMARK(BM_SurfaceFittingApproximateWithin50x50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrilon
