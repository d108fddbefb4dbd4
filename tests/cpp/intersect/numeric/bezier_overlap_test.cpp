// Pieces of two curves that lie within confusion of each other end to end:
// the test against an oracle that samples both curves densely at matching
// parameters (it never claims a pair the samples put farther apart, and it
// finds the shifted, narrowed, nudged, raised and reversed copies built
// within half the confusion), and the pair search, which takes such pairs
// as one run each rather than halving them down to its budget. Then pieces
// side by side, of curves within confusion of each other only along a
// stretch: what the matched bounds claim against an oracle of dense samples
// and golden-section feet, and the pair search on such curves, which must
// never reach its halving budget.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "curves/bspline/bspline_editing.hpp"
#include "curves/conversion.hpp"
#include "intersect/numeric/bezier_overlap.hpp"
#include "intersect/numeric/bezier_pair_seeds.hpp"
#include "intersect/numeric/curve_beziers.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "numeric_support.hpp"
#include "values/transform.hpp"

namespace tavrilon::itest {
namespace {

constexpr Vector3D kZ{0.0, 0.0, 1.0};

// A planar cubic of 12 poles waving across the x axis, pole i moved across
// it by nudge·sin(3.7 i + 0.4).
BSplineCurve3D wave(double nudge) {
    std::vector<Point3D> poles;
    for (int i = 0; i < 12; ++i) {
        poles.push_back(P(i - 5.5, 1.5 * std::sin(1.1 * i) + nudge * std::sin(3.7 * i + 0.4), 0.0));
    }
    return bspline(3, poles, clamped_uniform(12, 3));
}

BSplineCurve3D circle_image(Point3D centre, double radius) { return to_bspline(circle(centre, kZ, radius)).value(); }

BSplineCurve3D arc_image(Point3D centre, double radius, double from, double to) {
    return trimmed_to_bspline(TrimmedCurve3D::make(Curve3D(circle(centre, kZ, radius)), from, to).value()).value();
}

BSplineCurve3D ellipse_image(double a, double b) {
    return to_bspline(Ellipse3D::make(P(0, 0, 0), kZ, V(1, 0, 0), a, b).value()).value();
}

// Scaled by k about the origin, then every coordinate moved by `off`.
BSplineCurve3D placed(const BSplineCurve3D& c, double k, double off) {
    return c.transformed(Transform::scaling(P(0, 0, 0), k)).transformed(Transform::translation(V(off, off, off)));
}

struct PieceCase {
    std::string name;
    BSplineCurve3D a;
    std::size_t ia;
    BSplineCurve3D b;
    std::size_t ib;
    double confusion;
    bool within;  // whether the test must find the pair within confusion
};

void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

std::vector<PieceCase> piece_cases() {
    std::vector<PieceCase> out;
    for (const double k : {1.0, std::ldexp(1.0, -20), std::ldexp(1.0, 26)}) {
        for (const double off : {0.0, 1e6}) {
            for (const double unit : {1e-7, 1e-4, 1e-2}) {
                const double c = k * unit;
                if (off != 0.0 && c < 1e-12 * off) continue;
                const auto at = [&](const BSplineCurve3D& x) { return placed(x, k, off); };
                const std::string tag = " k " + std::to_string(k) + " off " + std::to_string(off) + " c " +
                                        std::to_string(unit);
                const BSplineCurve3D ring = at(circle_image(P(0, 0, 0), 1.0));
                out.push_back({"moved half" + tag, ring, 1, at(circle_image(P(0.5 * unit, 0, 0), 1.0)), 1, c, true});
                out.push_back({"moved by it" + tag, ring, 3, at(circle_image(P(unit, 0, 0), 1.0)), 3, c, true});
                out.push_back(
                    {"moved aslant" + tag, ring, 2, at(circle_image(P(0.6 * unit, 0.6 * unit, 0), 1.0)), 2, c, true});
                out.push_back({"moved twice" + tag, ring, 0, at(circle_image(P(2 * unit, 0, 0), 1.0)), 0, c, false});
                out.push_back(
                    {"reversed" + tag, ring, 0, reversed(at(circle_image(P(0.5 * unit, 0, 0), 1.0))), 3, c, true});
                out.push_back({"narrower" + tag, at(ellipse_image(1.0, 1.0)), 1,
                               at(ellipse_image(1.0, 1.0 - 0.5 * unit)), 1, c, true});
                out.push_back({"nudged" + tag, at(wave(0.0)), 4, at(wave(0.4 * unit)), 4, c, true});
                out.push_back({"nudged raised" + tag, at(wave(0.0)), 5, elevate_degree(at(wave(0.4 * unit)), 2).value(),
                               5, c, true});
                out.push_back({"neighbours" + tag, at(wave(0.0)), 4, at(wave(0.4 * unit)), 5, c, false});
                const Transform turn = Transform::rotation(Axis3D::make(P(off, off, off), kZ).value(), 0.1);
                out.push_back({"turned" + tag, ring, 1, ring.transformed(turn), 1, c, false});
            }
        }
    }
    return out;
}

class OverlapWithin : public ::testing::TestWithParam<PieceCase> {};

// The largest distance between the curves' points at the same fraction of
// the two pieces' ranges (the second read backwards with `reversed`).
double sampled_gap(const BSplineCurve3D& a, const Bezier& x, const BSplineCurve3D& b, const Bezier& y, bool reversed) {
    double gap = 0.0;
    constexpr int kSamples = 4000;
    for (int i = 0; i <= kSamples; ++i) {
        const double f = static_cast<double>(i) / kSamples;
        const double g = reversed ? 1.0 - f : f;
        gap = std::max(gap, distance(a.eval_point(x.lo + f * (x.hi - x.lo)), b.eval_point(y.lo + g * (y.hi - y.lo))));
    }
    return gap;
}

TEST_P(OverlapWithin, MatchesDenseSampling) {
    const PieceCase& c = GetParam();
    const CurveArg a = whole(c.a);
    const CurveArg b = whole(c.b);
    const std::optional<CurveBeziers> pa = CurveBeziers::of(a, ParamDomain::of(a));
    const std::optional<CurveBeziers> pb = CurveBeziers::of(b, ParamDomain::of(b));
    ASSERT_TRUE(pa && pb);
    ASSERT_LT(c.ia, pa->size());
    ASSERT_LT(c.ib, pb->size());
    const Bezier x = pa->bezier(c.ia);
    const Bezier y = pb->bezier(c.ib);
    // What doubles resolve of the pieces' coordinates.
    const double rounding = 1e-14 * std::max(BezierBounds::of(x).box.largest_magnitude(),
                                             BezierBounds::of(y).box.largest_magnitude());
    const double gap = std::min(sampled_gap(c.a, x, c.b, y, false), sampled_gap(c.a, x, c.b, y, true));
    for (const bool swap : {false, true}) {
        const Bezier& u = swap ? y : x;
        const Bezier& v = swap ? x : y;
        const bool found = overlap_within(u, BezierBounds::of(u), v, BezierBounds::of(v), c.confusion);
        EXPECT_EQ(found, c.within) << "sampled gap " << gap << " swap " << swap;
        // Never a pair the samples put farther apart than the confusion
        // (and the rounding of the coordinates).
        if (found) {
            EXPECT_LE(gap, c.confusion + rounding);
        }
    }
    if (c.within) {
        EXPECT_LE(gap, c.confusion + rounding);
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, OverlapWithin, ::testing::ValuesIn(piece_cases()));

// Curves within the confusion of each other all along: the pair search
// takes their matching pieces as one run each, so that it seeds no more than
// a few pairs per pair of pieces at any confusion and scale, in either order.
struct RunCase {
    std::string name;
    BSplineCurve3D a;
    BSplineCurve3D b;
    double confusion;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

std::vector<RunCase> run_cases() {
    std::vector<RunCase> out;
    for (const double k : {1.0, std::ldexp(1.0, -20), std::ldexp(1.0, 26)}) {
        for (const double unit : {1e-7, 1e-4, 1e-2}) {
            const auto at = [&](const BSplineCurve3D& x) { return placed(x, k, 0.0); };
            const std::string tag = " k " + std::to_string(k) + " c " + std::to_string(unit);
            // Apart by the confusion itself, where the pieces' control points
            // are too, to within their rounding.
            const double h = unit;
            out.push_back(
                {"moved circle" + tag, at(circle_image(P(0, 0, 0), 1)), at(circle_image(P(h, 0, 0), 1)), k * unit});
            out.push_back(
                {"moved arc" + tag, at(arc_image(P(0, 0, 0), 1, 0, 2)), at(arc_image(P(h, 0, 0), 1, 0, 2)), k * unit});
            out.push_back({"nudged wave" + tag, at(wave(0.0)), at(wave(h)), k * unit});
            out.push_back(
                {"narrower ellipse" + tag, at(ellipse_image(1.0, 1.0)), at(ellipse_image(1.0, 1.0 - h)), k * unit});
        }
    }
    return out;
}

// The pair search on the whole curves x and y.
std::vector<SeedBox> pair_search(const BSplineCurve3D& x, const BSplineCurve3D& y, SeedMode mode, const Tolerance& tol,
                                 PairSearchCounts* counts = nullptr) {
    const CurveArg a = whole(x);
    const CurveArg b = whole(y);
    const bool legs = mode == SeedMode::Extrema;
    const std::optional<CurveBeziers> pa = CurveBeziers::of(a, ParamDomain::of(a), true, legs);
    const std::optional<CurveBeziers> pb = CurveBeziers::of(b, ParamDomain::of(b), true, legs);
    if (!pa || !pb) {
        ADD_FAILURE() << "no pieces";
        return {};
    }
    return bezier_pair_seeds(*pa, *pb, mode, tol, {}, counts);
}

// The number of pieces of a whole curve.
std::size_t piece_count(const BSplineCurve3D& x) {
    const CurveArg a = whole(x);
    const std::optional<CurveBeziers> pa = CurveBeziers::of(a, ParamDomain::of(a));
    return pa ? pa->size() : 0;
}

class NearOverlapSeeds : public ::testing::TestWithParam<RunCase> {};

TEST_P(NearOverlapSeeds, OneRunPerMatchingPair) {
    const RunCase& c = GetParam();
    const Tolerance tol{c.confusion, 1e-12, 1e-9};
    for (const SeedMode mode : {SeedMode::Crossings, SeedMode::Extrema}) {
        for (const bool swap : {false, true}) {
            const BSplineCurve3D& x = swap ? c.b : c.a;
            const BSplineCurve3D& y = swap ? c.a : c.b;
            EXPECT_LE(pair_search(x, y, mode, tol).size(), 3 * piece_count(x) * piece_count(y))
                << (mode == SeedMode::Extrema ? "extrema" : "crossings") << " swap " << swap;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, NearOverlapSeeds, ::testing::ValuesIn(run_cases()));

// Curves within confusion of each other only along stretches, or side by
// side a few confusion distances apart all along, for confusion `unit` of
// their unit size: circles whose centres lie four of it apart, an ellipse
// narrower by four, a circular arc touching a wider one from inside (within
// confusion over a stretch about the touch that widens as the confusion
// grows), and the waving cubic against itself moved four across.
struct SideCase {
    std::string name;
    BSplineCurve3D a;
    BSplineCurve3D b;
    double confusion;
};

void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

std::vector<SideCase> side_cases(std::initializer_list<double> scales, std::initializer_list<double> units,
                                 std::initializer_list<double> offsets) {
    std::vector<SideCase> out;
    for (const double k : scales) {
        for (const double off : offsets) {
            for (const double unit : units) {
                if (off != 0.0 && k * unit < 1e-12 * off) continue;
                const auto at = [&](const BSplineCurve3D& x) { return placed(x, k, off); };
                const std::string tag = " k " + std::to_string(k) + " off " + std::to_string(off) + " c " +
                                        std::to_string(unit);
                const double h = 4 * unit;
                const double c = k * unit;
                out.push_back(
                    {"circles apart" + tag, at(circle_image(P(0, 0, 0), 1)), at(circle_image(P(h, 0, 0), 1)), c});
                out.push_back({"ellipse apart" + tag, at(ellipse_image(1.0, 1.0)), at(ellipse_image(1.0, 1.0 - h)), c});
                out.push_back({"touching arcs" + tag, at(arc_image(P(0, 0, 0), 1, -1.0, 1.5)),
                               at(arc_image(P(-0.05, 0, 0), 1.05, -1.2, 1.2)), c});
                const Transform across = Transform::translation(V(0, k * h, 0));
                out.push_back({"wave moved across" + tag, at(wave(0.0)), at(wave(0.0)).transformed(across), c});
            }
        }
    }
    return out;
}

// The distance from p to the curve over [lo, hi]: the nearest of dense
// samples, then rounds of samples between the nearest one's neighbours, then
// Newton's method on the foot (samples alone leave the foot off along the
// curve by more than a small confusion on a fast curve).
double distance_to(const BSplineCurve3D& c, double lo, double hi, Point3D p) {
    const double first = lo;
    const double last = hi;
    double best_d = INFINITY;
    double best_t = lo;
    for (int round = 0, samples = 160; round < 5; ++round, samples = 32) {
        for (int i = 0; i <= samples; ++i) {
            const double t = lo + (hi - lo) * i / samples;
            const double d = distance(p, c.eval_point(t));
            if (d < best_d) {
                best_d = d;
                best_t = t;
            }
        }
        const double step = (hi - lo) / samples;
        lo = std::max(lo, best_t - step);
        hi = std::min(hi, best_t + step);
    }
    double t = best_t;
    for (int k = 0; k < 8; ++k) {
        const Vector3D r = c.eval_point(t) - p;
        const Vector3D d1 = c.eval_derivative(t, 1);
        const double slope = squared_magnitude(d1) + dot(r, c.eval_derivative(t, 2));
        if (!(slope > 0.0)) break;
        t = std::clamp(t - dot(r, d1) / slope, first, last);
        best_d = std::min(best_d, distance(p, c.eval_point(t)));
    }
    return best_d;
}

// The farthest and the nearest that samples of x come to the curve y over
// its piece's range.
std::array<double, 2> sampled_reach(const BSplineCurve3D& cx, const Bezier& x, const BSplineCurve3D& cy,
                                    const Bezier& y) {
    constexpr int kSamples = 120;
    double far = 0.0;
    double near = INFINITY;
    for (int i = 0; i <= kSamples; ++i) {
        const double d = distance_to(cy, y.lo, y.hi, cx.eval_point(x.lo + (x.hi - x.lo) * i / kSamples));
        far = std::max(far, d);
        near = std::min(near, d);
    }
    return {far, near};
}

// The pieces of a curve, each cut into 2^level parts.
std::vector<Bezier> cut_pieces(const BSplineCurve3D& c, int level) {
    const CurveArg arg = whole(c);
    const std::optional<CurveBeziers> pieces = CurveBeziers::of(arg, ParamDomain::of(arg));
    std::vector<Bezier> out;
    if (!pieces) return out;
    const int parts = 1 << level;
    for (std::size_t i = 0; i < pieces->size(); ++i) {
        const Bezier p = pieces->bezier(i);
        for (int j = 0; j < parts; ++j) {
            const double lo = j == 0 ? p.lo : p.lo + (p.hi - p.lo) * j / parts;
            const double hi = j + 1 == parts ? p.hi : p.lo + (p.hi - p.lo) * (j + 1) / parts;
            out.push_back(j == 0 && parts == 1 ? p : p.restricted(lo, hi));
        }
    }
    return out;
}

// The claims side_by_side makes of the pairs of the curves' pieces (cut
// into 2^level parts) whose boxes lie within twice the confusion, each
// checked: a pair called a run has one piece within confusion of the other
// all along by the samples; a pair called apart has no sample within
// confusion of the other piece. How many it made.
std::size_t checked_claims(const SideCase& c, int level) {
    std::size_t claims = 0;
    const std::vector<Bezier> xs = cut_pieces(c.a, level);
    const std::vector<Bezier> ys = cut_pieces(c.b, level);
    for (const Bezier& x : xs) {
        const BezierBounds bx = BezierBounds::of(x);
        for (const Bezier& y : ys) {
            const BezierBounds by = BezierBounds::of(y);
            if (bx.box.gap(by.box) > 2 * c.confusion) continue;
            const SideBySide side = side_by_side(x, bx, y, by, c.confusion, true);
            if (side == SideBySide::Unknown) continue;
            ++claims;
            const double rounding = 1e-14 * std::max(bx.box.largest_magnitude(), by.box.largest_magnitude());
            const std::array<double, 2> from_x = sampled_reach(c.a, x, c.b, y);
            const std::array<double, 2> from_y = sampled_reach(c.b, y, c.a, x);
            if (side == SideBySide::Within) {
                EXPECT_LE(std::min(from_x[0], from_y[0]), c.confusion + rounding)
                    << "run claimed: level " << level << " x [" << x.lo << ", " << x.hi << "] y [" << y.lo << ", "
                    << y.hi << "]";
            } else {
                EXPECT_GT(std::min(from_x[1], from_y[1]), c.confusion)
                    << "apart claimed: level " << level << " x [" << x.lo << ", " << x.hi << "] y [" << y.lo << ", "
                    << y.hi << "]";
            }
        }
    }
    return claims;
}

class SideBySideClaims : public ::testing::TestWithParam<SideCase> {};

// Claims that agree with dense sampling; pairs whose boxes lie over twice
// the confusion apart are left out (the boxes tell them).
TEST_P(SideBySideClaims, AgreeWithDenseSampling) {
    const SideCase& c = GetParam();
    // The shapes give the bounds something to settle.
    EXPECT_GT(checked_claims(c, 1) + checked_claims(c, 3), 0u);
}

INSTANTIATE_TEST_SUITE_P(Pieces, SideBySideClaims,
                         ::testing::ValuesIn(side_cases({1.0, std::ldexp(1.0, 26)}, {1e-7, 1e-4, 1e-2}, {0.0, 1e6})));

// Seeded random near-copies of a gently waving cubic (rational for odd
// seeds), placed at scale k and moved by `off` in every coordinate: moved
// across by a share of the confusion, poles nudged by it, either one read
// backwards, and the copy turned by a small angle about a point of the curve
// (a shallow crossing). Every pair of their pieces (halved once) that the
// matched bounds settle must agree with the samples: neither the cheap tests
// in front of the bounds (ends that touch, the shared stretch, the cone) nor
// the cuts may let a false claim through.
std::vector<SideCase> random_side_cases() {
    std::vector<SideCase> out;
    std::mt19937_64 rng(0x5eed55);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int seed = 0; seed < 12; ++seed) {
        std::vector<Point3D> poles;
        std::vector<double> weights;
        for (int i = 0; i < 6; ++i) {
            poles.push_back(P(i - 2.5 + 0.2 * unit(rng), 0.6 * unit(rng), 0.2 * unit(rng)));
            weights.push_back(seed % 2 == 1 ? 1.0 + 0.3 * unit(rng) : 1.0);
        }
        const std::size_t kind = static_cast<std::size_t>(seed) % 4;
        const double share = std::array{0.25, 0.75, 1.5, 3.0}[static_cast<std::size_t>(seed / 4) % 4];
        for (const double k : {1.0, std::ldexp(1.0, -20), std::ldexp(1.0, 26)}) {
            for (const double off : {0.0, 1e6}) {
                for (const double unit_c : {1e-7, 1e-3}) {
                    if (off != 0.0 && k * unit_c < 1e-12 * off) continue;
                    const double h = share * unit_c;
                    std::vector<Point3D> moved = poles;
                    for (Point3D& q : moved) {
                        if (kind == 1) {
                            q = q + h * V(unit(rng), unit(rng), unit(rng));
                        } else if (kind == 3) {
                            // Turned by h/2 radians about the curve's middle pole.
                            const double x = q.x - poles[2].x;
                            const double y = q.y - poles[2].y;
                            q = P(poles[2].x + x * std::cos(h / 2) - y * std::sin(h / 2),
                                  poles[2].y + x * std::sin(h / 2) + y * std::cos(h / 2), q.z);
                        } else {
                            q = q + V(0, h, 0);
                        }
                    }
                    const std::optional<std::vector<double>> w = seed % 2 == 1 ? std::optional(weights)
                                                                               : std::optional<std::vector<double>>();
                    const BSplineCurve3D a = placed(bspline(3, poles, clamped_uniform(6, 3), w), k, off);
                    BSplineCurve3D b = placed(bspline(3, moved, clamped_uniform(6, 3), w), k, off);
                    if (kind == 2 || seed % 3 == 0) b = reversed(b);
                    const std::string tag = "seed " + std::to_string(seed) + " k " + std::to_string(k) + " off " +
                                            std::to_string(off) + " c " + std::to_string(unit_c);
                    out.push_back({tag, a, b, k * unit_c});
                }
            }
        }
    }
    return out;
}

class SideBySideRandom : public ::testing::TestWithParam<SideCase> {};

TEST_P(SideBySideRandom, ClaimsAgreeWithDenseSampling) {
    // Every placement gives the bounds something to settle.
    EXPECT_GT(checked_claims(GetParam(), 1), 0u);
}

INSTANTIATE_TEST_SUITE_P(Pieces, SideBySideRandom, ::testing::ValuesIn(random_side_cases()));

class SideBySideSearch : public ::testing::TestWithParam<SideCase> {};

// Neither search reaches its halving budget on such curves, in either order;
// the crossings search seeds a few boxes per stretch, not a box per pair of
// leaves along it.
TEST_P(SideBySideSearch, StaysWithinTheHalvingBudget) {
    const SideCase& c = GetParam();
    const Tolerance tol{c.confusion, 1e-12, 1e-9};
    for (const SeedMode mode : {SeedMode::Crossings, SeedMode::Extrema}) {
        for (const bool swap : {false, true}) {
            PairSearchCounts counts;
            const std::vector<SeedBox> seeds = pair_search(swap ? c.b : c.a, swap ? c.a : c.b, mode, tol, &counts);
            const char* what = mode == SeedMode::Extrema ? "extrema" : "crossings";
            EXPECT_LT(counts.halvings, counts.budget) << what << " swap " << swap;
            if (mode == SeedMode::Crossings) {
                EXPECT_LE(seeds.size(), 48u) << what << " swap " << swap;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, SideBySideSearch,
                         ::testing::ValuesIn(side_cases({1.0, std::ldexp(1.0, -20), std::ldexp(1.0, 26)},
                                                        {1e-7, 1e-4, 1e-2}, {0.0, 1e6})));

}  // namespace
}  // namespace tavrilon::itest
