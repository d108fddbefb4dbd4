/*
 * Validates and builds parabolas from a frame and a focal length, evaluates them, and finds where
 * the distance from a given point is stationary. make and transformed both finish in from_frame,
 * which checks the focal length. extrema gets its parameters as the real roots of a cubic;
 * project_point keeps the nearest, and contains uses it as the last of three tests.
 */
#include "curves/analytic/parabola.hpp"

#include "curves/analytic/conic_proximity.hpp"
#include "curves/analytic/curve_support.hpp"
#include "math/real_roots.hpp"
#include "math/safe_distance.hpp"

namespace tavrilon {
namespace {

using PE = ParabolaConstructionError;

std::expected<Parabola3D, PE> fail(PE e) noexcept { return std::unexpected(e); }

}  // namespace

std::expected<Parabola3D, PE> Parabola3D::make(Point3D apex, Vector3D normal, Vector3D x_direction,
                                               double focal) noexcept {
    const auto frame = Frame3D::make(apex, normal, x_direction);
    if (!frame) return fail(frame.error() == FrameConstructionError::NonFinite ? PE::NonFinite : PE::NullNormal);
    return from_frame(*frame, focal);
}

std::expected<Parabola3D, PE> Parabola3D::from_frame(const Frame3D& frame, double focal) noexcept {
    // A NaN focal length would pass the sign test below, because NaN <= 0 is false.
    if (!is_finite(focal)) return fail(PE::NonFinite);
    if (focal <= 0.0) return fail(PE::NonPositiveFocal);
    return Parabola3D(frame, focal);
}

Point3D Parabola3D::eval_point(double t) const noexcept {
    // t is the coordinate along y itself, not an arc length. With focal length 1, t = 2 gives s =
    // 1, the point (1,2) in the frame.
    const double s = (t * t) / (4.0 * focal_);
    return (frame_.origin + s * frame_.x_direction) + t * frame_.y_direction;
}

std::vector<Point3D> Parabola3D::eval_points(std::span<const double> ts) const {
    return map_each<Point3D>(ts, [this](double t) { return eval_point(t); });
}

Vector3D Parabola3D::eval_derivative(double t, std::uint32_t order) const {
    require_derivative_order(order);
    if (order == 1) return (t / (2.0 * focal_)) * frame_.x_direction + frame_.y_direction;
    if (order == 2) return (1.0 / (2.0 * focal_)) * frame_.x_direction;
    return {};
}

std::vector<CurveProjection> Parabola3D::extrema(Point3D p, const Tolerance& tol) const {
    if (!is_finite(p)) return {};
    const Vector3D d = p - frame_.origin;
    const double x = dot(d, frame_.x_direction);
    const double y = dot(d, frame_.y_direction);
    const double f = focal_;
    const double f8 = 8.0 * f * f;
    // Stationarity of (t²/(4f) - X)² + (t - Y)², times 8f².
    const double cubic[] = {-f8 * y, f8 - 4.0 * f * x, 0.0, 1.0};
    std::vector<CurveProjection> found;
    // The roots are already curve parameters, and t may be any real number, so none is filtered by
    // sign.
    for (const RealRoot& root : real_roots(cubic, stationary_root_tolerance(tol.confusion))) {
        found.push_back({root.value, tol.report_distance(safe_distance(p, eval_point(root.value)))});
    }
    sort_by_distance(found);
    return found;
}

CurveProjection Parabola3D::project_point(Point3D p, const Tolerance& tol) const {
    return nearest_or_nan(extrema(p, tol));
}

std::vector<CurveProjection> Parabola3D::project_points(std::span<const Point3D> points, const Tolerance& tol) const {
    return map_each<CurveProjection>(points, [&](Point3D p) { return project_point(p, tol); });
}

bool Parabola3D::contains(Point3D p, const Tolerance& tol) const {
    const double f4 = 4.0 * focal_;
    // For F = y² - 4fx the second derivative is at most 2 in size and the gradient (-4f, 2y) is
    // never shorter than 4f. At (1,2) with f = 1, F is 0 and the squared gradient is 32.
    const auto near = conic_proximity(frame_, p, tol.confusion, 2.0, f4, [&](double x, double y) {
        const double gy = 2.0 * y;
        return ImplicitSample{y * y - f4 * x, f4 * f4 + gy * gy};
    });
    if (near) return *near;
    // Any curve point within the tolerance is enough for a yes, so this spares the cubic; a miss
    // still needs the projection.
    if (distance(p, eval_point(parameter_of(p))) <= tol.confusion) return true;
    return project_point(p, tol).distance <= tol.confusion;
}

std::expected<Parabola3D, PE> Parabola3D::transformed(const Transform& t) const noexcept {
    const auto mapped = t.apply_frame(frame_);
    if (!mapped) return fail(mapped.error() == FrameConstructionError::NonFinite ? PE::NonFinite : PE::NullNormal);
    // The focal length is a length, so it takes the scale factor of the mapped frame: 1 becomes 2
    // under a factor of 2. from_frame then rejects a product that overflowed or fell to 0.
    return from_frame(mapped->first, mapped->second * focal_);
}

}  // namespace tavrilon
