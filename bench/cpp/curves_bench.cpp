#include <benchmark/benchmark.h>

#include "curves/circle.hpp"

namespace {

using namespace tavrilon;

void BM_Circle3DEvalPoint(benchmark::State& state) {
    const Circle3D c = *Circle3D::make({1, 2, 3}, {0.3, 0.4, 0.5}, 2.5);
    double t = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.eval_point(t));
        t += 0.001;
    }
}
BENCHMARK(BM_Circle3DEvalPoint);

void BM_Circle3DProjectPoint(benchmark::State& state) {
    const Circle3D c = *Circle3D::make({1, 2, 3}, {0.3, 0.4, 0.5}, 2.5);
    const Tolerance tol;
    Point3D p{3, -1, 2};
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.project_point(p, tol));
        p.x += 1e-6;
    }
}
BENCHMARK(BM_Circle3DProjectPoint);

}  // namespace
