#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

#include "curve_extrema_oracle.hpp"
#include "curves/analytic/circle.hpp"
#include "curves/analytic/line.hpp"
#include "test_support.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// Order 0 is excluded by every caller; reaching the library with it is a broken contract.
TEST(CurveDerivatives, OrderZeroIsAnInternalFailure) {
    const Line3D line = *Line3D::make({0, 0, 0}, {1, 0, 0});
    const Line2D line2 = *Line2D::make(0, 0, 1, 0);
    const Circle3D circle = *Circle3D::make({0, 0, 0}, {0, 0, 1}, 1);
    const Circle2D circle2 = *Circle2D::make(0, 0, 1);
    const char* text = "eval_derivative: order must be >= 1 (use eval_point for order 0)";
    for (auto call : std::vector<std::function<void()>>{
             [&] { (void)line.eval_derivative(0, 0); }, [&] { (void)line2.eval_derivative(0, 0); },
             [&] { (void)circle.eval_derivative(0, 0); }, [&] { (void)circle2.eval_derivative(0, 0); }}) {
        try {
            call();
            ADD_FAILURE() << "no failure";
        } catch (const InternalFailure& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
}

TEST(Line, ExtremaAndDerivativesAgainstOracles) {
    Random rnd(15);
    const Line3D line = *Line3D::make({1, -2, 3}, {0.3, 0.5, -0.2});
    for (int i = 0; i < 20; ++i) {
        const Point3D p = rnd.point(10.0);
        EXPECT_TRUE(extrema_are_sound(line, p, -60.0, 60.0)) << p;
        EXPECT_TRUE(derivatives_match_differences(line, rnd.uniform(-20, 20)));
    }
    // A far point keeps a finite foot: the nearest point is the foot of the
    // perpendicular, however far away.
    const CurveProjection far = line.project_point(line.eval_point(3.0) + 1e12 * Vector3D{0.5, -0.3, 0}, Tolerance{});
    EXPECT_NEAR(far.parameter, 3.0, 1e-3);
}

}  // namespace
}  // namespace tavrilon
