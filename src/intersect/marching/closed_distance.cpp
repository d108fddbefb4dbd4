/*
 * Reduces a supported surface to a kind, a frame and up to two radii, then measures points in that
 * frame with the formula for the kind. A plane leaves both radii zero; a sphere or cylinder keeps
 * its radius in the major one.
 */
#include "intersect/marching/closed_distance.hpp"

#include <cmath>

#include "surfaces/surface_support.hpp"
#include "values/fp.hpp"

namespace tavrilon {

std::optional<ClosedDistance> ClosedDistance::of(const Surface& s) noexcept {
    if (const Plane* p = s.get_if<Plane>()) return ClosedDistance(Kind::Plane, p->frame(), 0.0, 0.0);
    if (const Sphere* p = s.get_if<Sphere>()) return ClosedDistance(Kind::Sphere, p->frame(), p->radius(), 0.0);
    if (const Cylinder* p = s.get_if<Cylinder>()) return ClosedDistance(Kind::Cylinder, p->frame(), p->radius(), 0.0);
    if (const Torus* p = s.get_if<Torus>()) {
        return ClosedDistance(Kind::Torus, p->frame(), p->major_radius(), p->minor_radius());
    }
    return std::nullopt;
}

double ClosedDistance::operator()(Point3D p) const noexcept {
    const auto [x, y, h] = frame_coordinates(frame_, p);
    double d = NAN;
    switch (kind_) {
        case Kind::Plane: d = h; break;
        case Kind::Sphere: d = std::sqrt((x * x + y * y) + h * h) - major_; break;
        case Kind::Cylinder: d = std::sqrt(x * x + y * y) - major_; break;
        case Kind::Torus: {
            // The nearest point lies on the tube circle of the meridian
            // plane through p on its own side of the axis, or (a spindle
            // torus) on the far side's.
            const double rho = std::sqrt(x * x + y * y);
            const double near = std::sqrt((rho - major_) * (rho - major_) + h * h) - minor_;
            const double far = std::sqrt((rho + major_) * (rho + major_) + h * h) - minor_;
            // Lying inside either circle counts as inside, and the nearer wall sets the size. With
            // major 1 and minor 2, a point at rho = 0.5, h = 0 has near = -1.5 and far = -0.5, so
            // d = -0.5.
            d = near < 0.0 || far < 0.0 ? -min_ignoring_nan(std::abs(near), std::abs(far))
                                        : min_ignoring_nan(near, far);
            break;
        }
    }
    // An overflow to infinity becomes NaN as well, leaving callers one failure value to test for.
    return is_finite(d) ? d : NAN;
}

}  // namespace tavrilon
