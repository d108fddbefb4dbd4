// The marching intersection of two surfaces: closed loops, edge-to-edge
// arcs, corners at creases, misses, and the oracles every traced curve
// passes (on both surfaces along its whole length, never doubling back);
// the seeds of the sampling grids, each on both surfaces.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "intersect/marching/march_limits.hpp"
#include "intersect/marching/marching.hpp"
#include "marching_support.hpp"
#include "values/transform.hpp"

namespace tavrilon::itest {
namespace {

TEST(FollowIntersection, LargeConfusionTracesNothing) {
    const Tolerance loose{0.2, 1e-12, 1e-9};
    EXPECT_TRUE(marching_intersection(kPlaneZ0, kUnitSphere, loose).empty());
}

TEST(Marching, PlaneThroughSphereGivesTheEquator) {
    const std::vector<BSplineCurve3D> curves = marching_intersection(kPlaneZ0, kUnitSphere, kTol);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_TRUE(curves[0].is_periodic());
    expect_on_both(curves[0], kPlaneZ0, kUnitSphere);
    // Exchanged, the equator runs the other way round.
    const std::vector<BSplineCurve3D> swapped = marching_intersection(kUnitSphere, kPlaneZ0, kTol);
    ASSERT_EQ(swapped.size(), 1u);
    expect_on_both(swapped[0], kPlaneZ0, kUnitSphere);
    const auto turning = [](const BSplineCurve3D& c) {
        const Point3D p = c.eval_point(0.0);
        const Point3D q = c.eval_point(0.01);
        return p.x * q.y - p.y * q.x;
    };
    EXPECT_LT(turning(curves[0]) * turning(swapped[0]), 0.0);
}

TEST(Marching, SmallLoopNearThePoleOfASphere) {
    // The plane z = 0.999 cuts the unit sphere in a circle of radius 0.0447,
    // smaller than a cell of the sampling grid; the grid sample at the pole
    // is a turning point of the distance, tried again from around it.
    const Surface cut{plane(P(0, 0, 0.999), V(0, 0, 1))};
    for (const auto& [a, b] : {std::pair{&kUnitSphere, &cut}, std::pair{&cut, &kUnitSphere}}) {
        const std::vector<BSplineCurve3D> curves = marching_intersection(*a, *b, kTol);
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_TRUE(curves[0].is_periodic());
        expect_on_both(curves[0], *a, *b);
        EXPECT_NEAR(std::hypot(curves[0].eval_point(0.3).x, curves[0].eval_point(0.3).y),
                    std::sqrt(1.0 - 0.999 * 0.999), 1e-6);
    }
}

TEST(Marching, ConfusionSetsTheAccuracyNotTheCut) {
    // The sphere cut by z = 0.5 is one closed curve at every confusion, each
    // within its own confusion of both surfaces.
    const Surface cut{plane(P(0, 0, 0.5), V(0, 0, 1))};
    for (const double c : {1e-7, 1e-11, 1e-13, 1e-15}) {
        const Tolerance tol{c, 1e-12, 1e-9};
        const std::vector<BSplineCurve3D> curves = marching_intersection(kUnitSphere, cut, tol);
        ASSERT_EQ(curves.size(), 1u) << c;
        EXPECT_TRUE(curves[0].is_periodic());
        expect_on_both(curves[0], kUnitSphere, cut, tol);
    }
}

TEST(Marching, CrossingCylindersGiveTwoLoops) {
    const std::vector<BSplineCurve3D> curves = marching_intersection(kThin, kThick, kTol);
    ASSERT_EQ(curves.size(), 2u);
    double sides = 1.0;
    for (const BSplineCurve3D& c : curves) {
        EXPECT_TRUE(c.is_periodic());
        expect_on_both(c, kThin, kThick);
        sides *= c.eval_point(0.3).x;
    }
    EXPECT_LT(sides, 0.0);  // one loop on each side
}

TEST(Marching, CrossingSquaresGiveOneEdgeToEdgeCurve) {
    const Surface a{bilinear(P(0, -1, 0), P(0, 1, 0), P(1, -1, 0), P(1, 1, 0))};
    const Surface b{bilinear(P(0, 0, -1), P(0, 0, 1), P(1, 0, -1), P(1, 0, 1))};
    const std::vector<BSplineCurve3D> curves = marching_intersection(a, b, kTol);
    ASSERT_EQ(curves.size(), 1u);
    expect_on_both(curves[0], a, b);
    EXPECT_EQ(curves[0].pole_count(), 4u);  // a straight line needs one span
    const auto [lo, hi] = curves[0].bounds();
    const double x0 = curves[0].eval_point(lo).x;
    const double x1 = curves[0].eval_point(hi).x;
    EXPECT_NEAR(std::min(x0, x1), 0.0, kConf);
    EXPECT_NEAR(std::max(x0, x1), 1.0, kConf);
}

TEST(Marching, PlaneAcrossASplineWall) {
    // A curved bicubic wall standing on z in [-1, 1], cut by the plane z = 0.2.
    std::vector<std::vector<Point3D>> poles(4);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) poles[i].push_back(P(i, 0.6 * std::sin(1.1 * i), -1.0 + 2.0 * j / 3.0));
    }
    const Surface wall{spline_surface(3, 3, std::move(poles))};
    const Surface cut{plane(P(0, 0, 0.2), V(0, 0, 1))};
    const std::vector<BSplineCurve3D> curves = marching_intersection(cut, wall, kTol);
    ASSERT_EQ(curves.size(), 1u);
    expect_on_both(curves[0], cut, wall);
    const auto [lo, hi] = curves[0].bounds();
    EXPECT_NEAR(std::min(curves[0].eval_point(lo).x, curves[0].eval_point(hi).x), 0.0, kConf);
    EXPECT_NEAR(std::max(curves[0].eval_point(lo).x, curves[0].eval_point(hi).x), 3.0, kConf);
}

