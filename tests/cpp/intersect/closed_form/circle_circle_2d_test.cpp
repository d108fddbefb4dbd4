// Two circles in the plane: every point lies on both circles, a scan of the
// second circle's distance around the first counts the crossings reported,
// scaling both circles by a power of two scales the result exactly (also
// where the squares would overflow), and NaN or negative tolerances act as 0.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string_view>
#include <vector>

#include "intersect/closed_form/circle_circle_2d.hpp"
#include "intersect_support.hpp"
#include "param_name.hpp"
#include "sample_source.hpp"

namespace tavrilon::itest {
namespace {

using testing_support::ParamName;
using testing_support::SampleSource;

using Points = intersection::Points<Point2D>;
using Tangent = intersection::Tangent<Point2D>;

Circle2D circle2(double cx, double cy, double r) { return Circle2D::make(cx, cy, r).value(); }

// Signed distance of p from the circle: negative inside, positive outside. hypot keeps the squares
// from overflowing at the large scales used below.
double gap(const Circle2D& c, Point2D p) { return std::hypot(p.x - c.center().x, p.y - c.center().y) - c.radius(); }
double apart(Point2D a, Point2D b) { return std::hypot(a.x - b.x, a.y - b.y); }
// The sine of the angle from the direction of a's centre to b's to the
// direction of p: positive where p lies to the left.
double left_of(const Circle2D& a, const Circle2D& b, Point2D p) {
    const Vector2D d = b.center() - a.center();
    const Vector2D w = p - a.center();
    // Both vectors are brought to unit length before the products, which would overflow for
    // circles near 1e250. The centres must differ and p must not be a's centre, or the division
    // gives NaN.
    const double nd = std::hypot(d.x, d.y);
    const double nw = std::hypot(w.x, w.y);
    return (d.x / nd) * (w.y / nw) - (d.y / nd) * (w.x / nw);
}

// With a first field of 0, touching or equal circles must be so without any slack.
const Tolerance kExact{0.0, 0.0, 1e-9};

// One table row. The kind is the text that kind_of gives for the result, and rows of kind empty or
// coincident leave the points out.
struct CircleCase {
    const char* name;
    Circle2D first;
    Circle2D second;
    Tolerance tol;
    std::string_view kind;
    std::vector<Point2D> points = {};  // the expected points, in order
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// case.
void PrintTo(const CircleCase& c, std::ostream* os) { *os << c.name; }

class CircleCircle2DCases : public ::testing::TestWithParam<CircleCase> {};

TEST_P(CircleCircle2DCases, KindAndPoints) {
    const CircleCase& c = GetParam();
    const CircleCircle2DIntersection r = intersect(c.first, c.second, c.tol);
    // The kind and the number of points are asserted, not just expected, so that the loop below
    // never reads past the end of either list.
    ASSERT_EQ(kind_of(r), c.kind);
    std::vector<Point2D> got;
    if (const auto* p = std::get_if<Points>(&r)) got = {p->first, p->second};
    if (const auto* p = std::get_if<Tangent>(&r)) got = {p->hit};
    ASSERT_EQ(got.size(), c.points.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const double size = std::fabs(c.points[i].x) + std::fabs(c.points[i].y) + c.first.radius();
        EXPECT_LE(apart(got[i], c.points[i]), 1e-15 * size) << "point " << i;
    }
}

// Half the distance between the crossings of two unit circles whose centres are 1 apart: sqrt(1 -
// 0.5²), about 0.866.
const double kH = std::sqrt(0.75);

// Points are listed with the one to the left of the way from the first centre to the second in
// front. In two_points_downward that way runs down the y axis, so left is positive x and (kH, 0.5)
// comes first. In touching_within_confusion the circles are 5e-8 apart and the hit lies in the
// middle of the gap, at 1 + 2.5e-8. The huge case has squares beyond the double range.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CircleCircle2DCases,
    ::testing::Values(
        CircleCase{"two_points", circle2(0, 0, 1), circle2(1, 0, 1), kTol, "points", {{0.5, kH}, {0.5, -kH}}},
        CircleCase{"two_points_downward", circle2(0, 1, 1), circle2(0, 0, 1), kTol, "points", {{kH, 0.5}, {-kH, 0.5}}},
        CircleCase{"outside_touching", circle2(0, 0, 1), circle2(2, 0, 1), kExact, "tangent", {{1, 0}}},
        CircleCase{"inside_touching", circle2(0, 0, 2), circle2(1, 0, 1), kExact, "tangent", {{2, 0}}},
        CircleCase{
            "touching_within_confusion", circle2(0, 0, 1), circle2(0, 2 + 5e-8, 1), kTol, "tangent", {{0, 1 + 2.5e-8}}},
        CircleCase{"apart", circle2(0, 0, 1), circle2(3, 0, 1), kTol, "empty"},
        CircleCase{"nested", circle2(0, 0, 3), circle2(1, 0, 1), kTol, "empty"},
        CircleCase{"concentric", circle2(1, 1, 3), circle2(1, 1, 1), kTol, "empty"},
        CircleCase{"same", circle2(1, 1, 3), circle2(1, 1, 3), kExact, "coincident"},
        CircleCase{"same_within_confusion", circle2(1, 1, 3), circle2(1 + 5e-8, 1, 3 - 5e-8), kTol, "coincident"},
        CircleCase{"point_circles_apart", circle2(0, 0, 0), circle2(1, 0, 0), kExact, "empty"},
        CircleCase{"huge",
                   circle2(0, 0, 1e300),
                   circle2(1e300, 0, 1e300),
                   kTol,
                   "points",
                   {{0.5e300, kH * 1e300}, {0.5e300, -kH * 1e300}}},
        CircleCase{"beside_the_largest",
                   circle2(-1e308, 0, 1e308),
                   circle2(0, 0, 1e308),
                   kTol,
                   "points",
                   {{-0.5e308, kH * 1e308}, {-0.5e308, -kH * 1e308}}},
        CircleCase{"tiny",
                   circle2(0, 0, 1e-150),
                   circle2(1e-150, 0, 1e-150),
                   kExact,
                   "points",
                   {{0.5e-150, kH * 1e-150}, {0.5e-150, -kH * 1e-150}}}),
    ParamName{});

struct Pair {
    Circle2D first;
    Circle2D second;
};
// Centres within 3 scales of each other, radii from 0.1 to 2 scales.
Pair random_pair(SampleSource& src, double scale) {
    // The first centre is drawn beforehand because the second is placed relative to it.
    const double x = src.uniform(-scale, scale);
    const double y = src.uniform(-scale, scale);
    return {
        circle2(x, y, src.uniform(0.1, 2.0) * scale),
        circle2(x + src.uniform(-3.0, 3.0) * scale, y + src.uniform(-3.0, 3.0) * scale, src.uniform(0.1, 2.0) * scale)};
}

TEST(CircleCircle2DOracle, PointsLieOnBothAndAScanCountsThem) {
    SampleSource src(52);
    for (const double scale : {1e-100, 1e-7, 1.0, 1e7, 1e100, 1e250}) {
        // The length tolerance grows with the circles, so each scale poses the same problem in
        // proportion.
        const Tolerance tol{1e-9 * scale, 1e-12, 1e-9};
        for (int i = 0; i < 300; ++i) {
            const auto [a, b] = random_pair(src, scale);
            const CircleCircle2DIntersection r = intersect(a, b, tol);
            const auto* two = std::get_if<Points>(&r);
            if (two != nullptr) {
                for (const Point2D p : {two->first, two->second}) {
                    // This bound is 10,000 times tighter than the tolerance passed in, so the
                    // points must be right up to rounding and not merely within tolerance.
                    EXPECT_LE(std::fabs(gap(a, p)), 1e-13 * scale) << "scale " << scale << " #" << i;
                    EXPECT_LE(std::fabs(gap(b, p)), 1e-13 * scale) << "scale " << scale << " #" << i;
                }
                // The first point must be the one further to the left, as in the table above.
                EXPECT_GE(left_of(a, b, two->first), left_of(a, b, two->second));
            }
            // The other circle's signed distance at 2048 points of the first;
            // the crossings bracketed by sign changes where both sides are clear
            // of the tolerance, and the margin a dip between samples can hide.
            const int n = 2048;
            // Samples are 2π / 2048, about 0.0031 radians, apart. Over such a step the arc rises
            // only about 1.2e-6 radii above its chord, well below this margin.
            const double margin = 1e-4 * a.radius();
            int changes = 0;
            double lowest = INFINITY;
            double highest = -INFINITY;
            // The scan starts at angle 0 and its last step ends at 2π, so the whole circle is
            // covered, including the stretch before the starting point.
            double prev = gap(b, a.eval_point(0.0));
            for (int k = 1; k <= n; ++k) {
                const double cur = gap(b, a.eval_point(kTwoPi * k / n));
                lowest = std::fmin(lowest, cur);
                highest = std::fmax(highest, cur);
                // A value of exactly 0 counts as outside, so a run of +, 0, - is one change and
                // not two.
                if ((prev < 0.0) != (cur < 0.0)) {
                    ++changes;
                    if (two != nullptr) {
                        const Point2D lo = a.eval_point(kTwoPi * (k - 1) / n);
                        const Point2D hi = a.eval_point(kTwoPi * k / n);
                        const double step = apart(lo, hi);
                        // For a point on the arc between the two samples, the distances to both
                        // add up to about the chord between them, at most 1.0000003 times it at
                        // the middle of the arc. A point elsewhere on the circle gives a larger
                        // sum.
                        const double near_first = apart(two->first, lo) + apart(two->first, hi);
                        const double near_second = apart(two->second, lo) + apart(two->second, hi);
                        EXPECT_LE(std::fmin(near_first, near_second), step * 1.0001)  // an arc bulges past its chord
                            << "no point in a bracket; scale " << scale << " #" << i;
                    }
                }
                prev = cur;
            }
            // The first circle is clearly outside the second all the way round, which includes
            // enclosing it, or clearly inside it. Neither leaves a common point.
            if (lowest > margin || highest < -margin) {
                EXPECT_EQ(kind_of(r), "empty") << "scale " << scale << " #" << i;
            } else if (changes == 2 && std::fmin(-lowest, highest) > margin) {
                // Two sign changes with clear depth on both sides are a real crossing, so a
                // tangent or empty result would be wrong.
                EXPECT_NE(two, nullptr) << "scale " << scale << " #" << i;
            }
            // The check in the other direction: each reported crossing must show up in the scan.
            // Points closer than 1% of the radius are left out, since a pair within one sample
            // step of 0.31% could go unseen.
            if (two != nullptr && apart(two->first, two->second) > 1e-2 * a.radius()) {
                EXPECT_EQ(changes, 2) << "scale " << scale << " #" << i;
            }
            // The same circles the other way round: the same points, in the
            // other order.
            const CircleCircle2DIntersection back = intersect(b, a, tol);
            // Asserted because std::get below throws if the reversed call gives another kind.
            ASSERT_EQ(back.index(), r.index());
            if (two != nullptr) {
                const Points& w = std::get<Points>(back);
                EXPECT_LE(apart(w.first, two->second), 1e-13 * scale);
                EXPECT_LE(apart(w.second, two->first), 1e-13 * scale);
            }
        }
    }
}

// A point scaled by 2^k.
Point2D scaled(Point2D p, int k) { return {std::ldexp(p.x, k), std::ldexp(p.y, k)}; }
// Centre and radius are all lengths and must scale together for the shape to stay the same. ldexp
// changes only the exponent, so nothing is rounded while the values stay in the normal range.
Circle2D scaled(const Circle2D& c, int k) {
    return circle2(std::ldexp(c.center().x, k), std::ldexp(c.center().y, k), std::ldexp(c.radius(), k));
}
// Results that are neither Points nor Tangent are returned unchanged.
CircleCircle2DIntersection scaled(const CircleCircle2DIntersection& r, int k) {
    if (const auto* p = std::get_if<Points>(&r)) return Points{scaled(p->first, k), scaled(p->second, k)};
    if (const auto* p = std::get_if<Tangent>(&r)) return Tangent{scaled(p->hit, k)};
    return r;
}

TEST(CircleCircle2DScale, APowerOfTwoScalesTheResultExactly) {
    SampleSource src(53);
    std::vector<Pair> pairs;
    for (int i = 0; i < 300; ++i) pairs.push_back(random_pair(src, 1.0));
    // Random pairs hardly ever land on the special kinds, so these add circles touching from
    // outside, touching from inside and lying on each other.
    pairs.push_back({circle2(0, 0, 1), circle2(2, 0, 1)});
    pairs.push_back({circle2(0, 0, 2), circle2(0, 1, 1)});
    pairs.push_back({circle2(1, 1, 1), circle2(1, 1, 1)});
    // 2^1000 takes the squares beyond the double range, 2^-400 far below 1,
    // 2^-700 below the normal range (where an unscaled gap reads as 0).
    for (const int k : {-700, -400, 400, 1000}) {
        for (const double conf : {0.0, 1e-9}) {
            const Tolerance base{conf, 1e-12, 1e-9};
            // The first field is a length and scales with the circles. The other two keep their
            // values.
            const Tolerance big{std::ldexp(conf, k), 1e-12, 1e-9};
            for (const Pair& p : pairs) {
                // The results are compared exactly, so any step whose rounding depends on the size
                // of the input shows up here.
                EXPECT_EQ(intersect(scaled(p.first, k), scaled(p.second, k), big),
                          scaled(intersect(p.first, p.second, base), k))
                    << "2^" << k;
            }
        }
    }
}

TEST(CircleCircle2DTolerance, NaNOrNegativeActsAsZero) {
    SampleSource src(54);
    std::vector<Pair> pairs;
    // Every second pair has circles of about 1e-7, where even a tiny length tolerance is large
    // beside the radii and could change the kind of result.
    for (int i = 0; i < 300; ++i) pairs.push_back(random_pair(src, i % 2 == 0 ? 1.0 : 1e-7));
    // Touching and equal circles sit right on the border between kinds, where a tolerance handled
    // in a different way would show. The last pair shares a centre but not a radius.
    pairs.push_back({circle2(0, 0, 1), circle2(2, 0, 1)});
    pairs.push_back({circle2(1, 1, 1), circle2(1, 1, 1)});
    pairs.push_back({circle2(1, 1, 1), circle2(1, 1, 2)});
    for (const Pair& p : pairs) {
        for (const ToleranceAsZero& t : kTolerancesAsZero) {
            // Each given tolerance must lead to the same result as its stated equivalent, so no
            // expected points are needed.
            EXPECT_EQ(intersect(p.first, p.second, t.given), intersect(p.first, p.second, t.acts_as));
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
