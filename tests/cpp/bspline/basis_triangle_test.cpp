// The one basis triangle and the two periodic parameter maps against the
// straightforward forms they replaced, kept here as references: the written-out
// triangles of degrees 1 to 3 (scalar and paired), the run-time triangle that
// starts each stage from 0 + x, and the remainder forms of projection and
// trimmed curves. Every case is compared bit for bit and named.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "bit_comparison.hpp"
#include "bspline/basis_triangle.hpp"
#include "bspline/periodic_wrap.hpp"
#include "bspline/span_search.hpp"
#include "values/platform.hpp"
#include "sample_source.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using platform::F64x2;
using testing_support::BitComparison;
using testing_support::kInf;
using testing_support::kNaN;
using testing_support::SampleSource;

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// ---- references ----

// The triangle of degrees 1 to 3 written out, as the curve and surface
// evaluators had it.
template <std::size_t P, class T, class Knot>
std::array<T, P + 1> written_out_basis(T u, const Knot& knot) {
    const T l1 = u - knot(0);
    const T r1 = knot(1) - u;
    const T sc = 1.0 / (r1 + l1);
    if constexpr (P == 1) {
        return {r1 * sc, l1 * sc};
    } else {
        const T l2 = u - knot(-1);
        const T r2 = knot(2) - u;
        const T t0 = (r1 * sc) * (1.0 / (r1 + l2));
        const T t1 = (l1 * sc) * (1.0 / (r2 + l1));
        if constexpr (P == 2) {
            return {r1 * t0, l2 * t0 + r2 * t1, l1 * t1};
        } else {
            const T l3 = u - knot(-2);
            const T r3 = knot(3) - u;
            const T u0 = (r1 * t0) * (1.0 / (r1 + l3));
            const T u1 = (l2 * t0 + r2 * t1) * (1.0 / (r2 + l2));
            const T u2 = (l1 * t1) * (1.0 / (r3 + l1));
            return {r1 * u0, l3 * u0 + r2 * u1, l2 * u1 + r3 * u2, l1 * u2};
        }
    }
}

// The run-time triangle as it was: every stage starts from saved = 0.
std::vector<double> zero_started_triangle(std::size_t degree, const std::vector<double>& left,
                                          const std::vector<double>& right) {
    std::vector<double> n(degree + 1, 0.0);
    n[0] = 1.0;
    for (std::size_t j = 1; j <= degree; ++j) {
        double saved = 0.0;
        for (std::size_t r = 0; r < j; ++r) {
            const double f = n[r] * (1.0 / (right[r + 1] + left[j - r]));
            n[r] = saved + right[r + 1] * f;
            saved = left[j - r] * f;
        }
        n[j] = saved;
    }
    return n;
}

// The reductions of projection (offset added before the period) and of
// trimmed curves (period added to the remainder first).
double projection_reduce(double start, double end, double t) {
    const double period = end - start;
    const double r = std::fmod(t - start, period);
    return r < 0.0 ? start + r + std::abs(period) : start + r;
}
double trimmed_reduce(double t, double first, double period) {
    double r = std::fmod(t - first, period);
    if (r < 0.0) r += std::fabs(period);
    return first + r;
}

// ---- cases ----

// Knots of an open direction of degree p with interior multiplicities up to p;
// some cases with a signed zero knot.
std::vector<double> open_knots(SampleSource& rng, std::size_t p, bool signed_zero) {
    std::vector<double> k(p + 1, signed_zero ? -0.0 : rng.uniform(-3.0, 0.0));
    double x = k.back();
    const std::size_t interior = 1 + rng.below(5);
    for (std::size_t i = 0; i < interior; ++i) {
        x += rng.chance(0.2) ? 0x1p-40 : rng.uniform(0.05, 2.0);
        const std::size_t m = 1 + rng.below(p);
        for (std::size_t j = 0; j < m; ++j) k.push_back(x);
    }
    x += rng.uniform(0.05, 2.0);
    for (std::size_t j = 0; j <= p; ++j) k.push_back(x);
    return k;
}

