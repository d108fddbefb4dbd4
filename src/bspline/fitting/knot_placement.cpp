/*
 * Builds clamped flat knot vectors on [0, 1] from data parameters, and splits flat knots into
 * runs. The two averaging routes share one sliding sum: the even choice first picks as many
 * parameters as there are poles, then hands them on as if they were interpolation data. The
 * functions keep no state and check no arguments, so callers must meet the count and degree
 * preconditions.
 */
#include "bspline/fitting/knot_placement.hpp"

namespace tavrilon {

std::vector<double> averaged_knots(std::span<const double> parameters, std::size_t degree) {
    const std::size_t n = parameters.size();
    const std::size_t p = degree;
    std::vector<double> knots;
    knots.reserve(n + p + 1);
    knots.assign(p + 1, 0.0);
    const double dp = static_cast<double>(p);
    double sum = 0.0;
    // Between steps the sum holds p - 1 parameters; each step adds the next one, divides by p,
    // then drops the oldest. With n = 5 and p = 3 the single interior knot is (t1 + t2 + t3) / 3.
    for (std::size_t i = 1; i < p; ++i) sum += parameters[i];
    for (std::size_t j = 1; j + p < n; ++j) {
        const double total = sum + parameters[j + p - 1];
        knots.push_back(total / dp);
        sum = total - parameters[j];
    }
    knots.insert(knots.end(), p + 1, 1.0);
    return knots;
}

std::vector<double> approximation_knots(std::span<const double> parameters, std::size_t pole_count,
                                        std::size_t degree) {
    const std::size_t m = parameters.size();
    const std::size_t p = degree;
    std::vector<double> knots;
    knots.reserve(pole_count + p + 1);
    knots.assign(p + 1, 0.0);
    // Needs pole_count > p, as the unsigned difference would otherwise be zero or wrap. With m =
    // 11, 7 poles and p = 3, d is 2.5, so knot 1 lies halfway between parameters 2 and 3.
    const double d = static_cast<double>(m - 1) / static_cast<double>(pole_count - p);
    for (std::size_t j = 1; j + p < pole_count; ++j) {
        const double x = static_cast<double>(j) * d;
        const std::size_t i = x > 0.0 ? static_cast<std::size_t>(x) : 0;
        if (i + 1 >= m) {
            // Only reachable through rounding at the very end of the parameters.
            knots.push_back(parameters[m - 1]);
            continue;
        }
        const double alpha = x - static_cast<double>(i);
        knots.push_back(alpha * parameters[i + 1] + (1.0 - alpha) * parameters[i]);
    }
    knots.insert(knots.end(), p + 1, 1.0);
    return knots;
}

std::vector<double> evenly_averaged_knots(std::span<const double> parameters, std::size_t pole_count,
                                          std::size_t degree) {
    const std::size_t gaps = pole_count - 1;
    const std::size_t whole = (parameters.size() - 1) / gaps;
    const std::size_t part = (parameters.size() - 1) % gaps;
    std::vector<double> chosen(pole_count);
    // k·(m - 1) = q·gaps + r, stepped without forming the product.
    std::size_t q = 0;
    std::size_t r = 0;
    for (std::size_t k = 0; k < pole_count; ++k) {
        // Comparing 2r with gaps rounds halves up in integers. For 8 parameters and 5 poles the
        // indices are 0, 2, 4, 5, 7, where 4 comes from 3.5.
        chosen[k] = parameters[2 * r >= gaps ? q + 1 : q];
        q += whole;
        r += part;
        if (r >= gaps) {
            r -= gaps;
            ++q;
        }
    }
    return averaged_knots(chosen, degree);
}

std::vector<double> bezier_knots(std::size_t degree) {
    std::vector<double> knots(2 * degree + 2, 1.0);
    for (std::size_t i = 0; i <= degree; ++i) knots[i] = 0.0;
    return knots;
}

CompressedKnots compress_knots(std::span<const double> flat) {
    CompressedKnots out;
    out.knots.reserve(flat.size());
    out.multiplicities.reserve(flat.size());
    for (const double k : flat) {
        // Exact comparison merges adjacent equal values only, so 0, 0, 0.5, 1, 1 gives
        // multiplicities 2, 1, 2.
        if (!out.knots.empty() && k == out.knots.back()) {
            ++out.multiplicities.back();
        } else {
            out.knots.push_back(k);
            out.multiplicities.push_back(1);
        }
    }
    return out;
}

}  // namespace tavrilon
