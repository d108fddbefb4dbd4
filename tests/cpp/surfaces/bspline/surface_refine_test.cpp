#include <gtest/gtest.h>

#include <cmath>

#include "bspline_surface_oracle.hpp"
#include "surfaces/bspline/surface_derivatives.hpp"
#include "surfaces/bspline/surface_refine.hpp"
#include "surfaces/surface_conversion.hpp"

namespace tavrilon {
namespace {

using testing_support::catalogue_surface;
using testing_support::Random;
using testing_support::SurfaceCase;
using testing_support::surface_catalogue;

// A point a short way along the normal above (u*, v*) has its foot there:
// polishing from a nearby start lands on it and stays in the domain.
TEST(SurfaceRefine, NormalOffsetsComeBackToTheirFoot) {
    int checked = 0;
    for (const SurfaceCase& c : surface_catalogue()) {
        if (c.u.degree < 2 || c.v.degree < 2) continue;  // kinks at every knot
        const BSplineSurface s = catalogue_surface(c, 37);
        const SurfaceGrid grid = s.grid();
        const auto [u0, u1] = s.u_bounds();
        const auto [v0, v1] = s.v_bounds();
        const Bounds2D domain{c.u.periodic ? std::nullopt : std::optional<Bounds1D>(Bounds1D{u0, u1}),
                              c.v.periodic ? std::nullopt : std::optional<Bounds1D>(Bounds1D{v0, v1})};
        Random rng(5);
        for (int k = 0; k < 10; ++k) {
            const double u = u0 + (u1 - u0) * rng.uniform(0.3, 0.7);
            const double v = v0 + (v1 - v0) * rng.uniform(0.3, 0.7);
            const SurfaceDerivatives d = surface_derivatives<1>(grid, u, v);
            const auto n = normalized(cross(d.su, d.sv));
            if (!n) continue;
            const Point3D foot = d.point;
            const Point3D p = foot + 1e-3 * *n;
            const Point2D got = refine_surface_projection(grid, p, domain, u + 1e-3 * (u1 - u0), v - 1e-3 * (v1 - v0));
            const Point3D at = surface_derivatives<1>(grid, got.x, got.y).point;
            // No other foot is nearer than the one built in.
            EXPECT_LE(distance(at, p), 1e-3 * (1 + 1e-9)) << c.name;
            EXPECT_NEAR(distance(at, foot), 0.0, 1e-6) << c.name;
            if (c.u.periodic) {
                EXPECT_GE(got.x, u0);
                EXPECT_LT(got.x, u1);
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);
}

TEST(SurfaceRefine, BoundedCoordinatesStayInTheirRange) {
    // A point far beyond the domain's corner pulls the polish outwards; every
    // bounded coordinate stays in its range.
    const SurfaceCase& c = surface_catalogue()[4];  // bicubic, open
    ASSERT_FALSE(c.u.periodic || c.v.periodic);
    const BSplineSurface s = catalogue_surface(c, 41);
    const auto [u0, u1] = s.u_bounds();
    const auto [v0, v1] = s.v_bounds();
    const Bounds2D domain{Bounds1D{u0, u1}, Bounds1D{v0, v1}};
    const Point3D corner = s.eval_point(u1, v1);
    const SurfaceDerivatives d = surface_derivatives<1>(s.grid(), u1, v1);
    const Point3D beyond = corner + 100.0 * (d.su + d.sv);
    const Point2D got = refine_surface_projection(s.grid(), beyond, domain, 0.5 * (u0 + u1), 0.5 * (v0 + v1));
    EXPECT_GE(got.x, u0);
    EXPECT_LE(got.x, u1);
    EXPECT_GE(got.y, v0);
    EXPECT_LE(got.y, v1);
}

class RefineAtSize : public ::testing::TestWithParam<int> {};

// A cylinder patch of radius s and height 4s: u is an angle, v a length, so
// the surface moves s times faster along u than along v. From a start a
// tenth of a turn and half the radius off, the polish reaches the foot of a
// point just off the surface at every size.
TEST_P(RefineAtSize, CylinderPatchReachesTheFoot) {
    const double s = std::ldexp(1.0, GetParam());
    const Cylinder cylinder = *Cylinder::from_frame(Frame3D::world(), s);
    const BSplineSurface patch = *to_bspline_patch(cylinder, 0.0, 2.0 * M_PI, -2.0 * s, 2.0 * s);
    const SurfaceGrid grid = patch.grid();
    const auto [u0, u1] = patch.u_bounds();
    const auto [v0, v1] = patch.v_bounds();
    const Bounds2D domain{std::nullopt, Bounds1D{v0, v1}};
    const double angle = 2.9;
    const Point3D p{1.001 * s * std::cos(angle), 1.001 * s * std::sin(angle), 1.06 * s};
    const double u = u0 + (u1 - u0) * (angle / (2.0 * M_PI));
    const Point2D got = refine_surface_projection(grid, p, domain, u + 0.1 * (u1 - u0), 0.5 * s);
    const Point3D at = surface_derivatives<1>(grid, got.x, got.y).point;
    EXPECT_NEAR(distance(at, p) / s, 1e-3, 1e-9) << GetParam();
    EXPECT_NEAR(got.y / s, 1.06, 1e-9) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Sizes, RefineAtSize, ::testing::Values(-20, -8, 0, 8, 16, 18, 20, 24, 26));

}  // namespace
}  // namespace tavrilon