std::vector<double> parameters(SampleSource& rng, const std::vector<double>& k) {
    std::vector<double> u{kNaN, kInf, -kInf, 0.0, -0.0, k.front() - 1.0, k.back() + 1.0};
    for (double x : k) {
        u.push_back(x);
        u.push_back(std::nextafter(x, kInf));
        u.push_back(std::nextafter(x, -kInf));
    }
    for (int i = 0; i < 20; ++i) u.push_back(rng.uniform(k.front() - 0.5, k.back() + 0.5));
    return u;
}

template <std::size_t P>
void compare_fixed_degree(SampleSource& rng, bool signed_zero) {
    const std::vector<double> k = open_knots(rng, P, signed_zero);
    const std::vector<double> us = parameters(rng, k);
    const std::span<const double> ks = k;
    for (std::size_t i = 0; i < us.size(); ++i) {
        double u = us[i];
        const std::size_t s = basis_detail::open_span(ks, P, u);
        double v = us[us.size() - 1 - i];
        const std::size_t t = basis_detail::open_span(ks, P, v);
        const auto knot = [&](std::ptrdiff_t j) { return k[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s) + j)]; };
        const auto pair_knot = [&](std::ptrdiff_t j) {
            return F64x2{k[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s) + j)],
                         k[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(t) + j)]};
        };
        const auto got = basis_detail::fixed_basis<P>(u, knot);
        const auto want = written_out_basis<P>(u, knot);
        const auto got_pair = basis_detail::fixed_basis<P>(F64x2{u, v}, pair_knot);
        const auto want_pair = written_out_basis<P>(F64x2{u, v}, pair_knot);
        BitComparison bits;
        for (std::size_t r = 0; r <= P; ++r) {
            std::string at(1, 'N');
            at += static_cast<char>('0' + r);
            bits.field(at, got[r], want[r]).field(at + " lane 0", got_pair[r][0], want_pair[r][0]);
            bits.field(at + " lane 1", got_pair[r][1], want_pair[r][1]).field(at + " lane 0 alone", got_pair[r][0], got[r]);
        }
        EXPECT_TRUE(bits.result()) << "degree " << P << ", u = " << us[i] << ", v = " << us[us.size() - 1 - i]
                                   << (signed_zero ? ", knots from -0" : "");
    }
}

TEST(BasisTriangle, FixedDegreesMatchTheWrittenOutTriangles) {
    SampleSource rng(2501);
    for (int round = 0; round < 40; ++round) {
        const bool signed_zero = round % 4 == 0;
        compare_fixed_degree<1>(rng, signed_zero);
        compare_fixed_degree<2>(rng, signed_zero);
        compare_fixed_degree<3>(rng, signed_zero);
    }
}

