#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench_shapes.hpp"
#include "discretization/discretize.hpp"

namespace tavrilon {
namespace {

// Times the discretization of the curve and reports its point count.
template <class Curve>
void run(benchmark::State& state, const Curve& curve, const DiscretizationCriteria& criteria) {
    std::size_t points = 0;
    for (auto _ : state) {
        const Discretization3D d = discretize(curve, criteria);
        points = d.points.size();
        benchmark::DoNotOptimize(d.points.data());
    }
    state.counters["points"] = static_cast<double>(points);
}

// Within chord 1e-3 and angle 0.1 rad, both bounds proven for every segment.
void BM_DiscretizeRationalCubic(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    const DiscretizationCriteria criteria = *DiscretizationCriteria::make(1e-3, 0.1);
    run(state, curve, criteria);
}
BENCHMARK(BM_DiscretizeRationalCubic);

// The same curve within chord 1e-3 alone.
void BM_DiscretizeRationalCubicChordOnly(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    const DiscretizationCriteria criteria = *DiscretizationCriteria::make(1e-3, std::nullopt);
    run(state, curve, criteria);
}
BENCHMARK(BM_DiscretizeRationalCubicChordOnly);

// A rational cubic on a widening helix with a wobble (20 poles, 17 spans over
// [0, 1]), within chord 1e-3 and angle 0.1 rad: the same curve and criteria as
// the peer comparison's polyline row.
void BM_DiscretizeRationalHelix(benchmark::State& state) {
    std::vector<Point3D> poles;
    std::vector<double> weights;
    for (int i = 0; i < 20; ++i) {
        const double a = 0.55 * i;
        const double r = 3.0 + 0.15 * i;
        poles.push_back({r * std::cos(a), r * std::sin(a), 0.35 * i + 0.6 * std::sin(0.9 * i)});
        weights.push_back(1.0 + 0.25 * std::sin(1.3 * i));
    }
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    for (int i = 0; i <= 17; ++i) {
        knots.push_back(i / 17.0);
        mults.push_back(i == 0 || i == 17 ? 4 : 1);
    }
    const BSplineCurve3D curve = *BSplineCurve3D::make(3, poles, weights, knots, mults, false);
    const DiscretizationCriteria criteria = *DiscretizationCriteria::make(1e-3, 0.1);
    run(state, curve, criteria);
}
BENCHMARK(BM_DiscretizeRationalHelix);

// A whole circle of radius 10 within chord 1e-4.
void BM_DiscretizeCircle(benchmark::State& state) {
    const Circle3D circle = *Circle3D::make({1, 2, 3}, {0, 0, 1}, 10.0);
    const DiscretizationCriteria criteria = *DiscretizationCriteria::make(1e-4, std::nullopt);
    run(state, circle, criteria);
}
BENCHMARK(BM_DiscretizeCircle);

}  // namespace
}  // namespace tavrilon
