#pragma once
// Full ellipses in space, parametrized by the eccentric angle.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "curves/analytic/curve_support.hpp"
#include "values/angles.hpp"
#include "values/domain.hpp"
#include "values/error_messages.hpp"
#include "values/frame.hpp"
#include "values/point.hpp"
#include "values/projection.hpp"
#include "values/tolerance.hpp"
#include "values/transform.hpp"

namespace tavrilon {

enum class EllipseConstructionError : std::uint8_t {
    NonPositiveRadius,
    InvertedRadii,
    NullNormal,
    NullAxis,
    InvertedAxis,
    NonFinite,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<EllipseConstructionError> ellipse_construction_texts[] = {
    {EllipseConstructionError::NonPositiveRadius, "minor radius is not positive"},
    {EllipseConstructionError::InvertedRadii, "major radius is smaller than minor radius"},
    {EllipseConstructionError::NullNormal, "normal has zero length"},
    {EllipseConstructionError::NullAxis, "major-axis point coincides with the center"},
    {EllipseConstructionError::InvertedAxis, "the two points do not determine a valid axis pair"},
    {EllipseConstructionError::NonFinite, "an input is NaN or infinite"},
};

constexpr std::string_view message(EllipseConstructionError e) noexcept {
    return error_text<ellipse_construction_texts>(e);
}

// Center O = frame origin, x along the major axis, z the normal; the point at
// t is O + a·cos t·x + b·sin t·y with 0 < b <= a.
class Ellipse3D {
public:
    // The frame from (center, normal, x hint), then the radii: finite, b > 0, a >= b.
    static std::expected<Ellipse3D, EllipseConstructionError> make(Point3D center, Vector3D normal,
                                                                   Vector3D x_direction, double major_radius,
                                                                   double minor_radius) noexcept;
    // The frame is used unchanged; only the radii are checked.
    static std::expected<Ellipse3D, EllipseConstructionError> from_frame(const Frame3D& frame, double major_radius,
                                                                         double minor_radius) noexcept;
    // s1 is the end of the major axis; s2 fixes the plane and, by its distance
    // from the major axis, the minor radius.
    static std::expected<Ellipse3D, EllipseConstructionError> from_center_and_points(Point3D center, Point3D s1,
                                                                                     Point3D s2) noexcept;

    const Frame3D& frame() const noexcept { return frame_; }
    Point3D center() const noexcept { return frame_.origin; }
    double major_radius() const noexcept { return major_; }
    double minor_radius() const noexcept { return minor_; }
    double area() const noexcept { return major_ * PI * minor_; }

    Point3D eval_point(double t) const noexcept;
    std::vector<Point3D> eval_points(std::span<const double> ts) const;
    // Periodic in the order with period 4.
    Vector3D eval_derivative(double t, std::uint32_t order) const;
    // The point and derivatives up to `highest_order` (1 or 2).
    CurveJet derivatives(double t, std::uint32_t highest_order) const { return jet_of(*this, t, highest_order); }

    // The eccentric angle of p in [0, 2π): the angle of p stretched onto the
    // circle of radius a.
    double parameter_of(Point3D p) const noexcept;
    // t in [0, 2π), reported as 0 when it lies within `confusion` of arc
    // before the seam. The arc is measured as b·(2π - t), the speed at the
    // seam, which holds only near it; so the point at 0 must also lie within
    // `confusion` of the point at t, or a confusion as wide as the ellipse
    // would move the parameter across it.
    double seam_snapped(double t, double confusion) const noexcept;

    // Every stationary point of the distance from p, minima and maxima alike,
    // ascending by distance; nothing for a point with a non-finite coordinate.
    std::vector<CurveProjection> extrema(Point3D p, const Tolerance& tol) const;
    // The nearest extremum, or (NaN, NaN) when there is none.
    CurveProjection project_point(Point3D p, const Tolerance& tol) const;
    std::vector<CurveProjection> project_points(std::span<const Point3D> points, const Tolerance& tol) const;
    bool contains(Point3D p, const Tolerance& tol) const;

    std::expected<Ellipse3D, EllipseConstructionError> transformed(const Transform& t) const noexcept;
    static constexpr Domain bounds() noexcept { return {0.0, TWO_PI}; }
    static constexpr std::optional<double> period() noexcept { return TWO_PI; }

    friend bool operator==(const Ellipse3D&, const Ellipse3D&) = default;

private:
    Ellipse3D(const Frame3D& frame, double major_radius, double minor_radius) noexcept
        : frame_(frame), major_(major_radius), minor_(minor_radius) {}

    Frame3D frame_;
    double major_;
    double minor_;
};

}  // namespace tavrilon
