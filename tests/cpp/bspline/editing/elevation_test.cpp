/*
 * Checks degree elevation of B-splines from its parts up to whole curves and pole grids. The first
 * tests pin down the knot plans and the matrix that turns Bezier poles of one degree into those of
 * a higher one, against values worked out by hand. The next elevate curves and require the same
 * shape within a tolerance, with clamped end poles kept to the bit. The last ones compare routes
 * through the code bit for bit: a row alone, the same row inside a grid, and a curve elevated
 * directly. Those comparisons need one storage rule for rows, which row_of and input_row apply to
 * results and inputs alike.
 */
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

std::vector<double> flat_of(const KnotVector& k) { return std::vector<double>(k.flat().begin(), k.flat().end()); }

TEST(ElevationPlan, ClampedCubic) {
    // Raising the degree by one adds one copy of each distinct knot, so that the continuity at the
    // breaks stays as it was: multiplicities 4, 1, 2, 4 become 5, 2, 3, 5. That makes 15 flat
    // knots, and at degree 4 this leaves 15 - 4 - 1 = 10 poles.
    const std::vector<double> k{0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3};
    const auto plan = editing::clamped_plan(k, 3, 1);
    EXPECT_EQ(flat_of(plan.knots), (std::vector<double>{0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3}));
    EXPECT_EQ(plan.knots.pole_count(), 10u);
    EXPECT_EQ(plan.kept_front, 1u);
    EXPECT_EQ(plan.kept_back, 1u);
}

