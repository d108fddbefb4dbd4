#include "intersect/numeric/surface_parameters.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "bspline/periodic_wrap.hpp"
#include "intersect/numeric/curve_surface_beziers.hpp"
#include "math/stationary_slack.hpp"
#include "surfaces/bspline/patch_tree.hpp"
#include "values/angles.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

// The largest coordinate the surface's evaluation rounds against: its frame's
// origin and size, or the box of a B-spline's poles.
double evaluation_reach(const Surface& s) {
    if (const BSplineSurface* b = s.get_if<BSplineSurface>()) {
        return b->patch_tree().box_tree.nodes()[0].box.largest_magnitude();
    }
    const auto around = [](const Frame3D& f, double size) { return largest_coordinate(f.origin) + std::abs(size); };
    if (const Plane* p = s.get_if<Plane>()) return around(p->frame(), 0.0);
    if (const Sphere* p = s.get_if<Sphere>()) return around(p->frame(), p->radius());
    if (const Cylinder* p = s.get_if<Cylinder>()) return around(p->frame(), p->radius());
    if (const Cone* p = s.get_if<Cone>()) return around(p->frame(), p->ref_radius());
    if (const Torus* p = s.get_if<Torus>()) return around(p->frame(), p->major_radius() + p->minor_radius());
    return 0.0;
}

// A lower bound on how far the surface's point within `near` of `at` moves
// when one direction's parameter goes from x to `end`, where a closed form
// gives one: u turns the point about the axis of a surface of revolution, and
// v moves it along a sphere's or a torus's meridian circle; the chord of a
// turn by a is 2ρ·sin(a/2) >= (2/π)·ρ·a for a in [0, π]. 0 where none is known.
double least_move(const Surface& s, bool along_u, Point3D at, double near, double x, double end) {
    const double turn = std::abs(x - end);
    const double chord = 2.0 / PI * std::min(turn, std::max(0.0, 2.0 * PI - turn));
    if (!along_u) {
        if (const Sphere* p = s.get_if<Sphere>()) return chord * std::abs(p->radius());
        if (const Torus* p = s.get_if<Torus>()) return chord * std::abs(p->minor_radius());
        return 0.0;
    }
    const auto about = [&](const Frame3D& f) {
        const double radius = magnitude(cross(at - f.origin, f.z_direction)) / magnitude(f.z_direction) - near;
        return chord * std::max(0.0, radius);
    };
    if (const Sphere* p = s.get_if<Sphere>()) return about(p->frame());
    if (const Cylinder* p = s.get_if<Cylinder>()) return about(p->frame());
    if (const Cone* p = s.get_if<Cone>()) return about(p->frame());
    if (const Torus* p = s.get_if<Torus>()) return about(p->frame());
    return 0.0;
}

// x inside one direction's domain: reduced into the period, or clamped into
// the finite ends of a range.
double inside(double x, Domain d, std::optional<double> period) noexcept {
    if (period) return periodic_reduce(d.start, *period, x);
    if (x < d.start) return d.start;
    if (x > d.end) return d.end;
    return x;
}

// What every hit on one surface shares: its directions' domains and periods,
// and the largest coordinate its evaluation rounds against.
struct SurfaceEnds {
    const Surface& surface;
    Domain u;
    Domain v;
    std::optional<double> u_period;
    std::optional<double> v_period;
    double reach;

    explicit SurfaceEnds(const Surface& s)
        : surface(s),
          u(s.u_bounds()),
          v(s.v_bounds()),
          u_period(s.u_period()),
          v_period(s.v_period()),
          reach(evaluation_reach(s)) {}
};

class Snap {
public:
    Snap(const SurfaceEnds& ends, const CurveSurfaceHit& hit, const Tolerance& tol)
        : ends_(ends),
          hit_(hit),
          tol_(tol),
          u_(inside(hit.u, ends.u, ends.u_period)),
          v_(inside(hit.v, ends.v, ends.v_period)) {}

    // u (when `along_u`, else v) put on the first end of its direction, or
    // else on the B-spline knot nearest it, whose point lies within rounding
    // of the present one; whether it moved. An answer on a knot line (a
    // sphere's equator) is as exact as one on a seam.
    bool onto_end(bool along_u) {
        const Domain d = along_u ? ends_.u : ends_.v;
        const bool periodic = (along_u ? ends_.u_period : ends_.v_period).has_value();
        double& x = along_u ? u_ : v_;
        const double knot = nearest_inner_knot(along_u, x);
        for (const double end : {d.start, d.end, knot}) {
            if (!is_finite(end) || (periodic && end == d.end)) continue;
            if (x == end) return false;
            // Far past what rounding resolves: no evaluation needed.
            if (least_move(ends_.surface, along_u, hit_.point, tol_.confusion, x, end) > 4.0 * resolved(hit_.point)) {
                continue;
            }
            const Point3D from = at();
            const double kept = x;
            x = end;
            const Point3D moved = ends_.surface.eval_point(u_, v_);
            if (distance(moved, from) <= resolved(from) && distance(moved, hit_.point) <= tol_.confusion) {
                at_ = moved;
                return true;
            }
            x = kept;
        }
        return false;
    }

    double u() const noexcept { return u_; }
    double v() const noexcept { return v_; }

private:
    // The inner knot of a B-spline surface's direction nearest x; NaN where
    // there is none.
    double nearest_inner_knot(bool along_u, double x) const noexcept {
        const BSplineSurface* b = ends_.surface.get_if<BSplineSurface>();
        if (b == nullptr) return NAN;
        const std::span<const double> knots = along_u ? b->u_knots() : b->v_knots();
        if (knots.size() < 3) return NAN;
        const std::span<const double> inner = knots.subspan(1, knots.size() - 2);
        const auto above = std::lower_bound(inner.begin(), inner.end(), x);
        if (above == inner.end()) return inner.back();
        if (above == inner.begin()) return *above;
        return x - *(above - 1) < *above - x ? *(above - 1) : *above;
    }

    Point3D at() {
        if (!at_) at_ = ends_.surface.eval_point(u_, v_);
        return *at_;
    }

    // How far apart two surface points are one for the search: what doubles
    // resolve at their coordinates, or what it resolves hits to.
    double resolved(Point3D at) const noexcept {
        return max_ignoring_nan(rounding_of(max_ignoring_nan(ends_.reach, reach_of(at)), 0.0),
                                HIT_RESOLUTION * tol_.confusion);
    }

    const SurfaceEnds& ends_;
    const CurveSurfaceHit& hit_;
    const Tolerance& tol_;
    double u_;
    double v_;
    std::optional<Point3D> at_;  // the surface's point at (u_, v_), once needed
};

}  // namespace

void report_parameters(const Surface& surface, std::span<CurveSurfaceHit> hits, const Tolerance& tol) {
    if (hits.empty()) return;
    const SurfaceEnds ends(surface);
    for (CurveSurfaceHit& hit : hits) {
        Snap snap(ends, hit, tol);
        // u, then v, then u again once v has moved: at a pole in v, v reaches
        // it first, and then u moves nothing.
        snap.onto_end(true);
        if (snap.onto_end(false)) snap.onto_end(true);
        hit.u = snap.u();
        hit.v = snap.v();
    }
}

}  // namespace tavrilon
