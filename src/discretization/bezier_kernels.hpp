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
#include <type_traits>

#include "bspline/de_casteljau.hpp"
#include "bspline/degree_loop.hpp"
#include "bspline/homogeneous.hpp"
#include "discretization/bezier_bounds.hpp"
#include "values/fp.hpp"
#include "values/platform.hpp"
#include "values/point.hpp"

namespace tavrilon::discretization::kernels {

// The fixed-degree loops of the heaviest kernels (chord and turning bounds)
// are unrolled (TAVRILON_UNROLL).

// Hodograph vectors: up to 2 · 25.
inline constexpr std::size_t HODOGRAPH_CAPACITY = 2 * (BEZIER_CAPACITY - 1);

// Control point slots a piece of degree M needs (all of them for M = 0).
template <std::size_t M>
inline constexpr std::size_t SLOTS = M > 0 ? M + 1 : BEZIER_CAPACITY;

// De Casteljau subdivision of q[0..m] at t into left[0..m] and right[0..m]
// (with M = 0, left and right have BEZIER_CAPACITY slots).
template <std::size_t M>
inline void split(const HomogeneousPoint* src, std::size_t degree, double t, HomogeneousPoint* left,
                  HomogeneousPoint* right) noexcept {
    const std::size_t m = M > 0 ? M : degree;
    std::array<HomogeneousPoint, SLOTS<M>> q;
    for (std::size_t i = 0; i <= m; ++i) q[i] = src[i];
    de_casteljau::split(q, m, t, left, right);
    if constexpr (M == 0) {
        // Slots above the degree stay zero, as in a piece.
        for (std::size_t i = m + 1; i < BEZIER_CAPACITY; ++i) left[i] = right[i] = HomogeneousPoint{};
    }
}

// Points of one piece at many fractions by the steps of de_casteljau::value,
// the weight divided out, with the differences of the first level computed once. A
// homogeneous point is held as two lane pairs, (x, y) and (z, w), so that each
// step is two explicit two-lane operations whatever the optimisation level;
// every lane performs the scalar step q + (q' - q)·u, so the points are those
// of de_casteljau::value to the bit.
template <std::size_t M>
class PointEvaluator {
public:
    PointEvaluator(const HomogeneousPoint* src, std::size_t degree) noexcept : m_(M > 0 ? M : degree) {
        for (std::size_t i = 0; i <= m_; ++i)
            q_[i] = {platform::F64x2{src[i][0], src[i][1]}, platform::F64x2{src[i][2], src[i][3]}};
        for (std::size_t i = 0; i < m_; ++i) d_[i] = {q_[i + 1].xy - q_[i].xy, q_[i + 1].zw - q_[i].zw};
    }

    Point3D operator()(double u) const noexcept {
        if constexpr (M > 0) {
            return at(std::integral_constant<std::size_t, M>{}, u);
        } else {
            return at(m_, u);
        }
    }

private:
    struct Halves {
        platform::F64x2 xy;
        platform::F64x2 zw;
    };

    // One de Casteljau level over r[0 .. count].
    template <class Count>
    TAVRILON_FORCE_INLINE static void level(std::array<Halves, SLOTS<M>>& r, Count count, platform::F64x2 t) noexcept {
        basis::repeat(count, [&](auto i) TAVRILON_LAMBDA_INLINE {
            r[i].xy = r[i].xy + (r[i + 1].xy - r[i].xy) * t;
            r[i].zw = r[i].zw + (r[i + 1].zw - r[i].zw) * t;
        });
    }

