#include "math/factorize.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "math/cubic.hpp"
#include "math/depressed_quartic.hpp"
#include "math/exact_arithmetic.hpp"
#include "math/factor_refinement.hpp"
#include "math/scale_pow2.hpp"
#include "math/small_sort.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kResolventThreshold = 1e-8;
constexpr double kIsolation = 16.0;
constexpr double kMagnitudeGap = 8.0;
constexpr std::int32_t kMaxDepth = 3;

struct Complex {
    double re;
    double im;
};

// Roots of y^2 + b y + c, the stable way when real.
std::array<Complex, 2> quadratic_roots(double b, double c) noexcept {
    const double d = monic_discriminant(b, c);
    if (d >= 0.0) {
        const double r1 = -(b + std::copysign(std::sqrt(d), b)) / 2.0;
        const double r2 = r1 != 0.0 ? c / r1 : 0.0;
        return {{{r1, 0.0}, {r2, 0.0}}};
    }
    const double re = -b / 2.0;
    const double im = std::sqrt(-d) / 2.0;
    return {{{re, im}, {re, -im}}};
}

double squared_distance(const Complex& a, const Complex& b) noexcept {
    const double dx = a.re - b.re;
    const double dy = a.im - b.im;
    return dx * dx + dy * dy;
}

}  // namespace

FerrariSplit ferrari_split(const Scaled& s) noexcept {
    const double m3 = s.monic[3];

    // Depressed quartic u^4 + p u^2 + q u + r, u = x + m3/4.
    const auto [p, q, r] = depressed_quartic(s.monic[0], s.monic[1], s.monic[2], m3);

    // Largest root of the resolvent cubic z^3 + 2p z^2 + (p^2 - 4r) z - q^2.
    const double rb = 2.0 * p;
    const double rc = p * p - 4.0 * r;
    const double rd = -(q * q);
    const CubicRoots cr = cubic_closed_form(rb, rc, rd);
    double z0 = kNaN;
    for (unsigned i = 0; i < cr.count; ++i) z0 = max_ignoring_nan(z0, cr.roots[i]);
    const double z = newton_cubic({rd, rc, rb, 1.0}, z0);

    double sc, t1, t2;
    bool biquadratic = false;
    if (z > (std::sqrt(std::fabs(r)) + std::fabs(p)) * kResolventThreshold && is_finite(z)) {
        sc = std::sqrt(z);
        t1 = (p + z - q / sc) / 2.0;
        t2 = (p + z + q / sc) / 2.0;
    } else {
        // Nearly biquadratic: (u^2 + t1)(u^2 + t2).
        biquadratic = true;
        sc = 0.0;
        t1 = (p + std::copysign(std::sqrt(max_ignoring_nan(p * p - 4.0 * r, 0.0)), p)) / 2.0;
        t2 = t1 != 0.0 ? r / t1 : 0.0;
    }
    const double g = -m3 / 4.0;
    return {{sc - 2.0 * g, (g * g - g * sc) + t1, -sc - 2.0 * g, (g * sc + g * g) + t2}, biquadratic};
}

