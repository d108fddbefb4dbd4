/*
 * Minimises half the squared distance from each seed with a two-parameter Newton search, drops
 * results that fail a first- or second-order test, and passes the rest to merge_valleys. Newton's
 * result is wrapped into the domains and both curves are evaluated again there, so the tests judge
 * the parameters that are stored. The evaluators and domains are shared by reference with
 * GeneralValleys, through which the merge measures distances and finds anchors.
 */
#include "intersect/refine_minima.hpp"

#include <cmath>
#include <optional>

#include "intersect/curve_evaluator.hpp"
#include "intersect/valley_merge.hpp"
#include "math/newton_min_1d.hpp"
#include "math/newton_min_2d.hpp"

namespace tavrilon {

namespace {

constexpr std::uint32_t NEWTON_ITERATIONS = 100;
constexpr double NEWTON_STEP_TOLERANCE = 1e-14;
// Relative to the size of the second derivatives: curvature this slightly negative still counts as
// flat, so rounding does not drop a minimum in a level valley.
constexpr double SECOND_ORDER_SLACK = 1e-6;

// Valleys of two general curves, anchored on the first curve's base parameter.
struct GeneralValleys {
    const CurveEvaluator& a;
    const ParamDomain& domain_a;
    const CurveEvaluator& b;
    const ParamDomain& domain_b;

    // Distance at the fraction f of the way (ds, dt) from k; the parameters are not wrapped first.
    double probe(const CurveCurveExtremum& k, double f, double ds, double dt) const {
        return magnitude(a.point(k.first_param + f * ds) - b.point(k.second_param + f * dt));
    }
    double first_difference(double s, double sk) const noexcept { return domain_a.difference(s, sk); }
    double second_difference(double t, double tk) const noexcept { return domain_b.difference(t, tk); }

    // Holds the first curve at its base parameter and minimises over t alone, starting from k's
    // own t. The offsets returned beside the point are measured from k through the domains'
    // difference.
    ValleyAnchor anchor(const CurveCurveExtremum& k) const {
        const double sb = domain_a.base();
        const Point3D p = a.point(sb);
        const auto objective = [&](double t) {
            const CurveJet j = b.jet(t);
            const Vector3D d = j.point - p;
            return Jet1D{0.5 * squared_magnitude(d), dot(j.first, d), squared_magnitude(j.first) + dot(j.second, d)};
        };
        const double tb = domain_b.wrap(newton_min_1d(objective, k.second_param, domain_b.search_bounds(),
                                                      NEWTON_ITERATIONS, NEWTON_STEP_TOLERANCE));
        const double db = magnitude(b.point(tb) - a.point(sb));
        return {{sb, tb, db}, domain_a.difference(sb, k.first_param), domain_b.difference(tb, k.second_param)};
    }
};

// The first-order test of one parameter with the derivative g of the distance
// along it: zero within c·|velocity|, or pointing into the domain at an end.
struct FirstOrder {
    bool passes;
    bool free;
};

// Here g is velocity · D, with D the vector between the points, so the free case means that D's
// component along the tangent is at most c. With c = 0.001 and speed 2, g = 0.0015 passes since
// the limit is 0.002. A pass at an end is not free, and the second-order test then leaves that
// parameter out.
FirstOrder first_order(double g, double speed, double x, const std::optional<Bounds1D>& bounds, double c) {
    const bool free = std::abs(g) <= c * speed;
    if (free) return {true, true};
    if (bounds && ((x <= bounds->lo && g > 0.0) || (x >= bounds->hi && g < 0.0))) return {true, false};
    return {false, false};
}

}  // namespace

std::vector<CurveCurveExtremum> refine_minima(const CurveArg& a, const ParamDomain& domain_a, const CurveArg& b,
                                              const ParamDomain& domain_b, std::span<const SeedPair> seeds,
                                              const Tolerance& tol) {
    const std::optional<Bounds1D> bounds_a = domain_a.search_bounds();
    const std::optional<Bounds1D> bounds_b = domain_b.search_bounds();
    // One bounded parameter is enough to need bounds; the other entry then stays empty.
    const std::optional<Bounds2D> bounds =
        bounds_a || bounds_b ? std::optional<Bounds2D>(Bounds2D{bounds_a, bounds_b}) : std::nullopt;
    const double c = tol.confusion;
    const CurveEvaluator ea(a);
    const CurveEvaluator eb(b);

    // Value, gradient and Hessian of |A(s) − B(t)|² / 2. The square keeps the derivatives defined
    // where the curves meet and the distance is zero.
    const auto objective = [&](double s, double t) {
        const CurveJet ja = ea.jet(s);
        const CurveJet jb = eb.jet(t);
        const Vector3D d = ja.point - jb.point;
        const double x = -dot(ja.first, jb.first);
        return Jet2D{0.5 * squared_magnitude(d),
                     dot(ja.first, d),
                     -dot(jb.first, d),
                     squared_magnitude(ja.first) + dot(ja.second, d),
                     x,
                     x,
                     squared_magnitude(jb.first) - dot(jb.second, d)};
    };

    std::vector<CurveCurveExtremum> found;
    found.reserve(seeds.size());
    for (const SeedPair& seed : seeds) {
        const Point2D m = newton_min_2d(objective, {seed[0], seed[1]}, bounds, NEWTON_ITERATIONS,
                                        NEWTON_STEP_TOLERANCE);
        const double s = domain_a.wrap(m.x);
        const double t = domain_b.wrap(m.y);
        if (!is_finite(s) || !is_finite(t)) continue;

        const CurveJet ja = ea.jet(s);
        const CurveJet jb = eb.jet(t);
        const Vector3D d = ja.point - jb.point;
        const double n = dot(ja.first, d);
        const double o = dot(jb.first, d);
        // Along t the distance changes as −B′·D: pass −o.
        const FirstOrder fs = first_order(n, magnitude(ja.first), s, bounds_a, c);
        const FirstOrder ft = first_order(-o, magnitude(jb.first), t, bounds_b, c);
        if (!fs.passes || !ft.passes) continue;

        const double hss = squared_magnitude(ja.first) + dot(ja.second, d);
        const double htt = squared_magnitude(jb.first) - dot(jb.second, d);
        const double x = dot(ja.first, jb.first);
        const double slack = SECOND_ORDER_SLACK * ((std::abs(hss) + std::abs(htt)) + 2.0 * std::abs(x));
        bool convex = true;
        if (fs.free && ft.free) {
            // The smaller eigenvalue of the symmetric matrix (hss, −x; −x, htt) must not be
            // negative beyond the slack. With hss = htt = 2, x = 1 gives 2 − 1 = 1 and passes,
            // while x = 3 gives −1, a saddle.
            const double half_gap = (hss - htt) / 2.0;
            convex = (hss + htt) / 2.0 - std::sqrt(x * x + half_gap * half_gap) >= -slack;
        } else if (fs.free) {
            // The other parameter is held at its end, so curvature along the free one decides.
            convex = hss >= -slack;
        } else if (ft.free) {
            convex = htt >= -slack;
        }
        if (!convex) continue;
        found.push_back({s, t, magnitude(jb.point - ja.point)});
    }
    return merge_valleys(GeneralValleys{ea, domain_a, eb, domain_b}, std::move(found), tol);
}

}  // namespace tavrilon
