/*
 * Times three ways to fit a cubic to the same kind of samples: interpolation, approximation with a
 * given number of poles, and approximation within a given distance. The samples are computed
 * before the loop, and all three use the centripetal parametrization, so the times differ by
 * method and size alone.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "curves/bspline/bspline_fitting.hpp"

namespace tavrilon {
namespace {

// Samples of a smooth closed-form space curve (a wobbling conical helix).
std::vector<Point3D> curve_samples(std::size_t count) {
    std::vector<Point3D> pts;
    pts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Runs from 0 to 1 with both ends included: for 100 samples, i = 99 gives 1. The count
        // must be at least 2, as 1 would divide zero by zero.
        const double t = static_cast<double>(i) / static_cast<double>(count - 1);
        pts.push_back({std::cos(6.0 * t) * (1.0 + 0.3 * t), std::sin(6.0 * t), 2.0 * t + 0.2 * std::sin(17.0 * t)});
    }
    return pts;
}

void BM_FitInterpolate(benchmark::State& state) {
    const auto pts = curve_samples(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto curve = interpolate_curve(pts, 3, Parametrization::Centripetal);
        benchmark::DoNotOptimize(curve);
    }
}
BENCHMARK(BM_FitInterpolate)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FitApproximate(benchmark::State& state) {
    const auto pts = curve_samples(static_cast<std::size_t>(state.range(0)));
    const auto poles = static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        auto curve = approximate_curve(pts, 3, poles, Parametrization::Centripetal);
        benchmark::DoNotOptimize(curve);
    }
}
// Each pair is samples, then poles: 10 samples per pole in the first, 20 in the second.
BENCHMARK(BM_FitApproximate)->Args({200, 20})->Args({1000, 50})->Unit(benchmark::kMicrosecond);

// The fewest poles within 1e-3; the pole count found is reported as a counter.
void BM_FitApproximateWithin(benchmark::State& state) {
    const auto pts = curve_samples(static_cast<std::size_t>(state.range(0)));
    std::size_t poles = 0;
    for (auto _ : state) {
        auto curve = approximate_curve_within(pts, 3, 1e-3, Parametrization::Centripetal);
        // Overwritten in each iteration, so the counter shows the last fit; the input never
        // changes between them.
        poles = curve->pole_count();
        benchmark::DoNotOptimize(curve);
    }
    state.counters["poles"] = static_cast<double>(poles);
}
BENCHMARK(BM_FitApproximateWithin)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrilon
