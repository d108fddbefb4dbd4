// Curve × surface crossings over Bezier pieces: which curves have pieces,
// crossings known exactly for a segment through a plane, sphere, cylinder,
// cone and torus, a tangent touch reported once, and random splines whose
// every sign change of the surface's implicit side is a hit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "intersect/numeric/curve_surface.hpp"
#include "intersect/numeric/curve_surface_beziers.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

// The pieces' hits, one per contact; nothing for a curve without pieces.
std::optional<std::vector<CurveSurfaceHit>> per_contact(const CurveArg& curve, const Surface& surface,
                                                        const Tolerance& tol) {
    std::optional<FoundContacts> found = bezier_curve_surface(curve, surface, tol);
    if (!found) return std::nullopt;
    return one_per_contact(curve, surface, std::move(*found), tol);
}

TEST(CurveSurfaceSpansTest, OnlyCurvesWithBezierPiecesAreSearched) {
    const Surface s{sphere(P(0, 0, 0), 1.0)};
    EXPECT_FALSE(bezier_curve_surface(whole(circle(P(0, 0, 0), V(0, 0, 1), 2.0)), s, kTol).has_value());
    EXPECT_FALSE(bezier_curve_surface(whole(line(P(0, 0, 0), V(1, 0, 0))), s, kTol).has_value());
    EXPECT_TRUE(bezier_curve_surface(trimmed(line(P(0, 0, 0), V(1, 0, 0)), -2.0, 2.0), s, kTol).has_value());
    EXPECT_TRUE(bezier_curve_surface(whole(bspline(1, {P(-2, 0, 0), P(2, 0, 0)}, {0, 0, 1, 1})), s, kTol).has_value());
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
        const std::optional<std::vector<CurveSurfaceHit>> hits = per_contact(segment, c.surface, kTol);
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
TEST(CurveBeziersTest, SplineAcrossTorusAndConeMissesNothing) {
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

// Lengths are measured in a power of two fitted to the shapes: scaling every
// input and the confusion by 2^-300 .. 2^600 (past where squares of the
// coordinates overflow) gives the same curve parameters bit for bit, and the
// points scaled exactly; a curve that starts on a corner of a patch is met
// there.
TEST(CurveSurfaceSpansTest, PowerOfTwoScalesGiveTheSameHitsBitForBit) {
    Random rng(7211);
    std::vector<std::vector<Point3D>> sheet_poles(5);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) sheet_poles[i].push_back({i - 2.0, j - 2.0, rng.uniform(-1.0, 1.0)});
    }
    const auto scaled_curve = [](const BSplineCurve3D& c, double k) {
        std::vector<Point3D> poles;
        for (const Point3D& p : c.poles()) poles.push_back({k * p.x, k * p.y, k * p.z});
        return BSplineCurve3D::from_parts(
            c.knot_vector(), poles, c.weights() ? std::optional<std::span<const double>>(*c.weights()) : std::nullopt);
    };
    const auto surfaces = [&](double k) {
        std::vector<std::vector<Point3D>> poles = sheet_poles;
        for (std::vector<Point3D>& row : poles) {
            for (Point3D& p : row) p = {k * p.x, k * p.y, k * p.z};
        }
        return std::vector<Surface>{Surface{BSplineSurface::make(2, 2, poles, {0.0, 0.4, 0.7, 1.0}, {3, 1, 1, 3},
                                                                 {0.0, 0.5, 1.0}, {3, 2, 3}, false, false)
                                                .value()},
                                    Surface{*Sphere::make({0.2 * k, -0.1 * k, 0.3 * k}, 1.7 * k)},
                                    Surface{*Torus::make({0.0, 0.0, 0.2 * k}, {0.1, 0.2, 1.0}, 2.0 * k, 0.6 * k)},
                                    Surface{*Plane::make({0.0, 0.0, 0.1 * k}, {0.2, -0.1, 1.0})}};
    };
    std::size_t seen = 0;
    for (int round = 0; round < 12; ++round) {
        const BSplineCurve3D base = random_spline(rng, 1 + round % 4, 7, round % 3 == 1);
        const std::vector<Surface> at_one = surfaces(1.0);
        for (std::size_t k = 0; k < at_one.size(); ++k) {
            const std::vector<CurveSurfaceHit> want = intersect_curve_surface(whole(base), at_one[k], kTol).hits();
            seen += want.size();
            for (const double scale : {0x1p-300, 0x1p-40, 0x1p40, 0x1p300, 0x1p600}) {
                SCOPED_TRACE(testing::Message() << "round " << round << ", surface " << k << ", scale " << scale);
                const Tolerance tol{kConf * scale, kTol.angular, kTol.parametric};
                const std::vector<CurveSurfaceHit> got =
                    intersect_curve_surface(whole(scaled_curve(base, scale)), surfaces(scale)[k], tol).hits();
                ASSERT_EQ(got.size(), want.size());
                // A plane's parameters are lengths; the others' are not.
                const double surface_scale = k == 3 ? scale : 1.0;
                for (std::size_t i = 0; i < got.size(); ++i) {
                    EXPECT_EQ(got[i].t, want[i].t);
                    // The surface's own inversion may round differently
                    // past where its squares overflow.
                    EXPECT_NEAR(got[i].u, surface_scale * want[i].u, 4e-16 * std::fabs(surface_scale * want[i].u));
                    EXPECT_NEAR(got[i].v, surface_scale * want[i].v, 4e-16 * std::fabs(surface_scale * want[i].v));
                    EXPECT_EQ(got[i].point.x, scale * want[i].point.x);
                }
            }
        }
    }
    EXPECT_GT(seen, 20u);
    // From the patch's corner at the origin, into the patch and through it.
    const CurveArg from_corner = whole(bspline(1, {sheet_poles[0][0], P(2, 1, 3)}, {0, 0, 1, 1}));
    const std::vector<CurveSurfaceHit> hits = intersect_curve_surface(from_corner, surfaces(1.0)[0], kTol).hits();
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().t, 0.0);
    EXPECT_EQ(hits.front().u, 0.0);
    EXPECT_EQ(hits.front().v, 0.0);
}

