#pragma once
// Infinite straight lines in space and in the plane, parametrized by signed arc
// length from the origin along a unit direction.

#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "curves/analytic/curve_support.hpp"
#include "values/axis.hpp"
#include "values/domain.hpp"
#include "values/error_messages.hpp"
#include "values/point.hpp"
#include "values/projection.hpp"
#include "values/tolerance.hpp"
#include "values/transform.hpp"

namespace tavrilon {

enum class LineConstructionError : std::uint8_t {
    NullDirection,
    ConfusedPoints,
    NonFinite,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<LineConstructionError> line_construction_texts[] = {
    {LineConstructionError::NullDirection, "direction has zero length"},
    {LineConstructionError::ConfusedPoints, "the two points are confused"},
    {LineConstructionError::NonFinite, "an input is NaN or infinite"},
};

constexpr std::string_view message(LineConstructionError e) noexcept { return error_text<line_construction_texts>(e); }

class Line3D {
public:
    // Every coordinate finite (origin first), then a direction that is not zero;
    // the direction is stored divided by its length.
    static std::expected<Line3D, LineConstructionError> make(Point3D origin, Vector3D direction) noexcept;
    // The line from p1 towards p2. Coincidence is tested before finiteness.
    static std::expected<Line3D, LineConstructionError> from_two_points(Point3D p1, Point3D p2) noexcept;
    static Line3D from_axis(const Axis3D& axis) noexcept { return Line3D(axis.origin, axis.direction); }

    Point3D origin() const noexcept { return origin_; }
    Vector3D direction() const noexcept { return direction_; }

    Point3D eval_point(double t) const noexcept { return origin_ + t * direction_; }
    std::vector<Point3D> eval_points(std::span<const double> ts) const;
    // The direction for order 1, the zero vector above.
    Vector3D eval_derivative(double t, std::uint32_t order) const;
    // The point and derivatives up to `highest_order` (1 or 2).
    CurveJet derivatives(double t, std::uint32_t highest_order) const { return jet_of(*this, t, highest_order); }

    // Parameter of the foot of the perpendicular from p.
    double parameter_of(Point3D p) const noexcept { return dot(p - origin_, direction_); }
    CurveProjection project_point(Point3D p, const Tolerance& tol) const noexcept;
    std::vector<CurveProjection> project_points(std::span<const Point3D> points, const Tolerance& tol) const;
    bool contains(Point3D p, const Tolerance& tol) const noexcept;
    // The foot of the perpendicular, the only stationary point of the distance;
    // nothing for a point with a non-finite coordinate.
    std::vector<CurveProjection> extrema(Point3D p, const Tolerance& tol) const;

    std::expected<Line3D, LineConstructionError> transformed(const Transform& t) const noexcept;
    static constexpr Domain bounds() noexcept {
        return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    }
    static constexpr std::optional<double> period() noexcept { return std::nullopt; }

    friend bool operator==(const Line3D&, const Line3D&) = default;

private:
    Line3D(Point3D origin, Vector3D direction) noexcept : origin_(origin), direction_(direction) {}

    Point3D origin_;
    Vector3D direction_;
};

class Line2D {
public:
    // All four inputs finite, then a direction that is not zero.
    static std::expected<Line2D, LineConstructionError> make(double ox, double oy, double dx, double dy) noexcept;
    // A line whose direction the caller already normalised; stored unchanged.
    static Line2D with_unit_direction(Point2D origin, Vector2D unit_direction) noexcept {
        return Line2D(origin, unit_direction);
    }

    Point2D origin() const noexcept { return origin_; }
    Vector2D direction() const noexcept { return direction_; }

    Point2D eval_point(double t) const noexcept { return origin_ + t * direction_; }
    std::vector<Point2D> eval_points(std::span<const double> ts) const;
    Vector2D eval_derivative(double t, std::uint32_t order) const;

    double parameter_of(Point2D p) const noexcept { return dot(p - origin_, direction_); }
    CurveProjection project_point(Point2D p, const Tolerance& tol) const noexcept;
    std::vector<CurveProjection> project_points(std::span<const Point2D> points, const Tolerance& tol) const;
    bool contains(Point2D p, const Tolerance& tol) const noexcept;
    std::vector<CurveProjection> extrema(Point2D p, const Tolerance& tol) const;

    static constexpr Domain bounds() noexcept {
        return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    }
    static constexpr std::optional<double> period() noexcept { return std::nullopt; }

    friend bool operator==(const Line2D&, const Line2D&) = default;

private:
    Line2D(Point2D origin, Vector2D direction) noexcept : origin_(origin), direction_(direction) {}

    Point2D origin_;
    Vector2D direction_;
};

}  // namespace tavrilon
