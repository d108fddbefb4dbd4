#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "bspline/span_bezier.hpp"
#include "bspline_test_support.hpp"
#include "de_boor_oracle.hpp"
#include "param_name.hpp"

namespace tavrilon {
namespace {

using testing_support::catalogue;
using testing_support::catalogue_curve;
using testing_support::CatalogueCase;
using testing_support::oracle_curve;

// The point of Bezier control points at fraction t by the Bernstein sum
// (binomials and powers, no de Casteljau), then the weight divided out.
Point3D bernstein_point(std::span<const HomogeneousPoint> h, double t) {
    const std::size_t p = h.size() - 1;
    std::array<double, 4> sum{};
    double binomial = 1.0;
    for (std::size_t k = 0; k <= p; ++k) {
        const double b = binomial * std::pow(t, static_cast<double>(k)) * std::pow(1.0 - t, static_cast<double>(p - k));
        for (std::size_t c = 0; c < 4; ++c) sum[c] += b * h[k][c];
        binomial = binomial * static_cast<double>(p - k) / static_cast<double>(k + 1);
    }
    return {sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3]};
}

std::span<const double> weights_of(const BSplineCurve3D& c) {
    return c.weights() ? *c.weights() : std::span<const double>{};
}

bool same_bits(const HomogeneousPoint& a, const HomogeneousPoint& b) {
    for (std::size_t c = 0; c < 4; ++c) {
        if (std::bit_cast<std::uint64_t>(a[c]) != std::bit_cast<std::uint64_t>(b[c])) return false;
    }
    return true;
}

// The spans of the domain by the index of their first flat knot.
std::vector<std::size_t> span_indices(const BSplineCurve3D& c) {
    const auto flat = c.flat_knots();
    const std::size_t p = c.degree();
    const std::size_t begin = c.is_periodic() ? 0 : p;
    const std::size_t end = c.is_periodic() ? flat.size() - 1 : flat.size() - p - 1;
    std::vector<std::size_t> out;
    for (std::size_t s = begin; s < end; ++s) {
        if (flat[s] < flat[s + 1]) out.push_back(s);
    }
    return out;
}

class SpanPieces : public ::testing::TestWithParam<CatalogueCase> {};

// Every span's piece, taken from either end first, traces the curve of the
// textbook de Boor evaluation over the span (periodic spans past the seam
// included), and its restriction and halves trace the same curve.
TEST_P(SpanPieces, TraceTheCurveOfTheDeBoorOracle) {
    for (const std::uint64_t seed : {3u, 11u}) {
        const BSplineCurve3D curve = catalogue_curve(GetParam(), seed);
        const KnotVector& kv = curve.knot_vector();
        const std::size_t p = curve.degree();
        const auto flat = curve.flat_knots();
        // Conversion loses a little more with the degree (binomials up to C(25, 12)).
        const double tol = (p > 9 ? 1e-8 : 1e-11) * 5.0;
        for (const std::size_t s : span_indices(curve)) {
            for (const BlossomOrder order : {BlossomOrder::low_end_first, BlossomOrder::high_end_first}) {
                Bezier piece;
                piece.degree = p;
                piece.lo = flat[s];
                piece.hi = flat[s + 1];
                span_bezier_points(kv, curve.poles(), weights_of(curve), s, piece.h.data(), order);
                Bezier low;
                Bezier high;
                piece.halve(low, high);
                const double w = piece.hi - piece.lo;
                const Bezier mid = piece.restricted(piece.lo + 0.2 * w, piece.lo + 0.7 * w);
                for (const Bezier* q : std::initializer_list<const Bezier*>{&piece, &low, &high, &mid}) {
                    const std::span<const HomogeneousPoint> h(q->h.data(), p + 1);
                    for (const double f : {0.0, 0.3, 0.5, 0.9, 1.0}) {
                        const double u = q->lo + f * (q->hi - q->lo);
                        const Point3D want = oracle_curve(kv, curve.poles(), weights_of(curve), u).point;
                        EXPECT_LE(distance(bernstein_point(h, f), want), tol)
                            << "span " << s << " order " << static_cast<int>(order) << " u " << u;
                    }
                }
            }
        }
    }
}

// Asking for the first k points gives those points of the whole piece bit
// for bit, from either end; the written-out cubic (all four points, from
// either end) does the operations of the loops; the end points, p levels at
// one end from the poles, are the same bits from either end; a curve without
// weights gives the bits of the same curve with weights all 1.
TEST_P(SpanPieces, FastFormsGiveTheBitsOfTheLoops) {
    const BSplineCurve3D curve = catalogue_curve(GetParam(), 5);
    const KnotVector& kv = curve.knot_vector();
    const std::size_t p = curve.degree();
    const std::vector<double> ones(curve.poles().size(), 1.0);
    for (const std::size_t s : span_indices(curve)) {
        std::array<HomogeneousPoint, BEZIER_CAPACITY> low;
        std::array<HomogeneousPoint, BEZIER_CAPACITY> high;
        span_bezier_points(kv, curve.poles(), weights_of(curve), s, low.data(), BlossomOrder::low_end_first);
        span_bezier_points(kv, curve.poles(), weights_of(curve), s, high.data(), BlossomOrder::high_end_first);
        EXPECT_TRUE(same_bits(low[0], high[0])) << "span " << s;
        EXPECT_TRUE(same_bits(low[p], high[p])) << "span " << s;
        for (const BlossomOrder order : {BlossomOrder::low_end_first, BlossomOrder::high_end_first}) {
            std::array<HomogeneousPoint, BEZIER_CAPACITY> all;
            span_bezier_points(kv, curve.poles(), weights_of(curve), s, all.data(), order);
            for (std::size_t count = 1; count <= p; ++count) {
                std::array<HomogeneousPoint, BEZIER_CAPACITY> part;
                span_bezier_points(kv, curve.poles(), weights_of(curve), s, part.data(), order, count);
                for (std::size_t k = 0; k < count; ++k) {
                    EXPECT_TRUE(same_bits(part[k], all[k])) << "span " << s << " count " << count << " point " << k;
                }
            }
            if (!curve.weights()) {
                std::array<HomogeneousPoint, BEZIER_CAPACITY> unit;
                span_bezier_points(kv, curve.poles(), ones, s, unit.data(), order);
                for (std::size_t k = 0; k <= p; ++k) EXPECT_TRUE(same_bits(unit[k], all[k])) << "span " << s;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SpanPieces, ::testing::ValuesIn(catalogue()), testing_support::ParamName{});

// Spans of a billionth of the curve's parameter range, far
// from the origin and at tiny and huge scales, each taken by its index: the
// pieces trace the oracle's curve, scaled with it.
TEST(SpanPieces, NarrowSpansAtAnyScale) {
    struct Case {
        double scale;
        double offset;
        double narrow;  // the narrow spans' width, before scaling
    };
    for (const Case c : {Case{1.0, 0.0, 1e-9}, Case{1e-6, 0.0, 1e-9}, Case{1e6, 0.0, 1e-9}, Case{1.0, 1e7, 1e-8}}) {
        for (const std::size_t p : {1u, 2u, 3u, 4u, 5u}) {
            std::vector<double> knots{0.0, 1.0, 1.0 + c.narrow, 2.0, 2.0 + c.narrow, 3.0};
            for (double& k : knots) k = c.offset + c.scale * k;
            std::vector<std::uint32_t> mults(knots.size(), 1);
            mults.front() = mults.back() = static_cast<std::uint32_t>(p + 1);
            const std::size_t n = knots.size() - 2 + p + 1;
            testing_support::Random rng(40 + p);
            std::vector<Point3D> poles;
            std::vector<double> weights;
            for (std::size_t i = 0; i < n; ++i) {
                const Point3D q = rng.point(5.0);
                poles.push_back({c.offset + c.scale * q.x, c.offset + c.scale * q.y, c.scale * q.z});
                weights.push_back(rng.uniform(0.3, 3.0));
            }
            const BSplineCurve3D curve = *BSplineCurve3D::make(p, poles, weights, knots, mults, false);
            const auto flat = curve.flat_knots();
            for (const std::size_t s : span_indices(curve)) {
                std::array<HomogeneousPoint, BEZIER_CAPACITY> h;
                span_bezier_points(curve.knot_vector(), curve.poles(), weights, s, h.data());
                for (const double f : {0.0, 0.3, 0.5, 1.0}) {
                    // The fraction of the parameter as rounded, so that the
                    // steep narrow spans compare the same point.
                    const double u = flat[s] + f * (flat[s + 1] - flat[s]);
                    const double at = (u - flat[s]) / (flat[s + 1] - flat[s]);
                    const Point3D want = oracle_curve(curve.knot_vector(), curve.poles(), weights, u).point;
                    const Point3D got = bernstein_point(std::span<const HomogeneousPoint>(h.data(), p + 1), at);
                    EXPECT_LE(distance(got, want), 1e-9 * c.scale + 1e-13 * c.offset)
                        << "scale " << c.scale << " offset " << c.offset << " degree " << p << " span " << s;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavrilon
