#pragma once
// What the quartic solvers that go through Ferrari's split share: the
// depressed quartic, the roots of each quadratic and the ordering of the four
// roots of two quadratics.

#include <array>
#include <cmath>
#include <utility>

namespace tavrilon {

// The depressed quartic u^4 + p u^2 + q u + r of the monic quartic
// x^4 + m3 x^3 + m2 x^2 + m1 x + m0, u = x + m3/4.
struct DepressedQuartic {
    double p;
    double q;
    double r;
};

inline DepressedQuartic depressed_quartic(double m0, double m1, double m2, double m3) noexcept {
    const double m3sq = m3 * m3;
    return {m2 - 0.375 * m3sq, 0.125 * (m3sq * m3) + (m1 - 0.5 * m3 * m2),
            ((m0 - 0.25 * m3 * m1) + 0.0625 * m3sq * m2) - 0.01171875 * (m3sq * m3sq)};
}

// The roots of y^2 + b y + c, of discriminant d, into out[0] and out[1] when
// both are real and distinct (the larger in magnitude first, the other from
// their product).
inline bool distinct_real_pair(double b, double c, double d, double* out) noexcept {
    if (!(d > 0.0)) return false;
    const double q = (b + std::copysign(std::sqrt(d), b)) * (-0.5);
    if (q == 0.0) return false;
    out[0] = q;
    out[1] = c / q;
    return true;
}

// The roots y[0], y[1] of one quadratic and y[2], y[3] of the other sorted
// ascending; whether all four are apart (NaN never is).
inline bool sort_four_apart(std::array<double, 4>& y) noexcept {
    if (y[0] > y[1]) std::swap(y[0], y[1]);
    if (y[2] > y[3]) std::swap(y[2], y[3]);
    // Merge the two sorted pairs.
    if (y[2] < y[0]) {
        std::swap(y[0], y[2]);
        std::swap(y[1], y[3]);
    }
    if (y[2] < y[1]) {
        const double mid = y[2];
        y[2] = y[1];
        y[1] = mid;
        if (y[3] < y[2]) std::swap(y[2], y[3]);
    }
    return y[0] < y[1] && y[1] < y[2] && y[2] < y[3];
}

}  // namespace tavrilon
