// Surface-surface marching: the two rational sheets of the peer benchmarks,
// wavy bicubic pairs of n x n poles (cost against size), a surface against
// its copy raised by a hundredth of the confusion, a small loop, a small
// confusion, a shallow loop, a coarse confusion, and tori whose radii differ
// greatly against a plane. Every iteration copies the surfaces afresh, so building their
// patch trees is part of the time, as it is for a caller with new shapes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "intersect/marching/marching.hpp"
#include "surfaces/bspline/bspline_surface_fitting.hpp"
#include "values/transform.hpp"

namespace {

using namespace tavrilon;

// Clamped uniform knots of a bicubic direction with n poles.
void clamped(std::size_t n, std::vector<double>& knots, std::vector<std::uint32_t>& mults) {
    const std::size_t spans = n - 3;
    for (std::size_t i = 0; i <= spans; ++i) {
        knots.push_back(static_cast<double>(i) / static_cast<double>(spans));
        mults.push_back(i == 0 || i == spans ? 4 : 1);
    }
}

// Two differently waved bicubic sheets of n x n poles over [0, n - 1]², with
// weights when `rational` (then, at n = 12, the sheets of the peer
// benchmarks).
std::pair<BSplineSurface, BSplineSurface> wavy_pair(int n, bool rational) {
    std::vector<std::vector<Point3D>> pa(n);
    std::vector<std::vector<Point3D>> pb(n);
    std::vector<std::vector<double>> wa(n);
    std::vector<std::vector<double>> wb(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            pa[i].push_back({double(i), double(j), 1.4 * std::sin(0.7 * i) * std::cos(0.55 * j) + 0.08 * (i - j)});
            pb[i].push_back(
                {i + 0.3 * std::sin(0.5 * j), double(j), 0.9 * std::cos(0.45 * i + 0.35 * j) - 0.1 + 0.05 * i});
            wa[i].push_back(1.0 + 0.2 * std::sin(1.3 * i) * std::cos(0.9 * j));
            wb[i].push_back(1.0 + 0.15 * std::cos(1.1 * i - 0.6 * j));
        }
    }
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    clamped(static_cast<std::size_t>(n), knots, mults);
    if (rational) {
        return {*BSplineSurface::make(3, 3, pa, wa, knots, mults, knots, mults, false, false),
                *BSplineSurface::make(3, 3, pb, wb, knots, mults, knots, mults, false, false)};
    }
    return {*BSplineSurface::make(3, 3, pa, knots, mults, knots, mults, false, false),
            *BSplineSurface::make(3, 3, pb, knots, mults, knots, mults, false, false)};
}

void run(benchmark::State& state, const Surface& a, const Surface& b, const Tolerance& tol) {
    std::size_t found = 0;
    std::size_t poles = 0;
    for (auto _ : state) {
        const std::vector<BSplineCurve3D> curves = marching_intersection(Surface(a), Surface(b), tol);
        found = curves.size();
        poles = 0;
        for (const BSplineCurve3D& c : curves) poles += c.pole_count();
        benchmark::DoNotOptimize(found);
    }
    state.counters["curves"] = static_cast<double>(found);
    state.counters["poles"] = static_cast<double>(poles);
}

void BM_MarchingRationalSheets(benchmark::State& state) {
    const auto [a, b] = wavy_pair(12, true);
    run(state, Surface{a}, Surface{b}, Tolerance{});
}
BENCHMARK(BM_MarchingRationalSheets)->Unit(benchmark::kMillisecond);

void BM_MarchingWavyPair(benchmark::State& state) {
    const auto [a, b] = wavy_pair(static_cast<int>(state.range(0)), false);
    run(state, Surface{a}, Surface{b}, Tolerance{});
}
BENCHMARK(BM_MarchingWavyPair)->Arg(12)->Arg(25)->Arg(56)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_MarchingNearlyCoincident(benchmark::State& state) {
    std::vector<std::vector<Point3D>> grid(9);
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 9; ++j) grid[i].push_back({0.5 * i, 0.5 * j, 0.3 * std::sin(i) * std::cos(j)});
    }
    const BSplineSurface w = *approximate_surface(grid, 3, 3, 6, 6, Parametrization::Centripetal);
    run(state, Surface{w}, Surface{w.transformed(Transform::translation({0.0, 0.0, 1e-9}))}, Tolerance{});
}
BENCHMARK(BM_MarchingNearlyCoincident)->Unit(benchmark::kMillisecond);

