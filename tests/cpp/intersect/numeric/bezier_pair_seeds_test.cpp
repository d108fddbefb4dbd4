// Seeds of the numeric curve–curve search that must not lose an isolated
// crossing: for shapes whose crossings are known exactly (parabolas whose
// roots lie a thousandth apart, a crossing at a curve end, at a C0 knot,
// inside a span 0.001 wide, two segments at 1e-4 radians), some seed box holds
// every crossing, whichever curve comes first.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "curves/bspline/bspline_editing.hpp"
#include "curves/conversion.hpp"
#include "intersect/numeric/bezier_pair_seeds.hpp"
#include "intersect/numeric/curve_beziers.hpp"
#include "intersect/numeric/curve_image.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "intersect/numeric/refine_minima.hpp"
#include "intersect/numeric/search_window.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

// The quadratic Bezier (t, k(t − a)(t − b), 0) on [0, 1]: it crosses the x axis
// at t = a and t = b.
BSplineCurve3D parabola_through(double a, double b, double k) {
    return bspline(2, {P(0, k * a * b, 0), P(0.5, k * (a * b - (a + b) / 2), 0), P(1, k * (1 - a) * (1 - b), 0)},
                   {0, 0, 0, 1, 1, 1});
}

struct Shape {
    std::string name;
    CurveArg first;
    CurveArg second;
    // The crossings as (parameter on first, parameter on second).
    std::vector<std::array<double, 2>> crossings;
};

std::vector<Shape> hard_shapes() {
    const CurveArg axis = trimmed(line(P(0, 0, 0), V(1, 0, 0)), -1.0, 2.0);
    std::vector<Shape> shapes;
    struct Roots {
        double a;
        double b;
        double k;
    };
    // Depths between the roots: 0.04, 2.5e-7 and 1.6e-7 (above confusion), and
    // roots at the curve's ends.
    for (const Roots r : {Roots{0.3, 0.7, 1.0}, Roots{0.5, 0.501, 1.0}, Roots{0.25, 0.2504, 4.0}, Roots{0.0, 0.6, 1.0},
                          Roots{0.2, 1.0, 1.0}}) {
        shapes.push_back({"parabola " + std::to_string(r.a) + " " + std::to_string(r.b),
                          axis,
                          whole(parabola_through(r.a, r.b, r.k)),
                          {{r.a, r.a}, {r.b, r.b}}});
    }
    // Through the line at a corner, and touching it with a corner.
    shapes.push_back({"polyline through",
                      axis,
                      whole(bspline(1, {P(-0.5, 1, 0), P(0.25, 0, 0), P(1, -1, 0)}, {0, 0, 0.5, 1, 1})),
                      {{0.25, 0.5}}});
    shapes.push_back({"polyline touching",
                      axis,
                      whole(bspline(1, {P(-0.5, 1, 0), P(0.25, 0, 0), P(1, 1, 0)}, {0, 0, 0.5, 1, 1})),
                      {{0.25, 0.5}}});
    // The narrow piece (poles (−0.1, 1), (0, −1.2), (0.1, 1)) crosses at the
    // roots of 1 − 4.4u + 4.4u²; the rest stays well away.
    {
        const BSplineCurve3D narrow = bspline(
            2, {P(-3, 3, 0), P(-1, 2, 0), P(-0.1, 1, 0), P(0, -1.2, 0), P(0.1, 1, 0), P(1, 2, 0), P(3, 3, 0)},
            {0, 0, 0, 0.5, 0.5, 0.501, 0.501, 1, 1, 1});
        std::vector<std::array<double, 2>> at;
        for (const double sign : {-1.0, 1.0}) {
            const double u = (4.4 + sign * std::sqrt(4.4 * 4.4 - 4 * 4.4)) / 8.8;
            at.push_back({0.1 * (2 * u - 1), 0.5 + 0.001 * u});
        }
        shapes.push_back({"narrow span", axis, whole(narrow), at});
    }
    // Segments at 1e-4 radians, and the same in space, off the coordinate planes.
    shapes.push_back({"shallow",
                      trimmed(line(P(0, 0, 0), V(1, 0, 0)), -1.0, 1.0),
                      whole(bspline(1, {P(-1, -1e-4, 0), P(1, 1e-4, 0)}, {0, 0, 1, 1})),
                      {{0.0, 0.5}}});
    shapes.push_back({"shallow in space",
                      trimmed(line(P(1, 2, 3), V(0.6, 0, 0.8)), -1.0, 1.0),
                      whole(bspline(1, {P(1 - 0.6, 2 - 1e-4, 3 - 0.8), P(1 + 0.6, 2 + 1e-4, 3 + 0.8)}, {0, 0, 1, 1})),
                      {{0.0, 0.5}}});
    return shapes;
}

