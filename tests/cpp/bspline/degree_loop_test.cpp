/*
 * Checks that a run-time degree from 1 to a template bound reaches the body as a compile-time
 * constant and that other degrees arrive as plain numbers, and that the count helpers tell the two
 * kinds apart.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

#include "bspline/degree_loop.hpp"

namespace tavrilon::basis {
namespace {

// What the body saw: the degree, and whether it came as a constant.
struct Seen {
    std::size_t degree;
    bool constant;
    std::size_t fixed;
};

template <std::size_t Last>
Seen dispatched(std::size_t degree) {
    return with_degree<Last>(degree, [](auto d) {
        return Seen{static_cast<std::size_t>(d), is_constant_count<decltype(d)>, fixed_count<decltype(d)>};
    });
}

TEST(DegreeLoop, WithDegreeGivesConstantsUpToTheLastAndTheRunTimeDegreeAbove) {
    // Degree 0 also stays a run-time value, with fixed at 0. Degree 5 shows the bound at work: a
    // run-time value under 3, a constant under 7.
    for (std::size_t degree = 0; degree <= 9; ++degree) {
        const Seen three = dispatched<3>(degree);
        EXPECT_EQ(three.degree, degree);
        const bool fixed3 = degree >= 1 && degree <= 3;
        EXPECT_EQ(three.constant, fixed3) << degree;
        EXPECT_EQ(three.fixed, fixed3 ? degree : 0u) << degree;
        const Seen seven = dispatched<7>(degree);
        EXPECT_EQ(seven.degree, degree);
        EXPECT_EQ(seven.constant, degree >= 1 && degree <= 7) << degree;
    }
}

TEST(DegreeLoop, FixedCountOfCounts) {
    static_assert(fixed_count<std::integral_constant<std::size_t, 4>> == 4);
    static_assert(fixed_count<std::size_t> == 0);
    // Taking one off a constant must stay a constant.
    static_assert(fixed_count<decltype(count_minus<1>(std::integral_constant<std::size_t, 4>{}))> == 3);
    static_assert(fixed_count<decltype(count_minus<1>(std::size_t{4}))> == 0);
}

}  // namespace
}  // namespace tavrilon::basis
