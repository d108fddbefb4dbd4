// Conics with a sphere, cylinder or cone.

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "intersect/closed_form/conic_section.hpp"
#include "intersect/closed_form/conic_surface.hpp"
#include "intersect/closed_form/size_unit.hpp"
#include "intersect/closed_form/tolerance_floor.hpp"
#include "math/touching_roots.hpp"
#include "math/trig_equation.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

using namespace conic_section;

// What the implicit equations read of the surface: the base point the offset
// is taken from, the axis, the radius and, for the cone, cos²α.
struct QuadricTerms {
    Point3D base;  // sphere centre, cylinder origin, cone apex
    Vector3D axis;
    double radius = 0.0;  // sphere or cylinder
    double c2 = 0.0;      // cone: cos²α
};

QuadricTerms terms(const Sphere& s) { return {s.frame().origin, s.frame().z_direction, s.radius()}; }
QuadricTerms terms(const Cylinder& s) { return {s.frame().origin, s.frame().z_direction, s.radius()}; }
QuadricTerms terms(const Cone& s) {
    const double c = std::cos(s.semi_angle());
    return {s.apex(), s.frame().z_direction, 0.0, c * c};
}

// The conic's parameters at which the coincidence probes are taken; an empty
// span: no probes for the pair.
template <class Conic, class Surface>
std::span<const double> probes([[maybe_unused]] const Conic& conic, std::array<double, 5>& buffer) {
    if constexpr (is_closed<Conic>) {
        for (int k = 0; k < 5; ++k) buffer[k] = TWO_PI * k / 5;
        return buffer;
    } else if constexpr (std::is_same_v<Surface, Cone>) {
        if constexpr (std::is_same_v<Conic, Parabola3D>) {
            const double f = conic.focal();
            buffer = {-8.0 * f, -4.0 * f, 0.0, 4.0 * f, 8.0 * f};
        } else {
            buffer = {-1.0, -0.5, 0.0, 0.5, 1.0};
        }
        return buffer;
    } else {
        return {};
    }
}

// Whether the conic lies on the surface at every probe (none: never).
template <class Conic, class Surface>
bool coincident(const Conic& conic, const Surface& surface, const Tolerance& tol) {
    std::array<double, 5> buffer{};
    const std::span<const double> probe = probes<Conic, Surface>(conic, buffer);
    if (probe.empty()) return false;
    for (double t : probe) {
        if (!surface.contains(conic.eval_point(t), tol)) return false;
    }
    return true;
}

// The conic's frame against the surface's terms: the offset d of the conic's
// centre from the base point along the conic's x and y directions and along
// the axis, |d|², the cosines of the conic's x and y directions with the axis,
// cos²α and R².
struct Placement {
    double dx, dy, dz, dd, cx, cy, c2, rr;
};

TAVRILON_FORCE_INLINE Placement placement(const Frame3D& f, const QuadricTerms& q) noexcept {
    const Vector3D d = f.origin - q.base;
    return {dot(d, f.x_direction),      dot(d, f.y_direction),      dot(d, q.axis), squared_magnitude(d),
            dot(f.x_direction, q.axis), dot(f.y_direction, q.axis), q.c2,           q.radius * q.radius};
}

// A circle (a = b) with a sphere: no double-angle terms, the closed form of
// the plane case. The band is confusion times a bound on |P - S| + R, the
// factor between the implicit value and the distance to the sphere.
TAVRILON_FORCE_INLINE Candidates round_on_sphere(double a, double b, const Placement& o, double radius,
                                                 const Tolerance& tol) {
    Candidates candidates;
    const double tau = tol.confusion * max_ignoring_nan(std::sqrt(o.dd) + a + radius, MIN_NORMAL);
    const double A = 2.0 * a * o.dx;
    const double B = 2.0 * b * o.dy;
    const double C0 = (o.dd + (a * a + b * b) / 2.0) - o.rr;
    const double m = std::hypot(A, B);
    if (!(m <= tau) && !(std::fabs(C0) > m + tau)) {
        const double phi = std::atan2(B, A);
        const double alpha = std::acos(std::clamp(-C0 / m, -1.0, 1.0));
        if (std::fabs(C0) >= m - tau) {
            candidates.push({phi + alpha, 2});
        } else {
            candidates.push({phi + alpha, 1});
            candidates.push({phi - alpha, 1});
        }
    }
    return candidates;
}

