// The one basis triangle and the periodic parameter maps against independent
// checks: every basis value against the Cox-de Boor recursion of the
// textbook oracle, the span against the knots around the parameter, the
// fixed-degree (unrolled), paired and run-time forms of the triangle against
// each other bit for bit, and the periodic reduction against the remainder in long
// double.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "bit_comparison.hpp"
#include "bspline/basis_triangle.hpp"
#include "bspline/periodic_wrap.hpp"
#include "bspline/span_search.hpp"
#include "de_boor_oracle.hpp"
#include "sample_source.hpp"
#include "test_support.hpp"
#include "values/platform.hpp"

namespace tavrilon {
namespace {

using platform::F64x2;
using testing_support::BitComparison;
using testing_support::kInf;
using testing_support::kNaN;
using testing_support::SampleSource;

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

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

// Rounding allowed between the triangle and the Cox-de Boor recursion on
// values in [0, 1]: a few units per stage. A wrong knot, span or stage is off
// by a sizeable fraction of a basis value.
double allowed(std::size_t p) { return 16.0 * static_cast<double>(p + 1) * std::numeric_limits<double>::epsilon(); }

// Span s holds u: a non-empty span of the domain with k[s] <= u < k[s + 1],
// or the last one when u is the domain end.
::testing::AssertionResult holds(const std::vector<double>& k, std::size_t p, std::size_t s, double u) {
    const std::size_t last = k.size() - 1 - p;
    if (s < p || s >= last || !(k[s] < k[s + 1]) || !(k[s] <= u)) {
        return ::testing::AssertionFailure() << "span " << s << " is not a non-empty span at or below u";
    }
    if (u < k[s + 1]) return ::testing::AssertionSuccess();
    for (std::size_t j = s + 1; j < last; ++j) {
        if (k[j] < k[j + 1]) return ::testing::AssertionFailure() << "span " << s << " ends at or below u";
    }
    return u == k[last] ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "u is past the domain";
}

// The basis values of span s against the oracle's N_{s-p}, ..., N_s at u.
template <class Values>
void expect_oracle_values(const std::vector<double>& k, std::size_t p, std::size_t s, double u, const Values& got,
                          const std::string& where) {
    const std::vector<double> want = testing_support::cox_de_boor_basis(k, p, u);
    for (std::size_t r = 0; r <= p; ++r) {
        EXPECT_NEAR(got[r], want[s - p + r], allowed(p)) << where << ", N" << r;
    }
}

template <std::size_t P>
void compare_fixed_degree(SampleSource& rng, bool signed_zero) {
    const std::vector<double> k = open_knots(rng, P, signed_zero);
    const std::vector<double> us = parameters(rng, k);
    const std::span<const double> ks = k;
    for (std::size_t i = 0; i < us.size(); ++i) {
        double u = us[i];
        const std::size_t s = basis::open_span(ks, P, u);
        double v = us[us.size() - 1 - i];
        const std::size_t t = basis::open_span(ks, P, v);
        const auto knot = [&](std::ptrdiff_t j) {
            return k[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s) + j)];
        };
        const auto pair_knot = [&](std::ptrdiff_t j) {
            return F64x2{k[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s) + j)],
                         k[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(t) + j)]};
        };
        const std::string where = "degree " + std::to_string(P) + ", u = " + std::to_string(us[i]) +
                                  ", v = " + std::to_string(us[us.size() - 1 - i]) +
                                  (signed_zero ? ", knots from -0" : "");
        const auto got = basis::fixed_basis<P>(u, knot);
        const auto got_pair = basis::fixed_basis<P>(F64x2{u, v}, pair_knot);
        // The run-time degree on the same knot differences.
        std::array<double, P + 1> left{};
        std::array<double, P + 1> right{};
        basis::span_differences<P>(u, knot, left, right);
        std::array<double, P + 1> run_time{};
        basis::triangle(P, left, right, run_time);
        BitComparison bits;
        for (std::size_t r = 0; r <= P; ++r) {
            std::string at(1, 'N');
            at += static_cast<char>('0' + r);
            bits.field(at + " lane 0", got_pair[r][0], got[r]).field(at + " run-time degree", run_time[r], got[r]);
        }
        EXPECT_TRUE(bits.result()) << where;
        // The lane of v alone, as the scalar path gives it.
        const auto knot_v = [&](std::ptrdiff_t j) {
            return k[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(t) + j)];
        };
        const auto got_v = basis::fixed_basis<P>(v, knot_v);
        for (std::size_t r = 0; r <= P; ++r) EXPECT_TRUE(same_bits(got_pair[r][1], got_v[r])) << where << ", N" << r;
        if (std::isnan(u) || std::isnan(v)) continue;
        EXPECT_TRUE(holds(k, P, s, u)) << where;
        EXPECT_TRUE(holds(k, P, t, v)) << where;
        expect_oracle_values(k, P, s, u, got, where);
        expect_oracle_values(k, P, t, v, got_v, where);
    }
}

