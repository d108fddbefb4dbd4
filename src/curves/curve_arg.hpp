#pragma once
// CurveArg: the curve argument of the numeric routines, a whole space curve or
// a trimmed one. A trimmed curve answers with its basis's points and
// derivatives at any parameter, its range as bounds and no period, so it is
// always searched as an interval with two ends.

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "curves/curve_variant.hpp"
#include "curves/trimmed_curve.hpp"
#include "values/domain.hpp"

namespace tavrilon {

class CurveArg {
public:
    using Variant = std::variant<Curve3D, TrimmedCurve3D>;

    CurveArg(Curve3D c) noexcept : value_(std::move(c)) {}
    CurveArg(TrimmedCurve3D c) noexcept : value_(std::move(c)) {}

    const Variant& variant() const noexcept { return value_; }

    // The curve that is evaluated: the whole curve or the trimmed basis.
    const Curve3D& curve() const noexcept {
        if (const auto* t = std::get_if<TrimmedCurve3D>(&value_)) return t->basis();
        return std::get<Curve3D>(value_);
    }

    Point3D eval_point(double t) const noexcept { return curve().eval_point(t); }
    Vector3D eval_derivative(double t, std::uint32_t order) const { return curve().eval_derivative(t, order); }
    CurveJet derivatives(double t, std::uint32_t highest_order) const { return curve().derivatives(t, highest_order); }
    Domain bounds() const noexcept {
        if (const auto* t = std::get_if<TrimmedCurve3D>(&value_)) return t->bounds();
        return std::get<Curve3D>(value_).bounds();
    }
    std::optional<double> period() const noexcept {
        if (std::holds_alternative<TrimmedCurve3D>(value_)) return std::nullopt;
        return std::get<Curve3D>(value_).period();
    }

private:
    Variant value_;
};

}  // namespace tavrilon