bool holds(const SeedBox& box, double s, double t) {
    const double slack_s = 1e-12 * (1.0 + std::abs(s));
    const double slack_t = 1e-12 * (1.0 + std::abs(t));
    return box.s_lo - slack_s <= s && s <= box.s_hi + slack_s && box.t_lo - slack_t <= t && t <= box.t_hi + slack_t;
}

TEST(SpanSeedsTest, EveryIsolatedCrossingOfTheHardShapesLiesInASeedBox) {
    for (const Shape& shape : hard_shapes()) {
        // Each crossing is one: both curves pass through the same point there.
        for (const auto& [s, t] : shape.crossings) {
            ASSERT_LE(distance(shape.first.eval_point(s), shape.second.eval_point(t)), 1e-13) << shape.name;
        }
        for (const bool swapped : {false, true}) {
            const CurveArg& a = swapped ? shape.second : shape.first;
            const CurveArg& b = swapped ? shape.first : shape.second;
            const std::optional<CurveBeziers> pa = CurveBeziers::of(a, ParamDomain::of(a));
            const std::optional<CurveBeziers> pb = CurveBeziers::of(b, ParamDomain::of(b));
            ASSERT_TRUE(pa.has_value() && pb.has_value()) << shape.name;
            const std::vector<SeedBox> boxes = bezier_pair_seeds(*pa, *pb, SeedMode::Crossings, kTol);
            for (const SeedBox& box : boxes) {
                EXPECT_LE(box.s_lo, box.seed[0]) << shape.name;
                EXPECT_LE(box.seed[0], box.s_hi) << shape.name;
                EXPECT_LE(box.t_lo, box.seed[1]) << shape.name;
                EXPECT_LE(box.seed[1], box.t_hi) << shape.name;
            }
            for (const auto& [s0, t0] : shape.crossings) {
                const double s = swapped ? t0 : s0;
                const double t = swapped ? s0 : t0;
                const bool kept = std::any_of(boxes.begin(), boxes.end(),
                                              [&](const SeedBox& box) { return holds(box, s, t); });
                EXPECT_TRUE(kept) << shape.name << (swapped ? " swapped" : "") << ": crossing at " << s << ", " << t
                                  << " in none of " << boxes.size() << " boxes";
            }
        }
    }
}

// Curves farther apart than confusion anywhere give no crossing seeds at all.
TEST(SpanSeedsTest, CurvesApartGiveNoCrossingSeeds) {
    const CurveArg axis = trimmed(line(P(0, 0, 0), V(1, 0, 0)), -1.0, 2.0);
    // The parabola's lowest point (half its middle pole's height above −1)
    // clears the axis by ten confusions, as does the lifted segment.
    const double gap = 10.0 * kConf;
    const CurveArg above = whole(bspline(2, {P(0, 1, 0), P(0.5, -1 + 2 * gap, 0), P(1, 1, 0)}, {0, 0, 0, 1, 1, 1}));
    const CurveArg lifted = whole(bspline(1, {P(-1, 0, gap), P(2, 0, gap)}, {0, 0, 1, 1}));
    for (const CurveArg* other : {&above, &lifted}) {
        const std::optional<CurveBeziers> pa = CurveBeziers::of(axis, ParamDomain::of(axis));
        const std::optional<CurveBeziers> pb = CurveBeziers::of(*other, ParamDomain::of(*other));
        ASSERT_TRUE(pa.has_value() && pb.has_value());
        EXPECT_TRUE(bezier_pair_seeds(*pa, *pb, SeedMode::Crossings, kTol).empty());
    }
}

