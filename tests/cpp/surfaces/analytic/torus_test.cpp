#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "analytic_surface_oracle.hpp"
#include "surfaces/analytic/torus.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

const Frame3D kFrame = *Frame3D::make({1, -2, 0.5}, {0.3, -0.4, 0.8}, {1, 0, 0});

// (ρ² + h² + R² - r²)² - 4R²ρ², with ρ the distance from the axis and h the
// height: zero on every torus, the spindle tori (R < r) included.
double implicit(const Frame3D& f, Point3D p, double major, double minor) {
    const Vector3D d = p - f.origin;
    const double h = dot(d, f.z_direction);
    const Vector3D radial = d - h * f.z_direction;
    const double rho2 = dot(radial, radial);
    const double s = rho2 + h * h + major * major - minor * minor;
    return s * s - 4 * major * major * rho2;
}

TEST(Torus, PointsOnTheTubeAndPartialsOfThePoints) {
    for (const auto& [major, minor] : {std::pair{4.0, 1.25}, {1.0, 3.0}, {2.0, 2.0}}) {
        const Torus t = *Torus::from_frame(kFrame, major, minor);
        for (double u : {0.0, 1.1, 3.3, 5.9}) {
            for (double v : {0.0, 0.9, 3.14, 5.0}) {
                const double scale = (major + minor) * (major + minor);
                EXPECT_NEAR(implicit(kFrame, t.eval_point(u, v), major, minor), 0.0, 1e-12 * scale * scale);
                EXPECT_TRUE(partials_match_differences(t, u, v));
            }
        }
    }
}

TEST(Torus, ProjectionIsTheNearestPoint) {
    for (const auto& [major, minor] : {std::pair{4.0, 1.25}, {1.0, 3.0}}) {
        const Torus t = *Torus::from_frame(kFrame, major, minor);
        Random rnd(14);
        for (int i = 0; i < 20; ++i) {
            const Point3D p = kFrame.origin + rnd.vector(6.0);
            EXPECT_TRUE(projection_is_nearest(t, p, 0.0, kTwoPi, 0.0, kTwoPi, 1e-4))
                << major << ", " << minor << ": " << p;
        }
        EXPECT_TRUE(t.contains(t.eval_point(2.0, 4.0), Tolerance{}));
    }
    // From the centre of a ring torus, the inner equator is nearest.
    const Torus ring = *Torus::from_frame(kFrame, 4.0, 1.25);
    EXPECT_NEAR(ring.project_point(kFrame.origin, Tolerance{}).distance, 2.75, 1e-14);
}

}  // namespace
}  // namespace tavrilon
