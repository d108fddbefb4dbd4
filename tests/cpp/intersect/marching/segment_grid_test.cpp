// Segments filed in a grid of cubes: found from every cube their grown box
// meets, by point and by box, never beyond the grid's range.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "intersect/marching/segment_grid.hpp"
#include "marching_support.hpp"

namespace tavrilon::itest {
namespace {

std::vector<std::uint32_t> filed_near(const SegmentGrid& grid, Point3D p) {
    std::vector<std::uint32_t> ids;
    grid.near_box(p, p, [&](std::uint32_t id) { ids.push_back(id); });
    return ids;
}

TEST(SegmentGrid, SegmentsAreFoundFromTheCubesTheirGrownBoxMeets) {
    SegmentGrid grid(1.0);
    grid.add(7, P(0.1, 0.1, 0.1), P(0.9, 0.1, 0.1), 0.2);
    grid.add(8, P(5.5, 5.5, 5.5), P(5.6, 5.5, 5.5), 0.0);
    EXPECT_EQ(filed_near(grid, P(0.5, 0.5, 0.5)), (std::vector<std::uint32_t>{7}));
    // Grown by 0.2 the box reaches into the cube below.
    EXPECT_EQ(filed_near(grid, P(0.5, -0.05, 0.5)), (std::vector<std::uint32_t>{7}));
    EXPECT_TRUE(filed_near(grid, P(0.5, -1.5, 0.5)).empty());
    EXPECT_EQ(filed_near(grid, P(5.1, 5.9, 5.2)), (std::vector<std::uint32_t>{8}));
    // A box query visits every cube it meets.
    std::vector<std::uint32_t> ids;
    grid.near_box(P(0.5, 0.5, 0.5), P(5.2, 5.2, 5.2), [&](std::uint32_t id) { ids.push_back(id); });
    EXPECT_NE(std::find(ids.begin(), ids.end(), 7u), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), 8u), ids.end());
    // Points beyond the grid's range are never filed nor found.
    grid.add(9, P(1e300, 0, 0), P(1e300, 1, 0), 0.0);
    EXPECT_TRUE(filed_near(grid, P(1e300, 0.5, 0)).empty());
    EXPECT_TRUE(filed_near(grid, P(std::nan(""), 0, 0)).empty());
}

}  // namespace
}  // namespace tavrilon::itest
