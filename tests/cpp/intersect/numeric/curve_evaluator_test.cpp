// The numeric intersection's curve evaluator, a span cache over the B-spline
// core, against the textbook de Boor oracle and against the curve's own
// evaluation, case by case: points, tangents and second derivatives at every
// knot, next to it, inside the spans, at and past the domain ends, at the
// period ends and at NaN, on open, periodic, rational, large (no span tree)
// and trimmed curves of degrees 1 to 9; and the Bezier pieces' point, tangent
// and halving against Bernstein sums and de Casteljau's construction in long
// double.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bspline/de_casteljau.hpp"
#include "bspline/homogeneous.hpp"
#include "bspline/periodic_wrap.hpp"
#include "bspline_test_support.hpp"
#include "intersect/numeric/bezier_meeting.hpp"
#include "intersect/numeric/curve_beziers.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "numeric_support.hpp"
#include "sample_source.hpp"

namespace tavrilon {
namespace {

using testing_support::kNaN;
using testing_support::SampleSource;

constexpr double EPS = std::numeric_limits<double>::epsilon();

// One curve of the corpus, with what sets the size of its rounding errors.
struct Case {
    std::string name;
    BSplineCurve3D curve;
    double extent = 0.0;     // largest pole coordinate
    double rate = 0.0;       // degree over the narrowest span
    double weights = 1.0;    // largest weight over smallest
};

std::vector<std::uint32_t> ones(std::size_t n) { return std::vector<std::uint32_t>(n, 1); }

Case make_case(SampleSource& rng, std::size_t degree, bool rational, bool periodic, std::size_t spans, double scale,
               bool corner) {
    std::vector<double> knots{0.0};
    for (std::size_t i = 1; i < spans; ++i) knots.push_back(static_cast<double>(i) + rng.uniform(-0.3, 0.3));
    knots.push_back(static_cast<double>(spans));
    for (double& k : knots) k = k * (2.0 / static_cast<double>(spans)) - 0.5;  // domain [-0.5, 1.5]
    std::vector<std::uint32_t> mults = ones(knots.size());
    if (periodic) {
        // Periodic: pole count = sum of multiplicities less the last.
        if (corner && spans > 2) mults[spans / 2] = static_cast<std::uint32_t>(std::max<std::size_t>(degree - 1, 1));
    } else {
        mults.front() = mults.back() = static_cast<std::uint32_t>(degree + 1);
        if (corner && spans > 2) mults[spans / 2] = static_cast<std::uint32_t>(degree);
    }
    std::size_t count = 0;
    for (std::uint32_t m : mults) count += m;
    const std::size_t pole_count = periodic ? count - mults.back() : count - degree - 1;
    std::vector<Point3D> poles;
    std::optional<std::vector<double>> weights;
    if (rational) weights.emplace();
    double extent = 0.0;
    double wmin = 1.0;
    double wmax = 1.0;
    for (std::size_t i = 0; i < pole_count; ++i) {
        const Point3D p = rng.point(scale);
        poles.push_back(p);
        extent = std::max({extent, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        if (rational) {
            weights->push_back(rng.uniform(0.5, 2.0));
            wmin = std::min(wmin, weights->back());
            wmax = std::max(wmax, weights->back());
        }
    }
    double narrowest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < knots.size(); ++i) narrowest = std::min(narrowest, knots[i] - knots[i - 1]);
    std::ostringstream name;
    name << "degree " << degree << (rational ? " rational" : "") << (periodic ? " periodic" : " open") << ", " << spans
         << " spans, scale " << scale << (corner ? ", corner" : "");
    BSplineCurve3D curve =
        BSplineCurve3D::make(degree, std::move(poles), std::move(weights), knots, mults, periodic).value();
    return {name.str(), std::move(curve), extent, static_cast<double>(degree) / narrowest, wmax / wmin};
}

std::vector<Case> corpus() {
    std::vector<Case> out;
    SampleSource rng(25);
    for (std::size_t degree : {1, 2, 3, 4, 5, 9}) {
        for (bool rational : {false, true}) {
            for (bool periodic : {false, true}) {
                for (bool corner : {false, true}) {
                    const double scale = rng.chance(0.5) ? 1.0 : (rng.chance(0.5) ? 1e-3 : 1e4);
                    const std::size_t spans = periodic ? degree + 1 + rng.below(5) : 1 + rng.below(6);
                    out.push_back(make_case(rng, degree, rational, periodic, spans, scale, corner));
                }
            }
        }
    }
    // Large curves, evaluated without a span tree.
    for (std::size_t degree : {1, 3, 5}) {
        for (bool rational : {false, true}) {
            out.push_back(make_case(rng, degree, rational, false, CurveBeziers::LARGE_SPANS + 40, 1.0, degree == 3));
        }
    }
    return out;
}

// The parameters probed on a curve: every break and its neighbours, points
// inside the spans, the domain ends and beyond, and NaN.
std::vector<double> probes(const BSplineCurve3D& c, SampleSource& rng) {
    const std::vector<double> breaks = c.knot_vector().breaks();
    const double lo = breaks.front();
    const double hi = breaks.back();
    std::vector<double> ts;
    const std::size_t stride = breaks.size() > 200 ? breaks.size() / 50 : 1;
    for (std::size_t i = 0; i < breaks.size(); i += stride) {
        const double b = breaks[i];
        ts.push_back(b);
        ts.push_back(std::nextafter(b, -INFINITY));
        ts.push_back(std::nextafter(b, INFINITY));
        if (i + 1 < breaks.size()) ts.push_back(b + (breaks[i + 1] - b) * rng.unit());
    }
    ts.push_back(hi);
    ts.push_back(std::nextafter(hi, -INFINITY));
    for (int k = 0; k < 20; ++k) ts.push_back(rng.uniform(lo, hi));
    for (double f : {-2.75, -1.0, -0.25, 1.25, 2.0, 3.5}) ts.push_back(lo + f * (hi - lo));
    ts.push_back(kNaN);
    return ts;
}

// |a - b| in units of the rounding of a quantity of size `size`.
double units(double a, double b, double size) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0.0 : INFINITY;
    return std::fabs(a - b) / (EPS * size);
}

double worst(const CurveJet& a, const CurveJet& b, const Case& c, double t, unsigned order) {
    // The rounding of the point grows with the extent, that of the k-th
    // derivative with rate^k, both with the weight ratio, and a parameter
    // brought into the period by another route moves by an ulp of t.
    const double w = c.weights * c.weights * c.weights;
    const double reach = 1.0 + (std::isnan(t) ? 0.0 : std::fabs(t));
    double u = std::max({units(a.point.x, b.point.x, c.extent * w * reach),
                         units(a.point.y, b.point.y, c.extent * w * reach),
                         units(a.point.z, b.point.z, c.extent * w * reach)});
    if (order >= 1) {
        const double s = c.extent * w * c.rate * reach;
        u = std::max(
            {u, units(a.first.x, b.first.x, s), units(a.first.y, b.first.y, s), units(a.first.z, b.first.z, s)});
    }
    if (order >= 2) {
        const double s = c.extent * w * c.rate * c.rate * reach;
        u = std::max(
            {u, units(a.second.x, b.second.x, s), units(a.second.y, b.second.y, s), units(a.second.z, b.second.z, s)});
    }
    return u;
}

CurveJet as_jet(Point3D p) { return {p, Vector3D{}, Vector3D{}}; }

// Where the textbook de Boor oracle evaluates t: an open curve's t clamped
// into the domain, a periodic one's wrapped by the remainder. The evaluator is
// compared with the oracle there: at a knot where the curve has a corner, a
// parameter wrapped by another route an ulp away takes the other side.
double oracle_parameter(const BSplineCurve3D& curve, double t) {
    return testing_support::oracle_parameter(testing_support::oracle_direction(curve.knot_vector()), t);
}

// The curve at a parameter of its domain by the oracle.
CurveJet oracle_jet(const BSplineCurve3D& curve, double t) {
    const testing_support::Reference r = testing_support::reference_derivatives(curve, t);
    return {r.point, r.first, r.second};
}

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Rounding units allowed between the evaluator and the oracle, and between
// the evaluator and the curve's own evaluation. A wrong span, knot, weight or
// derivative factor is off by far more.
constexpr double ALLOWED = 64.0;

TEST(CurveEvaluator, AgreesWithTheDeBoorOracleAndTheCurve) {
    SampleSource rng(2501);
    double seen = 0.0;
    for (const Case& c : corpus()) {
        const CurveArg arg{Curve3D(BSplineCurve3D(c.curve))};
        const CurveEvaluator now(arg);
        for (const double t : probes(c.curve, rng)) {
            SCOPED_TRACE(c.name + ", t = " + std::to_string(t));
            const CurveJet own = c.curve.derivatives(t, 2);
            const CurveJet j = now.jet(t);
            const CurveJet pt = now.point_tangent(t);
            const Point3D p = now.point(t);
            // The three calls agree with each other bit for bit.
            EXPECT_TRUE(same_bits(p.x, j.point.x) && same_bits(p.y, j.point.y) && same_bits(p.z, j.point.z));
            EXPECT_TRUE(same_bits(pt.first.x, j.first.x) && same_bits(pt.first.y, j.first.y) &&
                        same_bits(pt.first.z, j.first.z));
            EXPECT_TRUE(same_bits(pt.point.x, j.point.x));
            EXPECT_EQ(pt.second.x, 0.0);
            // The curve's own evaluation, everywhere (NaN and the period end
            // included; at NaN only the point is NaN, the derivatives of a
            // line's span, or the second of a parabola's, not depending on t).
            const double vs_own = worst(j, own, c, t, std::isnan(t) ? 0 : 2);
            EXPECT_LE(vs_own, ALLOWED) << "against the curve's own evaluation";
            seen = std::max(seen, vs_own);
            if (std::isnan(t)) {
                // NaN in, NaN out, on open and periodic curves alike, as the
                // curve's own evaluation gives.
                EXPECT_TRUE(std::isnan(j.point.x) && std::isnan(j.point.y) && std::isnan(j.point.z));
                continue;
            }
            const double w = oracle_parameter(c.curve, t);
            const CurveJet oracle = oracle_jet(c.curve, w);
            const double u = std::max({worst(now.jet(w), oracle, c, t, 2), worst(now.point_tangent(w), oracle, c, t, 1),
                                       worst(as_jet(now.point(w)), oracle, c, t, 0)});
            EXPECT_LE(u, ALLOWED) << "against the de Boor oracle at " << w;
            seen = std::max(seen, u);
        }
    }
    RecordProperty("largest_difference_in_rounding_units", std::to_string(seen));
}

// The steps of degrees 1 to 3 are written out for speed; every degree must
// give the bits of the core's de Casteljau jet on the span's Bezier points
// (the span tree's, or for a large curve its own conversion) at the span's
// local parameter, then its quotient rule.
TEST(CurveEvaluator, EveryDegreeGivesTheCoreDeCasteljauBits) {
    SampleSource rng(2505);
    for (const Case& c : corpus()) {
        SCOPED_TRACE(c.name);
        const CurveArg arg{Curve3D(BSplineCurve3D(c.curve))};
        const CurveEvaluator now(arg);
        const bool large = large_spline(c.curve);
        const KnotVector& knots = c.curve.knot_vector();
        const std::vector<double> breaks = large ? knots.breaks() : c.curve.span_tree().breaks;
        const std::vector<std::size_t> starts = knots.span_starts();
        const std::size_t p = c.curve.degree();
        for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
            const double lo = breaks[k];
            const double hi = breaks[k + 1];
            const double inv = 1.0 / (hi - lo);
            for (const double t : {lo, lo + 0.5 * (hi - lo), rng.uniform(lo, hi)}) {
                if (!(t < hi)) continue;
                SCOPED_TRACE("t = " + std::to_string(t));
                std::array<HomogeneousPoint, BEZIER_CAPACITY> q;
                if (large) {
                    span_bezier_points(knots, c.curve.poles(), c.curve.weights().value_or(std::span<const double>()),
                                       starts[k], q.data());
                } else {
                    const std::span<const HomogeneousPoint> net = c.curve.span_tree().span_bezier(k, p);
                    std::copy(net.begin(), net.end(), q.begin());
                }
                HomogeneousSums<3> sums;
                de_casteljau::jet(q, p, (t - lo) * inv, 2, sums[0], sums[1], sums[2]);
                for (double& x : sums[1]) x *= inv;
                for (double& x : sums[2]) x *= inv * inv;
                const CurveJet want = quotient_rule<3>(sums, c.curve.weights().has_value());
                const CurveJet got = now.jet(t);
                const Point3D point = now.point(t);
                for (const auto& [a, b] : {std::pair{got.point, want.point}, std::pair{point, want.point}}) {
                    EXPECT_TRUE(same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z));
                }
                for (const auto& [a, b] : {std::pair{got.first, want.first}, std::pair{got.second, want.second}}) {
                    EXPECT_TRUE(same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z));
                }
            }
        }
    }
}

