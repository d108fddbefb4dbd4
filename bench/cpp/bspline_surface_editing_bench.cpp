#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "surfaces/bspline/bspline_surface_editing.hpp"
#include "surfaces/bspline/bspline_surface_fitting.hpp"

namespace tavrilon {
namespace {

// The clamped bicubic rational sheet of bspline_surface_bench.cpp: n x n poles,
// a gently waving height field over unit spans.
BSplineSurface editing_sheet(int n) {
    std::mt19937_64 rng(4242);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::uniform_real_distribution<double> height(-1.0, 1.0);
    std::uniform_real_distribution<double> weight(0.5, 2.0);
    std::vector<std::vector<Point3D>> poles(n);
    std::vector<std::vector<double>> weights(n);
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
            poles[a].push_back({a + jitter(rng), b + jitter(rng), height(rng)});
            weights[a].push_back(weight(rng));
        }
    }
    const int spans = n - 3;
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    for (int i = 0; i <= spans; ++i) {
        knots.push_back(i);
        mults.push_back(i == 0 || i == spans ? 4 : 1);
    }
    return *BSplineSurface::make(3, 3, poles, weights, knots, mults, knots, mults, false, false);
}

void BM_SurfaceEditingInsertUKnot(benchmark::State& state) {
    const BSplineSurface s = editing_sheet(12);
    for (auto _ : state) benchmark::DoNotOptimize(insert_knot(s, SurfaceDirection::U, 4.5, 1));
}
BENCHMARK(BM_SurfaceEditingInsertUKnot);

void BM_SurfaceEditingInsertVKnot(benchmark::State& state) {
    const BSplineSurface s = editing_sheet(12);
    for (auto _ : state) benchmark::DoNotOptimize(insert_knot(s, SurfaceDirection::V, 4.5, 1));
}
BENCHMARK(BM_SurfaceEditingInsertVKnot);

void BM_SurfaceEditingElevateV3To5(benchmark::State& state) {
    const BSplineSurface s = editing_sheet(12);
    for (auto _ : state) benchmark::DoNotOptimize(elevate_degree(s, SurfaceDirection::V, 2));
}
BENCHMARK(BM_SurfaceEditingElevateV3To5);

void BM_SurfaceEditingElevateU3To5(benchmark::State& state) {
    const BSplineSurface s = editing_sheet(12);
    for (auto _ : state) benchmark::DoNotOptimize(elevate_degree(s, SurfaceDirection::U, 2));
}
BENCHMARK(BM_SurfaceEditingElevateU3To5);

void BM_SurfaceEditingSplitU(benchmark::State& state) {
    const BSplineSurface s = editing_sheet(12);
    for (auto _ : state) benchmark::DoNotOptimize(split_at(s, SurfaceDirection::U, 4.5));
}
BENCHMARK(BM_SurfaceEditingSplitU);

void BM_SurfaceEditingBezierPatches(benchmark::State& state) {
    const BSplineSurface s = editing_sheet(12);
    for (auto _ : state) benchmark::DoNotOptimize(to_bezier_patches(s));
}
BENCHMARK(BM_SurfaceEditingBezierPatches);

// A 50 x 50 grid sampled from the sheet.
std::vector<std::vector<Point3D>> sampled_grid(const BSplineSurface& s, int n) {
    std::vector<std::vector<Point3D>> rows(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) rows[i].push_back(s.eval_point(9.0 * i / (n - 1), 9.0 * j / (n - 1)));
    }
    return rows;
}

void BM_SurfaceFittingApproximate50x50(benchmark::State& state) {
    const auto grid = sampled_grid(editing_sheet(12), 50);
    for (auto _ : state) {
        benchmark::DoNotOptimize(approximate_surface(grid, 3, 3, 12, 12, Parametrization::Centripetal));
    }
}
BENCHMARK(BM_SurfaceFittingApproximate50x50)->Unit(benchmark::kMicrosecond);

void BM_SurfaceFittingApproximateWithin50x50(benchmark::State& state) {
    const auto grid = sampled_grid(editing_sheet(12), 50);
    for (auto _ : state) {
        benchmark::DoNotOptimize(approximate_surface_within(grid, 3, 3, 1e-3, Parametrization::Centripetal));
    }
}
BENCHMARK(BM_SurfaceFittingApproximateWithin50x50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrilon
