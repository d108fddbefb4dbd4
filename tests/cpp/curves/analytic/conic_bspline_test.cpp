// The planar conic nets: arc counts, knots, multiplicities, weights, the
// closing copy and the periodic form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "curves/analytic/conic_bspline.hpp"

namespace tavrilon {
namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// The cosine of half a quarter turn, which is the weight of the middle pole of a 90 degree
// rational arc.
constexpr double kQuarterWeight = 0.7071067811865476;

TEST(ConicNets, QuarterArc) {
    // One quadratic arc needs three poles and triple end knots. The middle pole is where the end
    // tangents x = 1 and y = 1 meet, so it lies off the circle.
    const PlaneNet net = circle_arc(0.0, kHalfPi);
    EXPECT_EQ(net.knots, (std::vector<double>{0.0, kHalfPi}));
    EXPECT_EQ(net.multiplicities, (std::vector<std::uint32_t>{3, 3}));
    ASSERT_TRUE(net.weights.has_value());
    EXPECT_EQ(*net.weights, (std::vector<double>{1.0, kQuarterWeight, 1.0}));
    EXPECT_NEAR(net.poles[1].x, 1.0, 1e-15);
    EXPECT_NEAR(net.poles[1].y, 1.0, 1e-15);
    EXPECT_EQ(net.degree, 2u);
    EXPECT_FALSE(net.periodic);
}

TEST(ConicNets, ArcCountsAndLastKnot) {
    // A half turn takes two arcs that share a pole, hence the double inner knot. A full turn takes
    // four, giving 4 + 1 knots and 2 * 4 + 1 poles.
    const PlaneNet half = circle_arc(0.0, kPi);
    EXPECT_EQ(half.knots, (std::vector<double>{0.0, kHalfPi, kPi}));
    EXPECT_EQ(half.multiplicities, (std::vector<std::uint32_t>{3, 2, 3}));
    const PlaneNet turn = circle_arc(0.3, 0.3 + kTwoPi);
    EXPECT_EQ(turn.knots.size(), 5u);
    EXPECT_EQ(turn.poles.size(), 9u);
    // The end knot must equal the given end exactly, with no rounding from a recomputation out of
    // the span.
    EXPECT_EQ(turn.knots.back(), 0.3 + kTwoPi);
    // interior knots: (i / n) span + first
    const double span = (0.3 + kTwoPi) - 0.3;
    // The comparison is exact, so the order of operations matters: regrouping the formula could
    // change the last bit.
    EXPECT_EQ(turn.knots[1], (1.0 / 4.0) * span + 0.3);
    EXPECT_EQ(turn.knots[3], (3.0 / 4.0) * span + 0.3);
    // A relative excess of 5e-10 over a quarter turn is absorbed into one arc, while 2e-9 already
    // forces a second, so rounding in the span does not split an arc.
    EXPECT_EQ(circle_arc(0.0, kHalfPi * 1.0000000005).knots.size(), 2u);
    EXPECT_EQ(circle_arc(0.0, kHalfPi * 1.000000002).knots.size(), 3u);
    // degenerate spans give one arc
    EXPECT_EQ(circle_arc(1.0, 0.5).knots.size(), 2u);
    EXPECT_EQ(circle_arc(0.0, std::numeric_limits<double>::quiet_NaN()).knots.size(), 2u);
}

TEST(ConicNets, ArcsPassThroughTheCircleAtKnots) {
    const PlaneNet net = circle_arc(-2.0, 3.5);
    // Even-numbered poles are the arc ends, which lie on the curve with weight 1; odd ones are the
    // tangent intersections. The span of 5.5 gives four arcs.
    for (std::size_t i = 0; i < net.knots.size(); ++i) {
        EXPECT_EQ(net.poles[2 * i].x, std::cos(net.knots[i]));
        EXPECT_EQ(net.poles[2 * i].y, std::sin(net.knots[i]));
        EXPECT_EQ((*net.weights)[2 * i], 1.0);
    }
}

TEST(ConicNets, FullCircle) {
    const PlaneNet& net = unit_circle();
    // The periodic net leaves out the ninth pole, which would repeat the first, and its end knots
    // are double instead of triple.
    EXPECT_EQ(net.poles.size(), 8u);
    EXPECT_EQ(net.weights->size(), 8u);
    EXPECT_EQ(net.knots, (std::vector<double>{0.0, kHalfPi, kPi, (3.0 / 4.0) * kTwoPi, kTwoPi}));
    EXPECT_EQ(net.multiplicities, (std::vector<std::uint32_t>{2, 2, 2, 2, 2}));
    EXPECT_TRUE(net.periodic);
    EXPECT_EQ(net.poles[0].x, 1.0);
    EXPECT_EQ(net.poles[0].y, 0.0);
    // This is the cosine of the double nearest to half pi; the pole keeps that residue and is not
    // snapped to zero.
    EXPECT_EQ(net.poles[2].x, 6.123233995736766e-17);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ((*net.weights)[i], i % 2 == 0 ? 1.0 : kQuarterWeight);
}

TEST(ConicNets, ClosingAndPeriodicForm) {
    PlaneNet net = circle_arc(0.25, 0.25 + kTwoPi);
    const Point2D first = net.poles.front();
    // Sine and cosine one turn later may differ in the last bits, so the last pole is overwritten
    // with the first. Only then can make_periodic drop it as a true duplicate, along with its
    // weight and one multiplicity at each end.
    close_net(net);
    EXPECT_TRUE(net.poles.back() == first);
    EXPECT_EQ(net.multiplicities.front(), 3u);
    make_periodic(net);
    EXPECT_EQ(net.poles.size(), 8u);
    EXPECT_EQ(net.weights->size(), 8u);
    EXPECT_EQ(net.multiplicities.front(), 2u);
    EXPECT_EQ(net.multiplicities.back(), 2u);
    EXPECT_TRUE(net.periodic);
    EXPECT_EQ(net.knots.front(), 0.25);
}

TEST(ConicNets, ParabolaAndHyperbola) {
    // With focal length 1 the point at t is (t² / 4, t), so the ends are (1, -2) and (1, 2). Their
    // tangents meet at (-2 * 2 / 4, 0) = (-1, 0). A parabola is polynomial, so no weights are
    // stored.
    const PlaneNet p = parabola_arc(1.0, -2.0, 2.0);
    ASSERT_EQ(p.poles.size(), 3u);
    EXPECT_TRUE(p.poles[0] == (Point2D{1.0, -2.0}));
    EXPECT_TRUE(p.poles[1] == (Point2D{-1.0, 0.0}));
    EXPECT_TRUE(p.poles[2] == (Point2D{1.0, 2.0}));
    EXPECT_FALSE(p.weights.has_value());
    EXPECT_EQ(p.multiplicities, (std::vector<std::uint32_t>{3, 3}));

    const PlaneNet h = hyperbola_arc(-1.0, 1.0);
    // The middle weight is cosh of half the span, here cosh(1), and the end tangents of the unit
    // hyperbola meet on the x axis at 1 / cosh(1).
    EXPECT_EQ((*h.weights)[1], 1.5430806348152437);
    EXPECT_EQ(h.poles[1].x, 1.0 / std::cosh(1.0));
    EXPECT_EQ(h.poles[1].y, 0.0);
    EXPECT_EQ(h.knots, (std::vector<double>{-1.0, 1.0}));
}

// Joined arcs: one arc per pair of breaks, sharing the pole at each inner
// break (double knots there), each arc's poles and weights those of the arc
// alone.
TEST(ConicNets, JoinedParabolaAndHyperbolaArcs) {
    const std::vector<double> breaks{-3.0, -0.5, 0.0, 1.25, 4.0};
    for (const bool hyperbola : {false, true}) {
        const PlaneNet net = hyperbola ? hyperbola_arcs(breaks) : parabola_arcs(0.7, breaks);
        EXPECT_EQ(net.knots, breaks);
        EXPECT_EQ(net.multiplicities, (std::vector<std::uint32_t>{3, 2, 2, 2, 3}));
        ASSERT_EQ(net.poles.size(), 9u);
        EXPECT_EQ(net.weights.has_value(), hyperbola);
        for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
            const PlaneNet arc = hyperbola ? hyperbola_arc(breaks[i], breaks[i + 1])
                                           : parabola_arc(0.7, breaks[i], breaks[i + 1]);
            for (std::size_t k = 0; k < 3; ++k) {
                // Arc i starts at pole 2i, so an inner pole is compared twice, as the end of one
                // arc and the start of the next; both must match exactly.
                EXPECT_TRUE(net.poles[2 * i + k] == arc.poles[k]) << i << " " << k;
                if (hyperbola) {
                    EXPECT_EQ((*net.weights)[2 * i + k], (*arc.weights)[k]);
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavrilon
