#include "intersect/numeric/curve_curve_minima.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "intersect/numeric/bezier_pair_seeds.hpp"
#include "intersect/numeric/box_seeds.hpp"
#include "intersect/numeric/curve_beziers.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/curve_image.hpp"
#include "intersect/numeric/minima_families.hpp"
#include "intersect/numeric/refine_minima.hpp"
#include "intersect/numeric/search_tolerance.hpp"
#include "intersect/numeric/search_window.hpp"
#include "intersect/numeric/straight_curve.hpp"
#include "intersect/numeric/valley_gap.hpp"
#include "intersect/numeric/valley_merge.hpp"
#include "intersect/numeric/whole_line_minima.hpp"
#include "math/stationary_slack.hpp"

namespace tavrilon {

namespace {

// The sine of the angle between two curves' tangents below which a minimum
// within confusion at a corner or an end counts as a contact along them.
constexpr double CONTACT_SINE = 1e-4;
// How far into a window, as a fraction of it, the valley beside a minimum on
// a cut end is probed, and the Newton steps for the foot there.
constexpr double CUT_PROBE = 1.0 / 16.0;
constexpr int CUT_PROBE_STEPS = 8;

CurveCurveExtremum at(const CurveArg& a, double s, const CurveArg& b, double t) {
    return {s, t, magnitude(a.eval_point(s) - b.eval_point(t))};
}

// The valleys of two straight curves for family_anchor: each anchor is one
// curve's base parameter and its clamped foot on the other.
struct StraightValleys {
    const CurveArg& a;
    const ParamDomain& da;
    const Straight& la;
    const CurveArg& b;
    const ParamDomain& db;
    const Straight& lb;

    double probe(const CurveCurveExtremum& k, double f, double ds, double dt) const {
        return distance(a.eval_point(k.first_param + f * ds), b.eval_point(k.second_param + f * dt));
    }
    // Two straight curves' valley is the straight way itself.
    bool flat(const CurveCurveExtremum& k, double ds, double dt, double d, double within, int probes) const {
        return flat_between(*this, k, ds, dt, d, within, probes);
    }
    std::optional<ValleyAnchor> anchor(const CurveCurveExtremum& k, int side) const {
        double s = da.base();
        double t = db.base();
        if (side == 0) {
            t = db.wrap(lb.parameter_of(la.point_at(s)));
        } else {
            s = da.wrap(la.parameter_of(lb.point_at(t)));
        }
        return ValleyAnchor{at(a, s, b, t), s - k.first_param, t - k.second_param};
    }
};

// The one minimum of two straight curves: the common perpendicular when both
// feet lie inside the domains, else the best pairing of a finite end with its
// clamped foot on the other curve. Parallel curves (within the angular
// tolerance) have a family of equal minima wherever they face each other,
// reported where family_anchor says.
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
    const bool parallel = !(n2 > tol.angular * tol.angular * alpha * gamma);
    if (!parallel) {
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
    if (!best) {
        const double s = da.base();
        best = at(a, s, b, lb.parameter_of(la.point_at(s)));
    }
    if (!parallel) return *best;
    const StraightValleys valleys{a, da, la, b, db, lb};
    const Point3D p = a.eval_point(best->first_param);
    const Point3D centre = la.origin + 0.5 * (lb.origin - la.origin);
    return family_anchor(valleys, *best, equal_distance_within(best->distance, p, centre, tol.confusion));
}

}  // namespace

namespace {

// Whether each curve of a pair is straight over its domain (Straight::of).
struct PairStraightness {
    std::optional<Straight> a;
    std::optional<Straight> b;
};

// The form a curve's pieces are taken of: its searched form (none: the curve
// as it is), over the image's own domain when that is an image, with the
// maps between its parameter and the curve's.
struct BezierForm {
    const SearchedCurve* searched;
    const CurveArg& arg;
    ParamDomain domain;
    bool image;

