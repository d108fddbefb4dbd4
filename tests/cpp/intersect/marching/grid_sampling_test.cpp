// What the seeding grid of marching evaluates: the points of a surface over a
// grid of parameters (those of eval_point to the bit) and the closed-form
// signed distance of a point from an analytic surface.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "intersect/marching/closed_distance.hpp"
#include "intersect/marching/grid_points.hpp"
#include "marching_support.hpp"

namespace tavrilon::itest {
namespace {

Vector3D unit_of(Vector3D v) { return v * (1.0 / magnitude(v)); }

TEST(GridPoints, EqualEvalPointToTheBit) {
    const std::vector<Surface> surfaces{
        Surface{plane(P(1, 2, 3), V(1, -1, 2))},
        Surface{sphere(P(1, -2, 0.5), 2.0)},
        Surface{cylinder(P(0.3, 0, 0), V(1, 1, 1), 0.7)},
        Surface{cone(P(0, 1, 0), V(0, 1, 1), 0.4, 1.5)},
        Surface{torus(P(0, 0, 1), V(0.2, 0, 1), 2.0, 0.5)},
        Surface{torus(P(5e5, 5e6, 100), V(0, 0, 1), 0.4, 0.6)},
        Surface{square_z0()},
    };
    const std::vector<double> us{-7.0, 0.0, 0.1, 1.0, 3.141592653589793, 4.5, 6.283185307179586, 1e3};
    const std::vector<double> vs{-1.5707963267948966, -0.3, 0.0, 0.2, 0.9, 1.5707963267948966};
    for (std::size_t k = 0; k < surfaces.size(); ++k) {
        std::vector<Point3D> grid(us.size() * vs.size());
        grid_points(surfaces[k], us, vs, grid);
        for (std::size_t i = 0; i < vs.size(); ++i) {
            for (std::size_t j = 0; j < us.size(); ++j) {
                const Point3D want = surfaces[k].eval_point(us[j], vs[i]);
                const Point3D got = grid[us.size() * i + j];
                EXPECT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z) << k << " " << i << " " << j;
            }
        }
    }
}

// Points offset along the outward normal from a point of the surface by t
// lie t from it (negative inside) while |t| stays below the radii of
// curvature there; the normal comes from the shape's own construction.
struct OffsetCase {
    const char* name;
    Surface surface;
    Point3D centre;
    Vector3D axis;   // unit; unused for a sphere
    double tube;     // a torus's major radius, else 0
    double inward;   // largest offset inside
    double outward;  // largest offset outside
};

Vector3D outward_normal(const OffsetCase& c, Point3D foot) {
    if (c.surface.get_if<Plane>() != nullptr) return c.axis;
    const Vector3D q = foot - c.centre;
    if (c.surface.get_if<Sphere>() != nullptr) return unit_of(q);
    const Vector3D radial = q - c.axis * dot(q, c.axis);
    if (c.surface.get_if<Cylinder>() != nullptr) return unit_of(radial);
    const Point3D tube_centre = c.centre + unit_of(radial) * c.tube;
    return unit_of(foot - tube_centre);
}

TEST(ClosedDistance, OffsetsAlongTheNormal) {
    const Vector3D tilted = unit_of(V(1, 1, 1));
    const std::vector<OffsetCase> cases{
        {"plane", Surface{plane(P(1, 2, 3), V(1, -1, 2))}, P(1, 2, 3), unit_of(V(1, -1, 2)), 0.0, 50.0, 50.0},
        {"sphere", Surface{sphere(P(1, -2, 0.5), 2.0)}, P(1, -2, 0.5), V(0, 0, 1), 0.0, 1.5, 40.0},
        {"cylinder", Surface{cylinder(P(0.3, 0, 0), tilted, 0.7)}, P(0.3, 0, 0), tilted, 0.0, 0.5, 9.0},
        {"torus", Surface{torus(P(0, 0, 1), V(0, 0, 1), 2.0, 0.5)}, P(0, 0, 1), V(0, 0, 1), 2.0, 0.4, 0.4},
        {"far tiny torus", Surface{torus(P(5e5, 5e6, 100), V(0, 0, 1), 2e-3, 5e-4)}, P(5e5, 5e6, 100), V(0, 0, 1), 2e-3,
         4e-4, 4e-4},
    };
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const OffsetCase& c : cases) {
        const std::optional<ClosedDistance> d = ClosedDistance::of(c.surface);
        ASSERT_TRUE(d) << c.name;
        const double scale = std::abs(c.centre.x) + std::abs(c.centre.y) + std::abs(c.centre.z) + c.outward;
        for (int n = 0; n < 200; ++n) {
            const double u = 6.283185307179586 * unit(rng);
            const double v = c.surface.get_if<Plane>() != nullptr || c.surface.get_if<Cylinder>() != nullptr
                                 ? 4.0 * unit(rng) - 2.0
                                 : (c.surface.get_if<Sphere>() != nullptr ? 3.0 * unit(rng) - 1.5
                                                                          : 6.283185307179586 * unit(rng));
            const Point3D foot = c.surface.eval_point(u, v);
            const double t = unit(rng) < 0.5 ? -c.inward * unit(rng) : c.outward * unit(rng);
            const Point3D p = foot + outward_normal(c, foot) * t;
            EXPECT_NEAR((*d)(p), t, 1e-13 * scale) << c.name << " u " << u << " v " << v << " t " << t;
        }
    }
}

TEST(ClosedDistance, SpindleTorusCentreAndSurfacesWithoutClosedForm) {
    // The centre of a spindle torus (R = 0.4, r = 0.6) lies inside both tubes,
    // 0.2 from the nearest point of each.
    const std::optional<ClosedDistance> spindle = ClosedDistance::of(Surface{torus(P(1, 1, 1), V(0, 0, 1), 0.4, 0.6)});
    ASSERT_TRUE(spindle);
    EXPECT_NEAR((*spindle)(P(1, 1, 1)), -0.2, 1e-15);
    // On the axis above the centre: outside, hypot(0.4, 1) - 0.6.
    EXPECT_NEAR((*spindle)(P(1, 1, 2)), std::hypot(0.4, 1.0) - 0.6, 1e-15);
    EXPECT_FALSE(ClosedDistance::of(Surface{cone(P(0, 0, 0), V(0, 0, 1), 0.4, 1.0)}));
    EXPECT_FALSE(ClosedDistance::of(Surface{square_z0()}));
    // Not finite where a coordinate overflows.
    const std::optional<ClosedDistance> s = ClosedDistance::of(kUnitSphere);
    EXPECT_TRUE(std::isnan((*s)(P(1e300, 1e300, 0))));
}

}  // namespace
}  // namespace tavrilon::itest
