#include "math/monic_quartic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "math/depressed_quartic.hpp"
#include "math/exact_arithmetic.hpp"
#include "math/root_separation.hpp"
#include "values/fp.hpp"

namespace tavrilon {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Non-zero coefficients within [2^-120, 2^120] keep the roots, every term the
// evaluations form and the rounding errors the compensated scheme recovers
// far from overflow and from the subnormal range.
constexpr double kRange = 0x1p120;
// Halley steps on the resolvent before giving up, and the relative step after
// which it stops; from the upper bound it converges monotonically, and
// cubically once near, since four distinct real roots give the resolvent
// three distinct ones.
constexpr int kResolventSteps = 40;
constexpr double kResolventSettled = 0x1p-20;
// Compensated Newton steps per root (Ferrari's roots are mostly within a
// few units in the last place already), and the relative step that shows it
// was taken from a point close enough to land on the root rounded.
constexpr int kSteps = 6;
constexpr double kPolished = 0x1p-40;

bool in_range(double c) noexcept {
    const double m = std::fabs(c);
    return m == 0.0 || (m >= 1.0 / kRange && m <= kRange);
}

// The roots of y^2 + b y + c when both are real and distinct; starts for
// the polish, so the discriminant is taken plainly.
bool real_pair(double b, double c, double* out) noexcept { return distinct_real_pair(b, c, b * b - 4.0 * c, out); }

// The four roots, unrefined, from Ferrari's split; false when the split does
// not give four real roots. Depressed quartic u^4 + p u^2 + q u + r with
// u = x + a3/4; its resolvent z^3 + 2p z^2 + (p^2 - 4r) z - q^2 has the roots
// (u_i + u_j)^2 of the three pairings when the u_i are real: all real, so
// that none exceeds their mean plus sqrt(2) standard deviations (Samuelson's
// bound), a start right of the resolvent's inflection point (the mean) from
// which Halley's method falls monotonically to the largest root.
bool ferrari_roots(const std::array<double, 5>& a, std::array<double, 4>& y) noexcept {
    const double m3 = a[3];
    const auto [p, q, r] = depressed_quartic(a[0], a[1], a[2], m3);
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
        // Halley's step: cubic convergence, two steps from the bound mostly.
        const double g1 = (3.0 * z + 2.0 * rb) * z + rc;
        const double g2 = 6.0 * z + 2.0 * rb;
        const double den = g1 * g1 - 0.5 * (g * g2);
        const double st = den > 0.0 ? (g * g1) / den : g / g1;
        if (!(st >= 0.0)) return false;
        z -= st;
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
    return sort_four_apart(y);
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
    std::optional<SeparatedQuarticRoots> out(std::in_place);
    Scaled& s = out->polynomial;
    for (std::size_t i = 0; i < 5; ++i) s.coefficients[i] = s.monic[i] = a[i];
    s.degree = 4;
    s.unit = 1.0;
    s.exponent = 0;

    std::array<double, 4> y{};
    if (!ferrari_roots(s.coefficients, y)) return std::nullopt;

    // Compensated Newton steps on the four roots side by side, so that their
    // divisions overlap. Each root stays within a
    // quarter of its first gaps, so that no two meet.
    std::array<double, 4> cap{};
    for (std::size_t i = 0; i < 4; ++i) {
        const double below = i > 0 ? y[i] - y[i - 1] : kInf;
        const double above = i < 3 ? y[i + 1] - y[i] : kInf;
        cap[i] = 0.25 * std::min(below, above);
    }
    std::array<double, 4>& x = out->roots;
    x = y;
    std::array<bool, 4> polished{};
    bool all_polished = false;
    for (int step = 0; step < kSteps && !all_polished; ++step) {
        all_polished = true;
        for (std::size_t i = 0; i < 4; ++i) {
            if (polished[i]) continue;
            const CompensatedValue px = monic_compensated(s.coefficients, x[i]);
            const double st = px.value == 0.0 ? 0.0 : px.value / px.derivative;
            x[i] -= st;
            polished[i] = std::fabs(st) <= std::fabs(x[i]) * kPolished;
            all_polished &= polished[i];
        }
    }
    if (!all_polished) return std::nullopt;
    bool kept = true;
    for (std::size_t i = 0; i < 4; ++i) kept &= std::fabs(x[i] - y[i]) <= cap[i];
    if (!kept) return std::nullopt;
    if (!(x[0] < x[1] && x[1] < x[2] && x[2] < x[3])) return std::nullopt;

    // Four roots and no more, each clear of the others (root_separation.hpp);
    // the noise is Scaled::noise_bound's, unrolled.
    const std::array<double, 4> magnitudes{std::fabs(a[0]), std::fabs(a[1]), std::fabs(a[2]), std::fabs(a[3])};
    const auto noise = [&](double at) {
        const double ay = std::fabs(at);
        return ((((ay + magnitudes[3]) * ay + magnitudes[2]) * ay + magnitudes[1]) * ay + magnitudes[0]) * 0x1p-50;
    };
    const auto value = [&](double at) { return s.value(at); };
    if (!roots_clearly_apart(x, s.coefficients[4], s.unit, tol, value, noise)) return std::nullopt;
    return out;
}

std::array<Scaled::Slopes, 3> critical_points_between(const Scaled& s, const std::array<double, 4>& roots) noexcept {
    // Scaled::derivative and Scaled::second_derivative of a quartic, their
    // constant products taken once.
    const auto& a = s.coefficients;
    const double b3 = 4.0 * a[4], b2 = 3.0 * a[3], b1 = 2.0 * a[2], b0 = 1.0 * a[1];
    const double e2 = 12.0 * a[4], e1 = 6.0 * a[3], e0 = 2.0 * a[2];
    const auto first = [&](double y) { return ((b3 * y + b2) * y + b1) * y + b0; };
    const auto second = [&](double y) { return (e2 * y + e1) * y + e0; };
    std::array<Scaled::Slopes, 3> c{};
    std::array<bool, 3> moving{};
    for (std::size_t i = 0; i < 3; ++i) {
        const double y0 = (roots[i] + roots[i + 1]) * 0.5;
        c[i] = {y0, first(y0), second(y0)};
        moving[i] = true;
    }
    for (int step = 0; step < 4; ++step) {
        for (std::size_t i = 0; i < 3; ++i) {
            Scaled::Slopes& ci = c[i];
            if (!moving[i] || ci.first == 0.0 || ci.second == 0.0) {
                moving[i] = false;
                continue;
            }
            const double next = ci.point - ci.first / ci.second;
            const double dn = first(next);
            moving[i] = next >= roots[i] && next <= roots[i + 1] && std::fabs(dn) < std::fabs(ci.first);
            if (moving[i]) ci = {next, dn, second(next)};
        }
    }
    return c;
}

bool touching_excluded(const Scaled& s, const std::array<double, 4>& roots, double tol,
                       const std::array<double, 3>& bounds) noexcept {
    const auto& a = s.coefficients;
    const double t = tol > 0.0 ? tol : 0.0;
    const std::array<double, 4> magnitudes{std::fabs(a[0]), std::fabs(a[1]), std::fabs(a[2]), std::fabs(a[3])};
    // Stretches of a 64th of each gap next to its roots.
    std::array<double, 3> reach{};
    for (std::size_t i = 0; i < 3; ++i) reach[i] = (roots[i + 1] - roots[i]) * (1.0 / 64.0);
    bool clear = true;
    for (std::size_t i = 0; i < 4; ++i) {
        // Within e of the root x, by Taylor's bounds on the first and second
        // derivatives (the fourth is 24) with room for their rounding (a
        // factor 2, and 2^-40 of the magnitudes): |p'| > |p''|·(|y| + 1)·tol,
        // no genuine critical point.
        const double x = roots[i];
        const double e = std::max(i > 0 ? reach[i - 1] : 0.0, i < 3 ? reach[i] : 0.0);
        const double d1 = ((4.0 * x + 3.0 * a[3]) * x + 2.0 * a[2]) * x + a[1];
        const double d2 = (12.0 * x + 6.0 * a[3]) * x + 2.0 * a[2];
        const double d3 = 24.0 * x + 6.0 * a[3];
        const double ax = std::fabs(x) + e;
        const double n1 = ((4.0 * ax + 3.0 * magnitudes[3]) * ax + 2.0 * magnitudes[2]) * ax + magnitudes[1];
        const double n2 = (12.0 * ax + 6.0 * magnitudes[3]) * ax + 2.0 * magnitudes[2];
        const double n3 = 24.0 * ax + 6.0 * magnitudes[3];
        const double slope = std::fabs(d1) - ((std::fabs(d2) + (0.5 * std::fabs(d3) + 4.0 * e) * e) * e);
        const double bend = std::fabs(d2) + (std::fabs(d3) + 12.0 * e) * e;
        const double noise = (n1 + (n2 + n3 * e) * e) * 0x1p-40;
        const double width = (ax + 1.0) * t;
        clear &= slope > 2.0 * (bend + n2 * 0x1p-40) * width + noise;
    }
    // Between those stretches p keeps the sign of the gap (so each root lies
    // inside its stretch) and, having one critical point there, |p| is
    // smallest at their inner ends: beyond the bound, clear of the noise.
    double sign = -1.0;
    for (std::size_t i = 0; i < 3; ++i, sign = -sign) {
        for (double y : {roots[i] + reach[i], roots[i + 1] - reach[i]}) {
            const double ay = std::fabs(y);
            const double noise = ((((ay + magnitudes[3]) * ay + magnitudes[2]) * ay + magnitudes[1]) * ay +
                                  magnitudes[0]) *
                                 0x1p-50;
            clear &= s.value(y) * sign > bounds[i] + noise;
        }
    }
    return clear;
}

}  // namespace tavrilon
