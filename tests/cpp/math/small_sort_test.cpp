#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

}  // namespace
}  // namespace tavrilon
