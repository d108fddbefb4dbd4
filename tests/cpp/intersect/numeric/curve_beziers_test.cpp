// The Bezier pieces behind the subdivision searches, and the searches where
// their internals matter: conversion without a span tree, halving and
// restriction, corners, and large curves that have no span tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <variant>
#include <vector>

#include "bspline/de_casteljau.hpp"
#include "intersect/numeric/bezier_pair_seeds.hpp"
#include "intersect/numeric/curve_beziers.hpp"
#include "intersect/numeric/curve_curve.hpp"
#include "intersect/numeric/curve_curve_minima.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/curve_surface.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

Point3D eval_piece(const Bezier& p, double t) {
    std::array<HomogeneousPoint, BEZIER_CAPACITY> w;
    for (std::size_t i = 0; i <= p.degree; ++i) w[i] = p.h[i];
    const double x = (t - p.lo) / (p.hi - p.lo);
    for (std::size_t level = 1; level <= p.degree; ++level) {
        for (std::size_t i = 0; i + level <= p.degree; ++i) {
            for (int k = 0; k < 4; ++k) w[i][k] = (1.0 - x) * w[i][k] + x * w[i + 1][k];
        }
    }
    return de_casteljau::cartesian(w[0]);
}

// Every piece, halved or restricted, follows the curve.
TEST(CurveBeziersTest, PiecesHalvesAndRestrictionsFollowTheCurve) {
    Random rng(7101);
    for (std::size_t degree = 1; degree <= 5; ++degree) {
        for (const bool rational : {false, true}) {
            const CurveArg c = whole(random_spline(rng, degree, degree + 4, rational));
            const ParamDomain d = ParamDomain::of(c);
            const std::optional<CurveBeziers> pieces = CurveBeziers::of(c, d);
            ASSERT_TRUE(pieces);
            for (std::size_t i = 0; i < pieces->size(); ++i) {
                const Bezier p = pieces->bezier(i);
                Bezier low;
                Bezier high;
                p.halve(low, high);
                const Bezier mid = p.restricted(p.lo + 0.25 * (p.hi - p.lo), p.lo + 0.6 * (p.hi - p.lo));
                for (const Bezier* q : std::initializer_list<const Bezier*>{&p, &low, &high, &mid}) {
                    for (int k = 0; k <= 4; ++k) {
                        const double t = q->lo + (q->hi - q->lo) * k / 4.0;
                        EXPECT_LE(distance(eval_piece(*q, t), c.eval_point(t)), 1e-12) << degree << " " << t;
                    }
                }
            }
            // The blossom conversion agrees with the span tree's.
            const BSplineCurve3D& s = *c.curve().get_if<BSplineCurve3D>();
            const std::vector<std::size_t> starts = s.knot_vector().span_starts();
            const std::span<const double> weights = s.weights() ? *s.weights() : std::span<const double>{};
            for (std::size_t i = 0; i < starts.size(); ++i) {
                std::array<HomogeneousPoint, BEZIER_CAPACITY> out;
                span_bezier_points(s.knot_vector(), s.poles(), weights, starts[i], out.data());
                const Bezier p = pieces->bezier(i);
                for (std::size_t k = 0; k <= degree; ++k) {
                    EXPECT_LE(distance(de_casteljau::cartesian(out[k]), de_casteljau::cartesian(p.h[k])), 1e-12);
                }
            }
        }
    }
}

