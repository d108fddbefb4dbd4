#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "intersect/marching/marching.hpp"
#include "intersect/numeric/curve_curve.hpp"
#include "intersect/numeric/curve_curve_minima.hpp"
#include "intersect/numeric/curve_surface.hpp"

namespace {

using namespace tavrilon;

BSplineCurve3D clamped_cubic(std::vector<Point3D> poles, std::optional<std::vector<double>> weights) {
    const std::size_t spans = poles.size() - 3;
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    for (std::size_t i = 0; i <= spans; ++i) {
        knots.push_back(static_cast<double>(i) / static_cast<double>(spans));
        mults.push_back(i == 0 || i == spans ? 4 : 1);
    }
    return *BSplineCurve3D::make(3, std::move(poles), std::move(weights), std::move(knots), std::move(mults), false);
}

// A point of the plane through the origin spanned by (0.8, 0.36, 0.48) and
// (-0.6, 0.48, 0.64).
Point3D in_plane(double s, double t) { return {s * 0.8 + t * -0.6, s * 0.36 + t * 0.48, s * 0.48 + t * 0.64}; }

// Two planar rational cubics of 15 and 8 poles crossing five times, once at
// their shared start.
BSplineCurve3D weaving_curve() {
    const double t[15] = {0.0, 1.5, 1.5, 1.5, -1.5, -1.5, -1.5, 1.5, 1.5, 1.5, -1.5, -1.5, -1.5, 1.5, 1.5};
    std::vector<Point3D> poles;
    std::vector<double> weights;
    for (int i = 0; i < 15; ++i) {
        poles.push_back(in_plane(10.0 * i / 14.0, t[i]));
        weights.push_back(1.0 + 0.25 * std::sin(1.3 * i));
    }
    return clamped_cubic(std::move(poles), std::move(weights));
}

BSplineCurve3D gentle_arc() {
    std::vector<Point3D> poles;
    std::vector<double> weights;
    for (int k = 0; k < 8; ++k) {
        poles.push_back(in_plane(10.0 * k / 7.0, 0.3 * std::sin(0.7 * k)));
        weights.push_back(1.0 + 0.2 * std::cos(0.9 * k));
    }
    return clamped_cubic(std::move(poles), std::move(weights));
}

void BM_CurveCurveFiveCrossings(benchmark::State& state) {
    const CurveArg a{Curve3D(weaving_curve())};
    const CurveArg b{Curve3D(gentle_arc())};
    const Tolerance tol;
    std::size_t found = 0;
    for (auto _ : state) {
        const CurveCurveHits hits = intersect_curve_curve(a, b, tol);
        found = hits.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["crossings"] = static_cast<double>(found);
}
BENCHMARK(BM_CurveCurveFiveCrossings)->Unit(benchmark::kMicrosecond);

// The crossings of two curves from fresh copies in every call, as from
// Python: no search structure (span tree) is kept between calls.
void crossings_of_fresh_copies(benchmark::State& state, const BSplineCurve3D& x, const BSplineCurve3D& y) {
    const Tolerance tol;
    std::size_t found = 0;
    for (auto _ : state) {
        const CurveArg a{Curve3D(BSplineCurve3D(x))};
        const CurveArg b{Curve3D(BSplineCurve3D(y))};
        found = intersect_curve_curve(a, b, tol).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["crossings"] = static_cast<double>(found);
}

void BM_CurveCurveFiveCrossingsFresh(benchmark::State& state) {
    crossings_of_fresh_copies(state, weaving_curve(), gentle_arc());
}
BENCHMARK(BM_CurveCurveFiveCrossingsFresh)->Unit(benchmark::kMicrosecond);

// A cubic wave of 100,000 poles across a straight cubic of as many: 28,648
// crossings, every one found.
BSplineCurve3D wave_of(int n, bool straight) {
    std::vector<Point3D> poles;
    for (int i = 0; i < n; ++i) {
        poles.push_back({double(i), straight ? 1e-3 * i / n : std::sin(0.9 * i), 0.0});
    }
    return clamped_cubic(std::move(poles), std::nullopt);
}

void BM_CurveCurveWave100k(benchmark::State& state) {
    crossings_of_fresh_copies(state, wave_of(100000, false), wave_of(100000, true));
}
BENCHMARK(BM_CurveCurveWave100k)->Unit(benchmark::kMillisecond);

void BM_CurveCurveMinimaSpatial(benchmark::State& state) {
    const CurveArg a{Curve3D(weaving_curve())};
    const CurveArg b{Curve3D(*Circle3D::make({5.0, 1.0, 2.0}, {0.2, -0.3, 1.0}, 3.0))};
    const Tolerance tol;
    for (auto _ : state) benchmark::DoNotOptimize(curve_curve_minima(a, b, tol));
}
BENCHMARK(BM_CurveCurveMinimaSpatial)->Unit(benchmark::kMicrosecond);

// Every local minimum of the distance between the crossing pair: the Bezier
// piece search over both curves.
void BM_CurveCurveExtremaCrossingPair(benchmark::State& state) {
    const CurveArg a{Curve3D(weaving_curve())};
    const CurveArg b{Curve3D(gentle_arc())};
    const Tolerance tol;
    for (auto _ : state) benchmark::DoNotOptimize(curve_curve_minima(a, b, tol));
}
BENCHMARK(BM_CurveCurveExtremaCrossingPair)->Unit(benchmark::kMicrosecond);

// Every local minimum of the distance between two cubic sine waves of 1,000
// poles half a unit apart: near-parallel curves whose pieces each have about a
// hundred partners within reach.
BSplineCurve3D sine_wave(int n, double phase, double z) {
    std::vector<Point3D> poles;
    for (int i = 0; i < n; ++i) poles.push_back({0.01 * i, std::sin(0.3 * i + phase), z});
    return clamped_cubic(std::move(poles), std::nullopt);
}

void BM_CurveCurveExtremaSineWaves(benchmark::State& state) {
    const CurveArg a{Curve3D(sine_wave(1000, 0.0, 0.0))};
    const CurveArg b{Curve3D(sine_wave(1000, 0.1, 0.5))};
    const Tolerance tol;
    for (auto _ : state) benchmark::DoNotOptimize(curve_curve_minima(a, b, tol));
}
BENCHMARK(BM_CurveCurveExtremaSineWaves)->Unit(benchmark::kMillisecond);

// Every local minimum of the distance between a whole line and the weaving
// curve: the general search over the segment of the line's window.
void BM_LineCurveMinima(benchmark::State& state) {
    const CurveArg line{Curve3D(*Line3D::make({-3.0, 0.3, 0.2}, {1.0, 0.05, 0.02}))};
    const CurveArg curve{Curve3D(weaving_curve())};
    const Tolerance tol;
    for (auto _ : state) benchmark::DoNotOptimize(curve_curve_minima(line, curve, tol));
}
BENCHMARK(BM_LineCurveMinima)->Unit(benchmark::kMicrosecond);

// A line through the tube of a torus four times.
void BM_CurveSurfaceLineTorus(benchmark::State& state) {
    const CurveArg line{Curve3D(*Line3D::make({-3.0, 0.3, 0.2}, {1.0, 0.05, 0.02}))};
    const Surface torus{*Torus::make({0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, 2.0, 0.6)};
    const Tolerance tol;
    for (auto _ : state) benchmark::DoNotOptimize(intersect_curve_surface(line, torus, tol));
}
BENCHMARK(BM_CurveSurfaceLineTorus)->Unit(benchmark::kMicrosecond);

// A cubic of 8 poles through a sphere, met through its implicit equation.
void BM_CurveSurfaceCubicSphere(benchmark::State& state) {
    std::vector<Point3D> poles;
    for (int i = 0; i < 8; ++i) poles.push_back({-2.0 + 4.0 * i / 7.0, 0.5 * std::sin(i), 0.3 * std::cos(i)});
    const CurveArg curve{Curve3D(clamped_cubic(std::move(poles), std::nullopt))};
    const Surface sphere{*Sphere::make({0.1, 0.0, 0.0}, 1.2)};
    const Tolerance tol;
    std::size_t found = 0;
    for (auto _ : state) {
        found = intersect_curve_surface(curve, sphere, tol).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = static_cast<double>(found);
}
BENCHMARK(BM_CurveSurfaceCubicSphere)->Unit(benchmark::kMicrosecond);

// The weaving curve through a plane across its weave.
void BM_CurveSurfaceSplinePlane(benchmark::State& state) {
    const CurveArg curve{Curve3D(weaving_curve())};
    const Surface plane{*Plane::make({0.0, 0.0, 0.0}, {-0.6, 0.48, 0.64})};
    const Tolerance tol;
    std::size_t found = 0;
    for (auto _ : state) {
        const CurveSurfaceHits hits = intersect_curve_surface(curve, plane, tol);
        found = hits.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = static_cast<double>(found);
}
BENCHMARK(BM_CurveSurfaceSplinePlane)->Unit(benchmark::kMicrosecond);

BSplineSurface clamped_bicubic_sheet(std::vector<std::vector<Point3D>> poles,
                                     std::vector<std::vector<double>> weights) {
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    for (std::size_t i = 0; i <= 9; ++i) {
        knots.push_back(static_cast<double>(i) / 9.0);
        mults.push_back(i == 0 || i == 9 ? 4 : 1);
    }
    return *BSplineSurface::make(3, 3, std::move(poles), std::move(weights), knots, mults, knots, mults, false, false);
}

// A 12 x 12 bicubic rational wavy sheet over [0, 11]².
BSplineSurface wavy_sheet() {
    std::vector<std::vector<Point3D>> poles(12);
    std::vector<std::vector<double>> weights(12);
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            poles[i].push_back({double(i), double(j), 1.4 * std::sin(0.7 * i) * std::cos(0.55 * j) + 0.08 * (i - j)});
            weights[i].push_back(1.0 + 0.2 * std::sin(1.3 * i) * std::cos(0.9 * j));
        }
    }
    return clamped_bicubic_sheet(std::move(poles), std::move(weights));
}

// A differently waved sheet over the same square.
BSplineSurface second_wavy_sheet() {
    std::vector<std::vector<Point3D>> poles(12);
    std::vector<std::vector<double>> weights(12);
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            poles[i].push_back(
                {i + 0.3 * std::sin(0.5 * j), double(j), 0.9 * std::cos(0.45 * i + 0.35 * j) - 0.1 + 0.05 * i});
            weights[i].push_back(1.0 + 0.15 * std::cos(1.1 * i - 0.6 * j));
        }
    }
    return clamped_bicubic_sheet(std::move(poles), std::move(weights));
}

// A rational cubic of 10 poles swinging between z = ±2.5 diagonally over the sheet.
BSplineCurve3D weave_curve() {
    const double z[10] = {2.5, 2.5, -2.5, -2.5, 2.5, 2.5, -2.5, -2.5, 2.5, 2.5};
    std::vector<Point3D> poles;
    std::vector<double> weights;
    for (int k = 0; k < 10; ++k) {
        poles.push_back({0.5 + 10.0 * k / 9.0, 1.0 + 9.0 * k / 9.0, z[k]});
        weights.push_back(1.0 + 0.2 * std::sin(1.1 * k));
    }
    return clamped_cubic(std::move(poles), std::move(weights));
}

void BM_CurveSurfaceWeaveSheet(benchmark::State& state) {
    const CurveArg curve{Curve3D(weave_curve())};
    const Surface sheet{wavy_sheet()};
    const Tolerance tol;
    std::size_t found = 0;
    for (auto _ : state) {
        const CurveSurfaceHits hits = intersect_curve_surface(curve, sheet, tol);
        found = hits.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = static_cast<double>(found);
}
BENCHMARK(BM_CurveSurfaceWeaveSheet)->Unit(benchmark::kMicrosecond);

void BM_MarchingSheets(benchmark::State& state) {
    const Surface a{wavy_sheet()};
    const Surface b{second_wavy_sheet()};
    const Tolerance tol;
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<BSplineCurve3D> curves = marching_intersection(a, b, tol);
        found = curves.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["curves"] = static_cast<double>(found);
}
BENCHMARK(BM_MarchingSheets)->Unit(benchmark::kMillisecond);

}  // namespace
