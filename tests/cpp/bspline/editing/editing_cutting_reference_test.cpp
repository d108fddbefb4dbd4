// The cutting kernel (splitting, extraction), the Bezier walk and reversal
// against their straightforward references, case by case and bit for bit: a
// cut refines only a window of its stretch, copies kept runs as blocks and
// writes pieces into held slots; the reference refines the whole stretch
// with A5.4 and reads each piece off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "bspline/editing/cutting.hpp"
#include "curves/bspline/bspline_editing.hpp"
#include "editing_reference_support.hpp"
#include "editing_support.hpp"
#include "param_name.hpp"
#include "reference_bezier_split.hpp"
#include "reference_cutting.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// The pieces of the reference cut of a curve at `parameters`.
std::vector<editing::Piece> reference_pieces(const BSplineCurve3D& c, std::span<const double> parameters) {
    return reference::cut(c.knot_vector(), c.poles(), editing::weight_span(c.weights()), PoleLayout::curve(),
                          parameters);
}

::testing::AssertionResult same_piece(const BSplineCurve3D& got, const editing::Piece& want) {
    // Recasting the piece as an EditResult lets same_bits check knots, degree, periodicity, poles
    // and weights in one go.
    return same_bits(parts_of(got), editing::EditResult{want.knots, want.poles});
}

// split_at(u) against the reference cut at the domain ends and u.
void expect_split_matches(const BSplineCurve3D& c, double u) {
    const Domain d = c.bounds();
    const auto got = split_at(c, u);
    // A failed ASSERT returns from this helper only, so the loop in the calling test goes on to
    // its next parameter.
    ASSERT_TRUE(got.has_value());
    // Each pair of neighbouring parameters bounds one piece, so three parameters give the two
    // halves. On a domain from 0 to 5 with u = 2, the pieces run from 0 to 2 and from 2 to 5.
    const double parameters[3] = {d.start, u, d.end};
    const std::vector<editing::Piece> want = reference_pieces(c, parameters);
    ASSERT_EQ(want.size(), 2u);
    EXPECT_TRUE(same_piece(got->first, want[0])) << "first half";
    EXPECT_TRUE(same_piece(got->second, want[1])) << "second half";
}

void expect_extract_matches(const BSplineCurve3D& c, double first, double last) {
    const auto got = extract(c, first, last);
    ASSERT_TRUE(got.has_value());
    // A clamped curve asked for its whole domain must come back with its own knots, poles and
    // weights, so the expected value is the input itself and the reference cut is not run.
    if (editing::is_whole_clamped_range(c.knot_vector(), first, last)) {
        EXPECT_TRUE(same_bits(parts_of(*got), parts_of(c)));
        return;
    }
    const double parameters[2] = {first, last};
    EXPECT_TRUE(same_piece(*got, reference_pieces(c, parameters).front()));
}

std::string at(double u) {
    const double one[1] = {u};
    return listed(one);
}

class CuttingReference : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(CuttingReference, SplitsMatchBitForBit) {
    const BSplineCurve3D c = sampled_curve(GetParam(), 31);
    for (double f : {0.5, 0.01, 0.99}) {
        for (std::size_t s = 0; s < 4; ++s) {
            SCOPED_TRACE("split_at fraction " + std::to_string(f) + " of span " + std::to_string(s) + " " +
                         at(inside_span(c, s, f)));
            expect_split_matches(c, inside_span(c, s, f));
        }
    }
    // At each interior break and one step to either side, where the cut
    // does or does not land on an existing knot.
    const std::vector<double> br = c.knot_vector().breaks();
    for (std::size_t i = 1; i + 1 < br.size(); ++i) {
        // nextafter moves by one representable double and takes the offset of 1.0 only as a
        // direction. At a break of 1.0 the neighbours are 1 + 2^-52 and 1 - 2^-53, so a kernel
        // that snapped to the break where the reference does not would differ here.
        for (double u : {br[i], std::nextafter(br[i], br[i] + 1.0), std::nextafter(br[i], br[i] - 1.0)}) {
            SCOPED_TRACE("split_at near break " + std::to_string(i) + " " + at(u));
            expect_split_matches(c, u);
        }
    }
}

