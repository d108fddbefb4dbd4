#include <gtest/gtest.h>

#include <cmath>

#include "bspline_surface_oracle.hpp"
#include "surfaces/bspline/surface_point.hpp"

namespace tavrilon {
namespace {

using testing_support::catalogue_surface;
using testing_support::kInf;
using testing_support::kNaN;
using testing_support::near;
using testing_support::Random;
using testing_support::reference_surface;
using testing_support::scale_of;
using testing_support::SurfaceCase;
using testing_support::surface_catalogue;

// On the grid directly, for every kind of surface (the closed forms of low
// open degrees and the span search alike): the independent tensor evaluator's
// point, with open directions clamped to their domain and periodic ones
// wrapped into their period.
TEST(SurfacePoint, MatchesTheTensorEvaluatorInsideAndOutsideTheDomain) {
    for (const SurfaceCase& c : surface_catalogue()) {
        const BSplineSurface s = catalogue_surface(c, 31);
        const SurfaceGrid grid = s.grid();
        Random rng(4);
        const auto [u0, u1] = s.u_bounds();
        const auto [v0, v1] = s.v_bounds();
        for (int k = 0; k < 60; ++k) {
            const double u = rng.uniform(u0 - 0.5 * (u1 - u0), u1 + 0.5 * (u1 - u0));
            const double v = rng.uniform(v0 - 0.5 * (v1 - v0), v1 + 0.5 * (v1 - v0));
            const Point3D got = surface_point(grid, u, v);
            const Point3D want = reference_surface(s, u, v).point;
            EXPECT_TRUE(near(got, want, 1e-12 * scale_of(want - Point3D{})))
                << c.name << " at (" << u << ", " << v << ")";
            if (!c.u.periodic) {
                const double clamped = u < u0 ? u0 : (u > u1 ? u1 : u);
                EXPECT_EQ(got, surface_point(grid, clamped, v)) << c.name;
            }
        }
        // A non-finite parameter gives a point, never a crash: an open
        // direction clamps infinities to its ends.
        if (!c.u.periodic && !c.v.periodic) {
            EXPECT_EQ(surface_point(grid, kInf, -kInf), surface_point(grid, u1, v0)) << c.name;
        }
        (void)surface_point(grid, kNaN, kNaN);
    }
}

}  // namespace
}  // namespace tavrilon
