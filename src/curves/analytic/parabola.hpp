#pragma once
// Parabolas in space, parametrized by the coordinate along the apex tangent.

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

enum class ParabolaConstructionError : std::uint8_t {
    NonPositiveFocal,
    NullNormal,
    NonFinite,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<ParabolaConstructionError> parabola_construction_texts[] = {
    {ParabolaConstructionError::NonPositiveFocal, "focal distance is not positive"},
    {ParabolaConstructionError::NullNormal, "normal has zero length"},
    {ParabolaConstructionError::NonFinite, "an input is NaN or infinite"},
};

constexpr std::string_view message(ParabolaConstructionError e) noexcept {
    return error_text<parabola_construction_texts>(e);
}

// Apex O = frame origin, x the axis towards the inside, z the normal; the point
// at t is O + (t²/(4f))·x + t·y.
class Parabola3D {
public:
    // The frame from (apex, normal, x hint), then the focal distance: finite, > 0.
    static std::expected<Parabola3D, ParabolaConstructionError> make(Point3D apex, Vector3D normal,
                                                                     Vector3D x_direction, double focal) noexcept;
    static std::expected<Parabola3D, ParabolaConstructionError> from_frame(const Frame3D& frame, double focal) noexcept;

    const Frame3D& frame() const noexcept { return frame_; }
    double focal() const noexcept { return focal_; }

    Point3D eval_point(double t) const noexcept;
    std::vector<Point3D> eval_points(std::span<const double> ts) const;
    // Zero from order 3 on.
    Vector3D eval_derivative(double t, std::uint32_t order) const;
    // The point and derivatives up to `highest_order` (1 or 2).
    CurveJet derivatives(double t, std::uint32_t highest_order) const { return jet_of(*this, t, highest_order); }
    // The coordinate of p along y.
    double parameter_of(Point3D p) const noexcept { return dot(p - frame_.origin, frame_.y_direction); }

    // Every stationary point of the distance from p, minima and maxima alike,
    // ascending by distance; nothing for a point with a non-finite coordinate.
    std::vector<CurveProjection> extrema(Point3D p, const Tolerance& tol) const;
    // The nearest extremum, or (NaN, NaN) when there is none.
    CurveProjection project_point(Point3D p, const Tolerance& tol) const;
    std::vector<CurveProjection> project_points(std::span<const Point3D> points, const Tolerance& tol) const;
    bool contains(Point3D p, const Tolerance& tol) const;

    std::expected<Parabola3D, ParabolaConstructionError> transformed(const Transform& t) const noexcept;
    static constexpr Domain bounds() noexcept {
        return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    }
    static constexpr std::optional<double> period() noexcept { return std::nullopt; }

    friend bool operator==(const Parabola3D&, const Parabola3D&) = default;

private:
    Parabola3D(const Frame3D& frame, double focal) noexcept : frame_(frame), focal_(focal) {}

    Frame3D frame_;
    double focal_;
};

}  // namespace tavrilon
