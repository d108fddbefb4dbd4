/*
 * Exercises a fixed-capacity list through filling, refusal, iteration and clearing, then its
 * equality. A full list answers try_push with false but makes push throw, and neither refusal may
 * change the contents.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "math/inline_list.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

TEST(InlineList, FillsToCapacityThenRefuses) {
    InlineList<int, 3> list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.capacity(), 3u);
    EXPECT_TRUE(list.try_push(1));
    list.push(2);
    EXPECT_TRUE(list.try_push(3));
    EXPECT_TRUE(list.full());
    // A refused item leaves the list as it was.
    EXPECT_FALSE(list.try_push(4));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2], 3);
    try {
        list.push(5);
        ADD_FAILURE() << "push beyond capacity must fail";
    } catch (const InternalFailure& e) {
        EXPECT_EQ(std::string(e.what()), "InlineList capacity 3 exceeded");
    }
    int sum = 0;
    for (int v : list) sum += v;
    // 1 + 2 + 3: neither the refused 4 nor the 5 whose push threw was stored.
    EXPECT_EQ(sum, 6);
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
}

TEST(InlineList, EqualityComparesOnlyTheLiveItems) {
    InlineList<double, 4> a;
    InlineList<double, 4> b;
    a.push(1.0);
    a.push(2.0);
    a.clear();  // 1 and 2 stay behind in storage
    a.push(7.0);
    b.push(7.0);
    EXPECT_TRUE(a == b);
    // The new 2.0 equals the value left in a's second slot, so only the differing sizes, 1 and 2,
    // can make the lists unequal.
    b.push(2.0);
    EXPECT_FALSE(a == b);
    // Items compare with their own ==: NaN is never equal, -0 equals +0.
    InlineList<double, 4> n;
    n.push(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(n == n);
    InlineList<double, 4> z1;
    InlineList<double, 4> z2;
    z1.push(-0.0);
    z2.push(0.0);
    EXPECT_TRUE(z1 == z2);
}

}  // namespace
}  // namespace tavrilon
