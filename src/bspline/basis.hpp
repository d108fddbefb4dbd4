#pragma once
// Span machinery of B-spline directions: basis windows (values and their
// first two derivatives, on the triangle of basis_triangle.hpp after the span
// search of span_search.hpp).

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bspline/basis_triangle.hpp"
#include "bspline/extended_knots.hpp"
#include "bspline/homogeneous.hpp"
#include "bspline/knot_vector.hpp"
#include "bspline/periodic_wrap.hpp"
#include "bspline/span_search.hpp"
#include "values/point.hpp"

namespace tavrilon {

// Basis values at one parameter (row 0) and their first and second
// derivatives (rows 1 and 2), entry k for the k-th pole of the span.
template <std::size_t N>
using BasisRows = std::array<std::array<double, N>, 3>;

// Basis data at one parameter. Row 0 holds the p + 1 non-zero basis values,
// row 1 their first and row 2 their second derivatives; entry k belongs to
// pole first + k (modulo pole_count when periodic). Unused entries are zero.
template <std::size_t N>
struct Window {
    BasisRows<N> values{};
    std::size_t first = 0;
    std::size_t pole_count = 0;
    bool periodic = false;

    std::size_t pole(std::size_t k) const noexcept { return wrap_pole(first + k, pole_count, periodic); }
};

// Extraction matrices of consecutive spans: the first pole index of each span
// and its (p + 1) x (p + 1) matrix, row by row, matrices in span order.
struct SpanTable {
    std::vector<std::size_t> first_poles;
    std::vector<double> matrices;
};

namespace basis {

// Values and first and second derivatives (the order-2 rows of window_rows,
// degree at least 2): degree p - 1 values with their first derivatives, then
// the last stage for all three rows.
template <std::size_t N, class Degree>
inline void second_order_rows(Degree degree, const KnotDifferences<N>& left, const KnotDifferences<N>& right,
                              BasisRows<N>& rows) noexcept {
    const std::size_t p = degree;
    std::array<double, N>& n = rows[0];
    std::array<double, N>& d1 = rows[1];
    std::array<double, N>& d2 = rows[2];
    const double dp = static_cast<double>(p);
    triangle(count_minus<2>(degree), left, right, n);
    std::array<double, N> g;
    triangle_stage(count_minus<1>(degree), left, right, n, g);
    const double dq = static_cast<double>(p - 1);
    std::array<double, N> dv;
    {
        double prev = 0.0;
        repeat(count_minus<1>(degree), [&](auto r) {
            dv[r] = dq * (prev - g[r]);
            prev = g[r];
        });
        dv[p - 1] = dq * g[p - 2];
    }
    double saved = 0.0;
    double prev_f = 0.0;
    double prev_h = 0.0;
    repeat(degree, [&](auto r) {
        const double inv = 1.0 / (right[r + 1] + left[p - r]);
        const double fr = n[r] * inv;
        const double hr = dv[r] * inv;
        // The first value is the bare product, as in triangle_stage.
        n[r] = r == 0 ? right[1] * fr : saved + right[r + 1] * fr;
        saved = left[p - r] * fr;
        d1[r] = dp * (prev_f - fr);
        d2[r] = dp * (prev_h - hr);
        prev_f = fr;
        prev_h = hr;
    });
    n[p] = saved;
    d1[p] = dp * prev_f;
    d2[p] = dp * prev_h;
}

// The basis rows of a window from the knot differences of its span: values
// and, up to `order` (at most 2), derivatives, in entries 0 .. p of rows 0 ..
// order; nothing else is written (second derivatives of degree 1 are written
// as zeros). `degree` may be a compile-time constant (std::integral_constant),
// with which every loop is written out.
template <std::size_t N, class Degree>
inline void window_rows(Degree degree, unsigned order, const KnotDifferences<N>& left, const KnotDifferences<N>& right,
                        BasisRows<N>& rows) noexcept {
    const std::size_t p = degree;
    std::array<double, N>& n = rows[0];
    std::array<double, N>& d1 = rows[1];
    if (order == 0) {
        triangle(degree, left, right, n);
        return;
    }
    if (order == 1 || p == 1) {
        // The last stage of the triangle gives the values and first derivatives.
        std::array<double, N> f{};
        const double dp = static_cast<double>(p);
        triangle(count_minus<1>(degree), left, right, n);
        triangle_stage(degree, left, right, n, f);
        double prev = 0.0;
        repeat(degree, [&](auto r) {
            d1[r] = dp * (prev - f[r]);
            prev = f[r];
        });
        d1[p] = dp * f[p - 1];
        // Degree 1 asked for order 2: the second derivatives are zero.
        if (order >= 2) repeat(count_plus<1>(degree), [&](auto r) { rows[2][r] = 0.0; });
        return;
    }
    if constexpr (is_constant_count<Degree>) {
        if constexpr (Degree::value >= 2) second_order_rows<N>(degree, left, right, rows);
    } else {
        second_order_rows<N>(degree, left, right, rows);
    }
}

}  // namespace basis

// The p + 1 non-zero basis values at u on the span with knot index `span` of
// the flat knots, without search or clamping; left and right are working space.
std::array<double, LARGE_BASIS> basis_at(std::size_t degree, std::size_t span, std::span<const double> knots, double u,
                                         KnotDifferences<LARGE_BASIS>& left, KnotDifferences<LARGE_BASIS>& right);

}  // namespace tavrilon
