// The Bezier pieces behind the subdivision searches, and the searches where
// their internals matter: conversion without a span tree, halving and
// restriction, corners, large curves that have no span tree, and analytic
// surfaces met through their implicit equation.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bspline/de_casteljau.hpp"
#include "intersect/numeric/curve_curve.hpp"
#include "intersect/numeric/curve_curve_minima.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/bezier_spans.hpp"
#include "intersect/numeric/curve_surface.hpp"
#include "intersect/numeric/span_seeds.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

// Checks curves cut into Bezier pieces, and the curve–curve and curve–surface searches, against
// plain evaluation of the same curves. Random splines and sine waves supply the input; the local
// evaluator rebuilds points from a piece's own control points, so a wrong conversion cannot hide
// behind the curve's evaluator. Hit counts are compared with sign changes found by dense sampling,
// which needs none of the search code. Random inputs come from fixed seeds, so a failing case can
// be run again.
Point3D eval_piece(const BezierPiece& p, double t) {
    std::array<HomogeneousPoint, PIECE_CAPACITY> w;
    for (std::size_t i = 0; i <= p.degree; ++i) w[i] = p.h[i];
    // Maps the piece's own range to 0..1, so it needs hi > lo: on a piece from 0.2 to 0.6, t = 0.3
    // gives x = 0.25.
    const double x = (t - p.lo) / (p.hi - p.lo);
    for (std::size_t level = 1; level <= p.degree; ++level) {
        // Works in place: i ascends, so w[i + 1] still holds the previous level's value when w[i]
        // is overwritten.
        for (std::size_t i = 0; i + level <= p.degree; ++i) {
            for (int k = 0; k < 4; ++k) w[i][k] = (1.0 - x) * w[i][k] + x * w[i + 1][k];
        }
    }
    // The weight is blended with the other three coordinates, and the division by it waits until
    // here; dividing earlier would give a different curve for rational pieces.
    return de_casteljau::cartesian(w[0]);
}

// Weights are drawn even when they go unused, so a call takes the same number of random values
// either way. They stay positive, which keeps the rational denominator away from zero.
BSplineCurve3D random_spline(Random& rng, std::size_t degree, std::size_t poles, bool rational) {
    std::vector<Point3D> pts;
    std::vector<double> weights;
    for (std::size_t i = 0; i < poles; ++i) {
        pts.push_back({rng.uniform(-3, 3), rng.uniform(-3, 3), rng.uniform(-3, 3)});
        weights.push_back(rng.uniform(0.5, 2.0));
    }
    // The shift below leaves the degree + 1 knots at each end alone, so the curve stays clamped.
    // With degree 3 and 7 poles there are 11 knots, and only indices 4, 5 and 6 move.
    std::vector<double> flat = clamped_uniform(poles, degree);
    // Uneven inner knots.
    for (std::size_t i = degree + 1; i + degree + 1 < flat.size(); ++i) flat[i] += rng.uniform(-0.2, 0.2) / poles;
    // Neighbouring knots move independently, and a knot vector must not decrease.
    std::sort(flat.begin(), flat.end());
    return bspline(degree, pts, flat, rational ? std::optional(weights) : std::nullopt);
}

