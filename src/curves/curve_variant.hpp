#pragma once
// Curve3D, Curve2D and ElementaryCurve: one of several curve types, for code
// that works on "a curve" without knowing its kind. Every operation visits the
// held curve and calls the member of the same name, so each alternative serves
// the same operation set as the variant itself (ParametricCurve3D and
// PointExtrema3D, ParametricCurve2D and PointExtrema2D).

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "curves/analytic/circle.hpp"
#include "curves/analytic/ellipse.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "curves/analytic/line.hpp"
#include "curves/analytic/parabola.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "values/domain.hpp"

namespace tavrilon {

template <class C>
concept ParametricCurve3D = requires(const C& c, double t, std::uint32_t order, std::span<const double> ts) {
    { c.eval_point(t) } -> std::same_as<Point3D>;
    { c.eval_points(ts) } -> std::same_as<std::vector<Point3D>>;
    { c.eval_derivative(t, order) } -> std::same_as<Vector3D>;
    { c.derivatives(t, order) } -> std::same_as<CurveJet>;
    { c.bounds() } -> std::same_as<Domain>;
    { c.period() } -> std::same_as<std::optional<double>>;
};

template <class C>
concept PointExtrema3D = requires(const C& c, Point3D p, const Tolerance& tol, std::span<const Point3D> ps) {
    { c.extrema(p, tol) } -> std::same_as<std::vector<CurveProjection>>;
    { c.project_point(p, tol) } -> std::same_as<CurveProjection>;
    { c.project_points(ps, tol) } -> std::same_as<std::vector<CurveProjection>>;
};

template <class C>
concept ParametricCurve2D = requires(const C& c, double t, std::uint32_t order, std::span<const double> ts) {
    { c.eval_point(t) } -> std::same_as<Point2D>;
    { c.eval_points(ts) } -> std::same_as<std::vector<Point2D>>;
    { c.eval_derivative(t, order) } -> std::same_as<Vector2D>;
};

template <class C>
concept PointExtrema2D = requires(const C& c, Point2D p, const Tolerance& tol) {
    { c.extrema(p, tol) } -> std::same_as<std::vector<CurveProjection>>;
};

// Any space curve, the alternatives in the order every caller uses. The
// B-spline's period is the knot period of a periodic curve.
class Curve3D {
public:
    using Variant = std::variant<Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D, BSplineCurve3D>;

    Curve3D(Line3D c) noexcept : value_(std::move(c)) {}
    Curve3D(Circle3D c) noexcept : value_(std::move(c)) {}
    Curve3D(Ellipse3D c) noexcept : value_(std::move(c)) {}
    Curve3D(Parabola3D c) noexcept : value_(std::move(c)) {}
    Curve3D(Hyperbola3D c) noexcept : value_(std::move(c)) {}
    Curve3D(BSplineCurve3D c) noexcept : value_(std::move(c)) {}

    const Variant& variant() const noexcept { return value_; }
    template <class C>
    const C* get_if() const noexcept {
        return std::get_if<C>(&value_);
    }

    Point3D eval_point(double t) const noexcept {
        return std::visit([&](const auto& c) { return c.eval_point(t); }, value_);
    }
    std::vector<Point3D> eval_points(std::span<const double> ts) const {
        return std::visit([&](const auto& c) { return c.eval_points(ts); }, value_);
    }
    // Order 0 is a broken caller contract for every alternative.
    Vector3D eval_derivative(double t, std::uint32_t order) const;
    // The point and derivatives up to `highest_order` (1 or 2; other orders
    // throw InternalFailure), in one evaluation for a B-spline. Out of line,
    // so that the evaluators calling it keep their own code small.
    CurveJet derivatives(double t, std::uint32_t highest_order) const;
    Domain bounds() const noexcept {
        return std::visit([](const auto& c) { return c.bounds(); }, value_);
    }
    std::optional<double> period() const noexcept {
        return std::visit([](const auto& c) { return c.period(); }, value_);
    }
    // Nothing for a point with a non-finite coordinate, without consulting the
    // curve; otherwise the curve's own extrema, ascending by distance.
    std::vector<CurveProjection> extrema(Point3D p, const Tolerance& tol) const;
    // The curve's own nearest point: its parameter and distance.
    CurveProjection project_point(Point3D p, const Tolerance& tol) const;
    std::vector<CurveProjection> project_points(std::span<const Point3D> points, const Tolerance& tol) const;