TEST(CurveEvaluator, PointsAreThePointsOneByOne) {
    SampleSource rng(2502);
    for (const Case& c : corpus()) {
        SCOPED_TRACE(c.name);
        const CurveArg arg{Curve3D(BSplineCurve3D(c.curve))};
        const CurveEvaluator now(arg);
        const CurveEvaluator single(arg);
        std::vector<double> ts = probes(c.curve, rng);
        std::vector<double> ascending;
        for (double t : ts) {
            if (!std::isnan(t)) ascending.push_back(t);
        }
        std::sort(ascending.begin(), ascending.end());
        for (const std::vector<double>* set : {&ts, &ascending}) {
            const std::size_t n = set->size();
            std::vector<double> x(n), y(n), z(n);
            now.points(*set, x.data(), y.data(), z.data());
            for (std::size_t i = 0; i < n; ++i) {
                const double t = (*set)[i];
                SCOPED_TRACE("t = " + std::to_string(t));
                const Point3D p = single.point(t);
                EXPECT_TRUE(same_bits(x[i], p.x) && same_bits(y[i], p.y) && same_bits(z[i], p.z));
                if (std::isnan(t)) continue;
                const double w = oracle_parameter(c.curve, t);
                EXPECT_LE(worst(as_jet(single.point(w)), oracle_jet(c.curve, w), c, t, 0), ALLOWED);
            }
        }
    }
}

