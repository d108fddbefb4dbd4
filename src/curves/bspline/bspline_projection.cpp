// Projection of points onto B-spline curves and the distance extrema.
//
// In each span the stationary points of the distance are the roots of one
// polynomial in Bernstein form, (C - P)·C' times positive factors; its sign
// changes from negative to positive are bracketed and refined by a bounded
// Newton minimisation of half the squared distance.
//
// The nearest point visits the spans by the distance to the box of their
// Bezier points and stops at the first span that box cannot beat. Each span
// keeps its polynomial as affine terms in the point, and Newton evaluates the
// span's own Bezier points, so a visited span costs one product per
// coefficient and a de Casteljau pass per step. The extrema build every
// span's polynomial for the point and refine on the curve.

#include "curves/bspline/bspline_projection.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>

#include "bspline/de_casteljau.hpp"
#include "bspline/degree_loop.hpp"
#include "bspline/periodic_wrap.hpp"
#include "bspline/span_search.hpp"
#include "curves/bspline/projection_polynomial.hpp"
#include "math/bernstein_bracket.hpp"
#include "math/curve_sides.hpp"
#include "math/far_point.hpp"
#include "math/leaving_side.hpp"
#include "math/one_sided_minimum.hpp"
#include "math/safe_distance.hpp"
#include "math/stationary_slack.hpp"
#include "values/fp.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

constexpr std::uint32_t NEWTON_ITERATIONS = 100;
constexpr double NEWTON_TOLERANCE = 1e-14;

// Up to this many spans the nearest-point search ranks all span bounds
// directly instead of walking the span tree.
constexpr std::size_t DIRECT_SCAN_SPANS = 64;

// Squared distance from p to a box: zero inside; a NaN coordinate adds
// nothing on its axis.
inline double squared_box_distance(Point3D p, const BoundingBox3D& box) noexcept {
    const auto axis = [](double x, double lo, double hi) {
        const double below = lo - x;
        const double above = x - hi;
        const double d = below > 0.0 ? below : (above > 0.0 ? above : 0.0);
        return d * d;
    };
    double sum = 0.0;
    sum += axis(p.x, box.min.x, box.max.x);
    sum += axis(p.y, box.min.y, box.max.y);
    sum += axis(p.z, box.min.z, box.max.z);
    return sum;
}

// Brackets the minima of the distance in [t0, t1] and hands each refined
// parameter to `sink`, in the order the bracketing finds them. `objective`
// (x, upper) is half the squared distance with its derivatives at x, for a
// bracket ending at `upper`.
template <std::size_t C, class Objective, class Sink>
void refine_minima(const BSplineCurve3D& curve, std::span<const double> coefficients, double tol, double t0, double t1,
                   Objective&& objective, Sink&& sink) {
    const Domain domain = curve.bounds();
    const bool periodic = curve.is_periodic();
    bernstein::bracket<C>(
        coefficients, 0,
        [&](double s, double a, double bnd) {
            const double width = t1 - t0;
            const double start = t0 + s * width;
            double lower = t0 + a * width;
            const double upper = bnd == 1.0 ? t1 : t0 + bnd * width;
            if (lower > upper) lower = upper;
            double t = start;
            if (lower <= upper) {
                t = newton_min_1d([&](double x) { return objective(x, upper); }, start, Bounds1D{lower, upper},
                                  NEWTON_ITERATIONS, NEWTON_TOLERANCE);
            }
            if (periodic) {
                // The domain end becomes the domain start.
                t = periodic_reduce(domain.start, domain.end - domain.start, t);
            }
            sink(t);
        },
        0.0, 1.0, tol);
}

// Runs `body` with a buffer for the polynomial of a degree-p span (24
// coefficients for degree 7 or less, 80 above) and the degree, a compile-time
// constant for the common degrees 1 to 3.
template <class Body>
decltype(auto) with_span_buffer(std::size_t p, Body&& body) {
    if (p < SMALL_BASIS) {
        projection_polynomial::SpanPolynomial<24> poly;
        return basis::with_degree<3>(p, [&](auto degree) -> decltype(auto) { return body(poly, degree); });
    }
    projection_polynomial::SpanPolynomial<80> poly;
    return body(poly, p);
}

