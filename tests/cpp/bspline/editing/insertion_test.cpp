/*
 * Tests knot insertion in three ways: by comparing the edited curve with the one before it, by
 * hand-worked knots, counts and errors, and by comparing results bit for bit with other
 * computations. Single curves go through refine_knots, which takes a sorted list, or insert_knot,
 * which takes one value and a count. Grids go through editing::edit with a PoleLayout that says
 * which direction the knot vector belongs to. The parameterised suites build their curves from the
 * rows of a shared catalogue, so a refusal can be a correct outcome for some rows, and several
 * tests must allow for it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "allocation_count.hpp"
#include "bspline/editing/insertion.hpp"
#include "bspline/extended_knots.hpp"
#include "curves/bspline/bspline_editing.hpp"
#include "editing_reference_support.hpp"
#include "editing_support.hpp"
#include "param_name.hpp"
#include "reference_insertion.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

class InsertionShape : public ::testing::TestWithParam<CatalogueCase> {};

// Every kind of insertion keeps the shape; the pole count grows by the number
// of values and the periodic flag and weights stay.
TEST_P(InsertionShape, KeepsTheShape) {
    const BSplineCurve3D c = catalogue_curve(GetParam(), 11);
    const std::vector<double> br = c.knot_vector().breaks();
    std::vector<std::vector<double>> lists{
        {inside_span(c, 0, 0.37)},
        {inside_span(c, 1, 0.5), inside_span(c, 1, 0.5)},
        {inside_span(c, 0, 0.2), inside_span(c, 0, 0.7), inside_span(c, 2, 0.5), inside_span(c, 5, 0.25)},
        {br.front()},
        {br.back()},
        {br[br.size() / 2]},
    };
    for (std::vector<double> list : lists) {
        // The loop works on a copy of each list and sorts it first, because refine_knots refuses
        // values out of order with KnotsNotSorted, which is not the one refusal accepted below.
        std::sort(list.begin(), list.end());
        const auto r = refine_knots(c, list);
        if (!r) {
            // Only an end or a knot already at its limit may refuse.
            EXPECT_EQ(r.error(), KnotInsertionError::MultiplicityOverflow);
            continue;
        }
        // One pole per value also holds at a periodic seam: a seam value adds a flat knot at both
        // ends, but the first multiplicity, which is subtracted from the flat count to give the
        // poles, rises by one too.
        EXPECT_EQ(r->pole_count(), c.pole_count() + list.size());
        EXPECT_EQ(r->is_periodic(), c.is_periodic());
        EXPECT_EQ(r->is_rational(), c.is_rational());
        EXPECT_EQ(r->bounds(), c.bounds());
        // A new knot vector: its distinct knots are worked out when asked.
        EXPECT_TRUE(allocates([&] { (void)r->knot_vector().knots(); }));
        EXPECT_TRUE(same_curve(c, *r)) << list.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, InsertionShape, ::testing::ValuesIn(editing_catalogue()), ParamName{});

class OpenRationalInsertion : public ::testing::TestWithParam<CatalogueCase> {};

// Open rational insertion returns untouched poles and weights bit for bit.
TEST_P(OpenRationalInsertion, KeepsUntouchedPolesExactly) {
    const BSplineCurve3D c = catalogue_curve(GetParam(), 12);
    // Both conditions are needed further down: the weights are dereferenced without a check, and
    // counting equal poles inwards from both ends assumes that the poles do not wrap around.
    ASSERT_TRUE(!c.is_periodic() && c.is_rational());
    const double u = inside_span(c, 1, 0.41);
    const auto r = insert_knot(c, u, 1);
    ASSERT_TRUE(r.has_value());
    std::size_t same_front = 0;
    // The scan stops at the old pole count, the smaller of the two, so that an index is valid in
    // both curves. A position counts only if its pole and its weight both match.
    while (same_front < c.pole_count() && same_bits(r->poles()[same_front], c.poles()[same_front]) &&
           same_bits((*r->weights())[same_front], (*c.weights())[same_front]))
        ++same_front;
    std::size_t same_back = 0;
    // Counted from the back, each curve is indexed from its own last pole, since the result is one
    // pole longer and everything behind the inserted knot has moved up by one.
    while (same_back < c.pole_count() &&
           same_bits(r->poles()[r->pole_count() - 1 - same_back], c.poles()[c.pole_count() - 1 - same_back]) &&
           same_bits((*r->weights())[r->pole_count() - 1 - same_back], (*c.weights())[c.pole_count() - 1 - same_back]))
        ++same_back;
    // Only the p recomputed positions may differ.
    EXPECT_GE(same_front + same_back + c.degree(), r->pole_count());
}

// The filter has to agree with the assertion at the start of the test: a periodic or polynomial
// row that got through would fail there instead of being skipped.
INSTANTIATE_TEST_SUITE_P(Catalogue, OpenRationalInsertion,
                         ::testing::ValuesIn(rows_where(editing_catalogue(), open_rational_row)), ParamName{});

TEST(Insertion, ChecksInOrder) {
    const BSplineCurve3D c = catalogue_curve(catalogue()[0], 1);  // clamped cubic on [0, 4]
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each list breaks the rule under test and, where it can, a later one as well, so the error
    // shows which check runs first. This one has a NaN and also descends from 3 to 1; the next
    // descends and also leaves [0, 4] with its 5.
    const std::vector<double> nan_and_disorder{3, nan, 1};
    EXPECT_EQ(refine_knots(c, nan_and_disorder).error(), KnotInsertionError::NonFiniteKnot);
    const std::vector<double> disorder_out{5, 1};
    EXPECT_EQ(refine_knots(c, disorder_out).error(), KnotInsertionError::KnotsNotSorted);
    const std::vector<double> out{-0.5, 1};
    EXPECT_EQ(refine_knots(c, out).error(), KnotInsertionError::KnotOutOfBounds);
    // The clamped end already has its full p + 1 = 4 copies, so even one more is refused.
    EXPECT_EQ(insert_knot(c, 4.0, 1).error(), KnotInsertionError::MultiplicityOverflow);
    // An interior knot may reach multiplicity p = 3. The knot at 2 is there once, so three more
    // would make 4 and are refused, while two more make exactly 3 and pass.
    EXPECT_EQ(insert_knot(c, 2.0, 3).error(), KnotInsertionError::MultiplicityOverflow);
    EXPECT_TRUE(insert_knot(c, 2.0, 2).has_value());
    EXPECT_EQ(insert_knot(c, 1.5, 40).error(), KnotInsertionError::MultiplicityOverflow);
    // A count of zero returns the curve unchanged before the value is looked at, so not even NaN
    // is refused.
    EXPECT_EQ(insert_knot(c, nan, 0).value(), c);
}

// The worked example: degree 5, flat knots 0, 1, 2, period 2, value 0.5.
TEST(PeriodicInsertion, FewKnotsHighDegree) {
    // Three flat knots less a first multiplicity of 1 leave two poles, while a span of degree 5
    // needs six, so each pole serves three times in every span. After the insertion there are four
    // flat knots and so three poles.
    const auto c = BSplineCurve3D::make(5, {{0, 0, 0}, {1, 2, 0}}, {0, 1, 2}, {1, 1, 1}, true);
    ASSERT_TRUE(c.has_value());
    const auto r = insert_knot(*c, 0.5, 1);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(std::vector<double>(r->flat_knots().begin(), r->flat_knots().end()), (std::vector<double>{0, 0.5, 1, 2}));
    EXPECT_EQ(r->pole_count(), 3u);
    EXPECT_TRUE(same_curve(*c, *r));
}

TEST(PeriodicInsertion, SeamValuesRaiseBothEnds) {
    const BSplineCurve3D c = catalogue_curve(editing_catalogue()[7], 3);  // periodic cubic, m0 = 1
    ASSERT_TRUE(c.is_periodic());
    const Domain d = c.bounds();
    // The start and the end are the same point of a periodic curve, so both values count towards
    // one seam: its multiplicity goes from 1 to 1 + 2 = 3 at both ends. That is just allowed, as
    // the limit at a seam is p, not the p + 1 of a clamped end.
    const std::vector<double> list{d.start, 2.5, d.end};
    const auto r = refine_knots(c, list);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->knot_vector().first_multiplicity(), 3u);
    EXPECT_EQ(r->multiplicities().back(), 3u);
    EXPECT_EQ(r->pole_count(), c.pole_count() + 3);
    EXPECT_TRUE(same_curve(c, *r));
    // Three more copies would bring the seam to 4, one above the degree.
    const std::vector<double> too_many{d.start, d.start, d.start};
    EXPECT_EQ(refine_knots(c, too_many).error(), KnotInsertionError::MultiplicityOverflow);
}

// Knots moved by whole periods keep their order and are never NaN, also
// where an infinite period meets an infinite end.
TEST(PeriodicExtension, ShiftedKnotsAreOrderedAndNeverNaN) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(shifted_by_periods(0.25, 0, 2.0), 0.25);
    EXPECT_EQ(shifted_by_periods(0.25, -3, 2.0), -5.75);
    EXPECT_EQ(shifted_by_periods(1e308, 1, 1e308), inf);  // overflow
    EXPECT_EQ(shifted_by_periods(4.5, 0, inf), 4.5);      // not 0·∞
    EXPECT_EQ(shifted_by_periods(4.5, 2, inf), inf);
    EXPECT_EQ(shifted_by_periods(-inf, 0, inf), -inf);
    // With an infinite period the sign of the shift decides the result, whatever the knot was. The
    // copy one period later therefore lies at or above the original, and the order survives.
    EXPECT_EQ(shifted_by_periods(-inf, 1, inf), inf);     // not -∞ + ∞
    EXPECT_EQ(shifted_by_periods(inf, -1, inf), -inf);
}

// A periodic direction with an infinite end has an infinite period, and
// every span reaches knots at infinity: its shape is NaN. Insertion and
// elevation give the edited knot structure with NaN poles and weights.
TEST(PeriodicInsertion, InfinitePeriodKeepsTheStructure) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const bool rational : {false, true}) {
        const std::vector<Point3D> poles{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
        const std::vector<double> w{1, 2, 1, 2, 1};
        // The flat knots are 0, 0, 4.5, 5.5, 5.5 and two infinities: seven, less the first
        // multiplicity of 2, gives the five poles supplied.
        const auto c = BSplineCurve3D::make(2, poles, rational ? std::optional(w) : std::nullopt, {0.0, 4.5, 5.5, inf},
                                            {2, 1, 2, 2}, true);
        ASSERT_TRUE(c.has_value());
        const auto r = refine_knots(*c, std::vector<double>{1.0, 5.0, 9.0});
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(std::vector<double>(r->knots().begin(), r->knots().end()),
                  (std::vector<double>{0.0, 1.0, 4.5, 5.0, 5.5, 9.0, inf}));
        EXPECT_EQ(std::vector<std::uint32_t>(r->multiplicities().begin(), r->multiplicities().end()),
                  (std::vector<std::uint32_t>{2, 1, 1, 1, 2, 1, 2}));
        EXPECT_EQ(r->pole_count(), 8u);
        for (const Point3D& q : r->poles()) EXPECT_TRUE(std::isnan(q.x));
        EXPECT_EQ(r->weights().has_value(), rational);
        const auto e = elevate_degree(*c, 2);
        ASSERT_TRUE(e.has_value());
        // Raising the degree by 2 raises each multiplicity by 2. The flat count becomes 4 + 3 + 4
        // + 4 = 15, and less the first multiplicity of 4 that leaves 11 poles.
        EXPECT_EQ(std::vector<std::uint32_t>(e->multiplicities().begin(), e->multiplicities().end()),
                  (std::vector<std::uint32_t>{4, 3, 4, 4}));
        EXPECT_EQ(e->pole_count(), 11u);
        for (const Point3D& q : e->poles()) EXPECT_TRUE(std::isnan(q.y));
    }
}

// A 3 x 4 grid edited along either direction in one call equals the row by
// row curve edits.
TEST(InsertionRows, GridEqualsRowByRow) {
    const std::size_t nu = 3;
    const std::size_t nv = 4;
    Random rng(7);
    std::vector<Point3D> grid;
    std::vector<double> w;
    for (std::size_t i = 0; i < nu * nv; ++i) {
        grid.push_back(rng.point(3.0));
        w.push_back(rng.uniform(0.5, 2.0));
    }
    for (bool periodic : {false, true}) {
        for (bool rational : {false, true}) {
            // Along v: each of the nu rows is a curve of nv poles.
            const KnotVector kv = periodic ? *KnotVector::make(2, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, true, 4)
                                           : *KnotVector::make(2, {0, 1, 2}, {3, 1, 3}, false, 4);
            const std::vector<double> values{0.5, 1.25, 1.25};
            const editing::Insertion ins{values};
            const auto whole = editing::edit(ins, kv, grid,
                                             rational ? std::span<const double>(w) : std::span<const double>(),
                                             PoleLayout::grid_along_v(nu));
            ASSERT_TRUE(whole.has_value());
            const std::size_t nv2 = whole->knots.pole_count();
            for (std::size_t iu = 0; iu < nu; ++iu) {
                const std::vector<Point3D> row(grid.begin() + iu * nv, grid.begin() + (iu + 1) * nv);
                const std::vector<double> roww(w.begin() + iu * nv, w.begin() + (iu + 1) * nv);
                const auto one = editing::edit(ins, kv, row,
                                               rational ? std::span<const double>(roww) : std::span<const double>(),
                                               PoleLayout::curve());
                ASSERT_TRUE(one.has_value());
                for (std::size_t j = 0; j < nv2; ++j) {
                    EXPECT_TRUE(same_bits(whole->poles.poles[iu * nv2 + j], one->poles.poles[j]));
                    if (rational) {
                        EXPECT_TRUE(same_bits((*whole->poles.weights)[iu * nv2 + j], (*one->poles.weights)[j]));
                    }
                }
            }
            // Along u: the transposed grid (4 x 3), whose u direction carries kv.
            std::vector<Point3D> t(nu * nv);
            std::vector<double> tw(nu * nv);
            for (std::size_t iu = 0; iu < nu; ++iu) {
                for (std::size_t iv = 0; iv < nv; ++iv) {
                    // Swapping the two indices makes the edited direction the outer one, so
                    // neighbouring poles in memory now belong to different rows.
                    t[iv * nu + iu] = grid[iu * nv + iv];
                    tw[iv * nu + iu] = w[iu * nv + iv];
                }
            }
            const auto along_u = editing::edit(ins, kv, t,
                                               rational ? std::span<const double>(tw) : std::span<const double>(),
                                               PoleLayout::grid_along_u(nu));
            ASSERT_TRUE(along_u.has_value());
            for (std::size_t j = 0; j < nv2; ++j) {
                for (std::size_t iu = 0; iu < nu; ++iu) {
                    // The same pole has a different index in each result: for row 2 and new pole 5
                    // it is 5 * 3 + 2 = 17 here and 2 * 7 + 5 = 19 in the grid edited along v.
                    EXPECT_TRUE(same_bits(along_u->poles.poles[j * nu + iu], whole->poles.poles[iu * nv2 + j]))
                        << periodic << rational << " " << j << " " << iu;
                    if (rational) {
                        EXPECT_TRUE(
                            same_bits((*along_u->poles.weights)[j * nu + iu], (*whole->poles.weights)[iu * nv2 + j]));
                    }
                }
            }
        }
    }
}

// The insertion kernel against its straightforward reference, case by case
// and bit for bit: a curve takes the single-row fast paths (the unrolled
// single-row refinement, the direct window of an open rational row), a
// three-row grid the general paths; both must give exactly what whole rows
// refined by A5.4 give, periodic directions included.

struct ValueList {
    std::string name;
    std::vector<double> values;
};

// Lists inside spans, repeated values, the domain ends and a break.
std::vector<ValueList> insertion_lists(const BSplineCurve3D& c) {
    const std::vector<double> br = c.knot_vector().breaks();
    // With only two breaks this picks the second, the domain end, so the middle cases then repeat
    // an end case.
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
    // Unsorted values would be refused by kernel and reference alike, and the case would pass
    // without comparing a single pole.
    for (ValueList& l : lists) std::sort(l.values.begin(), l.values.end());
    return lists;
}

class InsertionReference : public ::testing::TestWithParam<CatalogueCase> {};

// The reference refines the whole row, or for a periodic curve a stretch unrolled over several
// periods from which one period is read back. Since the match is exact, reordering the arithmetic
// in the kernel can fail here even if the curve stays within rounding.
TEST_P(InsertionReference, CurveRefinementMatchesBitForBit) {
    const BSplineCurve3D c = sampled_curve(GetParam(), 31);
    const auto weights = editing::weight_span(c.weights());
    for (const ValueList& l : insertion_lists(c)) {
        SCOPED_TRACE("refine_knots " + l.name + " " + listed(l.values));
        EXPECT_TRUE(same_outcome(refine_knots(c, l.values), reference::insert(c.knot_vector(), c.poles(), weights,
                                                                              PoleLayout::curve(), l.values)));
    }
    const std::vector<double> br = c.knot_vector().breaks();
    const ValueList points[] = {{"inside_span_2", {inside_span(c, 2, 0.3)}},
                                {"middle_break", {br[br.size() / 2]}},
                                {"domain_start", {br.front()}}};
    for (const ValueList& at : points) {
        for (std::uint32_t times : {1u, 2u, 3u, 30u}) {
            SCOPED_TRACE("insert_knot " + at.name + " " + listed(at.values) + " times " + std::to_string(times));
            // The reference takes a list in place of a count, and 30 is cut to 26 copies. Both are
            // refused alike only while the degree is at most 25; above that, 26 copies inside a
            // span could fit and the outcomes would differ.
            const std::vector<double> copies(std::min(times, 26u), at.values.front());
            EXPECT_TRUE(
                same_outcome(insert_knot(c, at.values.front(), times),
                             reference::insert(c.knot_vector(), c.poles(), weights, PoleLayout::curve(), copies)));
        }
    }
}

TEST_P(InsertionReference, GridRefinementMatchesBitForBit) {
    const BSplineCurve3D c = sampled_curve(GetParam(), 31);
    const KnotVector& kv = c.knot_vector();
    std::vector<double> values{inside_span(c, 0, 0.3), inside_span(c, 0, 0.3), inside_span(c, 2, 0.6)};
    std::sort(values.begin(), values.end());
    // The grids are built with the pole count of kv along the edited direction, so the curve
    // supplies only its knots here and its own poles play no part.
    for (const EditGrid& g : edit_grids(kv.pole_count(), 77)) {
        SCOPED_TRACE("grid " + g.name + " insertion " + listed(values));
        EXPECT_TRUE(same_outcome(editing::edit(editing::Insertion{values}, kv, g.poles, g.weights, g.layout),
                                 reference::insert(kv, g.poles, g.weights, g.layout, values)));
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, InsertionReference, ::testing::ValuesIn(editing_catalogue()), ParamName{});

}  // namespace
}  // namespace tavrilon
