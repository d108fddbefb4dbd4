#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "allocation_count.hpp"
#include "bspline/span_bezier.hpp"
#include "bspline_test_support.hpp"
#include "discretization/bspline_rule.hpp"
#include "discretization/discretize.hpp"
#include "discretization_oracle.hpp"
#include "param_name.hpp"

namespace tavrilon {
namespace {

using testing_support::catalogue;
using testing_support::catalogue_curve;
using testing_support::CatalogueCase;
using testing_support::check_by_sampling;

// The Bezier points of the span with first flat index s, as discretization
// converts them.
template <std::size_t N>
void span_points(const BSplineCurve3D& curve, std::size_t s, std::array<HomogeneousPoint, N>& out) {
    const std::span<const double> weights = curve.weights() ? *curve.weights() : std::span<const double>{};
    span_bezier_points(curve.knot_vector(), curve.poles(), weights, s, out.data(), BlossomOrder::high_end_first, N);
}

DiscretizationCriteria criteria(double chord, std::optional<double> angle = std::nullopt) {
    return *DiscretizationCriteria::make(chord, angle);
}

class DiscretizeCatalogue : public ::testing::TestWithParam<CatalogueCase> {};

// Spans taken by knot index agree with the spans located by their middle.
TEST_P(DiscretizeCatalogue, SpanPointsByIndexMatchTheSpanHoldingTheMiddle) {
    const BSplineCurve3D curve = catalogue_curve(GetParam(), 7);
    const auto flat = curve.flat_knots();
    const std::size_t p = curve.degree();
    const std::size_t begin = curve.is_periodic() ? 0 : p;
    const std::size_t end = curve.is_periodic() ? flat.size() - 1 : flat.size() - p - 1;
    int spans = 0;
    for (std::size_t s = begin; s < end; ++s) {
        if (!(flat[s] < flat[s + 1])) continue;
        ++spans;
        std::array<HomogeneousPoint, 26> by_index{};
        std::array<HomogeneousPoint, 26> by_middle{};
        span_points(curve, s, by_index);
        curve.span_bezier_points(by_middle, (flat[s] + flat[s + 1]) * 0.5);
        for (std::size_t i = 0; i <= p; ++i) {
            for (std::size_t c = 0; c < 4; ++c) {
                EXPECT_NEAR(by_index[i][c], by_middle[i][c], 1e-9 * (1.0 + std::fabs(by_middle[i][c])))
                    << "span " << s << " point " << i << " coordinate " << c;
            }
        }
    }
    EXPECT_GT(spans, 0);
}

// The bounds reported for every segment hold at 66 sampled parameters, and
// every bound stays within the criteria (π only where no tangent exists).
TEST_P(DiscretizeCatalogue, ReportedBoundsHoldBySampling) {
    const BSplineCurve3D curve = catalogue_curve(GetParam(), 11);
    const std::vector<DiscretizationCriteria> cases{criteria(1e-2), criteria(1e-3, 0.1), criteria(0.5, 0.3),
                                                    criteria(0.05, 1.2), criteria(1e-4)};
    for (const auto& c : cases) {
        const Discretization3D d = discretize(curve, c);
        const Domain domain = curve.bounds();
        EXPECT_EQ(d.parameters.front(), domain.start);
        EXPECT_EQ(d.parameters.back(), domain.end);
        if (curve.is_periodic()) {
            EXPECT_GE(d.chord_deviations.size(), 3u);
            EXPECT_EQ(d.points.back(), d.points.front());
        } else {
            EXPECT_EQ(d.points.back(), curve.eval_point(domain.end));
        }
        check_by_sampling(
            d, c, [&](double t) { return curve.eval_point(t); }, [&](double t) { return curve.eval_derivative(t, 1); },
            10.0);
    }
}

// A rational cubic whose chord is not parallel to the tangent at its middle:
// the angle between tangent and segment exceeds half the turning, so the whole
// turning must be reported (and counted against the angle bound).
TEST(BSplineDiscretization, RationalCubicReportsItsWholeTurning) {
    const BSplineCurve3D curve = *BSplineCurve3D::make(
        3, {{-0.97, -1.87, -3.22}, {-3.43, -1.15, 2.72}, {0.77, -1.79, 4.15}, {2.89, 2.97, 3.01}},
        {1.29, 1.84, 1.33, 0.55}, {0, 1}, {4, 4}, false);
    const DiscretizationCriteria c = criteria(100.0, 0.8);
    const Discretization3D d = discretize(curve, c);
    const auto report = check_by_sampling(
        d, c, [&](double t) { return curve.eval_point(t); }, [&](double t) { return curve.eval_derivative(t, 1); },
        10.0);
    EXPECT_GT(report.worst_angle_ratio, 0.5);
}

// A degree 1 curve is straight: one segment per span with both deviations 0,
// except between coincident poles, which have no tangent: π, and 256 segments
// under an angle bound.
TEST(BSplineDiscretization, DegreeOneSpansAndCoincidentPoles) {
    const BSplineCurve3D curve = *BSplineCurve3D::make(1, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 2, 0}}, {0, 1, 2, 3},
                                                       {2, 1, 1, 2}, false);
    const Discretization3D plain = discretize(curve, criteria(1e-6));
    ASSERT_EQ(plain.chord_deviations.size(), 3u);
    EXPECT_EQ(plain.parameters, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(plain.chord_deviations, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(plain.angle_deviations, (std::vector<double>{0, 3.141592653589793, 0}));

    const Discretization3D bounded = discretize(curve, criteria(1e-6, 0.1));
    ASSERT_EQ(bounded.chord_deviations.size(), 1u + 256u + 1u);
    for (std::size_t i = 1; i <= 256; ++i) EXPECT_EQ(bounded.angle_deviations[i], 3.141592653589793);
    EXPECT_EQ(bounded.angle_deviations.front(), 0.0);
    EXPECT_EQ(bounded.angle_deviations.back(), 0.0);
}

// Non-rational quadratics keep half the turning: their chords are parallel to
// the tangent at the middle, so the sampled angle reaches the reported one.
TEST(BSplineDiscretization, QuadraticKeepsHalfTheTurning) {
    const BSplineCurve3D curve = *BSplineCurve3D::make(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 1}, {3, 3}, false);
    const DiscretizationCriteria c = criteria(1.0, 0.3);
    const Discretization3D d = discretize(curve, c);
    const auto report = check_by_sampling(
        d, c, [&](double t) { return curve.eval_point(t); }, [&](double t) { return curve.eval_derivative(t, 1); },
        1.0);
    EXPECT_GT(report.worst_angle_ratio, 0.9);
}

// A span one ulp wide is a piece of its own, found by its knot index: its
// middle parameter rounds onto the next knot, so locating it would give the
// next span instead.
TEST(BSplineDiscretization, UlpWideSpanIsTakenByItsIndex) {
    const double k = std::nextafter(1.0, 2.0);
    const double k_next = std::nextafter(k, 2.0);
    ASSERT_EQ((k + k_next) * 0.5, k_next);
    const BSplineCurve3D curve = *BSplineCurve3D::make(
        3, {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}, {4, 2, 2}, {5, 0, 1}}, {0, k, k_next, 2}, {4, 1, 1, 4}, false);
    const DiscretizationCriteria c = criteria(1e-3, 0.2);
    const Discretization3D d = discretize(curve, c);
    check_by_sampling(
        d, c, [&](double t) { return curve.eval_point(t); }, [&](double t) { return curve.eval_derivative(t, 1); },
        10.0);
    std::array<HomogeneousPoint, 26> by_index{};
    span_points(curve, 4, by_index);
    const Point3D at_k = curve.eval_point(k_next);
    EXPECT_NEAR(by_index[3][0], at_k.x, 1e-9);
    EXPECT_NEAR(by_index[3][1], at_k.y, 1e-9);
    EXPECT_NEAR(by_index[0][0], at_k.x, 1e-9);
}