// k2c·cos 2t + k2s·sin 2t + k1c·cos t + k1s·sin t + k0: the surface's implicit
// equation along an ellipse of radii a and b.
struct TrigTerms {
    double k2c = 0.0, k2s = 0.0, k1c = 0.0, k1s = 0.0, k0 = 0.0;
};

template <class Surface>
TrigTerms ellipse_terms(double a, double b, const Placement& o) noexcept {
    TrigTerms k;
    if constexpr (std::is_same_v<Surface, Sphere>) {
        k.k2c = (a * a - b * b) / 2.0;
        k.k1c = 2.0 * a * o.dx;
        k.k1s = 2.0 * b * o.dy;
        k.k0 = (o.dd + (a * a + b * b) / 2.0) - o.rr;
    } else if constexpr (std::is_same_v<Surface, Cylinder>) {
        const double d1 = (1.0 - o.cx * o.cx) * (a * a);
        const double d2 = (1.0 - o.cy * o.cy) * (b * b);
        k.k2c = (d1 - d2) / 2.0;
        k.k2s = -o.cx * o.cy * a * b;
        k.k1c = 2.0 * a * (o.dx - o.cx * o.dz);
        k.k1s = 2.0 * b * (o.dy - o.cy * o.dz);
        k.k0 = (((d1 + d2) / 2.0 + o.dd) - o.dz * o.dz) - o.rr;
    } else {
        const double e1 = (o.cx * o.cx - o.c2) * (a * a);
        const double e2 = (o.cy * o.cy - o.c2) * (b * b);
        k.k2c = (e1 - e2) / 2.0;
        k.k2s = o.cx * o.cy * a * b;
        k.k1c = 2.0 * a * (o.cx * o.dz - o.c2 * o.dx);
        k.k1s = 2.0 * b * (o.cy * o.dz - o.c2 * o.dy);
        k.k0 = ((e1 + e2) / 2.0 + o.dz * o.dz) - o.c2 * o.dd;
    }
    return k;
}

// The implicit equation along the parabola t ↦ (w·t², t), w = 1/(4f), as a
// quartic in t, constant term first.
template <class Surface>
std::array<double, 5> parabola_terms(double w, const Placement& o) noexcept {
    const double dx = o.dx, dy = o.dy, dz = o.dz, dd = o.dd, cx = o.cx, cy = o.cy, c2 = o.c2;
    if constexpr (std::is_same_v<Surface, Sphere>) {
        return {dd - o.rr, 2.0 * dy, 1.0 + 2.0 * w * dx, 0.0, w * w};
    } else if constexpr (std::is_same_v<Surface, Cylinder>) {
        return {(dd - dz * dz) - o.rr, 2.0 * (dy - cy * dz), (1.0 - cy * cy) + 2.0 * w * (dx - cx * dz),
                -2.0 * w * cx * cy, w * w * (1.0 - cx * cx)};
    } else {
        return {dz * dz - c2 * dd, 2.0 * (cy * dz - c2 * dy), (cy * cy - c2) + 2.0 * w * (cx * dz - c2 * dx),
                2.0 * w * cx * cy, w * w * (cx * cx - c2)};
    }
}

// The implicit equation along the hyperbola in the exponential of its
// parameter, s = e^t, times 4s², as a quartic in s, constant term first.
template <class Surface>
std::array<double, 5> hyperbola_terms(double a, double b, const Placement& o) noexcept {
    const double dx = o.dx, dy = o.dy, dz = o.dz, dd = o.dd, cx = o.cx, cy = o.cy, c2 = o.c2;
    if constexpr (std::is_same_v<Surface, Sphere>) {
        const double s = a * a + b * b;
        return {s, 4.0 * a * dx - 4.0 * b * dy, 4.0 * (dd - o.rr) + 2.0 * (a * a - b * b), 4.0 * a * dx + 4.0 * b * dy,
                s};
    } else if constexpr (std::is_same_v<Surface, Cylinder>) {
        const double d1 = (1.0 - cx * cx) * (a * a);
        const double d2 = (1.0 - cy * cy) * (b * b);
        const double mm = 2.0 * cx * cy * a * b;
        const double m = 4.0 * a * (dx - cx * dz);
        const double n = 4.0 * b * (dy - cy * dz);
        return {(d1 + d2) + mm, m - n, 4.0 * ((dd - dz * dz) - o.rr) + 2.0 * (d1 - d2), m + n, (d1 + d2) - mm};
    } else {
        const double e1 = (cx * cx - c2) * (a * a);
        const double e2 = (cy * cy - c2) * (b * b);
        const double mm = 2.0 * cx * cy * a * b;
        const double m = 4.0 * a * (cx * dz - c2 * dx);
        const double n = 4.0 * b * (cy * dz - c2 * dy);
        return {(e1 + e2) - mm, m - n, 4.0 * (dz * dz - c2 * dd) + 2.0 * (e1 - e2), m + n, (e1 + e2) + mm};
    }
}