TEST(CurveEvaluator, TrimmedCurvesEvaluateTheirBasisCurve) {
    SampleSource rng(2503);
    Case c = make_case(rng, 3, true, false, 5, 1.0, true);
    const CurveArg arg{TrimmedCurve3D::make(Curve3D(BSplineCurve3D(c.curve)), 0.1, 0.9).value()};
    const CurveEvaluator now(arg);
    for (double t : {-0.5, 0.0, 0.1, 0.5, 0.9, 1.2, 1.5}) {
        SCOPED_TRACE(t);
        EXPECT_LE(worst(now.jet(t), oracle_jet(c.curve, t), c, t, 2), ALLOWED);
        EXPECT_LE(worst(now.jet(t), c.curve.derivatives(t, 2), c, t, 2), ALLOWED);
    }
}

// A random piece of the given degree: control points within `scale`, weights
// in [0.5, 2] or all 1.
Bezier random_piece(SampleSource& rng, std::size_t degree, bool rational, double scale) {
    Bezier p;
    p.degree = degree;
    p.lo = rng.uniform(-1.0, 0.0);
    p.hi = p.lo + rng.uniform(0.01, 2.0);
    for (std::size_t i = 0; i <= degree; ++i) {
        const Point3D q = rng.point(scale);
        const double w = rational ? rng.uniform(0.5, 2.0) : 1.0;
        p.h[i] = {w * q.x, w * q.y, w * q.z, w};
    }
    return p;
}

