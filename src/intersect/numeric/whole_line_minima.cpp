#include "intersect/numeric/whole_line_minima.hpp"

#include <algorithm>
#include <span>
#include <variant>

#include "curves/bspline/bspline_curve.hpp"
#include "intersect/numeric/box_seeds.hpp"
#include "intersect/numeric/curve_image.hpp"
#include "intersect/numeric/minima_families.hpp"
#include "intersect/numeric/refine_minima.hpp"
#include "intersect/numeric/search_window.hpp"
#include "math/stationary_slack.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

// Within this many confusion distances and roundings of its coordinates a
// stationary point lies on the line (else it leads to no crossing), and a
// minimum the search reaches from it is its own.
constexpr double NEAR_SHARE = 4.0;

const Line3D* whole_line(const CurveArg& c) noexcept {
    return std::holds_alternative<Curve3D>(c.variant()) ? c.curve().get_if<Line3D>() : nullptr;
}

// Whether a B-spline may turn at a knot: an inner knot (any knot of a
// periodic one) as many times as its degree.
bool may_turn(const BSplineCurve3D& c) noexcept {
    const std::span<const std::uint32_t> m = c.multiplicities();
    const std::size_t first = c.is_periodic() ? 0 : 1;
    const std::size_t last = c.is_periodic() ? m.size() : m.size() - 1;
    for (std::size_t i = first; i < last; ++i) {
        if (m[i] >= c.degree()) return true;
    }
    return false;
}

// The B-spline a curve is searched on: a whole B-spline without corners
// itself, else the exact image of a whole circle or ellipse, of a trimmed
// conic, or of a whole parabola or hyperbola over the window that holds
// every stationary point of its distance to the line (`image` holds it, with
// the map back to the curve's parameter).
const BSplineCurve3D* traced_spline(const CurveArg& c, const Line3D& line, double confusion,
                                    std::optional<SearchedCurve>& image) {
    const Curve3D& curve = c.curve();
    const bool whole = std::holds_alternative<Curve3D>(c.variant());
    if (const BSplineCurve3D* s = curve.get_if<BSplineCurve3D>()) {
        return whole && !may_turn(*s) ? s : nullptr;
    }
    const bool closed = curve.get_if<Circle3D>() != nullptr || curve.get_if<Ellipse3D>() != nullptr;
    const bool open = curve.get_if<Parabola3D>() != nullptr || curve.get_if<Hyperbola3D>() != nullptr;
    if (!(closed || open)) return nullptr;
    image = SearchedCurve::of(c, open && whole ? window_against_line(curve, line, confusion) : std::nullopt);
    if (!image || !std::holds_alternative<Curve3D>(image->arg().variant())) return nullptr;
    return image->arg().curve().get_if<BSplineCurve3D>();
}

// Whether the poles of some span project along the unit `d` to one point as
// far as the distance resolves: their spread across the line within
// confusion and what doubles resolve of the poles and their differences.
// The distance then stands still over the span (its minima may form a
// family), and the span's projected polynomial holds nothing but rounding.
// A span that moves across the line by more, however little that is beside
// its run along it (a long thin ellipse's flat side against a line along its
// major axis), has a projection of its own shape, whose stationary points
// the search finds as on any other span: moving little across for much
// along is no family, only a distance that changes slowly.
bool stands_still(const KnotVector& knots, std::span<const Point3D> poles, Vector3D d, double confusion) {
    const std::size_t n = poles.size();
    for (const std::size_t span : knots.span_starts()) {
        const std::size_t i = knots.first_pole(span);
        double spread = 0.0;
        double moved = 0.0;
        double reach = reach_of(poles[i]);
        for (std::size_t k = 1; k <= knots.degree(); ++k) {
            const Point3D q = poles[(i + k) % n];
            const Vector3D w = q - poles[i];
            spread = std::max(spread, magnitude(w));
            moved = std::max(moved, magnitude(w - dot(w, d) * d));
            reach = std::max(reach, reach_of(q));
        }
        if (!(moved > confusion + rounding_of(reach, spread))) return true;
    }
    return false;
}

}  // namespace

std::optional<std::vector<CurveCurveExtremum>> whole_line_minima(const CurveArg& a, const ParamDomain& da,
                                                                 const CurveArg& b, const ParamDomain& db,
                                                                 const Tolerance& tol, bool crossings_only) {
    const Line3D* line = whole_line(a);
    const bool line_first = line != nullptr;
    if (!line_first) line = whole_line(b);
    if (line == nullptr || (line_first && whole_line(b) != nullptr)) return std::nullopt;
    const CurveArg& c = line_first ? b : a;
    const ParamDomain& dc = line_first ? db : da;
    std::optional<SearchedCurve> image;
    const BSplineCurve3D* spline = traced_spline(c, *line, tol.confusion, image);
    if (spline == nullptr) return std::nullopt;

    // P: the foot on the line of the middle of the poles' box. The curve is
    // projected into the plane through P and searched from P, so that its
    // coordinates are of its own size wherever it lies.
    const std::span<const Point3D> poles = spline->poles();
    const std::optional<BoundingBox3D> hull = BoundingBox3D::of_points(poles);
    if (!hull) return std::nullopt;
    const BoundingBox3D& box = *hull;
    const Vector3D d = line->direction();
    const Point3D p = line->eval_point(line->parameter_of(box.center()));
    if (!is_finite(p.x) || !is_finite(p.y) || !is_finite(p.z)) return std::nullopt;
    if (stands_still(spline->knot_vector(), poles, d, tol.confusion)) return std::nullopt;

    // A window of an unbounded curve holds every stationary point of its
    // distance to the line: the search keeps to it, and a minimum it reaches
    // on a cut end (where the distance goes on falling beyond) is none.
    const ParamDomain& dw = image && image->windowed() ? image->domain() : dc;
    const ParamDomain& wa = line_first ? da : dw;
    const ParamDomain& wb = line_first ? dw : db;
    const std::span<const double> knots = spline->knots();
    const auto on_curve = [&](const RefinedMinimum& m) {
        return line_first ? m.extremum.second_param : m.extremum.first_param;
    };
    std::vector<RefinedMinimum> minima;
    std::vector<double> seen;
    for (const double u : spline->extremum_candidates(p, d)) {
        const double s = dw.wrap(image ? image->to_curve(u) : u);
        if (std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
        seen.push_back(s);
        const Point3D at = c.eval_point(s);
        const double t = line->parameter_of(at);
        const double near = NEAR_SHARE * (tol.confusion + rounding_of(reach_of(at), 0.0));
        if (crossings_only && !(distance(at, line->eval_point(t)) <= near)) continue;
        const SeedPair seed = line_first ? SeedPair{t, s} : SeedPair{s, t};
        const std::vector<RefinedMinimum> r = refine_candidates(a, wa, b, wb, std::span<const SeedPair>(&seed, 1), tol);
        // A stationary point of the projected distance inside a span is a
        // minimum of the pair; one on a knot or an end may be none: where it
        // is a peak the search leads away from its point, down to a minimum
        // that is a candidate of its own.
        // A minimum that is not isolated may have slid along its valley.
        if (!r.empty() && !r[0].isolated) return std::nullopt;
        const bool on_knot = std::binary_search(knots.begin(), knots.end(), u);
        const bool none = r.empty() || (image && image->at_cut(on_curve(r[0]))) ||
                          (on_knot && !(distance(c.eval_point(on_curve(r[0])), at) <= near));
        if (none && !on_knot) return std::nullopt;
        if (none) continue;
        minima.push_back(r[0]);
    }
    const BoundingBox3D both = box.union_with(BoundingBox3D::at(p));
    return absorb_minima(a, wa, b, wb, std::move(minima), {}, both.center(), tol);
}

}  // namespace tavrilon