template <class Conic, class Surface>
CurveSurfaceIntersection conic_quadric(const Conic& conic, const Surface& surface, const Tolerance& given) {
    const Tolerance tol = floored(given);
    if (coincident(conic, surface, tol)) return intersection::Coincident{};

    const QuadricTerms q = terms(surface);
    const Placement o = placement(conic.frame(), q);
    auto accept = [&](double t) { return surface.contains(conic.eval_point(t), tol); };
    if constexpr (is_closed<Conic>) {
        const double a = major_of(conic);
        const double b = minor_of(conic);
        if constexpr (std::is_same_v<Surface, Sphere>) {
            if (a == b) return verified(conic, surface, round_on_sphere(a, b, o, q.radius, tol), tol);
        }
        // The roots are angles: their tolerance is the confusion in units
        // of the conic's size.
        const TrigTerms k = ellipse_terms<Surface>(a, b, o);
        const Tolerance roots_tol = in_units(tol, size_unit(a));
        return verified(conic, surface, solve_trig(k.k2c, k.k2s, k.k1c, k.k1s, k.k0, roots_tol, accept), tol);
    } else if constexpr (std::is_same_v<Conic, Parabola3D>) {
        const double u = size_unit(4.0 * conic.focal());
        const std::array<double, 5> k = in_variable_units(parabola_terms<Surface>(1.0 / (4.0 * conic.focal()), o), u);
        return verified(conic, surface, roots_in_units(k, tol.confusion, u, accept), tol);
    } else {
        const double u = size_unit(major_of(conic));
        const std::array<double, 5> k = hyperbola_terms<Surface>(major_of(conic), minor_of(conic), o);
        return verified(conic, surface,
                        branch_candidates(
                            real_roots_touching(std::span<const double>(k), tol.confusion / u, in_exponential(accept))),
                        tol);
    }
}

}  // namespace

CircleSurfaceIntersection intersect(const Circle3D& conic, const Sphere& surface, const Tolerance& tol) {
    return as_circle_result(conic, conic_quadric(conic, surface, tol));
}
CircleSurfaceIntersection intersect(const Circle3D& conic, const Cylinder& surface, const Tolerance& tol) {
    return as_circle_result(conic, conic_quadric(conic, surface, tol));
}
CircleSurfaceIntersection intersect(const Circle3D& conic, const Cone& surface, const Tolerance& tol) {
    return as_circle_result(conic, conic_quadric(conic, surface, tol));
}

CurveSurfaceIntersection intersect(const Ellipse3D& conic, const Sphere& surface, const Tolerance& tol) {
    return conic_quadric(conic, surface, tol);
}
CurveSurfaceIntersection intersect(const Ellipse3D& conic, const Cylinder& surface, const Tolerance& tol) {
    return conic_quadric(conic, surface, tol);
}
CurveSurfaceIntersection intersect(const Ellipse3D& conic, const Cone& surface, const Tolerance& tol) {
    return conic_quadric(conic, surface, tol);
}

CurveSurfaceIntersection intersect(const Parabola3D& conic, const Sphere& surface, const Tolerance& tol) {
    return conic_quadric(conic, surface, tol);
}
CurveSurfaceIntersection intersect(const Parabola3D& conic, const Cylinder& surface, const Tolerance& tol) {
    return conic_quadric(conic, surface, tol);
}
CurveSurfaceIntersection intersect(const Parabola3D& conic, const Cone& surface, const Tolerance& tol) {
    return conic_quadric(conic, surface, tol);
}

CurveSurfaceIntersection intersect(const Hyperbola3D& conic, const Sphere& surface, const Tolerance& tol) {
    return conic_quadric(conic, surface, tol);
}
CurveSurfaceIntersection intersect(const Hyperbola3D& conic, const Cylinder& surface, const Tolerance& tol) {
    return conic_quadric(conic, surface, tol);
}
CurveSurfaceIntersection intersect(const Hyperbola3D& conic, const Cone& surface, const Tolerance& tol) {
    return conic_quadric(conic, surface, tol);
}

}  // namespace tavrilon
