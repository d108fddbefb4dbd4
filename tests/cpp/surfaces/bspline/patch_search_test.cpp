/*
 * Pins down the order in which the subpatch heap releases its entries, and checks that a patch
 * search finds the same minima whether its net slots are new or used before. For a search, root(k)
 * gives the starting subpatch, which is then passed to search() with the patch's parameter
 * rectangle and creases. Results collect in minima() across searches, so a caller that wants one
 * patch's share must note the size beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "bspline_surface_oracle.hpp"
#include "surfaces/bspline/bspline_surface.hpp"
#include "surfaces/bspline/patch_search.hpp"
#include "values/fp.hpp"

namespace tavrilon {
namespace {

TEST(PatchSearchHeap, EqualKeysLeaveInTheArrayHeapOrder) {
    SubpatchHeap heap;
    for (std::size_t i = 0; i < 6; ++i) heap.push(Subpatch{std::nullopt, 0.0, 0.0, i, {}, 0});
    // This order fits a binary heap that moves the right child up on a tie. After A leaves, F
    // fills the root and C rises above it; then E fills the root and F rises, and so on.
    std::vector<std::size_t> order;
    while (!heap.empty()) order.push_back(heap.pop().slot);
    // A B C D E F leave as A C F E B D.
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 2, 5, 4, 1, 3}));

    const double keys[] = {3, 1, 4, 1, 5, 9, 2, 6, -0.0, 0.0};
    for (std::size_t i = 0; i < 10; ++i) heap.push(Subpatch{std::nullopt, 0.0, keys[i], i, {}, 0});
    std::vector<double> popped;
    while (!heap.empty()) popped.push_back(heap.pop().key);
    // Plain < treats -0.0 and 0.0 as equal and would accept them in either order. The total order
    // puts -0.0 first, so it must also be the first key popped.
    EXPECT_TRUE(
        std::is_sorted(popped.begin(), popped.end(), [](double a, double b) { return total_order_less(a, b); }));
    EXPECT_TRUE(std::signbit(popped.front()));
}

ParameterRect rect_of(const PatchDomain& d) { return {d.u_start, d.u_end, d.v_start, d.v_end}; }

TEST(PatchSearch, ReusedSlotsHoldOnlyTheirNewNet) {
    // Each patch's minima from a search whose net slots held other patches'
    // halves before equal those from a search of that patch alone.
    testing_support::Random rng(31);
    for (const testing_support::SurfaceCase& c : testing_support::surface_catalogue()) {
        const BSplineSurface s = testing_support::catalogue_surface(c, 7);
        const PatchTree& tree = s.patch_tree();
        // A single patch has no later root that could take over a used slot.
        if (tree.patch_count() < 2) continue;
        const BoundingBox3D& box = tree.box_tree.nodes()[0].box;
        const Point3D p{rng.uniform(box.min.x, box.max.x), rng.uniform(box.min.y, box.max.y),
                        rng.uniform(box.min.z, box.max.z)};
        // A search frees every slot it used, so each later root takes one of
        // them again.
        PatchSearch shared(s.grid(), tree, p, 0.0, true);
        const std::optional<Subpatch> r0 = shared.root(0);
        ASSERT_TRUE(r0.has_value());
        shared.search(*r0, rect_of(tree.patch(0)), tree.patch(0).creases);
        for (std::size_t k = 1; k < tree.patch_count(); ++k) {
            const std::size_t before = shared.minima().size();
            const std::optional<Subpatch> r = shared.root(k);
            ASSERT_TRUE(r.has_value());
            shared.search(*r, rect_of(tree.patch(k)), tree.patch(k).creases);

            PatchSearch alone(s.grid(), tree, p, 0.0, true);
            const std::optional<Subpatch> a = alone.root(k);
            ASSERT_TRUE(a.has_value());
            alone.search(*a, rect_of(tree.patch(k)), tree.patch(k).creases);
            // Only the minima added by this patch's search are copied, starting at the size noted
            // before it.
            const std::vector<Point2D> found(shared.minima().begin() + static_cast<std::ptrdiff_t>(before),
                                             shared.minima().end());
            ASSERT_EQ(found.size(), alone.minima().size()) << c.name << " patch " << k;
            for (std::size_t i = 0; i < found.size(); ++i) {
                // Exact equality is intended: both searches do the same arithmetic, so a
                // difference would point to values left over in a reused slot.
                EXPECT_EQ(found[i].x, alone.minima()[i].x) << c.name << " patch " << k;
                EXPECT_EQ(found[i].y, alone.minima()[i].y) << c.name << " patch " << k;
            }
        }
    }
}

}  // namespace
}  // namespace tavrilon