// A periodic curve trimmed across its seam visits the previous period's spans
// shifted by one period; a range starting 1e-13 before a knot skips the sliver
// in front of it and still starts exactly at `first`.
TEST(BSplineDiscretization, TrimmedRangesAcrossTheSeamAndSlivers) {
    const BSplineCurve3D curve = catalogue_curve(catalogue()[7], 3);  // periodic cubic, knots 0 .. 6
    const DiscretizationCriteria c = criteria(1e-3);
    const auto point = [&](double t) { return curve.eval_point(t); };
    const auto tangent = [&](double t) { return curve.eval_derivative(t, 1); };
    {
        const auto trimmed = *TrimmedCurve3D::make(Curve3D(curve), -1.5, 2.5);
        const Discretization3D d = discretize(trimmed, c);
        EXPECT_EQ(d.parameters.front(), -1.5);
        EXPECT_EQ(d.parameters.back(), 2.5);
        EXPECT_EQ(d.points.back(), curve.eval_point(2.5));
        check_by_sampling(d, c, point, tangent, 10.0);
        EXPECT_TRUE(std::ranges::find(d.parameters, 0.0) != d.parameters.end());
        EXPECT_TRUE(std::ranges::find(d.parameters, -1.0) != d.parameters.end());
    }
    {
        const double first = 2.0 - 1e-13;
        const auto trimmed = *TrimmedCurve3D::make(Curve3D(curve), first, 3.5);
        const Discretization3D d = discretize(trimmed, c);
        EXPECT_EQ(d.parameters.front(), first);
        EXPECT_EQ(d.points.front(), curve.eval_point(first));
        EXPECT_GT(d.parameters[1], 2.0);
    }
    {
        // Shorter than the sliver tolerance and straddling a knot: nothing is
        // left out when nothing else would remain.
        const auto trimmed = *TrimmedCurve3D::make(Curve3D(curve), 2.0 - 1e-13, 2.0 + 1e-13);
        const Discretization3D d = discretize(trimmed, c);
        EXPECT_GE(d.chord_deviations.size(), 1u);
        EXPECT_EQ(d.parameters.front(), 2.0 - 1e-13);
        EXPECT_EQ(d.parameters.back(), 2.0 + 1e-13);
    }
    {
        // One whole period is closed.
        const auto trimmed = *TrimmedCurve3D::make(Curve3D(curve), 0.5, 6.5);
        const Discretization3D d = discretize(trimmed, c);
        EXPECT_EQ(d.points.back(), d.points.front());
        check_by_sampling(d, c, point, tangent, 10.0);
    }
}

