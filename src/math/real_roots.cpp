/*
 * Real roots are found by scaling the polynomial, splitting it into linear and quadratic factors
 * and reading candidate roots off those. real_roots runs the two halves in a fixed order:
 * Scaled::solve strips zero coefficients, scales and records candidates, then Scaled::finish
 * sorts, polishes and merges them. Both halves work in the scaled variable, and the results are
 * converted back at the very end. A stripped factor x^k is absent from the scaled polynomial, so
 * its zero root travels beside it, marked by exact_zero_first.
 */
#include "math/real_roots.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "math/exact_arithmetic.hpp"
#include "math/factorize.hpp"
#include "math/scaled.hpp"
#include "math/small_sort.hpp"
#include "values/fp.hpp"

namespace tavrilon {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// x^n by binary powering, n small.
double int_power(double x, unsigned n) noexcept {
    // Each set bit of n takes the current square into the product: n = 3 multiplies x by x^2. For
    // n = 0 the result stays 1.
    double r = 1.0;
    bool first = true;
    while (true) {
        if (n & 1u) {
            r = first ? x : r * x;
            first = false;
        }
        n >>= 1u;
        if (n == 0) break;
        x = x * x;
    }
    return r;
}

// A NaN tol fails the comparison and so becomes 0 too.
double positive_or_zero(double tol) noexcept { return tol > 0.0 ? tol : 0.0; }

// The compensated scheme for a fixed degree N >= 1, unrolled.
template <std::size_t N>
CompensatedValue compensated_horner_of(const double* a, double x) noexcept {
    // r is the running Horner value, e the rounding error gathered from its steps, carried by the
    // same recurrence, and d the derivative.
    double r = a[N];
    double e = 0.0;
    double d = a[N];
    [&]<std::size_t... K>(std::index_sequence<K...>) {
        (
            [&] {
                // The comma fold runs K upwards, so i falls from N - 1 to 0, the order the
                // recurrence needs.
                constexpr std::size_t i = N - 1 - K;
                const ExactResult prod = two_product(r, x);
                const ExactResult sum = two_sum(prod.value, a[i]);
                r = sum.value;
                e = e * x + (sum.error + prod.error);
                // This needs the r just updated, and skips i = 0, whose r is already p(x). For N =
                // 2 the single step gives a2·x + (a2·x + a1), which is p'(x).
                if constexpr (i >= 1) d = d * x + r;
            }(),
            ...);
    }(std::make_index_sequence<N>{});
    return {r + e, d};
}

struct SortedRoot {
    double value;
    std::uint32_t multiplicity;
    bool exact;
};

// At most four Newton steps on each simple root that is not exact, each step
// capped by a quarter of the gaps to the sorted neighbours. The value and
// slope at an accepted point serve the next step.
template <std::size_t N>
void polish_simple_roots(const double* p, const std::array<SortedRoot, 4>& sorted, std::uint32_t count,
                         std::array<double, 4>& work) noexcept {
    for (std::uint32_t i = 0; i < count; ++i) {
        // An exact zero must not move: its factor was divided out before scaling, so p does not
        // vanish there and Newton would drag it away. At a multiple root the slope vanishes as
        // well, which makes the step unreliable.
        if (sorted[i].multiplicity != 1 || sorted[i].exact) continue;
        const double below = i > 0 ? sorted[i].value - sorted[i - 1].value : kInf;
        const double above = i + 1 < count ? sorted[i + 1].value - sorted[i].value : kInf;
        // A lone root has infinite gaps and so no cap. Equal neighbours give a cap of 0, which
        // refuses any non-zero step.
        const double cap = 0.25 * min_ignoring_nan(below, above);
        double x = sorted[i].value;
        CompensatedValue px = compensated_horner_of<N>(p, x);
        for (int step = 0; step < 4; ++step) {
            if (px.value == 0.0 || px.derivative == 0.0) break;
            const double s = px.value / px.derivative;
            if (s != s || std::fabs(s) > cap) break;
            const double next = x - s;
            if (next == x) break;
            const CompensatedValue pn = compensated_horner_of<N>(p, next);
            // Negated so that a NaN residual also rejects the step; x then keeps the last point
            // that lowered |p|.
            if (!(std::fabs(pn.value) < std::fabs(px.value))) break;
            x = next;
            px = pn;
            if (std::fabs(next) * 0x1p-52 >= std::fabs(s)) break;
        }
        work[i] = x;
    }
}

}  // namespace