// Half the squared distance from `point` to one span and its derivatives per
// unit of the curve parameter, evaluated on the span's Bezier points.
template <class Degree>
Jet1D span_objective(std::span<const HomogeneousPoint> bez, Degree degree, bool rational, double t0,
                     double inverse_width, Point3D point, double x) {
    const std::size_t p = degree;
    std::array<HomogeneousPoint, LARGE_BASIS> q;
    for (std::size_t i = 0; i <= p; ++i) q[i] = bez[i];
    HomogeneousSums<3> h;
    de_casteljau::jet(q, degree, (x - t0) * inverse_width, 2, h[0], h[1], h[2]);
    for (double& c : h[1]) c *= inverse_width;
    for (double& c : h[2]) c *= inverse_width * inverse_width;
    const CurveJet j = quotient_rule<3>(h, rational);
    const Vector3D d = j.point - point;
    return {0.5 * squared_magnitude(d), dot(d, j.first), dot(d, j.second) + squared_magnitude(j.first)};
}

// The point of one span at x, from its Bezier points.
template <class Degree>
Point3D span_point(std::span<const HomogeneousPoint> bez, Degree degree, bool rational, double t0, double inverse_width,
                   double x) {
    const std::size_t p = degree;
    std::array<HomogeneousPoint, LARGE_BASIS> q;
    for (std::size_t i = 0; i <= p; ++i) q[i] = bez[i];
    HomogeneousSums<1> h{de_casteljau::value(q, degree, (x - t0) * inverse_width)};
    return quotient_rule<1>(h, rational).point;
}

// Whether the distance rises leaving a span's start and falls reaching its end.
struct EndSlopes {
    bool rising_at_start = false;
    bool falling_at_end = false;
};

// The stationary points of the distance from `point` in span i, from the
// span's affine terms: each refined minimum to `sink` with its curve point,
// in the order the bracketing finds them, and what the polynomial tells about
// the span's ends. Newton runs on the span's Bezier points.
template <class Sink>
EndSlopes span_minima(const BSplineCurve3D& curve, const SpanTree& tree, const SpanNearestData& data, std::size_t i,
                      Point3D point, Sink&& sink) {
    const SpanNearest& span = data.nearest[i];
    const double t0 = tree.breaks[i];
    const double t1 = tree.breaks[i + 1];
    const std::span<const HomogeneousPoint> bez = tree.span_bezier(i, curve.degree());
    const std::span<const std::array<double, 4>> terms = data.span_terms(i);
    const bool rational = curve.is_rational();
    const double inverse_width = 1.0 / (t1 - t0);
    const Vector3D q = point - span.origin;
    return with_span_buffer(curve.degree(), [&](auto& poly, auto degree) {
        constexpr std::size_t C = std::tuple_size_v<std::remove_cvref_t<decltype(poly.coefficients)>>;
        const std::size_t count = terms.size();
        TAVRILON_UNROLL(32)
        for (std::size_t k = 0; k < count; ++k) {
            const std::array<double, 4>& f = terms[k];
            poly.coefficients[k] = f[0] - ((f[1] * q.x + f[2] * q.y) + f[3] * q.z);
        }
        const double tol = projection_polynomial::zero_tolerance(span.box, point, span.weight_max);
        refine_minima<C>(
            curve, std::span<const double>(poly.coefficients.data(), count), tol, t0, t1,
            [&](double x, double) { return span_objective(bez, degree, rational, t0, inverse_width, point, x); },
            [&](double t) {
                // A periodic reduction may move t to the domain start: the
                // curve is evaluated there.
                sink(t, t >= t0 && t <= t1 ? span_point(bez, degree, rational, t0, inverse_width, t)
                                           : curve.eval_point(t));
            });
        return EndSlopes{poly.coefficients[0] >= -tol, poly.coefficients[count - 1] <= tol};
    });
}