TEST(BasisTriangle, FixedDegreesAgreeWithCoxDeBoorAndWithEveryOtherPath) {
    SampleSource rng(2501);
    for (int round = 0; round < 40; ++round) {
        const bool signed_zero = round % 4 == 0;
        compare_fixed_degree<1>(rng, signed_zero);
        compare_fixed_degree<2>(rng, signed_zero);
        compare_fixed_degree<3>(rng, signed_zero);
    }
}

TEST(BasisTriangle, RunTimeDegreesAgreeWithCoxDeBoor) {
    SampleSource rng(2502);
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
                const std::size_t s = basis::open_span(ks, p, u);
                std::array<double, 26> left{};
                std::array<double, 26> right{};
                for (std::size_t j = 1; j <= p; ++j) {
                    left[j] = u - k[s + 1 - j];
                    right[j] = k[s + j] - u;
                }
                std::array<double, 26> got{};
                basis::triangle(p, left, right, got);
                if (std::isnan(u)) {
                    for (std::size_t i = 0; i <= p; ++i) EXPECT_TRUE(std::isnan(got[i])) << "degree " << p;
                    continue;
                }
                const std::string where = "degree " + std::to_string(p) + ", u = " + std::to_string(u) +
                                          (from_minus_zero ? ", domain ending at -0" : "");
                EXPECT_TRUE(holds(k, p, s, u)) << where;
                expect_oracle_values(k, p, s, u, got, where);
            }
        }
    }
}

// The reduction of reported parameters: the remainder of u - a by the period,
// in [a, a + period), next to the remainder taken in long double (a result
// just below the period end may round to the start instead). NaN and
// infinities have no remainder.
TEST(PeriodicReduce, IsTheRemainderInTheHalfOpenPeriod) {
    SampleSource rng(2503);
    constexpr long double eps = std::numeric_limits<double>::epsilon();
    for (int round = 0; round < 200; ++round) {
        const double a = rng.uniform(-10.0, 10.0);
        const double b = a + rng.uniform(0.01, 20.0);
        const double period = b - a;
        EXPECT_EQ(periodic_reduce(a, period, a), a);
        EXPECT_EQ(periodic_reduce(a, period, b), a) << "the period end is the start";
        for (double t : {kNaN, kInf, -kInf}) EXPECT_TRUE(std::isnan(periodic_reduce(a, period, t))) << t;
        for (double t :
             {a, b, std::nextafter(a, -kInf), std::nextafter(b, kInf), rng.uniform(a, b), rng.uniform(a - 50.0, a),
              rng.uniform(b, b + 50.0), a - period, b + period, a - 7.0 * period, b + 7.0 * period}) {
            const double got = periodic_reduce(a, period, t);
            EXPECT_TRUE(a <= got && got < a + period) << "a = " << a << ", b = " << b << ", t = " << t;
            long double r = std::fmod(static_cast<long double>(t) - a, static_cast<long double>(period));
            if (r < 0) r += period;
            const long double want = a + r;
            long double off = std::fabs(static_cast<long double>(got) - want);
            off = std::fmin(off, std::fabs(off - period));  // either side of the seam
            const long double size = std::fabs(static_cast<long double>(t) - a) + std::fabs(a) + period;
            EXPECT_LE(off, 4.0L * eps * size) << "a = " << a << ", b = " << b << ", t = " << t;
        }
    }
}

// Evaluation wraps into the closed period; NaN and infinities give NaN.
TEST(PeriodicWrap, KeepsTheEndAndGivesNanForNonFinite) {
    struct Case {
        double u;
        double want;
    };
    const double a = -1.5;
    const double b = 2.25;
    for (const Case& c :
         {Case{a, a}, Case{b, b}, Case{0.5, 0.5}, Case{b + 3.75, a}, Case{a - 3.75, a}, Case{b + 1.0, a + 1.0}}) {
        EXPECT_TRUE(same_bits(periodic_wrap(a, b, c.u), c.want)) << "u = " << c.u;
    }
    for (const double u : {kNaN, kInf, -kInf}) EXPECT_TRUE(std::isnan(periodic_wrap(a, b, u))) << "u = " << u;
}

}  // namespace
}  // namespace tavrilon
