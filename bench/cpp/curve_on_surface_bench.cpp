// Curves lying on B-spline surfaces (and a run lying in a plane), each beside
// the same shapes moved to cross, so that the two figures compare.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "bench_count.hpp"
#include "intersect/numeric/curve_surface.hpp"
#include "surfaces/surface_conversion.hpp"

namespace {

using namespace tavrilon;

constexpr Vector3D Z{0.0, 0.0, 1.0};
constexpr Vector3D X{1.0, 0.0, 0.0};

// The radius is fixed at 1, so centre and normal alone decide whether the circle lies on the unit
// sphere or cylinder below. The result of make is dereferenced at once, so the normal must be one
// that it accepts.
CurveArg circle(Point3D centre, Vector3D normal) { return CurveArg{Curve3D(*Circle3D::make(centre, normal, 1.0))}; }
CurveArg line(Point3D origin, Vector3D direction) { return CurveArg{Curve3D(*Line3D::make(origin, direction))}; }

// Converted so that the intersection is given a B-spline surface, not the analytic sphere.
Surface bspline_sphere() { return Surface(*to_bspline(*Sphere::make({0.0, 0.0, 0.0}, 1.0))); }
Surface bspline_cylinder() {
    // A full turn, with the height running from -1 to 1, so a circle at z = 0 lies midway between
    // the two rims.
    return Surface(*to_bspline_patch(*Cylinder::make({0.0, 0.0, 0.0}, Z, 1.0), 0.0, 2.0 * std::numbers::pi, -1.0, 1.0));
}
Surface bspline_plane(double half_width) {
    // The patch reaches twice half_width to either side of the origin: 1.0 gives a square from -2
    // to 2 both ways.
    return Surface(*to_bspline_patch(*Plane::make({0.0, 0.0, 0.0}, Z), -2.0 * half_width, 2.0 * half_width,
                                     -2.0 * half_width, 2.0 * half_width));
}
// A strip 2 long and 2e-4 wide, a ratio of 10,000 to 1.
Surface narrow_plane() { return Surface(*to_bspline_patch(*Plane::make({0.0, 0.0, 0.0}, Z), -1.0, 1.0, -1e-4, 1e-4)); }
// A bilinear patch collapsed onto the segment from (−1, 0, 0) to (1, 0, 0).
Surface collapsed_patch() {
    // Both poles of each row coincide, so v has no effect and the point is (2u - 1, 0, 0): u =
    // 0.25 gives (-0.5, 0, 0) for every v. The derivative in v is zero, which leaves no normal.
    return Surface(*BSplineSurface::make(1, 1,
                                         {{{-1.0, 0.0, 0.0}, {-1.0, 0.0, 0.0}}, {{1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}}},
                                         {0.0, 1.0}, {2, 2}, {0.0, 1.0}, {2, 2}, false, false));
}

// A bicubic height field over a 5 × 5 grid of poles, two spans each way, and
// its u = 0 edge as a curve (moved by `shift`).
double height(int i, int j) { return 0.4 * std::sin(1.3 * i + 0.7 * j) + 0.2 * std::cos(2.1 * j); }
Surface bicubic() {
    std::vector<std::vector<Point3D>> poles(5);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) poles[i].push_back({double(i), double(j), height(i, j)});
    }
    // Each direction has 5 poles of degree 3, so the multiplicities must add up to 5 + 3 + 1 = 9,
    // here 4 + 1 + 4. The fourfold end knots make the border curves depend on the border poles
    // alone.
    return Surface(
        *BSplineSurface::make(3, 3, poles, {0.0, 1.0, 2.0}, {4, 1, 4}, {0.0, 1.0, 2.0}, {4, 1, 4}, false, false));
}
CurveArg bicubic_edge(Vector3D shift) {
    std::vector<Point3D> poles;
    for (int j = 0; j < 5; ++j) poles.push_back(Point3D{0.0, double(j), height(0, j)} + shift);
    // Degree, knots and poles must stay those of row i = 0 in bicubic(); only then does the
    // unshifted curve lie exactly on the surface.
    return CurveArg{Curve3D(*BSplineCurve3D::make(3, poles, {0.0, 1.0, 2.0}, {4, 1, 4}, false))};
}
// A polyline whose middle leg lies in the plane z = `z`.
CurveArg polyline(double z) {
    // With z = 0 the corners have heights 1, 0, 0 and -1, so the leg from x = 1 to x = 2 lies in
    // the plane z = 0. With z = 0.5 they are 1.5, 0.5, 0.5 and -0.5, and only the last leg meets
    // that plane, at x = 2.5.
    return CurveArg{
        Curve3D(*BSplineCurve3D::make(1, {{0.0, 0.0, z + 1.0}, {1.0, 0.0, z}, {2.0, 0.0, z}, {3.0, 0.0, z - 1.0}},
                                      {0.0, 1.0, 2.0, 3.0}, {2, 1, 1, 2}, false))};
}

// The caller builds curve and surface beforehand, so the timed callable holds only the
// intersection. Its result, the number of hits, is what the "hits" label refers to.
void run(benchmark::State& state, const CurveArg& curve, const Surface& surface, const Tolerance& tol) {
    bench::time_counted(state, "hits", [&] { return intersect_curve_surface(curve, surface, tol).size(); });
}

