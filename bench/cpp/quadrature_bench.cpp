#include <benchmark/benchmark.h>

#include <cmath>

#include "math/quadrature.hpp"

namespace tavrilon {
namespace {

// Speed of a planar cubic Bezier piece: the arc-length integrand.
double cubic_speed(double s) {
    const double p[4][2] = {{0.0, 0.0}, {1.0, 2.0}, {3.0, -1.0}, {4.0, 1.0}};
    const double u = 1.0 - s;
    const double dx = 3.0 * (u * u * (p[1][0] - p[0][0]) + 2.0 * u * s * (p[2][0] - p[1][0]) + s * s * (p[3][0] - p[2][0]));
    const double dy = 3.0 * (u * u * (p[1][1] - p[0][1]) + 2.0 * u * s * (p[2][1] - p[1][1]) + s * s * (p[3][1] - p[2][1]));
    return std::sqrt(dx * dx + dy * dy);
}

void BM_IntegrateSmooth(benchmark::State& state) {
    const double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
    long evaluations = 0;
    for (auto _ : state) {
        const double length = integrate_from(
            [&](double s) {
                ++evaluations;
                return cubic_speed(s);
            },
            0, 0.0, 1.0, tol);
        benchmark::DoNotOptimize(length);
    }
    state.counters["evals/call"] = static_cast<double>(evaluations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IntegrateSmooth)->Arg(6)->Arg(10)->Arg(14);

}  // namespace
}  // namespace tavrilon