// A closed single-span curve with a generous tolerance gets three segments.
TEST(BSplineDiscretization, ClosedCurveGetsThreeSegmentsAtLeast) {
    const BSplineCurve3D curve = *BSplineCurve3D::make(2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 3}, {1, 1, 1, 1},
                                                       true);
    const Discretization3D d = discretize(curve, criteria(100.0));
    EXPECT_EQ(d.chord_deviations.size(), 3u);
    EXPECT_EQ(d.points.back(), d.points.front());
}

// A count too large to hold is refused with std::bad_alloc, whatever the
// degree and with or without an angle bound (the leaves are handed over after
// the walk, the refusal must still reach the caller). Straight degree 1 spans
// need one segment whatever the bounds.
class DiscretizeCurvedCatalogue : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(DiscretizeCurvedCatalogue, UnholdableCountsAreRefused) {
    const BSplineCurve3D curve = catalogue_curve(GetParam(), 5);
    ASSERT_GE(curve.degree(), 2u);
    const double tiny = std::numeric_limits<double>::denorm_min();
    EXPECT_THROW(discretize(curve, criteria(tiny)), std::bad_alloc);
    EXPECT_THROW(discretize(curve, criteria(tiny, 0.1)), std::bad_alloc);
    EXPECT_THROW(discretize(curve, criteria(1.0, 1e-300)), std::bad_alloc);
    try {
        discretize(curve, criteria(tiny));
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "the discretization needs more than 67108864 segments");
    }
}

