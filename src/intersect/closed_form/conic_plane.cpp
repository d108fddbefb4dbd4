// Conics with a plane.

#include <algorithm>
#include <cmath>

#include "intersect/closed_form/conic_section.hpp"
#include "intersect/closed_form/conic_surface.hpp"
#include "intersect/closed_form/size_unit.hpp"
#include "intersect/closed_form/tolerance_floor.hpp"
#include "intersect/closed_form/touching.hpp"
#include "math/quadratic_solution.hpp"

namespace tavrilon {

namespace {

using namespace conic_section;
using K = QuadraticSolution::Kind;

Candidates from_quadratic(const QuadraticSolution& s) {
    Candidates out;
    switch (s.kind) {
        case K::Two:
            out.push({s.first, 1});
            out.push({s.second, 1});
            break;
        case K::Touching: out.push({s.first, 2}); break;
        case K::One: out.push({s.first, 1}); break;
        case K::Degenerate:
        case K::None: break;
    }
    return out;
}

// A·cos t + B·sin t + C0 = 0 in closed form, with the band τ around the
// amplitude deciding emptiness and tangency.
Candidates trig_linear(double A, double B, double C0, double tau) {
    Candidates out;
    const double m = std::hypot(A, B);
    if (m <= tau) return out;
    if (std::fabs(C0) > m + tau) return out;
    const double phi = std::atan2(B, A);
    const double alpha = std::acos(std::clamp(-C0 / m, -1.0, 1.0));
    if (std::fabs(C0) >= m - tau) {
        out.push({phi + alpha, 2});
    } else {
        out.push({phi + alpha, 1});
        out.push({phi - alpha, 1});
    }
    return out;
}

template <class Conic>
CurveSurfaceIntersection conic_plane(const Conic& conic, const Plane& plane, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Frame3D& f = conic.frame();
    const Frame3D& pf = plane.frame();
    const Vector3D n = pf.z_direction;
    const double threshold = tol.angular_for_extent(extent_of(conic));
    const bool parallel = threshold >= magnitude(cross(f.z_direction, n));
    if (parallel && plane.contains(f.origin, tol)) return intersection::Coincident{};
    const Vector3D d = f.origin - pf.origin;
    const double dn = dot(d, n);
    auto accept = [&](double t) { return plane.contains(conic.eval_point(t), tol); };

    Candidates candidates;
    if constexpr (is_closed<Conic>) {
        const double a = major_of(conic);
        const double b = minor_of(conic);
        // The band scales with the distance of the centre from the plane and
        // the conic's size, never with where the plane's origin happens to be;
        // the confusion is taken in units of the conic's size.
        const double sigma = std::fabs(dn) + (a + b);
        const double tau = tol.confusion * max_ignoring_nan(sigma / size_unit(a), MIN_NORMAL);
        candidates = trig_linear(a * dot(f.x_direction, n), b * dot(f.y_direction, n), dn, tau);
    } else if constexpr (std::is_same_v<Conic, Parabola3D>) {
        // Solved in units of 4f, the parabola's size.
        const double u = size_unit(4.0 * conic.focal());
        const double a2 = dot(f.x_direction, n) / (4.0 * conic.focal());
        const double a1 = dot(f.y_direction, n);
        const QuadraticSolution s = solve_in_units(a2, a1, dn, tol.angular, tol.confusion, u);
        candidates = from_quadratic(touching_at(s, -a1 / (2.0 * a2), accept));
    } else {
        // An equation in e^t whose coefficients are lengths: divided by the
        // size unit, so that the confusion compares with pure numbers.
        const double u = size_unit(major_of(conic));
        const double ax = major_of(conic) * dot(f.x_direction, n);
        const double by = minor_of(conic) * dot(f.y_direction, n);
        const double a2 = ax + by;
        const double a1 = 2.0 * dn;
        const double a0 = ax - by;
        const QuadraticSolution s = QuadraticSolution::solve(a2 / u, a1 / u, a0 / u, tol.angular, tol.confusion / u);
        candidates = branch_candidates(from_quadratic(touching_at(s, -a1 / (2.0 * a2), in_exponential(accept))));
    }
    return verified(conic, plane, candidates, tol);
}

}  // namespace

CircleSurfaceIntersection intersect(const Circle3D& conic, const Plane& surface, const Tolerance& tol) {
    return as_circle_result(conic, conic_plane(conic, surface, tol));
}
CurveSurfaceIntersection intersect(const Ellipse3D& conic, const Plane& surface, const Tolerance& tol) {
    return conic_plane(conic, surface, tol);
}
CurveSurfaceIntersection intersect(const Parabola3D& conic, const Plane& surface, const Tolerance& tol) {
    return conic_plane(conic, surface, tol);
}
CurveSurfaceIntersection intersect(const Hyperbola3D& conic, const Plane& surface, const Tolerance& tol) {
    return conic_plane(conic, surface, tol);
}

}  // namespace tavrilon
