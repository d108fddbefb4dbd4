#pragma once
// Builders of the curves that surface intersections report. Each gives
// nothing when its data is out of range, so that a solver can choose what
// such a configuration reports. Internal to the intersection solvers.

#include <optional>

#include "curves/analytic/circle.hpp"
#include "curves/analytic/ellipse.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "curves/analytic/line.hpp"
#include "curves/analytic/parabola.hpp"

namespace tavrilon::result_curve {

// The circle on Frame3D::from_z(centre, normal).
inline std::optional<Circle3D> circle(Point3D centre, Vector3D normal, double radius) noexcept {
    const auto c = Circle3D::make(centre, normal, radius);
    if (!c) return std::nullopt;
    return *c;
}
inline std::optional<Line3D> line(Point3D origin, Vector3D direction) noexcept {
    const auto l = Line3D::make(origin, direction);
    if (!l) return std::nullopt;
    return *l;
}
// On Frame3D::make(origin, normal, x_hint).
inline std::optional<Ellipse3D> ellipse(Point3D origin, Vector3D normal, Vector3D x_hint, double major,
                                        double minor) noexcept {
    const auto f = Frame3D::make(origin, normal, x_hint);
    if (!f) return std::nullopt;
    const auto e = Ellipse3D::from_frame(*f, major, minor);
    if (!e) return std::nullopt;
    return *e;
}
inline std::optional<Parabola3D> parabola(Point3D apex, Vector3D normal, Vector3D x_hint, double focal) noexcept {
    const auto f = Frame3D::make(apex, normal, x_hint);
    if (!f) return std::nullopt;
    const auto p = Parabola3D::from_frame(*f, focal);
    if (!p) return std::nullopt;
    return *p;
}
inline std::optional<Hyperbola3D> hyperbola(Point3D centre, Vector3D normal, Vector3D x_hint, double major,
                                            double minor) noexcept {
    const auto f = Frame3D::make(centre, normal, x_hint);
    if (!f) return std::nullopt;
    const auto h = Hyperbola3D::from_frame(*f, major, minor);
    if (!h) return std::nullopt;
    return *h;
}

}  // namespace tavrilon::result_curve
