#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "math/real_roots.hpp"
#include "math/scaled.hpp"
#include "math/touching_roots.hpp"
#include "root_test_support.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using test::poly_from_factors;
using test::roots_list;
using test::roots_near;

using testing_support::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

// A predicate that records every value it is asked about.
struct Recorder {
    bool answer = true;
    std::vector<double> asked;
    bool operator()(double x) {
        asked.push_back(x);
        EXPECT_TRUE(std::isfinite(x));
        return answer;
    }
};

const auto accept_all = [](double) { return true; };
const auto reject_all = [](double) { return false; };

TEST(TouchingRoots, NearMissBecomesDoubleRootOnlyWhenAccepted) {
    const std::vector<double> p{1, 0, 1};  // x^2 + 1: near miss at 0, half-gap 1
    Recorder yes;
    EXPECT_TRUE(roots_near(real_roots_touching(p, 1e-9, yes), roots_list({{0, 2}}), 0));
    ASSERT_EQ(yes.asked.size(), 1u);
    EXPECT_EQ(yes.asked[0], 0.0);
    Recorder no{false};
    EXPECT_TRUE(real_roots_touching(p, 1e-9, no).empty());
    EXPECT_EQ(no.asked.size(), 1u);
    // The size of p at the candidate plays no part: scaled, 1e6·(x^2 + 1) too.
    EXPECT_TRUE(
        roots_near(real_roots_touching(std::vector<double>{1e6, 0, 1e6}, 1e-9, accept_all), roots_list({{0, 2}}), 0));
    // The predicate sees the caller's variable: (x - 3)^2 + 1 asks about 3.
    Recorder shifted;
    EXPECT_TRUE(
        roots_near(real_roots_touching(std::vector<double>{10, -6, 1}, 1e-9, shifted), roots_list({{3, 2}}), 1e-15));
    ASSERT_EQ(shifted.asked.size(), 1u);
    EXPECT_NEAR(shifted.asked[0], 3.0, 1e-15);
}

TEST(TouchingRoots, ClosePairJoinsAtCriticalPointWhenAccepted) {
    const std::vector<double> p = poly_from_factors(1, {1, 1.000001});
    EXPECT_TRUE(roots_near(real_roots_touching(p, 1e-9, accept_all), roots_list({{1.0000005, 2}}), 1e-12));
    // Apart: the roots of the rounded coefficients, within their conditioning.
    EXPECT_TRUE(roots_near(real_roots_touching(p, 1e-9, reject_all), roots_list({{1, 1}, {1.000001, 1}}), 1e-9));
}

TEST(TouchingRoots, RunsJoinIntoOneRootAtMidpoint) {
    // Double root at 1 then a simple root at 1 + 2^-10 (exact coefficients):
    // joined into multiplicity 3 at the midpoint of the two values.
    const double d = 0x1p-10;
    const std::vector<double> double_then_simple = poly_from_factors(1, {1, 1, 1 + d});
    EXPECT_TRUE(roots_near(real_roots(double_then_simple, 1e-9), roots_list({{1, 2}, {1 + d, 1}}), 1e-12));
    EXPECT_TRUE(
        roots_near(real_roots_touching(double_then_simple, 1e-9, accept_all), roots_list({{1 + d / 2, 3}}), 1e-12));
    // Three simple roots chained: the midpoint of the outer two.
    const std::vector<double> chain = poly_from_factors(1, {1, 1 + d, 1 + 3 * d});
    EXPECT_TRUE(roots_near(real_roots_touching(chain, 1e-9, accept_all), roots_list({{1 + 1.5 * d, 3}}), 1e-15));
    // Only the first pair accepted: the run stops there.
    int calls = 0;
    const auto first_gap_only = [&](double x) {
        ++calls;
        return x < 1 + d;
    };
    const RealRootList partial = real_roots_touching(chain, 1e-9, first_gap_only);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(partial.size(), 2u);
    EXPECT_EQ(partial[0].multiplicity, 2u);
    EXPECT_GT(partial[0].value, 1.0);
    EXPECT_LT(partial[0].value, 1 + d);
    EXPECT_EQ(partial[1].multiplicity, 1u);
    EXPECT_NEAR(partial[1].value, 1 + 3 * d, 1e-15);
}

TEST(TouchingRoots, StrippedZeroIsNeverJoined) {
    // x^2 (x - 1e-3): the polynomial without x^2 is linear and has no critical
    // point, so the predicate is not even asked.
    Recorder r;
    EXPECT_TRUE(roots_near(real_roots_touching(std::vector<double>{0, 0, -1e-3, 1}, 1e-9, r),
                           roots_list({{0, 2}, {1e-3, 1}}), 1e-18));
    EXPECT_TRUE(r.asked.empty());
    // x^2 (x^2 + 1): the near miss at 0 sits on the stripped root and is dropped.
    Recorder s;
    EXPECT_TRUE(roots_near(real_roots_touching(std::vector<double>{0, 0, 1, 0, 1}, 1e-9, s), roots_list({{0, 2}}), 0));
    EXPECT_TRUE(s.asked.empty());
}

