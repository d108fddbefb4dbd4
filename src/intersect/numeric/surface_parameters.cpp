#include "intersect/numeric/surface_parameters.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "bspline/periodic_wrap.hpp"
#include "intersect/numeric/curve_surface_spans.hpp"
#include "intersect/numeric/stationary_slack.hpp"
#include "surfaces/bspline/patch_tree.hpp"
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

// x inside one direction's domain: reduced into the period, or clamped into
// the finite ends of a range.
double inside(double x, Domain d, std::optional<double> period) noexcept {
    if (period) return periodic_reduce(d.start, *period, x);
    if (x < d.start) return d.start;
    if (x > d.end) return d.end;
    return x;
}

class Snap {
public:
    Snap(const Surface& surface, const CurveSurfaceHit& hit, const Tolerance& tol)
        : surface_(surface), hit_(hit), tol_(tol), reach_(evaluation_reach(surface)) {}

    // x (u when `along_u`, else v) put on the first end of its direction
    // whose point lies within rounding of the present one.
    void onto_end(bool along_u, double& u, double& v) const {
        const Domain d = along_u ? surface_.u_bounds() : surface_.v_bounds();
        const bool periodic = (along_u ? surface_.u_period() : surface_.v_period()).has_value();
        const Point3D at = surface_.eval_point(u, v);
        for (const double end : {d.start, d.end}) {
            if (!is_finite(end) || (periodic && end != d.start)) continue;
            double& x = along_u ? u : v;
            if (x == end) return;
            const double kept = x;
            x = end;
            const Point3D moved = surface_.eval_point(u, v);
            if (distance(moved, at) <= resolved(at) && distance(moved, hit_.point) <= tol_.confusion) return;
            x = kept;
        }
    }

private:
    // How far apart two surface points are one for the search: what doubles
    // resolve at their coordinates, or what it resolves hits to.
    double resolved(Point3D at) const noexcept {
        return max_ignoring_nan(rounding_of(max_ignoring_nan(reach_, reach_of(at)), 0.0),
                                HIT_RESOLUTION * tol_.confusion);
    }

    const Surface& surface_;
    const CurveSurfaceHit& hit_;
    const Tolerance& tol_;
    double reach_;
};

}  // namespace

CurveSurfaceHit with_reported_parameters(const Surface& surface, CurveSurfaceHit hit, const Tolerance& tol) {
    double u = inside(hit.u, surface.u_bounds(), surface.u_period());
    double v = inside(hit.v, surface.v_bounds(), surface.v_period());
    const Snap snap(surface, hit, tol);
    // u, then v, then u again: at a pole in v, v reaches it first, and then u
    // moves nothing.
    snap.onto_end(true, u, v);
    snap.onto_end(false, u, v);
    snap.onto_end(true, u, v);
    hit.u = u;
    hit.v = v;
    return hit;
}

}  // namespace tavrilon
