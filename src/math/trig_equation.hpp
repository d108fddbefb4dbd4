#pragma once
// Solutions θ of a·cos 2θ + b·sin 2θ + c·cos θ + d·sin θ + e = 0 by the
// half-angle substitution t = tan((θ - θ0)/2) around a pivot θ0, chosen among
// eight multiples of π/4 so that the one angle the substitution cannot reach,
// θ0 + π, is where |g| is largest. The quartic in t goes to
// real_roots_touching(), so a near tangency becomes a double root when the
// caller's predicate accepts the angle.

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <span>

#include "math/real_roots.hpp"
#include "math/small_sort.hpp"
#include "math/touching_roots.hpp"
#include "values/fp.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

struct TrigQuartic {
    std::array<double, 5> coefficients{};  // in t, lowest degree first
    double pivot = 0.0;                    // θ0
};

// The pivot and the half-angle quartic of the equation.
TrigQuartic trig_quartic(double a, double b, double c, double d, double e) noexcept;

// θ = 2·atan(t) + θ0, brought below π by one subtraction of 2π.
inline double trig_angle(double t, double pivot) noexcept {
    double theta = 2.0 * std::atan(t) + pivot;
    if (theta > 3.141592653589793) theta += -6.283185307179586;
    return theta;
}

// Nothing, or 1 to 4 solutions ascending in θ, each in (-π, π] (exactly -π is
// possible for a huge negative t with θ0 = 0), with multiplicities (2 or more
// marks a tangency). The root tolerance is tolerance.confusion. The predicate
// receives finite angles in (-π, π].
template <class Predicate>
    requires std::predicate<Predicate&, double>
RealRootList solve_trig(double a, double b, double c, double d, double e, const Tolerance& tolerance,
                        Predicate&& accept) {
    const TrigQuartic q = trig_quartic(a, b, c, d, e);
    const double pivot = q.pivot;
    RealRootList roots = real_roots_touching(
        std::span<const double>(q.coefficients), tolerance.confusion,
        [&accept, pivot](double t) { return static_cast<bool>(accept(trig_angle(t, pivot))); });
    for (RealRoot& r : roots) r.value = trig_angle(r.value, pivot);
    if (roots.size() >= 2) {
        small_stable_sort(roots.begin(), roots.end(),
                          [](const RealRoot& x, const RealRoot& y) { return total_order_less(x.value, y.value); });
    }
    return roots;
}

}  // namespace tavrilon