// Offers the nearest points of span i to `offer`: its two ends, then each
// refined minimum of the distance.
template <class Offer>
void offer_span_minima(const BSplineCurve3D& curve, const SpanTree& tree, const SpanNearestData& data, std::size_t i,
                       Point3D point, Offer&& offer) {
    offer(distance(point, data.nearest[i].start), tree.breaks[i]);
    offer(distance(point, data.nearest[i].end), tree.breaks[i + 1]);
    span_minima(curve, tree, data, i, point, [&](double t, Point3D c) { offer(distance(point, c), t); });
}

// A B-spline's spans as the sides builder asks them at a break
// (curve_sides.hpp), evaluated by the curve itself.
struct SplineSpans {
    const BSplineCurve3D& curve;
    const SpanTree& tree;

    // The derivatives with which the curve leaves break t along `into` (−1
    // below, +1 above): where it stands still there, those where it starts
    // to move (leaving_side.hpp), across the seam of a periodic curve;
    // nothing where it stands still up to an end. The domain bounds it.
    std::optional<SideDerivatives> leaving(double t, double into, const std::optional<Bounds1D>&) const {
        const std::span<const double> breaks = tree.breaks;
        const PieceDomain domain{breaks.front(), breaks.back(), curve.is_periodic(),
                                 tree.boxes.nodes()[0].box.largest_magnitude(), breaks.size() - 1};
        std::size_t k = 0;  // the span evaluated last
        return leaving_pieces(
            t, into, std::nullopt, domain,
            [&](double s) {
                double u = s;  // the search clamps its argument
                k = basis::open_span(breaks, 0, u);
                return curve.derivatives(s, 2);
            },
            [&] { return std::array<double, 2>{breaks[k], breaks[k + 1]}; },
            [&](double s) { return curve.derivatives(s, 1).first; });
    }
};

// Whether break i of the spans (at a periodic curve's seam: 0) is a minimum
// of the distance from `point` (one_sided_minimum.hpp: a corner where the
// distance rises both ways is one; where it is flat, a saddle or a maximum
// is none).
bool break_minimum(const BSplineCurve3D& curve, const SpanTree& tree, std::size_t i, Point3D point, double confusion) {
    const double t = tree.breaks[i];
    const Point3D at = curve.eval_point(t);
    const Vector3D d = point - at;
    const double dist = magnitude(d);
    const SlopeSlack slack = slope_slack(confusion >= 0.0 ? confusion : 0.0, std::max(reach_of(point), reach_of(at)),
                                         dist);
    const CurveSides sides = sides_apart(SplineSpans{curve, tree}, t, std::nullopt);
    return one_sided_minimum(ParamSides::fixed(), sides.view(), d, slack, slack).minimum;
}

// The breaks where the distance falls on neither side (the spans'
// polynomials tell, cheaply, in `ends`) and that `keep` keeps (at a periodic
// curve's seam: break 0, the domain start), then both ends of an open curve.
template <class Keep>
void append_breaks(const SpanTree& tree, std::span<const EndSlopes> ends, bool periodic, Keep&& keep,
                   std::vector<double>& candidates) {
    const std::size_t spans = ends.size();
    for (std::size_t i = 1; i < spans; ++i) {
        if (ends[i - 1].falling_at_end && ends[i].rising_at_start && keep(i)) candidates.push_back(tree.breaks[i]);
    }
    if (periodic) {
        if (ends[spans - 1].falling_at_end && ends[0].rising_at_start && keep(0)) {
            candidates.push_back(tree.breaks.front());
        }
    } else {
        candidates.push_back(tree.breaks.front());
        candidates.push_back(tree.breaks.back());
    }
}

}  // namespace

const SpanTree& BSplineCurve3D::span_tree() const {
    return span_tree_.get_or_init([this] { return build_span_tree(basis_, poles(), weight_span()); });
}

