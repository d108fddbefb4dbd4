// Curve × surface crossings over Bezier pieces: which curves have pieces,
// crossings known exactly for a segment through a plane, sphere, cylinder,
// cone and torus, a tangent touch reported once, and random splines whose
// every sign change of the surface's implicit side is a hit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "intersect/numeric/curve_surface.hpp"
#include "intersect/numeric/curve_surface_spans.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

TEST(CurveSurfaceSpansTest, OnlyCurvesWithBezierPiecesAreSearched) {
    const Surface s{sphere(P(0, 0, 0), 1.0)};
    EXPECT_FALSE(piece_curve_surface(whole(circle(P(0, 0, 0), V(0, 0, 1), 2.0)), s, kTol).has_value());
    EXPECT_FALSE(piece_curve_surface(whole(line(P(0, 0, 0), V(1, 0, 0))), s, kTol).has_value());
    EXPECT_TRUE(piece_curve_surface(trimmed(line(P(0, 0, 0), V(1, 0, 0)), -2.0, 2.0), s, kTol).has_value());
    EXPECT_TRUE(piece_curve_surface(whole(bspline(1, {P(-2, 0, 0), P(2, 0, 0)}, {0, 0, 1, 1})), s, kTol).has_value());
}

// The x axis from −3 to 3 (parameter x) through surfaces it crosses at known
// x, and along y = 1 touching the unit sphere at x = 0.
TEST(CurveSurfaceSpansTest, ASegmentMeetsEachSurfaceWhereItsEquationSays) {
    struct Case {
        std::string name;
        Surface surface;
        std::vector<double> xs;
        double y = 0.0;
    };
    const double r3 = std::sqrt(0.75);
    const std::vector<Case> cases{
        {"plane", Surface{plane(P(0.5, 7, -2), V(1, 0, 0))}, {0.5}},
        {"sphere", Surface{sphere(P(0, 0.5, 0), 1.0)}, {-r3, r3}},
        {"cylinder", Surface{cylinder(P(0, 0.6, 4), V(0, 0, 1), 1.0)}, {-0.8, 0.8}},
        // Radius 1 at z = 0 opening at 0.4 rad: the axis at z = 0 meets it at ±1.
        {"cone", Surface{cone(P(0, 0, 0), V(0, 0, 1), 0.4, 1.0)}, {-1.0, 1.0}},
        {"torus", Surface{torus(P(0, 0, 0), V(0, 0, 1), 2.0, 0.5)}, {-2.5, -1.5, 1.5, 2.5}},
        {"touching sphere", Surface{sphere(P(0, 0, 0), 1.0)}, {0.0}, 1.0},
    };
    for (const Case& c : cases) {
        const CurveArg segment = trimmed(line(P(0, c.y, 0), V(1, 0, 0)), -3.0, 3.0);
        const std::optional<std::vector<CurveSurfaceHit>> hits = piece_curve_surface(segment, c.surface, kTol);
        ASSERT_TRUE(hits.has_value()) << c.name;
        ASSERT_EQ(hits->size(), c.xs.size()) << c.name;
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            const CurveSurfaceHit& h = (*hits)[i];
            // A touch is found to within √confusion along the curve.
            EXPECT_NEAR(h.t, c.xs[i], c.y == 0.0 ? 1e-9 : 1e-3) << c.name;
            EXPECT_LE(distance(h.point, segment.eval_point(h.t)), 1e-15) << c.name;
            EXPECT_LE(distance(h.point, c.surface.eval_point(h.u, h.v)), kConf) << c.name;
        }
    }
}

// Analytic surfaces through their implicit equation: every sign change of the
// signed distance is a hit, each on both shapes.
TEST(CurvePiecesTest, SplineAcrossTorusAndConeMissesNothing) {
    Random rng(7103);
    const Surface torus{*Torus::make({0, 0, 0}, {0.1, 0.2, 1.0}, 2.0, 0.7)};
    const Surface cone{*Cone::make({0, 0, 0}, {0, 0, 1}, 0.4, 1.0)};
    const Surface sphere{*Sphere::make({0.2, 0, 0}, 1.5)};
    for (int round = 0; round < 20; ++round) {
        const CurveArg c = whole(random_spline(rng, 1 + round % 5, 8, round % 2 == 1));
        for (const Surface* s : {&torus, &cone, &sphere}) {
            const std::vector<CurveSurfaceHit> h = intersect_curve_surface(c, *s, kTol).hits();
            for (const CurveSurfaceHit& hit : h) {
                EXPECT_LE(distance(hit.point, s->eval_point(hit.u, hit.v)), kConf);
                EXPECT_LE(distance(hit.point, c.eval_point(hit.t)), 0.0);
            }
            // Dense samples of the distance's sign: each change lies near a hit.
            const int samples = 20000;
            double prev = 0.0;
            for (int i = 0; i <= samples; ++i) {
                const double t = static_cast<double>(i) / samples;
                const Point3D p = c.eval_point(t);
                const SurfaceProjection q = s->project_point(p, kTol);
                const Vector3D to = p - s->eval_point(q.u, q.v);
                const SurfaceD1 d1 = s->eval_d1(q.u, q.v);
                const double side = dot(to, cross(d1.su, d1.sv));
                if (i > 0 && (side < 0.0) != (prev < 0.0) && q.distance < 1e-2) {
                    const bool near_hit = std::any_of(h.begin(), h.end(), [&](const CurveSurfaceHit& x) {
                        return std::abs(x.t - t) <= 2.0 / samples;
                    });
                    EXPECT_TRUE(near_hit) << "round " << round << " t " << t;
                }
                prev = side;
            }
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
