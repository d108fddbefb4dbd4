#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "allocation_count.hpp"
#include "curves/bspline/bspline_editing.hpp"
#include "test_support.hpp"

// Editing a curve of ordinary size allocates only the storage its result
// owns: one block of knots, poles and weights per resulting curve (and the
// list that holds several). Work arrays stay on the stack.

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

// The same poles on a uniform periodic knot vector, rational or not.
BSplineCurve3D periodic_cubic(bool rational) {
    const BSplineCurve3D open = rational_cubic();
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    for (int i = 0; i <= 20; ++i) {
        knots.push_back(i);
        mults.push_back(1);
    }
    std::vector<Point3D> poles(open.poles().begin(), open.poles().end());
    if (!rational) return *BSplineCurve3D::make(3, poles, knots, mults, true);
    return *BSplineCurve3D::make(3, poles, std::vector<double>(open.weights()->begin(), open.weights()->end()), knots,
                                 mults, true);
}

BSplineCurve3D plain_copy(const BSplineCurve3D& c) {
    return *BSplineCurve3D::make(c.degree(), std::vector<Point3D>(c.poles().begin(), c.poles().end()),
                                 std::vector<double>(c.knots().begin(), c.knots().end()),
                                 std::vector<std::uint32_t>(c.multiplicities().begin(), c.multiplicities().end()),
                                 c.is_periodic());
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
    EXPECT_EQ(allocations_of([&] { (void)elevate_degree(c, 2); }), 1);
    EXPECT_EQ(allocations_of([&] { (void)remove_knot(inserted, 8.5, 1, 1e-9); }), 1);
    EXPECT_EQ(allocations_of([&] { (void)split_at(c, 8.5); }), 2);
    EXPECT_EQ(allocations_of([&] { (void)extract(c, 2.5, 11.25); }), 1);
    // A copy of an edited curve (no distinct knots built yet) is one block.
    const BSplineCurve3D half = split_at(c, 8.5)->first;
    EXPECT_EQ(allocations_of([&] {
                  const BSplineCurve3D copy = half;
                  (void)copy;
              }),
              1);
}

// Every curve edit, rational or not, open or periodic: one block per result.
TEST(EditingAllocations, OneBlockPerResultOnEveryPath) {
    for (const BSplineCurve3D& c :
         {rational_cubic(), plain_copy(rational_cubic()), periodic_cubic(true), periodic_cubic(false)}) {
        SCOPED_TRACE(std::string(c.is_periodic() ? "periodic" : "open") + (c.is_rational() ? " rational" : ""));
        const BSplineCurve3D inserted = *insert_knot(c, 8.5, 1);
        (void)inserted.multiplicities();  // the distinct knots are built once, on first need
        ASSERT_EQ(remove_knot(inserted, 8.5, 1, 1e-9)->second, 1u);
        EXPECT_EQ(allocations_of([&] { (void)insert_knot(c, 8.5, 2); }), 1);
        EXPECT_EQ(allocations_of([&] { (void)remove_knot(inserted, 8.5, 1, 1e-9); }), 1);
        EXPECT_EQ(allocations_of([&] { (void)remove_knot(inserted, 8.5, 3, 1e-9); }), 1);
        EXPECT_EQ(allocations_of([&] { (void)elevate_degree(c, 2); }), 1);
        // One block per span, the list that holds them and the walker's work
        // (its segment; a periodic walk also unrolls the knots and poles).
        const std::size_t spans = c.knot_vector().breaks().size() - 1;
        const long walk = c.is_periodic() ? 3 : 1;
        EXPECT_EQ(allocations_of([&] { (void)to_bezier_pieces(c); }), static_cast<long>(spans) + 1 + walk);
    }
}

}  // namespace
}  // namespace tavrilon