// A homogeneous control point in long double.
using Wide = std::array<long double, 4>;

// The homogeneous value of the piece's polynomial at x and its derivative in
// x, by Bernstein sums in long double.
std::pair<Wide, Wide> bernstein_value_and_slope(const Bezier& p, long double x) {
    const std::size_t n = p.degree;
    const auto bernstein = [&](std::size_t m, std::size_t i) {
        long double choose = 1.0L;
        for (std::size_t k = 0; k < i; ++k) choose = choose * static_cast<long double>(m - k) / (k + 1);
        return choose * std::pow(x, static_cast<long double>(i)) * std::pow(1.0L - x, static_cast<long double>(m - i));
    };
    Wide value{};
    Wide slope{};
    for (std::size_t i = 0; i <= n; ++i) {
        const long double b = bernstein(n, i);
        for (std::size_t k = 0; k < 4; ++k) value[k] += b * p.h[i][k];
        if (i == n) continue;
        const long double d = static_cast<long double>(n) * bernstein(n - 1, i);
        for (std::size_t k = 0; k < 4; ++k) slope[k] += d * (static_cast<long double>(p.h[i + 1][k]) - p.h[i][k]);
    }
    return {value, slope};
}

// The pieces' point and tangent (bezier_meeting) against the Bernstein sums and
// the quotient rule, and their halves (curve_beziers) against de Casteljau's
// construction at the middle, both in long double.
TEST(CurveEvaluator, PieceFormsAgreeWithLongDoubleBezierForms) {
    SampleSource rng(2504);
    double seen = 0.0;
    for (int round = 0; round < 200; ++round) {
        const std::size_t degree = 1 + rng.below(7);
        const bool rational = rng.chance(0.5);
        const double scale = rng.chance(0.5) ? 1.0 : 1e3;
        const Bezier p = random_piece(rng, degree, rational, scale);
        SCOPED_TRACE("degree " + std::to_string(degree) + (rational ? " rational" : ""));
        for (double x : {0.0, 1.0, 0.5, rng.unit(), rng.unit(), -0.25, 1.25}) {
            // Rounding units: the control points' size, grown by the sum of
            // the Bernstein values' magnitudes ((|1 - x| + |x|)^n, 1 inside
            // the piece) and by the largest weight over the weight at x, and
            // again by the point's own size in those units when the quotient
            // divides by a weight near zero (past the ends of a rational
            // piece); times the degree and that ratio again for the tangent.
            const double n = static_cast<double>(degree);
            const auto [value, slope] = bernstein_value_and_slope(p, x);
            double wmax = 0.0;
            for (std::size_t i = 0; i <= degree; ++i) wmax = std::max(wmax, p.h[i][3]);
            const double ratio = wmax / std::fabs(static_cast<double>(value[3]));
            const double growth = std::pow(std::fabs(1.0 - x) + std::fabs(x), n);
            const double size = scale * 16.0 * growth * ratio * (1.0 + growth * ratio);
            Point3D a;
            Vector3D u;
            bezier_point_tangent(p, x, a, u);
            std::array<double, 3> point{};
            std::array<double, 3> tangent{};
            for (std::size_t k = 0; k < 3; ++k) {
                const long double c = value[k] / value[3];
                point[k] = static_cast<double>(c);
                tangent[k] = static_cast<double>((slope[k] - slope[3] * c) / value[3]);
            }
            const double d = std::max({units(a.x, point[0], size), units(a.y, point[1], size),
                                       units(a.z, point[2], size), units(u.x, tangent[0], size * degree * ratio),
                                       units(u.y, tangent[1], size * degree * ratio),
                                       units(u.z, tangent[2], size * degree * ratio)});
            EXPECT_LE(d, ALLOWED) << "x = " << x;
            seen = std::max(seen, d);
        }
        // The halves: the first and last points of each level of de
        // Casteljau's triangle at 1/2, over the two halves of [lo, hi].
        std::array<Wide, BEZIER_CAPACITY> w{};
        for (std::size_t i = 0; i <= degree; ++i) {
            for (std::size_t k = 0; k < 4; ++k) w[i][k] = p.h[i][k];
        }
        std::array<Wide, BEZIER_CAPACITY> low_want{};
        std::array<Wide, BEZIER_CAPACITY> high_want{};
        low_want[0] = w[0];
        high_want[degree] = w[degree];
        for (std::size_t level = 1; level <= degree; ++level) {
            for (std::size_t i = 0; i + level <= degree; ++i) {
                for (std::size_t k = 0; k < 4; ++k) w[i][k] = (w[i][k] + w[i + 1][k]) / 2;
            }
            low_want[level] = w[0];
            high_want[degree - level] = w[degree - level];
        }
        Bezier low;
        Bezier high;
        p.halve(low, high);
        EXPECT_EQ(low.degree, degree);
        EXPECT_EQ(high.degree, degree);
        EXPECT_EQ(low.lo, p.lo);
        EXPECT_EQ(high.hi, p.hi);
        EXPECT_EQ(low.hi, high.lo);
        const long double middle = (static_cast<long double>(p.lo) + p.hi) / 2;
        EXPECT_LE(std::fabs(low.hi - middle), EPS * (std::fabs(p.lo) + std::fabs(p.hi)))
            << "the halves meet at " << low.hi;
        const double size = scale * 16.0;
        for (std::size_t i = 0; i <= degree; ++i) {
            for (std::size_t k = 0; k < 4; ++k) {
                const double d = std::max(units(low.h[i][k], static_cast<double>(low_want[i][k]), size),
                                          units(high.h[i][k], static_cast<double>(high_want[i][k]), size));
                EXPECT_LE(d, ALLOWED) << "control point " << i;
                seen = std::max(seen, d);
            }
        }
    }
    RecordProperty("largest_difference_in_rounding_units", std::to_string(seen));
}

