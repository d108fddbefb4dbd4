#include "math/separated_quartic.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "math/depressed_quartic.hpp"
#include "math/exact_arithmetic.hpp"
#include "math/factorize.hpp"
#include "math/root_separation.hpp"
#include "values/fp.hpp"

namespace tavrilon {
namespace {

// Plain Newton steps allowed per root, and the relative step that counts as
// settled: the compensated polish that follows takes it to the last place.
constexpr int kSteps = 8;
constexpr double kSettled = 0x1p-26;

// The roots of y^2 + b y + c when both are real and distinct.
bool real_pair(double b, double c, double* out) noexcept {
    return distinct_real_pair(b, c, monic_discriminant(b, c), out);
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

    // Four roots and no more, each clear of the others (root_separation.hpp).
    if (!roots_clearly_apart(
            x, s.coefficients[4], s.unit, tol, [&](double at) { return s.value(at); },
            [&](double at) { return s.noise_bound(at); })) {
        return std::nullopt;
    }
    for (double v : x) out.roots.record(v, 1);
    return out;
}

}  // namespace tavrilon
