/*
 * Forwards calls on a curve of unknown kind to the alternative held in the variant, and converts
 * between the general and the elementary variant by copying the held curve. Checks that must hold
 * for every alternative come before the visit.
 */
#include "curves/curve_variant.hpp"

#include <type_traits>

#include "curves/analytic/curve_support.hpp"

namespace tavrilon {

Vector3D Curve3D::eval_derivative(double t, std::uint32_t order) const {
    require_derivative_order(order);
    return std::visit([&](const auto& c) { return c.eval_derivative(t, order); }, value_);
}

CurveJet Curve3D::derivatives(double t, std::uint32_t highest_order) const {
    return std::visit([&](const auto& c) { return c.derivatives(t, highest_order); }, value_);
}

// A NaN or infinite coordinate ends here with an empty list; project_point and project_points pass
// their points on unchecked.
std::vector<CurveProjection> Curve3D::extrema(Point3D p, const Tolerance& tol) const {
    if (!is_finite(p)) return {};
    return std::visit([&](const auto& c) { return c.extrema(p, tol); }, value_);
}

CurveProjection Curve3D::project_point(Point3D p, const Tolerance& tol) const {
    return std::visit([&](const auto& c) { return c.project_point(p, tol); }, value_);
}

std::vector<CurveProjection> Curve3D::project_points(std::span<const Point3D> points, const Tolerance& tol) const {
    return std::visit([&](const auto& c) { return c.project_points(points, tol); }, value_);
}

Vector2D Curve2D::eval_derivative(double t, std::uint32_t order) const {
    require_derivative_order(order);
    return std::visit([&](const auto& c) { return c.eval_derivative(t, order); }, value_);
}

std::optional<ElementaryCurve> ElementaryCurve::from_curve(const Curve3D& curve) {
    // Every alternative of Curve3D but the B-spline is elementary.
    return std::visit(
        [](const auto& c) -> std::optional<ElementaryCurve> {
            // Decided at compile time for each alternative: a type without a matching
            // ElementaryCurve constructor yields nothing instead of failing to compile.
            if constexpr (std::is_constructible_v<ElementaryCurve, decltype(c)>) {
                return ElementaryCurve(c);
            } else {
                return std::nullopt;
            }
        },
        curve.variant());
}

// Needs a Curve3D constructor for each elementary alternative, otherwise the visit does not
// compile.
Curve3D ElementaryCurve::to_curve() const {
    return std::visit([](const auto& c) { return Curve3D(c); }, value_);
}

}  // namespace tavrilon