// A zigzag of `count` poles, degree 2, one span per pole.
BSplineCurve3D zigzag(std::size_t count) {
    std::vector<Point3D> poles;
    std::vector<double> knots;
    for (std::size_t i = 0; i < count; ++i) poles.push_back({double(i), i % 2 == 0 ? 1.0 : -1.0, 0.1 * double(i % 3)});
    for (std::size_t i = 0; i + 1 < count; ++i) knots.push_back(double(i));
    std::vector<std::uint32_t> mults(knots.size(), 1);
    mults.front() = mults.back() = 3;
    return *BSplineCurve3D::make(2, poles, knots, mults, false);
}

// A long wiggly curve whose spans each need a moderate count, adding up past
// the cap: refused before the collector holds more than its budget, with or
// without an angle bound.
TEST(BSplineDiscretization, ManySpansPastTheCapAreRefusedWithinTheBudget) {
    const BSplineCurve3D curve = zigzag(1000);
    for (const auto& c : {criteria(1e-12), criteria(1e-12, 0.1), criteria(1e-3, 1e-7)}) {
        discretization::RunCollector<Point3D> sink;
        try {
            discretization::for_each_run(curve, c, 1, sink, 0.0, 998.0);
            ADD_FAILURE() << "no refusal";
        } catch (const std::bad_alloc& e) {
            EXPECT_STREQ(e.what(), "the discretization needs more than 67108864 segments");
        }
        EXPECT_LE(sink.result().points.capacity(), 2 * discretization::SEGMENTS_BEFORE_COUNTING + 2);
        EXPECT_THROW(discretize(curve, c), std::bad_alloc);
    }
}

// A count past the storage budget is cut twice: the polyline is the one a
// collector that stores everything gets in one pass.
TEST(BSplineDiscretization, ALargeCountIsTheOnePassPolyline) {
    const BSplineCurve3D curve = zigzag(1000);
    for (const auto& c : {criteria(1.5e-7), criteria(1e-5, 1.5e-3)}) {
        const Discretization3D d = discretize(curve, c);
        const std::size_t n = d.chord_deviations.size();
        ASSERT_GT(n, discretization::SEGMENTS_BEFORE_COUNTING);
        discretization::RunCollector<Point3D> sink;
        sink.store(n);
        discretization::for_each_run(curve, c, 1, sink, 0.0, 998.0);
        ASSERT_TRUE(sink.complete());
        const Discretization3D& once = sink.result();
        ASSERT_EQ(once.parameters.size(), n);
        EXPECT_TRUE(std::equal(once.parameters.begin(), once.parameters.end(), d.parameters.begin()));
        EXPECT_TRUE(std::equal(once.points.begin() + 1, once.points.end(), d.points.begin() + 1));
        EXPECT_EQ(once.chord_deviations, d.chord_deviations);
        EXPECT_EQ(once.angle_deviations, d.angle_deviations);
    }
}

// A rational quintic with a short first span: its hodograph's control vectors
// spread around the origin on one half of that span, which has no turning
// bound of its own. The half inherits half its parent's bound, so halving
// goes on to where the bounds are tight: about two thousand points, where a
// walk that stopped at the span gave 995,091 under an angle of 0.01 (199,049
// under 0.05).
BSplineCurve3D short_span_quintic() {
    return *BSplineCurve3D::make(5,
                                 {{-2.5548783602290968, -2.458987500971421, -0.8411079290049712},
                                  {1.9325986749457282, 1.638228837718919, 1.23679900787765},
                                  {-2.294551302967967, -2.9214388043720065, -0.0779287550692005},
                                  {-1.4260698211205307, -0.11427157459204862, 2.745846865495494},
                                  {-2.953709119383464, 2.818164994456838, -1.9496261662016625},
                                  {2.5999991260304895, -2.5730716802697056, -0.4314899459244721},
                                  {-0.26767204817983803, -2.6784375458416836, -0.07055887431268548},
                                  {-2.430102569979984, -0.3329199694354199, 1.1491343952601536},
                                  {1.4650193434311172, -1.429680454836169, -0.22170316442477667},
                                  {0.9472853835442203, -1.0883379347957027, 1.136618294412238},
                                  {-0.4582423455147504, 1.0908831603965936, 2.3902513540596235}},
                                 {1.5917963743645582, 1.3396546861446526, 1.3031264205380766, 1.0110756819651665,
                                  1.7716135164745568, 1.184955725628918, 1.1091900020945158, 1.1105852189450407,
                                  0.6412586496959736, 0.8940220817407749, 0.6774196392853631},
                                 {0.0, 0.07945139364008483, 0.09691012216593684, 0.22061650981826142,
                                  0.4924534481246965, 0.8415117581449731, 1.0},
                                 {6, 1, 1, 1, 1, 1, 6}, false);
}

