/*
 * Checks the bounds that decide how finely a Bezier piece is cut into chords: how far the chord
 * strays from the piece and how fast the tangent turns. Pieces are built from points and optional
 * weights, a Context from the criteria, the degree and whether the piece is rational. Small cases
 * with hand-worked results come first, then splitting and restriction, and finally random pieces
 * whose sampled distance and turning rate must stay under the bounds.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "bspline/de_casteljau.hpp"
#include "bspline/span_bezier.hpp"
#include "discretization/bezier_bounds.hpp"
#include "values/angles.hpp"
#include "values/vector.hpp"

namespace tavrilon {
namespace {

using discretization::angle_of_turning;
using discretization::chord_segments;
using discretization::Context;
using discretization::piece_bounds;
using discretization::piece_turning;

DiscretizationCriteria criteria(double chord, std::optional<double> angle = std::nullopt) {
    return *DiscretizationCriteria::make(chord, angle);
}

Bezier piece(const std::vector<Point3D>& points, const std::vector<double>& weights = {}) {
    Bezier b{};
    b.lo = 0.0;
    b.hi = 1.0;
    b.degree = points.size() - 1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double w = weights.empty() ? 1.0 : weights[i];
        b.h[i] = {w * points[i].x, w * points[i].y, w * points[i].z, w};
    }
    return b;
}

// The point of a piece at local fraction u by de Casteljau.
Point3D point_at(const Bezier& b, double u) {
    std::array<HomogeneousPoint, BEZIER_CAPACITY> q = b.h;
    return de_casteljau::cartesian(de_casteljau::value(q, b.degree, u));
}

TEST(Bezier, DegreeOneIsStraightUnlessItsPointsCoincide) {
    const Context plain = Context::make(criteria(1e-9, 0.01), 1, false);
    const auto line = piece({{0, 0, 0}, {3, 1, 0}});
    const auto b = piece_bounds(line, false, plain);
    EXPECT_EQ(b.chord, 0.0);
    EXPECT_EQ(b.count, 1u);
    EXPECT_EQ(b.turning, 0.0);
    EXPECT_TRUE(b.bounded);
    // Coincident points leave no tangent direction, so the turning is nullopt and not zero.
    const auto dot_piece = piece({{1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(piece_turning(dot_piece, false, plain), std::nullopt);
    EXPECT_FALSE(piece_bounds(dot_piece, false, plain).bounded);
    const Context rational = Context::make(criteria(1e-9, 0.01), 1, true);
    EXPECT_EQ(piece_turning(piece({{0, 0, 0}, {3, 1, 0}}, {1.0, 4.0}), true, rational), 0.0);
}

// The second derivative is (0, -4, 0), and 4 / 8 gives the chord bound 0.5. Three segments are
// needed: 0.5 / 4 = 0.125 is above 0.1, while 0.5 / 9 is about 0.056.
TEST(Bezier, QuadraticChordBoundAndCount) {
    const auto q = piece({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    const auto b = piece_bounds(q, false, Context::make(criteria(0.1), 2, false));
    EXPECT_EQ(b.chord, 0.5);
    EXPECT_EQ(b.count, 3u);
    EXPECT_EQ(chord_segments(0.5, 0.1), 3u);
    EXPECT_EQ(chord_segments(0.0, 0.1), 1u);
}

TEST(Bezier, CollinearIncreasingPointsDoNotTurn) {
    const auto q = piece({{0, 0, 0}, {1, 1, 1}, {1.5, 1.5, 1.5}, {4, 4, 4}});
    EXPECT_EQ(piece_turning(q, false, Context::make(criteria(0.1), 3, false)), 0.0);
}

// At exactly π/2 the angle is half the turning, and one step above it is the turning itself. The
// value 4.0, which is over π, and NaN both give PI.
TEST(Bezier, AngleOfTurning) {
    EXPECT_EQ(angle_of_turning(HALF_PI), 0.7853981633974483);
    const double above = std::nextafter(HALF_PI, 4.0);
    EXPECT_EQ(angle_of_turning(above), above);
    EXPECT_EQ(angle_of_turning(4.0), PI);
    EXPECT_EQ(angle_of_turning(NAN), PI);
    EXPECT_EQ(discretization::angle_of_full_turning(0.3), 0.3);
    EXPECT_EQ(discretization::angle_of_full_turning(NAN), PI);
}

TEST(Bezier, SplitAndRestrictKeepTheCurve) {
    const auto q = piece({{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 2}}, {1.0, 2.0, 0.5, 1.5});
    Bezier left;
    Bezier right;
    q.halve(left, right);
    EXPECT_EQ(left.hi, 0.5);
    EXPECT_EQ(right.lo, 0.5);
    const auto close = [](Point3D a, Point3D b) { return magnitude(a - b) < 1e-14; };
    EXPECT_TRUE(close(point_at(left, 0.0), point_at(q, 0.0)));
    EXPECT_TRUE(close(point_at(left, 1.0), point_at(q, 0.5)));
    EXPECT_TRUE(close(point_at(right, 0.0), point_at(q, 0.5)));
    EXPECT_TRUE(close(point_at(right, 1.0), point_at(q, 1.0)));
    const Bezier same = q.restricted(0.0, 1.0);
    for (std::size_t i = 0; i <= q.degree; ++i) EXPECT_EQ(same.h[i], q.h[i]);
    const Bezier mid = q.restricted(0.25, 0.75);
    EXPECT_EQ(mid.lo, 0.25);
    EXPECT_EQ(mid.hi, 0.75);
    // Local u = 0.3 of the middle half is 0.25 + 0.15 = 0.4 of the whole.
    for (double u : {0.0, 0.3, 1.0}) EXPECT_TRUE(close(point_at(mid, u), point_at(q, 0.25 + 0.5 * u)));
}

// The chord bound of a piece holds over each of n equal steps as chord / n²,
// and the turning bound holds for the tangent's turning rate, on a range of
// rational and non-rational pieces of several degrees.
TEST(Bezier, BoundsHoldBySampling) {
    std::uint64_t state = 12345;
    const auto next = [&]() {
        // Unsigned overflow wraps, and the top 53 bits scaled by 2^-53 give a double in [0, 1).
        // The fixed start makes each run the same.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * 0x1p-53;
    };
    for (int trial = 0; trial < 300; ++trial) {
        // Degrees run from 1 to 7 and every second trial is rational; 2 and 7 share no factor, so
        // each degree meets both kinds.
        const std::size_t m = 1 + trial % 7;
        const bool rational = trial % 2 == 1;
        std::vector<Point3D> pts;
        std::vector<double> ws;
        for (std::size_t i = 0; i <= m; ++i) {
            pts.push_back({10 * next() - 5, 10 * next() - 5, 10 * next() - 5});
            ws.push_back(0.3 + 2.7 * next());
        }
        const auto q = piece(pts, rational ? ws : std::vector<double>{});
        const Context context = Context::make(criteria(1e-3, 0.5), m, rational);
        const auto b = piece_bounds(q, rational, context);
        const auto turning = piece_turning(q, rational, context);
        for (std::uint64_t n : {1, 2, 5}) {
            const double step = 1.0 / static_cast<double>(n);
            for (std::uint64_t k = 0; k < n; ++k) {
                const Point3D a = point_at(q, k * step);
                const Point3D c = point_at(q, (k + 1) * step);
                const Vector3D ab = c - a;
                for (int j = 0; j <= 40; ++j) {
                    const Point3D p = point_at(q, (k + j / 40.0) * step);
                    // Clamping measures the distance to the segment, not to the line through it.
                    const double t = std::fmax(0.0, std::fmin(1.0, dot(p - a, ab) / dot(ab, ab)));
                    const double dist = magnitude(p - (a + t * ab));
                    EXPECT_LE(dist, b.chord / (n * n) * (1 + 1e-9) + 1e-12) << trial;
                }
            }
        }
        if (!turning) continue;
        // Turning rate |C' × C''| / |C'|² by central differences on the piece.
        for (int j = 1; j < 200; ++j) {
            const double u = j / 200.0;
            // Dividing by e² = 1e-10 magnifies the rounding of the points, which the slack of 1e-4
            // below allows for. Samples stay at least 0.005 from the ends, so u ± e is inside the
            // piece.
            const double e = 1e-5;
            const Vector3D d1 = (point_at(q, u + e) - point_at(q, u - e)) * (1.0 / (2 * e));
            const Vector3D d2 = ((point_at(q, u + e) - point_at(q, u)) - (point_at(q, u) - point_at(q, u - e))) *
                                (1.0 / (e * e));
            const double rate = magnitude(cross(d1, d2)) / dot(d1, d1);
            EXPECT_LE(rate, *turning * (1 + 1e-4) + 1e-4) << trial << " at " << u;
        }
    }
}

}  // namespace
}  // namespace tavrilon
