#include <benchmark/benchmark.h>

#include <cmath>

#include "math/quadrature.hpp"

namespace tavrilon {
namespace {

// Speed of a planar cubic Bezier piece: the arc-length integrand.
double cubic_speed(double s) {
    const double p[4][2] = {{0.0, 0.0}, {1.0, 2.0}, {3.0, -1.0}, {4.0, 1.0}};
    const double u = 1.0 - s;
    const double dx = 3.0 *
                      (u * u * (p[1][0] - p[0][0]) + 2.0 * u * s * (p[2][0] - p[1][0]) + s * s * (p[3][0] - p[2][0]));
    const double dy = 3.0 *
                      (u * u * (p[1][1] - p[0][1]) + 2.0 * u * s * (p[2][1] - p[1][1]) + s * s * (p[3][1] - p[2][1]));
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

// The same cubic moved to (1e6, 1e6): its speed is a difference of large
// coordinates, and the sample reports their size, so a tolerance of zero ends
// at the integrand's noise floor instead of at the depth limit.
IntegrandSample far_cubic_speed(double s) {
    const double p[4][2] = {{1e6, 1e6}, {1e6 + 1.0, 1e6 + 2.0}, {1e6 + 3.0, 1e6 - 1.0}, {1e6 + 4.0, 1e6 + 1.0}};
    const double u = 1.0 - s;
    double q[4][2];
    for (int i = 0; i < 4; ++i) {
        q[i][0] = p[i][0];
        q[i][1] = p[i][1];
    }
    for (int level = 3; level > 1; --level) {
        for (int i = 0; i < level; ++i) {
            for (int c = 0; c < 2; ++c) q[i][c] = u * q[i][c] + s * q[i + 1][c];
        }
    }
    const double dx = 3.0 * (q[1][0] - q[0][0]);
    const double dy = 3.0 * (q[1][1] - q[0][1]);
    const double size = 3.0 * (std::abs(q[0][0]) + std::abs(q[0][1]) + std::abs(q[1][0]) + std::abs(q[1][1]));
    return {std::sqrt(dx * dx + dy * dy), size};
}

void BM_IntegrateAtTheNoiseFloor(benchmark::State& state) {
    long evaluations = 0;
    for (auto _ : state) {
        const double length = integrate_from(
            [&](double s) {
                ++evaluations;
                return far_cubic_speed(s);
            },
            0, 0.0, 1.0, 0.0);
        benchmark::DoNotOptimize(length);
    }
    state.counters["evals/call"] = static_cast<double>(evaluations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IntegrateAtTheNoiseFloor);

}  // namespace
}  // namespace tavrilon