// A large curve without weights converts its spans and boxes its blocks by
// shortcuts (no weight channel; one run of poles per block): the Bezier
// points are those of the same curve with weights all 1, and the level-0
// boxes those of the boxes of the spans, bit for bit, also across corners
// and with coordinates of either sign of zero.
TEST(CurveBeziersTest, LargePolynomialShortcutsGiveTheSameBits) {
    Random rng(7301);
    const std::size_t n = CurveBeziers::LARGE_SPANS + 900;
    for (std::size_t degree = 1; degree <= 5; ++degree) {
        std::vector<double> flat = clamped_uniform(n, degree);
        for (std::size_t i = degree + 1; i + degree + 1 < flat.size(); ++i) flat[i] += rng.uniform(-0.3, 0.3) / n;
        std::sort(flat.begin(), flat.end());
        // Two corners (knots of multiplicity degree, where the spans' runs of
        // poles touch), each made by repeating a knot over the ones after it.
        for (const std::size_t at : {n / 3, 2 * n / 3}) {
            for (std::size_t k = 1; k < degree; ++k) flat[at + k] = flat[at];
        }
        std::vector<Point3D> poles;
        for (std::size_t i = 0; i < n; ++i) {
            const double zero = rng.index(2) == 0 ? 0.0 : -0.0;
            poles.push_back({static_cast<double>(i) + rng.uniform(-0.4, 0.4),
                             rng.index(4) == 0 ? zero : std::sin(0.9 * static_cast<double>(i)), zero});
        }
        const BSplineCurve3D plain = bspline(degree, poles, flat);
        ASSERT_TRUE(large_spline(plain));
        const std::vector<double> ones(n, 1.0);
        const std::vector<std::size_t> starts = plain.knot_vector().span_starts();
        for (std::size_t i = 0; i < starts.size(); ++i) {
            std::array<HomogeneousPoint, BEZIER_CAPACITY> got;
            std::array<HomogeneousPoint, BEZIER_CAPACITY> want;
            span_bezier_points(plain.knot_vector(), plain.poles(), {}, starts[i], got.data());
            span_bezier_points(plain.knot_vector(), plain.poles(), ones, starts[i], want.data());
            for (std::size_t k = 0; k <= degree; ++k) {
                for (int c = 0; c < 4; ++c) {
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(got[k][c]), std::bit_cast<std::uint64_t>(want[k][c]))
                        << degree << " span " << i << " point " << k;
                }
            }
        }
        // Without directions the blocks are boxed by runs of poles, with them
        // span by span.
        const CurveArg c = whole(plain);
        const ParamDomain d = ParamDomain::of(c);
        const std::optional<CurveBeziers> runs = CurveBeziers::of(c, d, false);
        const std::optional<CurveBeziers> spans = CurveBeziers::of(c, d, true);
        ASSERT_TRUE(runs && spans);
        ASSERT_EQ(runs->levels().size(), spans->levels().size());
        for (std::size_t l = 0; l < runs->levels().size(); ++l) {
            ASSERT_EQ(runs->levels()[l].size(), spans->levels()[l].size());
            for (std::size_t i = 0; i < runs->levels()[l].size(); ++i) {
                const BoundingBox3D& r = runs->levels()[l][i].box;
                const BoundingBox3D& s = spans->levels()[l][i].box;
                const double rk[6] = {r.min.x, r.min.y, r.min.z, r.max.x, r.max.y, r.max.z};
                const double sk[6] = {s.min.x, s.min.y, s.min.z, s.max.x, s.max.y, s.max.z};
                for (int k = 0; k < 6; ++k) {
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(rk[k]), std::bit_cast<std::uint64_t>(sk[k]))
                        << degree << " level " << l << " node " << i;
                }
                EXPECT_FALSE(runs->levels()[l][i].legs);
            }
        }
    }
}

