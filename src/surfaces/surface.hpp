#pragma once
// Surface: any one of the analytic surfaces or a B-spline surface, for code
// that works on "a surface" without knowing its kind. ParametricSurface is the operation set such code
// relies on; every surface type and Surface itself provide it.
//
// The dispatchers are not noexcept: a shape that builds a cache on first use
// may run out of memory, and std::bad_alloc (or an InternalFailure) must reach
// the caller rather than terminate the process.

#include <concepts>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "surfaces/analytic/cone.hpp"
#include "surfaces/analytic/cylinder.hpp"
#include "surfaces/analytic/plane.hpp"
#include "surfaces/analytic/sphere.hpp"
#include "surfaces/analytic/torus.hpp"
#include "surfaces/bspline/bspline_surface.hpp"
#include "values/domain.hpp"

namespace tavrilon {

template <class S>
concept ParametricSurface = requires(const S& s, double u, double v, Point3D p, const Tolerance& tol,
                                     std::span<const SurfaceParameters> uvs) {
    { s.eval_point(u, v) } -> std::same_as<Point3D>;
    { s.project_point(p, tol) } -> std::same_as<SurfaceProjection>;
    { s.eval_d1(u, v) } -> std::same_as<SurfaceD1>;
    { s.u_bounds() } -> std::same_as<Domain>;
    { s.u_period() } -> std::same_as<std::optional<double>>;
    { s.v_bounds() } -> std::same_as<Domain>;
    { s.v_period() } -> std::same_as<std::optional<double>>;
    { s.eval_points(uvs) } -> std::same_as<std::vector<Point3D>>;
    { s.contains(p, tol) } -> std::same_as<bool>;
};

class Surface {
public:
    using Variant = std::variant<Plane, Cylinder, Cone, Sphere, Torus, BSplineSurface>;

    Surface(Plane s) noexcept : value_(std::move(s)) {}
    Surface(Cylinder s) noexcept : value_(std::move(s)) {}
    Surface(Cone s) noexcept : value_(std::move(s)) {}
    Surface(Sphere s) noexcept : value_(std::move(s)) {}
    Surface(Torus s) noexcept : value_(std::move(s)) {}
    // Holds its own copy; the copy keeps the patch tree only when the source
    // had already built it.
    Surface(BSplineSurface s) : value_(std::move(s)) {}

    const Variant& variant() const noexcept { return value_; }
    template <class S>
    const S* get_if() const noexcept {
        return std::get_if<S>(&value_);
    }

    Point3D eval_point(double u, double v) const {
        return std::visit([&](const auto& s) { return s.eval_point(u, v); }, value_);
    }
    SurfaceProjection project_point(Point3D p, const Tolerance& tol) const {
        return std::visit([&](const auto& s) { return s.project_point(p, tol); }, value_);
    }
    SurfaceD1 eval_d1(double u, double v) const {
        return std::visit([&](const auto& s) { return s.eval_d1(u, v); }, value_);
    }
    Domain u_bounds() const {
        return std::visit([](const auto& s) { return s.u_bounds(); }, value_);
    }
    std::optional<double> u_period() const {
        return std::visit([](const auto& s) { return s.u_period(); }, value_);
    }
    Domain v_bounds() const {
        return std::visit([](const auto& s) { return s.v_bounds(); }, value_);
    }
    std::optional<double> v_period() const {
        return std::visit([](const auto& s) { return s.v_period(); }, value_);
    }
    std::vector<Point3D> eval_points(std::span<const SurfaceParameters> uvs) const {
        return std::visit([&](const auto& s) { return s.eval_points(uvs); }, value_);
    }
    bool contains(Point3D p, const Tolerance& tol) const {
        return std::visit([&](const auto& s) { return s.contains(p, tol); }, value_);
    }

    friend bool operator==(const Surface&, const Surface&) = default;

private:
    Variant value_;
};

static_assert(ParametricSurface<Plane>);
static_assert(ParametricSurface<Cylinder>);
static_assert(ParametricSurface<Cone>);
static_assert(ParametricSurface<Sphere>);
static_assert(ParametricSurface<Torus>);
static_assert(ParametricSurface<BSplineSurface>);
static_assert(ParametricSurface<Surface>);

}  // namespace tavrilon
