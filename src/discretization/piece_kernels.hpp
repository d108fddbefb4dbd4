#pragma once
// The arithmetic of Bezier pieces over bare arrays of homogeneous control
// points: subdivision, evaluation, the chord bound and the turning bound. Each
// kernel takes its degree either as the template argument M (M > 0: loops of
// fixed length that the compiler unrolls) or, with M = 0, at run time; both
// forms perform the same operations in the same order, so their results agree
// bit for bit.

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "bspline/homogeneous.hpp"
#include "discretization/bezier_piece.hpp"
#include "fp.hpp"
#include "point.hpp"

namespace tavrilon::discretization::kernels {

#define TAVRILON_UNROLL _Pragma("GCC unroll 16")

using Vec = std::array<double, 3>;

// Hodograph vectors: up to 2 · 25.
inline constexpr std::size_t HODOGRAPH_CAPACITY = 2 * (PIECE_CAPACITY - 1);

// Control point slots a piece of degree M needs (all of them for M = 0).
template <std::size_t M>
inline constexpr std::size_t SLOTS = M > 0 ? M + 1 : PIECE_CAPACITY;

inline Vec sub(const Vec& a, const Vec& b) noexcept { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double dot(const Vec& a, const Vec& b) noexcept { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double norm(const Vec& a) noexcept { return std::sqrt(dot(a, a)); }
inline Vec cross(const Vec& a, const Vec& b) noexcept {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec xyz(const HomogeneousPoint& q) noexcept { return {q[0], q[1], q[2]}; }

// Second differences x_{i+2} - 2·x_{i+1} + x_i of the first three coordinates.
inline Vec second_difference(const Vec& a, const Vec& b, const Vec& c) noexcept {
    return {c[0] - 2.0 * b[0] + a[0], c[1] - 2.0 * b[1] + a[1], c[2] - 2.0 * b[2] + a[2]};
}

// De Casteljau subdivision of q[0..m] at t into left[0..m] and right[0..m].
template <std::size_t M>
inline void split(const HomogeneousPoint* src, std::size_t degree, double t, HomogeneousPoint* left,
                  HomogeneousPoint* right) noexcept {
    const std::size_t m = M > 0 ? M : degree;
    std::array<HomogeneousPoint, SLOTS<M>> q;
    for (std::size_t i = 0; i <= m; ++i) q[i] = src[i];
    left[0] = q[0];
    right[m] = q[m];
    for (std::size_t j = 1; j <= m; ++j) {
        for (std::size_t i = 0; i + j <= m; ++i) {
            for (std::size_t c = 0; c < 4; ++c) q[i][c] = q[i][c] + (q[i + 1][c] - q[i][c]) * t;
        }
        left[j] = q[0];
        right[m - j] = q[m - j];
    }
}

// The Cartesian point of q[0..m] at u by de Casteljau.
template <std::size_t M>
inline Point3D point_at(const HomogeneousPoint* src, std::size_t degree, double u) noexcept {
    const std::size_t m = M > 0 ? M : degree;
    std::array<HomogeneousPoint, SLOTS<M>> q;
    for (std::size_t i = 0; i <= m; ++i) q[i] = src[i];
    for (std::size_t j = 1; j <= m; ++j) {
        for (std::size_t i = 0; i + j <= m; ++i) {
            for (std::size_t c = 0; c < 4; ++c) q[i][c] = q[i][c] + (q[i + 1][c] - q[i][c]) * u;
        }
    }
    return Point3D{q[0][0] / q[0][3], q[0][1] / q[0][3], q[0][2] / q[0][3]};
}

// The chord deviation bound of the piece taken as one segment.
template <std::size_t M, bool Rational>
inline double chord_bound(const HomogeneousPoint* q, std::size_t degree) noexcept {
    const std::size_t m = M > 0 ? M : degree;
    if (m < 2) return 0.0;
    const double scale = static_cast<double>(m * (m - 1)) * 0.125;
    if constexpr (!Rational) {
        double largest = 0.0;
        for (std::size_t i = 0; i + 2 <= m; ++i) {
            largest = max_ignoring_nan(largest, norm(second_difference(xyz(q[i]), xyz(q[i + 1]), xyz(q[i + 2]))));
        }
        return scale * largest;
    } else {
        // Relative to the centroid c of the Cartesian points, the curve is V / w
        // with V = A - w·c; its distance to the chord is at most
        // N·(max|Δ²V| + ρ·max|Δ²w|) / min w, ρ the largest distance of a point
        // from c.
        std::array<Vec, SLOTS<M>> cartesian;
        Vec centroid{0.0, 0.0, 0.0};
        for (std::size_t i = 0; i <= m; ++i) {
            cartesian[i] = {q[i][0] / q[i][3], q[i][1] / q[i][3], q[i][2] / q[i][3]};
            for (std::size_t c = 0; c < 3; ++c) centroid[c] += cartesian[i][c];
        }
        const double inv = 1.0 / static_cast<double>(m + 1);
        for (std::size_t c = 0; c < 3; ++c) centroid[c] = inv * centroid[c];
        double rho = 0.0;
        double w_min = INFINITY;
        std::array<Vec, SLOTS<M>> v;
        for (std::size_t i = 0; i <= m; ++i) {
            rho = max_ignoring_nan(rho, norm(sub(cartesian[i], centroid)));
            w_min = min_ignoring_nan(w_min, q[i][3]);
            for (std::size_t c = 0; c < 3; ++c) v[i][c] = q[i][c] - q[i][3] * centroid[c];
        }
        double e = 0.0;
        double omega = 0.0;
        for (std::size_t i = 0; i + 2 <= m; ++i) {
            e = max_ignoring_nan(e, norm(second_difference(v[i], v[i + 1], v[i + 2])));
            omega = max_ignoring_nan(omega, std::fabs(q[i + 2][3] - 2.0 * q[i + 1][3] + q[i][3]));
        }
        return scale * (rho * omega + e) / w_min;
    }
}

// Bound on the turning rate of the tangent per unit of local fraction; nothing
// when the hodograph vanishes, reverses or comes within 1e-6 of its size of the
// origin. The context's degrees must match the piece's (checked by callers).
template <std::size_t M, bool Rational>
inline std::optional<double> turning(const HomogeneousPoint* points, std::size_t degree,
                                     const Context& context) noexcept {
    const std::size_t m = M > 0 ? M : degree;
    if (m == 0) return std::nullopt;
    // Hodograph vectors, their count c and degree d = c - 1.
    constexpr std::size_t H = M > 0 ? (Rational ? 2 * M : M) : HODOGRAPH_CAPACITY;
    const std::size_t c = Rational ? 2 * m : m;
    const std::size_t d = c - 1;
    constexpr std::size_t S = Context::FACTOR_STRIDE;

    // Hodograph: Bezier vectors of a polynomial along the tangent (positive
    // constant factors left out).
    std::array<Vec, H> h;
    if constexpr (!Rational) {
        TAVRILON_UNROLL
        for (std::size_t k = 0; k < m; ++k) h[k] = sub(xyz(points[k + 1]), xyz(points[k]));
    } else {
        // A'w - Aw' in degree 2m - 1: term (i, j) adds to D_{i+j}; each
        // coefficient is summed in increasing i.
        const auto& t = context.derivative_factors;
        std::array<Vec, SLOTS<M>> da;
        std::array<double, SLOTS<M>> dw;
        TAVRILON_UNROLL
        for (std::size_t i = 0; i < m; ++i) {
            da[i] = sub(xyz(points[i + 1]), xyz(points[i]));
            dw[i] = points[i + 1][3] - points[i][3];
        }
        TAVRILON_UNROLL
        for (std::size_t k = 0; k < c; ++k) {
            Vec sum{0.0, 0.0, 0.0};
            TAVRILON_UNROLL
            for (std::size_t i = k > m ? k - m : 0; i < m && i <= k; ++i) {
                const std::size_t j = k - i;
                const double f = t[i * S + j];
                const double wj = points[j][3];
                TAVRILON_UNROLL
                for (std::size_t a = 0; a < 3; ++a) sum[a] += f * (da[i][a] * wj - dw[i] * points[j][a]);
            }
            h[k] = sum;
        }
    }

    // Axis: the sum of the unit hodograph vectors.
    Vec sigma{0.0, 0.0, 0.0};
    double largest2 = 0.0;  // the largest squared length
    TAVRILON_UNROLL
    for (std::size_t k = 0; k < c; ++k) {
        const double len2 = dot(h[k], h[k]);
        const double len = std::sqrt(len2);
        largest2 = max_ignoring_nan(largest2, len2);
        TAVRILON_UNROLL
        for (std::size_t i = 0; i < 3; ++i) sigma[i] += h[k][i] / len;
    }
    const double sigma2 = dot(sigma, sigma);
    if (!(sigma2 > 0.0)) return std::nullopt;
    const double sigma_len = std::sqrt(sigma2);
    const Vec e{sigma[0] / sigma_len, sigma[1] / sigma_len, sigma[2] / sigma_len};

    double g = INFINITY;
    TAVRILON_UNROLL
    for (std::size_t k = 0; k < c; ++k) g = min_ignoring_nan(g, dot(h[k], e));
    if (std::isnan(g) || g <= 1e-6 * std::sqrt(largest2)) return std::nullopt;

    std::array<Vec, H> dh;
    double lambda2 = 0.0;
    TAVRILON_UNROLL
    for (std::size_t k = 0; k < d; ++k) {
        dh[k] = sub(h[k + 1], h[k]);
        lambda2 = max_ignoring_nan(lambda2, dot(dh[k], dh[k]));
    }
    const double lambda = std::sqrt(lambda2);
    const double dd = static_cast<double>(d);
    double bound = lambda * dd / g;

    // |D × D'| over D·D from Bernstein coefficients. Term (j, i) adds to
    // X_{i+j}, each coefficient summed in increasing j; only the largest
    // squared length of the X_k is kept.
    const auto& cf = context.cross_factors;
    double x_max2 = 0.0;
    TAVRILON_UNROLL
    for (std::size_t k = 0; k < 2 * d; ++k) {
        Vec sum{0.0, 0.0, 0.0};
        TAVRILON_UNROLL
        for (std::size_t j = k + 1 > d ? k + 1 - d : 0; j <= d && j <= k; ++j) {
            const std::size_t i = k - j;
            const double f = cf[j * S + i];
            const Vec v = cross(h[j], dh[i]);
            TAVRILON_UNROLL
            for (std::size_t a = 0; a < 3; ++a) sum[a] += f * v[a];
        }
        x_max2 = max_ignoring_nan(x_max2, dot(sum, sum));
    }
    // S_k over the pairs i <= j with i + j = k, summed in increasing i; only
    // the smallest is kept.
    const auto& sf = context.square_factors;
    double s_min = INFINITY;
    TAVRILON_UNROLL
    for (std::size_t k = 0; k <= 2 * d; ++k) {
        double sum = 0.0;
        TAVRILON_UNROLL
        for (std::size_t i = k > d ? k - d : 0; 2 * i <= k; ++i) {
            const std::size_t j = k - i;
            double term = sf[i * S + j] * dot(h[i], h[j]);
            if (i != j) term = 2.0 * term;
            sum += term;
        }
        s_min = min_ignoring_nan(s_min, sum);
    }
    if (s_min > 0.0) bound = min_ignoring_nan(bound, std::sqrt(x_max2) / s_min);
    return bound;
}

}  // namespace tavrilon::discretization::kernels
