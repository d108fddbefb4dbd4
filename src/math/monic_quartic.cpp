#include "math/monic_quartic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "values/fp.hpp"
#include "math/exact_arithmetic.hpp"

namespace tavrilon {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Non-zero coefficients within [2^-120, 2^120] keep the roots, every term the
// evaluations form and the rounding errors the compensated scheme recovers
// far from overflow and from the subnormal range.
constexpr double kRange = 0x1p120;
// Newton steps on the resolvent before giving up, and the relative step after
// which it stops; from the upper bound it converges monotonically, and
// quadratically once near, since four distinct real roots give the resolvent
// three distinct ones.
constexpr int kResolventSteps = 40;
constexpr double kResolventSettled = 0x1p-20;
// Plain Newton steps per root, and the relative step that counts as settled:
// the quadratic convergence leaves the root within a few units in the last
// place, for the compensated polish to finish.
constexpr int kSteps = 8;
constexpr double kSettled = 0x1p-26;
// A compensated Newton step this small, relative to the root, was taken from
// a point close enough that the step lands on the root rounded.
constexpr double kPolished = 0x1p-40;
// How many times the tolerance's width two neighbours must be apart, and how
// far (h - width)^4 must clear the evaluation noise.
constexpr double kApart = 4.0;
constexpr double kNoiseMargin = 256.0;

bool in_range(double c) noexcept {
    const double m = std::fabs(c);
    return m == 0.0 || (m >= 1.0 / kRange && m <= kRange);
}

// The roots of y^2 + b y + c when both are real and distinct.
bool real_pair(double b, double c, double* out) noexcept {
    const double d = monic_discriminant(b, c);
    if (!(d > 0.0)) return false;
    const double q = (b + std::copysign(std::sqrt(d), b)) * (-0.5);
    if (q == 0.0) return false;
    out[0] = q;
    out[1] = c / q;
    return true;
}

// The four roots, unrefined, from Ferrari's split; false when the split does
// not give four real roots. Depressed quartic u^4 + p u^2 + q u + r with
// u = x + a3/4; its resolvent z^3 + 2p z^2 + (p^2 - 4r) z - q^2 has the roots
// (u_i + u_j)^2 of the three pairings when the u_i are real: all real, so
// that none exceeds their mean plus sqrt(2) standard deviations (Samuelson's
// bound), a start right of the resolvent's inflection point (the mean) from
// which Newton's method falls monotonically to the largest root.
bool ferrari_roots(const std::array<double, 5>& a, std::array<double, 4>& y) noexcept {
    const double m0 = a[0], m1 = a[1], m2 = a[2], m3 = a[3];
    const double m3sq = m3 * m3;
    const double p = m2 - 0.375 * m3sq;
    const double q = 0.125 * (m3sq * m3) + (m1 - 0.5 * m3 * m2);
    const double r = ((m0 - 0.25 * m3 * m1) + 0.0625 * m3sq * m2) - 0.01171875 * (m3sq * m3sq);
    const double rb = 2.0 * p;
    const double rc = p * p - 4.0 * r;
    const double rd = -(q * q);
    // Sum -rb and sum of pairwise products rc of the resolvent's roots.
    const double spread = rb * rb - 3.0 * rc;
    if (!(p < 0.0 && spread >= 0.0)) return false;
    double z = (-rb + 2.0 * std::sqrt(spread)) / 3.0;
    bool settled = false;
    for (int step = 0; step < kResolventSteps && !settled; ++step) {
        const double g = ((z + rb) * z + rc) * z + rd;
        if (!(g > 0.0)) {
            // A root, or the rounding noise around it; below the bound at
            // the start means the roots are not all real.
            if (step == 0 && g < 0.0) return false;
            break;
        }
        const double dg = (3.0 * z + 2.0 * rb) * z + rc;
        const double st = g / dg;
        if (!(st >= 0.0)) return false;
        z -= st;
        // Quadratic convergence takes the next error far below the
        // plain Newton steps' reach on the quartic.
        settled = st <= z * kResolventSettled;
    }
    if (!(z > 0.0)) return false;
    const double sc = std::sqrt(z);
    const double t1 = (p + z - q / sc) / 2.0;
    const double t2 = (p + z + q / sc) / 2.0;
    const double g = -m3 / 4.0;
    if (!real_pair(sc - 2.0 * g, (g * g - g * sc) + t1, y.data()) ||
        !real_pair(-sc - 2.0 * g, (g * sc + g * g) + t2, y.data() + 2)) {
        return false;
    }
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

// p(x) by the compensated Horner scheme, p'(x) alongside by the plain one:
// compensated_horner's values for a4 = 1, whose leading product is exact.
CompensatedValue monic_compensated(const std::array<double, 5>& a, double x) noexcept {
    const SplitDouble xs = dekker_split(x);
    const auto times_x = [&](double r) {
        const double p = r * x;
        const SplitDouble rs = dekker_split(r);
        return ExactResult{p, (((rs.hi * xs.hi - p) + rs.hi * xs.lo) + rs.lo * xs.hi) + rs.lo * xs.lo};
    };
    const ExactResult s3 = two_sum(x, a[3]);
    double r = s3.value;
    double e = s3.error;
    double d = x + r;
    for (std::size_t i = 3; i-- > 0;) {
        const ExactResult prod = times_x(r);
        const ExactResult sum = two_sum(prod.value, a[i]);
        r = sum.value;
        e = e * x + (sum.error + prod.error);
        if (i >= 1) d = d * x + r;
    }
    return {r + e, d};
}

}  // namespace

std::optional<SeparatedQuarticRoots> separated_monic_quartic(std::span<const double, 5> a, double tol) {
    if (a[4] != 1.0 || a[0] == 0.0) return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!in_range(a[i])) return std::nullopt;
    }
    tol = tol > 0.0 ? tol : 0.0;
    SeparatedQuarticRoots out;
    Scaled& s = out.polynomial;
    for (std::size_t i = 0; i < 5; ++i) s.coefficients[i] = s.monic[i] = a[i];
    s.degree = 4;
    s.unit = 1.0;
    s.exponent = 0;

    std::array<double, 4> y{};
    if (!ferrari_roots(s.coefficients, y)) return std::nullopt;

    // Plain Newton on each root, each step within a quarter of the gaps to
    // its neighbours so that no two roots meet; then the compensated polish
    // of Scaled::finish, its steps capped the same way.
    std::array<double, 4>& x = out.roots;
    for (std::size_t i = 0; i < 4; ++i) {
        const double below = i > 0 ? y[i] - y[i - 1] : kInf;
        const double above = i < 3 ? y[i + 1] - y[i] : kInf;
        const double cap = 0.25 * std::min(below, above);
        double xi = y[i];
        bool settled = false;
        for (int step = 0; step < kSteps && !settled; ++step) {
            const double d = s.derivative(xi);
            if (!(d != 0.0)) return std::nullopt;
            const double st = s.value(xi) / d;
            if (!(std::fabs(xi - st - y[i]) <= cap)) return std::nullopt;
            xi -= st;
            settled = std::fabs(st) <= std::fabs(xi) * kSettled;
        }
        if (!settled) return std::nullopt;
        x[i] = xi;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const double below = i > 0 ? x[i] - x[i - 1] : kInf;
        const double above = i < 3 ? x[i + 1] - x[i] : kInf;
        const double cap = 0.25 * std::min(below, above);
        double xi = x[i];
        bool polished = false;
        for (int step = 0; step < 4 && !polished; ++step) {
            const CompensatedValue px = monic_compensated(s.coefficients, xi);
            if (px.value == 0.0) break;
            const double st = px.value / px.derivative;
            if (!(std::fabs(st) <= cap)) return std::nullopt;
            xi -= st;
            polished = std::fabs(st) <= std::fabs(xi) * kPolished;
        }
        x[i] = xi;
    }
    if (!(x[0] < x[1] && x[1] < x[2] && x[2] < x[3])) return std::nullopt;

    // p changes sign, clear of its evaluation noise, across each root: the
    // four intervals between these points hold one real root each, and a
    // quartic has no more. Neighbours are also far beyond the widths at
    // which Scaled::finish would join them: the tolerance, and the distance
    // the noise can move a root ((h - width)^4 against the noise at their
    // midpoint).
    const std::array<double, 4> magnitudes{std::fabs(a[0]), std::fabs(a[1]), std::fabs(a[2]), std::fabs(a[3])};
    double sign = 1.0;
    const auto changes_sign = [&](double at) {
        // Scaled::noise_bound, unrolled.
        const double ay = std::fabs(at);
        const double noise =
            ((((ay + magnitudes[3]) * ay + magnitudes[2]) * ay + magnitudes[1]) * ay + magnitudes[0]) * 0x1p-50;
        const bool clear = s.value(at) * sign > noise;
        sign = -sign;
        return clear ? noise : -1.0;
    };
    if (changes_sign(x[0] - (x[1] - x[0])) < 0.0) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i) {
        const double mid = (x[i] + x[i + 1]) * 0.5;
        const double noise = changes_sign(mid);
        if (noise < 0.0) return std::nullopt;
        const double h = (x[i + 1] - x[i]) * 0.5;
        const double width = (1.0 + std::fabs(mid)) * tol;
        const double room = h - kApart * width;
        if (!(room > 0.0 && (room * room) * (room * room) > kNoiseMargin * noise)) return std::nullopt;
    }
    if (changes_sign(x[3] + (x[3] - x[2])) < 0.0) return std::nullopt;
    return out;
}

}  // namespace tavrilon
