#include "math/separated_quartic.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "math/depressed_quartic.hpp"
#include "math/exact_arithmetic.hpp"
#include "math/factorize.hpp"
#include "values/fp.hpp"

namespace tavrilon {
namespace {

// Plain Newton steps allowed per root, and the relative step that counts as
// settled: the compensated polish that follows takes it to the last place.
constexpr int kSteps = 8;
constexpr double kSettled = 0x1p-26;
// How many times the tolerance's width two neighbours must be apart, and
// how far lead·(h - width)^4 must clear the evaluation noise.
constexpr double kApart = 4.0;
constexpr double kNoiseMargin = 256.0;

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

}  // namespace

std::optional<SolvedPolynomial> solve_separated_quartic(std::span<const double, 5> a, double tol) {
    for (double c : a) {
        if (!is_finite(c)) return std::nullopt;
    }
    if (a[0] == 0.0 || a[4] == 0.0) return std::nullopt;
    tol = tol > 0.0 ? tol : 0.0;
    SolvedPolynomial out;
    out.scaled = Scaled::make(a);
    const Scaled& s = out.scaled;
    const FerrariSplit split = ferrari_split(s);
    if (split.nearly_biquadratic) return std::nullopt;
    const auto& [b1, c1, b2, c2] = split.quadratics;
    std::array<double, 4> y{};
    if (!real_pair(b1, c1, y.data()) || !real_pair(b2, c2, y.data() + 2)) return std::nullopt;
    if (!sort_four_apart(y)) return std::nullopt;

    // Plain Newton on each root, each step within a quarter of the gaps to
    // its neighbours so that no two roots meet.
    std::array<double, 4> x = y;
    for (std::size_t i = 0; i < 4; ++i) {
        const double below = i > 0 ? y[i] - y[i - 1] : std::numeric_limits<double>::infinity();
        const double above = i < 3 ? y[i + 1] - y[i] : std::numeric_limits<double>::infinity();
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

    // p changes sign, clear of its evaluation noise, across each root: the
    // four intervals between these points hold one real root each, and a
    // quartic has no more. Neighbours are also far beyond the widths at
    // which Scaled::finish would join them, or Scaled::solve take them for
    // a double root: the tolerance, and the distance the noise can move a
    // root (lead·(h - width)^4 against the noise at their midpoint).
    const double lead = std::fabs(s.coefficients[4]);
    double sign = s.coefficients[4] > 0.0 ? 1.0 : -1.0;
    const auto changes_sign = [&](double at) {
        const double noise = s.noise_bound(at);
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
        const double width = (s.unit + std::fabs(mid)) * tol;
        const double room = h - kApart * width;
        if (!(room > 0.0 && lead * ((room * room) * (room * room)) > kNoiseMargin * noise)) return std::nullopt;
    }
    if (changes_sign(x[3] + (x[3] - x[2])) < 0.0) return std::nullopt;
    for (double v : x) out.roots.record(v, 1);
    return out;
}

}  // namespace tavrilon
