#include "intersect/numeric/curve_curve_minima.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "intersect/numeric/box_seeds.hpp"
#include "intersect/numeric/bezier_spans.hpp"
#include "intersect/numeric/line_curve_minima.hpp"
#include "intersect/numeric/span_seeds.hpp"
#include "intersect/numeric/refine_minima.hpp"
#include "intersect/numeric/search_tolerance.hpp"
#include "intersect/numeric/straight_curve.hpp"

namespace tavrilon {

namespace {

bool whole_line(const ParamDomain& d) noexcept { return !d.is_periodic() && !is_finite(d.lo()) && !is_finite(d.hi()); }

CurveCurveExtremum at(const CurveArg& a, double s, const CurveArg& b, double t) {
    return {s, t, magnitude(a.eval_point(s) - b.eval_point(t))};
}

// The one minimum of two straight curves: the common perpendicular when both
// feet lie inside the domains, else the best pairing of a finite end with its
// clamped foot on the other curve.
CurveCurveExtremum straight_pair(const CurveArg& a, const ParamDomain& da, const Straight& la, const CurveArg& b,
                                 const ParamDomain& db, const Straight& lb, const Tolerance& tol) {
    const Vector3D ua = la.direction;
    const Vector3D ub = lb.direction;
    const double alpha = squared_magnitude(ua);
    const double beta = dot(ua, ub);
    const double gamma = squared_magnitude(ub);
    const Vector3D w = la.origin - lb.origin;
    const double delta = dot(ua, w);
    const double epsilon = dot(ub, w);
    const double n2 = squared_magnitude(cross(ua, ub));
    if (n2 > tol.angular * tol.angular * alpha * gamma) {
        const double s = la.base + (beta * epsilon - gamma * delta) / n2;
        const double t = lb.base + (alpha * epsilon - beta * delta) / n2;
        if (da.wrap(s) == s && db.wrap(t) == t) return at(a, s, b, t);
    }

    std::optional<CurveCurveExtremum> best;
    const auto consider = [&](double s, double t) {
        const CurveCurveExtremum e = at(a, s, b, t);
        if (!best || e.distance < best->distance) best = e;
    };
    for (double s : da.finite_ends()) consider(s, db.wrap(lb.parameter_of(la.point_at(s))));
    for (double t : db.finite_ends()) consider(da.wrap(la.parameter_of(lb.point_at(t))), t);
    if (best) return *best;

    const double s = da.base();
    return at(a, s, b, lb.parameter_of(la.point_at(s)));
}

}  // namespace

namespace {

CurveCurveExtrema minima_of(const CurveArg& a, const CurveArg& b, const Tolerance& given, SeedMode mode) {
    const Tolerance tol = search_tolerance(a, b, given);
    const ParamDomain da = ParamDomain::of(a);
    const ParamDomain db = ParamDomain::of(b);
    const std::optional<Straight> la = Straight::of(a, da);
    const std::optional<Straight> lb = Straight::of(b, db);

    std::vector<CurveCurveExtremum> minima;
    if (la && lb) {
        minima.push_back(straight_pair(a, da, *la, b, db, *lb, tol));
    } else if (la && whole_line(da)) {
        minima = line_curve_minima(a, *la, b, db, tol);
    } else if (lb && whole_line(db)) {
        minima = line_curve_minima(b, *lb, a, da, tol);
        for (CurveCurveExtremum& e : minima) std::swap(e.first_param, e.second_param);
    } else {
        const std::vector<SeedPair> seeds = box_seeds(a, da, b, db);
        minima = refine_minima(a, da, b, db, seeds, tol);
        // The grid seeds can miss a crossing or a minimum; the subdivision of
        // the Bezier pieces cannot.
        const bool directions = mode == SeedMode::Extrema;
        const std::optional<CurvePieces> pa =
            has_pieces(a) && has_pieces(b) ? CurvePieces::of(a, da, directions) : std::nullopt;
        const std::optional<CurvePieces> pb = pa ? CurvePieces::of(b, db, directions) : std::nullopt;
        if (pa && pb) {
            // A pair of pieces meets at most once, or along a contact run:
            // one already found inside its box needs no second search.
            std::vector<CurveCurveExtremum> near;
            std::vector<SeedPair> known;
            if (mode == SeedMode::Crossings) {
                for (const CurveCurveExtremum& m : minima) {
                    if (m.distance <= tol.confusion) {
                        near.push_back(m);
                        known.push_back({m.first_param, m.second_param});
                    }
                }
            }
            std::vector<SeedBox> more = piece_seeds(*pa, *pb, mode, tol, known);
            std::erase_if(more, [&](const SeedBox& box) {
                return std::any_of(near.begin(), near.end(), [&](const CurveCurveExtremum& m) {
                    return m.first_param >= box.s_lo && m.first_param <= box.s_hi && m.second_param >= box.t_lo &&
                           m.second_param <= box.t_hi;
                });
            });
            std::vector<RefinedMinimum> extra =
                refine_candidates(a, da, b, db, more, tol, mode == SeedMode::Extrema);
            // Crossings at a corner or an end are reached from the pieces
            // beside it; minima there at a distance need the corner search.
            if (mode == SeedMode::Extrema) {
                for (const CurveCurveExtremum& e : corner_minima(a, da, *pa, b, db, *pb, mode, tol)) {
                    extra.push_back({e, true});
                }
            }
            if (mode == SeedMode::Crossings) {
                std::erase_if(extra, [&](const RefinedMinimum& r) { return !(r.extremum.distance <= tol.confusion); });
            }
            minima = absorb_minima(a, da, b, db, std::move(minima), std::move(extra), tol);
        }
    }
    return CurveCurveExtrema::sampled(std::move(minima));
}

}  // namespace

CurveCurveExtrema curve_curve_minima(const CurveArg& a, const CurveArg& b, const Tolerance& tol) {
    return minima_of(a, b, tol, SeedMode::Extrema);
}

CurveCurveExtrema curve_curve_near_minima(const CurveArg& a, const CurveArg& b, const Tolerance& tol) {
    return minima_of(a, b, tol, SeedMode::Crossings);
}

}  // namespace tavrilon