TEST(ElevationPlan, UnclampedAndRepeatedStarts) {
    // At degree 2 the domain starts at k[2] = 1, after two smaller knots. The plan drops those and
    // clamps the start with 3 + 1 copies of 1. The first source pole is not the curve's start
    // point here, so no front pole can be kept.
    const std::vector<double> k{-1, 0, 1, 2, 3, 3, 3};
    const auto plan = editing::clamped_plan(k, 2, 1);
    EXPECT_EQ(flat_of(plan.knots), (std::vector<double>{1, 1, 1, 1, 2, 2, 3, 3, 3, 3}));
    EXPECT_EQ(plan.kept_front, 0u);
    EXPECT_EQ(plan.kept_back, 1u);
    // One smaller knot in front does not matter: k2[1] to k2[3] are all 0, which already puts the
    // first pole on the curve at the domain start, so it is kept.
    const std::vector<double> k2{-1, 0, 0, 0, 1, 1, 1, 1};
    const auto plan2 = editing::clamped_plan(k2, 3, 1);
    EXPECT_EQ(plan2.kept_front, 1u);
    EXPECT_EQ(flat_of(plan2.knots), (std::vector<double>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
}

TEST(ElevationPlan, PeriodicStretches) {
    // The start knot is single, fewer than the degree 2, so the unrolled stretch begins one span
    // early. Its flat knots have their domain from index 2, value -1, to index 6, value 3, and
    // that stretch is elevated as a clamped curve with four copies at each end.
    const KnotVector kv = *KnotVector::make(2, {0, 1, 2, 3}, {1, 1, 1, 1}, true, 3);
    const auto plan = editing::periodic_plan(kv, 1);
    ASSERT_TRUE(plan.unrolled.has_value());
    const editing::Unrolled& u = *plan.unrolled;
    EXPECT_EQ(u.flat, (std::vector<double>{-3, -2, -1, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(u.first_pole, -1);
    EXPECT_EQ(u.pole_count, 6u);
    EXPECT_EQ(u.offset, 2u);
    EXPECT_EQ(flat_of(u.elevated), (std::vector<double>{-1, -1, -1, -1, 0, 0, 1, 1, 2, 2, 3, 3, 3, 3}));
    EXPECT_EQ(u.elevated.pole_count(), 10u);
    EXPECT_EQ(flat_of(plan.knots), (std::vector<double>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_TRUE(plan.knots.is_periodic());
    // A periodic pole count is the sum of the multiplicities less one end's: 2 + 2 + 2 + 2 - 2 =
    // 6.
    EXPECT_EQ(plan.knots.pole_count(), 6u);

    // With the start knot as often as the degree, the stretch can begin at 0 itself and no extra
    // span is needed. The multiplicities 2, 1, 1, 2 become 3, 2, 2, 3, which gives 10 - 3 = 7
    // poles.
    const KnotVector kv2 = *KnotVector::make(2, {0, 1, 2, 3}, {2, 1, 1, 2}, true, 4);
    const auto plan2 = editing::periodic_plan(kv2, 1);
    EXPECT_EQ(plan2.unrolled->flat, (std::vector<double>{-1, 0, 0, 1, 2, 3, 3, 4}));
    EXPECT_EQ(plan2.unrolled->first_pole, 0);
    EXPECT_EQ(plan2.unrolled->pole_count, 5u);
    EXPECT_EQ(plan2.unrolled->offset, 0u);
    EXPECT_EQ(plan2.knots.pole_count(), 7u);
}

TEST(ElevationMatrix, Rows) {
    // One row for each elevated pole and one column for each source pole, stored row by row. Entry
    // (i, j) is C(p, j) C(t, i - j) / C(p + t, i); for p = 2, t = 1, row 1 this gives 1/3, 2/3, 0.
    std::vector<double> m(3 * 4, 0.0);
    editing::elevation_matrix(2, 1, m);
    EXPECT_EQ(m, (std::vector<double>{1, 0, 0, 1.0 / 3, 2.0 / 3, 0, 0, 2.0 / 3, 1.0 / 3, 0, 0, 1}));
    std::vector<double> m2(2 * 4, 0.0);
    editing::elevation_matrix(1, 2, m2);
    EXPECT_EQ(m2, (std::vector<double>{1, 0, 2.0 / 3, 1.0 / 3, 1.0 / 3, 2.0 / 3, 0, 1}));
    // Each pair of p and amount reaches degree 25, hence 26 rows of p + 1 entries. A row has to
    // sum to one because an elevated pole is a weighted mean of source poles; otherwise elevation
    // would shift the curve.
    for (std::size_t p = 1; p <= 24; ++p) {
        std::vector<double> big((p + 1) * 26, 0.0);
        editing::elevation_matrix(p, 25 - p, big);
        for (std::size_t i = 0; i <= 25; ++i) {
            double sum = 0.0;
            for (std::size_t j = 0; j <= p; ++j) sum += big[i * (p + 1) + j];
            EXPECT_NEAR(sum, 1.0, 1e-14);
        }
    }
}

TEST(Elevation, QuadraticBezierExample) {
    // The inner poles follow from the matrix rows: P0/3 + 2 P1/3 = (2/3, 2/3) and 2 P1/3 + P2/3 =
    // (4/3, 2/3). They may round, while the end poles are copied and so compared exactly.
    const auto c = BSplineCurve3D::make(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 1}, {3, 3}, false);
    const auto e = elevate_degree(*c, 1);
    ASSERT_TRUE(e.has_value());
    ASSERT_EQ(e->pole_count(), 4u);
    EXPECT_EQ(e->poles()[0], (Point3D{0, 0, 0}));
    EXPECT_NEAR(e->poles()[1].x, 2.0 / 3, 1e-15);
    EXPECT_NEAR(e->poles()[1].y, 2.0 / 3, 1e-15);
    EXPECT_NEAR(e->poles()[2].x, 4.0 / 3, 1e-15);
    EXPECT_NEAR(e->poles()[2].y, 2.0 / 3, 1e-15);
    EXPECT_EQ(e->poles()[3], (Point3D{2, 0, 0}));
    EXPECT_EQ(std::vector<double>(e->flat_knots().begin(), e->flat_knots().end()),
              (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
}

// The first span's start has multiplicity p after a smaller knot: the
// sweep starts at the last copy (s = 4 for this cubic).
TEST(Elevation, SweepStartsAtTheLastCopyOfTheDomainStart) {
    Random rng(3);
    std::vector<Point3D> poles;
    for (int i = 0; i < 6; ++i) poles.push_back(rng.point(4.0));
    const auto c = BSplineCurve3D::make(3, poles, {0, 1, 2, 3}, {2, 3, 1, 4}, false);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(std::vector<double>(c->flat_knots().begin(), c->flat_knots().end()),
              (std::vector<double>{0, 0, 1, 1, 1, 2, 3, 3, 3, 3}));
    const auto e = elevate_degree(*c, 2);
    ASSERT_TRUE(e.has_value());
    EXPECT_TRUE(same_curve(*c, *e));
    // Pole 1 belongs to the knots k[2] to k[4], all equal to 1, so it is the curve's point at the
    // domain start and becomes the first pole of the result. Pole 0 has no influence beyond 1 and
    // drops out.
    EXPECT_EQ(e->poles()[0], c->poles()[1]);
}

TEST(Elevation, DegreeLimit) {
    const BSplineCurve3D c = catalogue_curve(catalogue()[0], 1);
    EXPECT_TRUE(elevate_degree(c, 22).has_value());
    EXPECT_EQ(elevate_degree(c, 23).error(), DegreeElevationError::DegreeTooHigh);
    // Added to the degree in 64 bits, this amount wraps round to the degree minus one, which would
    // pass a limit check made on the sum.
    EXPECT_EQ(elevate_degree(c, ~std::uint64_t{0}).error(), DegreeElevationError::DegreeTooHigh);
    EXPECT_EQ(elevate_degree(c, 0).value(), c);
}

class ElevationShape : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(ElevationShape, KeepsTheShape) {
    const BSplineCurve3D c = catalogue_curve(GetParam(), 31);
    for (std::uint64_t t : {1u, 2u, 5u}) {
        // Such an amount would be refused, and the assertion below would end the test.
        if (c.degree() + t > 25) continue;
        const auto e = elevate_degree(c, t);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->degree(), c.degree() + t);
        EXPECT_EQ(e->is_periodic(), c.is_periodic());
        EXPECT_EQ(e->is_rational(), c.is_rational());
        EXPECT_EQ(e->bounds(), c.bounds());
        EXPECT_TRUE(same_curve(c, *e)) << "amount " << t;
        // Clamped ends keep their poles (and weights) to the bit.
        const std::span<const double> k = c.flat_knots();
        const std::size_t p = c.degree();
        // The start counts as clamped when k[1] to k[p] are equal and k[p] is their last copy;
        // k[0] may be smaller, as it does not affect the curve. With a further copy at k[p + 1],
        // the pole at the domain start would be a later one than the front pole.
        if (!c.is_periodic() && k[p] < k[p + 1] && k[p] == k[1]) {
            EXPECT_TRUE(same_bits(e->poles().front(), c.poles().front()));
            if (c.is_rational()) {
                EXPECT_TRUE(same_bits(e->weights()->front(), c.weights()->front()));
            }
        }
        // The mirror image at the end: the last knot is left out of the test, and the domain end
        // must be larger than the knot before it.
        if (!c.is_periodic() && k[k.size() - 1 - p] > k[k.size() - 2 - p] && k[k.size() - 1 - p] == k[k.size() - 2]) {
            EXPECT_TRUE(same_bits(e->poles().back(), c.poles().back()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ElevationShape, ::testing::ValuesIn(editing_catalogue()), ParamName{});

// A 3 x 4 grid elevated along either direction equals the row by row curve
// elevation.
TEST(ElevationRows, GridEqualsRowByRow) {
    Random rng(8);
    std::vector<Point3D> grid;
    std::vector<double> w;
    for (int i = 0; i < 12; ++i) {
        grid.push_back(rng.point(3.0));
        w.push_back(rng.uniform(0.5, 2.0));
    }
    for (bool periodic : {false, true}) {
        // Both knot vectors have four poles, 5 - 1 periodic and 7 - 2 - 1 open, so the same grid
        // serves for both.
        const KnotVector kv = periodic ? *KnotVector::make(2, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, true, 4)
                                       : *KnotVector::make(2, {0, 1, 2}, {3, 1, 3}, false, 4);
        for (bool rational : {false, true}) {
            const std::span<const double> ws = rational ? std::span<const double>(w) : std::span<const double>();
            const editing::Elevation el{2};
            const auto along_v = editing::edit(el, kv, grid, ws, PoleLayout::grid_along_v(3));
            ASSERT_TRUE(along_v.has_value());
            const std::size_t n2 = along_v->knots.pole_count();
            std::vector<Point3D> t(12);
            std::vector<double> tw(12);
            for (std::size_t iu = 0; iu < 3; ++iu) {
                for (std::size_t iv = 0; iv < 4; ++iv) {
                    // The transposed grid puts the entries of one row three apart: row 1, position
                    // 2 moves from index 6 to index 7.
                    t[iv * 3 + iu] = grid[iu * 4 + iv];
                    tw[iv * 3 + iu] = w[iu * 4 + iv];
                }
            }
            const auto along_u = editing::edit(el, kv, t,
                                               rational ? std::span<const double>(tw) : std::span<const double>(),
                                               PoleLayout::grid_along_u(3));
            ASSERT_TRUE(along_u.has_value());
            for (std::size_t iu = 0; iu < 3; ++iu) {
                const std::vector<Point3D> row(grid.begin() + iu * 4, grid.begin() + iu * 4 + 4);
                const std::vector<double> roww(w.begin() + iu * 4, w.begin() + iu * 4 + 4);
                const auto one = editing::edit(el, kv, row,
                                               rational ? std::span<const double>(roww) : std::span<const double>(),
                                               PoleLayout::curve());
                for (std::size_t j = 0; j < n2; ++j) {
                    EXPECT_TRUE(same_bits(along_v->poles.poles[iu * n2 + j], one->poles.poles[j]));
                    EXPECT_TRUE(same_bits(along_u->poles.poles[j * 3 + iu], one->poles.poles[j]));
                    if (rational) {
                        EXPECT_TRUE(same_bits((*along_u->poles.weights)[j * 3 + iu], (*one->poles.weights)[j]));
                    }
                }
            }
        }
    }
}

// Degree elevation on its single-row fast path (a compile-time group width
// of one, the sweep work shared by every row) against the general path of
// run-time group width, case by case and bit for bit: a row elevated alone
// (as a curve is), the same row among parallel rows, and the same row as
// one entry of groups of three must come out identical; so must a curve's
// elevation written straight into its block.

// Row r of an edit result in `layout` (rows rows of `count` positions).
editing::EditResult row_of(const editing::EditResult& r, PoleLayout layout, std::size_t row) {
    const std::size_t g = layout.group_width();
    // Taken from the result and not from the input, since elevation changes the number of
    // positions.
    const std::size_t count = r.poles.poles.size() / layout.rows;
    CartesianPoles out;
    if (r.poles.weights) out.weights.emplace();
    for (std::size_t j = 0; j < count; ++j) {
        // Rows lie in groups of g, interleaved position by position, and the groups follow one
        // another. With count = 4, row 1, position 2 is at (0 + 2) * 3 + 1 = 7 for g = 3 and at (4
        // + 2) * 1 + 0 = 6 for g = 1.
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
    // The knot vector only fills the field: row_of passes it through and it is dropped here. Empty
    // weights must become nullopt, because row_of indexes the weights whenever the optional holds
    // a vector.
    const editing::EditResult all{KnotVector::bezier(1, 0, 1),
                                  {g.poles, g.weights.empty() ? std::nullopt : std::optional(g.weights)}};
    const editing::EditResult r = row_of(all, g.layout, row);
    return {r.poles.poles, r.poles.weights ? *r.poles.weights : std::vector<double>{}};
}

// The amounts to try that stay within the degree limit. One below the limit only 1 is left; at the
// limit the list is empty and the loops over it do nothing.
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
            // Three is the row count of these grids; row_of does not check the row it is given.
            for (std::size_t row = 0; row < 3; ++row) {
                SCOPED_TRACE("grid " + g.name + " elevation by " + std::to_string(t) + ", row " + std::to_string(row));
                const OneRow one = input_row(g, row);
                const auto alone = editing::edit(editing::Elevation{t}, kv, one.poles, one.weights,
                                                 PoleLayout::curve());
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
        const auto row = editing::edit(editing::Elevation{t}, kv, c.poles(), editing::weight_span(c.weights()),
                                       PoleLayout::curve());
        ASSERT_TRUE(curve.has_value());
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(curve->is_periodic(), c.is_periodic());
        EXPECT_TRUE(same_bits(parts_of(*curve), *row));
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ElevationPaths, ::testing::ValuesIn(editing_catalogue()), ParamName{});

}  // namespace
}  // namespace tavrilon
