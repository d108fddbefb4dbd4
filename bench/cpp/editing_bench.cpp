#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "curves/bspline/bspline_editing.hpp"

#include "bench_shapes.hpp"

namespace tavrilon {
namespace {


// What every edit pays at least: a new curve of 21 poles, its knots, poles
// and weights copied from the source into storage of their own.
void BM_EditingResultFloor(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    for (auto _ : state) {
        std::vector<double> flat;
        flat.reserve(curve.flat_knots().size() + 1);
        flat.insert(flat.end(), curve.flat_knots().begin(), curve.flat_knots().end());
        flat.insert(flat.begin() + 12, 8.5);
        std::vector<Point3D> poles;
        poles.reserve(curve.pole_count() + 1);
        poles.insert(poles.end(), curve.poles().begin(), curve.poles().end());
        poles.push_back(poles.back());
        std::vector<double> weights;
        weights.reserve(curve.pole_count() + 1);
        weights.insert(weights.end(), curve.weights()->begin(), curve.weights()->end());
        weights.push_back(weights.back());
        benchmark::DoNotOptimize(BSplineCurve3D::from_parts(KnotVector::from_flat(3, std::move(flat), false),
                                                            std::move(poles), std::move(weights)));
    }
}
BENCHMARK(BM_EditingResultFloor);

void BM_EditingInsertKnot(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    for (auto _ : state) benchmark::DoNotOptimize(insert_knot(curve, 8.5, 1));
}
BENCHMARK(BM_EditingInsertKnot);

void BM_EditingSplitAt(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    for (auto _ : state) benchmark::DoNotOptimize(split_at(curve, 8.5));
}
BENCHMARK(BM_EditingSplitAt);

void BM_EditingElevate3To5(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    for (auto _ : state) benchmark::DoNotOptimize(elevate_degree(curve, 2));
}
BENCHMARK(BM_EditingElevate3To5);

// A knot the shape does not depend on: inserted beforehand, removed here.
void BM_EditingRemoveKnot(benchmark::State& state) {
    const BSplineCurve3D curve = *insert_knot(bench::rational_cubic_20(), 8.5, 1);
    for (auto _ : state) benchmark::DoNotOptimize(remove_knot(curve, 8.5, 1, 1e-9));
}
BENCHMARK(BM_EditingRemoveKnot);

}  // namespace
}  // namespace tavrilon
