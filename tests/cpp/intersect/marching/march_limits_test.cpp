// The working limits of one marching call: the confusion raised to what
// doubles resolve, steps that follow the size of features, and the creases.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "intersect/marching/march_limits.hpp"
#include "marching_support.hpp"

namespace tavrilon::itest {
namespace {

TEST(MarchLimits, ConfusionRaisedToWhatDoublesResolve) {
    // The unit sphere and a plane: coordinates about 1 where they meet.
    for (const double c : {0.0, 1e-300, -1.0, std::nan("")}) {
        const MarchLimits raised = march_limits(kUnitSphere, kPlaneZ0, Tolerance{c, 1e-12, 1e-9});
        EXPECT_GT(raised.confusion, 1e-16) << c;
        EXPECT_LT(raised.confusion, 1e-15) << c;
    }
    EXPECT_EQ(march_limits(kUnitSphere, kPlaneZ0, Tolerance{1e-15, 1e-12, 1e-9}).confusion, 1e-15);
    EXPECT_EQ(march_limits(kUnitSphere, kPlaneZ0, kTol).confusion, kConf);
    // A sphere a million units out resolves a million times less.
    const Surface far{sphere(P(1e6, 0, 0), 1.0)};
    EXPECT_GT(march_limits(far, far, Tolerance{1e-15, 1e-12, 1e-9}).confusion, 1e-10);
}

TEST(MarchLimits, StepsFollowTheSizeOfFeatures) {
    const MarchLimits sphere_plane = march_limits(kUnitSphere, kPlaneZ0, kTol);
    EXPECT_DOUBLE_EQ(sphere_plane.longest_step, 0.25);
    // The plane is searched over the sphere's box grown by a tenth of its
    // diagonal (and the confusion); periodic directions are marked.
    const double reach = 1.0 + BOX_MARGIN * std::sqrt(12.0) + kConf;
    EXPECT_NEAR(sphere_plane.domain[2].first, -reach, 1e-15);
    EXPECT_NEAR(sphere_plane.domain[2].second, reach, 1e-15);
    EXPECT_NEAR(sphere_plane.domain[3].second, reach, 1e-15);
    EXPECT_EQ(sphere_plane.period[0], kTwoPi);
    EXPECT_EQ(sphere_plane.period[1], 0.0);
    // On a cone the step shrinks with the radius towards the apex.
    const Surface cone_z{cone(P(0, 0, 0), V(0, 0, 1), 0.5, 1.0)};
    const MarchLimits with_cone = march_limits(cone_z, kPlaneZ0, kTol);
    const double apex_v = -1.0 / std::sin(0.5);
    EXPECT_LT(with_cone.longest_step_at({0.0, apex_v + 1e-3, 0.0, 0.0}), 1e-3);
    EXPECT_GT(with_cone.longest_step_at({0.0, 0.0, 0.0, 0.0}), 0.2);
}

TEST(MarchLimits, CreasesAreTheKnotsWhereSurfacesBendOrChangeCurvature) {
    // Degree 1 in u with inner knots 0.25 and 0.5: both are creases; degree
    // 3 in v with a simple knot 0.5 (twice differentiable): none.
    std::vector<std::vector<Point3D>> poles(4);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 5; ++j) poles[i].push_back(P(i, j, 0.1 * i * j));
    }
    const Surface s{BSplineSurface::make(1, 3, poles, std::nullopt, {0.0, 0.25, 0.5, 1.0}, {2, 1, 1, 2},
                                          {0.0, 0.5, 1.0}, {4, 1, 4}, false, false)
                        .value()};
    const MarchLimits limits = march_limits(s, kPlaneZ0, kTol);
    EXPECT_EQ(limits.creases[0], (std::vector<double>{0.25, 0.5}));
    EXPECT_TRUE(limits.creases[1].empty());
    EXPECT_TRUE(limits.creases[2].empty());
}

}  // namespace
}  // namespace tavrilon::itest