TEST(CurveBeziersTest, CornersAreWhereTheCurveTurns) {
    const CurveArg polyline = whole(
        bspline(1, {P(0, 0, 0), P(1, 1, 0), P(2, 0, 0), P(3, 0, 0)}, {0, 0, 0.3, 0.7, 1, 1}));
    const std::optional<CurveBeziers> p = CurveBeziers::of(polyline, ParamDomain::of(polyline));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->corners(), (std::vector<double>{0.3, 0.7}));
    // A smooth cubic has none; a triple knot in a cubic makes a corner there.
    const CurveArg smooth = whole(
        bspline(3, {P(0, 0, 0), P(1, 1, 0), P(2, 0, 0), P(3, 1, 0), P(4, 0, 0)}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
    EXPECT_TRUE(CurveBeziers::of(smooth, ParamDomain::of(smooth))->corners().empty());
    const CurveArg kinked = whole(
        bspline(3, {P(0, 0, 0), P(1, 1, 0), P(2, 2, 0), P(3, 0, 0), P(4, 1, 0), P(5, 0, 0), P(6, 1, 0)},
                {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1}));
    EXPECT_EQ(CurveBeziers::of(kinked, ParamDomain::of(kinked))->corners(), (std::vector<double>{0.5}));
    // A polyline's knot where it runs on straight at the same speed is no
    // corner; one where only the speed changes is (the derivative jumps).
    const CurveArg straight = whole(
        bspline(1, {P(0, 0, 0), P(1, 2, 0), P(2, 4, 0), P(5, 10, 0), P(6, 10, 0)}, {0, 0, 1, 2, 5, 6, 6}));
    EXPECT_EQ(CurveBeziers::of(straight, ParamDomain::of(straight))->corners(), (std::vector<double>{5.0}));
    const CurveArg faster = whole(bspline(1, {P(0, 0, 0), P(1, 0, 0), P(3, 0, 0)}, {0, 0, 1, 2, 2}));
    EXPECT_EQ(CurveBeziers::of(faster, ParamDomain::of(faster))->corners(), (std::vector<double>{1.0}));
    // A quadratic with a double knot is a corner only where it turns.
    const CurveArg smooth_double = whole(
        bspline(2, {P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), P(3, 0, 0), P(4, 1, 0)}, {0, 0, 0, 0.5, 0.5, 1, 1, 1}));
    EXPECT_TRUE(CurveBeziers::of(smooth_double, ParamDomain::of(smooth_double))->corners().empty());
    // A trimmed line is one straight piece; a circle has none.
    const CurveArg segment = trimmed(Curve3D(line(P(0, 0, 0), V(1, 0, 0))), -1.0, 2.0);
    const std::optional<CurveBeziers> s = CurveBeziers::of(segment, ParamDomain::of(segment));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->size(), 1u);
    EXPECT_FALSE(CurveBeziers::of(whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0)),
                                  ParamDomain::of(whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0)))));
}

// A trimmed B-spline's pieces cover exactly its range.
TEST(CurveBeziersTest, TrimmedPiecesCoverTheRange) {
    Random rng(7102);
    const BSplineCurve3D s = random_spline(rng, 3, 9, true);
    const CurveArg c = trimmed(Curve3D(s), 0.23, 0.81);
    const std::optional<CurveBeziers> p = CurveBeziers::of(c, ParamDomain::of(c));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->bezier(0).lo, 0.23);
    EXPECT_EQ(p->bezier(p->size() - 1).hi, 0.81);
    for (std::size_t i = 0; i < p->size(); ++i) {
        const Bezier q = p->bezier(i);
        EXPECT_LE(distance(eval_piece(q, q.lo + 0.3 * (q.hi - q.lo)), c.eval_point(q.lo + 0.3 * (q.hi - q.lo))), 1e-12);
    }
}

// Curves whose pieces are compared with what CurveBeziers tells of them: a
// rational span tree, a curve too large for one, a trimmed range that cuts
// the first and last pieces, a trimmed range inside one span, a segment, and
// a curve without weights (level-0 boxes from its poles).
std::vector<CurveArg> piece_cases() {
    Random rng(7103);
    const std::size_t n = CurveBeziers::LARGE_SPANS + 40;
    std::vector<Point3D> wave;
    for (std::size_t i = 0; i < n; ++i) wave.push_back({static_cast<double>(i), std::sin(0.7 * i), 0.0});
    const BSplineCurve3D small = random_spline(rng, 3, 9, true);
    const BSplineCurve3D large = bspline(3, wave, clamped_uniform(n, 3));
    return {whole(small),
            whole(large),
            trimmed(Curve3D(small), 0.23, 0.81),
            trimmed(Curve3D(large), 0.1, 0.9),
            trimmed(Curve3D(small), 0.5, 0.5001),
            trimmed(line(P(1, 2, 3), V(0, 1, 1)), -2.0, 5.0),
            whole(random_spline(rng, 4, 12, false))};
}

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

std::vector<std::uint64_t> points_bits(std::initializer_list<Point3D> points) {
    std::vector<std::uint64_t> out;
    for (const Point3D& p : points) out.insert(out.end(), {bits(p.x), bits(p.y), bits(p.z)});
    return out;
}

// Every number a piece's bounds hold, as bits.
std::vector<std::uint64_t> bounds_bits(const BezierBounds& b) {
    std::vector<std::uint64_t> out = points_bits({b.box.min, b.box.max, b.dirs.min, b.dirs.max, b.first, b.last});
    out.insert(out.end(), {bits(b.deviation), bits(b.axis.x), bits(b.axis.y), bits(b.axis.z), bits(b.spread),
                           bits(b.cos_spread), bits(b.end_leg), b.legs, b.finite});
    return out;
}

