#pragma once
// Helpers shared by the analytic curves: the derivative-order contracts, the
// jet from a curve's own evaluators, the trigonometric derivatives and the
// per-element evaluation of parameter and point lists.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "values/angles.hpp"
#include "values/curve_jet.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"
#include "values/projection.hpp"

namespace tavrilon {

// Derivative orders start at 1; order 0 is a broken caller contract.
inline void require_derivative_order(std::uint32_t order) {
    if (order == 0) throw InternalFailure("eval_derivative: order must be >= 1 (use eval_point for order 0)");
}

// A jet carries derivatives up to order 1 or 2; any other highest order is a
// broken caller contract.
inline void require_jet_order(std::uint32_t highest_order) {
    if (highest_order != 1 && highest_order != 2) {
        throw InternalFailure("derivatives: highest order " + std::to_string(highest_order) + " is not 1 or 2");
    }
}

// The point and derivatives up to `highest_order` of a curve whose
// eval_point and eval_derivative are closed forms.
template <class C>
CurveJet jet_of(const C& c, double t, std::uint32_t highest_order) {
    require_jet_order(highest_order);
    return {c.eval_point(t), c.eval_derivative(t, 1), highest_order == 2 ? c.eval_derivative(t, 2) : Vector3D{}};
}

// The derivative of the given order of a·cos t·x + b·sin t·y, period 4 in
// the order.
template <class V>
V trig_derivative(double t, std::uint32_t order, double a, double b, V x, V y) {
    require_derivative_order(order);
    const auto [s, c] = sin_cos(t);
    switch (order % 4) {
        case 1: return (-(a * s)) * x + (b * c) * y;
        case 2: return (-(a * c)) * x + (-(b * s)) * y;
        case 3: return (a * s) * x + (-(b * c)) * y;
        default: return (a * c) * x + (b * s) * y;
    }
}

// f applied to each element, in order, into a list allocated once.
template <class R, class T, class F>
std::vector<R> map_each(std::span<const T> items, F&& f) {
    std::vector<R> out;
    out.reserve(items.size());
    for (const T& item : items) out.push_back(f(item));
    return out;
}

// The root tolerance of the polynomials whose roots are the stationary points
// of the distance to a conic: the confusion distance, but never above the
// default one. A wider tolerance merges stationary points far apart into
// their mean, which is no stationary point, and can lose the nearest point
// altogether. A NaN stays NaN (the root solver reads it as 0).
inline double stationary_root_tolerance(double confusion) noexcept {
    constexpr double widest = 1e-7;
    return confusion > widest ? widest : confusion;
}

// Stable sort by ascending distance in the IEEE total order.
inline void sort_by_distance(std::vector<CurveProjection>& list) {
    std::stable_sort(list.begin(), list.end(), [](const CurveProjection& a, const CurveProjection& b) {
        return total_order_less(a.distance, b.distance);
    });
}

// The first (nearest) entry of a sorted extrema list, or (NaN, NaN).
inline CurveProjection nearest_or_nan(const std::vector<CurveProjection>& list) noexcept {
    if (list.empty()) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    return list.front();
}

// At most 8 safeguarded Newton steps on g from t: a step is taken only when g
// at the new point is not NaN and strictly smaller in magnitude; a vanishing
// g' stops the iteration.
template <class G, class DG>
double polish_stationary(double t, G&& g, DG&& dg) {
    double gt = g(t);
    for (int step = 0; step < 8; ++step) {
        const double slope = dg(t);
        if (slope == 0.0) break;
        const double next = t - gt / slope;
        const double g_next = g(next);
        if (std::isnan(g_next) || !(std::fabs(g_next) < std::fabs(gt))) break;
        t = next;
        gt = g_next;
    }
    return t;
}

}  // namespace tavrilon
