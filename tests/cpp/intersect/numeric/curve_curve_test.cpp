// Numeric curve–curve intersection: hits at the distance minima within
// confusion, crossings of B-splines found from both argument orders, the
// fixed pair crossing five times, and random pairs against dense sampling.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "curves/conversion.hpp"
#include "intersect/numeric/curve_curve.hpp"
#include "intersect/numeric/curve_curve_minima.hpp"
#include "math/newton_min_2d.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

std::vector<CurveCurveHit> hits(const CurveArg& a, const CurveArg& b, const Tolerance& tol = kTol) {
    return intersect_curve_curve(a, b, tol).hits();
}

// Every hit lies on both curves within confusion, its point is the first
// curve's, and the hits come ordered by the first parameter.
void expect_on_both(const CurveArg& a, const CurveArg& b, const std::vector<CurveCurveHit>& found,
                    const Tolerance& tol = kTol) {
    for (const CurveCurveHit& h : found) {
        EXPECT_TRUE(near(h.point, a.eval_point(h.first), 0.0));
        EXPECT_LE(distance(h.point, b.eval_point(h.second)), tol.confusion);
    }
    EXPECT_TRUE(
        std::is_sorted(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; }));
}

// The hits of b with a are those of a with b, parameters exchanged.
void expect_symmetric(const CurveArg& a, const CurveArg& b) {
    const std::vector<CurveCurveHit> ab = hits(a, b);
    std::vector<CurveCurveHit> ba = hits(b, a);
    ASSERT_EQ(ab.size(), ba.size());
    std::sort(ba.begin(), ba.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
    for (std::size_t i = 0; i < ab.size(); ++i) {
        EXPECT_NEAR(ab[i].first, ba[i].second, 1e-7);
        EXPECT_NEAR(ab[i].second, ba[i].first, 1e-7);
        EXPECT_LE(distance(ab[i].point, ba[i].point), kConf);
    }
}

// Crossings of two planar (z = 0) polylines sampled densely from the curves:
// the points where the chords cross.
std::vector<Point3D> polyline_crossings(const CurveArg& a, const CurveArg& b, int n) {
    const auto samples = [n](const CurveArg& c) {
        const auto [lo, hi] = c.bounds();
        std::vector<Point3D> p;
        for (int i = 0; i <= n; ++i) p.push_back(c.eval_point(i == n ? hi : lo + (hi - lo) * i / n));
        return p;
    };
    const std::vector<Point3D> pa = samples(a);
    const std::vector<Point3D> pb = samples(b);
    std::vector<Point3D> out;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const Vector3D r = pa[i + 1] - pa[i];
            const Vector3D s = pb[j + 1] - pb[j];
            const Vector3D w = pb[j] - pa[i];
            const double den = r.x * s.y - r.y * s.x;
            if (den == 0.0) continue;
            const double u = (w.x * s.y - w.y * s.x) / den;
            const double v = (w.x * r.y - w.y * r.x) / den;
            if (u >= 0.0 && u < 1.0 && v >= 0.0 && v < 1.0) out.push_back(pa[i] + u * r);
        }
    }
    return out;
}

// A planar cubic waving across the x axis.
BSplineCurve3D wave() {
    return bspline(3, {P(0, 1, 0), P(1, -1.5, 0), P(2, 1.5, 0), P(3, -1.5, 0), P(4, 1.5, 0), P(5, -1, 0)},
                   clamped_uniform(6, 3));
}

TEST(HitsAtMinimaTest, ConfusionBoundOrderAndMultiplicity) {
    const CurveArg a = whole(line(P(0, 0, 0), V(1, 0, 0)));
    const CurveArg b = whole(line(P(0, 0, 0), V(0, 1, 0)));
    const Tolerance tol;

    // At exactly confusion a minimum is a hit; just above it is not.
    std::vector<CurveCurveExtremum> m{{1.0, 2.0, tol.confusion}, {5.0, 6.0, std::nextafter(tol.confusion, 1.0)}};
    std::vector<CurveCurveHit> h = hits_at_minima(a, b, m, tol);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].first, 1.0);
    EXPECT_EQ(h[0].second, 2.0);
    EXPECT_EQ(h[0].multiplicity, 1u);
    EXPECT_TRUE(near(h[0].point, P(1, 0, 0), 0.0));

    // The minima come one per contact, ascending by distance; the hits are
    // ordered by the first parameter.
    m = {{3.0, 0.0, 0.0}, {-1.0, 0.0, 2e-8}, {3.0001, 0.0, 3e-8}};
    h = hits_at_minima(a, b, m, tol);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0].first, -1.0);
    EXPECT_EQ(h[1].first, 3.0);
    EXPECT_EQ(h[2].first, 3.0001);

    // Parallel tangents: a tangency; a zero tangent: a crossing.
    const CurveArg c = whole(line(P(0, 0, 0), V(1, 0, 0)));
    h = hits_at_minima(a, c, std::vector<CurveCurveExtremum>{{0.0, 0.0, 0.0}}, tol);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].multiplicity, 2u);
    const CurveArg cusp = whole(bspline(2, {P(-1, 0, 0), P(0, 0, 0), P(-1, 0, 0)}, {0, 0, 0, 1, 1, 1}));
    h = hits_at_minima(cusp, b, std::vector<CurveCurveExtremum>{{0.5, 0.0, 0.5}}, Tolerance{1.0, 1e-12, 1e-9});
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].multiplicity, 1u);
}

