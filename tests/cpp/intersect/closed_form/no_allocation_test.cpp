// The closed-form intersections of isolated points and section curves keep
// their hits in place: the hot pairs touch no heap.

#include <gtest/gtest.h>

#include <variant>

#include "allocation_count.hpp"
#include "intersect/closed_form/conic_conic.hpp"
#include "intersect/closed_form/conic_surface.hpp"
#include "intersect/closed_form/line_quadric.hpp"
#include "intersect/closed_form/line_torus.hpp"
#include "intersect/closed_form/plane_surface.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {
namespace {

// Builds every operand first, then runs each intersection between two readings of a running
// allocation total, and expects the readings to be equal.
TEST(IntersectNoAllocation, HotPairs) {
    const Plane pl = plane(P(0.1, 0.2, 0.3), V(0.2, -0.3, 0.9));
    const Cylinder cy = cylinder(P(0, 0, 0), V(0.5, 0.4, 0.7), 1.5);
    const Torus t = torus(P(0, 0, 0), V(0, 0, 1), 3.0, 1.0);
    // Runs in the equator plane 0.3 from the centre, inside the inner radius 3 - 1 = 2, so it
    // crosses the tube four times, the most a line can: t near 6.01, 8.02, 11.98 and 13.99.
    const Line3D l = line(P(-10, 0.3, 0), V(1, 0, 0));
    const Circle3D c = circle(P(0, 0, 0), V(0, 0, 1), 1.5);
    // Radii 2 and 1 straddle the concentric circle's 1.5, so the two curves cross at four points.
    const Ellipse3D e = ellipse(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 2.0, 1.0);
    const Sphere s = sphere(P(0.5, 0, 0), 2.0);
    auto count = [](auto&& call) {
        const long before = allocations_so_far();
        const auto r = call();
        // Read before the expectation below, so that anything the test framework allocates stays
        // out of the difference.
        const long after = allocations_so_far();
        EXPECT_NE(r.index(), std::variant_npos);
        return after - before;
    };
    EXPECT_EQ(count([&] { return intersect(pl, cy, kTol); }), 0);
    EXPECT_EQ(count([&] { return intersect(l, t, kTol); }), 0);
    EXPECT_EQ(count([&] { return intersect(c, e, kTol); }), 0);
    EXPECT_EQ(count([&] { return intersect(e, c, kTol); }), 0);
    EXPECT_EQ(count([&] { return intersect(e, s, kTol); }), 0);
    EXPECT_EQ(count([&] { return intersect(c, pl, kTol); }), 0);
    EXPECT_EQ(count([&] { return intersect(l, cy, kTol); }), 0);
}

}  // namespace
}  // namespace tavrilon::itest
