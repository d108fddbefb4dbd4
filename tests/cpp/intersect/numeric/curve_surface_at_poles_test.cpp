// Lines through and beside the poles of B-spline patches (a sphere's poles, a
// cone's apex, the centre of a torus whose radii are equal), where a side of a
// patch collapses to a point: every crossing is found where the closed form
// puts it, in either direction along the line, at any scale, far from the
// origin and at any confusion, and a crossing at a pole reports the pole's
// parameters exactly (the collapsed direction at its start).

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "intersect/numeric/curve_surface.hpp"
#include "numeric_support.hpp"
#include "surfaces/surface_conversion.hpp"

namespace tavrilon::itest {
namespace {

constexpr double kHalfPi = 1.5707963267948966;
const double kSqrt2 = std::sqrt(2.0);
const double kSqrt3 = std::sqrt(3.0);

// Where the shapes are built: every length times `scale`, then moved by
// `offset`.
struct Placement {
    double scale;
    Vector3D offset;
    Point3D at(Point3D p) const { return Point3D{} + offset + scale * (p - Point3D{}); }
};

// A crossing at the line's parameter t (unit placement), and the surface's
// parameters there when it is a pole (a length parameter in units of scale).
struct Expected {
    double t;
    std::optional<std::array<double, 2>> pole;
    bool v_is_length = false;
};

struct PoleCase {
    std::string name;
    std::function<Surface(const Placement&)> surface;
    Point3D origin;
    Vector3D direction;
    std::vector<Expected> crossings;
};

Surface bspline_sphere(const Placement& p) { return Surface{to_bspline(sphere(p.at(P(0, 0, 0)), p.scale)).value()}; }
// Apex at v = −2 (radius 1 at v = 0, half angle π/6), the patch starting there.
Surface bspline_cone(const Placement& p) {
    return Surface{
        to_bspline_patch(cone(p.at(P(0, 0, 0)), V(0, 0, 1), kPi / 6, p.scale), 0.0, kTwoPi, -2 * p.scale, 8 * p.scale)
            .value()};
}
Surface horn_torus(const Placement& p) {
    return Surface{to_bspline(torus(p.at(P(0, 0, 0)), V(0, 0, 1), p.scale, p.scale)).value()};
}

std::vector<PoleCase> pole_cases() {
    const double r2 = std::sqrt(0.5);
    std::vector<PoleCase> cases{
        {"sphere axis up",
         bspline_sphere,
         P(0, 0, -5),
         V(0, 0, 1),
         {{4, std::array{0.0, -kHalfPi}}, {6, std::array{0.0, kHalfPi}}}},
        {"sphere axis down",
         bspline_sphere,
         P(0, 0, 5),
         V(0, 0, -1),
         {{4, std::array{0.0, kHalfPi}}, {6, std::array{0.0, -kHalfPi}}}},
        {"sphere axis from the centre",
         bspline_sphere,
         P(0, 0, 0),
         V(0, 0, 1),
         {{-1, std::array{0.0, -kHalfPi}}, {1, std::array{0.0, kHalfPi}}}},
        {"sphere 45 degrees through the south pole",
         bspline_sphere,
         P(1, 0, -2),
         V(-r2, 0, r2),
         {{kSqrt2, std::array{0.0, -kHalfPi}}, {2 * kSqrt2, std::nullopt}}},
        {"sphere 45 degrees through the north pole",
         bspline_sphere,
         P(0, 1, 2),
         V(0, -r2, -r2),
         {{kSqrt2, std::array{0.0, kHalfPi}}, {2 * kSqrt2, std::nullopt}}},
        {"cone along the axis through the apex",
         bspline_cone,
         P(0, 0, -5),
         V(0, 0, 1),
         {{5 - kSqrt3, std::array{0.0, -2.0}, true}}},
        {"cone 45 degrees through the apex",
         bspline_cone,
         P(1, 0, -kSqrt3 - 1),
         V(-r2, 0, r2),
         {{kSqrt2, std::array{0.0, -2.0}, true}}},
        {"horn torus across the centre",
         horn_torus,
         P(-5, 0, 0),
         V(1, 0, 0),
         {{3, std::nullopt}, {5, std::array{0.0, kPi}}, {7, std::nullopt}}},
    };
    // Beside a pole, along the axis or at 45 degrees around it.
    for (const double e : {1e-3, 1e-5, 1e-6}) {
        for (const int k : {1, 2}) {
            const double h = std::sqrt(1.0 - k * e * e);
            cases.push_back({"sphere " + std::to_string(e) + " beside the poles " + std::to_string(k),
                             bspline_sphere,
                             P(e, k == 2 ? e : 0.0, -5),
                             V(0, 0, 1),
                             {{5 - h, std::nullopt}, {5 + h, std::nullopt}}});
        }
    }
    return cases;
}

class SurfacePoleTest : public testing::TestWithParam<PoleCase> {};

TEST_P(SurfacePoleTest, MeetsWhereTheClosedFormSays) {
    const PoleCase& c = GetParam();
    for (const double scale : {0x1p-20, 1.0, 1e3}) {
        for (const bool far : {false, true}) {
            const Placement place{scale, far ? V(5e5, 5e6, 100) * scale : V(0, 0, 0)};
            const Surface surface = c.surface(place);
            const CurveArg curve = whole(line(place.at(c.origin), c.direction));
            for (const double share : {1e-7, 1e-4, 1e-2}) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << (far ? " far" : "") << ", confusion " << share);
                const Tolerance tol{share * scale, kTol.angular, kTol.parametric};
                const std::vector<CurveSurfaceHit> hits = intersect_curve_surface(curve, surface, tol).hits();
                ASSERT_EQ(hits.size(), c.crossings.size());
                for (std::size_t i = 0; i < hits.size(); ++i) {
                    const CurveSurfaceHit& h = hits[i];
                    const Expected& e = c.crossings[i];
                    EXPECT_NEAR(h.t, e.t * scale, 4.0 * tol.confusion + 1e-12 * scale);
                    EXPECT_LE(distance(h.point, surface.eval_point(h.u, h.v)), tol.confusion);
                    if (!e.pole) continue;
                    EXPECT_EQ(h.u, (*e.pole)[0]);
                    EXPECT_EQ(h.v, (*e.pole)[1] * (e.v_is_length ? scale : 1.0));
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Poles, SurfacePoleTest, testing::ValuesIn(pole_cases()),
                         [](const testing::TestParamInfo<PoleCase>& param) {
                             std::string name;
                             for (const char ch : param.param.name) name += std::isalnum(ch) ? ch : '_';
                             return name;
                         });

}  // namespace
}  // namespace tavrilon::itest
