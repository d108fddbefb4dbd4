// The working limits of one marching call: the confusion raised to what
// doubles resolve, steps that follow the size of features, and the creases.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "intersect/marching/march_limits.hpp"
#include "marching_support.hpp"
#include "values/transform.hpp"

namespace tavrilon::itest {
namespace {

TEST(MarchLimits, ConfusionRaisedToWhatTheWalkWorksTo) {
    // The unit sphere and a plane: coordinates up to 1 where they meet, where
    // the walk and the fit work to 128 units in the last place.
    const double finest = WORKABLE_ULPS * 0x1p-52;
    for (const double c : {1e-300, 1e-15, 2e-14}) {
        EXPECT_EQ(march_limits(kUnitSphere, kPlaneZ0, Tolerance{c, 1e-12, 1e-9}).confusion, finest) << c;
    }
    EXPECT_EQ(march_limits(kUnitSphere, kPlaneZ0, Tolerance{3e-14, 1e-12, 1e-9}).confusion, 3e-14);
    EXPECT_EQ(march_limits(kUnitSphere, kPlaneZ0, kTol).confusion, kConf);
    EXPECT_EQ(march_limits(kUnitSphere, kPlaneZ0, kTol).resolution, RESOLVED_ULPS * 0x1p-52);
    // A sphere a million units out resolves a million times less.
    const Surface far{sphere(P(1e6, 0, 0), 1.0)};
    EXPECT_EQ(march_limits(far, far, Tolerance{1e-15, 1e-12, 1e-9}).confusion, 1e6 * finest + finest);
}

TEST(MarchLimits, NoConfusionNamedIsTheDefaultsShareOfTheSize) {
    // 0, NaN and below 0 name no confusion: the default at size 1, scaled
    // with the pair (its smaller radius here), but never below the finest.
    for (const double c : {0.0, -1.0, -0.0, std::nan("")}) {
        EXPECT_EQ(march_limits(kUnitSphere, kPlaneZ0, Tolerance{c, 1e-12, 1e-9}).confusion, kConf) << c;
        for (const double k : {1e-6, 1e3, 1e8}) {
            const Surface big{sphere(P(0, 0, 0), k)};
            EXPECT_NEAR(march_limits(big, kPlaneZ0, Tolerance{c, 1e-12, 1e-9}).confusion, kConf * k, 1e-15 * kConf * k)
                << c << " " << k;
        }
        // Two planes through one point have no size: the default, and its
        // window, 1e9 of it.
        for (const Point3D at : {P(0, 0, 0), P(1, 2, 3)}) {
            const MarchLimits planes = march_limits(Surface{plane(at, V(0, 0, 1))}, Surface{plane(at, V(0, 1, 0))},
                                                    {c, 1e-12, 1e-9});
            EXPECT_EQ(planes.confusion, kConf) << c;
            EXPECT_NEAR(planes.size, WINDOW_CONFUSIONS * kConf, 1e-9) << c;
        }
        const Surface far{sphere(P(1e12, 0, 0), 1.0)};
        EXPECT_EQ(march_limits(far, far, Tolerance{c, 1e-12, 1e-9}).confusion,
                  march_limits(far, far, Tolerance{1e-300, 1e-12, 1e-9}).confusion)
            << c;
    }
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

// The rates of a torus's angles (u about the axis, v round the tube) along
// a unit direction `share_u` of which runs along u, at v.
std::array<double, 4> torus_rates(double major, double minor, double v, double share_u) {
    const double rho = major + minor * std::cos(v);
    return {share_u / rho, std::sqrt(1.0 - share_u * share_u) / minor, 0.0, 0.0};
}

TEST(MarchLimits, AlongATorusEachAngleTurnsByAQuarterRadianAtMost) {
    // A thin ring against a plane: a quarter of the minor radius across the
    // tube, a quarter of the circle about the axis along it, and in between
    // the angle turning fastest decides; never below the step in every
    // direction.
    const Surface ring{torus(P(0, 0, 0), V(1, 0, 0), 1000.0, 1.0)};
    const MarchLimits limits = march_limits(ring, Surface{plane(P(0.5, 0, 0), V(1, 0, 0))}, kTol);
    EXPECT_DOUBLE_EQ(limits.longest_step, 0.25);
    EXPECT_DOUBLE_EQ(limits.widest_step, 0.25 * 1001.0);
    for (const double v : {0.0, 0.5, 3.0}) {
        const double rho = 1000.0 + std::cos(v);
        EXPECT_DOUBLE_EQ(limits.longest_step_along({0.0, v, 0.0, 0.0}, torus_rates(1000.0, 1.0, v, 0.0)), 0.25) << v;
        EXPECT_NEAR(limits.longest_step_along({0.0, v, 0.0, 0.0}, torus_rates(1000.0, 1.0, v, 1.0)), 0.25 * rho,
                    1e-12 * rho)
            << v;
        const std::array<double, 4> both = torus_rates(1000.0, 1.0, v, 0.6);
        EXPECT_NEAR(limits.longest_step_along({0.0, v, 0.0, 0.0}, both), 0.25 / both[1], 1e-12) << v;
        // Where the step in every direction is all the longest step says.
        EXPECT_EQ(limits.longest_step_at({0.0, v, 0.0, 0.0}), 0.25) << v;
    }
    // A spindle: beside its axis, where the tube passes through it, a
    // quarter of the major radius along either angle, the one turning
    // fastest deciding; on the outer equator a quarter of the minor radius
    // round the tube.
    const Surface spindle{torus(P(0, 0, 0), V(1, 0, 0), 1.0, 1000.0)};
    const MarchLimits sp = march_limits(spindle, Surface{plane(P(5, 0, 0), V(1, 0, 0))}, kTol);
    const double by_axis = std::acos(-0.5e-3);
    for (const auto& [share_u, step] : {std::pair{0.0, 0.25}, {1.0, 0.25}, {0.6, 0.25 / 0.8}}) {
        EXPECT_NEAR(sp.longest_step_along({0.0, by_axis, 0.0, 0.0}, torus_rates(1.0, 1000.0, by_axis, share_u)), step,
                    1e-9)
            << share_u;
    }
    EXPECT_NEAR(sp.longest_step_along({0.0, 0.0, 0.0, 0.0}, torus_rates(1.0, 1000.0, 0.0, 0.0)), 250.0, 1e-9);
    // A torus whose radii are of one order, and a sphere and a plane: the
    // same in every direction.
    const Surface ring_4_1{torus(P(0, 0, 0), V(1, 0, 0), 4.0, 1.0)};
    const MarchLimits near_one = march_limits(ring_4_1, Surface{plane(P(0.5, 0, 0), V(1, 0, 0))}, kTol);
    EXPECT_EQ(near_one.longest_step_along({0.0, 0.0, 0.0, 0.0}, torus_rates(4.0, 1.0, 0.0, 1.0)), 0.25);
    EXPECT_EQ(near_one.widest_step, near_one.longest_step);
    const MarchLimits sphere_plane = march_limits(kUnitSphere, kPlaneZ0, kTol);
    EXPECT_EQ(sphere_plane.longest_step_along({0.1, 0.2, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}), 0.25);
    EXPECT_EQ(sphere_plane.widest_step, sphere_plane.longest_step);
}

TEST(MarchLimits, QueryCellsShrinkWithTheFourthRootOfAFineConfusion) {
    // At or above the default's share of the size: twice the longest step.
    const MarchLimits at_default = march_limits(kUnitSphere, kPlaneZ0, kTol);
    EXPECT_EQ(at_default.query_cell(), 2.0 * at_default.longest_step);
    EXPECT_EQ(march_limits(kUnitSphere, kPlaneZ0, {1e-3, 1e-12, 1e-9}).query_cell(), 2.0 * at_default.longest_step);
    // 1e-4 of it: a tenth.
    const MarchLimits fine = march_limits(kUnitSphere, kPlaneZ0, {1e-11, 1e-12, 1e-9});
    EXPECT_NEAR(fine.query_cell(), 0.2 * fine.longest_step, 1e-15);
}

TEST(MarchLimits, SeedsBeyondATracedRangeAreNotTraced) {
    // The sphere's longitude is periodic: any value is traced; its latitude
    // and the plane's parameters only within their ranges.
    const MarchLimits limits = march_limits(kUnitSphere, kPlaneZ0, kTol);
    const double reach = limits.domain[2].second;
    EXPECT_TRUE(limits.traces({12.0, 0.5, 0.0, reach}));
    EXPECT_FALSE(limits.traces({0.0, 0.5, 0.0, std::nextafter(reach, 2.0 * reach)}));
    EXPECT_FALSE(limits.traces({0.0, 2.0, 0.0, 0.0}));
    EXPECT_FALSE(limits.traces({0.0, std::nan(""), 0.0, 0.0}));
}

// The parameters (u, v) of a point on a plane, in the plane's frame.
std::pair<double, double> on_plane(const Surface& s, Point3D p) {
    const Frame3D& f = s.get_if<Plane>()->frame();
    return {dot(p - f.origin, f.x_direction), dot(p - f.origin, f.y_direction)};
}

TEST(MarchLimits, UnboundedSurfacesAreSearchedOverTheBoundedPartnersBox) {
    // A plane whose point lies 1000 away, against a sphere of radius 50 at
    // the origin: the plane's ranges hold the sphere's box grown by a tenth
    // of its diagonal, and no more.
    const Surface far_plane{plane(P(1000, 0, 0), V(0, 0, 1))};
    const Surface big{sphere(P(0, 0, 0), 50.0)};
    const MarchLimits limits = march_limits(far_plane, big, kTol);
    const double grow = 50.0 + BOX_MARGIN * std::sqrt(3.0 * 100.0 * 100.0) + kConf;
    double u_lo = 1e300, u_hi = -1e300, v_lo = 1e300, v_hi = -1e300;
    for (int k = 0; k < 8; ++k) {
        const auto [u, v] = on_plane(far_plane, P(k & 1 ? grow : -grow, k & 2 ? grow : -grow, k & 4 ? grow : -grow));
        u_lo = std::min(u_lo, u), u_hi = std::max(u_hi, u), v_lo = std::min(v_lo, v), v_hi = std::max(v_hi, v);
    }
    EXPECT_NEAR(limits.domain[0].first, u_lo, 1e-9);
    EXPECT_NEAR(limits.domain[0].second, u_hi, 1e-9);
    EXPECT_NEAR(limits.domain[1].first, v_lo, 1e-9);
    EXPECT_NEAR(limits.domain[1].second, v_hi, 1e-9);
    // A cylinder along x against a small sphere at x = 100: its axis range
    // is the sphere's, grown.
    const Surface along_x{cylinder(P(0, 0, 0), V(1, 0, 0), 1.0)};
    const MarchLimits axis = march_limits(along_x, Surface{sphere(P(100, 0, 0), 5.0)}, kTol);
    const double reach = 5.0 + BOX_MARGIN * std::sqrt(300.0) + kConf;
    EXPECT_NEAR(axis.domain[1].first, 100.0 - reach, 1e-9);
    EXPECT_NEAR(axis.domain[1].second, 100.0 + reach, 1e-9);
    EXPECT_EQ(axis.domain[0], (std::pair<double, double>{0.0, kTwoPi}));
}

TEST(MarchLimits, TwoUnboundedSurfacesShareAWindowAboutTheirOrigins) {
    // The window's half-side: ten times the distance between the origins
    // and 64 times the larger radius, and at least 1e9 confusions.
    const Surface along_x{cylinder(P(0, 0, 0), V(1, 0, 0), 1.0)};
    const Surface cut{plane(P(9.5, 30, 30), V(1, 0, 0))};
    const double apart = std::sqrt(9.5 * 9.5 + 1800.0);
    const MarchLimits limits = march_limits(along_x, cut, kTol);
    const double half = WINDOW_SPREAD * apart + WINDOW_RADII * 1.0 + kConf;
    EXPECT_NEAR(limits.domain[1].first, 4.75 - half, 1e-9);
    EXPECT_NEAR(limits.domain[1].second, 4.75 + half, 1e-9);
    // Seeded by grids of its own too: the cube of half-side ten times the
    // larger of the radius and that distance.
    ASSERT_TRUE(limits.inner.has_value());
    const double inner = WINDOW_SPREAD * apart + kConf;
    EXPECT_NEAR((*limits.inner)[1].first, 4.75 - inner, 1e-9);
    EXPECT_NEAR((*limits.inner)[1].second, 4.75 + inner, 1e-9);
    EXPECT_EQ((*limits.inner)[0], limits.domain[0]);
    // Two cylinders whose radius is the larger: 64 and 10 radii.
    const MarchLimits wide = march_limits(along_x, Surface{cylinder(P(0, 0, 0.5), V(0, 0, 1), 2.0)}, kTol);
    EXPECT_NEAR(wide.domain[1].second, 5.0 + WINDOW_RADII * 2.0 + kConf, 1e-9);
    EXPECT_NEAR((*wide.inner)[1].second, WINDOW_SPREAD * 2.0 + kConf, 1e-9);
    // Two planes through one point: 1e9 confusions, no cube inside.
    const Surface tilted{plane(P(0, 0, 0), V(0, 1, 1))};
    const MarchLimits planes = march_limits(kPlaneZ0, tilted, kTol);
    EXPECT_NEAR(planes.domain[0].second, WINDOW_CONFUSIONS * kConf + kConf, 1e-9);
    EXPECT_NEAR(planes.size, WINDOW_CONFUSIONS * kConf, 1e-9);
    EXPECT_FALSE(planes.inner.has_value());
    // A bounded partner: its box alone.
    EXPECT_FALSE(march_limits(kUnitSphere, kPlaneZ0, kTol).inner.has_value());
}

TEST(MarchLimits, EveryLengthScalesWithTheInputs) {
    // Inputs and confusion scaled together by k: the confusion, size, steps
    // and the ranges of unbounded directions (lengths along a plane or an
    // axis) scale by k; angles and B-spline parameters stay.
    const Surface cone_z{cone(P(0.2, 0, 0), V(0, 0, 1), 0.5, 1.0)};
    const Surface wave{wavy_sheet()};
    struct Pair {
        const Surface* a;
        const Surface* b;
        std::array<bool, 4> lengths;
    };
    const Pair pairs[] = {{&kUnitSphere, &kPlaneZ0, {false, false, true, true}},
                          {&cone_z, &kUnitSphere, {false, true, false, false}},
                          {&wave, &kPlaneZ0, {false, false, true, true}},
                          {&kThin, &kThick, {false, true, false, true}}};
    for (const Pair& pair : pairs) {
        const MarchLimits one = march_limits(*pair.a, *pair.b, kTol);
        for (const double k : {1e-6, 1e3, 1e8}) {
            const Transform t = Transform::scaling(P(0, 0, 0), k);
            const MarchLimits scaled = march_limits(transformed(*pair.a, t), transformed(*pair.b, t),
                                                    {kConf * k, 1e-12, 1e-9});
            const auto expect_scaled = [&](double got, double unscaled, double factor) {
                EXPECT_NEAR(got, factor * unscaled, 1e-9 * std::abs(factor * unscaled)) << k;
            };
            expect_scaled(scaled.confusion, one.confusion, k);
            expect_scaled(scaled.size, one.size, k);
            expect_scaled(scaled.longest_step, one.longest_step, k);
            expect_scaled(scaled.shortest_step, one.shortest_step, k);
            for (std::size_t p = 0; p < 4; ++p) {
                const double factor = pair.lengths[p] ? k : 1.0;
                expect_scaled(scaled.domain[p].first, one.domain[p].first, factor);
                expect_scaled(scaled.domain[p].second, one.domain[p].second, factor);
            }
        }
    }
}

TEST(MarchLimits, ConfusionAboveATenthOfThePairsSizeIsTooCoarse) {
    // The unit sphere: its radius; a torus: its minor radius.
    EXPECT_FALSE(march_limits(kUnitSphere, kPlaneZ0, {0.1, 1e-12, 1e-9}).too_coarse());
    EXPECT_TRUE(march_limits(kUnitSphere, kPlaneZ0, {0.11, 1e-12, 1e-9}).too_coarse());
    const Surface ring{torus(P(0, 0, 0), V(0, 0, 1), 100.0, 30.0)};
    EXPECT_FALSE(march_limits(ring, kPlaneZ0, {3.0, 1e-12, 1e-9}).too_coarse());
    EXPECT_TRUE(march_limits(ring, kPlaneZ0, {3.3, 1e-12, 1e-9}).too_coarse());
    // A NaN confusion names none: the default's share of the size.
    EXPECT_FALSE(march_limits(ring, kPlaneZ0, {std::nan(""), 1e-12, 1e-9}).too_coarse());
}

TEST(MarchLimits, EdgesThatArePointsAreCollapsed) {
    // The sphere's latitude ends are its poles; a square has none; a patch
    // whose first row of poles is one point collapses at u = 0 only.
    const MarchLimits sphere_plane = march_limits(kUnitSphere, kPlaneZ0, kTol);
    EXPECT_TRUE(sphere_plane.collapsed[1][0]);
    EXPECT_TRUE(sphere_plane.collapsed[1][1]);
    EXPECT_FALSE(sphere_plane.collapsed[0][0]);
    EXPECT_FALSE(sphere_plane.collapsed[2][0]);
    const Surface square{square_z0()};
    const Surface fan{bilinear(P(0, 0, 0), P(0, 0, 0), P(1, -1, 0), P(1, 1, 0))};
    const MarchLimits flat = march_limits(square, fan, kTol);
    for (std::size_t k = 0; k < 2; ++k) EXPECT_FALSE(flat.collapsed[k][0] || flat.collapsed[k][1]) << k;
    EXPECT_TRUE(flat.collapsed[2][0]);
    EXPECT_FALSE(flat.collapsed[2][1]);
    EXPECT_FALSE(flat.collapsed[3][0] || flat.collapsed[3][1]);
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