// Every piece, halved or restricted, follows the curve.
TEST(CurvePiecesTest, PiecesHalvesAndRestrictionsFollowTheCurve) {
    Random rng(7101);
    for (std::size_t degree = 1; degree <= 5; ++degree) {
        for (const bool rational : {false, true}) {
            // degree + 4 poles leave three inner knots, hence four spans when these are distinct:
            // both end pieces and inner ones are covered.
            const CurveArg c = whole(random_spline(rng, degree, degree + 4, rational));
            const ParamDomain d = ParamDomain::of(c);
            const std::optional<CurvePieces> pieces = CurvePieces::of(c, d);
            ASSERT_TRUE(pieces);
            for (std::size_t i = 0; i < pieces->size(); ++i) {
                const BezierPiece p = pieces->piece(i);
                BezierPiece low;
                BezierPiece high;
                p.halve(low, high);
                // The cut is off centre and drops something at both ends, so swapped or mirrored
                // ends would show.
                const BezierPiece mid = p.restricted(p.lo + 0.25 * (p.hi - p.lo), p.lo + 0.6 * (p.hi - p.lo));
                for (const BezierPiece* q : std::initializer_list<const BezierPiece*>{&p, &low, &high, &mid}) {
                    for (int k = 0; k <= 4; ++k) {
                        const double t = q->lo + (q->hi - q->lo) * k / 4.0;
                        EXPECT_LE(distance(eval_piece(*q, t), c.eval_point(t)), 1e-12) << degree << " " << t;
                    }
                }
            }
            // The blossom conversion agrees with the span tree's.
            const BSplineCurve3D& s = *c.curve().get_if<BSplineCurve3D>();
            // Entry i here is compared with piece i, so the pieces must come in the order of the
            // non-empty spans.
            const std::vector<std::size_t> starts = s.knot_vector().span_starts();
            const std::span<const double> weights = s.weights() ? *s.weights() : std::span<const double>{};
            for (std::size_t i = 0; i < starts.size(); ++i) {
                std::array<HomogeneousPoint, PIECE_CAPACITY> out;
                light_span_bezier(s.knot_vector(), s.poles(), weights, starts[i], out.data());
                const BezierPiece p = pieces->piece(i);
                for (std::size_t k = 0; k <= degree; ++k) {
                    // Compared after dividing by the weight, so a common factor on a homogeneous
                    // point makes no difference.
                    EXPECT_LE(distance(de_casteljau::cartesian(out[k]), de_casteljau::cartesian(p.h[k])), 1e-12);
                }
            }
        }
    }
}

TEST(CurvePiecesTest, CornersAreWhereTheCurveTurns) {
    const CurveArg polyline = whole(bspline(1, {P(0, 0, 0), P(1, 1, 0), P(2, 0, 0), P(3, 0, 0)}, {0, 0, 0.3, 0.7, 1, 1}));
    const std::optional<CurvePieces> p = CurvePieces::of(polyline, ParamDomain::of(polyline));
    ASSERT_TRUE(p);
    // Compared exactly: a corner is reported as the knot value itself, not as a nearby computed
    // parameter.
    EXPECT_EQ(p->corners(), (std::vector<double>{0.3, 0.7}));
    // A smooth cubic has none; a triple knot in a cubic makes a corner there.
    const CurveArg smooth = whole(bspline(3, {P(0, 0, 0), P(1, 1, 0), P(2, 0, 0), P(3, 1, 0), P(4, 0, 0)},
                                          {0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
    EXPECT_TRUE(CurvePieces::of(smooth, ParamDomain::of(smooth))->corners().empty());
    const CurveArg kinked =
        whole(bspline(3, {P(0, 0, 0), P(1, 1, 0), P(2, 2, 0), P(3, 0, 0), P(4, 1, 0), P(5, 0, 0), P(6, 1, 0)},
                      {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1}));
    // Three equal knots make the cubic pass through its fourth pole, (3, 0, 0). It arrives along
    // (1, -2, 0) and leaves along (1, 1, 0), so the direction jumps.
    EXPECT_EQ(CurvePieces::of(kinked, ParamDomain::of(kinked))->corners(), (std::vector<double>{0.5}));
    // A trimmed line is one straight piece; a circle has none.
    const CurveArg segment = trimmed(Curve3D(line(P(0, 0, 0), V(1, 0, 0))), -1.0, 2.0);
    const std::optional<CurvePieces> s = CurvePieces::of(segment, ParamDomain::of(segment));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->size(), 1u);
    EXPECT_FALSE(CurvePieces::of(whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0)),
                                 ParamDomain::of(whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0)))));
}

