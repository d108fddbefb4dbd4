/*
 * A polynomial is rewritten in a variable y with x = 2^exponent·y, so that its coefficients have
 * moderate sizes whatever the input's range. Scaled::make chooses the powers of two, and the other
 * methods work on the result: noise_bound estimates the rounding error of a value, noise turns
 * that into a distance in y, and critical_point refines a zero of the derivative. unscale takes a
 * root back to x.
 */
#include "math/scaled.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "math/scale_pow2.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// floor of a log2 as a 32-bit integer: saturating, NaN to 0.
std::int32_t floor_to_int32(double x) noexcept {
    // Converting an out-of-range double to an integer is undefined, so NaN and both ends are
    // handled before the cast.
    if (x != x) return 0;
    const double f = std::floor(x);
    if (f >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (f <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(f);
}

std::int32_t saturate_int32(std::int64_t x) noexcept {
    if (x > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (x < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

}  // namespace

// The last coefficient must be non-zero, as everything is measured against it. For {-100, 0, 1} m
// is about 3.32, so c = 4 and the result is {-0.390625, 0, 1}; its root 0.625 stands for 10.
Scaled Scaled::make(std::span<const double> a) {
    if (a.empty() || a.size() > 5) {
        throw InternalFailure("Scaled::make needs 1 to 5 coefficients");
    }
    const unsigned n = static_cast<unsigned>(a.size() - 1);
    std::array<double, 5> logs;
    logs.fill(-kInf);
    // log2 1 is exactly 0; the leading coefficient is often 1.
    for (unsigned i = 0; i <= n; ++i) logs[i] = std::fabs(a[i]) == 1.0 ? 0.0 : std::log2(std::fabs(a[i]));

    // 2^m bounds the roots: m = max (L_i - L_n) / (n - i).
    double m = -kInf;
    // A zero coefficient has log -inf and never raises m. If all the lower ones are zero, m stays
    // -inf and c stays 0.
    for (unsigned i = 0; i < n; ++i) {
        const double candidate = (logs[i] - logs[n]) / static_cast<double>(n - i);
        if (candidate > m) m = candidate;
    }
    std::int32_t c = 0;
    if (is_finite(m)) c = static_cast<std::int32_t>(std::clamp(std::ceil(m), -4000.0, 4000.0));
    const std::int32_t h = floor_to_int32(logs[n]);

    Scaled s;
    s.log_magnitudes.fill(-kInf);
    for (unsigned i = 0; i <= n; ++i) {
        // Computed in 64 bits because h may be saturated, and negating the smallest 32-bit value
        // would overflow.
        const std::int32_t e = saturate_int32((static_cast<std::int64_t>(i) - static_cast<std::int64_t>(n)) * c -
                                              static_cast<std::int64_t>(h));
        s.coefficients[i] = scale_pow2(a[i], e);
        s.log_magnitudes[i] = logs[i] + static_cast<double>(e);
    }
    for (unsigned i = 0; i < n; ++i) s.monic[i] = s.coefficients[i] / s.coefficients[n];
    s.monic[n] = 1.0;
    s.degree = n;
    // The length that 1 in x has in y, 1/16 for c = 4; tolerances relative to |x| + 1 need it.
    s.unit = scale_pow2(1.0, -c);
    s.exponent = c;
    return s;
}

// Horner on absolute values, so cancellation between terms cannot hide the size of what was
// rounded.
double Scaled::noise_bound(double y) const noexcept {
    const double ay = std::fabs(y);
    double acc = std::fabs(coefficients[degree]);
    for (unsigned i = degree; i-- > 0;) acc = acc * ay + std::fabs(coefficients[i]);
    return acc * 0x1p-50;
}

double Scaled::noise(double y) const noexcept {
    // Taylor coefficients of p around y by repeated synthetic division.
    std::array<double, 5> t = coefficients;
    const unsigned n = degree;
    // Pass i leaves t[i] final: p(y) after the first, p'(y) after the second, then the higher
    // derivatives over their factorials.
    for (unsigned i = 0; i < n; ++i) {
        for (unsigned j = n; j > i; --j) t[j - 1] = t[j - 1] + t[j] * y;
    }
    const double bound = noise_bound(y);
    double radius = kInf;
    // Each term alone reaches the bound at the k-th root of bound / |t[k]|, and the smallest such
    // distance wins. With t[2] = 1 and a bound of 2^-50 that is 2^-25.
    for (unsigned k = 2; k <= n; ++k) {
        if (t[k] == 0.0) continue;
        const double ratio = bound / std::fabs(t[k]);
        double rho;
        switch (k) {
            case 2: rho = std::sqrt(ratio); break;
            case 3: rho = std::cbrt(ratio); break;
            default: rho = std::sqrt(std::sqrt(ratio)); break;
        }
        radius = min_ignoring_nan(radius, rho);
    }
    return is_finite(radius) ? radius : 0.0;
}

// Newton's method on p'. A step is taken only if it stays within [lo, hi] and lowers |p'|;
// otherwise the last accepted point is returned, at worst y0.
double Scaled::critical_point(double y0, double lo, double hi) const noexcept {
    if (degree <= 1) return y0;
    double x = y0;
    for (int step = 0; step < 4; ++step) {
        const double d1 = derivative(x);
        const double d2 = second_derivative(x);
        if (d1 == 0.0 || d2 == 0.0) return x;
        const double next = x - d1 / d2;
        if (!(next >= lo && next <= hi)) return x;
        if (!(std::fabs(derivative(next)) < std::fabs(d1))) return x;
        x = next;
    }
    return x;
}

// Non-finite values and a fifth root are dropped silently.
void ScaledRoots::record(double value, std::uint32_t multiplicity) noexcept {
    if (!is_finite(value) || count >= 4) return;
    values[count] = value;
    multiplicities[count] = multiplicity;
    ++count;
}

double unscale(const Scaled& scaled, double y) noexcept { return scale_pow2(y, scaled.exponent); }

}  // namespace tavrilon
