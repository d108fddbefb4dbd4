/*
 * Times edits of a rational cubic of 20 poles: knot insertion and removal, splitting, degree
 * elevation and cutting into Bezier pieces, the first two and elevation also on a periodic curve.
 * The source is built before the loop and stays const, so every iteration edits the same curve and
 * results do not pile up. BM_EditingResultFloor is the baseline to read the open insertion
 * against, as it fills a result of the same size without computing one.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "bench_shapes.hpp"
#include "curves/bspline/bspline_editing.hpp"

namespace tavrilon {
namespace {

// A closed rational cubic of 20 poles: the same poles and weights as
// rational_cubic_20 on a uniform periodic knot vector of 20 spans.
BSplineCurve3D periodic_rational_cubic_20() {
    const BSplineCurve3D open = bench::rational_cubic_20();
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    // 21 simple knots from 0 to 20. A periodic curve needs as many poles as the multiplicities add
    // up to without the last knot, here 20.
    for (int i = 0; i <= 20; ++i) {
        knots.push_back(i);
        mults.push_back(1);
    }
    return *BSplineCurve3D::make(3, std::vector<Point3D>(open.poles().begin(), open.poles().end()),
                                 std::vector<double>(open.weights()->begin(), open.weights()->end()), knots, mults,
                                 true);
}

// What every edit pays at least: a new curve of 21 poles, its knots, poles
// and weights copied from the source into the one block it owns.
void BM_EditingResultFloor(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    for (auto _ : state) {
        const std::span<const double> k = curve.flat_knots();
        // One knot and one pole more than the source, the size of a curve after a single
        // insertion. The block is made inside the loop because each iteration moves it away.
        ShapeBlock block(k.size() + 1, curve.pole_count() + 1, true);
        const std::span<double> flat = block.knots();
        // The 12 knots before the new one keep their places, 8.5 takes index 12 and the rest move
        // up by one. The index is fixed, not searched for, so it must be changed together with 8.5
        // or the source's knots.
        std::copy(k.begin(), k.begin() + 12, flat.begin());
        flat[12] = 8.5;
        std::copy(k.begin() + 12, k.end(), flat.begin() + 13);
        const std::span<Point3D> poles = block.poles();
        std::copy(curve.poles().begin(), curve.poles().end(), poles.begin());
        // The extra pole just repeats the last one, and so does its weight, since only the cost of
        // filling the storage matters here.
        poles.back() = curve.poles().back();
        const std::span<double> weights = block.weights();
        std::copy(curve.weights()->begin(), curve.weights()->end(), weights.begin());
        weights.back() = curve.weights()->back();
        // The spans above view the block's memory, so every write has to come before the move.
        benchmark::DoNotOptimize(BSplineCurve3D::from_block(3, std::move(block), false));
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
    // Split at the same parameter as the knot insertion, so the two times can be compared.
    for (auto _ : state) benchmark::DoNotOptimize(split_at(curve, 8.5));
}
BENCHMARK(BM_EditingSplitAt);

void BM_EditingElevate3To5(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    // The argument is the number of degrees to add, not the target: 3 + 2 = 5.
    for (auto _ : state) benchmark::DoNotOptimize(elevate_degree(curve, 2));
}
BENCHMARK(BM_EditingElevate3To5);

// A knot the shape does not depend on: inserted beforehand, removed here.
void BM_EditingRemoveKnot(benchmark::State& state) {
    const BSplineCurve3D curve = *insert_knot(bench::rational_cubic_20(), 8.5, 1);
    for (auto _ : state) benchmark::DoNotOptimize(remove_knot(curve, 8.5, 1, 1e-9));
}
BENCHMARK(BM_EditingRemoveKnot);

void BM_EditingInsertKnotPeriodic(benchmark::State& state) {
    const BSplineCurve3D curve = periodic_rational_cubic_20();
    for (auto _ : state) benchmark::DoNotOptimize(insert_knot(curve, 8.5, 1));
}
BENCHMARK(BM_EditingInsertKnotPeriodic);

void BM_EditingElevatePeriodic3To5(benchmark::State& state) {
    const BSplineCurve3D curve = periodic_rational_cubic_20();
    for (auto _ : state) benchmark::DoNotOptimize(elevate_degree(curve, 2));
}
BENCHMARK(BM_EditingElevatePeriodic3To5);

void BM_EditingRemoveKnotPeriodic(benchmark::State& state) {
    // The insertion stays outside the loop, so only the removal is timed.
    const BSplineCurve3D curve = *insert_knot(periodic_rational_cubic_20(), 8.5, 1);
    for (auto _ : state) benchmark::DoNotOptimize(remove_knot(curve, 8.5, 1, 1e-9));
}
BENCHMARK(BM_EditingRemoveKnotPeriodic);

void BM_EditingBezierPieces(benchmark::State& state) {
    const BSplineCurve3D curve = bench::rational_cubic_20();
    for (auto _ : state) benchmark::DoNotOptimize(to_bezier_pieces(curve));
}
BENCHMARK(BM_EditingBezierPieces);

}  // namespace
}  // namespace tavrilon
