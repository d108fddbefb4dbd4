/*
 * Times point projection onto a torus, a cone and a sphere's point evaluation. Each benchmark
 * builds its surface once outside the timed loop, then changes the input on every pass: the
 * projections cycle through the shared points, while the sphere steps its parameter.
 */
#include <benchmark/benchmark.h>

#include <array>

#include "surfaces/analytic/cone.hpp"
#include "surfaces/analytic/sphere.hpp"
#include "surfaces/analytic/torus.hpp"

namespace {

using namespace tavrilon;

// A few points cycled through so that branches are not perfectly predicted.
constexpr std::array<Point3D, 4> kPoints{{{1.5, -2.0, 0.7}, {-3.2, 0.4, -1.1}, {0.3, 4.1, 2.2}, {-0.8, -0.6, -3.3}}};

void BM_TorusProjectPoint(benchmark::State& state) {
    const Torus t = *Torus::make({0.1, 0.2, 0.3}, {0.3, -0.4, 0.8}, 3.0, 1.0);
    const Tolerance tol;
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask equals a modulo only because kPoints has four entries; another count needs a
        // different wrap.
        benchmark::DoNotOptimize(t.project_point(kPoints[i++ & 3], tol));
    }
}
BENCHMARK(BM_TorusProjectPoint);

void BM_TorusProjectPointSelfCrossing(benchmark::State& state) {
    // The last two arguments are those of BM_TorusProjectPoint swapped, with all else equal.
    const Torus t = *Torus::make({0.1, 0.2, 0.3}, {0.3, -0.4, 0.8}, 1.0, 3.0);
    const Tolerance tol;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.project_point(kPoints[i++ & 3], tol));
    }
}
BENCHMARK(BM_TorusProjectPointSelfCrossing);

void BM_ConeProjectPoint(benchmark::State& state) {
    const Cone c = *Cone::make({0.1, 0.2, 0.3}, {0.3, -0.4, 0.8}, 0.5, 1.0);
    const Tolerance tol;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.project_point(kPoints[i++ & 3], tol));
    }
}
BENCHMARK(BM_ConeProjectPoint);

void BM_SphereEvalPoint(benchmark::State& state) {
    const Sphere s = *Sphere::make({0.1, 0.2, 0.3}, 2.0);
    double u = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.eval_point(u, 0.4));
        u += 0.01;
    }
}
BENCHMARK(BM_SphereEvalPoint);

}  // namespace