Jet1D refine_projection(const BSplineCurve3D& curve, double x, Point3D point, double upper) {
    // At the upper bound, evaluate the span to the left of it.
    const double at = x >= upper && !std::isnan(x) && x != -std::numeric_limits<double>::infinity()
                          ? std::nextafter(x, -std::numeric_limits<double>::infinity())
                          : x;
    const CurveJet j = curve.derivatives(at, 2);
    const Vector3D d = j.point - point;
    return {0.5 * squared_magnitude(d), dot(d, j.first), dot(d, j.second) + squared_magnitude(j.first)};
}

CurveProjection BSplineCurve3D::project_point(Point3D point, const Tolerance& tol) const {
    const SpanTree& tree = span_tree();
    const SpanNearestData& data = tree.nearest_data.get_or_init(
        [&] { return build_span_nearest(tree, degree(), is_rational()); });
    double best_distance = std::numeric_limits<double>::infinity();
    double best_parameter = tree.breaks.front();
    const auto offer = [&](double d, double t) {
        if (best_distance > d) {
            best_distance = d;
            best_parameter = t;
        }
    };
    // Offers in order: the span start, the span end, then the refined
    // parameters as they are found; nothing is buffered. A span whose Bezier
    // box is no nearer than the best point so far holds no nearer point.
    const std::size_t spans = data.nearest.size();
    if (spans <= DIRECT_SCAN_SPANS) {
        // Few spans: every span's bound at once, then the spans by increasing
        // bound (the first on a tie) while the bound is below the best
        // distance, which costs less than the tree's queue at this size.
        std::array<double, DIRECT_SCAN_SPANS> bound;
        for (std::size_t i = 0; i < spans; ++i) bound[i] = squared_box_distance(point, data.nearest[i].box);
        for (;;) {
            std::size_t k = 0;
            for (std::size_t i = 1; i < spans; ++i) {
                if (bound[i] < bound[k]) k = i;
            }
            if (!(bound[k] < best_distance * best_distance)) break;
            bound[k] = std::numeric_limits<double>::infinity();
            offer_span_minima(*this, tree, data, k, point, offer);
        }
    } else {
        tree.boxes.nearest_first(point, [&](std::size_t i) {
            if (squared_box_distance(point, data.nearest[i].box) < best_distance * best_distance) {
                offer_span_minima(*this, tree, data, i, point, offer);
            }
            return best_distance;
        });
    }
    // Every distance overflowed: search again from a stand-in.
    if (best_distance == std::numeric_limits<double>::infinity()) {
        if (const std::optional<Point3D> stand_in = far_stand_in(tree.boxes.nodes()[0].box, point)) {
            CurveProjection p = project_point(*stand_in, tol);
            p.distance = tol.report_distance(safe_distance(point, eval_point(p.parameter)));
            return p;
        }
    }
    double t = best_parameter;
    const std::span<const double> flat = basis_.flat();
    if (basis_.is_periodic() && t == flat.back()) t = flat.front();
    return {t, tol.report_distance(safe_distance(point, eval_point(t)))};
}

std::vector<CurveProjection> BSplineCurve3D::project_points(std::span<const Point3D> points,
                                                            const Tolerance& tol) const {
    std::vector<CurveProjection> out;
    out.reserve(points.size());
    for (const Point3D& q : points) out.push_back(project_point(q, tol));
    return out;
}

bool BSplineCurve3D::contains(Point3D point, const Tolerance& tol) const {
    return project_point(point, tol).distance <= tol.confusion;
}

