#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "math/small_sort.hpp"

namespace tavrilon {
namespace {

// Against std::stable_sort on short lists with many equal keys: the tag
// records the original position, so any reordering of equal keys shows.
TEST(SmallStableSort, MatchesStdStableSort) {
    std::mt19937 rng(5);
    const auto by_key = [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; };
    for (int trial = 0; trial < 2000; ++trial) {
        const int n = static_cast<int>(rng() % 12);
        std::vector<std::pair<int, int>> items;
        for (int i = 0; i < n; ++i) items.push_back({static_cast<int>(rng() % 4), i});
        auto want = items;
        std::stable_sort(want.begin(), want.end(), by_key);
        small_stable_sort(items.begin(), items.end(), by_key);
        ASSERT_EQ(items, want) << "trial " << trial;
    }
}

TEST(SmallStableSort, EmptyAndSingleRanges) {
    std::vector<int> none;
    small_stable_sort(none.begin(), none.end(), std::less<>{});
    EXPECT_TRUE(none.empty());
    int one[] = {3};
    small_stable_sort(one, one + 1, std::less<>{});
    EXPECT_EQ(one[0], 3);
}

// Either side of the size where stable_sort_few turns from insertion to
// std::stable_sort, on a vector and on a span over a stack array: the same
// order as std::stable_sort, equal keys in their original order.
class StableSortFew : public ::testing::TestWithParam<std::size_t> {};

TEST_P(StableSortFew, MatchesStdStableSort) {
    const std::size_t n = GetParam();
    std::mt19937 rng(static_cast<unsigned>(n) + 11U);
    const auto by_key = [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; };
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<std::pair<int, int>> items;
        for (std::size_t i = 0; i < n; ++i) items.push_back({static_cast<int>(rng() % 5), static_cast<int>(i)});
        auto want = items;
        std::stable_sort(want.begin(), want.end(), by_key);
        std::array<std::pair<int, int>, 2 * SMALL_SORT_FEW> stack{};
        std::copy(items.begin(), items.end(), stack.begin());
        std::span<std::pair<int, int>> view(stack.data(), n);
        stable_sort_few(items, by_key);
        stable_sort_few(view, by_key);
        ASSERT_EQ(items, want) << "trial " << trial;
        ASSERT_TRUE(std::equal(view.begin(), view.end(), want.begin())) << "trial " << trial;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StableSortFew,
                         ::testing::Values(std::size_t{0}, std::size_t{1}, std::size_t{2}, SMALL_SORT_FEW - 1,
                                           SMALL_SORT_FEW, SMALL_SORT_FEW + 1, 2 * SMALL_SORT_FEW));

}  // namespace
}  // namespace tavrilon
