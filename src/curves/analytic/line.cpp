/*
 * Builds straight lines in space and in the plane and drops perpendiculars onto them. The make
 * functions check their input and normalise the direction, and the later arithmetic depends on
 * that unit length: a plain dot product then gives the parameter of the foot. Both classes project
 * through the same template, and their batch methods apply the single-point ones to each element.
 */
#include "curves/analytic/line.hpp"

#include <cmath>

#include "curves/analytic/curve_support.hpp"
#include "math/safe_distance.hpp"

namespace tavrilon {
namespace {

// Foot parameter and distance from the foot, shared by both dimensions.
template <class P, class V>
CurveProjection foot_projection(P origin, V direction, P p, const Tolerance& tol) noexcept {
    // There is no division by the squared length of direction, so a direction that is not a unit
    // vector would give a wrong foot. For origin (1,0), direction (1,0) and p (4,3), t is 3, the
    // foot is (4,0) and the distance before report_distance is 3.
    const double t = dot(p - origin, direction);
    const P foot = origin + t * direction;
    return {t, tol.report_distance(safe_distance(foot, p))};
}

}  // namespace

std::expected<Line3D, LineConstructionError> Line3D::make(Point3D origin, Vector3D direction) noexcept {
    if (!is_finite(origin) || !is_finite(direction)) return std::unexpected(LineConstructionError::NonFinite);
    const auto unit = normalized(direction);
    if (!unit) return std::unexpected(LineConstructionError::NullDirection);
    return Line3D(origin, *unit);
}

std::expected<Line3D, LineConstructionError> Line3D::from_two_points(Point3D p1, Point3D p2) noexcept {
    const Vector3D d = p2 - p1;
    const double sq = squared_magnitude(d);
    // The test is on the squared length, so distinct points can count as confused: a gap of 1e-170
    // squares to 0. Two equal infinite points give a NaN difference, which compares false here and
    // ends as NonFinite.
    if (sq <= MIN_NORMAL) return std::unexpected(LineConstructionError::ConfusedPoints);
    if (!is_finite(p1)) return std::unexpected(LineConstructionError::NonFinite);
    // A non-finite p2 gives a non-finite difference; a difference too long for a
    // double has no usable length either.
    if (!is_finite(d) || !is_finite(sq)) return std::unexpected(LineConstructionError::NonFinite);
    const double length = std::sqrt(sq);
    // For a difference of (0,3,4) the length is 5 and u is (0,0.6,0.8). u is then a unit vector up
    // to rounding, and normalized has the last word on the stored direction, as in make.
    const Vector3D u{d.x / length, d.y / length, d.z / length};
    const auto unit = normalized(u);
    if (!unit) return std::unexpected(LineConstructionError::ConfusedPoints);
    return Line3D(p1, *unit);
}

std::vector<Point3D> Line3D::eval_points(std::span<const double> ts) const {
    return map_each<Point3D>(ts, [this](double t) { return eval_point(t); });
}

Vector3D Line3D::eval_derivative(double, std::uint32_t order) const {
    require_derivative_order(order);
    return order == 1 ? direction_ : Vector3D{};
}

CurveProjection Line3D::project_point(Point3D p, const Tolerance& tol) const noexcept {
    return foot_projection(origin_, direction_, p, tol);
}

std::vector<CurveProjection> Line3D::project_points(std::span<const Point3D> points, const Tolerance& tol) const {
    return map_each<CurveProjection>(points, [&](Point3D p) { return project_point(p, tol); });
}

bool Line3D::contains(Point3D p, const Tolerance& tol) const noexcept {
    const Point3D foot = eval_point(parameter_of(p));
    // The raw distance is compared, without the report_distance step that project_point applies. A
    // NaN distance compares false, so such a point is not contained.
    return distance(p, foot) <= tol.confusion;
}

std::vector<CurveProjection> Line3D::extrema(Point3D p, const Tolerance& tol) const {
    // project_point has no such check and would carry a NaN coordinate into its parameter.
    if (!is_finite(p)) return {};
    return {project_point(p, tol)};
}

std::expected<Line3D, LineConstructionError> Line3D::transformed(const Transform& t) const noexcept {
    // Going through make normalises the mapped direction again, so parameters are not kept when
    // lengths change: under a uniform scaling by 2 the point at t = 3 moves to t = 6. A direction
    // mapped to zero yields NullDirection.
    return make(t.apply_point(origin_), t.apply_vector(direction_));
}

std::expected<Line2D, LineConstructionError> Line2D::make(double ox, double oy, double dx, double dy) noexcept {
    if (!is_finite(ox) || !is_finite(oy) || !is_finite(dx) || !is_finite(dy)) {
        return std::unexpected(LineConstructionError::NonFinite);
    }
    // Only the direction is rescaled, so (3,4) is stored as (0.6,0.8) while the origin stays as
    // given.
    const auto unit = normalized(Vector2D{dx, dy});
    if (!unit) return std::unexpected(LineConstructionError::NullDirection);
    return Line2D({ox, oy}, *unit);
}

std::vector<Point2D> Line2D::eval_points(std::span<const double> ts) const {
    return map_each<Point2D>(ts, [this](double t) { return eval_point(t); });
}

Vector2D Line2D::eval_derivative(double, std::uint32_t order) const {
    require_derivative_order(order);
    // The point is linear in t, so the first derivative is the same everywhere and higher ones
    // vanish.
    return order == 1 ? direction_ : Vector2D{};
}

CurveProjection Line2D::project_point(Point2D p, const Tolerance& tol) const noexcept {
    return foot_projection(origin_, direction_, p, tol);
}

std::vector<CurveProjection> Line2D::project_points(std::span<const Point2D> points, const Tolerance& tol) const {
    return map_each<CurveProjection>(points, [&](Point2D p) { return project_point(p, tol); });
}

bool Line2D::contains(Point2D p, const Tolerance& tol) const noexcept {
    const Point2D foot = eval_point(parameter_of(p));
    return distance(p, foot) <= tol.confusion;
}

std::vector<CurveProjection> Line2D::extrema(Point2D p, const Tolerance& tol) const {
    if (!is_finite(p)) return {};
    return {project_point(p, tol)};
}

}  // namespace tavrilon
