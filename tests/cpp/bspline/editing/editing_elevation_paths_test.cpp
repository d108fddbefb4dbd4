// Degree elevation on its single-row fast path (a compile-time group width
// of one, the sweep work shared by every row) against the general path of
// run-time group width, case by case and bit for bit: a row elevated alone
// (as a curve is), the same row among parallel rows, and the same row as
// one entry of groups of three must come out identical; so must a curve's
// elevation written straight into its block.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bspline/editing/elevation.hpp"
#include "curves/bspline/bspline_editing.hpp"
#include "editing_reference_support.hpp"
#include "editing_support.hpp"
#include "param_name.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// Row r of an edit result in `layout` (rows rows of `count` positions).
editing::EditResult row_of(const editing::EditResult& r, PoleLayout layout, std::size_t row) {
    const std::size_t g = layout.group_width();
    const std::size_t count = r.poles.poles.size() / layout.rows;
    CartesianPoles out;
    if (r.poles.weights) out.weights.emplace();
    for (std::size_t j = 0; j < count; ++j) {
        const std::size_t at = ((row / g) * count + j) * g + row % g;
        out.poles.push_back(r.poles.poles[at]);
        if (r.poles.weights) out.weights->push_back((*r.poles.weights)[at]);
    }
    return {r.knots, std::move(out)};
}

// Row r of a grid's input, as the poles and weights of one row.
struct OneRow {
    std::vector<Point3D> poles;
    std::vector<double> weights;
};
OneRow input_row(const EditGrid& g, std::size_t row) {
    const editing::EditResult all{KnotVector::bezier(1, 0, 1),
                                  {g.poles, g.weights.empty() ? std::nullopt : std::optional(g.weights)}};
    const editing::EditResult r = row_of(all, g.layout, row);
    return {r.poles.poles, r.poles.weights ? *r.poles.weights : std::vector<double>{}};
}

std::vector<std::size_t> amounts(const KnotVector& kv) {
    std::vector<std::size_t> out;
    for (std::size_t t : {1, 2, 4}) {
        if (kv.degree() + t <= MAX_BSPLINE_DEGREE) out.push_back(t);
    }
    return out;
}

class ElevationPaths : public ::testing::TestWithParam<CatalogueCase> {};

// Every row of a three-row grid, in either layout, against the row elevated
// alone.
TEST_P(ElevationPaths, GridRowsMatchSingleRowsBitForBit) {
    const BSplineCurve3D c = sampled_curve(GetParam(), 31);
    const KnotVector& kv = c.knot_vector();
    for (const EditGrid& g : edit_grids(kv.pole_count(), 77)) {
        for (std::size_t t : amounts(kv)) {
            const auto all = editing::edit(editing::Elevation{t}, kv, g.poles, g.weights, g.layout);
            ASSERT_TRUE(all.has_value());
            for (std::size_t row = 0; row < 3; ++row) {
                SCOPED_TRACE("grid " + g.name + " elevation by " + std::to_string(t) + ", row " + std::to_string(row));
                const OneRow one = input_row(g, row);
                const auto alone = editing::edit(editing::Elevation{t}, kv, one.poles, one.weights, PoleLayout::curve());
                ASSERT_TRUE(alone.has_value());
                EXPECT_TRUE(same_bits(row_of(*all, g.layout, row), *alone));
            }
        }
    }
}

// A curve's elevation, written straight into the block it keeps, against the
// row kernel: knots, poles and weights bit for bit.
TEST_P(ElevationPaths, CurveMatchesTheRowKernelBitForBit) {
    const BSplineCurve3D c = sampled_curve(GetParam(), 31);
    const KnotVector& kv = c.knot_vector();
    for (std::size_t t : amounts(kv)) {
        SCOPED_TRACE("elevation by " + std::to_string(t));
        const auto curve = elevate_degree(c, t);
        const auto row =
            editing::edit(editing::Elevation{t}, kv, c.poles(), editing::weight_span(c.weights()), PoleLayout::curve());
        ASSERT_TRUE(curve.has_value());
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(curve->is_periodic(), c.is_periodic());
        EXPECT_TRUE(same_bits(parts_of(*curve), *row));
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ElevationPaths, ::testing::ValuesIn(editing_catalogue()), ParamName{});

}  // namespace
}  // namespace tavrilon
