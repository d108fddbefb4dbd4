// Conics with a plane: lying in it, crossing or touching it, the seam of the
// angle parameter, the parabola's and the hyperbola's cases; then random
// pairs, every hit on both and no crossing missed by a dense scan.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "conic_surface_hits.hpp"
#include "intersect/closed_form/conic_surface.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {
namespace {

TEST(ConicPlane, LyingInThePlane) {
    const Plane pl = plane(P(0, 0, 1), V(0, 0, 1));
    const Circle3D c = circle(P(3, 4, 1), V(0, 0, -1), 2.0);
    EXPECT_EQ(as<intersection::Circle>(intersect(c, pl, kTol)).circle, c);
    EXPECT_EQ(kind_of(intersect(ellipse(P(0, 0, 1), V(0, 0, 1), V(1, 1, 0), 3, 1), pl, kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(parabola(P(5, 0, 1), V(0, 0, 1), V(1, 0, 0), 2), pl, kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(hyperbola(P(5, 0, 1), V(0, 0, 1), V(0, 1, 0), 2, 1), pl, kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(circle(P(3, 4, 1.001), V(0, 0, 1), 2.0), pl, kTol)), "empty");
}

TEST(ConicPlane, TiltedCircleCrossesOrTouches) {
    const Plane pl = plane(P(0, 0, 0), V(0, 0, 1));
    const double tilt = 0.3;
    const Circle3D c = circle(P(0, 0, 0.5 * std::sin(tilt)), V(0, -std::sin(tilt), std::cos(tilt)), 1.0);
    const auto& two = hits_of(intersect(c, pl, kTol));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_LT(two[0].parameter, two[1].parameter);
    for (const auto& h : two) {
        EXPECT_EQ(h.multiplicity, 1u);
        EXPECT_NEAR(h.point.z, 0.0, 1e-12);
        EXPECT_TRUE(near(c.eval_point(h.parameter), h.point, 1e-12));
    }
    // Touching: the lowest point of the circle on the plane.
    const Circle3D t = circle(P(0, 0, std::sin(tilt)), V(0, -std::sin(tilt), std::cos(tilt)), 1.0);
    const auto& one = hits_of(intersect(t, pl, kTol));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].multiplicity, 2u);
    EXPECT_NEAR(one[0].point.z, 0.0, 1e-9);
}

TEST(ConicPlane, TheOriginOfThePlaneDoesNotMatter) {
    const double tilt = 0.05;
    const Circle3D c = circle(P(0, 0, 0), V(0, -std::sin(tilt), std::cos(tilt)), 1.0);
    const auto near_origin = intersect(c, plane(P(0, 0, 0), V(0, 0, 1)), kTol);
    const auto far_origin = intersect(c, plane(P(1e6, 0, 0), V(0, 0, 1)), kTol);
    EXPECT_EQ(hits_of(near_origin).size(), 2u);
    ASSERT_EQ(hits_of(far_origin).size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(hits_of(far_origin)[i].parameter, hits_of(near_origin)[i].parameter, 1e-9);
    }
}

TEST(ConicPlane, ZeroRadiusCircleIsParallelToEveryPlane) {
    const Circle3D c = circle(P(0, 0, 0.5 * kConf), V(1, 0, 0), 0.0);
    EXPECT_EQ(kind_of(intersect(c, plane(P(0, 0, 0), V(0, 0, 1)), kTol)), "circle");
    EXPECT_EQ(kind_of(intersect(c, plane(P(0, 0, -1), V(0, 0, 1)), kTol)), "empty");
}

struct SeamCase {
    bool ellipse;
    double radius;  // the radius that measures the arc: r, or the minor radius b
};

class ConicPlaneSeam : public ::testing::TestWithParam<SeamCase> {};

TEST_P(ConicPlaneSeam, AngleJustBelowTwoPiIsZero) {
    const SeamCase c = GetParam();
    // The plane x = x(u) cuts the curve at u and 2π - u; u just past 0.
    const double u = 0.4 * kConf / c.radius;
    const Plane pl = plane(P(0, 0, 0), V(0, 1, 0));
    auto check = [&](const auto& curve) {
        const Point3D p = curve.eval_point(-u);
        const auto& hits = hits_of(intersect(curve, plane(p, V(0, 1, 0)), kTol));
        ASSERT_GE(hits.size(), 1u);
        EXPECT_EQ(hits[0].parameter, 0.0);
        (void)pl;
    };
    if (c.ellipse) {
        check(ellipse(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 5.0 * c.radius, c.radius));
    } else {
        check(circle(P(0, 0, 0), V(0, 0, 1), c.radius));
    }
}

INSTANTIATE_TEST_SUITE_P(Radii, ConicPlaneSeam,
                         ::testing::Values(SeamCase{false, 1.0}, SeamCase{false, 50.0}, SeamCase{true, 1.0},
                                           SeamCase{true, 0.2}));

TEST(ConicPlane, ParabolaCases) {
    // Axis parallel to the plane, own plane not: the linear case, one crossing.
    const Parabola3D p = parabola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0);
    const auto& one = hits_of(intersect(p, plane(P(0, 2, 0), normalized(V(0, 1, 1)).value()), kTol));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].multiplicity, 1u);
    EXPECT_NEAR(one[0].parameter, 2.0, 1e-12);
    // The plane through the vertex perpendicular to the axis: a tangency there.
    const auto& t = hits_of(intersect(p, plane(P(0, 0, 0), V(1, 0, 0)), kTol));
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].multiplicity, 2u);
    EXPECT_NEAR(t[0].parameter, 0.0, 1e-12);
    EXPECT_TRUE(near(t[0].point, P(0, 0, 0), 1e-12));
}