// A trimmed B-spline's pieces cover exactly its range.
TEST(CurvePiecesTest, TrimmedPiecesCoverTheRange) {
    Random rng(7102);
    const BSplineCurve3D s = random_spline(rng, 3, 9, true);
    const CurveArg c = trimmed(Curve3D(s), 0.23, 0.81);
    const std::optional<CurvePieces> p = CurvePieces::of(c, ParamDomain::of(c));
    ASSERT_TRUE(p);
    // The outer ends must equal the trim values exactly, with no rounding from the cut.
    EXPECT_EQ(p->piece(0).lo, 0.23);
    EXPECT_EQ(p->piece(p->size() - 1).hi, 0.81);
    for (std::size_t i = 0; i < p->size(); ++i) {
        const BezierPiece q = p->piece(i);
        EXPECT_LE(distance(eval_piece(q, q.lo + 0.3 * (q.hi - q.lo)), c.eval_point(q.lo + 0.3 * (q.hi - q.lo))), 1e-12);
    }
}

// The first pole has y = 0 and the curve is clamped, so it starts exactly on the x axis. A cubic
// needs n of at least 4.
BSplineCurve3D wave(int n, double amplitude, double phase) {
    std::vector<Point3D> poles;
    for (int i = 0; i < n; ++i) poles.push_back({static_cast<double>(i), amplitude * std::sin(phase * i), 0.0});
    return bspline(3, poles, clamped_uniform(static_cast<std::size_t>(n), 3));
}

// Sign changes of y over dense samples of a planar curve, and its ends on
// y = 0.
int y_sign_changes(const CurveArg& c, int samples) {
    const auto [lo, hi] = c.bounds();
    int count = (c.eval_point(lo).y == 0.0 ? 1 : 0) + (c.eval_point(hi).y == 0.0 ? 1 : 0);
    double prev = c.eval_point(lo).y;
    for (int i = 1; i <= samples; ++i) {
        const double y = c.eval_point(lo + (hi - lo) * i / samples).y;
        // The tests against zero keep an end already counted above from counting again: a start at
        // y = 0 followed by a negative y would otherwise look like a change.
        if ((y < 0.0) != (prev < 0.0) && y != 0.0 && prev != 0.0) ++count;
        prev = y;
    }
    return count;
}

// A curve above the span tree threshold is searched and evaluated without
// one, and every crossing is counted.
TEST(CurvePiecesTest, LargeWaveAcrossALineCountsEveryCrossing) {
    const int n = static_cast<int>(CurvePieces::LARGE_SPANS) + 1000;
    const CurveArg a = whole(wave(n, 1.0, 0.9));
    // The line runs from x = -1 to n + 1 while the wave covers 0 to n - 1, so a crossing at either
    // end of the wave lies inside the line.
    const CurveArg b = whole(bspline(1, {P(-1, 0, 0), P(n + 1.0, 0, 0)}, {0, 0, 1, 1}));
    ASSERT_TRUE(large_spline(*a.curve().get_if<BSplineCurve3D>()));
    // Crossings lie about pi / 0.9, or 3.5 poles, apart. Forty samples per pole put some 140
    // between neighbours.
    const int expected = y_sign_changes(a, 40 * n);
    const CurveCurveHits h = intersect_curve_curve(a, b, kTol);
    EXPECT_EQ(static_cast<int>(h.size()), expected);
    for (const CurveCurveHit& hit : h) EXPECT_LE(gap_at(a, hit.first, b, hit.second), kConf);
    // Asked after the sampling and the search, so it shows that neither of them built the tree.
    EXPECT_FALSE(a.curve().get_if<BSplineCurve3D>()->has_span_tree());
    // The evaluator agrees with the curve.
    const CurveEvaluator e(a);
    for (int k = 0; k <= 50; ++k) {
        const double t = k / 50.0;
        // The allowance grows with n because the x coordinates do.
        EXPECT_LE(distance(e.point(t), a.eval_point(t)), 1e-15 * n);
        EXPECT_LE(magnitude(e.jet(t).first - a.eval_derivative(t, 1)), 1e-7 * magnitude(a.eval_derivative(t, 1)));
    }
}