void BM_OnSurfaceCircleSphere(benchmark::State& state) {
    run(state, circle({0.0, 0.0, 0.0}, Z), bspline_sphere(), Tolerance{});
}
// Two unit circles in z = 0 with centres 0.5 apart meet at x = 0.25, y = ±0.968.
void BM_OnSurfaceCircleSphereCrossing(benchmark::State& state) {
    run(state, circle({0.5, 0.0, 0.0}, Z), bspline_sphere(), Tolerance{});
}
// A unit circle about the sphere's centre is a great circle whatever its normal, so the tilt keeps
// it on the surface.
void BM_OnSurfaceTiltedCircleSphere(benchmark::State& state) {
    run(state, circle({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}), bspline_sphere(), Tolerance{});
}
// Differs from BM_OnSurfaceTiltedCircleSphere in the tolerance alone, so the two times show what a
// coarser one changes.
void BM_OnSurfaceTiltedCircleSphereCoarse(benchmark::State& state) {
    run(state, circle({0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}), bspline_sphere(), Tolerance{1e-4});
}
// Points on both shapes satisfy x = 0.15 and y + z = 0.15, which leaves two crossings on the unit
// sphere.
void BM_OnSurfaceTiltedCircleSphereCrossing(benchmark::State& state) {
    run(state, circle({0.3, 0.0, 0.0}, {1.0, 1.0, 1.0}), bspline_sphere(), Tolerance{});
}
void BM_OnSurfaceCircleCylinder(benchmark::State& state) {
    run(state, circle({0.0, 0.0, 0.0}, Z), bspline_cylinder(), Tolerance{});
}
void BM_OnSurfaceCircleCylinderCrossing(benchmark::State& state) {
    run(state, circle({0.5, 0.0, 0.0}, Z), bspline_cylinder(), Tolerance{});
}
// The shared curve runs along the border u = 0 of the surface's domain, not through its interior.
void BM_OnSurfaceBicubicEdge(benchmark::State& state) {
    run(state, bicubic_edge({0.0, 0.0, 0.0}), bicubic(), Tolerance{});
}
// The shift of 0.5 in x carries the edge off the border and over the interior, where the heights
// differ from its own.
void BM_OnSurfaceBicubicEdgeCrossing(benchmark::State& state) {
    run(state, bicubic_edge({0.5, 0.0, 0.0}), bicubic(), Tolerance{});
}
// The line is unbounded and the patch is not, so the shared stretch ends at the patch's borders.
void BM_OnSurfaceLinePlane(benchmark::State& state) {
    run(state, line({0.0, 0.0, 0.0}, X), bspline_plane(1.0), Tolerance{});
}
void BM_OnSurfaceLinePlaneCrossing(benchmark::State& state) {
    run(state, line({0.0, 0.0, 0.0}, {1.0, 0.0, 1.0}), bspline_plane(1.0), Tolerance{});
}
void BM_OnSurfaceLineNarrowPlane(benchmark::State& state) {
    run(state, line({0.0, 0.0, 0.0}, X), narrow_plane(), Tolerance{});
}
// The single crossing is at the origin, only 1e-4 from the strip's long borders.
void BM_OnSurfaceLineNarrowPlaneCrossing(benchmark::State& state) {
    run(state, line({0.0, 0.0, 0.0}, {1.0, 0.0, 1.0}), narrow_plane(), Tolerance{});
}
void BM_OnSurfaceLineCollapsedPatch(benchmark::State& state) {
    run(state, line({0.0, 0.0, 0.0}, X), collapsed_patch(), Tolerance{});
}
// The line meets the collapsed segment only at the origin. That one point belongs to u = 0.5 with
// every v from 0 to 1.
void BM_OnSurfaceLineCollapsedPatchCrossing(benchmark::State& state) {
    run(state, line({0.0, 0.0, 0.0}, {0.0, 1.0, 1.0}), collapsed_patch(), Tolerance{});
}
// The plane stays analytic and unbounded here, so the corners of the polyline, not a patch border,
// end the shared stretch.
void BM_OnSurfacePolylinePlane(benchmark::State& state) {
    run(state, polyline(0.0), Surface(*Plane::make({0.0, 0.0, 0.0}, Z)), Tolerance{});
}
void BM_OnSurfacePolylinePlaneCrossing(benchmark::State& state) {
    run(state, polyline(0.5), Surface(*Plane::make({0.0, 0.0, 0.0}, Z)), Tolerance{});
}

}  // namespace

BENCHMARK(BM_OnSurfaceCircleSphere)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfaceCircleSphereCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfaceTiltedCircleSphere)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfaceTiltedCircleSphereCoarse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfaceTiltedCircleSphereCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfaceCircleCylinder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfaceCircleCylinderCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfaceBicubicEdge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfaceBicubicEdgeCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfaceLinePlane)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfaceLinePlaneCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfaceLineNarrowPlane)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfaceLineNarrowPlaneCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfaceLineCollapsedPatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfaceLineCollapsedPatchCrossing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfacePolylinePlane)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnSurfacePolylinePlaneCrossing)->Unit(benchmark::kMicrosecond);