TEST(TouchingRoots, RejectedNearMissSeparatesItsNeighbours) {
    // (x^2 - 4)(x^2 + 1): roots ±2, near miss at 0 between them.
    const std::vector<double> p = poly_from_factors(1, {-2, 2}, {{0, 1}});
    std::vector<double> asked;
    const auto all_but_zero = [&](double x) {
        asked.push_back(x);
        return x != 0.0;
    };
    EXPECT_TRUE(roots_near(real_roots_touching(p, 1e-9, all_but_zero), roots_list({{-2, 1}, {2, 1}}), 1e-15));
    // Only the near miss was asked about: no run extends across it.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], 0.0);
    // Accepting everything adds the tangency; four Newton steps from the
    // midpoints do not make the critical points at ±sqrt(1.5) genuine at this
    // tolerance, so nothing joins.
    EXPECT_TRUE(roots_near(real_roots_touching(p, 1e-9, accept_all), roots_list({{-2, 1}, {0, 2}, {2, 1}}), 1e-15));
    // A wider tolerance makes them genuine: one run across all three.
    EXPECT_TRUE(roots_near(real_roots_touching(p, 1e-6, accept_all), roots_list({{0, 4}}), 1e-15));
}

TEST(TouchingRoots, NarrowerNearMissGoesFirst) {
    // (x^2 + 1)((x - 5)^2 + 0.25): the factorization reports the wide pair at 0
    // first; the narrow one at 5 is examined first. Accepting everything then
    // joins the two tangencies across the critical point between them.
    const std::vector<double> p = poly_from_factors(1, {}, {{0, 1}, {-10, 25.25}});
    const auto solved = Scaled::solve(p, 1e-9);
    ASSERT_TRUE(solved.has_value());
    ASSERT_EQ(solved->near_misses.size(), 2u);
    ASSERT_GT(solved->near_misses[0].half_gap, solved->near_misses[1].half_gap);
    std::vector<double> asked;
    const auto record = [&](double x) {
        asked.push_back(x);
        return true;
    };
    const RealRootList r = real_roots_touching(p, 1e-9, record);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_NEAR(asked[0], 5.0, 0.1);
    EXPECT_NEAR(asked[1], 0.0, 0.3);
    EXPECT_GT(asked[2], asked[1]);
    EXPECT_LT(asked[2], asked[0]);
    EXPECT_TRUE(roots_near(r, roots_list({{0.5 * (asked[0] + asked[1]), 4}}), 1e-12));
}

TEST(TouchingRoots, NearMissWithoutGenuineCriticalPointIsNotOffered) {
    // (x^2 + 1)(x - 0.1)(x + 5): the root at 0.1 limits the search around the
    // vertex 0 to a radius of 0.05, where p' has no zero; the predicate is
    // never asked about the near miss.
    Recorder r;
    EXPECT_TRUE(roots_near(real_roots_touching(poly_from_factors(1, {0.1, -5}, {{0, 1}}), 1e-9, r),
                           roots_list({{-5, 1}, {0.1, 1}}), 1e-14));
    for (double x : r.asked) EXPECT_GT(std::fabs(x), 0.06);
}

TEST(TouchingRoots, RefusedInputGivesNothing) {
    for (const auto& p :
         std::vector<std::vector<double>>{{}, {3}, {0, 0, 0}, {1, kNaN, 1}, {kInf, 1}, {0, 0, 0, 0, 0, 1}}) {
        Recorder r;
        EXPECT_TRUE(real_roots_touching(p, 1e-9, r).empty());
        EXPECT_TRUE(r.asked.empty());
    }
}

TEST(TouchingRoots, NegativeOrNaNToleranceActsAsZero) {
    const std::vector<std::vector<double>> inputs{{1, 0, 1},
                                                  poly_from_factors(1, {1, 1.000001}),
                                                  poly_from_factors(2, {-1, 0.5, 0.5 + 1e-12}, {}),
                                                  poly_from_factors(1, {3}, {{0, 1}})};
    for (const auto& p : inputs) {
        const RealRootList zero = real_roots_touching(p, 0.0, accept_all);
        EXPECT_EQ(real_roots_touching(p, -1.0, accept_all), zero);
        EXPECT_EQ(real_roots_touching(p, kNaN, accept_all), zero);
    }
}

// With a predicate that rejects everything the touching solver reports exactly
// what real_roots reports; with tol = 0 accepting cannot join simple roots
// whose critical point is not exact.
TEST(TouchingRootsRandomized, RejectingPredicateMatchesRealRoots) {
    std::mt19937_64 rng(0xabcdef01u);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int trial = 0; trial < 5000; ++trial) {
        const int degree = 1 + static_cast<int>(rng() % 4);
        std::vector<double> c(degree + 1);
        for (double& v : c) v = std::ldexp(unit(rng), static_cast<int>(rng() % 40) - 20);
        if (rng() % 4 == 0) c[0] = 0.0;
        for (double tol : {0.0, 1e-9}) {
            const RealRootList expected = real_roots(c, tol);
            const RealRootList got = real_roots_touching(c, tol, reject_all);
            ASSERT_EQ(got, expected) << "trial " << trial;
            const RealRootList accepted = real_roots_touching(c, tol, accept_all);
            // Accepting only adds multiplicity: never fewer roots counted.
            std::uint32_t a = 0, e = 0;
            for (const RealRoot& r : accepted) a += r.multiplicity;
            for (const RealRoot& r : expected) e += r.multiplicity;
            ASSERT_GE(a, e);
            ASSERT_LE(a, static_cast<std::uint32_t>(degree));
        }
    }
}

}  // namespace
}  // namespace tavrilon