// A break, where the sides of a parameter come from two spans
// (math/curve_sides.hpp), is a knot strictly inside the domain or a periodic
// curve's seam (either end of its period); nothing else is one: neighbours
// of a knot, the ends of an open curve, points inside spans, NaN. A periodic
// curve's parameter counts where it wraps to.
TEST(CurveEvaluator, TellsTheBreaksWithASpanOnEachSide) {
    SampleSource rng(2502);
    for (const Case& c : corpus()) {
        const CurveArg arg{Curve3D(BSplineCurve3D(c.curve))};
        const CurveEvaluator now(arg);
        const std::vector<double> breaks = c.curve.knot_vector().breaks();
        const bool periodic = c.curve.is_periodic();
        for (const double t : probes(c.curve, rng)) {
            SCOPED_TRACE(c.name + ", t = " + std::to_string(t));
            const double w = periodic ? periodic_wrap(breaks.front(), breaks.back(), t) : t;
            const bool inside = w > breaks.front() && w < breaks.back() &&
                                std::binary_search(breaks.begin(), breaks.end(), w);
            const bool seam = periodic && (w == breaks.front() || w == breaks.back());
            EXPECT_EQ(now.at_break(t), inside || seam);
        }
    }
    const CurveArg circle{Curve3D(Circle3D::make({1.0, 2.0, 3.0}, {0.0, 0.0, 1.0}, 2.0).value())};
    EXPECT_FALSE(CurveEvaluator(circle).at_break(0.0));
}

