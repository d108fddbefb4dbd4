/*
 * Times point, derivative and projection calls on the n x n bicubic sheet from bench_shapes.hpp,
 * for n of 10 and 12. Each row builds its sheet and its inputs before the loop, and the three
 * evaluation rows draw the same parameters for a given n, so their times differ by the call alone.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench_shapes.hpp"
#include "surfaces/bspline/bspline_surface.hpp"

namespace tavrilon {
namespace {

// Both parameters are drawn from one range, which suits a sheet with the same knots in each
// direction. With n poles the knots run from 0 to n - 3, so callers pass 7 for 10 poles and 9 for
// 12.
std::vector<SurfaceParameters> random_uvs(double extent, std::size_t count) {
    std::mt19937_64 rng(777);
    std::uniform_real_distribution<double> t(0.0, extent);
    std::vector<SurfaceParameters> out(count);
    for (auto& uv : out) uv = {t(rng), t(rng)};
    return out;
}

void BM_BSplineSurfacePoint(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const BSplineSurface s = bench::rational_sheet(n);
    const auto uvs = random_uvs(n - 3, 1024);
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask keeps the index below the 1024 pairs drawn above while i itself keeps growing.
        const auto& [u, v] = uvs[i++ & 1023];
        benchmark::DoNotOptimize(s.eval_point(u, v));
    }
}
BENCHMARK(BM_BSplineSurfacePoint)->Arg(10)->Arg(12);

void BM_BSplineSurfaceFirstDerivatives(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const BSplineSurface s = bench::rational_sheet(n);
    const auto uvs = random_uvs(n - 3, 1024);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [u, v] = uvs[i++ & 1023];
        benchmark::DoNotOptimize(s.eval_d1(u, v));
    }
}
BENCHMARK(BM_BSplineSurfaceFirstDerivatives)->Arg(10)->Arg(12);

void BM_BSplineSurfaceSecondDerivatives(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const BSplineSurface s = bench::rational_sheet(n);
    const auto uvs = random_uvs(n - 3, 1024);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [u, v] = uvs[i++ & 1023];
        benchmark::DoNotOptimize(s.derivatives(u, v, 2));
    }
}
BENCHMARK(BM_BSplineSurfaceSecondDerivatives)->Arg(10)->Arg(12);

// Query points around the sheet; the patch tree is built before timing.
void BM_BSplineSurfaceProjectPoint(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const BSplineSurface s = bench::rational_sheet(n);
    (void)s.patch_tree();
    std::mt19937_64 rng(999);
    // Poles lie near 0 to n - 1 in x and y and within 1 of zero in height, so these ranges put
    // some points beyond the edges and many well above or below the sheet.
    std::uniform_real_distribution<double> xy(-1.0, n);
    std::uniform_real_distribution<double> z(-3.0, 3.0);
    std::vector<Point3D> points(256);
    for (Point3D& p : points) p = {xy(rng), xy(rng), z(rng)};
    const Tolerance tol{};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(s.project_point(points[i++ & 255], tol));
}
BENCHMARK(BM_BSplineSurfaceProjectPoint)->Arg(10)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrilon
