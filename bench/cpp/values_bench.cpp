/*
 * Times applying a rotation to a point and building a frame from an origin and a direction.
 */
#include <benchmark/benchmark.h>

#include "values/transform.hpp"

namespace {

using namespace tavrilon;

void BM_TransformApplyPoint(benchmark::State& state) {
    const Transform t = Transform::rotation(*Axis3D::make({0, 0, 0}, {0, 0, 1}), 0.3);
    Point3D p{1, 2, 3};
    for (auto _ : state) {
        // Feeding the result back makes each application wait for the one before it.
        p = t.apply_point(p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_TransformApplyPoint);

void BM_FrameFromZ(benchmark::State& state) {
    for (auto _ : state) {
        auto f = Frame3D::from_z({1, 2, 3}, {0.3, 0.4, 0.5});
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(BM_FrameFromZ);

}  // namespace