TEST(CurveCurveTest, TangentCirclesTouchOnceWithMultiplicityTwo) {
    const CurveArg a = whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0));
    const CurveArg b = whole(circle(P(2, 0, 0), V(0, 0, 1), 1.0));
    const std::vector<CurveCurveHit> h = hits(a, b);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].multiplicity, 2u);
    EXPECT_TRUE(near(h[0].point, P(1, 0, 0), 1e-7));
}

TEST(CurveCurveTest, OverlapsGiveOneHitAndFarCurvesNone) {
    const Circle3D c = circle(P(0, 0, 0), V(0, 0, 1), 2.0);
    std::vector<CurveCurveHit> h = hits(trimmed(c, 0.5, 2.0), trimmed(c, 1.0, 3.0));
    ASSERT_EQ(h.size(), 1u);
    expect_on_both(trimmed(c, 0.5, 2.0), trimmed(c, 1.0, 3.0), h);

    EXPECT_TRUE(hits(whole(c), whole(circle(P(0, 0, 1), V(0, 0, 1), 2.0))).empty());
    EXPECT_TRUE(hits(whole(line(P(0, 0, 0), V(1, 0, 0))), whole(line(P(0, 0, 1), V(0, 1, 0)))).empty());
    EXPECT_TRUE(hits(whole(wave()), whole(line(P(0, 0, 3), V(1, 0, 0)))).empty());
}

TEST(CurveCurveTest, LinesCrossingAndSkew) {
    const CurveArg a = whole(line(P(0, 0, 0), V(1, 1, 0)));
    const CurveArg b = whole(line(P(2, 0, 0), V(0, 1, 0)));
    const std::vector<CurveCurveHit> h = hits(a, b);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].multiplicity, 1u);
    expect_on_both(a, b, h);
}

TEST(CurveCurveTest, BSplineAndLineCrossFromBothOrders) {
    const CurveArg w = whole(wave());
    const CurveArg axis = whole(line(P(-1, 0, 0), V(1, 0, 0)));
    const std::size_t expected = polyline_crossings(w, trimmed(line(P(-1, 0, 0), V(1, 0, 0)), 0.0, 7.0), 400).size();
    ASSERT_EQ(expected, 5u);
    const std::vector<CurveCurveHit> h = hits(w, axis);
    EXPECT_EQ(h.size(), expected);
    expect_on_both(w, axis, h);
    expect_on_both(axis, w, hits(axis, w));
    expect_symmetric(w, axis);

    // The same with a segment, which goes the general way.
    const CurveArg seg = trimmed(line(P(-1, 0, 0), V(1, 0, 0)), 0.0, 7.0);
    EXPECT_EQ(hits(w, seg).size(), expected);
    expect_on_both(w, seg, hits(w, seg));
    expect_symmetric(w, seg);

    // An oblique line out of the plane meets the curve only where it pierces
    // the plane on the curve.
    const Point3D on = wave().eval_point(0.3);
    const CurveArg pierce = whole(line(on, V(0.2, 0.3, 1)));
    const std::vector<CurveCurveHit> p = hits(w, pierce);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NEAR(p[0].first, 0.3, 1e-7);
    expect_symmetric(w, pierce);
}

TEST(CurveCurveTest, FixedPairCrossesExactlyFiveTimesFromBothOrders) {
    const CurveArg a = whole(crossing_curve_a());
    const CurveArg b = whole(crossing_curve_b());
    const std::vector<CurveCurveHit> h = hits(a, b);
    ASSERT_EQ(h.size(), 5u);
    expect_on_both(a, b, h);
    // One crossing at the shared start.
    EXPECT_EQ(h[0].first, 0.0);
    EXPECT_EQ(h[0].second, 0.0);
    for (const CurveCurveHit& x : h) EXPECT_EQ(x.multiplicity, 1u);
    expect_on_both(b, a, hits(b, a));
    expect_symmetric(a, b);
}

TEST(CurveCurveTest, BSplinePairsCrossFromBothOrders) {
    const CurveArg w = whole(wave());
    const CurveArg other = whole(bspline(3, {P(-0.5, -0.3, 0), P(1.5, 2.5, 0), P(3.5, -2.5, 0), P(5.5, 0.3, 0)},
                                         clamped_uniform(4, 3), std::vector<double>{1.0, 0.7, 1.4, 1.0}));
    const std::vector<Point3D> chords = polyline_crossings(w, other, 500);
    ASSERT_GE(chords.size(), 3u) << chords.size();
    const std::vector<CurveCurveHit> h = hits(w, other);
    EXPECT_EQ(h.size(), chords.size());
    expect_on_both(w, other, h);
    expect_symmetric(w, other);
}

