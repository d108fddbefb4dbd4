#pragma once
// Shared helpers of the intersection tests: shape makers that cannot fail,
// variant access with readable failures, and the signed implicit functions
// the sign-change scans use.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "curves/analytic/circle.hpp"
#include "curves/analytic/ellipse.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "curves/analytic/line.hpp"
#include "curves/analytic/parabola.hpp"
#include "surfaces/analytic/cone.hpp"
#include "surfaces/analytic/cylinder.hpp"
#include "surfaces/analytic/plane.hpp"
#include "surfaces/analytic/sphere.hpp"
#include "surfaces/analytic/torus.hpp"
#include "test_support.hpp"
#include "values/tolerance.hpp"

namespace tavrilon::itest {

using testing_support::near;
using testing_support::Random;

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline const Tolerance kTol{};
inline const double kConf = kTol.confusion;

inline Point3D P(double x, double y, double z) { return {x, y, z}; }
inline Vector3D V(double x, double y, double z) { return {x, y, z}; }

inline Line3D line(Point3D o, Vector3D d) { return Line3D::make(o, d).value(); }
inline Circle3D circle(Point3D c, Vector3D n, double r) { return Circle3D::make(c, n, r).value(); }
inline Ellipse3D ellipse(Point3D c, Vector3D n, Vector3D x, double a, double b) {
    return Ellipse3D::make(c, n, x, a, b).value();
}
inline Parabola3D parabola(Point3D c, Vector3D n, Vector3D x, double f) { return Parabola3D::make(c, n, x, f).value(); }
inline Hyperbola3D hyperbola(Point3D c, Vector3D n, Vector3D x, double a, double b) {
    return Hyperbola3D::make(c, n, x, a, b).value();
}
inline Plane plane(Point3D o, Vector3D n) { return Plane::make(o, n).value(); }
inline Sphere sphere(Point3D c, double r) { return Sphere::make(c, r).value(); }
inline Cylinder cylinder(Point3D o, Vector3D axis, double r) { return Cylinder::make(o, axis, r).value(); }
inline Cone cone(Point3D o, Vector3D axis, double alpha, double r) { return Cone::make(o, axis, alpha, r).value(); }
inline Torus torus(Point3D c, Vector3D axis, double big, double small) {
    return Torus::make(c, axis, big, small).value();
}

// A copy of the alternative held, or a test failure naming the index found.
template <class T, class Variant>
T as(const Variant& v) {
    const T* p = std::get_if<T>(&v);
    if (p == nullptr) {
        ADD_FAILURE() << "expected kind " << T::kind << ", got variant index " << v.index();
        throw std::runtime_error("wrong variant");
    }
    return *p;
}

template <class Variant>
std::string_view kind_of(const Variant& v) {
    return std::visit([](const auto& x) { return std::string_view(std::decay_t<decltype(x)>::kind); }, v);
}

// A tolerance beside the one it must act as: the closed forms read a NaN or
// negative confusion or angular tolerance as 0.
struct ToleranceAsZero {
    Tolerance given;
    Tolerance acts_as;
};
inline const ToleranceAsZero kTolerancesAsZero[] = {
    {{testing_support::kNaN, testing_support::kNaN, 1e-9}, {0.0, 0.0, 1e-9}},
    {{-1.0, -1e-12, 1e-9}, {0.0, 0.0, 1e-9}},
    {{-0.0, -testing_support::kInf, 1e-9}, {0.0, 0.0, 1e-9}},
    {{testing_support::kNaN, 1e-12, 1e-9}, {0.0, 1e-12, 1e-9}},
    {{1e-7, -testing_support::kNaN, 1e-9}, {1e-7, 0.0, 1e-9}},
    {{-1e-7, 0.5, 1e-9}, {0.0, 0.5, 1e-9}},
};

// A sign change of a sampled function between the parameters a and b;
// `clear` when both values lie beyond the tolerance the scan was given.
struct SignChange {
    double a;
    double b;
    bool clear;
};

// The sign changes of f at n + 1 evenly spaced parameters of [lo, hi].
template <class F>
std::vector<SignChange> sign_changes(F f, double lo, double hi, int n, double tolerance) {
    std::vector<SignChange> out;
    double prev = f(lo);
    for (int k = 1; k <= n; ++k) {
        const double a = lo + (hi - lo) * (k - 1) / n;
        const double b = lo + (hi - lo) * k / n;
        const double cur = f(b);
        if ((prev < 0.0) != (cur < 0.0)) {
            out.push_back({a, b, std::fabs(prev) > tolerance && std::fabs(cur) > tolerance});
        }
        prev = cur;
    }
    return out;
}

// Signed implicit functions, scaled to about a distance near the surface.
inline double signed_distance(const Plane& s, Point3D p) { return dot(p - s.frame().origin, s.frame().z_direction); }
inline double signed_distance(const Sphere& s, Point3D p) { return distance(p, s.frame().origin) - s.radius(); }
inline double signed_distance(const Cylinder& s, Point3D p) {
    const Vector3D w = p - s.frame().origin;
    const Vector3D radial = w - dot(w, s.frame().z_direction) * s.frame().z_direction;
    return magnitude(radial) - s.radius();
}
// Zero on both nappes; negative inside either.
inline double signed_distance(const Cone& s, Point3D p) {
    const Vector3D w = p - s.apex();
    const double h = dot(w, s.frame().z_direction);
    const Vector3D radial = w - h * s.frame().z_direction;
    const double a = std::fabs(s.semi_angle());
    return magnitude(radial) * std::cos(a) - std::fabs(h) * std::sin(a);
}
// The distance to the nearer of the meridian's two tube circles (the one
// across the axis matters when the major radius is below the minor one),
// negative inside exactly one tube, so that the sign changes at every
// crossing of the surface. Equal to the near tube's distance otherwise.
inline double signed_distance(const Torus& s, Point3D p) {
    const Vector3D w = p - s.frame().origin;
    const double h = dot(w, s.frame().z_direction);
    const double rho = magnitude(w - h * s.frame().z_direction);
    const double near = std::hypot(rho - s.major_radius(), h) - s.minor_radius();
    const double across = std::hypot(rho + s.major_radius(), h) - s.minor_radius();
    if (std::fabs(near) <= std::fabs(across)) return across < 0.0 ? -near : near;
    return near < 0.0 ? -across : across;
}

// Surface distance: the distance to the surface point at the point's own parameters.
template <class S>
double surface_distance(const S& s, Point3D p) {
    const auto [u, v] = s.parameters_of(p);
    return distance(p, s.eval_point(u, v));
}

// Every change of sign of `gauge` between n + 1 evenly spaced parameters of
// [lo, hi] lies within 1e-6 of one of the reported parameters `ts`.
template <class Gauge>
void expect_sign_changes_reported(const Gauge& gauge, double lo, double hi, int n, const std::vector<double>& ts) {
    double prev = gauge(lo);
    for (int i = 1; i <= n; ++i) {
        const double a = lo + (hi - lo) * (i - 1) / n;
        const double b = lo + (hi - lo) * i / n;
        const double cur = gauge(b);
        if ((prev < 0.0) != (cur < 0.0)) {
            bool found = false;
            for (double t : ts) found = found || (t >= a - 1e-6 && t <= b + 1e-6);
            EXPECT_TRUE(found) << "missed crossing in [" << a << ", " << b << "]";
        }
        prev = cur;
    }
}

}  // namespace tavrilon::itest