TEST(Marching, CreasedSurfaceGivesOneCurveWithACorner) {
    // The roof cut by y = 0.4: one curve from x = 0 to
    // x = 2 over the ridge, its knot on the ridge of multiplicity 3.
    const Surface roof{roof_surface()};
    const Surface cut{plane(P(0, 0.4, 0), V(0, 1, 0))};
    const std::vector<BSplineCurve3D> curves = marching_intersection(roof, cut, kTol);
    ASSERT_EQ(curves.size(), 1u);
    expect_on_both(curves[0], roof, cut);
    const std::span<const std::uint32_t> mults = curves[0].multiplicities();
    ASSERT_EQ(mults.size(), 3u);
    EXPECT_EQ(mults[1], 3u);
    const Point3D ridge = curves[0].eval_point(curves[0].knots()[1]);
    EXPECT_NEAR(ridge.x, 1.0, kConf);
    EXPECT_NEAR(ridge.z, 0.5, kConf);
    EXPECT_EQ(curves[0].pole_count(), 7u);  // two straight spans
}

TEST(Marching, DisjointTouchingAndCoincidentPairsGiveNothing) {
    const Surface far{sphere(P(5, 0, 0), 1.0)};
    EXPECT_TRUE(marching_intersection(kUnitSphere, far, kTol).empty());
    const Surface up{plane(P(0, 0, 1), V(0, 0, 1))};
    EXPECT_TRUE(marching_intersection(kPlaneZ0, up, kTol).empty());
    const Surface low_square{bilinear(P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0))};
    const Surface high_square{bilinear(P(0, 0, 1), P(0, 1, 1), P(1, 0, 1), P(1, 1, 1))};
    EXPECT_TRUE(marching_intersection(low_square, high_square, kTol).empty());
    EXPECT_TRUE(marching_intersection(low_square, low_square, kTol).empty());
    // A sphere resting on the plane touches it at one point; the two meet
    // within the confusion over a disc, not along a curve.
    const Surface resting{sphere(P(0, 0, 1), 1.0)};
    EXPECT_TRUE(marching_intersection(kPlaneZ0, resting, kTol).empty());
    // A wave and its copy raised by a hundredth of the confusion coincide;
    // raised by ten confusions they are apart.
    std::vector<std::vector<Point3D>> poles(6);
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j)
            poles[i].push_back(P(0.8 * i, 0.8 * j, 0.3 * std::sin(1.6 * i) * std::cos(1.6 * j)));
    }
    const Surface wave{spline_surface(3, 3, poles)};
    for (const double rise : {1e-9, 1e-6}) {
        std::vector<std::vector<Point3D>> raised = poles;
        for (auto& row : raised) {
            for (Point3D& p : row) p = p + V(0, 0, rise);
        }
        EXPECT_TRUE(marching_intersection(wave, Surface{spline_surface(3, 3, raised)}, kTol).empty()) << rise;
    }
}