// Needs at least one coefficient, since size() - 1 would wrap on an empty span. Degrees outside 1
// to 4 take the loop below, which is the same recurrence as the unrolled one.
CompensatedValue compensated_horner(std::span<const double> a, double x) noexcept {
    const std::size_t n = a.size() - 1;
    switch (n) {
        case 1: return compensated_horner_of<1>(a.data(), x);
        case 2: return compensated_horner_of<2>(a.data(), x);
        case 3: return compensated_horner_of<3>(a.data(), x);
        case 4: return compensated_horner_of<4>(a.data(), x);
        default: break;
    }
    double r = a[n];
    double e = 0.0;
    double d = a[n];
    for (std::size_t i = n; i-- > 0;) {
        const ExactResult prod = two_product(r, x);
        const ExactResult sum = two_sum(prod.value, a[i]);
        r = sum.value;
        e = e * x + (sum.error + prod.error);
        if (i >= 1) d = d * x + r;
    }
    return {r + e, d};
}

std::optional<SolvedPolynomial> Scaled::solve(std::span<const double> coefficients, double tol) {
    for (double c : coefficients) {
        if (!is_finite(c)) return std::nullopt;
    }
    std::size_t len = coefficients.size();
    while (len > 0 && coefficients[len - 1] == 0.0) --len;
    if (len == 0) return std::nullopt;
    const std::size_t n = len - 1;
    if (n < 1 || n > 4) return std::nullopt;
    tol = positive_or_zero(tol);

    // The scan ends at len - 1 at the latest, where the coefficient is known to be non-zero. For
    // {0, 0, -1, 1} k is 2 and {-1, 1} remains.
    std::size_t k = 0;
    while (coefficients[k] == 0.0) ++k;

    SolvedPolynomial out;
    out.scaled = Scaled::make(coefficients.subspan(k, len - k));
    const Scaled& s = out.scaled;
    // Zero has to be recorded before any other root, because finish looks for the exact one at
    // index 0.
    if (k > 0) {
        out.roots.record(0.0, static_cast<std::uint32_t>(k));
        out.roots.exact_zero_first = true;
    }

    const Factors f = factorize(s, 0);
    for (double root : f.linear) out.roots.record(root, 1);
    for (const QuadraticFactor& qf : f.quadratics) {
        const double d = monic_discriminant(qf.b, qf.c);
        const double vertex = qf.b * (-0.5);
        // Half the distance between two real roots, or the imaginary part of a complex pair, so
        // one test covers both.
        const double half_gap = std::sqrt(std::fabs(d)) * 0.5;
        const double width = (std::fabs(vertex) + s.unit) * tol;

        bool double_root = half_gap <= width;
        if (!double_root) {
            const double lead = std::fabs(s.coefficients[s.degree]);
            // Beyond the tolerance a pair still counts as double when the excess gap, raised to
            // the degree, is lost in the evaluation noise. The second condition also limits the
            // gap itself, so both must hold.
            double_root = lead * int_power(half_gap - width, s.degree) <= s.noise_bound(vertex) &&
                          half_gap <= width + s.noise(vertex);
        }
        if (double_root) {
            // A double root is also a zero of p', so the vertex is refined there, but never
            // further than this radius.
            const double radius = width + s.noise(vertex);
            const double x = s.critical_point(vertex, vertex - radius, vertex + radius);
            out.roots.record(x, 2);
        } else if (d > 0.0) {
            // Adding the root of d with the sign of b avoids cancellation; the other root follows
            // from the product c. For b = -3, c = 2: d = 1, q = 2 and c / q = 1.
            const double q = (qf.b + std::copysign(std::sqrt(d), qf.b)) * (-0.5);
            out.roots.record(q, 1);
            out.roots.record(qf.c / q, 1);
        } else if (is_finite(vertex)) {
            out.near_misses.try_push({vertex, half_gap});
        }
    }
    return out;
}

