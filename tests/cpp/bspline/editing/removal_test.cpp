#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bspline/editing/removal.hpp"
#include "curves/bspline/bspline_editing.hpp"
#include "editing_reference_support.hpp"
#include "editing_support.hpp"
#include "param_name.hpp"
#include "reference_insertion.hpp"
#include "reference_removal.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

BSplineCurve3D corner() {
    return *BSplineCurve3D::make(1, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2}, {2, 1, 2}, false);
}

// The bound of removing the corner of a degree-1 curve is the distance of the
// corner from the chord midpoint, sqrt(0.5).
TEST(Removal, CornerBoundIsTheCornerDistance) {
    const BSplineCurve3D c = corner();
    const auto refused = remove_knot(c, 1.0, 1, 0.70);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->second, 0u);
    EXPECT_EQ(refused->first, c);
    const auto accepted = remove_knot(c, 1.0, 1, 0.71);
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->second, 1u);
    EXPECT_EQ(accepted->first.pole_count(), 2u);
    EXPECT_EQ(accepted->first.poles()[1], (Point3D{1, 1, 0}));
    EXPECT_FALSE(remove_knot(c, 1.0, 1, 1e-9)->second);
}

TEST(Removal, ChecksInOrder) {
    const BSplineCurve3D c = catalogue_curve(catalogue()[0], 1);  // clamped cubic, knots 0..4
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> nan_list{nan};
    EXPECT_EQ(remove_knots(c, nan_list, nan).error(), KnotRemovalError::InvalidDeviation);
    EXPECT_EQ(remove_knots(c, {}, -1.0).error(), KnotRemovalError::InvalidDeviation);
    EXPECT_EQ(remove_knots(c, {}, -0.0)->second, 0u);
    const std::vector<double> outside_then_nan{7.0, nan};
    EXPECT_EQ(remove_knots(c, outside_then_nan, 0.0).error(), KnotRemovalError::NonFiniteKnot);
    const std::vector<double> not_knot_then_outside{1.5, 7.0};
    EXPECT_EQ(remove_knots(c, not_knot_then_outside, 0.0).error(), KnotRemovalError::NotAKnot);
    EXPECT_EQ(remove_knot(c, 0.0, 1, 1.0).error(), KnotRemovalError::KnotNotInterior);
    EXPECT_EQ(remove_knot(c, 1.5, 0, 1.0).error(), KnotRemovalError::NotAKnot);
    EXPECT_EQ(remove_knot(c, 1.0, 0, 1.0)->second, 0u);
    // A periodic curve accepts its ends.
    const BSplineCurve3D per = catalogue_curve(catalogue()[7], 1);
    EXPECT_TRUE(remove_knot(per, per.bounds().start, 1, 0.0).has_value());
    EXPECT_TRUE(remove_knot(per, per.bounds().end, 1, 0.0).has_value());
}

class RemovalCatalogue : public ::testing::TestWithParam<CatalogueCase> {};

