// The whole circle and ellipse as exact B-splines: the same bits as the
// general placement of the unit circle net, and one allocation per stored
// array.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "allocation_count.hpp"
#include "curves/conversion.hpp"
#include "sample_source.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

TEST(WholeConics, SameBitsAsThePlacedUnitCircle) {
    const Circle3D circle = *Circle3D::make({1, 2, 3}, {0.3, 0.4, 0.5}, 5.0);
    const Ellipse3D ellipse = *Ellipse3D::from_frame(circle.frame(), 4.0, 1.5);
    const auto c = to_bspline(circle);
    const auto e = to_bspline(ellipse);
    ASSERT_TRUE(c.has_value() && e.has_value());
    EXPECT_TRUE(*c == *place(unit_circle(), circle.frame(), 5.0, 5.0));
    EXPECT_TRUE(*e == *place(unit_circle(), circle.frame(), 4.0, 1.5));
    EXPECT_TRUE(c->is_periodic());
    EXPECT_EQ(c->pole_count(), 8u);
    EXPECT_EQ(c->knots().size(), 5u);
    EXPECT_EQ(c->multiplicities()[0], 2u);
}

TEST(WholeConics, OneAllocationForTheWholeCurve) {
    const Circle3D circle = *Circle3D::make({1, 2, 3}, {0.3, 0.4, 0.5}, 5.0);
    (void)to_bspline(circle);  // the shared unit circle is computed on the first call
    const long before = allocations_so_far();
    const auto c = to_bspline(circle);
    EXPECT_EQ(allocations_so_far() - before, 1);  // knots, poles and weights in one block
    EXPECT_TRUE(c.has_value());
}

TEST(WholeConics, OverflowingPolesAreNotRepresentable) {
    const Circle3D far = *Circle3D::make({1e308, 0, 0}, {0, 0, 1}, 1e308);
    EXPECT_EQ(to_bspline(far).error(), BSplineConversionError::NotRepresentable);
}

// The general placement of circle_arc's net, which arcs went through before
// they were written straight into their block.
std::expected<BSplineCurve3D, BSplineConversionError> placed_arc(const Frame3D& frame, double sx, double sy,
                                                                 double first, double last) {
    PlaneNet net = circle_arc(first, last);
    if (last - first >= FULL_TURN_SPAN) close_net(net);
    return place(std::move(net), frame, sx, sy);
}

bool same_bits(std::span<const double> a, std::span<const double> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
    }
    return true;
}

bool same_curve_bits(const BSplineCurve3D& a, const BSplineCurve3D& b) {
    std::vector<double> pa, pb;
    for (const Point3D& p : a.poles()) pa.insert(pa.end(), {p.x, p.y, p.z});
    for (const Point3D& p : b.poles()) pb.insert(pb.end(), {p.x, p.y, p.z});
    return a.degree() == b.degree() && a.is_periodic() == b.is_periodic() && a.is_rational() == b.is_rational() &&
           same_bits(a.flat_knots(), b.flat_knots()) && same_bits(pa, pb) &&
           a.weights().has_value() == b.weights().has_value() &&
           (!a.weights() || same_bits(*a.weights(), *b.weights()));
}

// Arcs of circles and ellipses: the same bits and the same refusals as the
// placed net, over random frames, scales from 1e-300 to 1e300 and spans from
// a hair to a whole turn (quarter-turn boundaries and the full-turn threshold
// on both sides).
TEST(ConicArcs, SameBitsAndRefusalsAsThePlacedNet) {
    testing_support::SampleSource rng(2612);
    using testing_support::kNaN;
    const double spans[] = {1e-12,
                            1e-9,
                            0.3,
                            HALF_PI,
                            std::nextafter(HALF_PI, 0.0),
                            std::nextafter(HALF_PI, 9.0),
                            PI,
                            3.0 * HALF_PI,
                            FULL_TURN_SPAN,
                            std::nextafter(FULL_TURN_SPAN, 0.0),
                            TWO_PI,
                            MAX_TURN_SPAN,
                            0.0,
                            -0.5,
                            kNaN};
    const double scales[] = {1e-300, 1e-6, 1.0, 7.5, 1e6, 1e300};
    int values = 0, refusals = 0;
    for (int round = 0; round < 400; ++round) {
        const Vector3D axis{rng.uniform(-1.0, 1.0), rng.uniform(-1.0, 1.0), rng.uniform(0.1, 1.0)};
        const Point3D origin{rng.uniform(-1e3, 1e3), rng.uniform(-1e3, 1e3), rng.uniform(-1e3, 1e3)};
        const Frame3D frame = Circle3D::make(origin, axis, 1.0)->frame();
        const double s0 = scales[rng.below(std::size(scales))];
        const double s1 = round % 2 == 0 ? s0 : scales[rng.below(std::size(scales))];
        const double sx = std::max(s0, s1), sy = std::min(s0, s1);
        const double first = round % 5 == 0 ? 0.0 : rng.uniform(-100.0, 100.0);
        for (const double span : spans) {
            const double last = first + (round % 3 == 0 ? span : rng.uniform(0.0, 1.0) * span);
            const auto ellipse = Ellipse3D::from_frame(frame, sx, sy);
            ASSERT_TRUE(ellipse.has_value());
            const auto got = bspline_range(ElementaryCurve(*ellipse), first, last);
            const auto want = placed_arc(frame, sx, sy, first, last);
            ASSERT_EQ(got.has_value(), want.has_value()) << "first " << first << " last " << last;
            if (!got) {
                ++refusals;
                EXPECT_EQ(got.error(), want.error());
                continue;
            }
            ++values;
            EXPECT_TRUE(same_curve_bits(*got, *want))
                << "first " << first << " last " << last << " scales " << sx << " " << sy;
        }
    }
    EXPECT_GT(values, 3000);
    EXPECT_GT(refusals, 800);
}

TEST(ConicArcs, OneAllocationPerArc) {
    const ElementaryCurve circle(*Circle3D::make({1, 2, 3}, {0.3, 0.4, 0.5}, 5.0));
    const long before = allocations_so_far();
    const auto c = bspline_range(circle, 0.3, 4.0);
    EXPECT_EQ(allocations_so_far() - before, 1);  // knots, poles and weights in one block
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->pole_count(), 7u);
}

TEST(ConicArcs, OverflowingPolesAreNotRepresentable) {
    const ElementaryCurve far(*Circle3D::make({1e308, 0, 0}, {0, 0, 1}, 1e308));
    EXPECT_EQ(bspline_range(far, 0.0, 1.0).error(), BSplineConversionError::NotRepresentable);
}

}  // namespace
}  // namespace tavrilon