    // Same alternative and every field equal as doubles (NaN unequal, 0 == -0).
    friend bool operator==(const Curve3D&, const Curve3D&) = default;

private:
    Variant value_;
};

// A line or a circle in a plane.
class Curve2D {
public:
    using Variant = std::variant<Line2D, Circle2D>;

    Curve2D(Line2D c) noexcept : value_(std::move(c)) {}
    Curve2D(Circle2D c) noexcept : value_(std::move(c)) {}

    const Variant& variant() const noexcept { return value_; }
    template <class C>
    const C* get_if() const noexcept {
        return std::get_if<C>(&value_);
    }

    Point2D eval_point(double t) const noexcept {
        return std::visit([&](const auto& c) { return c.eval_point(t); }, value_);
    }
    std::vector<Point2D> eval_points(std::span<const double> ts) const {
        return std::visit([&](const auto& c) { return c.eval_points(ts); }, value_);
    }
    Vector2D eval_derivative(double t, std::uint32_t order) const;
    // (-inf, +inf) for a line, (0, 2π) for a circle.
    Domain bounds() const noexcept {
        return std::visit([](const auto& c) { return c.bounds(); }, value_);
    }
    // 2π for a circle, nothing for a line.
    std::optional<double> period() const noexcept {
        return std::visit([](const auto& c) { return c.period(); }, value_);
    }
    std::vector<CurveProjection> extrema(Point2D p, const Tolerance& tol) const {
        return std::visit([&](const auto& c) { return c.extrema(p, tol); }, value_);
    }

    friend bool operator==(const Curve2D&, const Curve2D&) = default;

private:
    Variant value_;
};

// Any analytic space curve: the alternatives of Curve3D without the B-spline,
// numbered 0 to 4 in the same order.
class ElementaryCurve {
public:
    using Variant = std::variant<Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D>;

    ElementaryCurve(Line3D c) noexcept : value_(std::move(c)) {}
    ElementaryCurve(Circle3D c) noexcept : value_(std::move(c)) {}
    ElementaryCurve(Ellipse3D c) noexcept : value_(std::move(c)) {}
    ElementaryCurve(Parabola3D c) noexcept : value_(std::move(c)) {}
    ElementaryCurve(Hyperbola3D c) noexcept : value_(std::move(c)) {}

    // The same curve, alternative for alternative; nothing for a B-spline.
    static std::optional<ElementaryCurve> from_curve(const Curve3D& curve);

    const Variant& variant() const noexcept { return value_; }
    template <class C>
    const C* get_if() const noexcept {
        return std::get_if<C>(&value_);
    }
    Curve3D to_curve() const;

    friend bool operator==(const ElementaryCurve&, const ElementaryCurve&) = default;

private:
    Variant value_;
};

static_assert(ParametricCurve3D<Line3D> && PointExtrema3D<Line3D>);
static_assert(ParametricCurve3D<Circle3D> && PointExtrema3D<Circle3D>);
static_assert(ParametricCurve3D<Ellipse3D> && PointExtrema3D<Ellipse3D>);
static_assert(ParametricCurve3D<Parabola3D> && PointExtrema3D<Parabola3D>);
static_assert(ParametricCurve3D<Hyperbola3D> && PointExtrema3D<Hyperbola3D>);
static_assert(ParametricCurve3D<BSplineCurve3D> && PointExtrema3D<BSplineCurve3D>);
static_assert(ParametricCurve3D<Curve3D> && PointExtrema3D<Curve3D>);
static_assert(ParametricCurve2D<Line2D> && PointExtrema2D<Line2D>);
static_assert(ParametricCurve2D<Circle2D> && PointExtrema2D<Circle2D>);
static_assert(ParametricCurve2D<Curve2D> && PointExtrema2D<Curve2D>);

}  // namespace tavrilon