    // The point at u for degree m, a std::size_t or (with M > 0) a constant,
    // with which every level is written out at compile time.
    template <class Degree>
    TAVRILON_FORCE_INLINE Point3D at(Degree m, double u) const noexcept {
        const platform::F64x2 t = platform::in_lanes<platform::F64x2>(u);
        std::array<Halves, SLOTS<M>> r;
        basis::repeat(
            m, [&](auto i) TAVRILON_LAMBDA_INLINE { r[i] = {q_[i].xy + d_[i].xy * t, q_[i].zw + d_[i].zw * t}; });
        r[m] = q_[m];
        if constexpr (basis::is_constant_count<Degree>) {
            basis::repeat(basis::count_minus<1>(m), [&](auto j) TAVRILON_LAMBDA_INLINE {
                level(r, std::integral_constant<std::size_t, Degree::value - 1 - decltype(j)::value>{}, t);
            });
        } else {
            for (std::size_t count = m; count-- > 1;) level(r, count, t);  // m - 1 points down to 1
        }
        const platform::F64x2 xy = r[0].xy / platform::in_lanes<platform::F64x2>(r[0].zw[1]);
        return Point3D{xy[0], xy[1], r[0].zw[0] / r[0].zw[1]};
    }

    std::size_t m_;
    std::array<Halves, SLOTS<M>> q_;
    std::array<Halves, SLOTS<M>> d_;
};

// Lanes: the chord and turning kernels run either on one piece (T = double)
// or on two pieces at once (T = Pair, one piece per lane). Every lane performs
// exactly the operations the one-piece form performs, so a pair of results
// equals the two single results bit for bit. A lane mask is bool for double.
using Pair = platform::F64x2;

template <class T>
using Mask = decltype(T{} < T{});
template <class T>
using Hom = std::array<T, 4>;
template <class T>
using Vec3 = std::array<T, 3>;

inline double lane_sqrt(double x) noexcept { return std::sqrt(x); }
inline Pair lane_sqrt(Pair x) noexcept { return platform::sqrt(x); }
inline double lane_fabs(double x) noexcept { return std::fabs(x); }
inline Pair lane_fabs(Pair x) noexcept { return platform::fabs(x); }
inline double select(bool m, double a, double b) noexcept { return m ? a : b; }
using platform::select;  // for Pair
inline bool lane_not(bool m) noexcept { return !m; }
inline Mask<Pair> lane_not(Mask<Pair> m) noexcept { return ~m; }
inline bool lane_and(bool a, bool b) noexcept { return a && b; }
inline Mask<Pair> lane_and(Mask<Pair> a, Mask<Pair> b) noexcept { return a & b; }
using platform::max_ignoring_nan;  // for double and Pair
using platform::min_ignoring_nan;

template <class T>
inline Vec3<T> sub3(const Vec3<T>& a, const Vec3<T>& b) noexcept {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
template <class T>
inline T dot3(const Vec3<T>& a, const Vec3<T>& b) noexcept {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
template <class T>
inline Vec3<T> cross3(const Vec3<T>& a, const Vec3<T>& b) noexcept {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
template <class T>
inline Vec3<T> xyz3(const Hom<T>& q) noexcept {
    return {q[0], q[1], q[2]};
}
template <class T>
inline Vec3<T> second_difference3(const Vec3<T>& a, const Vec3<T>& b, const Vec3<T>& c) noexcept {
    return {c[0] - 2.0 * b[0] + a[0], c[1] - 2.0 * b[1] + a[1], c[2] - 2.0 * b[2] + a[2]};
}

// The control points of two pieces of one degree, lane by lane.
template <std::size_t M>
inline std::array<Hom<Pair>, SLOTS<M>> pair_points(const HomogeneousPoint* a, const HomogeneousPoint* b,
                                                   std::size_t degree) noexcept {
    const std::size_t m = M > 0 ? M : degree;
    std::array<Hom<Pair>, SLOTS<M>> q;
    for (std::size_t i = 0; i <= m; ++i) {
        for (std::size_t c = 0; c < 4; ++c) q[i][c] = Pair{a[i][c], b[i][c]};
    }
    return q;
}

// The chord deviation bound of the piece taken as one segment.
template <std::size_t M, bool Rational, class T>
inline T chord_bound_lanes(const Hom<T>* q, std::size_t degree) noexcept {
    const std::size_t m = M > 0 ? M : degree;
    if (m < 2) return platform::in_lanes<T>(0.0);
    const double scale = static_cast<double>(m * (m - 1)) * 0.125;
    if constexpr (!Rational) {
        T largest = platform::in_lanes<T>(0.0);
        for (std::size_t i = 0; i + 2 <= m; ++i) {
            const Vec3<T> d = second_difference3<T>(xyz3<T>(q[i]), xyz3<T>(q[i + 1]), xyz3<T>(q[i + 2]));
            largest = max_ignoring_nan(largest, lane_sqrt(dot3<T>(d, d)));
        }
        return scale * largest;
    } else {
        // Relative to the centroid c of the Cartesian points, the curve is V / w
        // with V = A - w·c; its distance to the chord is at most
        // N·(max|Δ²V| + ρ·max|Δ²w|) / min w, ρ the largest distance of a point
        // from c.
        std::array<Vec3<T>, SLOTS<M>> cartesian;
        Vec3<T> centroid{platform::in_lanes<T>(0.0), platform::in_lanes<T>(0.0), platform::in_lanes<T>(0.0)};
        for (std::size_t i = 0; i <= m; ++i) {
            cartesian[i] = {q[i][0] / q[i][3], q[i][1] / q[i][3], q[i][2] / q[i][3]};
            for (std::size_t c = 0; c < 3; ++c) centroid[c] += cartesian[i][c];
        }
        const double inv = 1.0 / static_cast<double>(m + 1);
        for (std::size_t c = 0; c < 3; ++c) centroid[c] = inv * centroid[c];
        T rho = platform::in_lanes<T>(0.0);
        T w_min = platform::in_lanes<T>(INFINITY);
        std::array<Vec3<T>, SLOTS<M>> v;
        for (std::size_t i = 0; i <= m; ++i) {
            const Vec3<T> r = sub3<T>(cartesian[i], centroid);
            rho = max_ignoring_nan(rho, lane_sqrt(dot3<T>(r, r)));
            w_min = min_ignoring_nan(w_min, q[i][3]);
            for (std::size_t c = 0; c < 3; ++c) v[i][c] = q[i][c] - q[i][3] * centroid[c];
        }
        T e = platform::in_lanes<T>(0.0);
        T omega = platform::in_lanes<T>(0.0);
        for (std::size_t i = 0; i + 2 <= m; ++i) {
            const Vec3<T> d = second_difference3<T>(v[i], v[i + 1], v[i + 2]);
            e = max_ignoring_nan(e, lane_sqrt(dot3<T>(d, d)));
            omega = max_ignoring_nan(omega, lane_fabs(q[i + 2][3] - 2.0 * q[i + 1][3] + q[i][3]));
        }
        return scale * (rho * omega + e) / w_min;
    }
}

template <std::size_t M, bool Rational>
inline double chord_bound(const HomogeneousPoint* q, std::size_t degree) noexcept {
    return chord_bound_lanes<M, Rational, double>(q, degree);
}

// A turning bound per lane and whether it exists.
template <class T>
struct TurningLanes {
    T bound;
    Mask<T> exists;
};

// The hodograph of a polynomial piece of degree m: the differences of its
// points, m vectors.
template <class T, std::size_t H>
TAVRILON_FORCE_INLINE void polynomial_hodograph(const Hom<T>* points, std::size_t m,
                                                std::array<Vec3<T>, H>& h) noexcept {
    TAVRILON_UNROLL(16)
    for (std::size_t k = 0; k < m; ++k) h[k] = sub3<T>(xyz3<T>(points[k + 1]), xyz3<T>(points[k]));
}

// The hodograph of a rational piece of degree m: A'w - Aw' in degree 2m - 1,
// 2m vectors. Term (i, j) adds to D_{i+j}; each coefficient is summed in
// increasing i.
template <std::size_t M, class T, std::size_t H>
TAVRILON_FORCE_INLINE void rational_hodograph(const Hom<T>* points, std::size_t m, const Context& context,
                                              std::array<Vec3<T>, H>& h) noexcept {
    constexpr std::size_t S = Context::FACTOR_STRIDE;
    const T zero = platform::in_lanes<T>(0.0);
    const auto& t = context.derivative_factors;
    std::array<Vec3<T>, SLOTS<M>> da;
    std::array<T, SLOTS<M>> dw;
    TAVRILON_UNROLL(16)
    for (std::size_t i = 0; i < m; ++i) {
        da[i] = sub3<T>(xyz3<T>(points[i + 1]), xyz3<T>(points[i]));
        dw[i] = points[i + 1][3] - points[i][3];
    }
    TAVRILON_UNROLL(16)
    for (std::size_t k = 0; k < 2 * m; ++k) {
        Vec3<T> sum{zero, zero, zero};
        TAVRILON_UNROLL(16)
        for (std::size_t i = k > m ? k - m : 0; i < m && i <= k; ++i) {
            const std::size_t j = k - i;
            const double f = t[i * S + j];
            const T wj = points[j][3];
            TAVRILON_UNROLL(16)
            for (std::size_t a = 0; a < 3; ++a) sum[a] += f * (da[i][a] * wj - dw[i] * points[j][a]);
        }
        h[k] = sum;
    }
}

// The sum of the unit vectors of h[0 .. c), the axis the tangent turns about;
// the largest squared length of the vectors into `largest2`.
template <class T, std::size_t H>
TAVRILON_FORCE_INLINE Vec3<T> unit_sum(const std::array<Vec3<T>, H>& h, std::size_t c, T& largest2) noexcept {
    const T zero = platform::in_lanes<T>(0.0);
    Vec3<T> sigma{zero, zero, zero};
    largest2 = zero;
    TAVRILON_UNROLL(16)
    for (std::size_t k = 0; k < c; ++k) {
        const T len2 = dot3<T>(h[k], h[k]);
        const T len = lane_sqrt(len2);
        largest2 = max_ignoring_nan(largest2, len2);
        TAVRILON_UNROLL(16)
        for (std::size_t i = 0; i < 3; ++i) sigma[i] += h[k][i] / len;
    }
    return sigma;
}

// The smallest component of h[0 .. c) along the unit axis e.
template <class T, std::size_t H>
TAVRILON_FORCE_INLINE T least_along(const std::array<Vec3<T>, H>& h, std::size_t c, const Vec3<T>& e) noexcept {
    T g = platform::in_lanes<T>(INFINITY);
    TAVRILON_UNROLL(16)
    for (std::size_t k = 0; k < c; ++k) g = min_ignoring_nan(g, dot3<T>(h[k], e));
    return g;
}

// The differences dh[0 .. d) of h[0 .. d], and their largest length.
template <class T, std::size_t H>
TAVRILON_FORCE_INLINE T largest_difference(const std::array<Vec3<T>, H>& h, std::size_t d,
                                           std::array<Vec3<T>, H>& dh) noexcept {
    T lambda2 = platform::in_lanes<T>(0.0);
    TAVRILON_UNROLL(16)
    for (std::size_t k = 0; k < d; ++k) {
        dh[k] = sub3<T>(h[k + 1], h[k]);
        lambda2 = max_ignoring_nan(lambda2, dot3<T>(dh[k], dh[k]));
    }
    return lane_sqrt(lambda2);
}

// The largest squared length of the Bernstein coefficients X_k of D × D'.
// Term (j, i) adds to X_{i+j}, each coefficient summed in increasing j.
template <class T, std::size_t H>
TAVRILON_FORCE_INLINE T largest_cross2(const std::array<Vec3<T>, H>& h, const std::array<Vec3<T>, H>& dh, std::size_t d,
                                       const Context& context) noexcept {
    constexpr std::size_t S = Context::FACTOR_STRIDE;
    const T zero = platform::in_lanes<T>(0.0);
    const auto& cf = context.cross_factors;
    T x_max2 = zero;
    TAVRILON_UNROLL(16)
    for (std::size_t k = 0; k < 2 * d; ++k) {
        Vec3<T> sum{zero, zero, zero};
        TAVRILON_UNROLL(16)
        for (std::size_t j = k + 1 > d ? k + 1 - d : 0; j <= d && j <= k; ++j) {
            const std::size_t i = k - j;
            const double f = cf[j * S + i];
            const Vec3<T> v = cross3<T>(h[j], dh[i]);
            TAVRILON_UNROLL(16)
            for (std::size_t a = 0; a < 3; ++a) sum[a] += f * v[a];
        }
        x_max2 = max_ignoring_nan(x_max2, dot3<T>(sum, sum));
    }
    return x_max2;
}

// The smallest Bernstein coefficient S_k of D·D, each over the pairs i <= j
// with i + j = k, summed in increasing i.
template <class T, std::size_t H>
TAVRILON_FORCE_INLINE T least_square(const std::array<Vec3<T>, H>& h, std::size_t d, const Context& context) noexcept {
    constexpr std::size_t S = Context::FACTOR_STRIDE;
    const auto& sf = context.square_factors;
    T s_min = platform::in_lanes<T>(INFINITY);
    TAVRILON_UNROLL(16)
    for (std::size_t k = 0; k <= 2 * d; ++k) {
        T sum = platform::in_lanes<T>(0.0);
        TAVRILON_UNROLL(16)
        for (std::size_t i = k > d ? k - d : 0; 2 * i <= k; ++i) {
            const std::size_t j = k - i;
            T term = sf[i * S + j] * dot3<T>(h[i], h[j]);
            if (i != j) term = 2.0 * term;
            sum += term;
        }
        s_min = min_ignoring_nan(s_min, sum);
    }
    return s_min;
}

// Bound on the turning rate of the tangent per unit of local fraction; it does
// not exist when the hodograph vanishes, reverses or comes within 1e-6 of its
// size of the origin. The context's degrees must match the piece's (checked
// by callers); the degree is at least 1.
template <std::size_t M, bool Rational, class T>
TAVRILON_FORCE_INLINE TurningLanes<T> turning_lanes(const Hom<T>* points, std::size_t degree,
                                                    const Context& context) noexcept {
    const std::size_t m = M > 0 ? M : degree;
    // Hodograph vectors, their count c and degree d = c - 1.
    constexpr std::size_t H = M > 0 ? (Rational ? 2 * M : M) : HODOGRAPH_CAPACITY;
    const std::size_t c = Rational ? 2 * m : m;
    const std::size_t d = c - 1;
    const T zero = platform::in_lanes<T>(0.0);
    std::array<Vec3<T>, H> h;
    if constexpr (!Rational) {
        polynomial_hodograph<T>(points, m, h);
    } else {
        rational_hodograph<M, T>(points, m, context, h);
    }

    T largest2;
    const Vec3<T> sigma = unit_sum<T>(h, c, largest2);
    const T sigma2 = dot3<T>(sigma, sigma);
    Mask<T> exists = sigma2 > 0.0;
    if constexpr (std::is_same_v<T, double>) {
        if (!exists) return {zero, false};
    }
    const T sigma_len = lane_sqrt(sigma2);
    const Vec3<T> e{sigma[0] / sigma_len, sigma[1] / sigma_len, sigma[2] / sigma_len};
    const T g = least_along<T>(h, c, e);
    exists = lane_and(exists, lane_and(g == g, lane_not(g <= 1e-6 * lane_sqrt(largest2))));
    if constexpr (std::is_same_v<T, double>) {
        if (!exists) return {zero, false};
    }

    // The turning rate is at most the hodograph's largest difference times
    // d over its smallest part along the axis, and at most |D × D'| / D·D.
    std::array<Vec3<T>, H> dh;
    const T lambda = largest_difference<T>(h, d, dh);
    const double dd = static_cast<double>(d);
    T bound = lambda * dd / g;
    const T x_max2 = largest_cross2<T>(h, dh, d, context);
    const T s_min = least_square<T>(h, d, context);
    bound = select(s_min > 0.0, min_ignoring_nan(bound, lane_sqrt(x_max2) / s_min), bound);
    return {bound, exists};
}

template <std::size_t M, bool Rational>
inline std::optional<double> turning(const HomogeneousPoint* points, std::size_t degree,
                                     const Context& context) noexcept {
    if ((M > 0 ? M : degree) == 0) return std::nullopt;
    const TurningLanes<double> t = turning_lanes<M, Rational, double>(points, degree, context);
    if (!t.exists) return std::nullopt;
    return t.bound;
}

}  // namespace tavrilon::discretization::kernels
