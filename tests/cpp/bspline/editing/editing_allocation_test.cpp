#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "allocation_count.hpp"
#include "curves/bspline/bspline_editing.hpp"
#include "test_support.hpp"

// Editing a curve of ordinary size allocates only the storage its result
// owns: one block of knots, poles and weights per resulting curve. Work arrays
// stay on the stack. Elevation and removal still build the three arrays of
// the row kernels and copy them into the block.

namespace tavrilon {
namespace {

BSplineCurve3D rational_cubic() {
    testing_support::Random rng(5);
    std::vector<Point3D> poles;
    std::vector<double> weights;
    for (int i = 0; i < 20; ++i) {
        poles.push_back(rng.point(10.0));
        weights.push_back(rng.uniform(0.5, 2.0));
    }
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    for (int i = 0; i <= 17; ++i) {
        knots.push_back(i);
        mults.push_back(i == 0 || i == 17 ? 4 : 1);
    }
    return *BSplineCurve3D::make(3, poles, weights, knots, mults, false);
}

template <class F>
long allocations_of(F&& f) {
    const long before = allocations_so_far();
    f();
    return allocations_so_far() - before;
}

TEST(EditingAllocations, OnlyTheResultsStorage) {
    const BSplineCurve3D c = rational_cubic();
    const BSplineCurve3D inserted = *insert_knot(c, 8.5, 1);
    ASSERT_EQ(remove_knot(inserted, 8.5, 1, 1e-9)->second, 1u);
    EXPECT_EQ(allocations_of([&] { (void)insert_knot(c, 8.5, 1); }), 1);
    EXPECT_EQ(allocations_of([&] { (void)insert_knot(c, 8.5, 3); }), 1);
    EXPECT_EQ(allocations_of([&] { (void)elevate_degree(c, 2); }), 4);
    EXPECT_EQ(allocations_of([&] { (void)remove_knot(inserted, 8.5, 1, 1e-9); }), 4);
    EXPECT_EQ(allocations_of([&] { (void)split_at(c, 8.5); }), 2);
    EXPECT_EQ(allocations_of([&] { (void)extract(c, 2.5, 11.25); }), 1);
    // A copy of an edited curve (no distinct knots built yet) is one block.
    const BSplineCurve3D half = split_at(c, 8.5)->first;
    EXPECT_EQ(allocations_of([&] { const BSplineCurve3D copy = half; (void)copy; }), 1);
}

}  // namespace
}  // namespace tavrilon
