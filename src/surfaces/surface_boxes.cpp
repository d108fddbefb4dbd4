/*
 * Computes axis-aligned boxes for the bounded surfaces and a point-plus-radius placement for the
 * unbounded ones. The Surface overload unpacks the variant and forwards to the overload of the
 * held kind. For a Surface, exactly one of bounding_box and placement can describe it by kind, so
 * callers choose between them by which returns a value.
 */
#include "surfaces/surface_boxes.hpp"

#include <cmath>
#include <type_traits>
#include <variant>

namespace tavrilon {

BoundingBox3D bounding_box(const Sphere& sphere) {
    const Point3D o = sphere.center();
    const double r = sphere.radius();
    return {{o.x - r, o.y - r, o.z - r}, {o.x + r, o.y + r, o.z + r}};
}

BoundingBox3D bounding_box(const Torus& torus) {
    const Frame3D& f = torus.frame();
    const double big = torus.major_radius();
    const double small = torus.minor_radius();
    // A point of the centre circle at angle t has the offset R·(x_k·cos t + y_k·sin t) on axis k,
    // which peaks at R·hypot(x_k, y_k); the tube adds r in every direction. With R = 3, r = 1 and
    // the frame on the world axes, ex = ey = 4 and ez = 1.
    const double ex = std::hypot(f.x_direction.x, f.y_direction.x) * big + small;
    const double ey = std::hypot(f.x_direction.y, f.y_direction.y) * big + small;
    const double ez = std::hypot(f.x_direction.z, f.y_direction.z) * big + small;
    const Point3D o = f.origin;
    return {{o.x - ex, o.y - ey, o.z - ez}, {o.x + ex, o.y + ey, o.z + ez}};
}

// The box can be larger than the surface, which need not reach its inner poles.
std::optional<BoundingBox3D> bounding_box(const BSplineSurface& surface) {
    return BoundingBox3D::of_points(surface.poles());
}

std::optional<BoundingBox3D> bounding_box(const Surface& surface) {
    return std::visit(
        [](const auto& s) -> std::optional<BoundingBox3D> {
            using S = std::remove_cvref_t<decltype(s)>;
            // The unbounded kinds must not reach this call: having no overload of their own, they
            // would convert implicitly to Surface and recurse without end.
            if constexpr (std::is_same_v<S, Sphere> || std::is_same_v<S, Torus> || std::is_same_v<S, BSplineSurface>) {
                return bounding_box(s);
            } else {
                // Every other kind must be named here, so that a new one is
                // not silently left without a box.
                static_assert(std::is_same_v<S, Plane> || std::is_same_v<S, Cylinder> || std::is_same_v<S, Cone>,
                              "a surface kind without a bounding box rule");
                return std::nullopt;
            }
        },
        surface.variant());
}

// The kinds tested here must stay the ones bounding_box leaves without a box; unlike there, no
// static_assert guards the list.
std::optional<SurfacePlacement> placement(const Surface& surface) {
    if (const Plane* s = surface.get_if<Plane>()) return SurfacePlacement{s->frame().origin, 0.0};
    if (const Cylinder* s = surface.get_if<Cylinder>()) return SurfacePlacement{s->frame().origin, s->radius()};
    if (const Cone* s = surface.get_if<Cone>()) return SurfacePlacement{s->frame().origin, std::abs(s->ref_radius())};
    return std::nullopt;
}

}  // namespace tavrilon
