#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "surfaces/bspline/patch_search.hpp"
#include "values/fp.hpp"

namespace tavrilon {
namespace {

TEST(PatchSearchHeap, EqualKeysLeaveInTheArrayHeapOrder) {
    SubpatchHeap heap;
    for (std::size_t i = 0; i < 6; ++i) heap.push(Subpatch{std::nullopt, 0.0, 0.0, i, {}, 0});
    std::vector<std::size_t> order;
    while (!heap.empty()) order.push_back(heap.pop().slot);
    // A B C D E F leave as A C F E B D.
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 2, 5, 4, 1, 3}));

    const double keys[] = {3, 1, 4, 1, 5, 9, 2, 6, -0.0, 0.0};
    for (std::size_t i = 0; i < 10; ++i) heap.push(Subpatch{std::nullopt, 0.0, keys[i], i, {}, 0});
    std::vector<double> popped;
    while (!heap.empty()) popped.push_back(heap.pop().key);
    EXPECT_TRUE(std::is_sorted(popped.begin(), popped.end(), [](double a, double b) { return total_order_less(a, b); }));
    EXPECT_TRUE(std::signbit(popped.front()));
}

}  // namespace
}  // namespace tavrilon
