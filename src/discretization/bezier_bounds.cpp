/*
 * Computes how many equal segments a Bezier piece needs to meet a chord limit and an optional
 * angle limit. Context::make prepares the product factors once for a degree and rational flag, and
 * pieces of that kind then share them. piece_bounds takes a count from the chord bound, asks
 * piece_turning for a turning rate when an angle limit is set, and keeps the larger count.
 */
#include "discretization/bezier_bounds.hpp"

#include <cmath>
#include <string>

#include "discretization/bezier_kernels.hpp"
#include "discretization/count_search.hpp"
#include "math/binomials.hpp"
#include "values/angles.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon::discretization {

Products Products::make(std::size_t a, std::size_t b) {
    // The tables are indexed up to a + b inclusive, so the sum must stay below the capacity.
    if (a + b >= PRODUCT_CAPACITY) {
        throw InternalFailure("Products::make: degrees " + std::to_string(a) + " and " + std::to_string(b) +
                              " exceed the table size");
    }
    Products p;
    binomial_row(a, p.left_binomials);
    binomial_row(b, p.right_binomials);
    std::array<double, PRODUCT_CAPACITY> sum{};
    binomial_row(a + b, sum);
    for (std::size_t k = 0; k <= a + b; ++k) p.inverse_binomials[k] = 1.0 / sum[k];
    return p;
}

Context Context::make(const DiscretizationCriteria& criteria, std::size_t degree, bool rational) {
    // Degree 0 is prepared as degree 1, which keeps p - 1 from wrapping below zero.
    const std::size_t p = degree < 1 ? 1 : degree;
    const std::size_t d = rational ? 2 * p - 1 : p - 1;
    if (p >= BEZIER_CAPACITY) throw InternalFailure("Context::make: degree above 25");
    Context context;
    context.criteria = criteria;
    context.derivative = rational ? Products::make(p - 1, p) : Products::make(p - 1, 0);
    // With d = 0 the tangent is constant, and d - 1 would wrap around as an unsigned value.
    context.cross = Products::make(d, d == 0 ? 0 : d - 1);
    context.square = Products::make(d, d);
    context.hodograph_degree = d;
    if (rational) {
        const Products& t = context.derivative;
        for (std::size_t i = 0; i < p; ++i) {
            for (std::size_t j = 0; j <= p; ++j) {
                // For p = 2, term (1, 1) is C(1, 1)·C(2, 1) / C(3, 2) = 2/3.
                context.derivative_factors[i * FACTOR_STRIDE + j] = t.left_binomials[i] * t.right_binomials[j] *
                                                                    t.inverse_binomials[i + j];
            }
        }
    }
    const Products& cp = context.cross;
    // The derivative of a degree d Bernstein polynomial carries the factor d, folded into the
    // cross factors here so the kernel need not apply it.
    const double dd = static_cast<double>(d);
    for (std::size_t j = 0; j <= d; ++j) {
        for (std::size_t i = 0; i < d; ++i) {
            context.cross_factors[j * FACTOR_STRIDE + i] = cp.left_binomials[j] * cp.right_binomials[i] *
                                                           cp.inverse_binomials[i + j] * dd;
        }
    }
    const Products& sp = context.square;
    for (std::size_t i = 0; i <= d; ++i) {
        // Only pairs with i <= j are filled; the kernel doubles the terms with i < j to account
        // for the mirrored ones.
        for (std::size_t j = i; j <= d; ++j) {
            context.square_factors[i * FACTOR_STRIDE + j] = sp.left_binomials[i] * sp.right_binomials[j] *
                                                            sp.inverse_binomials[i + j];
        }
    }
    return context;
}

std::optional<double> piece_turning(const Bezier& piece, bool rational, const Context& context) {
    const std::size_t degree = piece.degree;
    if (degree == 0) return std::nullopt;
    if (degree >= BEZIER_CAPACITY) throw InternalFailure("piece_turning: degree above 25");
    const std::size_t d = rational ? 2 * degree - 1 : degree - 1;
    // The factor tables are filled only for the context's own degrees, so another degree would
    // read entries that were never set.
    if (d != context.hodograph_degree) throw InternalFailure("piece_turning: piece and context degrees differ");
    return rational ? kernels::turning<0, true>(piece.h.data(), degree, context)
                    : kernels::turning<0, false>(piece.h.data(), degree, context);
}

SegmentBounds piece_bounds(const Bezier& piece, bool rational, const Context& context) {
    SegmentBounds b;
    b.chord = rational ? kernels::chord_bound<0, true>(piece.h.data(), piece.degree)
                       : kernels::chord_bound<0, false>(piece.h.data(), piece.degree);
    // The chord bound falls with the square of the count: a bound of 8 under a limit of 1 needs 3
    // segments, as 8/4 is too large and 8/9 fits.
    b.count = chord_segments(b.chord, context.criteria.max_chord_deviation);
    const std::optional<double> alpha = context.criteria.angle_limit();
    if (!alpha) return b;
    b.turning = piece_turning(piece, rational, context);
    if (!b.turning) {
        // The count stays at the chord result here, so a caller must look at bounded before taking
        // it as meeting the angle limit.
        b.bounded = false;
        return b;
    }
    const double t = *b.turning;
    const double a = *alpha;
    // Each of n equal segments turns by at most t / n. With t = 3 and a limit of 0.5, a cubic
    // needs 6 segments, but a non-rational quadratic needs 3, since its angle is half the turning.
    const std::uint64_t by_angle = smallest_count(
        [&](std::uint64_t n) { return a >= angle_for_turning(piece.degree, rational, t / static_cast<double>(n)); },
        t / a);
    // Both deviations shrink as the count grows, so the larger count meets both limits.
    b.count = b.count > by_angle ? b.count : by_angle;
    return b;
}

double angle_of_turning(double x) noexcept {
    if (std::isnan(x)) return PI;
    // The result jumps past π/2 (1.5 gives 0.75, 1.6 gives 1.6) but never decreases as x grows,
    // which the count search needs.
    if (x <= HALF_PI) return x / 2.0;
    return x < PI ? x : PI;
}

double angle_of_full_turning(double x) noexcept {
    if (std::isnan(x)) return PI;
    // Two directions are at most π apart, so a larger turning is capped.
    return x < PI ? x : PI;
}

}  // namespace tavrilon::discretization