namespace {

Factors factor_quartic(const Scaled& s) {
    const double m1 = s.monic[1], m2 = s.monic[2], m3 = s.monic[3];
    const std::array<double, 4> targets{s.monic[0], m1, m2, m3};
    const std::array<double, 4> start = ferrari_split(s).quadratics;
    const auto quads = refine_two_quadratics(start, targets);

    const auto ra = quadratic_roots(quads[0], quads[1]);
    const auto rb2 = quadratic_roots(quads[2], quads[3]);
    const std::array<Complex, 4> roots{ra[0], ra[1], rb2[0], rb2[1]};

    // A real root much farther from the others than they are from each other.
    // The six pairwise distances are symmetric and computed once.
    std::array<std::array<double, 4>, 4> dist{};
    for (int j = 0; j < 4; ++j) {
        for (int k = j + 1; k < 4; ++k) dist[j][k] = dist[k][j] = squared_distance(roots[j], roots[k]);
    }
    int isolated = -1;
    double best_near = 0.0;
    for (int i = 0; i < 4; ++i) {
        if (roots[i].im != 0.0) continue;
        double near = kNaN;
        double spread = kNaN;
        for (int j = 0; j < 4; ++j) {
            if (j == i) continue;
            near = min_ignoring_nan(near, dist[i][j]);
            for (int k = j + 1; k < 4; ++k) {
                if (k != i) spread = max_ignoring_nan(spread, dist[j][k]);
            }
        }
        if (near > kIsolation * spread && (isolated < 0 || near > best_near)) {
            isolated = i;
            best_near = near;
        }
    }

    Factors f;
    if (isolated >= 0) {
        const double rho = roots[isolated].re;
        const double e2 = m3 + rho;
        const double e1 = m2 + rho * e2;
        const double e0 = m1 + rho * e1;
        const auto rc4 = refine_root_and_cubic({rho, e2, e1, e0}, targets);
        const CubicFactor cf = cubic_factor(rc4[1], rc4[2], rc4[3]);
        f.linear.try_push(rc4[0]);
        f.linear.try_push(cf.root);
        f.quadratics.try_push({cf.b, cf.c});
    } else {
        f.quadratics.try_push({quads[0], quads[1]});
        f.quadratics.try_push({quads[2], quads[3]});
    }
    return f;
}

struct Candidate {
    double key;
    bool real;
    double root;  // real candidate
    QuadraticFactor quadratic;  // complex candidate
};

// Where the Newton polygon of the coefficients parts roots of very different
// magnitudes: the count of small roots and a magnitude between the two groups.
struct MagnitudeGap {
    unsigned small_count;
    double separator;
};

// The upper convex hull of the points (i, log2 |a'_i|) with finite ordinates,
// then, from the large-root end, the first vertex where the slope jumps by
// more than the gap (R and S are the log2 magnitudes of the roots of the
// edges); nothing without such a vertex.
std::optional<MagnitudeGap> magnitude_gap(const Scaled& s) noexcept {
    std::array<double, 5> hx{}, hy{};
    unsigned hn = 0;
    for (unsigned i = 0; i <= s.degree; ++i) {
        const double y3 = s.log_magnitudes[i];
        if (!is_finite(y3)) continue;
        const double x3 = static_cast<double>(i);
        while (hn >= 2) {
            const double x1 = hx[hn - 2], y1 = hy[hn - 2], x2 = hx[hn - 1], y2 = hy[hn - 1];
            if ((y3 - y1) * (x2 - x1) - (x3 - x1) * (y2 - y1) >= 0.0) {
                --hn;
            } else {
                break;
            }
        }
        hx[hn] = x3;
        hy[hn] = y3;
        ++hn;
    }
    if (hn < 3) return std::nullopt;
    for (unsigned v = hn - 2; v >= 1; --v) {
        const double rr = (hy[v - 1] - hy[v]) / (hx[v] - hx[v - 1]);
        const double ss = (hy[v] - hy[v + 1]) / (hx[v + 1] - hx[v]);
        if (ss - rr > kMagnitudeGap) return MagnitudeGap{static_cast<unsigned>(hx[v]), std::exp2((ss + rr) / 2.0)};
    }
    return std::nullopt;
}

// The base factorization's roots, largest key first: real roots by magnitude,
// complex pairs by the square root of their product.
InlineList<Candidate, 4> candidates_by_size(const Factors& base) {
    std::array<Candidate, 4> cands{};
    unsigned cn = 0;
    for (double x : base.linear) {
        if (cn < 4) cands[cn++] = {std::fabs(x), true, x, {}};
    }
    for (const QuadraticFactor& qf : base.quadratics) {
        const double d = monic_discriminant(qf.b, qf.c);
        if (d > 0.0) {
            const double q = -(qf.b + std::copysign(std::sqrt(d), qf.b)) / 2.0;
            const double other = qf.c / q;
            if (cn < 4) cands[cn++] = {std::fabs(q), true, q, {}};
            if (cn < 4) cands[cn++] = {std::fabs(other), true, other, {}};
        } else if (cn < 4) {
            cands[cn++] = {std::sqrt(std::fabs(qf.c)), false, 0.0, qf};
        }
    }
    small_stable_sort(cands.begin(), cands.begin() + cn,
                      [](const Candidate& a, const Candidate& b) { return total_order_less(b.key, a.key); });
    InlineList<Candidate, 4> sorted;
    for (unsigned i = 0; i < cn; ++i) sorted.try_push(cands[i]);
    return sorted;
}

// The factors of the big roots: the largest candidates down to `big_count`
// roots, none below the separator by more than rounding; nothing when they do
// not add up to exactly that count.
std::optional<Factors> big_factors(const InlineList<Candidate, 4>& cands, unsigned big_count, double separator) {
    Factors big;
    unsigned collected = 0;
    const double floor_key = separator * 0x1p-52;
    for (const Candidate& c : cands) {
        if (collected >= big_count) break;
        if (c.key != c.key || c.key < floor_key) break;
        if (c.real) {
            big.linear.try_push(c.root);
            collected += 1;
        } else {
            big.quadratics.try_push(c.quadratic);
            collected += 2;
        }
    }
    if (collected != big_count) return std::nullopt;
    return big;
}

// The product of the factors, monic, coefficients from the constant up.
std::array<double, 5> product_of(const Factors& f, unsigned& degree) noexcept {
    std::array<double, 5> pc{1.0, 0.0, 0.0, 0.0, 0.0};
    unsigned pdeg = 0;
    for (double l : f.linear) {
        for (unsigned j = pdeg + 1; j >= 1; --j) pc[j] = pc[j - 1] - l * pc[j];
        pc[0] = -l * pc[0];
        ++pdeg;
    }
    for (const QuadraticFactor& qf : f.quadratics) {
        std::array<double, 5> next{};
        for (unsigned j = 0; j <= pdeg; ++j) {
            next[j] += qf.c * pc[j];
            next[j + 1] += qf.b * pc[j];
            next[j + 2] += pc[j];
        }
        pc = next;
        pdeg += 2;
    }
    degree = pdeg;
    return pc;
}

// The quotient of the monic input by the big-root factor P, degree
// `small_count`, from the low end; nothing when it is not finite or has a
// zero end coefficient.
std::optional<std::array<double, 5>> small_quotient(const Scaled& s, const std::array<double, 5>& pc, unsigned pdeg,
                                                    unsigned small_count) noexcept {
    std::array<double, 5> quotient{};
    for (unsigned k = 0; k <= small_count; ++k) {
        double acc = s.monic[k];
        for (unsigned j = 1; j <= std::min(k, pdeg); ++j) acc = acc - pc[j] * quotient[k - j];
        quotient[k] = acc / pc[0];
    }
    for (unsigned k = 0; k <= small_count; ++k) {
        if (!is_finite(quotient[k])) return std::nullopt;
    }
    if (quotient[0] == 0.0 || quotient[small_count] == 0.0) return std::nullopt;
    return quotient;
}

// Separates roots of very different magnitudes with the Newton polygon of the
// coefficients; the base factorization when no clean split exists. The small
// roots are factored again as a separately scaled quotient.
Factors magnitude_split(const Scaled& s, const Factors& base, std::int32_t depth) {
    const std::optional<MagnitudeGap> gap = magnitude_gap(s);
    if (!gap) return base;
    const std::optional<Factors> big = big_factors(candidates_by_size(base), s.degree - gap->small_count,
                                                   gap->separator);
    if (!big) return base;
    unsigned pdeg = 0;
    const std::array<double, 5> pc = product_of(*big, pdeg);
    const std::optional<std::array<double, 5>> quotient = small_quotient(s, pc, pdeg, gap->small_count);
    if (!quotient) return base;

    const Scaled child = Scaled::make(std::span<const double>(quotient->data(), gap->small_count + 1));
    const Factors sub = factorize(child, depth + 1);
    const std::int32_t ce = child.exponent;
    Factors out = *big;
    for (double w : sub.linear) out.linear.try_push(scale_pow2(w, ce));
    for (const QuadraticFactor& qf : sub.quadratics) {
        out.quadratics.try_push({scale_pow2(qf.b, ce), scale_pow2(qf.c, 2 * ce)});
    }
    return out;
}

}  // namespace

Factors factorize(const Scaled& scaled, std::int32_t depth) {
    const auto& m = scaled.monic;
    Factors base;
    switch (scaled.degree) {
        case 0: return base;
        case 1: base.linear.try_push(-m[0]); return base;
        case 2: base.quadratics.try_push({m[1], m[0]}); return base;
        case 3: {
            const CubicFactor cf = cubic_factor(m[2], m[1], m[0]);
            base.linear.try_push(cf.root);
            base.quadratics.try_push({cf.b, cf.c});
            break;
        }
        case 4: base = factor_quartic(scaled); break;
        default: throw InternalFailure("factorize needs a degree of at most 4");
    }
    if (depth >= kMaxDepth) return base;
    return magnitude_split(scaled, base, depth);
}

}  // namespace tavrilon
