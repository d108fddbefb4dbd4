#include "intersect/numeric/curve_surface.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numeric>

#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/curve_image.hpp"
#include "intersect/numeric/curve_surface_anchor.hpp"
#include "intersect/numeric/curve_surface_beziers.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "intersect/numeric/search_tolerance.hpp"
#include "intersect/numeric/search_window.hpp"
#include "intersect/numeric/surface_parameters.hpp"
#include "math/brent_minimum.hpp"
#include "math/linear_solve.hpp"
#include "math/newton_3d.hpp"
#include "surfaces/surface_boxes.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

constexpr std::size_t SAMPLES = 128;
constexpr std::size_t SEEDS = 24;
constexpr std::uint32_t NEWTON_ITERATIONS = 50;
constexpr double BRENT_TOLERANCE = 1e-13;
constexpr double UNBOUNDED_REACH = 10.0;
// The relative pivot below which the polishing step of a hit is not taken.
constexpr double POLISH_PIVOT = 1e-12;

// C(t) − S(u, v) and its Jacobian, sharing the evaluations of the last point.
class MeetingSystem {
public:
    MeetingSystem(const CurveEvaluator& curve, const Surface& surface) noexcept : curve_(curve), surface_(surface) {}

    std::array<double, 3> residual(double t, double u, double v) {
        evaluate(t, u, v);
        const Vector3D r = curve_at_.point - surface_at_.point;
        return {r.x, r.y, r.z};
    }

    std::array<std::array<double, 3>, 3> jacobian(double t, double u, double v) {
        evaluate(t, u, v);
        const Vector3D c = curve_at_.first;
        const Vector3D su = surface_at_.su;
        const Vector3D sv = surface_at_.sv;
        return {{{c.x, -su.x, -sv.x}, {c.y, -su.y, -sv.y}, {c.z, -su.z, -sv.z}}};
    }

private:
    void evaluate(double t, double u, double v) {
        if (valid_ && t == t_ && u == u_ && v == v_) return;
        curve_at_ = curve_.point_tangent(t);
        surface_at_ = surface_.eval_d1(u, v);
        t_ = t;
        u_ = u;
        v_ = v;
        valid_ = true;
    }

    const CurveEvaluator& curve_;
    const Surface& surface_;
    bool valid_ = false;
    double t_ = 0.0;
    double u_ = 0.0;
    double v_ = 0.0;
    CurveJet curve_at_{};
    SurfaceD1 surface_at_{};
};

// Where a hit found by Newton may be reported: inside the period of a whole
// periodic curve, within the bounds (widened by `parametric`) otherwise.
class HitRange {
public:
    HitRange(const CurveArg& curve, const Tolerance& tol) noexcept : domain_(ParamDomain::of(curve)) {
        if (domain_.is_periodic()) return;
        lo_ = domain_.lo() - (std::abs(domain_.lo()) + 1.0) * tol.parametric;
        hi_ = domain_.hi() + (std::abs(domain_.hi()) + 1.0) * tol.parametric;
    }

    // The parameter to report, or NaN when t lies outside the range.
    double admit(double t) const noexcept {
        if (domain_.is_periodic()) return in_period(domain_, t);
        if (!(t >= lo_ && t <= hi_)) return std::nan("");
        return t;
    }

private:
    ParamDomain domain_;
    double lo_ = 0.0;
    double hi_ = 0.0;
};

bool near_any(const std::vector<CurveSurfaceHit>& hits, Point3D p, double radius) {
    return std::any_of(hits.begin(), hits.end(),
                       [&](const CurveSurfaceHit& h) { return distance(h.point, p) <= radius; });
}

// A hit found on a rational image, mapped back to the parameter t of the
// curve and polished: one Newton step on C(t) = S(u, v), kept when it brings
// the two points closer and moves the curve's point by at most confusion.
CurveSurfaceHit polished(const CurveEvaluator& curve, const Surface& surface, double t, double u, double v,
                         double confusion) {
    MeetingSystem system(curve, surface);
    const std::array<double, 3> r = system.residual(t, u, v);
    const double before = std::hypot(r[0], r[1], r[2]);
    const Point3D p = curve.curve().eval_point(t);
    const std::optional<std::array<double, 3>> step = solve_3x3(system.jacobian(t, u, v), {-r[0], -r[1], -r[2]},
                                                                POLISH_PIVOT);
    if (step) {
        const double t2 = t + (*step)[0];
        const double u2 = u + (*step)[1];
        const double v2 = v + (*step)[2];
        const std::array<double, 3> r2 = system.residual(t2, u2, v2);
        const Point3D p2 = curve.curve().eval_point(t2);
        if (std::hypot(r2[0], r2[1], r2[2]) < before && distance(p2, p) <= confusion) return {u2, v2, t2, p2};
    }
    return {u, v, t, p};
}