// The local minima of the distance between two curves over [0, 1]²: the
// local minima of a dense grid of distances, each polished by bounded Newton
// minimisation and kept when no point of a small ring around it is nearer.
std::vector<CurveCurveExtremum> dense_minima(const CurveArg& a, const CurveArg& b, int n) {
    std::vector<double> grid((n + 1) * (n + 1));
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) grid[i * (n + 1) + j] = gap_at(a, double(i) / n, b, double(j) / n);
    }
    const auto objective = [&](double s, double t) {
        const Point3D pa = a.eval_point(s);
        const Point3D pb = b.eval_point(t);
        const Vector3D da = a.eval_derivative(s, 1);
        const Vector3D db = b.eval_derivative(t, 1);
        const Vector3D d = pa - pb;
        const double x = -dot(da, db);
        return Jet2D{0.5 * squared_magnitude(d),
                     dot(da, d),
                     -dot(db, d),
                     squared_magnitude(da) + dot(a.eval_derivative(s, 2), d),
                     x,
                     x,
                     squared_magnitude(db) - dot(b.eval_derivative(t, 2), d)};
    };
    std::vector<CurveCurveExtremum> out;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            const double g = grid[i * (n + 1) + j];
            bool lowest = true;
            for (int di = -1; di <= 1; ++di) {
                for (int dj = -1; dj <= 1; ++dj) {
                    const int r = i + di;
                    const int c = j + dj;
                    if ((di || dj) && r >= 0 && r <= n && c >= 0 && c <= n && grid[r * (n + 1) + c] < g) lowest = false;
                }
            }
            if (!lowest) continue;
            const Point2D m = newton_min_2d(objective, {double(i) / n, double(j) / n},
                                            Bounds2D{Bounds1D{0.0, 1.0}, Bounds1D{0.0, 1.0}}, 100, 1e-14);
            const double d = gap_at(a, m.x, b, m.y);
            bool minimum = true;
            for (int k = 0; k < 16 && minimum; ++k) {
                const double s = std::clamp(m.x + 1e-3 * std::cos(k * kPi / 8), 0.0, 1.0);
                const double t = std::clamp(m.y + 1e-3 * std::sin(k * kPi / 8), 0.0, 1.0);
                if (gap_at(a, s, b, t) < d - 1e-12) minimum = false;
            }
            if (minimum) out.push_back({m.x, m.y, d});
        }
    }
    return out;
}

// Random cubic pairs, planar and spatial: every chord crossing of dense
// polylines lies next to a reported hit, and every local minimum that a dense
// distance grid leads to is reported.
TEST(CurveCurveTest, RandomPairsMissNothingThatDenseSamplingFinds) {
    Random rng(1812);
    int crossings = 0;
    int dense = 0;
    for (int k = 0; k < 30; ++k) {
        const bool flat = k % 3 != 2;
        const CurveArg a = whole(random_cubic(rng, 4 + k % 2, 2.0, flat));
        const CurveArg b = whole(random_cubic(rng, 4 + (k / 2) % 2, 2.0, flat));
        const std::vector<CurveCurveHit> h = hits(a, b);
        expect_on_both(a, b, h);
        if (flat) {
            for (const Point3D& x : polyline_crossings(a, b, 600)) {
                ++crossings;
                const bool found = std::any_of(h.begin(), h.end(),
                                               [&](const auto& y) { return distance(x, y.point) < 1e-3; });
                EXPECT_TRUE(found) << "pair " << k << " misses the crossing at " << x;
            }
        }

        const std::vector<CurveCurveExtremum> m = curve_curve_minima(a, b, kTol).minima();
        for (const CurveCurveExtremum& x : dense_minima(a, b, 200)) {
            ++dense;
            const bool found = std::any_of(m.begin(), m.end(), [&](const CurveCurveExtremum& e) {
                return std::abs(e.distance - x.distance) <= 1e-9 && std::abs(e.first_param - x.first_param) < 1e-5 &&
                       std::abs(e.second_param - x.second_param) < 1e-5;
            });
            EXPECT_TRUE(found) << "pair " << k << " misses the minimum (" << x.first_param << ", " << x.second_param
                               << ") at distance " << x.distance;
        }
    }
    EXPECT_GT(crossings, 20);
    EXPECT_GT(dense, 60);
}

// Crossings far closer together than a cell of a sample grid are all reported.
TEST(CurveBeziersTest, CloseCrossingsAreReportedSeparately) {
    for (const int n : {46, 215, 1000}) {
        const CurveArg a = whole(sine_wave(n, 0.5, 0.9));
        const CurveArg b = whole(
            bspline(3, {P(-1, 0, 0), P(n / 3.0, 0, 0), P(2 * n / 3.0, 0, 0), P(n + 1.0, 0, 0)}, clamped_uniform(4, 3)));
        EXPECT_EQ(static_cast<int>(intersect_curve_curve(a, b, kTol).size()), y_sign_changes(a, 40 * n)) << n;
    }
}

}  // namespace
}  // namespace tavrilon::itest