TEST(CurveEvaluator, OtherCurvesAreEvaluatedDirectly) {
    const Circle3D circle = Circle3D::make({1.0, 2.0, 3.0}, {0.0, 0.0, 1.0}, 2.0).value();
    const CurveArg arg{Curve3D(circle)};
    const CurveEvaluator now(arg);
    for (double t : {0.0, 1.0, 6.0, kNaN}) {
        const Point3D p = now.point(t);
        const Point3D q = circle.eval_point(t);
        EXPECT_TRUE(same_bits(p.x, q.x) && same_bits(p.y, q.y) && same_bits(p.z, q.z));
    }
}

}  // namespace
}  // namespace tavrilon

// The test below uses the curve makers of the numeric curve–curve tests.
namespace tavrilon::itest {
namespace {

const Circle3D kUnitCircle = circle(P(0, 0, 0), V(0, 0, 1), 1.0);

// The span-wise evaluation agrees with the curve's own at knots, inside spans
// and outside the domain (clamped, or wrapped by whole periods), for every
// degree path, rational or not, open or periodic.
TEST(CurveEvaluatorTest, AgreesWithTheCurvesOwnEvaluation) {
    Random rng(4);
    std::vector<BSplineCurve3D> curves;
    for (std::size_t degree : {1u, 2u, 3u, 5u, 9u}) {
        const std::size_t count = degree + 4;
        std::vector<Point3D> poles;
        std::vector<double> weights;
        for (std::size_t i = 0; i < count; ++i) {
            poles.push_back(rng.point(3.0));
            weights.push_back(rng.uniform(0.5, 2.0));
        }
        curves.push_back(bspline(degree, poles, clamped_uniform(count, degree), weights));
        curves.push_back(bspline(degree, poles, clamped_uniform(count, degree)));
    }
    curves.push_back(BSplineCurve3D::make(3, {P(0, 0, 0), P(1, 2, 0), P(3, 1, 1), P(2, -1, 0), P(0, -2, 1)},
                                          {0, 0.5, 1.5, 2, 3, 4}, {1, 1, 1, 1, 1, 1}, true)
                         .value());
    for (const BSplineCurve3D& spline : curves) {
        const CurveArg arg = whole(spline);
        const CurveEvaluator fast(arg);
        const auto [lo, hi] = spline.bounds();
        std::vector<double> ts;
        for (double k : spline.knots()) ts.push_back(k);
        for (int i = -20; i <= 140; ++i) ts.push_back(lo + (hi - lo) * i / 120.0);
        std::vector<double> x(ts.size());
        std::vector<double> y(ts.size());
        std::vector<double> z(ts.size());
        fast.points(ts, x.data(), y.data(), z.data());
        for (std::size_t i = 0; i < ts.size(); ++i) {
            EXPECT_TRUE(near(Point3D{x[i], y[i], z[i]}, spline.eval_point(ts[i]),
                             1e-12 * (1.0 + magnitude(spline.eval_point(ts[i]) - Point3D{}))));
        }
        for (double t : ts) {
            const CurveJet d = spline.derivatives(t, 2);
            const double scale = 1.0 + magnitude(d.first) + magnitude(d.second);
            EXPECT_TRUE(near(fast.point(t), spline.eval_point(t), 1e-12 * scale)) << "t = " << t;
            const CurveJet j = fast.jet(t);
            EXPECT_TRUE(near(j.point, d.point, 1e-12 * scale));
            EXPECT_TRUE(near(j.first, d.first, 1e-10 * scale)) << "t = " << t;
            EXPECT_TRUE(near(j.second, d.second, 1e-9 * scale)) << "t = " << t;
            EXPECT_TRUE(near(fast.point_tangent(t).first, d.first, 1e-10 * scale));
        }
    }
    // Many parameters at once give the points one at a time gives, to the
    // bit, whichever spans they fall in and in whatever order.
    for (const BSplineCurve3D& spline : curves) {
        const CurveArg arg = whole(spline);
        const CurveEvaluator fast(arg);
        const auto [lo, hi] = spline.bounds();
        std::vector<double> ts;
        for (int i = -3; i <= 300; ++i) ts.push_back(lo + (hi - lo) * i / 297.0);
        for (double k : spline.knots()) ts.push_back(k);
        std::vector<double> x(ts.size());
        std::vector<double> y(ts.size());
        std::vector<double> z(ts.size());
        fast.points(ts, x.data(), y.data(), z.data());
        for (std::size_t i = 0; i < ts.size(); ++i) {
            Point3D one;
            CurveEvaluator(arg).points(std::span<const double>(&ts[i], 1), &one.x, &one.y, &one.z);
            using Bits = std::array<std::uint64_t, 3>;
            EXPECT_EQ(std::bit_cast<Bits>(Point3D{x[i], y[i], z[i]}), std::bit_cast<Bits>(one)) << "t = " << ts[i];
        }
    }
    // Other curves pass straight through.
    const CurveArg c = whole(kUnitCircle);
    EXPECT_TRUE(near(CurveEvaluator(c).jet(0.7).second, kUnitCircle.eval_derivative(0.7, 2), 0.0));
}

}  // namespace
}  // namespace tavrilon::itest
