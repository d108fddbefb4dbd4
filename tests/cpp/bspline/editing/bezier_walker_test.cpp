/*
 * Checks how a knot vector is unrolled past its period and how a walker turns each knot span into
 * Bezier poles. The walker hands its pieces to a callback in span order, first for a grid moved in
 * groups and then for single columns, and the two must agree bit for bit. The catalogue tests then
 * compare the curves from to_bezier_pieces with the curve they came from, span by span.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bspline/editing/bezier_walker.hpp"
#include "curves/bspline/bspline_editing.hpp"
#include "editing_support.hpp"
#include "param_name.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

TEST(Unroll, PeriodicCubic) {
    const KnotVector kv = *KnotVector::make(3, {0, 1, 2, 3, 4, 5}, {1, 1, 1, 1, 1, 1}, true, 5);
    EXPECT_EQ(editing::unroll(kv), (std::vector<double>{-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    const KnotVector m0p = *KnotVector::make(2, {0, 1, 3}, {2, 1, 2}, true, 3);
    // Both vectors fit a length of n + 2p + 2 - m0, with n poles and first multiplicity m0: 5 + 6
    // + 2 - 1 = 12 for the cubic, 3 + 4 + 2 - 2 = 7 here.
    EXPECT_EQ(editing::unroll(m0p).size(), 3u + 2 * 2 + 2 - 2);
    // The knot before the start is the 1 taken back by the period 3, so the list opens at -2.
    EXPECT_EQ(editing::unroll(m0p).front(), 3.0 - 3.0 - 0.0 - 0.0 + (1.0 - 3.0));
}

// A 3 x 4 grid walked along u in groups of the grid's rows gives, entry by
// entry, the walks of each grid column alone; the ordinals have no gap.
TEST(WalkerRows, GroupsWalkLikeTheirEntries) {
    Random rng(10);
    std::vector<Point3D> grid;
    for (int i = 0; i < 12; ++i) grid.push_back(rng.point(3.0));
    for (bool periodic : {false, true}) {
        // u carries 4 poles: grid rows of 3 entries.
        const KnotVector ku = periodic ? *KnotVector::make(2, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, true, 4)
                                       : *KnotVector::make(2, {0, 1, 2}, {3, 1, 3}, false, 4);
        std::vector<std::vector<Point3D>> grouped;
        editing::Walker<Point3D> walker(ku, 3);
        std::size_t expected = 0;
        walker.for_each_piece(editing::PlainSource<Point3D>(grid),
                              [&](std::size_t ordinal, std::span<const Point3D> q, double, double) {
                                  EXPECT_EQ(ordinal, expected++);
                                  // Copied out, because the comparison with the single columns
                                  // runs after this walk has ended.
                                  grouped.emplace_back(q.begin(), q.end());
                              });
        EXPECT_EQ(grouped.size(), ku.breaks().size() - 1);
        for (std::size_t e = 0; e < 3; ++e) {
            std::vector<Point3D> column;
            for (std::size_t j = 0; j < 4; ++j) column.push_back(grid[j * 3 + e]);
            editing::Walker<Point3D> single(ku, 1);
            std::size_t span = 0;
            single.for_each_piece(editing::PlainSource<Point3D>(column),
                                  [&](std::size_t, std::span<const Point3D> q, double, double) {
                                      for (std::size_t k = 0; k < q.size(); ++k) {
                                          // Entry e of group k sits at k * 3 + e, the same
                                          // interleaving as in the grid.
                                          EXPECT_TRUE(same_bits(q[k], grouped[span][k * 3 + e]));
                                      }
                                      ++span;
                                  });
            EXPECT_EQ(span, grouped.size());
        }
    }
}

// A curve walked span by span into Bezier curves (to_bezier_pieces).
class BezierSegments : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(BezierSegments, BezierPiecesCoverTheDomain) {
    const BSplineCurve3D c = catalogue_curve(GetParam(), 43);
    const std::vector<double> br = c.knot_vector().breaks();
    const std::vector<BSplineCurve3D> pieces = to_bezier_pieces(c);
    ASSERT_EQ(pieces.size(), br.size() - 1);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const BSplineCurve3D& b = pieces[i];
        EXPECT_EQ(b.bounds(), (Domain{br[i], br[i + 1]}));
        EXPECT_EQ(b.pole_count(), c.degree() + 1);
        EXPECT_EQ(b.is_rational(), c.is_rational());
        EXPECT_TRUE(same_shape(b, c, br[i], br[i + 1], shape_tolerance(c) * 4, 200)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BezierSegments, ::testing::ValuesIn(editing_catalogue()), ParamName{});

}  // namespace
}  // namespace tavrilon