TEST(BSplineDiscretization, HalvesInheritHalfTheirParentsTurning) {
    const BSplineCurve3D curve = short_span_quintic();
    for (const auto& [angle, most] : {std::pair{0.01, 4046u}, std::pair{0.05, 1000u}}) {
        const DiscretizationCriteria c = criteria(0.12109185669824635, angle);
        const Discretization3D d = discretize(curve, c);
        EXPECT_LE(d.points.size(), most) << angle;
        check_by_sampling(
            d, c, [&](double t) { return curve.eval_point(t); }, [&](double t) { return curve.eval_derivative(t, 1); },
            10.0);
    }

    // The first span's piece: its own bound is about 9936, one of its halves
    // has none. Visited alone it is cut into a few hundred segments.
    const DiscretizationCriteria c = criteria(0.12109185669824635, 0.01);
    const discretization::Context context = discretization::Context::make(c, 5, true);
    Bezier piece;
    piece.degree = 5;
    piece.lo = 0.0;
    piece.hi = 0.07945139364008483;
    span_points(curve, 5, piece.h);
    Bezier left;
    Bezier right;
    piece.halve(left, right);
    ASSERT_TRUE(discretization::piece_turning(piece, true, context).has_value());
    EXPECT_NE(discretization::piece_turning(left, true, context).has_value(),
              discretization::piece_turning(right, true, context).has_value());
    discretization::RunCollector<Point3D> sink;
    const discretization::SegmentBounds bounds = discretization::piece_bounds(piece, true, context);
    discretization::visit_leaves(piece, true, bounds, context, 0, 1, sink);
    EXPECT_GT(bounds.count, 900000u);
    EXPECT_LT(sink.segments(), 1000u);
}

// The result is built in one step: its four lists are allocated once each,
// with no growth while the runs arrive, for open and closed curves and with or
// without an angle bound.
TEST(BSplineDiscretization, ResultListsAreAllocatedOnce) {
    std::vector<Point3D> poles;
    std::vector<double> weights;
    for (int i = 0; i < 20; ++i) {
        poles.push_back({i + std::sin(i * 1.7), 8.0 * std::cos(i * 2.3), 8.0 * std::sin(i * 0.9)});
        weights.push_back(1.2 + std::sin(i * 1.1) * 0.7);
    }
    const BSplineCurve3D open = *BSplineCurve3D::make(3, poles, weights, testing_support::iota_knots(18),
                                                      {4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4}, false);
    const BSplineCurve3D closed = *BSplineCurve3D::make(3, poles, weights, testing_support::iota_knots(21),
                                                        std::vector<std::uint32_t>(21, 1), true);
    for (const BSplineCurve3D* curve : {&open, &closed}) {
        for (const DiscretizationCriteria& c : {criteria(1e-3), criteria(1e-3, 0.1)}) {
            const long before = allocations_so_far();
            const Discretization3D d = discretize(*curve, c);
            const long after = allocations_so_far();
            EXPECT_GT(d.points.size(), 100u);
            EXPECT_EQ(after - before, 4);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, DiscretizeCatalogue, ::testing::ValuesIn(catalogue()), testing_support::ParamName{});
INSTANTIATE_TEST_SUITE_P(
    Curves, DiscretizeCurvedCatalogue,
    ::testing::ValuesIn(testing_support::rows_where(catalogue(), [](const CatalogueCase& c) { return c.degree >= 2; })),
    testing_support::ParamName{});

}  // namespace
}  // namespace tavrilon
