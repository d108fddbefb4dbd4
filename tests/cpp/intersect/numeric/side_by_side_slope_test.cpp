// Pieces of two curves side by side that the slope bound claims hold no
// stationary point of the distance between them, against an oracle written
// for the test: along dense samples of the first piece, the nearest point of
// the second (dense samples, then Newton on the slope along it) and the slope
// of the distance along the first there, whose change of sign between
// interior feet is a stationary point on the curve of feet; and Newton on the
// gradient from a grid of starts over the pair. Shapes: curves that drift
// apart slowly (moved circles, a narrower ellipse, a moved and turned copy,
// a nudged wave), concentric circles (a continuum of stationary points, never
// to be claimed), touching arcs, and pieces cut at the stationary points
// themselves, at several scales and far from the origin. The bound with its
// band narrowed to the diagonal claims pairs the oracle finds a stationary
// point in: the band is what the proof needs. With the cases' confusion the
// bound leaves alone the pairs whose ends lie within it of each other, and
// the search, which halves them instead, reports no minimum inside one that
// is not a contact.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "curves/conversion.hpp"
#include "intersect/numeric/curve_beziers.hpp"
#include "intersect/numeric/curve_curve_minima.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "intersect/numeric/side_by_side_slope.hpp"
#include "numeric_support.hpp"
#include "values/transform.hpp"

