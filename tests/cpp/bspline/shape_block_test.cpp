/*
 * Fills a small ShapeBlock with a different pattern in each array and reads it back, then checks
 * what copying, moving and assigning do to the storage.
 */
#include <gtest/gtest.h>

#include <utility>

#include "bspline/shape_block.hpp"

namespace tavrilon {
namespace {

// Knots are written first and weights last, so an overlap would change values read back later;
// without weights the last loop runs zero times.
ShapeBlock filled(bool rational) {
    ShapeBlock b(5, 3, rational);
    for (std::size_t i = 0; i < 5; ++i) b.knots()[i] = static_cast<double>(i);
    for (std::size_t i = 0; i < 3; ++i) b.poles()[i] = {1.0 * i, 2.0 * i, 3.0 * i};
    for (double& w : b.weights()) w = 0.5;
    return b;
}

TEST(ShapeBlock, ArraysDoNotOverlap) {
    const ShapeBlock b = filled(true);
    EXPECT_EQ(b.knots().size(), 5u);
    EXPECT_EQ(b.poles().size(), 3u);
    ASSERT_EQ(b.weights().size(), 3u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(b.knots()[i], static_cast<double>(i));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(b.poles()[i], (Point3D{1.0 * i, 2.0 * i, 3.0 * i}));
    for (double w : b.weights()) EXPECT_EQ(w, 0.5);
    EXPECT_TRUE(b.is_rational());
    EXPECT_TRUE(filled(false).weights().empty());
}

TEST(ShapeBlock, CopiesAreIndependentAndMovesKeepSpansValid) {
    ShapeBlock a = filled(true);
    ShapeBlock copy = a;
    copy.knots()[0] = -1.0;
    EXPECT_EQ(a.knots()[0], 0.0);
    // Taken before the move, so equal data pointers show the storage changed owner without
    // reallocation.
    const auto poles = a.poles();
    ShapeBlock moved = std::move(a);
    EXPECT_EQ(moved.poles().data(), poles.data());
    EXPECT_TRUE(a.knots().empty());  // a moved-from block is empty
    // The copy's first knot was -1, so reading 0 proves the assignment replaced it.
    copy = moved;
    EXPECT_EQ(copy.knots()[0], 0.0);
    EXPECT_NE(copy.poles().data(), moved.poles().data());
    ShapeBlock empty;
    copy = empty;
    EXPECT_TRUE(copy.poles().empty());
}

}  // namespace
}  // namespace tavrilon
