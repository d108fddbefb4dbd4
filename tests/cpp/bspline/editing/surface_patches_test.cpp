/*
 * Checks that cutting a B-spline surface into Bezier patches keeps its shape. For each catalogue
 * surface the patches are collected through a callback, and their delivery order alone decides
 * which knot rectangle each one must cover. A local de Casteljau routine then evaluates every
 * patch from its own poles and weights, and the points are compared with a reference evaluation of
 * the uncut surface at the matching parameters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bspline/editing/surface_patches.hpp"
#include "bspline_surface_oracle.hpp"
#include "param_name.hpp"
#include "surfaces/bspline/bspline_surface.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// A Bezier patch at (s, t) in [0, 1]²: de Casteljau on the homogeneous rows
// along v, then on the results along u, divided back at the end.
Point3D bezier_patch_point(const editing::BezierPatch& b, std::size_t p, std::size_t q, double s, double t) {
    using H = std::array<double, 4>;
    const auto lerp = [](const H& x, const H& y, double f) {
        return H{x[0] + (y[0] - x[0]) * f, x[1] + (y[1] - x[1]) * f, x[2] + (y[2] - x[2]) * f,
                 x[3] + (y[3] - x[3]) * f};
    };
    // Takes its row by value because it overwrites it. Going up in i is what makes the in-place
    // update work: h[i + 1] still holds the previous level when h[i] is replaced. A single entry
    // comes back unchanged; an empty row is not allowed.
    const auto casteljau = [&](std::vector<H> h, double f) {
        for (std::size_t k = 1; k < h.size(); ++k) {
            for (std::size_t i = 0; i + k < h.size(); ++i) h[i] = lerp(h[i], h[i + 1], f);
        }
        return h[0];
    };
    std::vector<H> along_u;
    for (std::size_t i = 0; i <= p; ++i) {
        std::vector<H> row;
        for (std::size_t j = 0; j <= q; ++j) {
            // Poles are stored with v running fastest: for p = 2 and q = 3, pole (1, 2) sits at 1
            // * 4 + 2 = 6.
            const Point3D& c = b.poles[i * (q + 1) + j];
            const double w = b.weights ? (*b.weights)[i * (q + 1) + j] : 1.0;
            row.push_back({c.x * w, c.y * w, c.z * w, w});
        }
        along_u.push_back(casteljau(row, t));
    }
    const H h = casteljau(along_u, s);
    return {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
}

class SurfacePatchKernel : public ::testing::TestWithParam<SurfaceCase> {};

// Every patch, delivered strip by strip along v and in increasing u within a
// strip, is the grid over its rectangle: checked against the independent
// tensor-product evaluator at interior and corner points.
TEST_P(SurfacePatchKernel, PatchesTileTheDomainAndFollowTheGrid) {
    const BSplineSurface s = catalogue_surface(GetParam(), 57);
    const KnotVector& u = s.u_knot_vector();
    const KnotVector& v = s.v_knot_vector();
    const std::vector<double> bu = u.breaks();
    const std::vector<double> bv = v.breaks();
    const auto& w = s.weights();
    std::vector<editing::BezierPatch> patches;
    // An empty span stands for a surface without weights. The callback receives each patch as an
    // rvalue and moves it into the list, so the list keeps the delivery order.
    editing::surface_patches(u, v, s.poles(), w ? std::span<const double>(*w) : std::span<const double>(),
                             [&](editing::BezierPatch&& b) { patches.push_back(std::move(b)); });
    const std::size_t nu = bu.size() - 1;
    ASSERT_EQ(patches.size(), nu * (bv.size() - 1));
    // Starting from 1.0 keeps the tolerance at 1e-11 or more, and larger pole coordinates widen it
    // in proportion.
    double scale = 1.0;
    for (const Point3D& c : s.poles()) scale = std::fmax(scale, std::fmax(std::fabs(c.x), std::fabs(c.y)));
    for (std::size_t k = 0; k < patches.size(); ++k) {
        const editing::BezierPatch& b = patches[k];
        // Undoes the delivery order, u fastest: with nu = 3, patch 5 is i = 2, j = 1.
        const std::size_t i = k % nu;
        const std::size_t j = k / nu;
        SCOPED_TRACE("patch " + std::to_string(i) + ", " + std::to_string(j));
        EXPECT_EQ(b.u_span, i);
        // Compared exactly, since a patch must carry the break values themselves and not
        // recomputed ones.
        EXPECT_EQ(b.u_start, bu[i]);
        EXPECT_EQ(b.u_end, bu[i + 1]);
        EXPECT_EQ(b.v_start, bv[j]);
        EXPECT_EQ(b.v_end, bv[j + 1]);
        ASSERT_EQ(b.poles.size(), (u.degree() + 1) * (v.degree() + 1));
        ASSERT_EQ(b.weights.has_value(), s.is_rational());
        for (double fs : {0.0, 0.3, 1.0}) {
            for (double ft : {0.0, 0.6, 1.0}) {
                const double uu = bu[i] + (bu[i + 1] - bu[i]) * fs;
                const double vv = bv[j] + (bv[j + 1] - bv[j]) * ft;
                const Point3D want = reference_surface(s, uu, vv).point;
                const Point3D got = bezier_patch_point(b, u.degree(), v.degree(), fs, ft);
                EXPECT_NEAR(got.x, want.x, 1e-11 * scale) << fs << ", " << ft;
                EXPECT_NEAR(got.y, want.y, 1e-11 * scale) << fs << ", " << ft;
                EXPECT_NEAR(got.z, want.z, 1e-11 * scale) << fs << ", " << ft;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SurfacePatchKernel, ::testing::ValuesIn(surface_catalogue()), ParamName{});

}  // namespace
}  // namespace tavrilon
