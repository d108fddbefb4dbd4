#include <gtest/gtest.h>

#include <cstddef>

#include "allocation_count.hpp"
#include "bspline/editing/scratch.hpp"
#include "values/point.hpp"

namespace tavrilon {
namespace {

// Whether p lies inside the bytes of `object`.
template <class T, class U>
bool inside(const T& object, const U* p) {
    const auto* first = reinterpret_cast<const std::byte*>(&object);
    const auto* at = reinterpret_cast<const std::byte*>(p);
    return first <= at && at < first + sizeof(T);
}

// Up to N entries live in the object itself and nothing is allocated; one
// more takes exactly one heap block. Either way every entry holds what was
// written and the views cover exactly the requested size.
TEST(Scratch, StackUpToItsCapacityOneHeapBlockBeyond) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{8}, std::size_t{9}, std::size_t{100}}) {
        SCOPED_TRACE(size);
        const long before = allocations_so_far();
        editing::Scratch<Point3D, 8> s(size);
        EXPECT_EQ(allocations_so_far() - before, size > 8 ? 1 : 0);
        EXPECT_EQ(s.size(), size);
        if (size > 0) {
            EXPECT_EQ(inside(s, s.data()), size <= 8);
        }
        for (std::size_t i = 0; i < size; ++i) s[i] = {double(i), -double(i), 0.5 * double(i)};
        const auto all = s.span();
        ASSERT_EQ(all.size(), size);
        for (std::size_t i = 0; i < size; ++i) {
            EXPECT_EQ(all[i].x, double(i));
            EXPECT_EQ(all[i].y, -double(i));
        }
        const std::size_t half = size / 2;
        EXPECT_EQ(s.first(half).size(), half);
        EXPECT_EQ(s.first(half).data(), s.data());
    }
}

}  // namespace
}  // namespace tavrilon