// Crossings much closer together than the old grid cell are all reported.
TEST(CurvePiecesTest, CloseCrossingsAreReportedSeparately) {
    for (const int n : {46, 215, 1000}) {
        const CurveArg a = whole(wave(n, 0.5, 0.9));
        // All four poles lie on the x axis, so this is a straight line in the form of a cubic.
        const CurveArg b = whole(bspline(3, {P(-1, 0, 0), P(n / 3.0, 0, 0), P(2 * n / 3.0, 0, 0), P(n + 1.0, 0, 0)},
                                         clamped_uniform(4, 3)));
        EXPECT_EQ(static_cast<int>(intersect_curve_curve(a, b, kTol).size()), y_sign_changes(a, 40 * n)) << n;
    }
}

// Corners and ends are extremum candidates, however the spans lie.
TEST(CurvePiecesTest, CornerAndNarrowSpanMinima) {
    const CurveArg a = whole(bspline(1, {P(0, 0, 0), P(1, 1, 0), P(2, 0, 0)}, {0, 0, 0.5, 1, 1}));
    const CurveArg b = whole(bspline(1, {P(0, 2, 0), P(2, 2, 0)}, {0, 0, 1, 1}));
    const std::vector<CurveCurveExtremum> m = curve_curve_minima(a, b, kTol).minima();
    // The peak (1, 1) faces (1, 2) on the line. The derivative jumps there, so no zero of it marks
    // the minimum.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NEAR(m[0].first_param, 0.5, 1e-12);
    EXPECT_NEAR(m[0].second_param, 0.5, 1e-12);
    EXPECT_NEAR(m[0].distance, 1.0, 1e-12);
    // A bump of the first curve inside a span 0.001 wide comes nearest.
    const CurveArg bump = whole(bspline(2, {P(0, 0, 0), P(1, 0, 0), P(1.0005, 1.5, 0), P(1.001, 0, 0), P(2, 0, 0)},
                                        {0, 0, 0, 0.5, 0.501, 1, 1, 1}));
    // The bump's y is about 1.497 at both knots of the narrow span and about 1.4985 midway, so the
    // minimum is strictly inside, only 0.0015 nearer than the knots.
    const std::vector<CurveCurveExtremum> mb = curve_curve_minima(bump, b, kTol).minima();
    ASSERT_FALSE(mb.empty());
    EXPECT_GT(mb[0].first_param, 0.5);
    EXPECT_LT(mb[0].first_param, 0.501);
}

// Analytic surfaces through their implicit equation: every sign change of the
// signed distance is a hit, each on both shapes.
TEST(CurvePiecesTest, SplineAcrossTorusAndConeMissesNothing) {
    Random rng(7103);
    const Surface torus{*Torus::make({0, 0, 0}, {0.1, 0.2, 1.0}, 2.0, 0.7)};
    const Surface cone{*Cone::make({0, 0, 0}, {0, 0, 1}, 0.4, 1.0)};
    const Surface sphere{*Sphere::make({0.2, 0, 0}, 1.5)};
    for (int round = 0; round < 20; ++round) {
        // Degree repeats every five rounds and rational every two, so twenty rounds meet each of
        // the ten combinations twice.
        const CurveArg c = whole(random_spline(rng, 1 + round % 5, 8, round % 2 == 1));
        for (const Surface* s : {&torus, &cone, &sphere}) {
            const std::vector<CurveSurfaceHit> h = intersect_curve_surface(c, *s, kTol).hits();
            for (const CurveSurfaceHit& hit : h) {
                EXPECT_LE(distance(hit.point, s->eval_point(hit.u, hit.v)), kConf);
                // A bound of zero demands that the reported point be exactly the curve's point at
                // the reported parameter.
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
                // Only the sign is used, so the normal needs no unit length.
                const double side = dot(to, cross(d1.su, d1.sv));
                // The sign can also flip far from the surface, where the nearest point jumps from
                // one side to another; the distance limit leaves those flips out. The first sample
                // has no predecessor to compare with.
                if (i > 0 && (side < 0.0) != (prev < 0.0) && q.distance < 1e-2) {
                    const bool near_hit = std::any_of(h.begin(), h.end(), [&](const CurveSurfaceHit& x) {
                        // Two sample steps, 0.0001 in t, since the change is only known to lie
                        // between this sample and the one before.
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
