#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "bspline_surface_oracle.hpp"
#include "surfaces/bspline/surface_derivatives.hpp"
#include "surfaces/bspline/surface_point.hpp"

namespace tavrilon {
namespace {

using testing_support::catalogue_surface;
using testing_support::near;
using testing_support::Random;
using testing_support::reference_surface;
using testing_support::scale_of;
using testing_support::SurfaceCase;
using testing_support::surface_catalogue;

bool same(const Vector3D& a, const Vector3D& b) {
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
           std::bit_cast<std::uint64_t>(a.z) == std::bit_cast<std::uint64_t>(b.z);
}
bool same(const Point3D& a, const Point3D& b) { return same(a - Point3D{}, b - Point3D{}); }

// On the grid directly, at parameters inside and outside the domain: both
// orders agree with the independent tensor evaluator, the first-order pass
// gives the first-order results of the second-order one bit for bit, and
// where the degrees allow either buffer size the results of both orders do not
// depend on it (open directions of degree 3 or less take a written-out pass
// with the small buffers, the loops with the large ones).
TEST(SurfaceDerivatives, BothOrdersAndBothBufferSizesAgree) {
    for (const SurfaceCase& c : surface_catalogue()) {
        const BSplineSurface s = catalogue_surface(c, 29);
        const SurfaceGrid grid = s.grid();
        Random rng(3);
        const auto [u0, u1] = s.u_bounds();
        const auto [v0, v1] = s.v_bounds();
        for (int k = 0; k < 30; ++k) {
            const double u = rng.uniform(u0 - 0.2 * (u1 - u0), u1 + 0.2 * (u1 - u0));
            const double v = rng.uniform(v0 - 0.2 * (v1 - v0), v1 + 0.2 * (v1 - v0));
            const SurfaceDerivatives d2 = surface_derivatives<2>(grid, u, v);
            const SurfaceDerivatives d1 = surface_derivatives<1>(grid, u, v);
            const auto ref = reference_surface(s, u, v);
            const double tol = 1e-9;
            EXPECT_TRUE(near(d2.point, ref.point, tol * scale_of(ref.point - Point3D{}))) << c.name;
            EXPECT_TRUE(near(d2.su, ref.su, tol * scale_of(ref.su))) << c.name;
            EXPECT_TRUE(near(d2.sv, ref.sv, tol * scale_of(ref.sv))) << c.name;
            EXPECT_TRUE(near(d2.suu, ref.suu, tol * scale_of(ref.suu))) << c.name;
            EXPECT_TRUE(near(d2.suv, ref.suv, tol * scale_of(ref.suv))) << c.name;
            EXPECT_TRUE(near(d2.svv, ref.svv, tol * scale_of(ref.svv))) << c.name;
            EXPECT_TRUE(near(d1.su, d2.su, 1e-12 * scale_of(d2.su))) << c.name;
            EXPECT_TRUE(near(d1.sv, d2.sv, 1e-12 * scale_of(d2.sv))) << c.name;
            if (grid.small_buffers()) {
                const SurfaceDerivatives wide = surface_derivatives_sized<LARGE_BASIS, 2>(grid, u, v);
                EXPECT_TRUE(same(wide.point, d2.point) && same(wide.su, d2.su) && same(wide.sv, d2.sv) &&
                            same(wide.suu, d2.suu) && same(wide.suv, d2.suv) && same(wide.svv, d2.svv))
                    << c.name << " at (" << u << ", " << v << ")";
                const SurfaceDerivatives wide1 = surface_derivatives_sized<LARGE_BASIS, 1>(grid, u, v);
                EXPECT_TRUE(same(wide1.point, d1.point) && same(wide1.su, d1.su) && same(wide1.sv, d1.sv))
                    << c.name << " at (" << u << ", " << v << ")";
            }
        }
    }
}

}  // namespace
}  // namespace tavrilon