TEST(Marching, TwoPlanesGiveALineAcrossTheirWindow) {
    // Both unbounded and through one point: the window is 1e9 confusions
    // about it on every side.
    const Surface tilted{plane(P(0, 0, 0), V(0, 1, 1))};
    const std::vector<BSplineCurve3D> curves = marching_intersection(kPlaneZ0, tilted, kTol);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].pole_count(), 4u);
    const auto [lo, hi] = curves[0].bounds();
    const double half = WINDOW_CONFUSIONS * kConf;
    EXPECT_NEAR(std::abs(curves[0].eval_point(lo).x), half, 2.0 * kConf);
    EXPECT_NEAR(std::abs(curves[0].eval_point(hi).x), half, 2.0 * kConf);
    expect_on_both(curves[0], kPlaneZ0, tilted);
}

TEST(Marching, UnboundedSurfacesAreSearchedWhereTheirPartnerIs) {
    // Against a bounded surface an unbounded one is searched over the
    // partner's box, wherever that lies from its own origin; two unbounded
    // ones over a window about their origins ten times as wide as they lie
    // apart. Each case is one circle of the given radius.
    const Surface along_x{cylinder(P(0, 0, 0), V(1, 0, 0), 1.0)};
    struct Case {
        Surface a;
        Surface b;
        double radius;
    };
    const Case cases[] = {
        {plane(P(1000, 0, 0), V(0, 0, 1)), sphere(P(0, 0, 0), 50.0), 50.0},
        {sphere(P(0, 0, 0), 150.0), plane(P(0, 0, 0), V(0, 0, 1)), 150.0},
        {sphere(P(100, 0, 0), 50.0), plane(P(0, 0, 0), V(0, 0, 1)), 50.0},
        {plane(P(9.5, 30, 30), V(1, 0, 0)), along_x, 1.0},
        {along_x, plane(P(1000, -40, 70), V(1, 0, 0)), 1.0},
    };
    for (const Case& c : cases) {
        const MarchLimits limits = march_limits(c.a, c.b, kTol);
        EXPECT_FALSE(grid_seeds(c.a, c.b, limits.domain[0], limits.domain[1], kTol).empty() &&
                     grid_seeds(c.b, c.a, limits.domain[2], limits.domain[3], kTol).empty());
        const std::vector<BSplineCurve3D> curves = marching_intersection(c.a, c.b, kTol);
        ASSERT_EQ(curves.size(), 1u) << c.radius;
        EXPECT_TRUE(curves[0].is_periodic());
        expect_on_both(curves[0], c.a, c.b);
        EXPECT_NEAR(curves[0].length(1e-9 * c.radius), 2.0 * kPi * c.radius, 1e-6 * c.radius);
    }
}

// A signed distance in closed form.
using Distance = std::function<double(Point3D)>;
Distance to_sphere(Point3D c, double r) {
    return [=](Point3D p) { return distance(p, c) - r; };
}
Distance to_plane(Point3D o, Vector3D n) {
    const Vector3D u = n * (1.0 / magnitude(n));
    return [=](Point3D p) { return dot(p - o, u); };
}

