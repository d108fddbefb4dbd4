#pragma once
// One branch of a hyperbola in space, parametrized by the hyperbolic angle.

#include <cmath>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "curves/analytic/curve_support.hpp"
#include "values/domain.hpp"
#include "values/error_messages.hpp"
#include "values/frame.hpp"
#include "values/point.hpp"
#include "values/projection.hpp"
#include "values/tolerance.hpp"
#include "values/transform.hpp"

namespace tavrilon {

enum class HyperbolaConstructionError : std::uint8_t {
    NonPositiveRadius,
    NullNormal,
    ConfusedPoints,
    CollinearPoints,
    NonFinite,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<HyperbolaConstructionError> hyperbola_construction_texts[] = {
    {HyperbolaConstructionError::NonPositiveRadius, "radius is not positive"},
    {HyperbolaConstructionError::NullNormal, "normal has zero length"},
    {HyperbolaConstructionError::ConfusedPoints, "the points are confused"},
    {HyperbolaConstructionError::CollinearPoints, "the points are collinear"},
    {HyperbolaConstructionError::NonFinite, "an input is NaN or infinite"},
};

constexpr std::string_view message(HyperbolaConstructionError e) noexcept {
    return error_text<hyperbola_construction_texts>(e);
}

// Center O = frame origin, x the transverse axis towards the vertex, z the
// normal; the point at t is O + a·cosh t·x + b·sinh t·y, the branch X >= a.
class Hyperbola3D {
public:
    // The frame from (center, normal, x hint), then the radii: finite, both > 0.
    static std::expected<Hyperbola3D, HyperbolaConstructionError> make(Point3D center, Vector3D normal,
                                                                       Vector3D x_direction, double major_radius,
                                                                       double minor_radius) noexcept;
    static std::expected<Hyperbola3D, HyperbolaConstructionError> from_frame(const Frame3D& frame, double major_radius,
                                                                             double minor_radius) noexcept;
    // s1 is the vertex; s2 fixes the plane, the side of y and, by its distance
    // from the transverse axis, the minor radius.
    static std::expected<Hyperbola3D, HyperbolaConstructionError> from_center_and_points(Point3D center, Point3D s1,
                                                                                         Point3D s2) noexcept;

    const Frame3D& frame() const noexcept { return frame_; }
    Point3D center() const noexcept { return frame_.origin; }
    double major_radius() const noexcept { return major_; }
    double minor_radius() const noexcept { return minor_; }

    Point3D eval_point(double t) const noexcept;
    std::vector<Point3D> eval_points(std::span<const double> ts) const;
    // Alternates with the parity of the order.
    Vector3D eval_derivative(double t, std::uint32_t order) const;
    // The point and derivatives up to `highest_order` (1 or 2).
    CurveJet derivatives(double t, std::uint32_t highest_order) const { return jet_of(*this, t, highest_order); }
    double parameter_of(Point3D p) const noexcept {
        return std::asinh(dot(p - frame_.origin, frame_.y_direction) / minor_);
    }

    // Every stationary point of the distance from p, minima and maxima alike,
    // ascending by distance; nothing for a point with a non-finite coordinate.
    std::vector<CurveProjection> extrema(Point3D p, const Tolerance& tol) const;
    // The nearest extremum, or (NaN, NaN) when there is none.
    CurveProjection project_point(Point3D p, const Tolerance& tol) const;
    std::vector<CurveProjection> project_points(std::span<const Point3D> points, const Tolerance& tol) const;
    bool contains(Point3D p, const Tolerance& tol) const;

    std::expected<Hyperbola3D, HyperbolaConstructionError> transformed(const Transform& t) const noexcept;
    static constexpr Domain bounds() noexcept {
        return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    }
    static constexpr std::optional<double> period() noexcept { return std::nullopt; }

    friend bool operator==(const Hyperbola3D&, const Hyperbola3D&) = default;

private:
    Hyperbola3D(const Frame3D& frame, double major_radius, double minor_radius) noexcept
        : frame_(frame), major_(major_radius), minor_(minor_radius) {}

    Frame3D frame_;
    double major_;
    double minor_;
};

}  // namespace tavrilon
