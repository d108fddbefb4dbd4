/*
 * Checks smallest_count, which takes a yes-or-no test on counts and a starting guess and returns
 * the first count that passes. The lambdas stand in for a real criterion and flip from false to
 * true at a known count. One test counts its calls, so that the cost is checked as well as the
 * answer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "discretization/count_search.hpp"
#include "discretization/criteria.hpp"

namespace tavrilon {
namespace {

using discretization::COUNT_TOO_LARGE;
using discretization::smallest_count;

TEST(SmallestCount, AnswerDoesNotDependOnTheGuess) {
    for (double guess :
         std::initializer_list<double>{-5.0, 0.0, 1.0, 2.0, 999.0, 1000.0, 1001.0, 1e6, 1e18, 1e30, NAN, INFINITY}) {
        int calls = 0;
        EXPECT_EQ(smallest_count([&](std::uint64_t) { return ++calls > 0; }, guess), 1u) << guess;
        EXPECT_EQ(smallest_count([](std::uint64_t n) { return n >= 1000; }, guess), 1000u) << guess;
        EXPECT_EQ(smallest_count([](std::uint64_t n) { return n >= 2; }, guess), 2u) << guess;
        // 2^62 + 3 has no exact double, as doubles there are 1024 apart, so the search must end in
        // integers.
        EXPECT_EQ(smallest_count([](std::uint64_t n) { return n >= (std::uint64_t{1} << 62) + 3; }, guess),
                  (std::uint64_t{1} << 62) + 3)
            << guess;
    }
}

TEST(SmallestCount, NeverFittingGivesTheLargestCount) {
    for (double guess : std::initializer_list<double>{0.0, 7.0, 1e25, NAN}) {
        EXPECT_EQ(smallest_count([](std::uint64_t) { return false; }, guess), COUNT_TOO_LARGE);
    }
    // Fitting only at the largest count gives the same result as never fitting.
    EXPECT_EQ(smallest_count([](std::uint64_t n) { return n == COUNT_TOO_LARGE; }, 3.0), COUNT_TOO_LARGE);
}

TEST(SmallestCount, GallopsOnlyAFewStepsFromAGoodGuess) {
    int calls = 0;
    const auto fits = [&](std::uint64_t n) {
        ++calls;
        return n >= 1000;
    };
    EXPECT_EQ(smallest_count(fits, 1000.0), 1000u);
    // Two calls are the least that prove the answer: 1000 fits and 999 does not.
    EXPECT_LE(calls, 2);
    calls = 0;
    EXPECT_EQ(smallest_count(fits, 999.2), 1000u);
    EXPECT_LE(calls, 2);
}

}  // namespace
}  // namespace tavrilon
