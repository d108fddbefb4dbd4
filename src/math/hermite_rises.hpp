#pragma once
// Where a sampled function turns from below zero to zero or above between two
// samples, told by the cubic Hermite interpolant of its values and rates: a
// dip or a bump narrower than the samples' spacing shows in the rates even
// when both values have one sign.

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "values/platform.hpp"

namespace tavrilon {

// The stretches of [0, 1] over which the cubic Hermite interpolant p (p(0) =
// v0, p'(0) = r0, p(1) = v1, p'(1) = r1, rates per unit of the stretch) rises
// from below zero to zero or above, at most three: each as a point from which
// a descent of the integral of p reaches that rise's root and no other (the
// midpoint of the monotone stretch around the root, or of the whole stretch
// when p has one root only).
struct HermiteRises {
    std::array<double, 3> at{};
    std::size_t count = 0;
};

// The analysis of a cubic with several roots: rare, kept out of callers' loops.
TAVRILON_NOINLINE inline HermiteRises hermite_rises_of_cubic(double v0, double r0, double v1, double r1) noexcept {
    HermiteRises rises;
    // p(x) = v0 + r0·x + c2·x² + c3·x³.
    const double c2 = 3.0 * (v1 - v0) - 2.0 * r0 - r1;
    const double c3 = 2.0 * (v0 - v1) + r0 + r1;
    const auto p = [&](double x) { return v0 + x * (r0 + x * (c2 + x * c3)); };
    // The critical points inside (0, 1): roots of r0 + 2·c2·x + 3·c3·x².
    std::array<double, 4> x{0.0, 1.0, 1.0, 1.0};
    std::size_t n = 1;
    const auto add = [&](double root) {
        if (root > 0.0 && root < 1.0) x[n++] = root;
    };
    const double qa = 3.0 * c3;
    const double qb = 2.0 * c2;
    if (qa != 0.0) {
        const double disc = qb * qb - 4.0 * qa * r0;
        if (disc > 0.0) {
            // The root without cancellation, then the other from the product.
            const double q = -0.5 * (qb + std::copysign(std::sqrt(disc), qb));
            if (q != 0.0) {
                add(q / qa);
                add(r0 / q);
            }
        }
    } else if (qb != 0.0) {
        add(-r0 / qb);
    }
    if (n == 3 && x[2] < x[1]) std::swap(x[1], x[2]);
    x[n++] = 1.0;
    double previous = v0;
    for (std::size_t k = 1; k < n; ++k) {
        const double value = k + 1 == n ? v1 : p(x[k]);
        if (previous < 0.0 && value >= 0.0) rises.at[rises.count++] = 0.5 * (x[k - 1] + x[k]);
        previous = value;
    }
    return rises;
}

inline HermiteRises hermite_rises(double v0, double r0, double v1, double r1) noexcept {
    // The Bernstein coefficients of p: with at most one sign change among
    // them p has at most one root, so only its ends tell.
    const double b1 = v0 + r0 / 3.0;
    const double b2 = v1 - r1 / 3.0;
    const int changes = ((v0 < 0.0) != (b1 < 0.0)) + ((b1 < 0.0) != (b2 < 0.0)) + ((b2 < 0.0) != (v1 < 0.0));
    if (changes > 1) return hermite_rises_of_cubic(v0, r0, v1, r1);
    HermiteRises rises;
    if (v0 < 0.0 && v1 >= 0.0) rises.at[rises.count++] = 0.5;
    return rises;
}

}  // namespace tavrilon
