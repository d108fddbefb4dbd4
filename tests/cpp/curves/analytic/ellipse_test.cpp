/*
 * Checks what ellipses, parabolas and hyperbolas share: refusing derivative order 0, reporting
 * frame failures and keeping a given frame. It then tests ellipse extrema and derivatives at
 * random points and parameters against shared oracles. Factories return either a curve or an
 * error, so a test dereferences the result only where construction must succeed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "curve_extrema_oracle.hpp"
#include "curves/analytic/ellipse.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "curves/analytic/parabola.hpp"
#include "test_support.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

TEST(ConicDerivatives, OrderZeroIsAnInternalFailure) {
    const Ellipse3D e = *Ellipse3D::make({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2, 1);
    const Parabola3D p = *Parabola3D::make({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1);
    const Hyperbola3D h = *Hyperbola3D::make({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2, 1);
    // Wrapping the calls in std::function lets one loop run over three unrelated curve types.
    for (auto call : std::vector<std::function<void()>>{[&] { (void)e.eval_derivative(0, 0); },
                                                        [&] { (void)p.eval_derivative(0, 0); },
                                                        [&] { (void)h.eval_derivative(0, 0); }}) {
        EXPECT_THROW(call(), InternalFailure);
    }
}

// A frame failure is NonFinite for a non-finite input and the shape's own
// placement failure otherwise.
TEST(ConicConstruction, FrameFailures) {
    // The zero normal is wrong as well, but the NaN centre takes precedence.
    EXPECT_EQ(Ellipse3D::make({kNaN, 0, 0}, {0, 0, 0}, {1, 0, 0}, 2, 1).error(), EllipseConstructionError::NonFinite);
    // The x direction is parallel to the normal, which leaves no direction in the plane; this is
    // reported like a null normal.
    EXPECT_EQ(Ellipse3D::make({0, 0, 0}, {0, 0, 1}, {0, 0, 2}, 2, 1).error(), EllipseConstructionError::NullNormal);
    EXPECT_EQ(Ellipse3D::from_center_and_points({0, 0, 0}, {1, 0, 0}, {1, kInf, 0}).error(),
              EllipseConstructionError::NonFinite);
    EXPECT_EQ(Hyperbola3D::from_center_and_points({0, 0, 0}, {1, 0, 0}, {1, kNaN, 0}).error(),
              HyperbolaConstructionError::NonFinite);
    // A transverse axis whose length overflows is reported as such.
    EXPECT_EQ(Hyperbola3D::from_center_and_points({-1e200, 0, 0}, {1e200, 0, 0}, {0, 1, 0}).error(),
              HyperbolaConstructionError::NonFinite);
    // The frame is judged before the focal length, so the null normal is reported despite the NaN.
    EXPECT_EQ(Parabola3D::make({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, kNaN).error(), ParabolaConstructionError::NullNormal);
}

TEST(ConicConstruction, FromFrameKeepsTheFrame) {
    const Frame3D f = *Frame3D::make({1, 2, 3}, {0, 1, 1}, {1, 0, 0});
    // Equal radii are a valid ellipse, and a hyperbola may have a minor radius above its major
    // one, as 0.5 and 3 show.
    EXPECT_EQ(Ellipse3D::from_frame(f, 2, 2)->frame(), f);
    EXPECT_EQ(Parabola3D::from_frame(f, 0.1)->frame(), f);
    EXPECT_EQ(Hyperbola3D::from_frame(f, 0.5, 3)->frame(), f);
    // The second point is not perpendicular to the first (their dot product is 1), yet the
    // resulting frame must be orthonormal.
    const auto e = Ellipse3D::from_center_and_points({0, 0, 0}, {2, 1, 0}, {0, 1, 1});
    ASSERT_TRUE(e.has_value());
    EXPECT_TRUE(is_right_handed_unit(e->frame()));
}

TEST(Ellipse, ExtremaAndDerivativesAgainstOracles) {
    Random rnd(17);
    for (const auto& [a, b] : {std::pair{2.0, 1.0}, {5.0, 0.1}, {1.0, 1.0}}) {
        const Ellipse3D e = *Ellipse3D::make({0.5, 1, -1}, {0.2, -0.1, 1}, {1, 1, 0}, a, b);
        for (int i = 0; i < 20; ++i) {
            const Point3D p = Point3D{0.5, 1, -1} + rnd.vector(2 * a);
            EXPECT_TRUE(extrema_are_sound(e, p, 0.0, kTwoPi)) << a << ", " << b << ": " << p;
            EXPECT_TRUE(derivatives_match_differences(e, rnd.uniform(0, kTwoPi)));
        }
        // The centre: the two ends of the minor axis are nearest.
        const auto list = e.extrema({0.5, 1, -1}, Tolerance{});
        // With a = b every point is equally near the centre, and the list must still not be empty.
        ASSERT_FALSE(list.empty());
        EXPECT_NEAR(list.front().distance, b, 1e-12);
    }
}

}  // namespace
}  // namespace tavrilon