TEST(ConicPlane, HyperbolaOtherBranchOnly) {
    const Hyperbola3D h = hyperbola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0, 1.0);
    EXPECT_EQ(kind_of(intersect(h, plane(P(-2, 0, 0), V(1, 0, 0)), kTol)), "empty");
    const auto& two = hits_of(intersect(h, plane(P(2, 0, 0), V(1, 0, 0)), kTol));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two[0].parameter, -std::acosh(2.0), 1e-12);
    EXPECT_NEAR(two[1].parameter, std::acosh(2.0), 1e-12);
}

// Random conic–plane pairs: every hit lies on both, and a dense scan of the
// plane distance along the conic finds no crossing the solver missed.
template <class Conic>
void check_conic_plane(const Conic& conic, const Plane& pl, double lo, double hi, bool periodic) {
    const auto r = intersect(conic, pl, kTol);
    if (kind_of(r) == "coincident" || kind_of(r) == "circle") return;
    std::vector<double> ts;
    if (const auto* h = std::get_if<HitsC>(&r)) {
        for (const auto& x : h->hits) {
            ts.push_back(x.parameter);
            EXPECT_LE(std::fabs(signed_distance(pl, x.point)), 1e-9);
            EXPECT_TRUE(near(conic.eval_point(x.parameter), x.point, 1e-9));
        }
    }
    // A periodic conic's crossing may be reported a whole turn away.
    std::vector<double> reported = ts;
    if (periodic) {
        for (double t : ts) reported.insert(reported.end(), {t + kTwoPi, t - kTwoPi});
    }
    expect_sign_changes_reported([&](double t) { return signed_distance(pl, conic.eval_point(t)); }, lo, hi, 5000,
                                 reported);
}

TEST(ConicPlaneOracle, RandomPairsMissNoCrossing) {
    Random rng(105);
    for (int i = 0; i < 300; ++i) {
        const Plane pl = plane(rng.point(2.0), rng.direction());
        const Frame3D f = Frame3D::from_z(rng.point(2.0), rng.direction()).value();
        const double a = rng.uniform(0.5, 3.0);
        const double b = rng.uniform(0.2, a);
        check_conic_plane(Circle3D::from_frame(f, a).value(), pl, 0.0, kTwoPi, true);
        check_conic_plane(Ellipse3D::from_frame(f, a, b).value(), pl, 0.0, kTwoPi, true);
        check_conic_plane(Parabola3D::from_frame(f, b).value(), pl, -8.0, 8.0, false);
        check_conic_plane(Hyperbola3D::from_frame(f, a, b).value(), pl, -3.0, 3.0, false);
    }
}

}  // namespace
}  // namespace tavrilon::itest
