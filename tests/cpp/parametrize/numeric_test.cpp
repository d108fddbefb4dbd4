#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "parametrize/numeric.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

TEST(ParametrizeNumeric, SamplesProjectInOrderOverTheRange) {
    // A circle on a cylinder, trimmed: each sample's (u, v) is the projection
    // of the curve point at t_i = i·(b - a)/(m - 1) + a.
    const Cylinder cyl = *Cylinder::from_frame(Frame3D::world(), 2.0);
    const Surface surface(cyl);
    const Curve3D circle{*Circle3D::make({0, 0, 1.5}, {0, 0, 1}, 2.0)};
    const CurveArg arc(*TrimmedCurve3D::make(circle, 0.5, 2.5));
    const std::vector<Point2D> uv = parametrize_numeric(arc, surface, 5, Tolerance{});
    ASSERT_EQ(uv.size(), 5u);
    for (std::size_t i = 0; i < uv.size(); ++i) {
        const double t = (static_cast<double>(i) * 2.0) / 4.0 + 0.5;
        const SurfaceProjection want = surface.project_point(circle.eval_point(t), Tolerance{});
        EXPECT_EQ(uv[i], (Point2D{want.u, want.v})) << i;
        EXPECT_NEAR(uv[i].y, 1.5, 1e-12);
    }
}

TEST(ParametrizeNumeric, AtLeastTwoSamplesAndInfiniteEndsAtTen) {
    const Surface plane(Plane::from_frame(Frame3D::world()));
    const CurveArg line(Curve3D{*Line3D::make({0, 0, 0}, {1, 0, 0})});
    for (std::size_t n : {0u, 1u, 2u}) {
        const std::vector<Point2D> uv = parametrize_numeric(line, plane, n, Tolerance{});
        ASSERT_EQ(uv.size(), 2u) << n;
        EXPECT_EQ(uv.front(), (Point2D{-10, 0}));
        EXPECT_EQ(uv.back(), (Point2D{10, 0}));
    }
    EXPECT_EQ(parametrize_numeric(line, plane, 3, Tolerance{})[1], (Point2D{0, 0}));
}

// More samples than a result may hold are refused before anything is
// allocated, saying what was asked.
TEST(ParametrizeNumeric, SampleCountsPastTheCapAreRefused) {
    const Surface plane(Plane::from_frame(Frame3D::world()));
    const CurveArg line(Curve3D{*Line3D::make({0, 0, 0}, {1, 0, 0})});
    for (const std::size_t n : {std::size_t{(1u << 26) + 1}, (std::size_t{1} << 32) + 1, ~std::size_t{0}}) {
        try {
            parametrize_numeric(line, plane, n, Tolerance{});
            ADD_FAILURE() << n;
        } catch (const std::bad_alloc& e) {
            EXPECT_STREQ(e.what(), "the parametrization needs more than 67108864 samples") << n;
        }
    }
}

// The count a result is made for: at least two, up to the cap, which the
// binding checks for room before any sample is taken.
TEST(ParametrizeNumeric, SampleCountIsAtLeastTwoUpToTheCap) {
    const std::size_t cap = std::size_t{1} << 26;
    for (const auto& [n, m] :
         std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}, {1, 2}, {2, 2}, {3, 3}, {64, 64}, {cap, cap}}) {
        EXPECT_EQ(parametrize_sample_count(n), m) << n;
    }
    EXPECT_THROW(parametrize_sample_count(cap + 1), std::bad_alloc);
}

}  // namespace
}  // namespace tavrilon