// bezier_lo and bezier_hi are the ends of piece(i) itself, to the bit.
TEST(CurveBeziersTest, PieceRangesAreThoseOfThePieces) {
    const std::vector<CurveArg> curves = piece_cases();
    for (std::size_t k = 0; k < curves.size(); ++k) {
        const std::optional<CurveBeziers> p = CurveBeziers::of(curves[k], ParamDomain::of(curves[k]));
        ASSERT_TRUE(p) << k;
        for (std::size_t i = 0; i < p->size(); ++i) {
            const Bezier q = p->bezier(i);
            ASSERT_EQ(bits(p->bezier_lo(i)), bits(q.lo)) << k << " " << i;
            ASSERT_EQ(bits(p->bezier_hi(i)), bits(q.hi)) << k << " " << i;
        }
    }
}

// The pair and corner searches read a piece's kept bounds for its own: they
// are BezierBounds::of the piece, to the bit, and its coarse box is theirs.
// They are kept only with directions and where there is a span tree (the
// rational curve, whole or trimmed, and the segment). bezier_into writes
// piece(i) over whatever the piece held before (a higher degree, other ends).
TEST(CurveBeziersTest, KeptBoundsAndWrittenPiecesAreThoseOfThePieces) {
    const std::vector<CurveArg> curves = piece_cases();
    const std::vector<bool> keeps{true, false, true, false, true, true, false};
    for (const bool directions : {true, false}) {
        for (std::size_t k = 0; k < curves.size(); ++k) {
            const std::optional<CurveBeziers> p = CurveBeziers::of(curves[k], ParamDomain::of(curves[k]), directions);
            ASSERT_TRUE(p) << k;
            for (std::size_t i = 0; i < p->size(); ++i) {
                const Bezier q = p->bezier(i);
                Bezier out = raised_bezier(q, 5);
                out.lo = -7.0;
                out.hi = 9.0;
                p->bezier_into(i, out);
                ASSERT_EQ(out.degree, q.degree) << k << " " << i;
                ASSERT_EQ(bits(out.lo), bits(q.lo)) << k << " " << i;
                ASSERT_EQ(bits(out.hi), bits(q.hi)) << k << " " << i;
                for (std::size_t j = 0; j <= q.degree; ++j) {
                    for (std::size_t c = 0; c < 4; ++c) ASSERT_EQ(bits(out.h[j][c]), bits(q.h[j][c])) << k << " " << i;
                }
                const BezierBounds* kept = p->bezier_bounds(i);
                ASSERT_EQ(kept != nullptr, directions && keeps[k]) << k << " " << i;
                if (kept == nullptr) continue;
                ASSERT_EQ(bounds_bits(*kept), bounds_bits(BezierBounds::of(q))) << k << " " << i;
                const std::optional<BoundingBox3D> coarse = p->coarse_box(i);
                ASSERT_TRUE(coarse) << k << " " << i;
                EXPECT_EQ(points_bits({coarse->min, coarse->max}), points_bits({kept->box.min, kept->box.max}))
                    << k << " " << i;
            }
        }
    }
}

