/*
 * Times point evaluation, projection and the search for extrema on a circle and an ellipse in
 * tilted planes. Each benchmark builds its curve once before the loop and nudges the input after
 * every call, so that no two successive calls are given the same argument.
 */
#include <benchmark/benchmark.h>

#include "curves/analytic/circle.hpp"
#include "curves/analytic/ellipse.hpp"

namespace {

using namespace tavrilon;

void BM_Circle3DEvalPoint(benchmark::State& state) {
    const Circle3D c = *Circle3D::make({1, 2, 3}, {0.3, 0.4, 0.5}, 2.5);
    double t = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.eval_point(t));
        // The parameter is not wrapped: it passes 2π after about 6,200 iterations, so later calls
        // evaluate beyond the first turn.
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

void BM_Ellipse3DProjectPoint(benchmark::State& state) {
    const Ellipse3D e = *Ellipse3D::make({1, 2, 3}, {0.3, 0.4, 0.5}, {1, 0, 0}, 3.0, 1.25);
    const Tolerance tol;
    Point3D p{3, -1, 2};
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.project_point(p, tol));
        p.x += 1e-6;
    }
}
BENCHMARK(BM_Ellipse3DProjectPoint);

void BM_Ellipse3DExtrema(benchmark::State& state) {
    const Ellipse3D e = *Ellipse3D::make({1, 2, 3}, {0.3, 0.4, 0.5}, {1, 0, 0}, 3.0, 1.25);
    const Tolerance tol;
    Point3D p{1.5, 2.2, 3.1};  // inside the evolute: four stationary points
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.extrema(p, tol));
        // A far smaller step than in the projections: a million iterations move x by only 0.001,
        // which keeps the point near its start.
        p.x += 1e-9;
    }
}
BENCHMARK(BM_Ellipse3DExtrema);

}  // namespace