// A segment whose parameter runs over [0, L] crosses a sheet at the same
// fraction of its range for every L: the search's Newton steps weigh a curve
// parameter of lengths and the sheet's unit parameters alike.
TEST(CurveSurfaceSpansTest, TheCurvesParameterRangeDoesNotMatter) {
    std::vector<std::vector<Point3D>> poles(4);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) poles[i].push_back({i - 1.5, j - 1.5, 0.3 * ((i * 7 + j * 3) % 5) - 0.6});
    }
    const Surface sheet{
        BSplineSurface::make(3, 3, poles, {0.0, 1.0}, {4, 4}, {0.0, 1.0}, {4, 4}, false, false).value()};
    const Point3D from{-1.0, -0.7, -2.0};
    const Point3D to{0.8, 0.9, 2.0};
    const std::vector<CurveSurfaceHit> want =
        per_contact(whole(bspline(1, {from, to}, {0, 0, 1, 1})), sheet, kTol).value();
    ASSERT_EQ(want.size(), 1u);
    for (const double range : {1e4, 1e8, 1e12}) {
        SCOPED_TRACE(testing::Message() << "range " << range);
        const std::vector<CurveSurfaceHit> got =
            per_contact(whole(bspline(1, {from, to}, {0, 0, range, range})), sheet, kTol).value();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NEAR(got[0].t / range, want[0].t, 1e-12);
        EXPECT_NEAR(got[0].u, want[0].u, 1e-12);
        EXPECT_NEAR(got[0].v, want[0].v, 1e-12);
    }
}

}  // namespace
}  // namespace tavrilon::itest
