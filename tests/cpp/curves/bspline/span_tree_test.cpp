// The span data of a B-spline curve taken by knot index: every span keeps its
// own Bezier points, even one ulp wide.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "bspline_test_support.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "curves/bspline/projection_polynomial.hpp"
#include "param_name.hpp"

namespace tavrilon {
namespace {

using testing_support::catalogue_curve;
using testing_support::CatalogueCase;
using testing_support::kInf;
using testing_support::ParamName;

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// A span one ulp wide whose midpoint rounds onto its end, the start of the
// next span: the span's data must still be its own.
struct UlpSpanCase {
    std::string name;
    friend void PrintTo(const UlpSpanCase& c, std::ostream* os) { *os << c.name; }
    std::size_t degree;
    bool periodic;
    bool rational;
};

// 1 + ulp has an odd last bit, so the midpoint of [1 + ulp, 1 + 2 ulp] rounds
// (to even) onto 1 + 2 ulp.
const double kT0 = std::nextafter(1.0, 2.0);
const double kT1 = std::nextafter(kT0, 2.0);

BSplineCurve3D ulp_curve(const UlpSpanCase& c) {
    const std::uint32_t end = c.periodic ? 1 : static_cast<std::uint32_t>(c.degree + 1);
    const CatalogueCase cc{c.name,     c.degree,  {0, 0.5, kT0, kT1, 1.5, 2}, {end, 1, 1, 1, 1, end},
                           c.periodic, c.rational};
    return catalogue_curve(cc, 606);
}

class UlpSpan : public ::testing::TestWithParam<UlpSpanCase> {};

TEST_P(UlpSpan, SpanDataComesFromTheKnotIndex) {
    const BSplineCurve3D curve = ulp_curve(GetParam());
    ASSERT_EQ((kT0 + kT1) * 0.5, kT1);
    const std::vector<double> breaks = curve.knot_vector().breaks();
    ASSERT_EQ(breaks, (std::vector<double>{0, 0.5, kT0, kT1, 1.5, 2}));
    const std::vector<std::size_t> starts = curve.knot_vector().span_starts();
    ASSERT_EQ(starts.size(), breaks.size() - 1);
    const std::span<const double> flat = curve.flat_knots();
    for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(flat[starts[i]], breaks[i]);
        EXPECT_EQ(flat[starts[i] + 1], breaks[i + 1]);
    }

    const std::size_t p = curve.degree();
    const std::size_t tiny = 2;  // the span [kT0, kT1]
    // A search at its midpoint lands in the next span.
    double mid = (kT0 + kT1) * 0.5;
    EXPECT_EQ(curve.knot_vector().span_index(mid), starts[tiny + 1]);
    const std::size_t first = curve.knot_vector().first_pole(starts[tiny]);
    const Point3D at = curve.eval_point(kT0);

    // Its Bezier points all lie at the curve point of the span (the span's
    // own end), not spread along the next span.
    const SpanTree& tree = curve.span_tree();
    const auto bez = tree.span_bezier(tiny, p);
    for (const HomogeneousPoint& h : bez) {
        EXPECT_TRUE(testing_support::near(Point3D{h[0] / h[3], h[1] / h[3], h[2] / h[3]}, at, 1e-12));
    }
    // The extraction matrices agree with those Bezier points' supporting poles.
    const SpanTable table = curve.knot_vector().span_bezier_matrices(breaks);
    EXPECT_EQ(table.first_poles[tiny], first);

    // Its box is the box of its own supporting poles.
    BoundingBox3D expected{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};
    for (std::size_t k = 0; k <= p; ++k) {
        const Point3D& q = curve.poles()[wrap_pole(first + k, curve.pole_count(), curve.is_periodic())];
        expected.min = {std::min(expected.min.x, q.x), std::min(expected.min.y, q.y), std::min(expected.min.z, q.z)};
        expected.max = {std::max(expected.max.x, q.x), std::max(expected.max.y, q.y), std::max(expected.max.z, q.z)};
    }
    for (const BoxTree::Node& node : tree.boxes.nodes()) {
        if (std::holds_alternative<BoxTree::Leaf>(node.kind) && std::get<BoxTree::Leaf>(node.kind).box_index == tiny) {
            EXPECT_EQ(node.box, expected);
        }
    }

    // The length counts the next span once: compare with a fine polyline.
    const int samples = 20000;
    std::vector<double> us;
    for (int i = 0; i <= samples; ++i) us.push_back(breaks.front() + (breaks.back() - breaks.front()) * i / samples);
    const std::vector<Point3D> pts = curve.eval_points(us);
    double polyline = 0.0;
    for (std::size_t i = 1; i < pts.size(); ++i) polyline += distance(pts[i - 1], pts[i]);
    EXPECT_NEAR(curve.length(1e-9), polyline, 1e-4 * polyline);