    static BezierForm of(const CurveArg& c, const ParamDomain& d, const SearchedCurve* s) {
        const bool image = s != nullptr && s->is_image();
        const CurveArg& arg = s != nullptr ? s->arg() : c;
        return {s, arg, image ? ParamDomain::of(arg) : d, image};
    }
    bool maps() const noexcept { return searched != nullptr && searched->maps(); }
    double to_curve(double u) const noexcept { return searched != nullptr ? searched->to_curve(u) : u; }
    double to_image(double x) const noexcept { return searched != nullptr ? searched->to_image(x) : x; }
};

// The seed boxes and their seeds in the curves' own parameters; a width kept
// for a box's reach scales as the box does.
void boxes_on_curves(std::vector<SeedBox>& boxes, const BezierForm& fa, const BezierForm& fb) {
    const auto width = [](double w, double lo, double hi, double to_lo, double to_hi) {
        return w > 0.0 && hi > lo ? w * ((to_hi - to_lo) / (hi - lo)) : 0.0;
    };
    for (SeedBox& box : boxes) {
        const SeedBox image = box;
        box = {{fa.to_curve(image.seed[0]), fb.to_curve(image.seed[1])},
               fa.to_curve(image.s_lo),
               fa.to_curve(image.s_hi),
               fb.to_curve(image.t_lo),
               fb.to_curve(image.t_hi)};
        box.s_width = width(image.s_width, image.s_lo, image.s_hi, box.s_lo, box.s_hi);
        box.t_width = width(image.t_width, image.t_lo, image.t_hi, box.t_lo, box.t_hi);
    }
}

// A pair of pieces meets at most once, or along a contact run: a box that
// holds a crossing found already needs no second search. Likewise a box with
// at most one stationary point that holds an isolated minimum found already:
// that minimum is its point.
void drop_boxes_found(std::vector<SeedBox>& boxes, std::span<const CurveCurveExtremum> near,
                      std::span<const RefinedMinimum> minima) {
    const auto holds = [](const SeedBox& box, const CurveCurveExtremum& m) {
        return m.first_param >= box.s_lo && m.first_param <= box.s_hi && m.second_param >= box.t_lo &&
               m.second_param <= box.t_hi;
    };
    std::erase_if(boxes, [&](const SeedBox& box) {
        return std::any_of(near.begin(), near.end(), [&](const CurveCurveExtremum& m) { return holds(box, m); }) ||
               (box.kind == SeedKind::Unique && std::any_of(minima.begin(), minima.end(), [&](const RefinedMinimum& r) {
                    return r.isolated && holds(box, r.extremum);
                }));
    });
}

// The crossings the grid seeds found (`minima`), on the curves (`near`) and
// in the parameters of the pieces' forms (`known`): the subdivision need not
// search for them again.
void crossings_found(std::span<const RefinedMinimum> minima, const BezierForm& fa, const BezierForm& fb,
                     double confusion, std::vector<CurveCurveExtremum>& near, std::vector<SeedPair>& known) {
    for (const RefinedMinimum& r : minima) {
        const CurveCurveExtremum& m = r.extremum;
        if (m.distance <= confusion) {
            near.push_back(m);
            known.push_back({fa.to_image(m.first_param), fb.to_image(m.second_param)});
        }
    }
}

// Minima at a corner or an end need the corner search: a crossing there is
// reached from the pieces beside it, but a touch within confusion that does
// not cross is not. Such a minimum is
// isolated unless the curves touch there along one direction (within
// confusion, tangents parallel): then it may end a flat valley of
// overlapping curves.
void add_corner_minima(const CurveArg& a, const ParamDomain& da, const BezierForm& fa, const CurveBeziers& pa,
                       const CurveArg& b, const ParamDomain& db, const BezierForm& fb, const CurveBeziers& pb,
                       const Tolerance& tol, SeedMode mode, std::vector<RefinedMinimum>& extra) {
    const bool ends_a = fa.searched == nullptr || !fa.searched->cuts_hold_nothing();
    const bool ends_b = fb.searched == nullptr || !fb.searched->cuts_hold_nothing();
    for (const CurveCurveExtremum& e :
         corner_minima(fa.arg, fa.domain, pa, fb.arg, fb.domain, pb, mode, tol, ends_a, ends_b)) {
        CurveCurveExtremum m = e;
        if (fa.image || fb.image) {
            const double s = da.wrap(fa.to_curve(e.first_param));
            const double t = db.wrap(fb.to_curve(e.second_param));
            m = {s, t, distance(a.eval_point(s), b.eval_point(t))};
        }
        bool isolated = true;
        if (m.distance <= tol.confusion) {
            const Vector3D ta = a.derivatives(m.first_param, 1).first;
            const Vector3D tb = b.derivatives(m.second_param, 1).first;
            isolated = !(magnitude(cross(ta, tb)) <= CONTACT_SINE * magnitude(ta) * magnitude(tb));
        }
        extra.push_back({m, isolated});
    }
}

// Every local minimum between two curves over the domains given: grid seeds,
// then (with `pieces`) the subdivision of the Bezier pieces of their searched
// forms (none: the curve as it is), which cannot miss a crossing or a
// minimum the grid seeds miss. `straight` tells over da and db.
std::vector<CurveCurveExtremum> general_minima(const CurveArg& a, const ParamDomain& da, const SearchedCurve* sa,
                                               const CurveArg& b, const ParamDomain& db, const SearchedCurve* sb,
                                               const PairStraightness& straight, const Tolerance& tol, SeedMode mode,
                                               bool pieces) {
    // The extrema search keeps every local minimum, the crossings search only
    // those within confusion: decided here once for the steps below.
    const bool extrema = mode == SeedMode::Extrema;
    // Where the subdivision follows to find any minimum the seeds miss, an
    // isolated dip of a straight curve's profile is refined from its lowest
    // point alone unless that leads nowhere.
    std::vector<SeedPair> fallbacks;
    const bool follows = extrema && pieces;
    const std::vector<SeedPair> seeds = box_seeds(a, da, straight.a, b, db, straight.b, tol.confusion,
                                                  follows ? &fallbacks : nullptr);
    std::vector<RefinedMinimum> minima = refine_candidates(a, da, b, db, seeds, tol, fallbacks);
    if (!pieces) return absorb_minima(a, da, b, db, std::move(minima), {}, Point3D{}, tol);
    const BezierForm fa = BezierForm::of(a, da, sa);
    const BezierForm fb = BezierForm::of(b, db, sb);
    // Both searches take the pieces' corners, where a touch within
    // confusion that does not cross is found (add_corner_minima); only the
    // extrema search reads the leg directions.
    const std::optional<CurveBeziers> pa = CurveBeziers::of(fa.arg, fa.domain, true, extrema);
    const std::optional<CurveBeziers> pb = pa ? CurveBeziers::of(fb.arg, fb.domain, true, extrema) : std::nullopt;
    if (!pa || !pb) return absorb_minima(a, da, b, db, std::move(minima), {}, Point3D{}, tol);
    std::vector<CurveCurveExtremum> near;
    std::vector<SeedPair> known;
    if (!extrema) crossings_found(minima, fa, fb, tol.confusion, near, known);
    std::vector<SeedBox> more = bezier_pair_seeds(*pa, *pb, mode, tol, known);
    if (fa.maps() || fb.maps()) boxes_on_curves(more, fa, fb);
    drop_boxes_found(more, near, minima);
    std::vector<RefinedMinimum> extra = refine_candidates(a, da, b, db, more, tol, extrema);
    add_corner_minima(a, da, fa, *pa, b, db, fb, *pb, tol, mode, extra);
    if (!extrema) {
        std::erase_if(extra, [&](const RefinedMinimum& r) { return !(r.extremum.distance <= tol.confusion); });
    }
    const BoundingBox3D both = pa->levels().back()[0].box.union_with(pb->levels().back()[0].box);
    PairCorners corners;
    for (const double k : pa->corners()) corners.a.push_back(fa.to_curve(k));
    for (const double k : pb->corners()) corners.b.push_back(fb.to_curve(k));
    return absorb_minima(a, da, b, db, std::move(minima), std::move(extra), both.center(), tol, corners);
}

// The searched forms of two curves, each unbounded one with its window: from
// the box of a bounded partner, else the reach of the pair (a line against a
// parabola or a hyperbola: the feet of that curve's stretch out to the reach).
std::optional<std::pair<SearchedCurve, SearchedCurve>> searched_pair(const CurveArg& a, const CurveArg& b,
                                                                     const Tolerance& tol) {
    const bool ua = !std::holds_alternative<TrimmedCurve3D>(a.variant()) && unbounded_curve(a.curve());
    const bool ub = !std::holds_alternative<TrimmedCurve3D>(b.variant()) && unbounded_curve(b.curve());
    // A hit may lie confusion off the partner's box.
    const auto around = [&](const CurveArg& c, const SearchedCurve& partner) {
        return SearchedCurve::of(c, window_around_box(c.curve(), partner.box().enlarged(tol.confusion)), true);
    };
    // Which curve takes its window from the other's stretch.
    const bool line_a = ua && a.curve().get_if<Line3D>() != nullptr;
    const bool line_b = ub && b.curve().get_if<Line3D>() != nullptr;
    const bool from_b = ua && (!ub || line_a);
    const bool from_a = ub && !from_b && (!ua || line_b);
    std::optional<SearchedCurve> sa;
    std::optional<SearchedCurve> sb;
    if (ua && ub) {
        const double reach = WINDOW_REACH *
                             std::max({window_size(a.curve()), window_size(b.curve()),
                                       distance(window_reference(a.curve()), window_reference(b.curve()))});
        // A curved one beside a line: the bound on its distance's stationary
        // points, else the reach.
        const auto window = [&](const CurveArg& c, const CurveArg& other) {
            const Line3D* line = other.curve().get_if<Line3D>();
            const std::optional<Bounds1D> w = line != nullptr ? window_against_line(c.curve(), *line, tol.confusion)
                                                              : std::nullopt;
            return w ? w : window_of_reach(c.curve(), reach);
        };
        if (!from_b) sa = SearchedCurve::of(a, window(a, b), true);
        if (!from_a) sb = SearchedCurve::of(b, window(b, a), true);
    } else {
        if (!ua) sa = SearchedCurve::of(a);
        if (!ub) sb = SearchedCurve::of(b);
    }
    if (from_b && sb) {
        sa = around(a, *sb);
        if (sa && !ub) sa->set_around_box();
    } else if (from_a && sa) {
        sb = around(b, *sa);
        if (sb && !ua) sb->set_around_box();
    }
    if (!sa || !sb) return std::nullopt;
    return std::pair{std::move(*sa), std::move(*sb)};
}

// Whether a minimum on a cut end x of the window of curve c, y on the other
// curve, is made by the cut: unless the distance is stationary along c there
// and does not fall into the window (a flat valley running into the cut),
// the whole curve goes on falling beyond it, or the valley falls on inside,
// far out where two curves approach each other without end.
bool cut_artefact(const CurveArg& c, const ParamDomain& window, double x, const CurveArg& other,
                  const ParamDomain& other_domain, double y, const Tolerance& tol) {
    const CurveJet j = c.derivatives(x, 1);
    const Point3D q = other.eval_point(y);
    const Vector3D d = j.point - q;
    if (!(std::abs(dot(j.first, d)) <= tol.confusion * magnitude(j.first))) return true;
    const double inside = x <= window.lo() ? x + CUT_PROBE * (window.hi() - window.lo())
                                           : x - CUT_PROBE * (window.hi() - window.lo());
    const Bounds1D range = other_domain.is_periodic()
                               ? Bounds1D{y - 0.5 * other_domain.period(), y + 0.5 * other_domain.period()}
                               : Bounds1D{other_domain.lo(), other_domain.hi()};
    const NearestFoot foot = nearest_foot(c.eval_point(inside), CurveEvaluator(other), y, range.lo, range.hi,
                                          CUT_PROBE_STEPS);
    const double rounding = rounding_of(std::max(reach_of(j.point), reach_of(q)), magnitude(d));
    return foot.gap < magnitude(d) - rounding;
}

CurveCurveExtrema minima_of(const CurveArg& a, const CurveArg& b, const Tolerance& given, SeedMode mode) {
    const Tolerance tol = search_tolerance(a, b, given);
    const ParamDomain da = ParamDomain::of(a);
    const ParamDomain db = ParamDomain::of(b);
    const std::optional<Straight> la = Straight::of(a, da);
    const std::optional<Straight> lb = Straight::of(b, db);
    if (la && lb) return CurveCurveExtrema::by_distance({straight_pair(a, da, *la, b, db, *lb, tol)});
    // A whole line against a bounded curve: a search along that curve alone.
    if (std::optional<std::vector<CurveCurveExtremum>> found = whole_line_minima(a, da, b, db, tol,
                                                                                 mode == SeedMode::Crossings)) {
        return CurveCurveExtrema::by_distance(std::move(*found));
    }
    const PairStraightness straight{la, lb};
    // Curves with Bezier pieces of their own need no searched forms.
    if (SearchedCurve::as_is(a) && SearchedCurve::as_is(b)) {
        return CurveCurveExtrema::by_distance(
            general_minima(a, da, nullptr, b, db, nullptr, straight, tol, mode, true));
    }
    const std::optional<std::pair<SearchedCurve, SearchedCurve>> pair = searched_pair(a, b, tol);
    if (!pair) {
        return CurveCurveExtrema::by_distance(
            general_minima(a, da, nullptr, b, db, nullptr, straight, tol, mode, false));
    }
    const SearchedCurve& sa = pair->first;
    const SearchedCurve& sb = pair->second;
    // Straightness over a window; over a curve's own domain it is known.
    const PairStraightness searched{sa.windowed() ? Straight::of(a, sa.domain()) : la,
                                    sb.windowed() ? Straight::of(b, sb.domain()) : lb};
    std::vector<CurveCurveExtremum> found = general_minima(a, sa.domain(), &sa, b, sb.domain(), &sb, searched, tol,
                                                           mode, true);
    std::erase_if(found, [&](const CurveCurveExtremum& e) {
        return (sa.at_cut(e.first_param) &&
                cut_artefact(a, sa.domain(), e.first_param, b, sb.domain(), e.second_param, tol)) ||
               (sb.at_cut(e.second_param) &&
                cut_artefact(b, sb.domain(), e.second_param, a, sa.domain(), e.first_param, tol));
    });
    return CurveCurveExtrema::by_distance(std::move(found));
}

}  // namespace

CurveCurveExtrema curve_curve_minima(const CurveArg& a, const CurveArg& b, const Tolerance& tol) {
    return minima_of(a, b, tol, SeedMode::Extrema);
}

CurveCurveExtrema curve_curve_near_minima(const CurveArg& a, const CurveArg& b, const Tolerance& tol) {
    return minima_of(a, b, tol, SeedMode::Crossings);
}

}  // namespace tavrilon
