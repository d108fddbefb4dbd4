// Conics with a sphere, cylinder or cone.

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "intersect/closed_form/conic_section.hpp"
#include "intersect/closed_form/conic_surface.hpp"
#include "intersect/closed_form/tolerance_floor.hpp"
#include "math/touching_roots.hpp"
#include "math/trig_equation.hpp"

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
QuadricTerms terms(const Cylinder& s) {
    return {s.frame().origin, s.frame().z_direction, s.radius()};
}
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

template <class Conic, class Surface>
CurveSurfaceIntersection conic_quadric(const Conic& conic, const Surface& surface, const Tolerance& given) {
    const Tolerance tol = floored(given);
    std::array<double, 5> buffer{};
    const std::span<const double> probe = probes<Conic, Surface>(conic, buffer);
    if (!probe.empty()) {
        bool all = true;
        for (double t : probe) {
            if (!surface.contains(conic.eval_point(t), tol)) {
                all = false;
                break;
            }
        }
        if (all) return intersection::Coincident{};
    }

    const Frame3D& f = conic.frame();
    const QuadricTerms q = terms(surface);
    const Vector3D d = f.origin - q.base;
    const double dx = dot(d, f.x_direction);
    const double dy = dot(d, f.y_direction);
    const double dz = dot(d, q.axis);
    const double dd = squared_magnitude(d);
    const double cx = dot(f.x_direction, q.axis);
    const double cy = dot(f.y_direction, q.axis);
    const double c2 = q.c2;
    const double rr = q.radius * q.radius;
    auto accept = [&](double t) { return surface.contains(conic.eval_point(t), tol); };

    Candidates candidates;
    if constexpr (is_closed<Conic>) {
        const double a = major_of(conic);
        const double b = minor_of(conic);
        if constexpr (std::is_same_v<Surface, Sphere>) {
            if (a == b) {
                // No double-angle terms: the closed form of the plane case. The
                // band is confusion times a bound on |P - S| + R, the factor
                // between the implicit value and the distance to the sphere.
                const double tau = tol.confusion * max_ignoring_nan(std::sqrt(dd) + a + q.radius, MIN_NORMAL);
                const double A = 2.0 * a * dx;
                const double B = 2.0 * b * dy;
                const double C0 = (dd + (a * a + b * b) / 2.0) - rr;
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
                return verified(conic, surface, candidates, tol);
            }
        }
        double k2c = 0.0, k2s = 0.0, k1c = 0.0, k1s = 0.0, k0 = 0.0;
        if constexpr (std::is_same_v<Surface, Sphere>) {
            k2c = (a * a - b * b) / 2.0;
            k1c = 2.0 * a * dx;
            k1s = 2.0 * b * dy;
            k0 = (dd + (a * a + b * b) / 2.0) - rr;
        } else if constexpr (std::is_same_v<Surface, Cylinder>) {
            const double d1 = (1.0 - cx * cx) * (a * a);
            const double d2 = (1.0 - cy * cy) * (b * b);
            k2c = (d1 - d2) / 2.0;
            k2s = -cx * cy * a * b;
            k1c = 2.0 * a * (dx - cx * dz);
            k1s = 2.0 * b * (dy - cy * dz);
            k0 = (((d1 + d2) / 2.0 + dd) - dz * dz) - rr;
        } else {
            const double e1 = (cx * cx - c2) * (a * a);
            const double e2 = (cy * cy - c2) * (b * b);
            k2c = (e1 - e2) / 2.0;
            k2s = cx * cy * a * b;
            k1c = 2.0 * a * (cx * dz - c2 * dx);
            k1s = 2.0 * b * (cy * dz - c2 * dy);
            k0 = ((e1 + e2) / 2.0 + dz * dz) - c2 * dd;
        }
        candidates = solve_trig(k2c, k2s, k1c, k1s, k0, tol, accept);
    } else if constexpr (std::is_same_v<Conic, Parabola3D>) {
        const double w = 1.0 / (4.0 * conic.focal());
        std::array<double, 5> k{};
        if constexpr (std::is_same_v<Surface, Sphere>) {
            k = {dd - rr, 2.0 * dy, 1.0 + 2.0 * w * dx, 0.0, w * w};
        } else if constexpr (std::is_same_v<Surface, Cylinder>) {
            k = {(dd - dz * dz) - rr, 2.0 * (dy - cy * dz), (1.0 - cy * cy) + 2.0 * w * (dx - cx * dz),
                 -2.0 * w * cx * cy, w * w * (1.0 - cx * cx)};
        } else {
            k = {dz * dz - c2 * dd, 2.0 * (cy * dz - c2 * dy), (cy * cy - c2) + 2.0 * w * (cx * dz - c2 * dx),
                 2.0 * w * cx * cy, w * w * (cx * cx - c2)};
        }
        candidates = real_roots_touching(std::span<const double>(k), tol.confusion, accept);
    } else {
        const double a = major_of(conic);
        const double b = minor_of(conic);
        std::array<double, 5> k{};
        if constexpr (std::is_same_v<Surface, Sphere>) {
            const double s = a * a + b * b;
            k = {s, 4.0 * a * dx - 4.0 * b * dy, 4.0 * (dd - rr) + 2.0 * (a * a - b * b), 4.0 * a * dx + 4.0 * b * dy,
                 s};
        } else if constexpr (std::is_same_v<Surface, Cylinder>) {
            const double d1 = (1.0 - cx * cx) * (a * a);
            const double d2 = (1.0 - cy * cy) * (b * b);
            const double mm = 2.0 * cx * cy * a * b;
            const double m = 4.0 * a * (dx - cx * dz);
            const double n = 4.0 * b * (dy - cy * dz);
            k = {(d1 + d2) + mm, m - n, 4.0 * ((dd - dz * dz) - rr) + 2.0 * (d1 - d2), m + n, (d1 + d2) - mm};
        } else {
            const double e1 = (cx * cx - c2) * (a * a);
            const double e2 = (cy * cy - c2) * (b * b);
            const double mm = 2.0 * cx * cy * a * b;
            const double m = 4.0 * a * (cx * dz - c2 * dx);
            const double n = 4.0 * b * (cy * dz - c2 * dy);
            k = {(e1 + e2) - mm, m - n, 4.0 * (dz * dz - c2 * dd) + 2.0 * (e1 - e2), m + n, (e1 + e2) + mm};
        }
        candidates = branch_candidates(
            real_roots_touching(std::span<const double>(k), tol.confusion, in_exponential(accept)));
    }
    return verified(conic, surface, candidates, tol);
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
