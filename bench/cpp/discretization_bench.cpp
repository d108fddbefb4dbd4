#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "discretization/discretize.hpp"

#include "bench_shapes.hpp"

namespace tavrilon {
namespace {


// Within chord 1e-3 and angle 0.1 rad, both bounds proven for every segment.
void BM_DiscretizeRationalCubic(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    const DiscretizationCriteria criteria = *DiscretizationCriteria::make(1e-3, 0.1);
    std::size_t points = 0;
    for (auto _ : state) {
        const Discretization3D d = discretize(curve, criteria);
        points = d.points.size();
        benchmark::DoNotOptimize(d.points.data());
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_DiscretizeRationalCubic);

// The same curve within chord 1e-3 alone.
void BM_DiscretizeRationalCubicChordOnly(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    const DiscretizationCriteria criteria = *DiscretizationCriteria::make(1e-3, std::nullopt);
    std::size_t points = 0;
    for (auto _ : state) {
        const Discretization3D d = discretize(curve, criteria);
        points = d.points.size();
        benchmark::DoNotOptimize(d.points.data());
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_DiscretizeRationalCubicChordOnly);

// A whole circle of radius 10 within chord 1e-4.
void BM_DiscretizeCircle(benchmark::State& state) {
    const Circle3D circle = *Circle3D::make({1, 2, 3}, {0, 0, 1}, 10.0);
    const DiscretizationCriteria criteria = *DiscretizationCriteria::make(1e-4, std::nullopt);
    std::size_t points = 0;
    for (auto _ : state) {
        const Discretization3D d = discretize(circle, criteria);
        points = d.points.size();
        benchmark::DoNotOptimize(d.points.data());
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_DiscretizeCircle);

}  // namespace
}  // namespace tavrilon
