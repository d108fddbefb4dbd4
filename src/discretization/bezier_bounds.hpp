#pragma once
// The bounds that decide how many equal segments a Bezier piece of a B-spline
// curve needs: a chord bound from the second differences of its
// control points, a bound on the turning rate of its tangent from its
// hodograph, and the count that meets the criteria under both. Every bound
// comes from control points; nothing is sampled. All work is in fixed storage.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "bspline/basis.hpp"
#include "bspline/span_bezier.hpp"
#include "discretization/count_search.hpp"
#include "discretization/criteria.hpp"
#include "values/point.hpp"

namespace tavrilon::discretization {

// Entries of the Bernstein product tables: degree sums up to 98.
inline constexpr std::size_t PRODUCT_CAPACITY = 99;

// Tables for multiplying Bernstein polynomials of degrees a and b:
// B_i^a · B_j^b = C(a, i)·C(b, j) / C(a + b, i + j) · B_{i+j}^{a+b}.
struct Products {
    std::array<double, PRODUCT_CAPACITY> left_binomials{};     // C(a, i)
    std::array<double, PRODUCT_CAPACITY> right_binomials{};    // C(b, j)
    std::array<double, PRODUCT_CAPACITY> inverse_binomials{};  // 1 / C(a + b, k)

    // a + b above 98 throws InternalFailure.
    static Products make(std::size_t a, std::size_t b);
};

// What every piece of one curve shares during one call: the criteria and the
// product tables for its degree p (at least 1) and rational flag.
struct Context {
    DiscretizationCriteria criteria;
    Products derivative;  // (p - 1, p) when rational, (p - 1, 0) otherwise: the hodograph
    Products cross;       // (d, d - 1): the tangent times its derivative
    Products square;      // (d, d): the squared tangent
    // d: the degree of the hodograph polynomial, 2p - 1 when rational, p - 1 otherwise.
    std::size_t hodograph_degree = 0;
    // The factors C(a, i)·C(b, j) / C(a + b, i + j) of the terms the turning
    // bound sums, filled for this context's degrees only: term (i, j) of the
    // rational hodograph at i·FACTOR_STRIDE + j, term (j, i) of the tangent
    // times its derivative (with the factor d) at j·FACTOR_STRIDE + i, pair
    // (i, j) of the squared tangent at i·FACTOR_STRIDE + j.
    static constexpr std::size_t FACTOR_STRIDE = 2 * (BEZIER_CAPACITY - 1);
    std::array<double, BEZIER_CAPACITY * FACTOR_STRIDE> derivative_factors;
    std::array<double, FACTOR_STRIDE * FACTOR_STRIDE> cross_factors;
    std::array<double, FACTOR_STRIDE * FACTOR_STRIDE> square_factors;

    static Context make(const DiscretizationCriteria& criteria, std::size_t degree, bool rational);
};

// How a piece is cut into equal segments: its chord and turning bounds and
// the count that meets the criteria under both.
struct SegmentBounds {
    std::optional<double> turning;  // bound on the tangent's turning per unit of local fraction
    bool bounded = true;            // false only when an angle bound is in force and no turning bound exists
    std::uint64_t count = 1;        // equal segments the piece needs
    double chord = 0.0;             // chord deviation bound of the piece as one segment
};

// Bounds of a core Bezier piece (bspline/span_bezier.hpp) over its interval:
// local fraction u maps to lo + u·(hi - lo). `rational` picks the kernels
// that read the weights; without it every weight is 1.
//
// Bound on the turning rate of the tangent; nothing when the hodograph
// vanishes, reverses or comes within 1e-6 of its size of the origin.
std::optional<double> piece_turning(const Bezier& piece, bool rational, const Context& context);
SegmentBounds piece_bounds(const Bezier& piece, bool rational, const Context& context);

// The angle deviation reported for a segment of a piece of this degree whose
// tangent turns by at most x: the chord of a conic or of a non-rational
// quadratic is parallel to the tangent at its middle, so half the turning
// bounds the angle there; any other piece may need the whole turning.
inline double angle_for_turning(std::size_t degree, bool rational, double x) noexcept;

// The smallest n >= 1 with s >= chord / n².
inline std::uint64_t chord_segments(double chord, double s) {
    const auto fits = [&](std::uint64_t n) {
        const double dn = static_cast<double>(n);
        return s >= chord / (dn * dn);
    };
    const double guess = std::ceil(std::sqrt(chord / s));
    // The guess is almost always the answer: confirm it directly (the
    // predicate is monotone, so this is the count search's own result).
    const std::uint64_t n0 = count_ceiling(guess);
    const std::uint64_t t = n0 > 1 ? n0 : 1;
    if (t < COUNT_TOO_LARGE && fits(t) && (t == 1 || !fits(t - 1))) return t;
    return smallest_count(fits, guess);
}

// The angle deviation of a segment of a conic-like piece whose tangent turns by
// at most x: x / 2 up to π/2, else min(x, π); π for NaN.
double angle_of_turning(double x) noexcept;

// The angle deviation of a segment whose tangent turns by at most x in any
// piece: min(x, π); π for NaN.
double angle_of_full_turning(double x) noexcept;

inline double angle_for_turning(std::size_t degree, bool rational, double x) noexcept {
    return !rational && degree <= 2 ? angle_of_turning(x) : angle_of_full_turning(x);
}

}  // namespace tavrilon::discretization
