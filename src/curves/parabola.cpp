/*
 * Builds, evaluates and maps parabolas held as an apex frame and a positive focal length. Both
 * make and transformed pass through from_frame, so the divisions by the focal length in the
 * evaluators need no test of their own.
 */
#include "curves/parabola.hpp"

#include "curves/curve_support.hpp"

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
    if (!is_finite(focal)) return fail(PE::NonFinite);
    if (focal <= 0.0) return fail(PE::NonPositiveFocal);
    return Parabola3D(frame, focal);
}

Point3D Parabola3D::eval_point(double t) const noexcept {
    // The parameter is the offset along y, not an angle or arc length. With focal 1 and t = 2, s
    // is 4 / 4 = 1 and the point is (1, 2) in the frame.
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
    // The x offset is quadratic in t and the y offset linear, so derivatives from the third on
    // vanish.
    return {};
}

std::expected<Parabola3D, PE> Parabola3D::transformed(const Transform& t) const noexcept {
    const auto mapped = t.apply_frame(frame_);
    if (!mapped) return fail(mapped.error() == FrameConstructionError::NonFinite ? PE::NonFinite : PE::NullNormal);
    // Parameters scale with the curve: under a scale of 2, t = 2 on focal 1 corresponds to t = 4
    // on focal 2.
    return from_frame(mapped->first, mapped->second * focal_);
}

}  // namespace tavrilon
