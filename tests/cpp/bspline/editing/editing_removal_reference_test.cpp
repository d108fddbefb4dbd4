// The removal kernel against its straightforward reference, case by case
// and bit for bit: removed counts, knots, poles and weights, and which poles
// keep their source bits, for curves (one row) and three-row grids in both
// layouts.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "curves/bspline/bspline_editing.hpp"
#include "editing_reference_support.hpp"
#include "editing_support.hpp"
#include "param_name.hpp"
#include "reference_insertion.hpp"
#include "reference_removal.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

std::vector<double> interior_knots(const KnotVector& kv) {
    std::vector<double> out;
    const Domain d = kv.domain();
    for (double k : kv.knots()) {
        if (kv.is_periodic() ? (d.start <= k && k <= d.end) : (d.start < k && k < d.end)) out.push_back(k);
    }
    return out;
}

// What the curve operations give, computed by the reference: the edited
// curve's parts and the count removed (the curve itself when none goes).
std::expected<std::pair<editing::EditResult, std::uint64_t>, KnotRemovalError> reference_removal(
    const BSplineCurve3D& c, std::span<const double> values, double max_deviation) {
    if (auto e = reference::removal_refused(c.knot_vector(), values, max_deviation)) return std::unexpected(*e);
    auto r = reference::remove(c.knot_vector(), c.poles(), editing::weight_span(c.weights()), PoleLayout::curve(),
                               values, max_deviation);
    if (!r) return std::pair(parts_of(c), std::uint64_t{0});
    return std::pair(std::move(r->edited), std::uint64_t{r->count});
}

template <class Count>
::testing::AssertionResult same_removal(
    const std::expected<std::pair<BSplineCurve3D, Count>, KnotRemovalError>& got,
    const std::expected<std::pair<editing::EditResult, std::uint64_t>, KnotRemovalError>& want) {
    if (got.has_value() != want.has_value() || !got) {
        if (!got && !want && got.error() == want.error()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "refusals differ";
    }
    if (got->second != want->second) {
        return ::testing::AssertionFailure() << got->second << " copies removed where the reference removes "
                                             << want->second;
    }
    return same_bits(parts_of(got->first), want->first);
}

class RemovalReference : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(RemovalReference, CurveRemovalsMatchBitForBit) {
    const BSplineCurve3D c = sampled_curve(GetParam(), 31);
    const std::vector<double> knots = interior_knots(c.knot_vector());
    const auto p = static_cast<std::uint32_t>(c.degree());
    struct Try {
        std::uint32_t times;
        double deviation;
    };
    // Anything goes; up to p copies within a small bound; two copies within a
    // moderate one; nothing that moves the shape at all.
    const Try tries[] = {{1, 1e9}, {p, 1e-3}, {2, 0.5}, {1, 0.0}};
    for (double u : knots) {
        for (const Try& t : tries) {
            SCOPED_TRACE("remove_knot " + listed(std::vector<double>{u}) + " times " + std::to_string(t.times) +
                         " within " + std::to_string(t.deviation));
            const std::vector<double> copies(std::min(t.times, 26u), u);
            EXPECT_TRUE(same_removal(remove_knot(c, u, t.times, t.deviation),
                                     reference_removal(c, copies, t.deviation)));
        }
    }
    for (double deviation : {1.0, 1e9}) {
        SCOPED_TRACE("remove_knots " + listed(knots) + " within " + std::to_string(deviation));
        EXPECT_TRUE(same_removal(remove_knots(c, knots, deviation), reference_removal(c, knots, deviation)));
    }
}

// A knot just inserted twice (once at degree 1) comes out again within a
// tight bound.
TEST_P(RemovalReference, InsertedKnotRemovalMatchesBitForBit) {
    const BSplineCurve3D c = sampled_curve(GetParam(), 31);
    const double v = inside_span(c, 1, 0.43);
    const auto copies = static_cast<std::uint32_t>(std::min<std::size_t>(2, c.degree()));
    const auto inserted = insert_knot(c, v, copies);
    ASSERT_TRUE(inserted.has_value());
    for (std::uint32_t times : {copies, 1u}) {
        SCOPED_TRACE("remove_knot " + listed(std::vector<double>{v}) + " times " + std::to_string(times) +
                     " after inserting it " + std::to_string(copies) + " times");
        const std::vector<double> values(times, v);
        EXPECT_TRUE(same_removal(remove_knot(*inserted, v, times, 1e-9), reference_removal(*inserted, values, 1e-9)));
    }
}

TEST_P(RemovalReference, GridRemovalsMatchBitForBit) {
    const BSplineCurve3D c = sampled_curve(GetParam(), 31);
    const KnotVector& kv = c.knot_vector();
    const std::vector<double> knots = interior_knots(kv);
    for (const EditGrid& g : edit_grids(kv.pole_count(), 77)) {
        for (double deviation : {1e9, 0.3}) {
            SCOPED_TRACE("grid " + g.name + " remove_knots " + listed(knots) + " within " + std::to_string(deviation));
            const auto got = editing::remove_knots(kv, g.poles, g.weights, g.layout, knots, deviation);
            const auto want = reference::remove(kv, g.poles, g.weights, g.layout, knots, deviation);
            ASSERT_EQ(got.has_value(), want.has_value());
            if (!got) continue;
            EXPECT_EQ(got->count, want->count);
            EXPECT_TRUE(same_bits(got->edited, want->edited));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RemovalReference, ::testing::ValuesIn(editing_catalogue()), ParamName{});

}  // namespace
}  // namespace tavrilon
