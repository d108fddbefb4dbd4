// Meeting points of two surfaces by Newton's method: clamped into bounds,
// singular where the tangent planes coincide, in a given plane, or with one
// parameter held; the derivatives handed back with the point.

#include <gtest/gtest.h>

#include <cmath>

#include "intersect/marching/surface_meet.hpp"
#include "marching_support.hpp"

namespace tavrilon::itest {
namespace {

double gap(const Surface& a, const Surface& b, const ParamQuad& q) {
    return distance(a.eval_point(q[0], q[1]), b.eval_point(q[2], q[3]));
}

TEST(Meet, SeedAlreadyMeetingComesBackClamped) {
    // A B-spline square and the plane through it: the point is the same, the
    // square's parameters are clamped into [0, 1].
    const Surface square{bilinear(P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0))};
    const auto m = meet(square, kPlaneZ0, {1.5, 0.25, 1.0, 0.25}, std::nullopt, kConf);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(*m, (ParamQuad{1.0, 0.25, 1.0, 0.25}));
}

TEST(Meet, CoincidentTangentPlanesAreSingular) {
    // The cylinder touches the plane along the x axis; at the seed both tangent
    // planes are z = 0 but the points differ along x.
    const Surface touching{cylinder(P(0, 0, 1), V(1, 0, 0), 1.0)};
    const Cylinder& cyl = *touching.get_if<Cylinder>();
    // Find the parameters of the cylinder's lowest generator.
    const SurfaceProjection low = cyl.project_point(P(0.7, 0, 0), kTol);
    ASSERT_EQ(low.distance, 0.0);
    EXPECT_FALSE(meet(kPlaneZ0, touching, {0.5, 0.0, low.u, low.v}, std::nullopt, kConf).has_value());
}

TEST(Meet, ParallelPlanesDoNotMeet) {
    const Surface up{plane(P(0, 0, 1), V(0, 0, 1))};
    EXPECT_FALSE(meet(kPlaneZ0, up, {0.0, 0.0, 0.0, 0.0}, std::nullopt, kConf).has_value());
}

TEST(Meet, PeriodicParameterMayLeaveItsDomain) {
    const Surface cyl{cylinder(P(0, 0, 0), V(0, 0, 1), 1.0)};
    const Surface slanted{plane(P(0, 0, 0.3), V(0.2, 0.1, 1.0))};
    const auto m = meet(cyl, slanted, {7.0, 0.5, 0.6, 0.1}, std::nullopt, kConf);
    ASSERT_TRUE(m.has_value());
    EXPECT_GT((*m)[0], kTwoPi);
    EXPECT_LE(gap(cyl, slanted, *m), kConf);
}

TEST(Meet, WithAPlaneTheResultLiesInIt) {
    const Surface sph{sphere(P(0, 0, 0), 1.0)};
    const StepPlane step{P(0.3, 5.0, -2.0), V(1, 0, 0)};  // x = 0.3, far from both surfaces' point
    const auto m = meet(kPlaneZ0, sph, {0.9, 0.1, 0.2, 0.1}, step, kConf);
    ASSERT_TRUE(m.has_value());
    const Point3D p = kPlaneZ0.eval_point((*m)[0], (*m)[1]);
    EXPECT_LE(std::abs(p.x - 0.3), kConf);
    EXPECT_LE(gap(kPlaneZ0, sph, *m), kConf);
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, kConf);
}

TEST(MeetWithFixed, HoldsTheParameterAndMeets) {
    // The unit sphere and the plane z = 0: with the sphere's longitude held
    // at 1, the equator point at that longitude.
    const Surface sph{sphere(P(0, 0, 0), 1.0)};
    const auto m = meet_with_fixed(sph, kPlaneZ0, {1.3, 0.2, 0.5, 0.5}, 0, 1.0, kConf);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ((*m)[0], 1.0);
    EXPECT_LE(gap(sph, kPlaneZ0, *m), kConf);
    EXPECT_NEAR(sph.eval_point((*m)[0], (*m)[1]).z, 0.0, kConf);
    // Parallel planes never meet, whatever is held.
    const Surface up{plane(P(0, 0, 1), V(0, 0, 1))};
    EXPECT_FALSE(meet_with_fixed(kPlaneZ0, up, {0.0, 0.0, 0.0, 0.0}, 2, 0.0, kConf).has_value());
}

TEST(Meet, ConvergesAtAnyScale) {
    // A sphere of radius k cut by the plane z = 0.99 k, confusion 1e-7 k:
    // its parameters are angles, the plane's lengths, so their derivatives
    // differ by k; the meeting point is found from the same start at every
    // scale, with or without a plane across the curve, or with the
    // sphere's longitude held.
    for (const double k : {1e-6, 1.0, 1e6, 1e8}) {
        const Surface sph{sphere(P(0, 0, 0), k)};
        const Surface cut{plane(P(0, 0, 0.99 * k), V(0, 0, 1))};
        const double c = 1e-7 * k;
        const Point3D start = sph.eval_point(0.3, 1.3);
        const SurfaceProjection on_cut = cut.project_point(start, {c, 1e-12, 1e-9});
        const ParamQuad seed{0.3, 1.3, on_cut.u, on_cut.v};
        const auto on_both = [&](const ParamQuad& q) {
            const Point3D p = sph.eval_point(q[0], q[1]);
            EXPECT_NEAR(std::hypot(std::hypot(p.x, p.y), p.z), k, c) << k;
            EXPECT_NEAR(p.z, 0.99 * k, c) << k;
            EXPECT_LE(distance(p, cut.eval_point(q[2], q[3])), c) << k;
        };
        const std::optional<ParamQuad> free = meet(sph, cut, seed, std::nullopt, c);
        ASSERT_TRUE(free) << k;
        on_both(*free);
        const StepPlane across{P(0, 0, 0), V(0, 1, 0)};
        const std::optional<ParamQuad> planed = meet(sph, cut, seed, across, c);
        ASSERT_TRUE(planed) << k;
        on_both(*planed);
        EXPECT_NEAR(sph.eval_point((*planed)[0], (*planed)[1]).y, 0.0, c) << k;
        const std::optional<ParamQuad> held = meet_with_fixed(sph, cut, seed, 0, 0.3, c);
        ASSERT_TRUE(held) << k;
        on_both(*held);
        EXPECT_EQ((*held)[0], 0.3);
    }
}