// A knot inserted and removed again restores the knots and the poles.
TEST_P(RemovalCatalogue, InsertThenRemoveRestores) {
    const BSplineCurve3D c = catalogue_curve(GetParam(), 21);
    const double u = inside_span(c, 1, 0.43);
    const auto once = insert_knot(c, u, 1);
    ASSERT_TRUE(once.has_value());
    const auto back = remove_knot(*once, u, 1, 1e-9);
    ASSERT_TRUE(back.has_value());
    if (c.is_periodic() && once->pole_count() < c.degree() + 1) {
        // Too few poles per period to remove a simple knot.
        EXPECT_EQ(back->second, 0u);
        return;
    }
    EXPECT_EQ(back->second, 1u);
    const BSplineCurve3D& r = back->first;
    ASSERT_EQ(r.pole_count(), c.pole_count());
    EXPECT_EQ(r.knot_vector(), c.knot_vector());
    const double tol = shape_tolerance(c);
    for (std::size_t i = 0; i < c.pole_count(); ++i) {
        EXPECT_LE(distance(r.poles()[i], c.poles()[i]), tol) << i;
        if (c.is_rational()) {
            EXPECT_NEAR((*r.weights())[i], (*c.weights())[i], 1e-12);
        }
    }
    EXPECT_TRUE(same_curve(c, r));
    // Twice inserted, five copies asked for: both go, the third is no knot.
    const auto twice = insert_knot(c, u, 2);
    if (twice) {
        const auto both = remove_knot(*twice, u, 5, 1e-9);
        ASSERT_TRUE(both.has_value());
        EXPECT_EQ(both->second, 2u);
        EXPECT_TRUE(same_curve(c, both->first));
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RemovalCatalogue, ::testing::ValuesIn(editing_catalogue()), ParamName{});

class OpenRationalRemoval : public ::testing::TestWithParam<CatalogueCase> {};

// For open rational rows the poles outside the recomputed range stay exact.
TEST_P(OpenRationalRemoval, KeepsUntouchedPolesExactly) {
    const BSplineCurve3D c = catalogue_curve(GetParam(), 22);
    ASSERT_TRUE(!c.is_periodic() && c.is_rational());
    const double u = inside_span(c, 1, 0.43);
    const BSplineCurve3D once = *insert_knot(c, u, 1);
    const auto back = remove_knot(once, u, 1, 1e-9);
    ASSERT_EQ(back->second, 1u);
    const std::size_t n = c.pole_count();
    std::size_t exact = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (same_bits(back->first.poles()[i], once.poles()[i < n / 2 ? i : i + 1])) ++exact;
    }
    EXPECT_GE(exact + c.degree(), n);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, OpenRationalRemoval,
                         ::testing::ValuesIn(rows_where(editing_catalogue(), open_rational_row)), ParamName{});

class PeriodicSeamRemoval : public ::testing::TestWithParam<CatalogueCase> {};

// The periodic rows whose seam can take one more copy, to be removed again.
bool seam_has_a_copy_to_spare(const CatalogueCase& row) {
    if (!row.periodic) return false;
    const BSplineCurve3D c = catalogue_curve(row, 23);
    return insert_knot(c, c.bounds().start, 1).has_value();
}

// The seam knot sits at both ends of a periodic period; removing it through
// the end of the period is removing it through the start, bit for bit, in
// every layout.
TEST_P(PeriodicSeamRemoval, ThroughEitherEndOfThePeriod) {
    const BSplineCurve3D c = catalogue_curve(GetParam(), 23);
    ASSERT_TRUE(c.is_periodic());
    const Domain d = c.bounds();
    const auto raised = insert_knot(c, d.start, 1);
    ASSERT_TRUE(raised.has_value());
    for (std::uint32_t times : {1u, 5u}) {
        const auto through_start = remove_knot(*raised, d.start, times, 1e-9);
        const auto through_end = remove_knot(*raised, d.end, times, 1e-9);
        ASSERT_TRUE(through_start && through_end);
        EXPECT_EQ(through_end->second, through_start->second);
        EXPECT_GE(through_end->second, 1u);
        EXPECT_EQ(through_end->first, through_start->first);
        EXPECT_TRUE(same_curve(c, through_end->first));
    }
    const KnotVector& kv = raised->knot_vector();
    const std::size_t n = kv.pole_count();
    std::vector<Point3D> grid;
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t j = 0; j < n; ++j) grid.push_back(raised->poles()[j] + Vector3D{0, 0, double(r)});
    }
    std::vector<double> w;
    if (raised->weights()) {
        for (std::size_t r = 0; r < 3; ++r) w.insert(w.end(), raised->weights()->begin(), raised->weights()->end());
    }
    const std::vector<double> start{d.start};
    const std::vector<double> end{d.end};
    const auto a = editing::remove_knots(kv, grid, w, PoleLayout::grid_along_v(3), start, 1e-9);
    const auto b = editing::remove_knots(kv, grid, w, PoleLayout::grid_along_v(3), end, 1e-9);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->edited.knots, b->edited.knots);
    EXPECT_EQ(a->edited.poles.poles, b->edited.poles.poles);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, PeriodicSeamRemoval,
                         ::testing::ValuesIn(rows_where(editing_catalogue(), seam_has_a_copy_to_spare)), ParamName{});

