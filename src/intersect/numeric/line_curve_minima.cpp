#include "intersect/numeric/line_curve_minima.hpp"

#include <cmath>
#include <optional>

#include "intersect/numeric/bezier_spans.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/grid_minima.hpp"
#include "intersect/numeric/span_seeds.hpp"
#include "intersect/numeric/valley_merge.hpp"
#include "math/newton_min_1d.hpp"

namespace tavrilon {

namespace {

constexpr std::size_t SAMPLES = 256;
constexpr std::uint32_t NEWTON_ITERATIONS = 100;
constexpr double NEWTON_STEP_TOLERANCE = 1e-14;
constexpr double SECOND_ORDER_SLACK = 1e-6;

// Offsets from the line through `origin` along the unit `axis`.
struct Offset {
    Point3D origin;
    Vector3D axis;

    Vector3D of_point(Point3D x) const noexcept {
        const Vector3D w = x - origin;
        return w - dot(w, axis) * axis;
    }
    Vector3D of_vector(Vector3D v) const noexcept { return v - dot(v, axis) * axis; }
};

// Valleys along the line, anchored on the curve's base parameter.
struct LineValleys {
    const CurveArg& line;
    const Straight& straight;
    const CurveEvaluator& curve;
    const ParamDomain& domain;

    double probe(const CurveCurveExtremum& k, double f, double, double dt) const {
        const Point3D p = curve.point(k.second_param + f * dt);
        return magnitude(p - line.eval_point(straight.parameter_of(p)));
    }
    double first_difference(double s, double sk) const noexcept { return s - sk; }
    double second_difference(double t, double tk) const noexcept { return domain.difference(t, tk); }

    ValleyAnchor anchor(const CurveCurveExtremum& k) const {
        const double tb = domain.base();
        const Point3D q = curve.point(tb);
        const double sb = straight.parameter_of(q);
        const double db = magnitude(q - line.eval_point(sb));
        return {{sb, tb, db}, sb - k.first_param, domain.difference(tb, k.second_param)};
    }
};

// A B-spline's offsets from the line as a curve of its own (same knots and
// weights, the poles' offsets): its distance from the origin is the distance
// of the B-spline from the line, so the point search over its pieces finds
// the minima that sampling can step over (narrow spans, shallow dips, kinks).
std::optional<CurveArg> offset_curve(const CurveArg& curve, const Offset& offset) {
    const BSplineCurve3D* spline = curve.curve().get_if<BSplineCurve3D>();
    if (spline == nullptr) return std::nullopt;
    std::vector<Point3D> poles;
    poles.reserve(spline->poles().size());
    for (const Point3D& q : spline->poles()) {
        const Vector3D r = offset.of_point(q);
        poles.push_back({r.x, r.y, r.z});
    }
    Curve3D moved{BSplineCurve3D::from_parts(spline->knot_vector(), std::span<const Point3D>(poles), spline->weights())};
    if (const TrimmedCurve3D* trimmed = std::get_if<TrimmedCurve3D>(&curve.variant())) {
        std::expected<TrimmedCurve3D, TrimmedCurveConstructionError> t =
            TrimmedCurve3D::make(std::move(moved), trimmed->first(), trimmed->last());
        if (!t) return std::nullopt;
        return CurveArg(std::move(*t));
    }
    return CurveArg(std::move(moved));
}

}  // namespace

std::vector<CurveCurveExtremum> line_curve_minima(const CurveArg& line, const Straight& straight, const CurveArg& curve,
                                                  const ParamDomain& domain, const Tolerance& tol) {
    const Vector3D v = straight.direction;
    const double speed = magnitude(v);
    const Offset offset{straight.origin, Vector3D{v.x / speed, v.y / speed, v.z / speed}};
    const double c = tol.confusion;
    const CurveEvaluator eq(curve);

    const double gap = magnitude(offset.of_point(curve.eval_point(domain.base())));
    const double scale = positive_or_one(curve_size(curve, domain) + gap);
    const std::vector<double> samples = domain.seeds(curve, SAMPLES, scale);
    std::vector<double> values;
    values.reserve(samples.size());
    for (double t : samples) values.push_back(0.5 * squared_magnitude(offset.of_point(eq.point(t))));

    const std::optional<Bounds1D> bounds = domain.search_bounds();
    const auto objective = [&](double t) {
        const CurveJet j = eq.jet(t);
        const Vector3D r = offset.of_point(j.point);
        return Jet1D{0.5 * squared_magnitude(r), dot(j.first, r),
                     dot(j.second, r) + squared_magnitude(offset.of_vector(j.first))};
    };

    std::vector<CurveCurveExtremum> found;
    for (const GridCell& cell : grid_minima(values, values.size(), 1, domain.is_periodic(), false)) {
        const double t = domain.wrap(newton_min_1d(objective, samples[cell.row], bounds, NEWTON_ITERATIONS,
                                                   NEWTON_STEP_TOLERANCE));
        if (!is_finite(t) || !(c * 0.0 >= 0.0)) continue;
        const CurveJet j = eq.jet(t);
        const Vector3D r = offset.of_point(j.point);
        const double m = dot(j.first, r);
        const bool free = std::abs(m) <= c * magnitude(j.first);
        if (!free && !(bounds && ((t <= bounds->lo && m > 0.0) || (t >= bounds->hi && m < 0.0)))) continue;

        const double bend = dot(j.second, r);
        const double sideways = squared_magnitude(offset.of_vector(j.first));
        const double q = bend + sideways;
        if (free) {
            // min(q, 0) with slack relative to both terms, so that a flat valley
            // (q ≈ 0 by cancellation) survives rounding.
            if (!(q / 2.0 - std::sqrt(q * q / 4.0) >= -SECOND_ORDER_SLACK * (std::abs(bend) + sideways))) continue;
        } else if (q != q) {
            continue;
        }
        const Point3D p = eq.point(t);
        const double s = straight.parameter_of(p);
        found.push_back({s, t, magnitude(p - line.eval_point(s))});
    }
    if (has_pieces(curve) && c * 0.0 >= 0.0) {
        if (const std::optional<CurveArg> moved = offset_curve(curve, offset)) {
            if (const std::optional<CurvePieces> pieces = CurvePieces::of(*moved, domain)) {
                for (const double t : point_minima(*moved, domain, *pieces, Point3D{0.0, 0.0, 0.0}, tol, &curve)) {
                    const Point3D p = eq.point(t);
                    const double s = straight.parameter_of(p);
                    found.push_back({s, t, magnitude(p - line.eval_point(s))});
                }
            }
        }
    }
    return merge_valleys(LineValleys{line, straight, eq, domain}, std::move(found), tol);
}

}  // namespace tavrilon