TEST(WithinBounds, ClampsBoundedDirectionsOnly) {
    // The square's directions are bounded to [0, 1]; the sphere's u is
    // periodic, its v bounded to [-π/2, π/2]; the plane's are unbounded.
    const Surface square{bilinear(P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0))};
    const Surface sph{sphere(P(0, 0, 0), 1.0)};
    EXPECT_EQ(within_bounds(square, sph, {1.5, -0.25, 7.0, 3.0}), (ParamQuad{1.0, 0.0, 7.0, kPi / 2}));
    EXPECT_EQ(within_bounds(sph, square, {-5.0, -2.0, 0.5, 0.75}), (ParamQuad{-5.0, -kPi / 2, 0.5, 0.75}));
    // A periodic parameter more than a period outside its domain (where
    // Newton's method beside a pole may throw it, and its evaluation loses
    // all precision) is taken back into the domain.
    for (const double far : {-9.0, 40.0, 1e15, -7.9e14}) {
        const ParamQuad q = within_bounds(sph, square, {far, 0.0, 0.5, 0.5});
        EXPECT_GE(q[0], 0.0) << far;
        EXPECT_LT(q[0], kTwoPi) << far;
        EXPECT_NEAR(std::remainder(q[0] - far, kTwoPi), 0.0, 1e-15 * std::abs(far) + 1e-15) << far;
    }
    EXPECT_EQ(within_bounds(kPlaneZ0, kPlaneZ0, {-1e300, 1e300, 3.0, -4.0}), (ParamQuad{-1e300, 1e300, 3.0, -4.0}));
}

TEST(MeetAt, DerivativesAreThoseAtTheMeetingPoint) {
    const Surface sph{sphere(P(0.1, 0.2, 0.0), 1.0)};
    const Surface cyl{cylinder(P(0, 0, 0), V(1, 0, 1), 0.8)};
    const ParamQuad seed{0.9, 0.1, 0.2, 0.3};
    const auto m = meet_at(sph, cyl, seed, std::nullopt, kConf);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->a, sph.eval_d1(m->at[0], m->at[1]));
    EXPECT_EQ(m->b, cyl.eval_d1(m->at[2], m->at[3]));
    EXPECT_LE(distance(m->a.point, m->b.point), kConf);
    const auto q = meet(sph, cyl, seed, std::nullopt, kConf);
    ASSERT_TRUE(q);
    EXPECT_EQ(*q, m->at);
}

TEST(MeetNear, FirstStepFromGivenDerivativesThenTheirOwn) {
    // Whatever derivatives the first step is handed (close by, none at all,
    // or from the far side of both surfaces), the result meets in the plane
    // and carries the derivatives at its own parameters.
    const Surface sph{sphere(P(0.1, 0.2, 0.0), 1.0)};
    const Surface cyl{cylinder(P(0, 0, 0), V(1, 0, 1), 0.8)};
    const auto start = meet_at(sph, cyl, {0.9, 0.1, 0.2, 0.3}, std::nullopt, kConf);
    ASSERT_TRUE(start);
    const Vector3D along = *normalized(cross(cross(start->a.su, start->a.sv), cross(start->b.su, start->b.sv)));
    // A plane a short step ahead, and one through the seed, which meets at once.
    const StepPlane planes[] = {{start->a.point + along * 0.05, along}, {start->a.point, along}};
    const ParamQuad seed = start->at;
    const SurfaceD1 none{};
    const struct {
        const char* name;
        SurfaceD1 da;
        SurfaceD1 db;
    } cases[] = {
        {"close by", start->a, start->b},
        {"zero", none, none},
        {"far side", sph.eval_d1(seed[0] + 3.0, -seed[1]), cyl.eval_d1(seed[2] + 3.0, seed[3] - 2.0)},
    };
    for (const StepPlane& plane : planes) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const std::pair<const SurfaceD1&, const SurfaceD1&> near{c.da, c.db};
            const auto m = meet_at(sph, cyl, seed, plane, kConf, &near);
            ASSERT_TRUE(m);
            EXPECT_EQ(m->a, sph.eval_d1(m->at[0], m->at[1]));
            EXPECT_EQ(m->b, cyl.eval_d1(m->at[2], m->at[3]));
            EXPECT_LE(distance(m->a.point, m->b.point), kConf);
            EXPECT_LE(std::abs(dot(m->a.point - plane.point, along)), kConf);
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