TEST(Marching, ShallowCoarseAndPoleCrossingsGiveTheWholeCurve) {
    // Each case one curve of known length; every point within twice the
    // confusion of both surfaces by their closed forms (dense samples), the
    // length within 2 % of the exact one.
    const double xs[3] = {-1.0, 0.0, 1.0};
    const double bumps[3] = {-1.0, 1.0, -1.0};
    std::vector<std::vector<Point3D>> bowl(3);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) bowl[i].push_back(P(xs[i], xs[j], 1.0 + bumps[i] + bumps[j]));
    }
    // z = 1 − x² − y² exactly.
    const Surface paraboloid{spline_surface(2, 2, bowl)};
    const Distance to_paraboloid = [](Point3D p) { return p.z - (1.0 - p.x * p.x - p.y * p.y); };
    const Surface flat{bilinear(P(0, 0, 0), P(0, 4, 0), P(4, 0, 0), P(4, 4, 0))};
    const Transform turn = Transform::rotation(Axis3D::make(P(0, 2, 0), V(1, 0, 0)).value(), 1e-5);
    const Surface tilted{transformed(flat, turn)};
    struct Case {
        const char* name;
        Surface a;
        Surface b;
        double confusion;
        double length;
        bool closed;
        Distance da;
        Distance db;
    };
    const auto circle = [](double z) { return kTwoPi * std::sqrt(1.0 - z * z); };
    const Case cases[] = {
        {"sphere cut 2e-6 below its pole", kUnitSphere, plane(P(0, 0, 0.999998), V(0, 0, 1)), kConf, circle(0.999998),
         true, to_sphere(P(0, 0, 0), 1), to_plane(P(0, 0, 0.999998), V(0, 0, 1))},
        {"paraboloid cut 1e-6 below its top", paraboloid, plane(P(0, 0, 1 - 1e-6), V(0, 0, 1)), kConf, kTwoPi * 1e-3,
         true, to_paraboloid, to_plane(P(0, 0, 1 - 1e-6), V(0, 0, 1))},
        {"planes at 1e-5 radians", flat, tilted, kConf, 4.0, false, to_plane(P(0, 0, 0), V(0, 0, 1)),
         to_plane(P(0, 2, 0), turn.apply_vector(V(0, 0, 1)))},
        {"sphere and a sphere of radius 1e-5 on it", kUnitSphere, sphere(P(1, 0, 0), 1e-5), kConf,
         kTwoPi * 1e-5 * std::sqrt(1.0 - 0.25e-10), true, to_sphere(P(0, 0, 0), 1), to_sphere(P(1, 0, 0), 1e-5)},
        {"confusion 3e-3", kUnitSphere, plane(P(0, 0, 0.3), V(0, 0, 1)), 3e-3, circle(0.3), true,
         to_sphere(P(0, 0, 0), 1), to_plane(P(0, 0, 0.3), V(0, 0, 1))},
        {"great circle over both poles", kUnitSphere, plane(P(0, 0, 0), V(1, 0, 0)), kConf, kTwoPi, true,
         to_sphere(P(0, 0, 0), 1), to_plane(P(0, 0, 0), V(1, 0, 0))},
        {"sphere 100 away from the plane's point", plane(P(0, 0, 0), V(0, 0, 1)), sphere(P(100, 0, 0), 50.0), kConf,
         kTwoPi * 50.0, true, to_plane(P(0, 0, 0), V(0, 0, 1)), to_sphere(P(100, 0, 0), 50.0)},
    };
    for (const Case& c : cases) {
        const std::vector<BSplineCurve3D> curves = marching_intersection(c.a, c.b, {c.confusion, 1e-12, 1e-9});
        ASSERT_EQ(curves.size(), 1u) << c.name;
        EXPECT_EQ(curves[0].is_periodic(), c.closed) << c.name;
        const auto [lo, hi] = curves[0].bounds();
        double length = 0.0;
        Point3D last = curves[0].eval_point(lo);
        for (int k = 0; k <= 20000; ++k) {
            const Point3D p = curves[0].eval_point(lo + (hi - lo) * k / 20000.0);
            EXPECT_LE(std::abs(c.da(p)), 2.0 * c.confusion) << c.name << " " << k;
            EXPECT_LE(std::abs(c.db(p)), 2.0 * c.confusion) << c.name << " " << k;
            length += distance(last, p);
            last = p;
            if (HasFailure()) return;
        }
        EXPECT_NEAR(length, c.length, 0.02 * c.length) << c.name;
    }
}