// A curve without Bezier pieces searched on its image (an unbounded one over
// the window that holds every hit: around the box of a bounded surface, or
// within the root bounds against an unbounded one); nothing when it has no
// image.
std::optional<FoundContacts> image_curve_surface(const CurveArg& curve, const Surface& surface, const Tolerance& tol) {
    std::optional<Bounds1D> window;
    if (!std::holds_alternative<TrimmedCurve3D>(curve.variant()) && unbounded_curve(curve.curve())) {
        if (const std::optional<BoundingBox3D> box = bounding_box(surface)) {
            window = window_around_box(curve.curve(), box->enlarged(tol.confusion));
        } else {
            window = window_against_surface(curve.curve(), surface, tol.confusion);
        }
    }
    const std::optional<SearchedCurve> searched = SearchedCurve::of(curve, window);
    if (!searched || !searched->is_image()) return std::nullopt;
    std::optional<FoundContacts> found = bezier_curve_surface(searched->arg(), surface, tol);
    if (!found) return std::nullopt;
    const CurveEvaluator eval(curve);
    const ParamDomain domain = ParamDomain::of(curve);
    for (CurveSurfaceHit& h : found->hits) {
        const double t = searched->to_curve(h.t);
        h = {h.u, h.v, t, curve.eval_point(t)};
        if (!searched->maps()) continue;
        const CurveSurfaceHit p = polished(eval, surface, t, h.u, h.v, tol.confusion);
        // Polishing does not leave the range; a closed curve's hit stays
        // inside its period.
        if (domain.is_periodic()) {
            h = {p.u, p.v, domain.wrap(p.t), p.point};
        } else if (p.t >= domain.lo() && p.t <= domain.hi()) {
            h = p;
        }
    }
    for (LyingStretch& s : found->stretches) {
        s.t_lo = searched->to_curve(s.t_lo);
        s.t_hi = searched->to_curve(s.t_hi);
        if (s.t_lo > s.t_hi) {
            std::swap(s.t_lo, s.t_hi);
            std::swap(s.u_lo, s.u_hi);
            std::swap(s.v_lo, s.v_hi);
        }
    }
    return found;
}

// The hits as the searches find them, one per contact run.
std::vector<CurveSurfaceHit> found_hits(const CurveArg& curve, const Surface& surface, const Tolerance& tol) {
    // A curve made of Bezier pieces takes the subdivision search, which
    // cannot lose an isolated crossing; any other curve takes it on its
    // image, where touching candidates of neighbouring arcs come back as one
    // per contact run. Only a curve without an image is sampled.
    std::optional<FoundContacts> found = bezier_curve_surface(curve, surface, tol);
    if (!found) found = image_curve_surface(curve, surface, tol);
    if (found) return one_per_contact(curve, surface, std::move(*found), tol);
    const double confusion = tol.confusion;
    const double radius = std::sqrt(confusion);
    auto [lo, hi] = curve.bounds();
    if (!is_finite(lo)) lo = -UNBOUNDED_REACH;
    if (!is_finite(hi)) hi = UNBOUNDED_REACH;
    const double step = (hi - lo) / static_cast<double>(SAMPLES - 1);
    const CurveEvaluator fast(curve);

    std::array<double, SAMPLES> ts{};
    std::array<double, SAMPLES> ds{};
    std::array<SurfaceProjection, SAMPLES> projections{};
    BoundingBox3D box = BoundingBox3D::empty();
    for (std::size_t i = 0; i < SAMPLES; ++i) {
        ts[i] = i + 1 == SAMPLES ? hi : lo + static_cast<double>(i) * step;
        const Point3D p = fast.point(ts[i]);
        box.add_else_keep(p);
        projections[i] = surface.project_point(p, tol);
        ds[i] = projections[i].distance;
    }
    std::array<std::size_t, SAMPLES> order{};
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return total_order_less(ds[x], ds[y]); });

    const HitRange range(curve, tol);
    MeetingSystem system(fast, surface);
    const auto residual = [&](double t, double u, double v) { return system.residual(t, u, v); };
    const auto jacobian = [&](double t, double u, double v) { return system.jacobian(t, u, v); };

    std::vector<CurveSurfaceHit> hits;
    hits.reserve(SEEDS);
    for (std::size_t k = 0; k < SEEDS; ++k) {
        const std::size_t i = order[k];
        const std::optional<std::array<double, 3>> solved = newton_3d(
            residual, jacobian, {ts[i], projections[i].u, projections[i].v}, confusion, NEWTON_ITERATIONS);
        if (solved) {
            const auto [t, u, v] = *solved;
            const Point3D p = curve.eval_point(t);
            const double reported = range.admit(t);
            if (distance(p, surface.eval_point(u, v)) <= confusion && reported == reported) {
                if (!near_any(hits, p, radius)) hits.push_back({u, v, reported, p});
                continue;
            }
        }

        const bool local_minimum = (i == 0 || ds[i - 1] >= ds[i]) && (i + 1 == SAMPLES || ds[i + 1] >= ds[i]);
        if (!local_minimum) continue;
        const auto gap = [&](double t) {
            SurfaceProjection q;
            return off_surface(surface, fast.point(t), tol, 1.0, q);
        };
        const double tm = brent_minimum(gap, max_ignoring_nan(ts[i] - step, lo), min_ignoring_nan(ts[i] + step, hi),
                                        BRENT_TOLERANCE);
        const Point3D p = curve.eval_point(tm);
        const SurfaceProjection q = surface.project_point(p, tol);
        if (q.distance <= confusion && !near_any(hits, p, radius)) hits.push_back({q.u, q.v, tm, p});
    }
    // Seeds stop at a hit found before; which hits are one contact is
    // decided as for every other search.
    const double unit = length_unit(box.largest_magnitude());
    const double diagonal = distance_in_unit(box.max, box.min, unit) * unit;
    return one_per_contact(curve, surface, FoundContacts{std::move(hits), {}, unit, diagonal}, tol);
}

}  // namespace

CurveSurfaceHits intersect_curve_surface(const CurveArg& curve, const Surface& surface, const Tolerance& given) {
    const Tolerance tol = search_tolerance(curve, surface, given);
    std::vector<CurveSurfaceHit> hits = anchored_at_base(curve, surface, found_hits(curve, surface, tol), tol);
    report_parameters(surface, hits, tol);
    return CurveSurfaceHits(std::move(hits));
}

}  // namespace tavrilon