namespace tavrilon::itest {
namespace {

constexpr Vector3D kZ{0.0, 0.0, 1.0};

BSplineCurve3D circle_image(Point3D centre, double radius) { return to_bspline(circle(centre, kZ, radius)).value(); }

BSplineCurve3D ellipse_image(double a, double b) {
    return to_bspline(Ellipse3D::make(P(0, 0, 0), kZ, V(1, 0, 0), a, b).value()).value();
}

BSplineCurve3D arc_image(Point3D centre, double radius, double from, double to) {
    return trimmed_to_bspline(TrimmedCurve3D::make(Curve3D(circle(centre, kZ, radius)), from, to).value()).value();
}

// A planar cubic of 12 poles waving across the x axis, pole i moved across
// it by nudge·sin(3.7 i + phase) and lifted by lift·cos(2.3 i).
BSplineCurve3D wave(double nudge, double phase = 0.4, double lift = 0.0) {
    std::vector<Point3D> poles;
    for (int i = 0; i < 12; ++i) {
        poles.push_back(
            P(i - 5.5, 1.5 * std::sin(1.1 * i) + nudge * std::sin(3.7 * i + phase), lift * std::cos(2.3 * i)));
    }
    return bspline(3, poles, clamped_uniform(12, 3));
}

// Scaled by k about the origin, then every coordinate moved by `off`.
BSplineCurve3D placed(const BSplineCurve3D& c, double k, double off) {
    return c.transformed(Transform::scaling(P(0, 0, 0), k)).transformed(Transform::translation(V(off, off, off)));
}

struct SlopeCase {
    std::string name;
    BSplineCurve3D a;
    BSplineCurve3D b;
    // Whether the bound must claim some pair (curves that part steadily).
    bool claims;
    // Concentric circles of one parametrisation over [0, 2π]: every pair of
    // points at one angle, or half a turn apart, is stationary (a continuum
    // the oracle's Newton and feet cannot tell).
    bool concentric = false;
    // The confusion of the case's scale.
    double confusion = 0.0;
};

void PrintTo(const SlopeCase& c, std::ostream* os) { *os << c.name; }

std::vector<SlopeCase> slope_cases() {
    std::vector<SlopeCase> out;
    std::mt19937 rng(55);
    std::uniform_real_distribution<double> unit_draw(0.5, 4.0);
    for (const double k : {1.0, std::ldexp(1.0, -20), std::ldexp(1.0, 26)}) {
        for (const double off : {0.0, 1e6}) {
            for (const double unit : {1e-7, 1e-4, 1e-2}) {
                if (off != 0.0 && k * unit < 1e-9 * off) continue;
                const auto at = [&](const BSplineCurve3D& x) { return placed(x, k, off); };
                const std::string tag = " k " + std::to_string(k) + " off " + std::to_string(off) + " c " +
                                        std::to_string(unit);
                const std::size_t first = out.size();
                const double h = 4 * unit;
                const BSplineCurve3D ring = at(circle_image(P(0, 0, 0), 1));
                out.push_back({"circles apart" + tag, ring, at(circle_image(P(h, 0, 0), 1)), true});
                out.push_back(
                    {"circles apart aslant" + tag, ring, at(circle_image(P(0.6 * h, 0.6 * h, 0.3 * h), 1)), true});
                out.push_back(
                    {"ellipse apart" + tag, at(ellipse_image(1.0, 1.0)), at(ellipse_image(1.0, 1.0 - h)), true});
                const Transform turn = Transform::rotation(Axis3D::make(P(off, off, off), kZ).value(), 0.02);
                out.push_back(
                    {"moved and turned" + tag, ring, at(circle_image(P(h, 0, 0), 1)).transformed(turn), true});
                out.push_back({"concentric" + tag, ring, at(circle_image(P(0, 0, 0), 1 + h)), false, true});
                out.push_back({"touching arcs" + tag, at(arc_image(P(0, 0, 0), 1, -1.0, 1.5)),
                               at(arc_image(P(-0.05, 0, 0), 1.05, -1.2, 1.2)), false});
                const double nudge = unit_draw(rng) * unit;
                out.push_back({"nudged wave" + tag, at(wave(0.0)), at(wave(nudge, 0.4, 0.3 * nudge)), false});
                out.push_back({"wave moved across" + tag, at(wave(0.0)),
                               at(wave(0.0)).transformed(Transform::translation(V(0, k * unit_draw(rng) * unit, 0))),
                               false});
                for (std::size_t i = first; i < out.size(); ++i) out[i].confusion = k * unit;
            }
        }
    }
    return out;
}

// A piece halved `level` times over, its parts in order.
void halved(const Bezier& p, int level, std::vector<Bezier>& out) {
    if (level == 0) {
        out.push_back(p);
        return;
    }
    Bezier low;
    Bezier high;
    p.halve(low, high);
    halved(low, level - 1, out);
    halved(high, level - 1, out);
}

// The pieces of a curve, each halved `level` times, and, with `ends`, parts
// cut from each piece's ends inwards (pieces that start or stop at a
// stationary point of the pair, or just short of it or beyond it).
std::vector<Bezier> pieces_of(const BSplineCurve3D& c, int level, bool ends) {
    const CurveArg arg = whole(c);
    const std::optional<CurveBeziers> pieces = CurveBeziers::of(arg, ParamDomain::of(arg));
    std::vector<Bezier> out;
    if (!pieces) return out;
    for (std::size_t i = 0; i < pieces->size(); ++i) {
        const Bezier p = pieces->bezier(i);
        halved(p, level, out);
        if (!ends) continue;
        const double w = p.hi - p.lo;
        for (const double f : {1.0 / 64.0, 1.0 / 16.0}) {
            for (const double nudge : {0.0, 1e-9, 1e-6}) {
                out.push_back(p.restricted(p.lo + nudge * w, p.lo + f * w));
                out.push_back(p.restricted(p.hi - f * w, p.hi - nudge * w));
            }
        }
    }
    return out;
}

// ½|a(s) − b(t)|²: its gradient and Hessian.
struct PairJet {
    Vector3D d;
    std::array<double, 2> g;
    std::array<double, 3> h;  // hss, hst, htt
    double speed_a;
    double speed_b;
};

PairJet pair_jet(const BSplineCurve3D& a, double s, const BSplineCurve3D& b, double t) {
    const CurveJet ja = a.derivatives(s, 2);
    const CurveJet jb = b.derivatives(t, 2);
    const Vector3D d = ja.point - jb.point;
    return {d,
            {dot(d, ja.first), -dot(d, jb.first)},
            {squared_magnitude(ja.first) + dot(d, ja.second), -dot(ja.first, jb.first),
             squared_magnitude(jb.first) - dot(d, jb.second)},
            magnitude(ja.first),
            magnitude(jb.first)};
}

// The parameter of the nearest point of b over [lo, hi] to p: dense samples,
// then Newton on the slope along b, kept inside.
double nearest_on(const BSplineCurve3D& b, double lo, double hi, Point3D p) {
    constexpr int kSamples = 32;
    std::array<double, kSamples + 1> far;
    for (int i = 0; i <= kSamples; ++i) far[i] = distance(p, b.eval_point(lo + (hi - lo) * i / kSamples));
    const auto nearest = std::min_element(far.begin(), far.end()) - far.begin();
    double t = lo + (hi - lo) * static_cast<double>(nearest) / kSamples;
    for (int k = 0; k < 30; ++k) {
        const CurveJet j = b.derivatives(t, 2);
        const Vector3D d = j.point - p;
        const double slope = dot(d, j.first);
        const double bend = squared_magnitude(j.first) + dot(d, j.second);
        if (!(bend > 0.0)) break;
        const double next = std::clamp(t - slope / bend, lo, hi);
        if (next == t) break;
        t = next;
    }
    return t;
}

// A stationary point of the pair the oracle finds, if any: its parameters
// and how it was found.
struct Found {
    double s;
    double t;
    const char* how;
};

std::optional<Found> oracle_stationary(const BSplineCurve3D& a, const Bezier& x, const BSplineCurve3D& b,
                                       const Bezier& y) {
    // What doubles resolve of the slope along a: the points' rounding times
    // its speed.
    const double reach = std::max(BezierBounds::of(x).box.largest_magnitude(),
                                  BezierBounds::of(y).box.largest_magnitude());
    const double resolved = 1e-13 * reach;
    // Along the curve of feet.
    constexpr int kSamples = 96;
    double last_g = 0.0;
    double last_s = NAN;
    for (int i = 0; i <= kSamples; ++i) {
        const double s = x.lo + (x.hi - x.lo) * i / kSamples;
        const double t = nearest_on(b, y.lo, y.hi, a.eval_point(s));
        const bool inside = t > y.lo && t < y.hi;
        const PairJet j = pair_jet(a, s, b, t);
        const double g = j.g[0];
        const bool clear = std::abs(g) > resolved * j.speed_a;
        if (inside && clear && last_s == last_s && (g > 0.0) != (last_g > 0.0)) {
            return Found{0.5 * (s + last_s), t, "feet"};
        }
        if (inside && clear) {
            last_g = g;
            last_s = s;
        } else if (!inside) {
            last_s = NAN;
        }
    }
    // Newton on the gradient from a grid of starts.
    constexpr int kStarts = 5;
    for (int i = 0; i <= kStarts; ++i) {
        for (int k = 0; k <= kStarts; ++k) {
            double s = x.lo + (x.hi - x.lo) * i / kStarts;
            double t = y.lo + (y.hi - y.lo) * k / kStarts;
            bool settled = false;
            for (int step = 0; step < 40 && !settled; ++step) {
                const PairJet j = pair_jet(a, s, b, t);
                const double det = j.h[0] * j.h[2] - j.h[1] * j.h[1];
                if (!(std::abs(det) > 0.0)) break;
                const double ds = (j.h[2] * j.g[0] - j.h[1] * j.g[1]) / det;
                const double dt = (j.h[0] * j.g[1] - j.h[1] * j.g[0]) / det;
                s -= ds;
                t -= dt;
                settled = std::abs(ds) <= 1e-15 * (x.hi - x.lo) && std::abs(dt) <= 1e-15 * (y.hi - y.lo);
            }
            const double slack_s = 1e-12 * (x.hi - x.lo);
            const double slack_t = 1e-12 * (y.hi - y.lo);
            // Only a settled point: in a flat valley far out a slope below
            // the coordinates' rounding is no stationary point.
            if (!settled) continue;
            if (!(s >= x.lo - slack_s && s <= x.hi + slack_s && t >= y.lo - slack_t && t <= y.hi + slack_t)) continue;
            const PairJet j = pair_jet(a, s, b, t);
            const double limit = resolved + 1e-12 * magnitude(j.d);
            if (std::abs(j.g[0]) <= limit * j.speed_a && std::abs(j.g[1]) <= limit * j.speed_b) {
                return Found{s, t, "newton"};
            }
        }
    }
    return std::nullopt;
}

// Every pair of pieces of a and b the bound (band scaled by `band_scale`)
// claims, with what the oracle finds in it.
struct Claims {
    std::size_t claimed = 0;
    std::size_t wrong = 0;
    std::string first_wrong;
};

// Whether pieces of concentric circles share an angle, or one half a turn
// away.
bool shares_angle(const Bezier& x, const Bezier& y) {
    for (const double turn : {-std::numbers::pi, 0.0, std::numbers::pi}) {
        if (x.lo + turn <= y.hi && y.lo <= x.hi + turn) return true;
    }
    return false;
}

// Every pair of pieces of a and b at the levels the bound is tried at, with
// their bounds.
template <class Visit>
void for_each_pair(const BSplineCurve3D& a, const BSplineCurve3D& b, const Visit& visit) {
    const std::array<std::array<int, 2>, 4> levels{{{0, 0}, {1, 2}, {3, 3}, {4, 3}}};
    for (const auto& [la, lb] : levels) {
        const std::vector<Bezier> xs = pieces_of(a, la, la == 3 && lb == 3);
        const std::vector<Bezier> ys = pieces_of(b, lb, la == 3 && lb == 3);
        for (const Bezier& x : xs) {
            const BezierBounds bx = BezierBounds::of(x);
            for (const Bezier& y : ys) visit(x, bx, y, BezierBounds::of(y));
        }
    }
}

std::string range_of(const Bezier& x, const Bezier& y) {
    return "x [" + std::to_string(x.lo) + ", " + std::to_string(x.hi) + "] y [" + std::to_string(y.lo) + ", " +
           std::to_string(y.hi) + "]";
}

Claims check_claims(const BSplineCurve3D& a, const BSplineCurve3D& b, double band_scale, bool concentric = false) {
    Claims out;
    for_each_pair(a, b, [&](const Bezier& x, const BezierBounds& bx, const Bezier& y, const BezierBounds& by) {
        if (!side_by_side_monotone(x, bx, y, by, 0.0, band_scale)) return;
        ++out.claimed;
        if (concentric && shares_angle(x, y)) {
            if (out.wrong++ == 0) out.first_wrong = "concentric pieces at one angle: " + range_of(x, y);
        } else if (const std::optional<Found> f = oracle_stationary(a, x, b, y)) {
            if (out.wrong++ == 0) {
                out.first_wrong = std::string(f->how) + " at (" + std::to_string(f->s) + ", " + std::to_string(f->t) +
                                  ") in " + range_of(x, y);
            }
        }
    });
    return out;
}

// The pairs the bound claims without confusion but leaves with `confusion`,
// each checked to have an end of one piece within confusion of an end of the
// other (the curves evaluated at the pieces' ends); and no pair claimed with
// confusion that is not claimed without.
struct Left {
    std::vector<std::array<Bezier, 2>> pairs;
    std::size_t wrong = 0;
    std::string first_wrong;
};

Left left_to_search(const BSplineCurve3D& a, const BSplineCurve3D& b, double confusion) {
    Left out;
    for_each_pair(a, b, [&](const Bezier& x, const BezierBounds& bx, const Bezier& y, const BezierBounds& by) {
        const bool with = side_by_side_monotone(x, bx, y, by, confusion);
        const bool without = side_by_side_monotone(x, bx, y, by, 0.0);
        if (with == without) return;
        double closest = INFINITY;
        for (const double s : {x.lo, x.hi}) {
            for (const double t : {y.lo, y.hi}) closest = std::min(closest, distance(a.eval_point(s), b.eval_point(t)));
        }
        const double reach = std::max(bx.box.largest_magnitude(), by.box.largest_magnitude());
        // The ends' rounding, the pieces' own and the curves' evaluation.
        if (with || !(closest <= confusion + 1e-12 * reach)) {
            if (out.wrong++ == 0) {
                out.first_wrong = std::string(with ? "claimed only with confusion: " : "ends apart: ") +
                                  std::to_string(closest) + " in " + range_of(x, y);
            }
        }
        out.pairs.push_back({x, y});
    });
    return out;
}

// Whether a minimum the search reports inside a pair the bound leaves to it
// is a contact (reported at distance 0): the oracle finds no stationary point
// there, so any other minimum inside would be false.
std::size_t false_minima_in(const std::vector<std::array<Bezier, 2>>& pairs, const BSplineCurve3D& a,
                            const BSplineCurve3D& b, double confusion) {
    const Tolerance tol{confusion, 1e-12, 1e-9};
    const CurveCurveExtrema found = curve_curve_minima(whole(a), whole(b), tol);
    std::size_t wrong = 0;
    for (const CurveCurveExtremum& m : found.minima()) {
        for (const auto& [x, y] : pairs) {
            const bool inside = m.first_param > x.lo && m.first_param < x.hi && m.second_param > y.lo &&
                                m.second_param < y.hi;
            if (inside && m.distance != 0.0) ++wrong;
        }
    }
    return wrong;
}

class SideBySideSlope : public ::testing::TestWithParam<SlopeCase> {};

// No pair the bound claims holds a stationary point the oracle finds, in
// either order (for concentric circles, no pair sharing an angle); curves
// that part steadily have pairs claimed.
TEST_P(SideBySideSlope, ClaimsHoldNoStationaryPoint) {
    const SlopeCase& c = GetParam();
    for (const bool swap : {false, true}) {
        const Claims claims = check_claims(swap ? c.b : c.a, swap ? c.a : c.b, 1.0, c.concentric);
        EXPECT_EQ(claims.wrong, 0u) << "swap " << swap << ": " << claims.first_wrong;
        if (c.claims) {
            EXPECT_GT(claims.claimed, 0u) << "swap " << swap;
        }
    }
}

// With the case's confusion the bound leaves only pairs whose ends touch
// within it, and the search reports no false minimum inside those.
TEST_P(SideBySideSlope, TouchingEndsAreLeftToTheSearch) {
    const SlopeCase& c = GetParam();
    for (const bool swap : {false, true}) {
        const BSplineCurve3D& a = swap ? c.b : c.a;
        const BSplineCurve3D& b = swap ? c.a : c.b;
        const Left left = left_to_search(a, b, c.confusion);
        EXPECT_EQ(left.wrong, 0u) << "swap " << swap << ": " << left.first_wrong;
        if (!left.pairs.empty() && !c.concentric) {
            EXPECT_EQ(false_minima_in(left.pairs, a, b, c.confusion), 0u) << "swap " << swap;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SideBySideSlope, ::testing::ValuesIn(slope_cases()));

// The wave against a copy with its poles nudged by the confusion, scaled with
// the confusion alike: the bound would claim pairs whose ends touch within
// confusion, which it leaves to the search.
TEST(SideBySideSlopeTouch, NudgedWaveLeavesTouchingPairs) {
    std::size_t left_pairs = 0;
    for (const double k : {1.0, std::ldexp(1.0, -20), std::ldexp(1.0, 26)}) {
        const double c = 1e-7 * k;
        const BSplineCurve3D a = placed(wave(0.0), k, 0.0);
        const BSplineCurve3D b = placed(wave(1e-7), k, 0.0);
        for (const bool swap : {false, true}) {
            const Left left = left_to_search(swap ? b : a, swap ? a : b, c);
            EXPECT_EQ(left.wrong, 0u) << "k " << k << " swap " << swap << ": " << left.first_wrong;
            EXPECT_EQ(false_minima_in(left.pairs, swap ? b : a, swap ? a : b, c), 0u) << "k " << k;
            left_pairs += left.pairs.size();
        }
    }
    EXPECT_GT(left_pairs, 0u);
}

// The bound with its band narrowed to the diagonal: the oracle catches it
// claiming pairs that hold a stationary point (pieces cut at or about the
// points where circles moved apart are farthest apart along their valley).
TEST(SideBySideSlopeBand, NarrowedBandFailsTheOracle) {
    std::size_t wrong = 0;
    for (const double unit : {1e-7, 1e-4, 1e-2}) {
        const BSplineCurve3D ring = circle_image(P(0, 0, 0), 1);
        const BSplineCurve3D moved = circle_image(P(4 * unit, 0, 0), 1);
        for (const bool swap : {false, true}) {
            wrong += check_claims(swap ? moved : ring, swap ? ring : moved, 0.0).wrong;
        }
    }
    EXPECT_GT(wrong, 0u);
}

}  // namespace
}  // namespace tavrilon::itest