// The run-time triangle no longer adds 0 to the first term of a stage. That
// changes a bit only where the term is -0 (a knot -0 to the right of u = +0,
// where the old form gave +0): a basis value may then be a zero of the other
// sign. Everywhere else the bits are those of the old form.
TEST(BasisTriangle, RunTimeDegreesMatchTheZeroStartedTriangleExceptForMinusZero) {
    SampleSource rng(2502);
    std::size_t signed_zero_cases = 0;
    for (std::size_t p = 1; p < 26; ++p) {
        for (int round = 0; round < 12; ++round) {
            const bool from_minus_zero = round % 3 == 0;
            std::vector<double> k = open_knots(rng, p, false);
            if (from_minus_zero) {
                // The domain ends at -0 and u = +0 sits on it.
                const double shift = k.back();
                for (double& x : k) x = x - shift;
                for (std::size_t j = 0; j <= p; ++j) k[k.size() - 1 - j] = -0.0;
            }
            for (double u0 : parameters(rng, k)) {
                double u = from_minus_zero && rng.chance(0.5) ? 0.0 : u0;
                const std::span<const double> ks = k;
                const std::size_t s = basis_detail::open_span(ks, p, u);
                std::array<double, 26> left{};
                std::array<double, 26> right{};
                std::vector<double> l(p + 1, 0.0);
                std::vector<double> r(p + 1, 0.0);
                for (std::size_t j = 1; j <= p; ++j) {
                    l[j] = left[j] = u - k[s + 1 - j];
                    r[j] = right[j] = k[s + j] - u;
                }
                std::array<double, 26> got{};
                basis_detail::triangle(p, left, right, got);
                const std::vector<double> want = zero_started_triangle(p, l, r);
                for (std::size_t i = 0; i <= p; ++i) {
                    if (same_bits(got[i], want[i])) continue;
                    ++signed_zero_cases;
                    EXPECT_TRUE(got[i] == 0.0 && want[i] == 0.0)
                        << "degree " << p << ", u = " << u << ", N" << i << " is " << got[i] << " where the reference has "
                        << want[i];
                }
            }
        }
    }
    EXPECT_GT(signed_zero_cases, 0u) << "no case reached a -0 term";
}

// One reduction for reported parameters: the trimmed curve's form exactly, and
// the projection's form except where the two roundings of start + r + period
// differ (the projection added the start first).
TEST(PeriodicReduce, MatchesTheRemainderFormsItReplaced) {
    SampleSource rng(2503);
    std::size_t projection_differences = 0;
    for (int round = 0; round < 200; ++round) {
        const double a = rng.uniform(-10.0, 10.0);
        const double b = a + rng.uniform(0.01, 20.0);
        const double period = b - a;
        for (double t : {a, b, kNaN, kInf, -kInf, std::nextafter(a, -kInf), std::nextafter(b, kInf), rng.uniform(a, b),
                         rng.uniform(a - 50.0, a), rng.uniform(b, b + 50.0), a - period, b + period}) {
            const double got = periodic_reduce(a, period, t);
            // The remainder forms could round up to the period end; that end is the start.
            const double replaced = trimmed_reduce(t, a, period);
            const double want = replaced >= a + period ? a : replaced;
            EXPECT_TRUE(same_bits(got, want)) << "a = " << a << ", b = " << b << ", t = " << t;
            const double old = projection_reduce(a, b, t);
            if (!same_bits(got, old) && !same_bits(got, a)) {
                ++projection_differences;
                EXPECT_LT(t, a) << "t = " << t;  // only below the start, where the remainder is negative
                EXPECT_LE(std::fabs(got - old), 4.0 * std::numeric_limits<double>::epsilon() * (std::fabs(a) + std::fabs(b)))
                    << "a = " << a << ", b = " << b << ", t = " << t;
            }
            if (!std::isnan(t) && std::isfinite(t)) {
                EXPECT_TRUE(a <= got && got < a + period) << "t = " << t;
            }
        }
    }
    RecordProperty("projection_differences", static_cast<int>(projection_differences));
}

// Evaluation wraps into the closed period; NaN and infinities give NaN.
TEST(PeriodicWrap, KeepsTheEndAndGivesNanForNonFinite) {
    struct Case {
        double u;
        double want;
    };
    const double a = -1.5;
    const double b = 2.25;
    for (const Case& c : {Case{a, a}, Case{b, b}, Case{0.5, 0.5}, Case{b + 3.75, a}, Case{a - 3.75, a},
                          Case{b + 1.0, a + 1.0}}) {
        EXPECT_TRUE(same_bits(periodic_wrap(a, b, c.u), c.want)) << "u = " << c.u;
    }
    for (const double u : {kNaN, kInf, -kInf}) EXPECT_TRUE(std::isnan(periodic_wrap(a, b, u))) << "u = " << u;
}

}  // namespace
}  // namespace tavrilon