// A curve against itself, a piece of it, or itself reversed: a contact run
// over the whole overlap. At a confusion of zero (or NaN, or below zero, all
// read as zero) no halving ever finds the pieces within confusion of a single
// meeting point; coinciding pieces are seeded once and the halving budget
// bounds the rest.
TEST(SpanSeedsTest, OverlapsEndAtAnyConfusion) {
    const BSplineCurve3D c = bspline(3, {P(0, 0, 0), P(1, 2, 0), P(2, -1, 1), P(3, 1, 0), P(4, 0, 2)},
                                     {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
    const CurveArg whole_curve = whole(c);
    const CurveArg piece = trimmed(c, 0.2, 0.7);
    const CurveArg reversed = whole(tavrilon::reversed(c));
    for (const double confusion : {0.0, std::nan(""), -1.0, 1e-15, 1e-7}) {
        const Tolerance tol{confusion, 1e-12, 1e-9};
        for (const CurveArg* other : {&whole_curve, &piece, &reversed}) {
            for (const SeedMode mode : {SeedMode::Crossings, SeedMode::Extrema}) {
                const std::optional<CurveBeziers> pa = CurveBeziers::of(whole_curve, ParamDomain::of(whole_curve));
                const std::optional<CurveBeziers> pb = CurveBeziers::of(*other, ParamDomain::of(*other));
                ASSERT_TRUE(pa && pb);
                const std::vector<SeedBox> seeds = bezier_pair_seeds(*pa, *pb, mode, tol);
                EXPECT_FALSE(seeds.empty()) << confusion;
                EXPECT_LE(seeds.size(), 200000u) << confusion;
                if (other != &piece) {
                    // Coinciding pieces: one seed per pair of them.
                    EXPECT_LE(seeds.size(), 16u) << confusion;
                }
            }
        }
    }
}

// Copies of one curve (raised in degree, with knots inserted, extracted) and
// curves whose minima form one family of equal minima (concentric and
// coaxial circles, a segment along a circle's axis) take a few seeds per pair
// of pieces (one, and one or two more for pieces meeting at a shared knot),
// in either order and either search (copies with knots inserted or
// extracted in the extrema search: the crossings search halves them to find
// the ends of the run): none is halved along its overlap or its family.
TEST(SpanSeedsTest, CopiesAndFamiliesTakeAFewSeedsPerPairOfPieces) {
    const BSplineCurve3D c = bspline(3, {P(0, 0, 0), P(1, 2, 0), P(2, -1, 1), P(3, 1, 0), P(4, 0, 2)},
                                     {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
    const auto circle = [](Point3D centre, Vector3D normal, double r) {
        return to_bspline(*Circle3D::make(centre, normal, r)).value();
    };
    const Vector3D z{0.0, 0.0, 1.0};
    const Vector3D diagonal{1.0, 1.0, 0.0};
    // The pairs with pieces nested in the other's ranges come second.
    const std::vector<std::pair<CurveArg, CurveArg>> pairs{
        {whole(c), whole(elevate_degree(c, 1).value())},
        {whole(circle(P(0, 0, 0), z, 3.0)), whole(circle(P(0, 0, 0), z, 1.0))},
        {whole(circle(P(0, 0, 1), z, 2.0)), whole(circle(P(0, 0, 0), z, 1.0))},
        {trimmed(line(P(-3, -3, 0), diagonal), 0.0, 8.0), whole(circle(P(0, 0, 0), diagonal, 1.0))},
        {whole(c), whole(refine_knots(c, std::vector<double>{0.1, 0.25, 0.7}).value())},
        {whole(c), whole(extract(c, 0.2, 0.7).value())},
    };
    const std::size_t nested = 4;
    for (const double confusion : {1e-7, 1e-4}) {
        const Tolerance tol{confusion, 1e-12, 1e-9};
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            for (const bool swap : {false, true}) {
                const CurveArg& a = swap ? pairs[k].second : pairs[k].first;
                const CurveArg& b = swap ? pairs[k].first : pairs[k].second;
                const std::optional<CurveBeziers> pa = CurveBeziers::of(a, ParamDomain::of(a));
                const std::optional<CurveBeziers> pb = CurveBeziers::of(b, ParamDomain::of(b));
                ASSERT_TRUE(pa && pb);
                for (const SeedMode mode : {SeedMode::Crossings, SeedMode::Extrema}) {
                    if (k >= nested && mode == SeedMode::Crossings) continue;
                    EXPECT_LE(bezier_pair_seeds(*pa, *pb, mode, tol).size(), 3 * pa->size() * pb->size())
                        << k << " " << confusion << " " << swap;
                }
            }
        }
    }
}

// Long curves of several blocks of pieces each, where the extrema search
// drops whole blocks of the other curve against one piece: every interior
// local minimum of the distance found by dense sampling and Newton lies in
// some extrema seed box, at scales 1, 1e-6 and 1e8 (confusion with them) and
// far from the origin.
struct LongPair {
    std::string name;
    std::vector<Point3D> a;
    std::vector<Point3D> b;
};

std::vector<LongPair> long_pairs() {
    std::vector<LongPair> pairs;
    // Waves a quarter period apart and half a unit apart in z: valleys of
    // nearly parallel tangents along the whole length.
    {
        LongPair p{"waves", {}, {}};
        for (int i = 0; i < 34; ++i) {
            p.a.push_back({0.01 * i, std::sin(0.3 * i), 0.0});
            p.b.push_back({0.01 * i, std::sin(0.3 * i + 0.1), 0.5});
        }
        pairs.push_back(std::move(p));
    }
    Random rng(7409);
    for (int k = 0; k < 3; ++k) {
        LongPair p{"random " + std::to_string(k), {}, {}};
        for (int i = 0; i < 30; ++i) {
            p.a.push_back({0.2 * i + rng.uniform(-0.3, 0.3), rng.uniform(-1, 1), rng.uniform(-0.2, 0.2)});
            p.b.push_back({0.2 * i + rng.uniform(-0.3, 0.3), rng.uniform(-1, 1), 0.4 + rng.uniform(-0.2, 0.2)});
        }
        pairs.push_back(std::move(p));
    }
    return pairs;
}

// Interior local minima of |a(s) − b(t)|: grid minima over n × n samples,
// each polished by Newton on ½|a − b|² and kept when the gradient vanishes
// (relative to the speeds and the distance) and the Hessian is positive
// definite, at least two grid steps inside both domains.
std::vector<std::array<double, 2>> sampled_minima(const CurveArg& a, const CurveArg& b, int n) {
    const auto [a0, a1] = a.bounds();
    const auto [b0, b1] = b.bounds();
    std::vector<Point3D> pa(n + 1);
    std::vector<Point3D> pb(n + 1);
    for (int i = 0; i <= n; ++i) {
        pa[i] = a.eval_point(a0 + (a1 - a0) * i / n);
        pb[i] = b.eval_point(b0 + (b1 - b0) * i / n);
    }
    const auto d = [&](int i, int j) { return squared_magnitude(pa[i] - pb[j]); };
    std::vector<std::array<double, 2>> out;
    for (int i = 1; i < n; ++i) {
        for (int j = 1; j < n; ++j) {
            const double v = d(i, j);
            bool low = true;
            for (int di = -1; di <= 1 && low; ++di) {
                for (int dj = -1; dj <= 1 && low; ++dj) low = (di == 0 && dj == 0) || v < d(i + di, j + dj);
            }
            if (!low) continue;
            double s = a0 + (a1 - a0) * i / n;
            double t = b0 + (b1 - b0) * j / n;
            bool ok = false;
            for (int k = 0; k < 60 && !ok; ++k) {
                const CurveJet ja = a.derivatives(s, 2);
                const CurveJet jb = b.derivatives(t, 2);
                const Vector3D r = ja.point - jb.point;
                const double gs = dot(ja.first, r);
                const double gt = -dot(jb.first, r);
                const double hss = squared_magnitude(ja.first) + dot(ja.second, r);
                const double htt = squared_magnitude(jb.first) - dot(jb.second, r);
                const double hst = -dot(ja.first, jb.first);
                const double det = hss * htt - hst * hst;
                const double scale = magnitude(ja.first) * magnitude(jb.first);
                if (!(hss > 0.0 && det > 1e-9 * scale * scale)) break;
                const double ds = (htt * gs - hst * gt) / det;
                const double dt = (hss * gt - hst * gs) / det;
                s -= ds;
                t -= dt;
                ok = std::abs(ds) <= 1e-13 * (a1 - a0) && std::abs(dt) <= 1e-13 * (b1 - b0);
            }
            const double margin_a = 2.0 * (a1 - a0) / n;
            const double margin_b = 2.0 * (b1 - b0) / n;
            if (ok && s > a0 + margin_a && s < a1 - margin_a && t > b0 + margin_b && t < b1 - margin_b) {
                out.push_back({s, t});
            }
        }
    }
    return out;
}

TEST(SpanSeedsTest, EveryInteriorMinimumOfLongCurvesLiesInAnExtremaSeedBox) {
    struct Placement {
        double scale;
        Vector3D shift;
    };
    for (const LongPair& pair : long_pairs()) {
        std::size_t minima = 0;
        for (const Placement place : {Placement{1.0, V(0, 0, 0)}, Placement{1e-6, V(0, 0, 0)},
                                      Placement{1e8, V(0, 0, 0)}, Placement{1.0, V(5e5, 5e6, 100)}}) {
            const auto placed = [&](const std::vector<Point3D>& poles) {
                std::vector<Point3D> out;
                for (const Point3D& q : poles) out.push_back(Point3D{} + place.scale * (q - Point3D{}) + place.shift);
                return whole(bspline(3, out, clamped_uniform(poles.size(), 3)));
            };
            const CurveArg a = placed(pair.a);
            const CurveArg b = placed(pair.b);
            Tolerance tol = kTol;
            tol.confusion *= place.scale;
            const std::optional<CurveBeziers> pa = CurveBeziers::of(a, ParamDomain::of(a), true);
            const std::optional<CurveBeziers> pb = CurveBeziers::of(b, ParamDomain::of(b), true);
            ASSERT_TRUE(pa && pb) << pair.name;
            ASSERT_GT(pa->levels().front().size(), 2u) << pair.name;
            const std::vector<SeedBox> boxes = bezier_pair_seeds(*pa, *pb, SeedMode::Extrema, tol);
            const std::vector<std::array<double, 2>> found = sampled_minima(a, b, 1200);
            minima += found.size();
            for (const auto& [s, t] : found) {
                const bool kept = std::any_of(boxes.begin(), boxes.end(),
                                              [&](const SeedBox& box) { return holds(box, s, t); });
                EXPECT_TRUE(kept) << pair.name << " at scale " << place.scale << ": minimum at " << s << ", " << t
                                  << " in none of " << boxes.size() << " boxes";
            }
        }
        // The oracle found minima to check.
        EXPECT_GT(minima, 0u) << pair.name;
    }
}

// A long straight segment against curved ones: the extrema search cuts the
// segment to the feet of each curved piece rather than halving it. Every
// interior minimum found by dense sampling and Newton still lies in a seed
// box, in both orders, at scales 1, 1e-6 and 1e8 and far from the origin; the
// segments run along an axis (feet of integer poles on a piece's edge), at a
// slant, and nearly along a weaving rational curve.
TEST(SpanSeedsTest, EveryInteriorMinimumOfASegmentAndACurveLiesInAnExtremaSeedBox) {
    struct Case {
        std::string name;
        Point3D from;
        Point3D to;
        BSplineCurve3D curve;
    };
    Random rng(4471);
    std::vector<Case> cases;
    cases.push_back(
        {"axis over integer poles", P(-8, 0, 0), P(8, 0, 0),
         bspline(3, {P(-3, 1, 0), P(-2, -1, 1), P(-1, 2, 0), P(0, -1, -1), P(1, 1, 0), P(2, -2, 1), P(3, 1, 0)},
                 clamped_uniform(7, 3))});
    cases.push_back({"slant over a rational spline", P(-6, -1, 2), P(7, 1.5, -1), random_spline(rng, 3, 12, true)});
    cases.push_back({"slant over a quintic", P(-6, 2, -1), P(6, -1, 1), random_spline(rng, 5, 9, false)});
    {
        std::vector<Point3D> poles;
        std::vector<double> weights;
        for (int i = 0; i < 15; ++i) {
            poles.push_back({-2.5 + 0.4 * i, 0.3 * std::sin(1.3 * i), 0.2 * std::cos(0.9 * i)});
            weights.push_back(1.0 + 0.5 * std::sin(0.7 * i) * std::sin(0.7 * i));
        }
        cases.push_back({"nearly along a weaving curve", P(-3, 0.2, 0.1), P(4, 0.25, 0.14),
                         bspline(3, poles, clamped_uniform(15, 3), weights)});
    }
    struct Placement {
        double scale;
        Vector3D shift;
    };
    for (const Case& c : cases) {
        std::size_t minima = 0;
        for (const Placement place : {Placement{1.0, V(0, 0, 0)}, Placement{1e-6, V(0, 0, 0)},
                                      Placement{1e8, V(0, 0, 0)}, Placement{1.0, V(5e5, 5e6, 100)}}) {
            const auto at = [&](Point3D q) { return Point3D{} + place.scale * (q - Point3D{}) + place.shift; };
            std::vector<Point3D> poles;
            for (const Point3D& q : c.curve.poles()) poles.push_back(at(q));
            const CurveArg segment = whole(bspline(1, {at(c.from), at(c.to)}, {0, 0, 1, 1}));
            const std::optional<std::span<const double>> w = c.curve.weights();
            const std::span<const double> flat = c.curve.flat_knots();
            const CurveArg curve = whole(
                bspline(c.curve.degree(), poles, std::vector<double>(flat.begin(), flat.end()),
                        w ? std::optional(std::vector<double>(w->begin(), w->end())) : std::nullopt));
            Tolerance tol = kTol;
            tol.confusion *= place.scale;
            const std::vector<std::array<double, 2>> found = sampled_minima(segment, curve, 1200);
            minima += found.size();
            for (const bool swapped : {false, true}) {
                const CurveArg& a = swapped ? curve : segment;
                const CurveArg& b = swapped ? segment : curve;
                const std::optional<CurveBeziers> pa = CurveBeziers::of(a, ParamDomain::of(a), true);
                const std::optional<CurveBeziers> pb = CurveBeziers::of(b, ParamDomain::of(b), true);
                ASSERT_TRUE(pa && pb) << c.name;
                const std::vector<SeedBox> boxes = bezier_pair_seeds(*pa, *pb, SeedMode::Extrema, tol);
                for (const auto& [u, v] : found) {
                    const double s = swapped ? v : u;
                    const double t = swapped ? u : v;
                    const bool kept = std::any_of(boxes.begin(), boxes.end(),
                                                  [&](const SeedBox& box) { return holds(box, s, t); });
                    EXPECT_TRUE(kept) << c.name << (swapped ? " (curve first)" : "") << " at scale " << place.scale
                                      << ": minimum at " << s << ", " << t << " in none of " << boxes.size()
                                      << " boxes";
                }
            }
        }
        EXPECT_GT(minima, 0u) << c.name;
    }
}

// A quartic B-spline against a whole line that runs nearly along it in its
// last span (the line's window searched as its image): the distance has two
// minima 0.01 apart along the curve, with a saddle between them, all three
// inside one pair of leaf size. Seeded once, beyond the saddle, that pair's
// minimisation would fall away onto its side and lose the first minimum;
// the refined seed boxes give every interior minimum that dense sampling and
// Newton find, in both orders.
TEST(SpanSeedsTest, ALeafWhoseSeedLiesBeyondASaddleGivesItsMinimum) {
    const CurveArg curve = whole(
        BSplineCurve3D::make(
            4,
            {P(-1.8236375910151696, -0.24256439350663683, 0.0), P(-0.1126776193715191, 1.420548924665277, 0.0),
             P(0.006509527777012636, 2.021334912383888, 0.618287691251513),
             P(1.8744801824423973, -1.221216333876903, 0.6607810376438319),
             P(1.371868457400244, 1.0313301947325186, 0.0),
             P(1.2619262036961167, 0.16366000516685064, -0.592568867830698),
             P(2.387992783485082, -1.3591144967335564, 0.0), P(2.250648507241392, 0.5034899110149844, 0.0),
             P(2.032289101567999, 0.24936953147462182, 0.0), P(2.453776405353037, -1.8773690655104445, 0.0)},
            std::nullopt, {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}, {5, 1, 1, 1, 2, 5}, false)
            .value());
    const CurveArg l = whole(line(P(2.2207639172361744, -0.013175733256418895, -0.005218753675601938),
                                  V(-0.8619610566989131, 0.4106085189660845, 0.2973613641463396)));
    Tolerance tol = kTol;
    tol.confusion = 4e-7;
    const std::optional<SearchedCurve> image_c = SearchedCurve::of(curve);
    ASSERT_TRUE(image_c);
    const std::optional<SearchedCurve> image_l = SearchedCurve::of(
        l, window_around_box(l.curve(), image_c->box().enlarged(tol.confusion)));
    ASSERT_TRUE(image_l);
    const ParamDomain& window = image_l->domain();
    const std::vector<std::array<double, 2>> found = sampled_minima(curve, trimmed(l.curve(), window.lo(), window.hi()),
                                                                    4000);
    ASSERT_GE(found.size(), 2u);
    for (const bool swapped : {false, true}) {
        const SearchedCurve& sa = swapped ? *image_l : *image_c;
        const SearchedCurve& sb = swapped ? *image_c : *image_l;
        const std::optional<CurveBeziers> pa = CurveBeziers::of(sa.arg(), ParamDomain::of(sa.arg()), true);
        const std::optional<CurveBeziers> pb = CurveBeziers::of(sb.arg(), ParamDomain::of(sb.arg()), true);
        ASSERT_TRUE(pa && pb);
        const std::vector<SeedBox> boxes = bezier_pair_seeds(*pa, *pb, SeedMode::Extrema, tol);
        const std::vector<RefinedMinimum> minima = refine_candidates(
            swapped ? l : curve, sa.domain(), swapped ? curve : l, sb.domain(), boxes, tol, true);
        for (const auto& [u, v] : found) {
            const double s = swapped ? v : u;
            const double t = swapped ? u : v;
            EXPECT_TRUE(std::any_of(minima.begin(), minima.end(),
                                    [&](const RefinedMinimum& r) {
                                        return std::abs(r.extremum.first_param - s) <= 1e-7 &&
                                               std::abs(r.extremum.second_param - t) <= 1e-7;
                                    }))
                << (swapped ? "line first" : "curve first") << ": minimum at " << s << ", " << t << " not found";
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
