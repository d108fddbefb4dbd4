#pragma once
// Real roots of a monic quartic x^4 + a3 x^3 + a2 x^2 + a1 x + a0 with
// tangencies confirmed by a geometric predicate, for callers that meet it
// mostly with four real roots far apart (a line crossing a torus's tube
// twice). That case takes a short path:
//   - Ferrari's split, with the largest root of the resolvent cubic found by
//     Halley's method from an upper bound instead of the trigonometric form;
//   - compensated Newton steps on the four roots side by side;
//   - a certificate that there are exactly four roots and that neither the
//     tolerance nor the evaluation noise could join two of them;
//   - the search for a touching point between neighbours that
//     real_roots_touching makes, unless bounds from the caller show that the
//     predicate could accept none there.
// It works on the coefficients as given, without the power-of-two scaling of
// Scaled::make: every operation it performs is exact under such scaling, so
// it reaches the answers of the scaled solvers, as long as the coefficients
// stay well inside the double range (checked). Everything else, and a pair
// of roots the predicate joins, goes to quartic_roots_touching.

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <optional>
#include <span>

#include "math/real_roots.hpp"
#include "math/scaled.hpp"
#include "math/touching_roots.hpp"

namespace tavrilon {

struct SeparatedQuarticRoots {
    // The quartic itself as a Scaled with exponent 0 (unit 1), for its
    // evaluation members; log_magnitudes are not filled.
    Scaled polynomial;
    std::array<double, 4> roots{};  // ascending, simple, polished
};

// Coefficients lowest degree first with a4 exactly 1; tol as Scaled::solve
// takes it. Nothing unless the four roots are real and certified apart.
std::optional<SeparatedQuarticRoots> separated_monic_quartic(std::span<const double, 5> coefficients, double tol);

// Scaled::critical_point_slopes of a quartic from the midpoint of each pair
// of neighbouring roots, within the pair: the same steps and the same points,
// the three searches side by side so that their divisions overlap.
std::array<Scaled::Slopes, 3> critical_points_between(const Scaled& s, const std::array<double, 4>& roots) noexcept;

// Whether, for the roots of separated_monic_quartic, no point between two
// neighbours can be a critical point that touching_from takes as genuine
// and the predicate accepts, when it accepts nothing in the gap between
// roots i and i + 1 where |p| exceeds bounds[i]. Conservative: false leaves
// the question to the search itself.
bool touching_excluded(const Scaled& s, const std::array<double, 4>& roots, double tol,
                       const std::array<double, 3>& bounds) noexcept;

// `bound(reach)` bounds |p(x)| at the values x, |x| <= reach, that `accept`
// can take: +inf where nothing is known.
template <class Predicate, class Bound>
    requires std::predicate<Predicate&, double> && std::invocable<Bound&, double>
RealRootList monic_quartic_roots_touching(std::span<const double, 5> coefficients, double tol, Predicate&& accept,
                                          Bound&& bound) {
    if (const auto fast = separated_monic_quartic(coefficients, tol)) {
        // Neighbours joined across an accepted critical point, as
        // touching_from asks it, send the whole quartic the long way.
        const double t = tol > 0.0 ? tol : 0.0;
        const Scaled& s = fast->polynomial;
        const std::array<double, 4>& x = fast->roots;
        std::array<double, 3> bounds{};
        for (std::size_t i = 0; i < 3; ++i) bounds[i] = bound(std::max(std::fabs(x[i]), std::fabs(x[i + 1])));
        bool joined = false;
        if (!touching_excluded(s, x, tol, bounds)) {
            const std::array<Scaled::Slopes, 3> c = critical_points_between(s, x);
            for (std::size_t i = 0; i < 3 && !joined; ++i) {
                joined = detail::genuine_critical_point(s, c[i], t) && x[i] < c[i].point && c[i].point < x[i + 1] &&
                         static_cast<bool>(accept(c[i].point));
            }
        }
        if (!joined) {
            RealRootList out;
            for (double v : x) out.try_push({v, 1});
            return out;
        }
    }
    return quartic_roots_touching(coefficients, tol, accept);
}

}  // namespace tavrilon