TEST(Removal, RunsOfEqualValues) {
    const BSplineCurve3D c = catalogue_curve(catalogue()[0], 5);  // clamped cubic, knots 0..4
    const BSplineCurve3D two = *insert_knot(c, 2.5, 2);
    const std::vector<double> three{2.5, 2.5, 2.5};
    const auto r = remove_knots(two, three, 1e-9);
    EXPECT_EQ(r->second, 2u);
    // A refused knot between two removable ones: [1, 2.5, 1] removes 2.5 and
    // refuses 1 twice (the shape depends on it).
    const BSplineCurve3D one = *insert_knot(c, 2.5, 1);
    const std::vector<double> mixed{1.0, 2.5, 1.0};
    EXPECT_EQ(remove_knots(one, mixed, 1e-9)->second, 1u);
    // Everything allowed: 1 and 2.5 go, and the second 1 is no knot any more.
    EXPECT_EQ(remove_knots(one, mixed, 1e9)->second, 2u);
}

// A NaN coordinate in an affected pole is never accepted.
TEST(Removal, NaNPolesAreRefused) {
    for (bool rational : {false, true}) {
        std::vector<Point3D> poles{{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}, {4, 1, 0}};
        poles[2].y = std::numeric_limits<double>::quiet_NaN();
        const std::vector<double> w{1, 1, 1, 1, 1};
        const auto c = BSplineCurve3D::make(2, poles, rational ? std::optional(w) : std::nullopt, {0, 1, 2, 3},
                                            {3, 1, 1, 3}, false);
        ASSERT_TRUE(c.has_value());
        for (double max_dev : {0.0, 1.0, 1e300}) {
            const auto r = remove_knot(*c, 1.0, 1, max_dev);
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->second, 0u) << rational << " " << max_dev;
        }
    }
}

// A corner of a degree-1 curve in a 3 x 4 grid edited along either direction
// is refused for all rows together; a straight grid loses its knot.
TEST(RemovalRows, GridDirectionsAgree) {
    const KnotVector kv = *KnotVector::make(1, {0, 1, 2, 3}, {2, 1, 1, 2}, false, 4);
    std::vector<Point3D> straight;
    for (std::size_t iu = 0; iu < 3; ++iu) {
        for (std::size_t iv = 0; iv < 4; ++iv) straight.push_back({double(iv), double(iu), 0.0});
    }
    const std::vector<double> one{1.0};
    const auto v = editing::remove_knots(kv, straight, {}, PoleLayout::grid_along_v(3), one, 1e-12);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->edited.knots.pole_count(), 3u);
    std::vector<Point3D> transposed(12);
    for (std::size_t iu = 0; iu < 3; ++iu) {
        for (std::size_t iv = 0; iv < 4; ++iv) transposed[iv * 3 + iu] = straight[iu * 4 + iv];
    }
    const auto u = editing::remove_knots(kv, transposed, {}, PoleLayout::grid_along_u(3), one, 1e-12);
    ASSERT_TRUE(u.has_value());
    for (std::size_t iu = 0; iu < 3; ++iu) {
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(u->edited.poles.poles[j * 3 + iu], v->edited.poles.poles[iu * 3 + j]);
        }
    }
    straight[1 * 4 + 1].z = 0.5;  // one row gets a corner at knot 1
    EXPECT_FALSE(editing::remove_knots(kv, straight, {}, PoleLayout::grid_along_v(3), one, 1e-3).has_value());
}

// The removal kernel against its straightforward reference, case by case
// and bit for bit: removed counts, knots, poles and weights, and which poles
// keep their source bits, for curves (one row) and three-row grids in both
// layouts.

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
        return ::testing::AssertionFailure()
               << got->second << " copies removed where the reference removes " << want->second;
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
            EXPECT_TRUE(
                same_removal(remove_knot(c, u, t.times, t.deviation), reference_removal(c, copies, t.deviation)));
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