TEST(Marching, TouchingSurfacesGiveNothing) {
    // A plane along a cylinder's side, a sphere on a plane, two spheres
    // touching from outside and from inside.
    const Surface cyl{cylinder(P(0, 0, 0), V(0, 0, 1), 1.0)};
    EXPECT_TRUE(marching_intersection(cyl, Surface{plane(P(1, 0, 0), V(1, 0, 0))}, kTol).empty());
    EXPECT_TRUE(marching_intersection(kPlaneZ0, Surface{sphere(P(0.3, -0.2, 2.0), 2.0)}, kTol).empty());
    EXPECT_TRUE(marching_intersection(kUnitSphere, Surface{sphere(P(0, 0, 3), 2.0)}, kTol).empty());
    EXPECT_TRUE(marching_intersection(kUnitSphere, Surface{sphere(P(0, 0, 0.5), 0.5)}, kTol).empty());
}

TEST(Marching, WavySheetsCurvesLieOnBothAndTraceEachStretchOnce) {
    const Surface a{wavy_sheet()};
    const Surface b{second_wavy_sheet()};
    const std::vector<BSplineCurve3D> curves = marching_intersection(a, b, kTol);
    ASSERT_EQ(curves.size(), 5u);
    for (const BSplineCurve3D& c : curves) expect_on_both(c, a, b);
    // No curve runs along another: samples of one stay away from the others.
    for (std::size_t i = 0; i < curves.size(); ++i) {
        for (int k = 1; k < 20; ++k) {
            const Point3D p = curves[i].eval_point(k / 20.0);
            for (std::size_t j = 0; j < curves.size(); ++j) {
                if (j == i) continue;
                EXPECT_GT(curves[j].project_point(p, kTol).distance, 1e-3) << i << " " << j << " " << k;
            }
        }
    }
}

TEST(GridSeeds, EverySeedLiesOnBothSurfaces) {
    const Surface cut{plane(P(0, 0, 0.5), V(0, 0, 1))};
    const Surface offset_sphere{sphere(P(0.3, -0.2, 0.4), 1.7)};
    const Surface wavy_a{wavy_sheet()};
    const Surface wavy_b{second_wavy_sheet()};
    const Tolerance exact{0.0, kTol.angular, kTol.parametric};
    struct Pair {
        const Surface* sampled;
        const Surface* other;
    };
    const Pair pairs[] = {
        {&kUnitSphere, &cut}, {&cut, &kUnitSphere}, {&kThin, &kThick}, {&offset_sphere, &kThin}, {&wavy_a, &wavy_b}};
    // The ranges the marching searches, of the sampled surface.
    const auto seeds_of = [](const Surface& sampled, const Surface& other) {
        const MarchLimits limits = march_limits(sampled, other, kTol);
        return grid_seeds(sampled, other, limits.domain[0], limits.domain[1], kTol);
    };
    for (const Pair& pair : pairs) {
        const std::vector<ParamQuad> seeds = seeds_of(*pair.sampled, *pair.other);
        EXPECT_FALSE(seeds.empty());
        for (const ParamQuad& q : seeds) {
            const Point3D p = pair.sampled->eval_point(q[0], q[1]);
            EXPECT_LE(distance(p, pair.other->eval_point(q[2], q[3])), kConf);
            EXPECT_LE(pair.other->project_point(p, exact).distance, kConf);
            EXPECT_LE(pair.sampled->project_point(p, exact).distance, kConf);
        }
    }
    // Surfaces that miss each other have no seeds.
    EXPECT_TRUE(seeds_of(kUnitSphere, Surface{plane(P(0, 0, 1.5), V(0, 0, 1))}).empty());
    EXPECT_TRUE(seeds_of(kThin, Surface{cylinder(P(0, 5, 0), V(1, 0, 0), 1.0)}).empty());
}

}  // namespace
}  // namespace tavrilon::itest
