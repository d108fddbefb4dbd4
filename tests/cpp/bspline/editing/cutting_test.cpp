/*
 * Cuts B-spline curves and pole grids at given parameters, reverses them, and checks the results
 * by shape, by worked examples and bit for bit. The shape tests evaluate each piece against the
 * source curve, so they hold whatever poles the cut chooses. The examples pin exact knots, the
 * order of the error checks, and the behaviour near knots, far from the base period and at
 * infinite knots. The reference tests run the same inputs through a plain implementation and
 * compare knots, poles and weights without tolerance. Most curves come from a shared catalogue
 * with fixed seeds, so a failing case can be run again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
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

// The curve at u, read through the period of a periodic curve.
struct Shifted {
    // Held by reference, so the curve must outlive the wrapper. The parameter is passed on
    // unchanged, which lets a range outside the base period be compared directly.
    const BSplineCurve3D& curve;
    Point3D eval_point(double u) const { return curve.eval_point(u); }
};

class CuttingShape : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(CuttingShape, PiecesFollowTheCurve) {
    const BSplineCurve3D c = catalogue_curve(GetParam(), 41);
    const Domain d = c.bounds();
    const double w = d.end - d.start;
    const double u = inside_span(c, 1, 0.3);
    const std::vector<double> br = c.knot_vector().breaks();
    const auto halves = split_at(c, u);
    ASSERT_TRUE(halves.has_value());
    for (const BSplineCurve3D* h : {&halves->first, &halves->second}) {
        EXPECT_FALSE(h->is_periodic());
        EXPECT_EQ(h->is_rational(), c.is_rational());
        // Both halves start with a full knot of multiplicity degree + 1, also when the source is
        // periodic and its own first knot is not full.
        EXPECT_EQ(h->knot_vector().first_multiplicity(), c.degree() + 1);
    }
    EXPECT_EQ(halves->first.bounds(), (Domain{d.start, u}));
    EXPECT_EQ(halves->second.bounds(), (Domain{u, d.end}));
    EXPECT_TRUE(same_curve(halves->first, c, d.start, u));
    EXPECT_TRUE(same_curve(halves->second, c, u, d.end));
    // Equality without tolerance: the halves must share one end pole, and below one end weight, so
    // that no gap opens at the cut.
    EXPECT_EQ(halves->first.poles().back(), halves->second.poles().front());
    if (c.is_rational()) {
        EXPECT_EQ(halves->first.weights()->back(), halves->second.weights()->front());
    }

    std::vector<std::pair<double, double>> ranges{{d.start + 0.1 * w, d.start + 0.8 * w},
                                                  {inside_span(c, 0, 0.5), inside_span(c, br.size() - 2, 0.6)}};
    // Only a periodic curve accepts ranges outside its domain. For a domain [0, 6] these are 4.5
    // to 7.5 across the seam, the full period 0 to 6, -599.4 to -594 a hundred periods back and
    // ending on the seam, and 43.8 to 49.8, a full period that starts inside the domain.
    if (c.is_periodic()) {
        ranges.push_back({d.end - 0.25 * w, d.end + 0.25 * w});
        ranges.push_back({d.start, d.end});
        ranges.push_back({d.start - 100 * w + 0.1 * w, d.start - 99 * w});
        ranges.push_back({d.start + 7 * w + 0.3 * w, d.start + 8 * w + 0.3 * w});
    }
    for (const auto& [first, last] : ranges) {
        const auto piece = extract(c, first, last);
        ASSERT_TRUE(piece.has_value()) << first << " " << last;
        EXPECT_FALSE(piece->is_periodic());
        // The piece keeps the requested parameters as its bounds; they are not moved back into the
        // base period.
        EXPECT_EQ(piece->bounds(), (Domain{first, last}));
        EXPECT_TRUE(same_shape(*piece, Shifted{c}, first, last, shape_tolerance(c) * 4, 1000)) << first << " " << last;
    }
}

// Reversal maps u to a + b - u; twice gives back the knots and poles.
TEST_P(CuttingShape, ReversalMirrorsTheParameter) {
    const BSplineCurve3D c = catalogue_curve(GetParam(), 42);
    const BSplineCurve3D r = reversed(c);
    EXPECT_EQ(r.bounds(), c.bounds());
    EXPECT_EQ(r.is_periodic(), c.is_periodic());
    EXPECT_EQ(r.knot_vector().first_multiplicity(),
              c.knot_vector().multiplicities().back() + (c.is_periodic() ? 0 : 0));
    const Domain d = c.bounds();
    // Reads the reversed curve at sum - u, so it can be compared with the source at the same u. On
    // a domain [0, 4], u = 1 reads the reversed curve at 3.
    struct Mirror {
        const BSplineCurve3D& curve;
        double sum;
        Point3D eval_point(double u) const { return curve.eval_point(sum - u); }
    };
    EXPECT_TRUE(same_shape(Mirror{r, d.start + d.end}, c, d.start, d.end, shape_tolerance(c), 1000));
    const BSplineCurve3D back = reversed(r);
    ASSERT_EQ(back.pole_count(), c.pole_count());
    // Reversal only reorders poles and weights, with no arithmetic on them, so two reversals must
    // restore them exactly.
    for (std::size_t i = 0; i < c.pole_count(); ++i) EXPECT_EQ(back.poles()[i], c.poles()[i]);
    ASSERT_EQ(back.is_rational(), c.is_rational());
    if (c.is_rational()) {
        EXPECT_TRUE(std::ranges::equal(*back.weights(), *c.weights()));
    }
    EXPECT_EQ(back.flat_knots().front(), c.flat_knots().front());
    EXPECT_EQ(back.flat_knots().back(), c.flat_knots().back());
    // Interior knots pass through a + b - k twice and each pass may round, so they are held to a
    // tolerance that grows with the knot's size. The two end knots were compared exactly above.
    for (std::size_t i = 0; i < c.flat_knots().size(); ++i) {
        EXPECT_NEAR(back.flat_knots()[i], c.flat_knots()[i], 1e-14 * (1 + std::fabs(c.flat_knots()[i])));
    }
}

// Bezier pieces: one per span, each equal to the curve over its span.
INSTANTIATE_TEST_SUITE_P(Catalogue, CuttingShape, ::testing::ValuesIn(editing_catalogue()), ParamName{});

TEST(Cutting, ChecksInOrder) {
    const BSplineCurve3D c = catalogue_curve(catalogue()[0], 1);  // clamped cubic on [0, 4]
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each call that fails two checks at once shows which is made first. Here 3 is valid and the
    // NaN alone decides.
    EXPECT_EQ(extract(c, 3, nan).error(), BSplineSplitError::NonFiniteParameter);
    // The range 5 to 5 is both empty and outside [0, 4]; emptiness is reported, so that check
    // comes before the bounds.
    EXPECT_EQ(extract(c, 5, 5).error(), BSplineSplitError::EmptyPiece);
    // The bounds have no tolerance on a curve that is not periodic: the closest double below 0 is
    // already refused.
    EXPECT_EQ(extract(c, std::nextafter(0.0, -1.0), 1).error(), BSplineSplitError::ParameterOutOfBounds);
    EXPECT_EQ(extract(c, 0, 4).value(), c);
    EXPECT_EQ(split_at(c, nan).error(), BSplineSplitError::NonFiniteParameter);
    EXPECT_EQ(split_at(c, -1).error(), BSplineSplitError::ParameterOutOfBounds);
    // A split at the domain end would leave nothing for the second half, so it counts as an empty
    // piece and not as out of bounds.
    EXPECT_EQ(split_at(c, 4).error(), BSplineSplitError::EmptyPiece);
    const BSplineCurve3D per = catalogue_curve(catalogue()[7], 1);  // periodic, period 6
    // A range may exceed the period by rounding only: a relative excess of 1e-9 is refused, while
    // 1e-13 on the next line still passes as one full period.
    EXPECT_EQ(extract(per, 0, 6 * (1 + 1e-9)).error(), BSplineSplitError::RangeExceedsPeriod);
    EXPECT_TRUE(extract(per, 0, 6 * (1 + 1e-13)).has_value());
    // Neighbouring doubles at 1e300 are more than 1e284 apart, so even the shortest range there is
    // far longer than the period 6.
    EXPECT_EQ(extract(per, 1e300, std::nextafter(1e300, 2e300)).error(), BSplineSplitError::RangeExceedsPeriod);
    // At 2^40 doubles are 2^-12 apart, fine enough to place a range of length 3 within the period.
    EXPECT_TRUE(extract(per, 0x1p40, 0x1p40 + 3).has_value());
    // With many poles, a range far from the base period would take the knot
    // indices out of 64 bits: refused as outside the bounds.
    std::vector<Point3D> poles;
    std::vector<double> knots;
    for (int i = 0; i < 4000; ++i) {
        poles.push_back({std::cos(i * 0.01), std::sin(i * 0.01), 0.0});
        knots.push_back(i);
    }
    // The closing knot makes the period 4000. It repeats the first knot one period on, so 4001
    // simple knots carry 4000 poles.
    knots.push_back(4000);
    const auto many = BSplineCurve3D::make(1, poles, knots, std::vector<std::uint32_t>(4001, 1), true);
    ASSERT_TRUE(many.has_value());
    const double far = 0x1p50 * 4000;
    // Doubles near 4.5e18 are 512 apart, so far + 3000 becomes far + 3072. That is still shorter
    // than the period 4000, so the range length cannot be what gets refused.
    EXPECT_EQ(extract(*many, far, far + 3000).error(), BSplineSplitError::ParameterOutOfBounds);
    EXPECT_EQ(extract(*many, -far, -far + 3000).error(), BSplineSplitError::ParameterOutOfBounds);
    // 2^30 periods out, the parameter is about 4.3e12 and doubles are 2^-11 apart. The offsets 0.5
    // and 2.5 are therefore exact, and the piece can be compared with a tight tolerance.
    const double near = 0x1p30 * 4000 + 0.5;
    const auto piece = extract(*many, near, near + 2.5);
    ASSERT_TRUE(piece.has_value());
    EXPECT_TRUE(same_shape(*piece, *many, near, near + 2.5, 1e-9, 100));
}

TEST(Cutting, ExtractionExample) {
    const auto c = BSplineCurve3D::make(3, {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 1, 0}, {4, 0, 2}}, {0, 0.5, 1},
                                        {4, 1, 4}, false);
    const auto piece = extract(*c, 0.25, 0.75);
    ASSERT_TRUE(piece.has_value());
    EXPECT_EQ(std::vector<double>(piece->flat_knots().begin(), piece->flat_knots().end()),
              (std::vector<double>{0.25, 0.25, 0.25, 0.25, 0.5, 0.75, 0.75, 0.75, 0.75}));
    // Nine flat knots at degree 3 leave 9 - 4 = 5 poles.
    EXPECT_EQ(piece->pole_count(), 5u);
    EXPECT_TRUE(same_curve(*piece, *c, 0.25, 0.75));
}

// A cut a few ulps from a knot lands on the knot: no sliver span, and the
// piece's end is still the requested parameter.
TEST(Cutting, SnappingLeavesNoSliver) {
    const BSplineCurve3D c = catalogue_curve(catalogue()[0], 2);  // knots 0..4
    // Two steps above 2, about 9e-16 away.
    const double near_two = std::nextafter(std::nextafter(2.0, 3.0), 3.0);
    const auto piece = extract(c, 0.5, near_two);
    ASSERT_TRUE(piece.has_value());
    EXPECT_EQ(piece->flat_knots().back(), near_two);
    // Without snapping the knots would be 0.5, 1, 2 and near_two, four in all, with a last span of
    // about 9e-16.
    EXPECT_EQ(piece->knots().size(), 3u);  // 0.5, 1, near_two
    const auto halves = split_at(c, near_two);
    EXPECT_EQ(halves->second.knots().size(), 3u);  // near_two, 3, 4
}

TEST(Cutting, RationalBetweenFullKnotsCopiesExactly) {
    const BSplineCurve3D c = catalogue_curve(catalogue()[1], 3);  // knots 0, .5, 1.5, 2, 4; mults 4 2 1 3 4
    // The knot 2 has multiplicity 3, equal to the degree, and 4 is the full end knot. The last
    // four of the ten poles are thus already the Bezier poles of [2, 4], and the piece must be a
    // plain copy, with no rounding from going through homogeneous form and back.
    const auto piece = extract(c, 2, 4);
    ASSERT_TRUE(piece.has_value());
    ASSERT_EQ(piece->pole_count(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(same_bits(piece->poles()[i], c.poles()[c.pole_count() - 4 + i]));
        EXPECT_TRUE(same_bits((*piece->weights())[i], (*c.weights())[c.pole_count() - 4 + i]));
    }
}

TEST(Reversal, Examples) {
    const KnotVector kv = *KnotVector::make(3, {0, 0.3, 1}, {4, 1, 4}, false, 5);
    const KnotVector r = editing::reversed_knots(kv);
    EXPECT_EQ(std::vector<double>(r.flat().begin(), r.flat().end()),
              (std::vector<double>{0, 0, 0, 0, 0.7, 1, 1, 1, 1}));
    EXPECT_EQ(editing::reversed_pole_index(kv, 0), 4u);
    const KnotVector per = *KnotVector::make(3, {0, 1, 2, 3, 4, 5}, {1, 1, 1, 1, 1, 1}, true, 5);
    // The periodic values here fit i -> (p - m0 - i) mod n, with first multiplicity m0. For this
    // vector p - m0 = 2 and n = 5, so 0 goes to 2 and 3 goes to -1, which wraps to 4. With m0 = 3
    // below, 0 stays and 1 goes to 4.
    EXPECT_EQ(editing::reversed_pole_index(per, 0), 2u);
    EXPECT_EQ(editing::reversed_pole_index(per, 3), 4u);
    const KnotVector per3 = *KnotVector::make(3, {0, 1, 2, 3}, {3, 1, 1, 3}, true, 5);
    EXPECT_EQ(editing::reversed_pole_index(per3, 0), 0u);
    EXPECT_EQ(editing::reversed_pole_index(per3, 1), 4u);
}

// Runs of the mirrored knots in order, with their lengths.
std::vector<std::pair<double, std::size_t>> runs(std::span<const double> flat) {
    std::vector<std::pair<double, std::size_t>> out;
    for (double k : flat) {
        // Knots are compared exactly, so two knots one step apart form two runs. The input must be
        // sorted, as only the latest run is looked at.
        if (!out.empty() && out.back().first == k) {
            ++out.back().second;
        } else {
            out.push_back({k, 1});
        }
    }
    return out;
}

// a + b - k rounds a knot onto its neighbour or past a domain end; the
// mirrored run goes to the nearest double that keeps the runs apart, so the
// multiplicities (and pole count) mirror exactly and the ends stay exact.
TEST(Reversal, KnotsThatRoundTogetherStayApart) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::size_t degree;
        std::vector<double> knots;
        std::vector<std::uint32_t> mults;
        bool periodic;
    };
    // In the first case 3 - 1e-17 rounds to the domain end 3. In the third, 0.1 and the double
    // 2^-56 above it both mirror to 0.9. In the periodic cases that end at infinity no interior
    // knot has a finite mirror: a + b - k is infinite on [0, inf] and NaN on [-inf, inf].
    const std::vector<Case> cases{
        {2, {0.0, 1e-17, 1.0, 2.0, 3.0}, {1, 1, 1, 1, 1}, true},
        {2, {0.0, 1.0, 2.0, 3.0 - 4.4e-16, 3.0}, {1, 1, 1, 1, 1}, true},
        {3, {0.0, 0.1, 0.1 + 0x1p-56, 1.0}, {4, 1, 2, 4}, false},
        {2, {0.1, 0.1 + 0x1p-55, 0.7, 3.0}, {2, 1, 1, 2}, true},
        {2, {0.0, 4.5, 5.5, inf}, {2, 1, 2, 2}, true},
        {1, {-inf, 1.0, 2.0, inf}, {1, 1, 1, 1}, true},
        {2, {-inf, 0.0, 1.0, 2.0, inf}, {1, 2, 1, 2, 1}, false},
    };
    for (const Case& c : cases) {
        std::size_t sum = 0;
        for (auto m : c.mults) sum += m;
        // The last knot of a periodic vector repeats the first, so its multiplicity is not
        // counted: 5 - 1 = 4 poles in the first case. The third case is not periodic and gives 11
        // - 3 - 1 = 7.
        const std::size_t n = c.periodic ? sum - c.mults.front() : sum - c.degree - 1;
        const KnotVector kv = *KnotVector::make(c.degree, c.knots, c.mults, c.periodic, n);
        const KnotVector r = editing::reversed_knots(kv);
        EXPECT_EQ(r.domain().start, kv.domain().start);
        EXPECT_EQ(r.domain().end, kv.domain().end);
        EXPECT_EQ(r.pole_count(), n);
        const auto before = runs(kv.flat());
        const auto after = runs(r.flat());
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            // The mirrored runs are read from the other end, and their strict order below proves
            // that no two have merged.
            EXPECT_EQ(after[i].second, before[before.size() - 1 - i].second) << i;
            if (i > 0) {
                EXPECT_LT(after[i - 1].first, after[i].first) << i;
            }
        }
        // A knot that mirrors exactly is left where the mirror puts it.
        const Domain d = kv.domain();
        for (std::size_t i = 0; i < before.size(); ++i) {
            const double g = before[i].first;
            // The domain ends are swapped and not computed, because (a + b) - a may round to
            // something other than b.
            const double mirrored = g == d.start ? d.end : (g == d.end ? d.start : (d.start + d.end) - g);
            const double got = after[after.size() - 1 - i].first;
            // An infinite or NaN mirror gives no distance to measure, so such knots are held only
            // to the order and multiplicity checks above.
            if (std::isfinite(mirrored)) {
                // One step is the spacing of doubles just above the mirrored value. Two are
                // allowed, since a knot may have been moved aside to keep it apart from its
                // neighbour.
                const double step = std::nextafter(std::fabs(mirrored), inf) - std::fabs(mirrored);
                EXPECT_LE(std::fabs(got - mirrored), 2 * step) << i;
            }
        }
    }
}

// A 3 x 4 grid cut along either direction equals the row by row curve cuts.
TEST(CuttingRows, GridEqualsRowByRow) {
    Random rng(9);
    std::vector<Point3D> grid;
    std::vector<double> w;
    for (int i = 0; i < 12; ++i) {
        grid.push_back(rng.point(3.0));
        w.push_back(rng.uniform(0.5, 2.0));
    }
    // Three cuts bound two pieces, [0.3, 1] and [1, 1.7]. The middle cut lies on a knot, the outer
    // two inside spans.
    const std::vector<double> parameters{0.3, 1.0, 1.7};
    for (bool periodic : {false, true}) {
        const KnotVector kv = periodic ? *KnotVector::make(2, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, true, 4)
                                       : *KnotVector::make(2, {0, 1, 2}, {3, 1, 3}, false, 4);
        for (bool rational : {false, true}) {
            std::vector<Point3D> t(12);
            std::vector<double> tw(12);
            for (std::size_t iu = 0; iu < 3; ++iu) {
                for (std::size_t iv = 0; iv < 4; ++iv) {
                    // The transposed copy holds the same rows with a stride of 3, so that the cut
                    // direction runs along u.
                    t[iv * 3 + iu] = grid[iu * 4 + iv];
                    tw[iv * 3 + iu] = w[iu * 4 + iv];
                }
            }
            // An empty weight span stands for a grid that is not rational.
            const auto along_v = editing::cut(kv, grid,
                                              rational ? std::span<const double>(w) : std::span<const double>(),
                                              PoleLayout::grid_along_v(3), parameters);
            const auto along_u = editing::cut(kv, t, rational ? std::span<const double>(tw) : std::span<const double>(),
                                              PoleLayout::grid_along_u(3), parameters);
            ASSERT_EQ(along_v.size(), 2u);
            ASSERT_EQ(along_u.size(), 2u);
            for (std::size_t iu = 0; iu < 3; ++iu) {
                const std::vector<Point3D> row(grid.begin() + iu * 4, grid.begin() + iu * 4 + 4);
                const std::vector<double> roww(w.begin() + iu * 4, w.begin() + iu * 4 + 4);
                const auto one = editing::cut(kv, row,
                                              rational ? std::span<const double>(roww) : std::span<const double>(),
                                              PoleLayout::curve(), parameters);
                for (std::size_t piece = 0; piece < 2; ++piece) {
                    const std::size_t n2 = one[piece].knots.pole_count();
                    EXPECT_EQ(along_v[piece].knots, one[piece].knots);
                    for (std::size_t j = 0; j < n2; ++j) {
                        // Rows are n2 poles long after the cut, not 4, so the index into the piece
                        // must use the new count. Along u the stride stays 3, as the number of
                        // rows does not change.
                        EXPECT_TRUE(same_bits(along_v[piece].poles.poles[iu * n2 + j], one[piece].poles.poles[j]));
                        EXPECT_TRUE(same_bits(along_u[piece].poles.poles[j * 3 + iu], one[piece].poles.poles[j]));
                        if (rational) {
                            EXPECT_TRUE(
                                same_bits((*along_u[piece].poles.weights)[j * 3 + iu], (*one[piece].poles.weights)[j]));
                        }
                    }
                }
            }
        }
    }
}

// The cutting kernel (splitting, extraction), the Bezier walk and reversal
// against their straightforward references, case by case and bit for bit: a
// cut refines only a window of its stretch, copies kept runs as blocks and
// writes pieces into held slots; the reference refines the whole stretch
// with A5.4 and reads each piece off.

// The pieces of the reference cut of a curve at `parameters`.
std::vector<editing::Piece> reference_pieces(const BSplineCurve3D& c, std::span<const double> parameters) {
    return reference::cut(c.knot_vector(), c.poles(), editing::weight_span(c.weights()), PoleLayout::curve(),
                          parameters);
}

::testing::AssertionResult same_piece(const BSplineCurve3D& got, const editing::Piece& want) {
    return same_bits(parts_of(got), editing::EditResult{want.knots, want.poles});
}

// split_at(u) against the reference cut at the domain ends and u.
void expect_split_matches(const BSplineCurve3D& c, double u) {
    const Domain d = c.bounds();
    const auto got = split_at(c, u);
    ASSERT_TRUE(got.has_value());
    // The domain ends are passed as cuts too, so the reference yields exactly the two halves.
    const double parameters[3] = {d.start, u, d.end};
    const std::vector<editing::Piece> want = reference_pieces(c, parameters);
    ASSERT_EQ(want.size(), 2u);
    EXPECT_TRUE(same_piece(got->first, want[0])) << "first half";
    EXPECT_TRUE(same_piece(got->second, want[1])) << "second half";
}

void expect_extract_matches(const BSplineCurve3D& c, double first, double last) {
    const auto got = extract(c, first, last);
    ASSERT_TRUE(got.has_value());
    // A whole clamped range has to return the curve itself, bit for bit, so it is compared with
    // the source and not with a reference cut.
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
    // The middle of a span and points close to both of its ends, where the cut is near a knot but
    // must not be taken for it.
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
    // The first and last break are left out, since a split there would leave an empty half.
    for (std::size_t i = 1; i + 1 < br.size(); ++i) {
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
    // The ranges below leave the domain, which only a periodic curve allows.
    if (!c.is_periodic()) return;
    // Ranges across the seam, whole periods away from the base period.
    const double period = *c.period();
    for (double shift : {-3.0, 1.0, 1e6}) {
        // From span 2 to span 1 of the next period: this crosses the seam and stays shorter than a
        // period. With unit spans from 0, period 6 and shift 1, it runs from 8.4 to 13.7 over the
        // seam at 12.
        const double first = inside_span(c, 2, 0.4) + shift * period;
        const double last = inside_span(c, 1, 0.7) + (shift + 1) * period;
        SCOPED_TRACE("extract across the seam " + at(first) + " .. " + at(last));
        expect_extract_matches(c, first, last);
        // A short range of 0.3 periods, from a tenth before the seam to a fifth after it.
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
    // Sorting has to come first, because unique drops only neighbouring duplicates.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // A single cut bounds no piece, so there would be nothing to compare.
    if (cuts.size() < 2) GTEST_SKIP() << "fewer than two distinct cuts";
    // The grids are built for the curve's pole count along the cut direction, so its knot vector
    // fits each of them.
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