// The crossings search's tree (corners, no leg directions) has the extrema
// search's corners and boxes at every level, to the bit, and a curve without
// weights leaves its leg directions out: polylines and cubics with corners at
// knots and where the curve only changes speed, a large curve with a triple
// knot, a rational curve, and the cases of piece_cases.
TEST(CurveBeziersTest, CrossingsTreeHasTheExtremaTreesBoxesAndCorners) {
    std::vector<Point3D> wave;
    std::vector<double> flat(4, 0.0);
    const std::size_t n = CurveBeziers::LARGE_SPANS + 40;
    for (std::size_t i = 0; i < n; ++i) wave.push_back({static_cast<double>(i), std::sin(0.7 * i), -0.0});
    for (std::size_t i = 1; i + 3 < n; ++i) flat.insert(flat.end(), i == n / 2 ? 3 : 1, static_cast<double>(i));
    flat.resize(n + 4, static_cast<double>(n));
    std::vector<CurveArg> curves = piece_cases();
    curves.push_back(whole(bspline(1, {P(0, 0, 0), P(1, 1, 0), P(2, 0, 0), P(3, 0, 0)}, {0, 0, 0.3, 0.7, 1, 1})));
    curves.push_back(whole(bspline(1, {P(0, 0, 0), P(1, 0, 0), P(3, 0, 0)}, {0, 0, 1, 2, 2})));
    curves.push_back(
        whole(bspline(3, {P(0, 0, 0), P(1, 1, 0), P(2, 2, 0), P(3, 0, 0), P(4, 1, 0), P(5, 0, 0), P(6, 1, 0)},
                      {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1})));
    curves.push_back(whole(bspline(3, wave, flat)));
    for (std::size_t k = 0; k < curves.size(); ++k) {
        const std::optional<CurveBeziers> extrema = CurveBeziers::of(curves[k], ParamDomain::of(curves[k]), true);
        const std::optional<CurveBeziers> crossings = CurveBeziers::of(curves[k], ParamDomain::of(curves[k]), true,
                                                                       false);
        ASSERT_TRUE(extrema && crossings) << k;
        std::vector<std::uint64_t> want;
        std::vector<std::uint64_t> got;
        for (const double c : extrema->corners()) want.push_back(bits(c));
        for (const double c : crossings->corners()) got.push_back(bits(c));
        EXPECT_EQ(got, want) << k;
        ASSERT_EQ(crossings->levels().size(), extrema->levels().size()) << k;
        const BSplineCurve3D* spline = curves[k].curve().get_if<BSplineCurve3D>();
        const bool weightless = spline != nullptr && !spline->weights() &&
                                !std::holds_alternative<TrimmedCurve3D>(curves[k].variant());
        for (std::size_t level = 0; level < extrema->levels().size(); ++level) {
            const std::vector<CurveBeziers::Node>& x = extrema->levels()[level];
            const std::vector<CurveBeziers::Node>& y = crossings->levels()[level];
            ASSERT_EQ(y.size(), x.size()) << k;
            for (std::size_t i = 0; i < x.size(); ++i) {
                ASSERT_EQ(points_bits({y[i].box.min, y[i].box.max}), points_bits({x[i].box.min, x[i].box.max}))
                    << k << " " << level << " " << i;
                if (weightless) {
                    ASSERT_FALSE(y[i].legs) << k << " " << level << " " << i;
                }
            }
        }
    }
    EXPECT_EQ(CurveBeziers::of(curves.back(), ParamDomain::of(curves.back()), true, false)->corners(),
              (std::vector<double>{static_cast<double>(n / 2)}));
}

// A curve above the span tree threshold is searched and evaluated without
// one, and every crossing is counted.
TEST(CurveBeziersTest, LargeWaveAcrossALineCountsEveryCrossing) {
    const int n = static_cast<int>(CurveBeziers::LARGE_SPANS) + 1000;
    const CurveArg a = whole(sine_wave(n, 1.0, 0.9));
    const CurveArg b = whole(bspline(1, {P(-1, 0, 0), P(n + 1.0, 0, 0)}, {0, 0, 1, 1}));
    ASSERT_TRUE(large_spline(*a.curve().get_if<BSplineCurve3D>()));
    const int expected = y_sign_changes(a, 40 * n);
    const CurveCurveHits h = intersect_curve_curve(a, b, kTol);
    EXPECT_EQ(static_cast<int>(h.size()), expected);
    for (const CurveCurveHit& hit : h) EXPECT_LE(gap_at(a, hit.first, b, hit.second), kConf);
    EXPECT_FALSE(a.curve().get_if<BSplineCurve3D>()->has_span_tree());
    // The evaluator agrees with the curve.
    const CurveEvaluator e(a);
    for (int k = 0; k <= 50; ++k) {
        const double t = k / 50.0;
        EXPECT_LE(distance(e.point(t), a.eval_point(t)), 1e-15 * n);
        EXPECT_LE(magnitude(e.jet(t).first - a.eval_derivative(t, 1)), 1e-7 * magnitude(a.eval_derivative(t, 1)));
    }
}

}  // namespace
}  // namespace tavrilon::itest