    // Projection of the span's own point finds it.
    EXPECT_EQ(curve.project_point(at, Tolerance{}).distance, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Table, UlpSpan,
                         ::testing::Values(UlpSpanCase{"clamped_cubic", 3, false, false},
                                           UlpSpanCase{"clamped_cubic_rational", 3, false, true},
                                           UlpSpanCase{"clamped_degree_9", 9, false, true},
                                           UlpSpanCase{"periodic_quadratic", 2, true, false},
                                           UlpSpanCase{"periodic_cubic_rational", 3, true, true}),
                         ParamName{});

class OrdinaryKnots : public ::testing::TestWithParam<CatalogueCase> {};

// On ordinary knots the span data taken by knot index has the bits of the
// data found by searching the span's midpoint.
TEST_P(OrdinaryKnots, KeepTheBitsOfTheMidpointSearch) {
    const BSplineCurve3D curve = catalogue_curve(GetParam(), 12);
    const SpanTree& tree = curve.span_tree();
    const std::size_t p = curve.degree();
    for (std::size_t i = 0; i + 1 < tree.breaks.size(); ++i) {
        std::array<HomogeneousPoint, LARGE_BASIS> bez{};
        curve.span_bezier_points(bez, (tree.breaks[i] + tree.breaks[i + 1]) * 0.5);
        const auto held = tree.span_bezier(i, p);
        for (std::size_t k = 0; k <= p; ++k) {
            for (std::size_t c = 0; c < 4; ++c) EXPECT_TRUE(same_bits(held[k][c], bez[k][c])) << i << " " << k;
        }
    }
}

// What the nearest-point search reads about a span: the span's points lie in
// its Bezier box, its ends are the curve's points at the breaks, and the
// affine terms give the polynomial built for a point directly, within the
// polynomial's zero tolerance.
TEST_P(OrdinaryKnots, NearestSearchDataDescribesTheSpan) {
    const BSplineCurve3D curve = catalogue_curve(GetParam(), 12);
    const SpanTree& tree = curve.span_tree();
    const std::size_t p = curve.degree();
    const SpanNearestData data = build_span_nearest(tree, p, curve.is_rational());
    ASSERT_EQ(data.nearest.size(), tree.breaks.size() - 1);
    ASSERT_EQ(data.terms_per_span, curve.is_rational() ? 3 * p : 2 * p);
    testing_support::Random rng(77);
    for (std::size_t i = 0; i + 1 < tree.breaks.size(); ++i) {
        const SpanNearest& s = data.nearest[i];
        const double t0 = tree.breaks[i];
        const double t1 = tree.breaks[i + 1];
        EXPECT_TRUE(testing_support::near(s.start, curve.eval_point(t0), 1e-12)) << i;
        EXPECT_TRUE(testing_support::near(s.end, curve.eval_point(std::nextafter(t1, t0)), 1e-9)) << i;
        for (int k = 0; k <= 200; ++k) {
            const Point3D q = curve.eval_point(t0 + (t1 - t0) * k / 200.0);
            const double c[3] = {q.x, q.y, q.z};
            const double lo[3] = {s.box.min.x, s.box.min.y, s.box.min.z};
            const double hi[3] = {s.box.max.x, s.box.max.y, s.box.max.z};
            for (std::size_t a = 0; a < 3; ++a) {
                EXPECT_GE(c[a], lo[a] - 1e-12) << i;
                EXPECT_LE(c[a], hi[a] + 1e-12) << i;
            }
        }
        const auto bez = tree.span_bezier(i, p);
        const auto terms = data.span_terms(i);
        for (int k = 0; k < 5; ++k) {
            const Point3D point = rng.point(8.0);
            projection_polynomial::SpanPolynomial<80> direct;
            projection_polynomial::evaluate(curve.is_rational(), p, bez, point, direct);
            ASSERT_EQ(direct.count, terms.size());
            const Vector3D d = point - s.origin;
            for (std::size_t j = 0; j < terms.size(); ++j) {
                const double affine = terms[j][0] - ((terms[j][1] * d.x + terms[j][2] * d.y) + terms[j][3] * d.z);
                EXPECT_NEAR(affine, direct.coefficients[j], direct.tol) << i << " " << j;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OrdinaryKnots, ::testing::ValuesIn(testing_support::catalogue()), ParamName{});

}  // namespace
}  // namespace tavrilon
