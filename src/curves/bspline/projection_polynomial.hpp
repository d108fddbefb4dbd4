#pragma once
// The polynomial whose roots in a span are the stationary points of the
// distance from a point P to the curve: (C - P)·C' times positive factors, in
// Bernstein form over the span, from the span's homogeneous Bezier points.
//
// With A the weighted coordinates and W the weights (both polynomials), it is
// (B·D)·W - (B·B)·dW for B = A - W·P and D, dW the forward differences of B
// and W, degree 3p - 1; without weights B·D, degree 2p - 1. Either is affine
// in P (the |P|² terms cancel), so a span can also keep it as f - g·(P - O)
// about an origin O and a point then costs one product per coefficient.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "bspline/homogeneous.hpp"
#include "bspline/knot_vector.hpp"
#include "math/binomials.hpp"
#include "values/bounding_box_3d.hpp"
#include "values/fp.hpp"
#include "values/platform.hpp"
#include "values/point.hpp"
#include "values/vector.hpp"

namespace tavrilon::projection_polynomial {

// 1000·2^-52: coefficients below tol = this·S·L·M count as zero, with S the
// largest w_i·|P_c| + |A_ic| (what the rounding of B = A - W·P is relative
// to), L the largest |B_ic| (the size of the factors the products are
// formed of) and M the largest weight. Each product's rounding error is about
// 2^-52·S·L·M; S alone would make the tolerance grow with the distance of the
// span from the origin, not with its size, and hide every stationary point of
// a small span far from the origin.
inline constexpr double COEFFICIENT_TOLERANCE = 2.220446049250313e-13;

// Binomial coefficients C(m, k) for m up to 3·25 - 1, at compile time.
inline constexpr std::size_t BINOMIAL_ROWS = 3 * MAX_BSPLINE_DEGREE;
inline constexpr auto BINOMIALS = binomial_table<BINOMIAL_ROWS>();

// Number of coefficients for degree p.
constexpr std::size_t coefficient_count(std::size_t p, bool rational) noexcept { return rational ? 3 * p : 2 * p; }

// Coefficient k of the product of two scaled Bernstein sequences (each
// multiplied by its binomials, so that the product is the plain convolution),
// summed in one register, the first factor's index ascending.
template <class Term>
inline double convolve(std::size_t k, std::size_t len_a, std::size_t len_b, const Term& term) noexcept {
    const std::size_t lo = k + 1 > len_b ? k + 1 - len_b : 0;
    const std::size_t hi = k < len_a - 1 ? k : len_a - 1;
    double sum = 0.0;
    TAVRILON_UNROLL(32)
    for (std::size_t i = lo; i <= hi; ++i) sum += term(i, k - i);
    return sum;
}

// The polynomial of one span for the point P and its zero tolerance.
template <std::size_t C>
struct SpanPolynomial {
    std::array<double, C> coefficients;
    std::size_t count = 0;
    double tol = 0.0;
};

// The zero tolerance for P from the box of the span's Cartesian Bezier
// points and their largest weight M: COEFFICIENT_TOLERANCE·S·L·M with S and L
// taken over the box's extremes, M·(|P_c| + |x_c|) and M·|x_c − P_c|. Without
// weights these are the largest terms over the points themselves, for a few
// operations a coordinate; with weights, bounds of them.
inline double zero_tolerance(const BoundingBox3D& box, Point3D point, double weight_max) noexcept {
    double scale = 0.0;
    double local = 0.0;
    const auto axis = [&scale, &local](double p, double lo, double hi) {
        scale = max_ignoring_nan(scale, std::abs(p) + std::max(std::abs(lo), std::abs(hi)));
        local = max_ignoring_nan(local, std::max(hi - p, p - lo));
    };
    axis(point.x, box.min.x, box.max.x);
    axis(point.y, box.min.y, box.max.y);
    axis(point.z, box.min.z, box.max.z);
    return COEFFICIENT_TOLERANCE * (weight_max * scale) * (weight_max * local) * weight_max;
}

// The polynomial of the span whose homogeneous Bezier points are `bez`, for
// the point P. `degree` may be a compile-time constant
// (std::integral_constant), which unrolls the convolutions; the operations
// are the same.
template <std::size_t C, class Degree>
void evaluate(bool rational, Degree degree, std::span<const HomogeneousPoint> bez, Point3D point,
              SpanPolynomial<C>& out) {
    const std::size_t p = degree;

    // B_i = A_i - W_i·P: the coefficients of W·(C - P); D and dW their
    // forward differences.
    const double pc[3] = {point.x, point.y, point.z};
    std::array<std::array<double, 3>, LARGE_BASIS> b;
    std::array<double, LARGE_BASIS> w;
    double scale = 0.0;
    double local = 0.0;
    double weight_max = 0.0;
    for (std::size_t i = 0; i <= p; ++i) {
        w[i] = bez[i][3];
        for (std::size_t c = 0; c < 3; ++c) {
            b[i][c] = bez[i][c] - w[i] * pc[c];
            // std::max keeps its first operand, never NaN here, against a
            // NaN term: NaN terms are skipped.
            scale = std::max(scale, w[i] * std::abs(pc[c]) + std::abs(bez[i][c]));
            local = std::max(local, std::abs(b[i][c]));
        }
        weight_max = std::max(weight_max, w[i]);
    }

    // Scaled Bernstein coefficients: multiplied by their binomials, so that a
    // product is the plain convolution.
    const auto& bin_p = BINOMIALS[p];
    const auto& bin_q = BINOMIALS[p - 1];
    std::array<std::array<double, 3>, LARGE_BASIS> bs;
    std::array<std::array<double, 3>, LARGE_BASIS> ds;
    for (std::size_t i = 0; i <= p; ++i) {
        for (std::size_t c = 0; c < 3; ++c) bs[i][c] = b[i][c] * bin_p[i];
    }
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t c = 0; c < 3; ++c) ds[i][c] = (b[i + 1][c] - b[i][c]) * bin_q[i];
    }

    // B·D, degree 2p - 1: the coordinates in order, within each the first
    // factor's index ascending.
    std::array<double, C> bd;
    TAVRILON_UNROLL(32)
    for (std::size_t k = 0; k < 2 * p; ++k) {
        double sum = 0.0;
        TAVRILON_UNROLL(32)
        for (std::size_t c = 0; c < 3; ++c) {
            const std::size_t lo = k + 1 > p ? k + 1 - p : 0;
            const std::size_t hi = k < p ? k : p;
            TAVRILON_UNROLL(32)
            for (std::size_t i = lo; i <= hi; ++i) sum += bs[i][c] * ds[k - i][c];
        }
        bd[k] = sum;
    }

    std::array<double, C>& coefficients = out.coefficients;
    const std::size_t count = coefficient_count(p, rational);
    if (!rational) {
        for (std::size_t k = 0; k < count; ++k) coefficients[k] = bd[k];
    } else {
        // (B·D)·W - (B·B)·dW, degree 3p - 1.
        std::array<double, C> bb;
        TAVRILON_UNROLL(32)
        for (std::size_t k = 0; k <= 2 * p; ++k) {
            double sum = 0.0;
            TAVRILON_UNROLL(32)
            for (std::size_t c = 0; c < 3; ++c) {
                const std::size_t lo = k > p ? k - p : 0;
                const std::size_t hi = k < p ? k : p;
                TAVRILON_UNROLL(32)
                for (std::size_t i = lo; i <= hi; ++i) sum += bs[i][c] * bs[k - i][c];
            }
            bb[k] = sum;
        }
        std::array<double, LARGE_BASIS> ws;
        std::array<double, LARGE_BASIS> dws;
        for (std::size_t j = 0; j <= p; ++j) ws[j] = w[j] * bin_p[j];
        for (std::size_t j = 0; j < p; ++j) dws[j] = (w[j + 1] - w[j]) * bin_q[j];
        TAVRILON_UNROLL(32)
        for (std::size_t k = 0; k < count; ++k) {
            const double first = convolve(k, 2 * p, p + 1, [&](std::size_t i, std::size_t j) { return bd[i] * ws[j]; });
            const double second = convolve(k, 2 * p + 1, p,
                                           [&](std::size_t i, std::size_t j) { return bb[i] * dws[j]; });
            coefficients[k] = first - second;
        }
    }
    const auto& bin_n = BINOMIALS[count - 1];
    TAVRILON_UNROLL(32)
    for (std::size_t k = 0; k < count; ++k) coefficients[k] /= bin_n[k];
    out.count = count;
    out.tol = COEFFICIENT_TOLERANCE * scale * local * weight_max;
}

