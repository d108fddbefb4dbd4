/*
 * Builds circles in space and in the plane from checked input, evaluates them by angle and
 * projects points back onto them. The factories reduce their input to a frame or axes and a
 * radius, and return an error value when a check fails. Point queries take one path: parameter_of
 * finds the angle, eval_point gives the circle point there, and the distance between the two
 * decides the answer. Nothing changes a circle once it is built, so transformed returns a new one.
 */
#include "curves/analytic/circle.hpp"

#include <cmath>

#include "curves/analytic/curve_support.hpp"
#include "math/safe_distance.hpp"

namespace tavrilon {
namespace {

using CE = CircleConstructionError;

// Every frame failure other than NonFinite is reported as NullNormal. from_three_points does its
// own mapping, because its caller never supplied a normal.
CE frame_failure(FrameConstructionError e) noexcept {
    return e == FrameConstructionError::NonFinite ? CE::NonFinite : CE::NullNormal;
}

std::expected<double, CE> check_radius(double radius) noexcept {
    // The finite test has to come first: NaN < 0.0 is false, so a NaN would pass the sign test,
    // and minus infinity would be reported as NegativeRadius.
    if (!is_finite(radius)) return std::unexpected(CE::NonFinite);
    if (radius < 0.0) return std::unexpected(CE::NegativeRadius);
    return radius;
}

}  // namespace

std::expected<Circle3D, CE> Circle3D::make(Point3D center, Vector3D normal, double radius) noexcept {
    // The frame is checked before the radius, so a bad normal together with a negative radius
    // reports the normal.
    const auto frame = Frame3D::from_z(center, normal);
    if (!frame) return std::unexpected(frame_failure(frame.error()));
    const auto r = check_radius(radius);
    if (!r) return std::unexpected(r.error());
    return Circle3D(*frame, *r);
}

std::expected<Circle3D, CE> Circle3D::from_axis(const Axis3D& axis, double radius) noexcept {
    return make(axis.origin, axis.direction, radius);
}

std::expected<Circle3D, CE> Circle3D::from_frame(const Frame3D& frame, double radius) noexcept {
    const auto r = check_radius(radius);
    if (!r) return std::unexpected(r.error());
    return Circle3D(frame, *r);
}

std::expected<Circle3D, CE> Circle3D::from_three_points(Point3D p1, Point3D p2, Point3D p3) noexcept {
    constexpr double threshold = 1e-7;
    const Vector3D d21 = p2 - p1;
    const Vector3D d32 = p3 - p2;
    const Vector3D d31 = p3 - p1;
    const double l21 = magnitude(d21);
    const double l31 = magnitude(d31);
    // NaN compares false here and in the collinearity test, so non-finite points pass both and are
    // left to the frame and radius checks below.
    if (l21 < threshold || magnitude(d32) < threshold || l31 < threshold) {
        return std::unexpected(CE::ConfusedPoints);
    }
    // The cross product divided by the longer side is the shorter side times the sine of the angle
    // at p1, so this is a length test. For (0,0,0), (1,0,0), (2,1e-8,0) the product is 1e-8, below
    // 1e-7 · 2, and the points count as collinear.
    if (magnitude(cross(d21, d31)) <= threshold * max_ignoring_nan(l21, l31)) {
        return std::unexpected(CE::CollinearPoints);
    }
    // Circumcenter relative to p3.
    const Vector3D a = p1 - p3;
    // The offset from p3 is ((|a|²b − |b|²a) × w) / (2|w|²) with w = a × b. For p1 = (1,0,0), p2 =
    // (0,1,0), p3 = (-1,0,0): w = (0,0,2), u = (0,4,0), uw = (8,0,0) and den = 8, so the center is
    // p3 + (1,0,0), the origin.
    const Vector3D b = p2 - p3;
    const Vector3D w = cross(a, b);
    const Vector3D u = squared_magnitude(a) * b - squared_magnitude(b) * a;
    const Vector3D uw = cross(u, w);
    const double den = 2.0 * squared_magnitude(w);
    const Point3D center = p3 + Vector3D{uw.x / den, uw.y / den, uw.z / den};

    // Crossing the sides in travel order points the normal to the side from which p1, p2, p3 run
    // counterclockwise; swapping the factors would reverse the direction of the parameter.
    const auto frame = Frame3D::make(center, cross(d21, d32), p1 - center);
    if (!frame) {
        return std::unexpected(frame.error() == FrameConstructionError::NonFinite ? CE::NonFinite
                                                                                  : CE::CollinearPoints);
    }
    const double radius = distance(center, p1);
    // A distance cannot be negative, so only overflow or NaN is left to reject.
    if (!is_finite(radius)) return std::unexpected(CE::NonFinite);
    return Circle3D(*frame, radius);
}

Point3D Circle3D::eval_point(double t) const noexcept {
    const auto [s, c] = sin_cos(t);
    return (frame_.origin + (radius_ * c) * frame_.x_direction) + (radius_ * s) * frame_.y_direction;
}

std::vector<Point3D> Circle3D::eval_points(std::span<const double> ts) const {
    return map_each<Point3D>(ts, [this](double t) { return eval_point(t); });
}

// An order of 0 throws InternalFailure in trig_derivative instead of returning the point.
Vector3D Circle3D::eval_derivative(double t, std::uint32_t order) const {
    return trig_derivative(t, order, radius_, radius_, frame_.x_direction, frame_.y_direction);
}

// The sine term is the normal dotted with x × q, so the height of p along the normal drops out.
// With x = (1,0,0), z = (0,0,1) and q = (0,-2,5) it is -2 and the cosine term is 0, which gives
// -π/2, wrapped to 3π/2.
double Circle3D::parameter_of(Point3D p) const noexcept {
    const Vector3D q = p - frame_.origin;
    const Vector3D z = frame_.z_direction;
    const double zz = squared_magnitude(z);
    double sine = 0.0;
    // A normal too short to normalize leaves the sine at 0, so the sign of the cosine term alone
    // picks the angle.
    if (zz > MIN_NORMAL) {
        const double len = std::sqrt(zz);
        sine = dot(Vector3D{z.x / len, z.y / len, z.z / len}, cross(frame_.x_direction, q));
    }
    return wrap_angle(std::atan2(sine, dot(q, frame_.x_direction)));
}

CurveProjection Circle3D::project_point(Point3D p, const Tolerance& tol) const noexcept {
    const double angle = parameter_of(p);
    // The distance is taken at the computed angle, before the seam rule below may replace the
    // parameter.
    const double d = safe_distance(p, eval_point(angle));
    double t = into_period(angle);
    // The angle left to the seam times the radius is an arc length. With radius 10, confusion 1e-7
    // and an angle 5e-9 short of 2π, the arc is 5e-8 and the parameter becomes 0.
    if ((TWO_PI - t) * radius_ <= tol.confusion) t = 0.0;
    return {t, tol.report_distance(d)};
}

std::vector<CurveProjection> Circle3D::project_points(std::span<const Point3D> points, const Tolerance& tol) const {
    return map_each<CurveProjection>(points, [&](Point3D p) { return project_point(p, tol); });
}

bool Circle3D::contains(Point3D p, const Tolerance& tol) const noexcept {
    // A NaN distance compares false, so such a point is not contained.
    return distance(p, eval_point(parameter_of(p))) <= tol.confusion;
}

std::vector<CurveProjection> Circle3D::extrema(Point3D p, const Tolerance& tol) const {
    if (!is_finite(p)) return {};
    return {project_point(p, tol)};
}

std::expected<Circle3D, CE> Circle3D::transformed(const Transform& t) const noexcept {
    const auto mapped = t.apply_frame(frame_);
    if (!mapped) return std::unexpected(frame_failure(mapped.error()));
    // The scale multiplies the radius and the product can overflow, so it is checked again.
    const auto r = check_radius(mapped->second * radius_);
    if (!r) return std::unexpected(r.error());
    return Circle3D(mapped->first, *r);
}

std::expected<Circle2D, CE> Circle2D::make(double cx, double cy, double radius) noexcept {
    if (!is_finite(cx) || !is_finite(cy) || !is_finite(radius)) return std::unexpected(CE::NonFinite);
    if (radius < 0.0) return std::unexpected(CE::NegativeRadius);
    return Circle2D({cx, cy}, {1.0, 0.0}, {0.0, 1.0}, radius);
}

Point2D Circle2D::eval_point(double t) const noexcept {
    const auto [s, c] = sin_cos(t);
    return (center_ + (radius_ * c) * x_axis_) + (radius_ * s) * y_axis_;
}

std::vector<Point2D> Circle2D::eval_points(std::span<const double> ts) const {
    return map_each<Point2D>(ts, [this](double t) { return eval_point(t); });
}

Vector2D Circle2D::eval_derivative(double t, std::uint32_t order) const {
    return trig_derivative(t, order, radius_, radius_, x_axis_, y_axis_);
}

double Circle2D::parameter_of(Point2D p) const noexcept {
    const Vector2D v = p - center_;
    // Both stored axes are used, so the angle matches eval_point even when with_axes was given a
    // mirrored pair.
    return wrap_angle(std::atan2(dot(v, y_axis_), dot(v, x_axis_)));
}

CurveProjection Circle2D::project_point(Point2D p, const Tolerance& tol) const noexcept {
    const double t = parameter_of(p);
    return {t, tol.report_distance(safe_distance(p, eval_point(t)))};
}

std::vector<CurveProjection> Circle2D::project_points(std::span<const Point2D> points, const Tolerance& tol) const {
    return map_each<CurveProjection>(points, [&](Point2D p) { return project_point(p, tol); });
}

bool Circle2D::contains(Point2D p, const Tolerance& tol) const noexcept {
    return distance(p, eval_point(parameter_of(p))) <= tol.confusion;
}

std::vector<CurveProjection> Circle2D::extrema(Point2D p, const Tolerance& tol) const {
    if (!is_finite(p)) return {};
    return {project_point(p, tol)};
}

}  // namespace tavrilon
