#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "bspline/de_casteljau.hpp"

namespace tavrilon {
namespace {

// The rational quadratic quarter circle: poles (1, 0), (1, 1), (0, 1) with
// weights 1, √2/2, 1, homogeneous. Every level-by-level evaluation lands on
// the unit circle, and at t = 1/2 on its bisector.
TEST(DeCasteljau, QuarterCircleLevels) {
    const double w = std::sqrt(0.5);
    for (double t : {0.0, 0.125, 0.5, 0.8, 1.0}) {
        std::array<HomogeneousPoint, 3> q{{{1, 0, 0, 1}, {w, w, 0, w}, {0, 1, 0, 1}}};
        de_casteljau::level(q, 2, t);
        de_casteljau::level(q, 1, t);
        const Point3D p = de_casteljau::cartesian(q[0]);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-15) << t;
        EXPECT_EQ(p.z, 0.0);
        if (t == 0.5) {
            EXPECT_EQ(p.x, p.y);
        }
    }
}

TEST(DeCasteljau, LevelsSplitAtTheParameter) {
    // One level over a cubic moves each point a quarter of the way to its
    // successor; the last point, which has none, stays.
    std::array<HomogeneousPoint, 4> q{{{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 0, 1}, {4, 0, 0, 1}}};
    de_casteljau::level(q, 3, 0.25);
    EXPECT_EQ(q[0], (HomogeneousPoint{0.25, 0.5, 0, 1}));
    EXPECT_EQ(q[1], (HomogeneousPoint{1.5, 2, 0, 1}));
    EXPECT_EQ(q[2], (HomogeneousPoint{3.25, 1.5, 0, 1}));
    EXPECT_EQ(q[3], (HomogeneousPoint{4, 0, 0, 1}));
}

}  // namespace
}  // namespace tavrilon
