// Whether two surfaces cross at a meeting point or only touch there: steep
// and shallow crossings pass, points beside a tangential contact (where the
// surfaces stay within the confusion of each other) fail, at any scale.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "intersect/marching/crossing_check.hpp"
#include "intersect/marching/march_limits.hpp"
#include "marching_support.hpp"
#include "values/transform.hpp"

namespace tavrilon::itest {
namespace {

// The meeting point of a and b nearest to `near`, and the check there
// (false where there is none, or the curve has no direction at all).
bool crosses_near(const Surface& a, const Surface& b, Point3D near, const Tolerance& tol = kTol) {
    const MarchLimits limits = march_limits(a, b, tol);
    const SurfaceProjection pa = a.project_point(near, {0.0, tol.angular, tol.parametric});
    const SurfaceProjection pb = b.project_point(a.eval_point(pa.u, pa.v), {0.0, tol.angular, tol.parametric});
    const std::optional<ParamQuad> q = meet(a, b, {pa.u, pa.v, pb.u, pb.v}, std::nullopt, limits.confusion);
    if (!q) return false;
    const SurfaceD1 da = a.eval_d1((*q)[0], (*q)[1]);
    const SurfaceD1 db = b.eval_d1((*q)[2], (*q)[3]);
    const std::optional<CurveDirection> t = curve_direction(da, db, limits.angular);
    return t && crosses_at(a, b, *q, da, db, *t, limits);
}

struct Case {
    const char* name;
    Surface a;
    Surface b;
    Point3D near;
    bool crosses;
};

std::vector<Case> cases() {
    const Surface flat{bilinear(P(0, 0, 0), P(0, 4, 0), P(4, 0, 0), P(4, 4, 0))};
    const Surface tilted{bilinear(P(0, 0, 0), P(0, 4, 0), P(4, 0, 0), P(4, 4, 0))
                             .transformed(Transform::rotation(Axis3D::make(P(0, 2, 0), V(1, 0, 0)).value(), 1e-5))};
    const Surface tangent_cylinder{cylinder(P(0, 0, 0), V(0, 0, 1), 1.0)};
    const Surface touching_plane{plane(P(1, 0, 0), V(1, 0, 0))};
    const double rho = std::sqrt(1.0 - 0.999998 * 0.999998);
    return {
        {"equator", kPlaneZ0, kUnitSphere, P(1, 0, 0), true},
        {"circle near the pole, parting by 20 confusions", kUnitSphere, plane(P(0, 0, 0.999998), V(0, 0, 1)),
         P(rho, 0, 0.999998), true},
        {"planes at 1e-5 radians", flat, tilted, P(1, 2, 0), true},
        // Beside the line where the plane touches the cylinder the two stay
        // within the confusion for about 4.5e-4 to either side.
        {"tangent line", tangent_cylinder, touching_plane, P(1, 0, 0.5), false},
        {"beside the tangent line", tangent_cylinder, touching_plane, P(1, 4e-5, 0.5), false},
        {"farther beside it", tangent_cylinder, touching_plane, P(1, 1.2e-4, -3.0), false},
        {"beside the point a sphere rests on", kPlaneZ0, sphere(P(0, 0, 1), 1.0), P(1e-4, 0, 0), false},
        // An edge of the square is where the curve starts; a probe along it
        // stays on the square.
        {"at a domain edge", Surface{square_z0()}, plane(P(0, 0, 0), V(0, 1, 1)), P(0, 0, 0), true},
    };
}

TEST(CrossesAt, CrossingsPassAndTouchingFails) {
    for (const Case& c : cases()) EXPECT_EQ(crosses_near(c.a, c.b, c.near), c.crosses) << c.name;
}

TEST(CrossesAt, TheSameAtAnyScaleAndPlace) {
    // Inputs and confusion scaled together, or moved far from the origin
    // with a confusion of 1e-6: the same answers.
    for (const double k : {1e-6, 1e3, 1e8}) {
        const Transform t = Transform::scaling(P(0, 0, 0), k);
        for (const Case& c : cases()) {
            const Surface a = transformed(c.a, t);
            const Surface b = transformed(c.b, t);
            EXPECT_EQ(crosses_near(a, b, t.apply_point(c.near), {kConf * k, 1e-12, 1e-9}), c.crosses)
                << c.name << " at " << k;
        }
    }
    const Transform far = Transform::translation(V(5e5, 5e6, 100));
    for (const Case& c : cases()) {
        EXPECT_EQ(
            crosses_near(transformed(c.a, far), transformed(c.b, far), far.apply_point(c.near), {1e-6, 1e-12, 1e-9}),
            c.crosses)
            << c.name;
    }
}

}  // namespace
}  // namespace tavrilon::itest