// Takes roots in the scaled variable and returns them there, ascending and merged. tol is used as
// given, so the caller must have replaced a negative or NaN one.
ScaledRoots Scaled::finish(const ScaledRoots& roots, double tol) const {
    using Entry = SortedRoot;
    std::array<Entry, 4> sorted{};
    const std::uint32_t count = std::min<std::uint32_t>(roots.count, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The exact flag is attached before sorting, as index 0 may hold another root afterwards.
        sorted[i] = {roots.values[i], roots.multiplicities[i], i == 0 && roots.exact_zero_first};
    }
    small_stable_sort(sorted.begin(), sorted.begin() + count,
                      [](const Entry& a, const Entry& b) { return total_order_less(a.value, b.value); });

    // Polish simple roots; the step is capped by the gaps between sorted values.
    std::array<double, 4> work{};
    // Roots that polishing skips keep these values, as do all of them when the degree is 0.
    for (std::uint32_t i = 0; i < count; ++i) work[i] = sorted[i].value;
    switch (degree) {
        case 1: polish_simple_roots<1>(coefficients.data(), sorted, count, work); break;
        case 2: polish_simple_roots<2>(coefficients.data(), sorted, count, work); break;
        case 3: polish_simple_roots<3>(coefficients.data(), sorted, count, work); break;
        case 4: polish_simple_roots<4>(coefficients.data(), sorted, count, work); break;
        default: break;
    }

    // Merge neighbours left to right into running clusters.
    ScaledRoots out;
    if (count == 0) return out;
    const double lead = std::fabs(coefficients[degree]);
    // v and mult describe the open cluster: its mean and its total multiplicity.
    double v = work[0];
    std::uint32_t mult = sorted[0].multiplicity;
    const auto emit = [&out](double value, std::uint32_t m) {
        if (is_finite(value) && out.count < 4) {
            out.values[out.count] = value;
            out.multiplicities[out.count] = m;
            ++out.count;
        }
    };
    for (std::uint32_t i = 1; i < count; ++i) {
        const double w = work[i];
        const std::uint32_t m = sorted[i].multiplicity;
        const double h = (w - v) * 0.5;
        const double mid = (v + w) * 0.5;
        const double width = (unit + std::fabs(mid)) * tol;
        bool merge = width >= h;
        // As in solve, noise gets a second say once the tolerance alone does not join the two.
        if (!merge && !(lead * int_power(h - width, degree) > noise_bound(mid))) {
            merge = width + noise(mid) >= h;
        }
        if (merge) {
            // The mean is weighted by multiplicity: a double root at 1.0 and a simple one at 1.3
            // give a triple root at 1.1. The next neighbour is compared with this mean, not with
            // the last member.
            v = (v * static_cast<double>(mult) + w * static_cast<double>(m)) / static_cast<double>(mult + m);
            mult += m;
        } else {
            emit(v, mult);
            v = w;
            mult = m;
        }
    }
    // The loop emits a cluster only when the next one begins, so the last is still open here.
    emit(v, mult);
    return out;
}

RealRootList real_roots(std::span<const double> coefficients, double tol) {
    RealRootList out;
    tol = positive_or_zero(tol);
    const auto solved = Scaled::solve(coefficients, tol);
    if (!solved) return out;
    const ScaledRoots r = solved->scaled.finish(solved->roots, tol);
    for (std::uint32_t i = 0; i < r.count; ++i) {
        const double x = unscale(solved->scaled, r.values[i]);
        // A root that is finite in the scaled variable can overflow when converted back, and is
        // then dropped.
        if (is_finite(x)) out.try_push({x, r.multiplicities[i]});
    }
    return out;
}

}  // namespace tavrilon
