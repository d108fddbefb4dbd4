// Whether a point of two curves, or of a curve against a fixed point, is a
// local minimum of their distance: inside the curves, at ends, at corners and
// at knots. Each case is a pair of closed-form pieces meeting at parameter 0
// (a side given by its own formula); its expected verdict is checked against
// sampling around the point at unit scale, then the test must give it at
// every scale, placement and confusion.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "math/one_sided_minimum.hpp"
#include "math/stationary_slack.hpp"
#include "param_name.hpp"
#include "values/curve_jet.hpp"

namespace tavrilon {
namespace {

constexpr double kPi = std::numbers::pi;

using Side = std::function<CurveJet(double)>;

// One parameter of a case: the formula below 0 and the one above (none at
// an end); a fixed point has neither.
struct Piece {
    std::optional<Side> below;
    std::optional<Side> above;
};

CurveJet jet(Vector3D p, Vector3D d1, Vector3D d2) { return {Point3D{p.x, p.y, p.z}, d1, d2}; }

// A straight stretch p + s·u.
Side straight(Vector3D p, Vector3D u) {
    return [=](double s) { return jet(p + s * u, u, {}); };
}
// The parabola p + s·u + s²·w (w = half its second derivative).
Side bent(Vector3D p, Vector3D u, Vector3D w) {
    return [=](double s) { return jet(p + s * u + (s * s) * w, u + (2.0 * s) * w, 2.0 * w); };
}
// A circle of radius r about c in z = 0, at angle a0 + s.
Side arc(Vector3D c, double r, double a0) {
    return [=](double s) {
        const double a = a0 + s;
        const Vector3D radial{std::cos(a), std::sin(a), 0.0};
        const Vector3D tangent{-std::sin(a), std::cos(a), 0.0};
        return jet(c + r * radial, r * tangent, -r * radial);
    };
}
Piece smooth(const Side& f) { return {f, f}; }
Piece from_zero(const Side& f) { return {std::nullopt, f}; }
Piece up_to_zero(const Side& f) { return {f, std::nullopt}; }
Piece fixed_point(Vector3D p) { return {std::nullopt, straight(p, {})}; }

struct Case {
    std::string name;
    Piece a;
    Piece b;
    bool b_fixed;
    bool minimum;
    // Whether sampling can tell (not a rise far below its curvature's reach).
    bool sampled = true;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

const Vector3D O{0, 0, 0};
const Vector3D X{1, 0, 0};
const Vector3D Y{0, 1, 0};
const Vector3D Z{0, 0, 1};

Case pair(std::string name, Piece a, Piece b, bool minimum, bool sampled = true) {
    return {std::move(name), std::move(a), std::move(b), false, minimum, sampled};
}
Case point(std::string name, Piece a, Vector3D p, bool minimum) {
    return {std::move(name), std::move(a), fixed_point(p), true, minimum, true};
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        pair("SkewLinesAtTheirCommonPerpendicular", smooth(straight(O, X)), smooth(straight(Z, Y)), true),
        // The x axis lifted to z = 1 over the unit circle's quarter point:
        // nearest along the line, farthest along the circle.
        pair("LineOverACircleQuarterPointIsASaddle", smooth(straight(Z, X)), smooth(arc(O, 1.0, kPi / 2)), false),
        pair("ArcEndFacingTheOtherCurve", from_zero(arc(O, 1.0, 0.0)), smooth(straight({3, 0, 0}, Y)), true),
        // The lower half circle's far end beside the line x = 3.
        pair("HalfCircleFarEndIsAMaximumAlongIt", from_zero(arc({0, 2, 0}, 1.0, kPi)), smooth(straight({3, 2, 0}, Y)),
             false),
        // The upper half circle's ends beside the y axis: the distance falls
        // along the circle and rises along the line.
        pair("HalfCircleEndBesideALineIsASaddle", from_zero(arc(O, 1.0, 0.0)), smooth(straight(O, Y)), false),
        pair("HalfCircleOtherEndBesideALineIsASaddle", up_to_zero(arc(O, 1.0, kPi)), smooth(straight(O, Y)), false),
        // The same end with the line's point a hair off the foot: the slope
        // along the circle shows only that offset, which the valley of the
        // line takes away.
        pair("SaddleEndWithItsFootOffByAHair", from_zero(arc(O, 1.0, 0.0)), smooth(straight({0, -1e-8, 0}, Y)), false),
        pair("SegmentEndLeavingThePoint", from_zero(straight(O, X)), smooth(straight({-1, 1, 0}, Z)), true),
        pair("SegmentEndRunningTowardsThePoint", from_zero(straight(O, X)), smooth(straight({1, 1, 0}, Z)), false),
        pair("CrossingAtAnEnd", from_zero(straight(O, X)), smooth(straight(O, Y)), true),
        // Two segment ends, each leaving the other.
        pair("TwoEndsLeavingEachOther", from_zero(straight(O, X)), up_to_zero(straight({-1, 1, 0}, {0, -1, 1})), true),
        // y = |s| − 5s² with its corner under (0, −1): the distance rises
        // both ways at first order, however the arms bend.
        pair("CornerRisingBothWays", {bent(O, {1, -1, 0}, {0, -5, 0}), bent(O, {1, 1, 0}, {0, -5, 0})},
             smooth(straight({0, -1, 0}, Z)), true),
        // y = |s| with (1, −1) on the normal of its right arm at the corner.
        pair("CornerFlatOnOneSide", {straight(O, {1, -1, 0}), straight(O, {1, 1, 0})}, smooth(straight({1, -1, 0}, Z)),
             true),
        pair("CornerFallingOnOneSide", {straight(O, {1, -1, 0}), straight(O, {1, 1, 0})},
             smooth(straight({2, -1, 0}, Z)), false),
        // A knot where the curve is tangent-continuous but bends towards the
        // other curve on one side only.
        pair("KnotBendingTowardsTheOtherOnOneSide", {bent(O, X, {0, -1, 0}), bent(O, X, {0, 1, 0})},
             smooth(straight({0, -1, 0}, Z)), false),
        pair("KnotBendingAwayBothWays", {bent(O, X, {0, 0.25, 0}), bent(O, X, {0, 1, 0})},
             smooth(straight({0, -1, 0}, Z)), true),
        // The end of the x axis inside the circle of radius 2 about
        // (1e-6, 1): the distance to the circle rises for a stretch of about
        // 1e-6, then falls. A minimum, too small for the sampling to tell.
        pair("EndRisingBrieflyBeforeTheValleyFalls", from_zero(straight(O, X)),
             smooth(arc({1e-6, 1, 0}, 2.0, -kPi / 2 - std::atan(1e-6))), true, false),
        // Along a flat valley (the curves nearly parallel) the margin's
        // licence does not hold: the line below the x axis rises towards it
        // by 5e-7 per unit, a slope within the margin at distance 1 that
        // falls on along the valley; parallel, it is a family.
        pair("RunSlopingAlongAFlatValley", smooth(straight(O, X)), smooth(straight({5e-7, -1, 0}, {1, 5e-7, 0})),
             false),
        pair("RunParallelToALine", smooth(straight(O, X)), smooth(straight({0, -1, 0}, X)), true),
        // A corner whose side along the valley slopes down from it, and one
        // whose side along the valley rises into it.
        pair("CornerWithItsRunSlopingAway", {straight(O, {3, -2, 0}), straight(O, X)},
             smooth(straight({5e-7, -1, 0}, {1, 5e-7, 0})), false),
        pair("CornerAtTheFootOfItsRun", {straight(O, X), straight(O, {3, 2, 0})},
             smooth(straight({5e-7, -1, 0}, {1, 5e-7, 0})), true),
        // Against a fixed point (B-spline point extrema).
        point("CircleNearestPointToAPoint", smooth(arc(O, 1.0, 0.0)), {3, 0, 0}, true),
        point("CircleFarthestPointFromAPoint", smooth(arc(O, 1.0, kPi)), {3, 0, 0}, false),
        point("CornerUnderAPoint", {straight(O, {1, -1, 0}), straight(O, {1, 1, 0})}, {0, 1, 0}, false),
        point("CornerAboveAPoint", {straight(O, {1, -1, 0}), straight(O, {1, 1, 0})}, {0, -1, 0}, true),
        point("KnotBendingTowardsAPointOnOneSide", {bent(O, X, {0, -1, 0}), bent(O, X, {0, 1, 0})}, {0, -1, 0}, false),
    };
    return all;
}

// The case moved: every point scaled by k and moved by `offset`, every
// derivative scaled by k (the parameters stay).
struct Placed {
    double k;
    Vector3D offset;
    CurveJet at(const Side& side, double s) const {
        const CurveJet j = side(s);
        return {Point3D{k * j.point.x + offset.x, k * j.point.y + offset.y, k * j.point.z + offset.z}, k * j.first,
                k * j.second};
    }
    // The derivatives of each side of a piece at 0 (none past an end).
    struct Held {
        SideDerivatives below;
        SideDerivatives above;
        const Piece& piece;
        ParamSides view() const {
            if (!piece.below && !piece.above) return ParamSides::fixed();
            return ParamSides::two_sided(piece.below ? &below : nullptr, piece.above ? &above : nullptr);
        }
    };
    Held sides(const Piece& piece) const {
        const auto side = [&](const std::optional<Side>& f) {
            if (!f) return SideDerivatives{};
            const CurveJet j = at(*f, 0.0);
            return side_derivatives(j.first, j.second);
        };
        return {side(piece.below), side(piece.above), piece};
    }
    Point3D point(const Piece& piece) const { return at(piece.above ? *piece.above : *piece.below, 0.0).point; }
};

SideVerdict verdict(const Case& c, const Placed& placed, double confusion) {
    const Point3D pa = placed.point(c.a);
    const Point3D pb = c.b_fixed ? placed.at(*c.b.above, 0.0).point : placed.point(c.b);
    const Vector3D d = pa - pb;
    const SlopeSlack slack = slope_slack(confusion, std::max(reach_of(pa), reach_of(pb)), magnitude(d));
    const Placed::Held ha = placed.sides(c.a);
    const Placed::Held hb = placed.sides(c.b);
    return one_sided_minimum(ha.view(), c.b_fixed ? ParamSides::fixed() : hb.view(), d, slack, slack);
}

// Whether the distance stays at least its value at (0, 0) around it, on the
// sides each parameter has: sampled on rings of a small radius.
bool sampled_minimum(const Case& c) {
    const auto point_of = [](const Piece& p, double s) -> std::optional<Point3D> {
        if (s < 0.0) return p.below ? std::optional((*p.below)(s).point) : std::nullopt;
        if (s > 0.0) return p.above ? std::optional((*p.above)(s).point) : std::nullopt;
        return (p.above ? *p.above : *p.below)(0.0).point;
    };
    const double d0 = distance(*point_of(c.a, 0.0), *point_of(c.b, 0.0));
    for (const double r : {1e-3, 1e-4}) {
        for (int i = 0; i < 720; ++i) {
            const double angle = 2.0 * kPi * i / 720.0;
            const double s = r * std::cos(angle);
            const double t = c.b_fixed ? 0.0 : r * std::sin(angle);
            const std::optional<Point3D> pa = point_of(c.a, s);
            const std::optional<Point3D> pb = point_of(c.b, t);
            if (!pa || !pb) continue;
            if (distance(*pa, *pb) < d0 - 1e-13) return false;
        }
    }
    return true;
}

class OneSidedMinimum : public ::testing::TestWithParam<Case> {};

TEST_P(OneSidedMinimum, TheExpectedVerdictIsWhatSamplingShows) {
    const Case& c = GetParam();
    if (!c.sampled) GTEST_SKIP() << "a rise too short for sampling";
    EXPECT_EQ(sampled_minimum(c), c.minimum);
}

TEST_P(OneSidedMinimum, AtEveryScalePlacementAndConfusion) {
    const Case& c = GetParam();
    for (const double k : {1e-6, 1e-3, 1.0, 1e3, 1e8}) {
        for (const Vector3D offset : {Vector3D{0, 0, 0}, Vector3D{5e5 * k, 5e6 * k, 100.0 * k}}) {
            for (const double relative : {1e-7, 1e-5, 1e-3, 1e-2}) {
                const SideVerdict v = verdict(c, Placed{k, offset}, relative * k);
                EXPECT_EQ(v.minimum, c.minimum)
                    << "scale " << k << " offset " << offset.x << " confusion " << relative * k;
                if (c.minimum) {
                    EXPECT_TRUE(v.first_order);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OneSidedMinimum, ::testing::ValuesIn(cases()), testing_support::ParamName{});

// A smooth point is flat within the margin or falls on one side; the
// Hessian decides between a minimum and a saddle and tells whether the
// minimum is isolated (curves that run together along a direction are not).
TEST(OneSidedMinimumTest, SmoothPointsFlatWithinTheMarginOrFalling) {
    const SideDerivatives ax = side_derivatives({1, 0, 0}, {});
    const SideDerivatives by = side_derivatives({0, 1, 0}, {});
    const ParamSides a = ParamSides::smooth_at(ax, true, true);
    const ParamSides b = ParamSides::smooth_at(by, true, true);
    // The common perpendicular of skew lines; its foot off along a by less
    // than the margin, and by more.
    EXPECT_TRUE(one_sided_minimum(a, b, {0, 0, -1}, even_slack(1e-6), even_slack(1e-6)).isolated);
    EXPECT_TRUE(one_sided_minimum(a, b, {1e-7, 0, -1}, even_slack(1e-6), even_slack(1e-6)).minimum);
    const SideVerdict off = one_sided_minimum(a, b, {1e-5, 0, -1}, even_slack(1e-6), even_slack(1e-6));
    EXPECT_FALSE(off.first_order);
    EXPECT_FALSE(off.minimum);
    // Parallel lines one apart: a minimum that is not isolated.
    const ParamSides parallel = ParamSides::smooth_at(ax, true, true);
    const SideVerdict flat = one_sided_minimum(a, parallel, {0, 0, -1}, even_slack(1e-6), even_slack(1e-6));
    EXPECT_TRUE(flat.minimum);
    EXPECT_FALSE(flat.isolated);
    // Clearly convex whatever the slopes: the skew lines, not the parallel ones.
    EXPECT_TRUE(clearly_convex(ax, by, {1, 1, -1}));
    EXPECT_FALSE(clearly_convex(ax, ax, {0, 0, -1}));
}

// Without the second order (the crossings search and the resolved test) a
// flat side passes, a falling one does not.
TEST(OneSidedMinimumTest, FirstOrderOnly) {
    const SideDerivatives from_end = side_derivatives({0, 1, 0}, {-1, 0, 0});
    const SideDerivatives along = side_derivatives({0, 1, 0}, {});
    const ParamSides circle_end = ParamSides::two_sided(nullptr, &from_end);
    const ParamSides line = ParamSides::smooth_at(along, true, true);
    EXPECT_TRUE(one_sided_minimum(circle_end, line, {1, 0, 0}, even_slack(1e-7), even_slack(1e-7), false).minimum);
    EXPECT_FALSE(one_sided_minimum(circle_end, line, {1, 0, 0}, even_slack(1e-7), even_slack(1e-7)).minimum);
    EXPECT_FALSE(one_sided_minimum(circle_end, line, {1, 1, 0}, even_slack(1e-7), even_slack(1e-7), false).minimum);
}

// The slacks: what doubles resolve never beyond the margin, both never
// beyond confusion, both growing with the scale and the reach.
TEST(SlopeSlackTest, ResolutionWithinTheMarginWithinConfusion) {
    for (const double k : {1e-6, 1.0, 1e8}) {
        for (const double reach : {0.0, 1.0, 5e6}) {
            for (const double d : {0.0, 1e-9, 1.0}) {
                for (const double relative : {1e-7, 1e-2}) {
                    const SlopeSlack s = slope_slack(relative * k, reach * k, d * k);
                    EXPECT_LE(s.resolution, s.margin);
                    EXPECT_LE(s.margin, relative * k);
                    EXPECT_GE(s.resolution, 0.0);
                }
            }
        }
    }
    EXPECT_EQ(slope_slack(1.0, 0.0, 1.0).margin, STATIONARY);
    EXPECT_EQ(slope_slack(1.0, 1.0, 0.0).resolution, rounding_of(1.0, 0.0));
    EXPECT_EQ(slope_slack(1e-20, 1.0, 1.0).resolution, 1e-20);
}

}  // namespace
}  // namespace tavrilon