// The polynomial as f - g·(P - O): one (f_k, g_k) per coefficient, written to
// terms[0 .. coefficient_count). f is the polynomial at O; g is, as scaled
// Bernstein products, W·W·D_A - W·dW·A for A - W·O and D_A its differences
// (W·D_A without weights), both divided by the binomials of
// the result as the coefficients are.
template <class Degree>
void affine_terms(bool rational, Degree degree, std::span<const HomogeneousPoint> bez, Point3D origin,
                  std::span<std::array<double, 4>> terms) {
    const std::size_t p = degree;
    SpanPolynomial<3 * LARGE_BASIS> at_origin;
    evaluate(rational, degree, bez, origin, at_origin);

    const double oc[3] = {origin.x, origin.y, origin.z};
    const auto& bin_p = BINOMIALS[p];
    const auto& bin_q = BINOMIALS[p - 1];
    std::array<std::array<double, 3>, LARGE_BASIS> as;   // (A - W·O)·binomials
    std::array<std::array<double, 3>, LARGE_BASIS> das;  // its differences·binomials
    std::array<double, LARGE_BASIS> ws;
    std::array<double, LARGE_BASIS> dws;
    std::array<std::array<double, 3>, LARGE_BASIS> centred;
    for (std::size_t i = 0; i <= p; ++i) {
        for (std::size_t c = 0; c < 3; ++c) centred[i][c] = bez[i][c] - bez[i][3] * oc[c];
        for (std::size_t c = 0; c < 3; ++c) as[i][c] = centred[i][c] * bin_p[i];
        ws[i] = bez[i][3] * bin_p[i];
    }
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t c = 0; c < 3; ++c) das[i][c] = (centred[i + 1][c] - centred[i][c]) * bin_q[i];
        dws[i] = rational ? (bez[i + 1][3] - bez[i][3]) * bin_q[i] : 0.0;
    }

    const std::size_t count = coefficient_count(p, rational);
    const auto& bin_n = BINOMIALS[count - 1];
    std::array<double, 2 * LARGE_BASIS> ww;   // W·W
    std::array<double, 2 * LARGE_BASIS> wdw;  // W·dW
    for (std::size_t k = 0; k <= 2 * p; ++k) {
        ww[k] = convolve(k, p + 1, p + 1, [&](std::size_t i, std::size_t j) { return ws[i] * ws[j]; });
    }
    for (std::size_t k = 0; k < 2 * p; ++k) {
        wdw[k] = convolve(k, p + 1, p, [&](std::size_t i, std::size_t j) { return ws[i] * dws[j]; });
    }
    for (std::size_t k = 0; k < count; ++k) {
        terms[k][0] = at_origin.coefficients[k];
        for (std::size_t c = 0; c < 3; ++c) {
            double g = 0.0;
            if (rational) {
                g = convolve(k, 2 * p + 1, p, [&](std::size_t i, std::size_t j) { return ww[i] * das[j][c]; }) -
                    convolve(k, 2 * p, p + 1, [&](std::size_t i, std::size_t j) { return wdw[i] * as[j][c]; });
            } else {
                g = convolve(k, p + 1, p, [&](std::size_t i, std::size_t j) { return ws[i] * das[j][c]; });
            }
            terms[k][1 + c] = g / bin_n[k];
        }
    }
}

}  // namespace tavrilon::projection_polynomial