void BM_MarchingSphereSmallLoop(benchmark::State& state) {
    const Surface s{*Sphere::make({0.0, 0.0, 0.0}, 1.0)};
    const Surface p{*Plane::make({0.0, 0.0, 0.999}, {0.0, 0.0, 1.0})};
    std::size_t found = 0;
    for (auto _ : state) {
        found = marching_intersection(s, p, Tolerance{}).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["curves"] = static_cast<double>(found);
}
BENCHMARK(BM_MarchingSphereSmallLoop)->Unit(benchmark::kMicrosecond);

void BM_MarchingSphereSmallConfusion(benchmark::State& state) {
    const Surface s{*Sphere::make({0.0, 0.0, 0.0}, 1.0)};
    const Surface p{*Plane::make({0.0, 0.0, 0.5}, {0.0, 0.0, 1.0})};
    const Tolerance tol{1e-13, 1e-12, 1e-9};
    std::size_t found = 0;
    std::size_t poles = 0;
    for (auto _ : state) {
        const std::vector<BSplineCurve3D> curves = marching_intersection(s, p, tol);
        found = curves.size();
        poles = curves.empty() ? 0 : curves.front().pole_count();
        benchmark::DoNotOptimize(found);
    }
    state.counters["curves"] = static_cast<double>(found);
    state.counters["poles"] = static_cast<double>(poles);
}
BENCHMARK(BM_MarchingSphereSmallConfusion)->Unit(benchmark::kMillisecond);

// Away from the default: a loop whose surfaces part by only 20 confusions
// (the unit sphere cut 2e-6 below its pole), and a coarse confusion of 1e-3
// (the unit sphere and an off-centre cylinder).
void BM_MarchingShallowLoop(benchmark::State& state) {
    const Surface s{*Sphere::make({0.0, 0.0, 0.0}, 1.0)};
    const Surface p{*Plane::make({0.0, 0.0, 0.999998}, {0.0, 0.0, 1.0})};
    std::size_t found = 0;
    for (auto _ : state) {
        found = marching_intersection(s, p, Tolerance{}).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["curves"] = static_cast<double>(found);
}
BENCHMARK(BM_MarchingShallowLoop)->Unit(benchmark::kMicrosecond);

void BM_MarchingCoarseConfusion(benchmark::State& state) {
    const Surface s{*Sphere::make({0.0, 0.0, 0.0}, 1.0)};
    const Surface c{*Cylinder::make({0.5, 0.0, 0.0}, {0.0, 0.0, 1.0}, 0.6)};
    const Tolerance tol{1e-3, 1e-12, 1e-9};
    std::size_t found = 0;
    for (auto _ : state) {
        found = marching_intersection(s, c, tol).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["curves"] = static_cast<double>(found);
}
BENCHMARK(BM_MarchingCoarseConfusion)->Unit(benchmark::kMicrosecond);

// A torus about the x axis cut by the plane x = offset across its tube(s):
// two circles. A thin ring (major radius 1000 or 2, minor 1, offset 0.5)
// and a spindle (major 1, minor 1000, offset 5): the cost should follow the
// curves, not the ratio of the radii.
void BM_MarchingTorusAcrossPlane(benchmark::State& state, double major, double minor, double offset) {
    run(state, Surface{*Torus::make({0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, major, minor)},
        Surface{*Plane::make({offset, 0.0, 0.0}, {1.0, 0.0, 0.0})}, Tolerance{});
}
BENCHMARK_CAPTURE(BM_MarchingTorusAcrossPlane, ring_2_1, 2.0, 1.0, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MarchingTorusAcrossPlane, ring_1000_1, 1000.0, 1.0, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MarchingTorusAcrossPlane, spindle_1_1000, 1.0, 1000.0, 5.0)->Unit(benchmark::kMillisecond);

}  // namespace
