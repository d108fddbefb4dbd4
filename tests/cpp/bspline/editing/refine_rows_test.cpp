/*
 * Checks window-limited knot refinement in two ways: the window limits against worked numbers, and
 * the refined poles against a refinement of whole rows. The second test runs over the open
 * catalogue curves, with several value lists and pole layouts, and feeds both computations the
 * same merged knots and spans, so a difference can only come from the windowing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "bspline/editing/insertion.hpp"
#include "bspline/editing/refine_rows.hpp"
#include "editing_reference_support.hpp"
#include "editing_support.hpp"
#include "param_name.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

TEST(RefineWindow, CoversTheRecomputedPositionsAndStopsAtTheRowEnd) {
    // Degree 3, 10 poles, 2 values in spans 5 .. 6: new positions 2 .. 11.
    const editing::detail::RefineWindow inner(3, 10, 2, 5, 6);
    // The expected limits fit lo = a - p and hi = min(b + p + r + 1, n + r) for r values in spans
    // a .. b: here 5 - 3 = 2 and min(12, 12) = 12. In the next case the row end 12 cuts off 15,
    // and in the last one 8 stays below the row end 11.
    EXPECT_EQ(inner.lo, 2u);
    EXPECT_EQ(inner.hi, 12u);
    EXPECT_EQ(inner.width(), 10u);
    // Values in the last span: the window reaches the end of the new row.
    const editing::detail::RefineWindow last(3, 10, 2, 9, 9);
    EXPECT_EQ(last.lo, 6u);
    EXPECT_EQ(last.hi, 12u);
    // Values in the first span.
    const editing::detail::RefineWindow first(3, 10, 1, 3, 3);
    EXPECT_EQ(first.lo, 0u);
    EXPECT_EQ(first.hi, 8u);
}

class RefineOpenRows : public ::testing::TestWithParam<CatalogueCase> {};

// The refinement computed on its window only (what a rational curve and a
// cut do) against the same refinement of whole rows: the recomputed
// positions agree bit for bit, for one row and for groups of three.
TEST_P(RefineOpenRows, WindowMatchesWholeRowsBitForBit) {
    const BSplineCurve3D c = sampled_curve(GetParam(), 29);
    const KnotVector& kv = c.knot_vector();
    ASSERT_FALSE(kv.is_periodic());
    const std::size_t p = kv.degree();
    const std::size_t n = kv.pole_count();
    // One value, a doubled value, two values in different spans, and the domain end, which reaches
    // the last span.
    const std::vector<std::vector<double>> lists{{inside_span(c, 0, 0.4)},
                                                 {inside_span(c, 1, 0.5), inside_span(c, 1, 0.5)},
                                                 {inside_span(c, 0, 0.2), inside_span(c, 2, 0.7)},
                                                 {kv.domain().end}};
    std::vector<EditGrid> grids = edit_grids(n, 11);
    // The curve's own poles join the grids as a single row without weights, so a rational curve is
    // refined here as plain points.
    grids.push_back({"curve", std::vector<Point3D>(c.poles().begin(), c.poles().end()), {}, PoleLayout::curve()});
    for (const EditGrid& g : grids) {
        for (const std::vector<double>& values : lists) {
            SCOPED_TRACE("grid " + g.name + " values " + listed(values));
            const auto merge = editing::merged_knots(kv, values);
            if (!merge) continue;  // a multiplicity the degree does not allow
            const std::size_t a = merge->first_span;
            const std::size_t b = merge->last_span;
            const std::size_t r = values.size();
            const std::vector<Point3D> whole = editing::refine<Point3D>(p, kv.flat(), merge->knots, values, a, b,
                                                                        g.poles, g.layout);
            const std::size_t gw = g.layout.group_width();
            const std::size_t outer = g.layout.outer_rows();
            const editing::detail::RefineWindow w(p, n, r, a, b);
            std::vector<Point3D> window(w.width() * gw * outer);
            // The window version gets its input through the callback, which copies t positions of
            // outer row o, starting at old position j, each gw points wide. Old rows are n
            // positions long, hence the stride o * n.
            editing::detail::refine_window<Point3D>(p, kv.flat(), merge->knots, values, a, b, w, gw, outer,
                                                    window.data(),
                                                    [&](std::size_t o, std::size_t j, std::size_t t, Point3D* dst) {
                                                        const Point3D* from = g.poles.data() + (o * n + j) * gw;
                                                        std::copy(from, from + t * gw, dst);
                                                    });
            for (std::size_t o = 0; o < outer; ++o) {
                // Only positions lo + 1 up to b + r - 1 are compared, the ones both versions
                // recompute; the rest of the window is left out. With p = 3, r = 2 and spans 5 ..
                // 6 these are positions 3 to 7 of a window covering 2 to 11.
                for (std::size_t j = w.lo + 1; j < std::min(w.hi, b + r); ++j) {
                    for (std::size_t e = 0; e < gw; ++e) {
                        // The same new position j is found at j - lo in the window, whose rows are
                        // w.width() long, and at j in the whole result, whose rows have n + r
                        // positions.
                        const Point3D& got = window[(o * w.width() + (j - w.lo)) * gw + e];
                        const Point3D& want = whole[(o * (n + r) + j) * gw + e];
                        EXPECT_TRUE(same_bits(got, want)) << "row " << o << " position " << j << " entry " << e;
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RefineOpenRows, ::testing::ValuesIn(rows_where(editing_catalogue(), open_row)),
                         ParamName{});

}  // namespace
}  // namespace tavrilon
