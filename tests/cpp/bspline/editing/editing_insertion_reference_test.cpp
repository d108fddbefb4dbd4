// The insertion kernel against its straightforward reference, case by case
// and bit for bit: a curve takes the single-row fast paths (the unrolled
// single-row refinement, the direct window of an open rational row), a
// three-row grid the general paths; both must give exactly what whole rows
// refined by A5.4 give, periodic directions included.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bspline/editing/insertion.hpp"
#include "curves/bspline/bspline_editing.hpp"
#include "editing_reference_support.hpp"
#include "editing_support.hpp"
#include "param_name.hpp"
#include "reference_insertion.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// The knots to insert in one call, where a value listed twice is inserted twice, and the name that
// a failure trace shows.
struct ValueList {
    std::string name;
    std::vector<double> values;
};

// Lists inside spans, repeated values, the domain ends and a break.
std::vector<ValueList> insertion_lists(const BSplineCurve3D& c) {
    const std::vector<double> br = c.knot_vector().breaks();
    // With breaks 0 to 8 this is br[4] = 4. A curve of one span has only two breaks, and then it
    // is the domain end.
    const double mid = br[br.size() / 2];
    std::vector<ValueList> lists{
        {"inside_span_0", {inside_span(c, 0, 0.37)}},
        {"twice_inside_span_1", {inside_span(c, 1, 0.5), inside_span(c, 1, 0.5)}},
        {"four_spans",
         {inside_span(c, 0, 0.2), inside_span(c, 0, 0.7), inside_span(c, 2, 0.5), inside_span(c, 5, 0.25)}},
        {"domain_start", {br.front()}},
        {"domain_end", {br.back()}},
        {"both_ends", {br.front(), br.front(), br.back()}},
        {"middle_break", {mid}},
        {"middle_break_twice_and_span_3", {mid, mid, inside_span(c, 3, 0.9)}},
    };
    // The lists are not all written in ascending order: with breaks 0 to 8 the last one reads 4,
    // 4, 3.9 and becomes 3.9, 4, 4.
    for (ValueList& l : lists) std::sort(l.values.begin(), l.values.end());
    return lists;
}

class InsertionReference : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(InsertionReference, CurveRefinementMatchesBitForBit) {
    const BSplineCurve3D c = sampled_curve(GetParam(), 31);
    const auto weights = editing::weight_span(c.weights());
    for (const ValueList& l : insertion_lists(c)) {
        SCOPED_TRACE("refine_knots " + l.name + " " + listed(l.values));
        // The test does not say which lists are accepted. If one side refuses a list, the other
        // must refuse it with the same error.
        EXPECT_TRUE(same_outcome(refine_knots(c, l.values),
                                 reference::insert(c.knot_vector(), c.poles(), weights, PoleLayout::curve(), l.values)));
    }
    const std::vector<double> br = c.knot_vector().breaks();
    const ValueList points[] = {{"inside_span_2", {inside_span(c, 2, 0.3)}},
                                {"middle_break", {br[br.size() / 2]}},
                                {"domain_start", {br.front()}}};
    for (const ValueList& at : points) {
        for (std::uint32_t times : {1u, 2u, 3u, 30u}) {
            SCOPED_TRACE("insert_knot " + at.name + " " + listed(at.values) + " times " + std::to_string(times));
            // The reference takes one copy of the value per insertion, up to 26: times 3 gives
            // three copies, times 30 gives 26, while insert_knot is still asked for 30. An
            // insert_knot that added all 30 knots would fail, either on the knot count or because
            // the reference refuses.
            const std::vector<double> copies(std::min(times, 26u), at.values.front());
            EXPECT_TRUE(same_outcome(insert_knot(c, at.values.front(), times),
                                     reference::insert(c.knot_vector(), c.poles(), weights, PoleLayout::curve(),
                                                       copies)));
        }
    }
}

TEST_P(InsertionReference, GridRefinementMatchesBitForBit) {
    const BSplineCurve3D c = sampled_curve(GetParam(), 31);
    const KnotVector& kv = c.knot_vector();
    // The repeated value makes a double knot inside one span, and the third value adds a single
    // knot elsewhere.
    std::vector<double> values{inside_span(c, 0, 0.3), inside_span(c, 0, 0.3), inside_span(c, 2, 0.6)};
    std::sort(values.begin(), values.end());
    for (const EditGrid& g : edit_grids(kv.pole_count(), 77)) {
        SCOPED_TRACE("grid " + g.name + " insertion " + listed(values));
        // The kernel is called directly, since a curve has just one row of poles. Both sides get
        // the same layout, so a pole written to the wrong row or group shows up as a difference at
        // its index.
        EXPECT_TRUE(same_outcome(editing::edit(editing::Insertion{values}, kv, g.poles, g.weights, g.layout),
                                 reference::insert(kv, g.poles, g.weights, g.layout, values)));
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, InsertionReference, ::testing::ValuesIn(editing_catalogue()), ParamName{});

}  // namespace
}  // namespace tavrilon
