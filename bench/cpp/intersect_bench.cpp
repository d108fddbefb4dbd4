#include <benchmark/benchmark.h>

#include <cmath>

#include "intersect/closed_form/conic_conic.hpp"
#include "intersect/closed_form/line_torus.hpp"
#include "intersect/closed_form/plane_surface.hpp"

namespace {

using namespace tavrilon;

// An oblique plane through a cylinder: one ellipse.
void BM_PlaneCylinderEllipse(benchmark::State& state) {
    const Plane plane = *Plane::make({0.1, 0.2, 0.3}, {0.2, -0.3, 0.9});
    const Cylinder cylinder = *Cylinder::make({0.0, 0.0, 0.0}, {0.5, 0.4, 0.7}, 1.5);
    const Tolerance tol;
    for (auto _ : state) {
        benchmark::DoNotOptimize(intersect(plane, cylinder, tol));
    }
}
BENCHMARK(BM_PlaneCylinderEllipse);

// A line through the hole of a torus in its equatorial plane: four points.
void BM_LineTorusFourPoints(benchmark::State& state) {
    const Torus torus = *Torus::make({0.1, 0.2, 0.3}, {0.3, -0.4, 0.8}, 3.0, 1.0);
    const Frame3D& f = torus.frame();
    const Line3D line = *Line3D::make(f.origin + (-10.0 * f.x_direction + 0.3 * f.y_direction), f.x_direction);
    const Tolerance tol;
    for (auto _ : state) {
        benchmark::DoNotOptimize(intersect(line, torus, tol));
    }
}
BENCHMARK(BM_LineTorusFourPoints);

// A circle and a coplanar ellipse crossing four times.
void BM_CircleEllipseFourPoints(benchmark::State& state) {
    const Circle3D circle = *Circle3D::make({0.1, 0.2, 0.3}, {0.3, -0.4, 0.8}, 1.5);
    const Ellipse3D ellipse = *Ellipse3D::from_frame(circle.frame(), 2.0, 1.0);
    const Tolerance tol;
    for (auto _ : state) {
        benchmark::DoNotOptimize(intersect(circle, ellipse, tol));
    }
}
BENCHMARK(BM_CircleEllipseFourPoints);

}  // namespace
