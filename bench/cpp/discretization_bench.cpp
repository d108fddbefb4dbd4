#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "discretization/discretize.hpp"

namespace tavrilon {
namespace {

// The clamped rational cubic of the B-spline benchmarks: 20 poles, 17 spans.
BSplineCurve3D bench_curve() {
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> coord(-10.0, 10.0);
    std::uniform_real_distribution<double> weight(0.5, 2.0);
    std::vector<Point3D> poles;
    std::vector<double> weights;
    for (int i = 0; i < 20; ++i) {
        poles.push_back({i * 1.0 + coord(rng) * 0.3, coord(rng), coord(rng)});
        weights.push_back(weight(rng));
    }
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    for (int i = 0; i <= 17; ++i) {
        knots.push_back(i);
        mults.push_back(i == 0 || i == 17 ? 4 : 1);
    }
    return *BSplineCurve3D::make(3, poles, weights, knots, mults, false);
}

// Within chord 1e-3 and angle 0.1 rad, both bounds proven for every segment.
void BM_DiscretizeRationalCubic(benchmark::State& state) {
    const BSplineCurve3D curve = bench_curve();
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
    const BSplineCurve3D curve = bench_curve();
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