TEST_P(CuttingReference, ExtractionsMatchBitForBit) {
    const BSplineCurve3D c = sampled_curve(GetParam(), 31);
    const std::vector<double> br = c.knot_vector().breaks();
    const std::pair<std::string, std::pair<double, double>> ranges[] = {
        {"inside", {inside_span(c, 0, 0.3), inside_span(c, 2, 0.6)}},
        {"whole", {br.front(), br.back()}},
        {"from_start", {br.front(), inside_span(c, 1, 0.5)}},
        {"to_end", {inside_span(c, 1, 0.5), br.back()}},
    };
    for (const auto& [name, range] : ranges) {
        SCOPED_TRACE("extract " + name + " " + at(range.first) + " .. " + at(range.second));
        expect_extract_matches(c, range.first, range.second);
    }
    // The period is dereferenced below, so curves without one stop after the four ranges above.
    if (!c.is_periodic()) return;
    // Ranges across the seam, whole periods away from the base period.
    const double period = *c.period();
    for (double shift : {-3.0, 1.0, 1e6}) {
        // With unit spans, period 5 and shift 1, first is 2.4 + 5 = 7.4 and last is 1.7 + 10 =
        // 11.7, so the range crosses the seam at 10 and stays shorter than a period. At shift 1e6
        // the sums round more coarsely, but the kernel and the reference receive the same rounded
        // values.
        const double first = inside_span(c, 2, 0.4) + shift * period;
        const double last = inside_span(c, 1, 0.7) + (shift + 1) * period;
        SCOPED_TRACE("extract across the seam " + at(first) + " .. " + at(last));
        expect_extract_matches(c, first, last);
        // A short range of 0.3 periods with the seam inside it: for breaks 0 to 5 and shift 1 it
        // runs from 9.5 to 11, across 10.
        const double around = br.back() - 0.1 * period + shift * period;
        const double past = br.back() + 0.2 * period + shift * period;
        SCOPED_TRACE("extract around the seam " + at(around) + " .. " + at(past));
        expect_extract_matches(c, around, past);
    }
}

TEST_P(CuttingReference, BezierPiecesAndReversalMatchBitForBit) {
    const BSplineCurve3D c = sampled_curve(GetParam(), 31);
    const auto weights = editing::weight_span(c.weights());
    const std::vector<BSplineCurve3D> got = to_bezier_pieces(c);
    const std::vector<editing::EditResult> want = reference::bezier_pieces(c.knot_vector(), c.poles(), weights);
    // The loop indexes both lists up to the size of got, so a count mismatch has to end the test
    // first.
    ASSERT_EQ(got.size(), want.size()) << "to_bezier_pieces";
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(same_bits(parts_of(got[i]), want[i])) << "to_bezier_pieces piece " << i;
    }
    EXPECT_TRUE(same_bits(parts_of(reversed(c)), reference::reversed(c.knot_vector(), c.poles(), weights)))
        << "reversed";
}

TEST_P(CuttingReference, GridCutsMatchBitForBit) {
    const BSplineCurve3D c = sampled_curve(GetParam(), 31);
    const KnotVector& kv = c.knot_vector();
    std::vector<double> cuts{inside_span(c, 0, 0.2), inside_span(c, 1, 0.5), inside_span(c, 2, 0.8)};
    std::sort(cuts.begin(), cuts.end());
    // unique drops only adjacent equal values, hence the sort before it. A repeated cut would
    // bound a piece of zero length.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    if (cuts.size() < 2) GTEST_SKIP() << "fewer than two distinct cuts";
    // From here on only the knots of the curve matter: the poles and weights come from seed 77,
    // three rows of pole_count each. The domain ends are not added to the cuts, so three cuts give
    // two pieces, and whatever lies before the first or after the last cut is in neither.
    for (const EditGrid& g : edit_grids(kv.pole_count(), 77)) {
        SCOPED_TRACE("grid " + g.name + " cut at " + listed(cuts));
        const std::vector<editing::Piece> got = editing::cut(kv, g.poles, g.weights, g.layout, cuts);
        const std::vector<editing::Piece> want = reference::cut(kv, g.poles, g.weights, g.layout, cuts);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(same_bits(editing::EditResult{got[i].knots, got[i].poles},
                                  editing::EditResult{want[i].knots, want[i].poles}))
                << "piece " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CuttingReference, ::testing::ValuesIn(editing_catalogue()), ParamName{});

}  // namespace
}  // namespace tavrilon