std::vector<CurveProjection> BSplineCurve3D::extrema(Point3D point, const Tolerance& tol) const {
    const SpanTree& tree = span_tree();
    if (const std::optional<Point3D> stand_in = far_stand_in(tree.boxes.nodes()[0].box, point)) {
        std::vector<CurveProjection> found = extrema(*stand_in, tol);
        for (CurveProjection& p : found)
            p.distance = tol.report_distance(safe_distance(point, eval_point(p.parameter)));
        std::stable_sort(found.begin(), found.end(), [](const CurveProjection& a, const CurveProjection& b) {
            return total_order_less(a.distance, b.distance);
        });
        return found;
    }
    std::vector<double> candidates{project_point(point, tol).parameter};
    // The projection has built every span's affine terms.
    const SpanNearestData& data = tree.nearest_data.get_or_init(
        [&] { return build_span_nearest(tree, degree(), is_rational()); });

    const std::size_t spans = tree.breaks.size() - 1;
    std::vector<EndSlopes> ends;
    ends.reserve(spans);
    for (std::size_t i = 0; i < spans; ++i) {
        ends.push_back(span_minima(*this, tree, data, i, point, [&](double t, Point3D) { candidates.push_back(t); }));
    }
    // A break that the one-sided test keeps.
    append_breaks(
        tree, ends, basis_.is_periodic(),
        [&](std::size_t i) { return break_minimum(*this, tree, i, point, tol.confusion); }, candidates);

    // Keep one candidate per curve point.
    std::vector<Point3D> kept;
    std::vector<CurveProjection> out;
    for (double c : candidates) {
        const Point3D q = eval_point(c);
        const bool seen = std::any_of(kept.begin(), kept.end(),
                                      [&](const Point3D& k) { return distance(q, k) <= tol.confusion; });
        if (seen) continue;
        kept.push_back(q);
        out.push_back({c, tol.report_distance(safe_distance(point, q))});
    }
    std::stable_sort(out.begin(), out.end(), [](const CurveProjection& a, const CurveProjection& b) {
        return total_order_less(a.distance, b.distance);
    });
    return out;
}

std::vector<double> BSplineCurve3D::extremum_candidates(Point3D origin, Vector3D direction) const {
    const SpanTree& tree = span_tree();
    const std::size_t spans = tree.breaks.size() - 1;
    const std::size_t p = degree();
    const bool rational = is_rational();
    std::vector<double> candidates;
    std::array<EndSlopes, DIRECT_SCAN_SPANS> few;
    std::vector<EndSlopes> many(spans <= DIRECT_SCAN_SPANS ? 0 : spans);
    const std::span<EndSlopes> ends = spans <= DIRECT_SCAN_SPANS ? std::span<EndSlopes>(few.data(), spans)
                                                                 : std::span<EndSlopes>(many);
    with_span_buffer(p, [&](auto& poly, auto degree) {
        constexpr std::size_t C = std::tuple_size_v<std::remove_cvref_t<decltype(poly.coefficients)>>;
        // Each span's Bezier points projected along the direction into the
        // plane through the origin, moved by -origin: the homogeneous
        // coordinates (w·(x - o) minus its part along the direction, w).
        std::array<HomogeneousPoint, LARGE_BASIS> across;
        for (std::size_t i = 0; i < spans; ++i) {
            const std::span<const HomogeneousPoint> bez = tree.span_bezier(i, p);
            for (std::size_t k = 0; k <= p; ++k) {
                const double w = bez[k][3];
                const Vector3D v{bez[k][0] - w * origin.x, bez[k][1] - w * origin.y, bez[k][2] - w * origin.z};
                const Vector3D q = v - dot(v, direction) * direction;
                across[k] = {q.x, q.y, q.z, w};
            }
            const std::span<const HomogeneousPoint> projected(across.data(), p + 1);
            projection_polynomial::evaluate(rational, degree, projected, Point3D{}, poly);
            const double t0 = tree.breaks[i];
            const double t1 = tree.breaks[i + 1];
            const double inverse_width = 1.0 / (t1 - t0);
            refine_minima<C>(
                *this, std::span<const double>(poly.coefficients.data(), poly.count), poly.tol, t0, t1,
                [&](double x, double) {
                    return span_objective(projected, degree, rational, t0, inverse_width, Point3D{}, x);
                },
                [&](double t) { candidates.push_back(t); });
            ends[i] = {poly.coefficients[0] >= -poly.tol, poly.coefficients[poly.count - 1] <= poly.tol};
        }
    });
    append_breaks(tree, ends, basis_.is_periodic(), [](std::size_t) { return true; }, candidates);
    return candidates;
}

}  // namespace tavrilon
