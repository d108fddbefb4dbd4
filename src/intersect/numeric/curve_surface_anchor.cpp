#include "intersect/numeric/curve_surface_anchor.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/curve_surface_beziers.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "intersect/numeric/valley_merge.hpp"
#include "math/stationary_slack.hpp"
#include "values/fp.hpp"
#include "values/resolution.hpp"

namespace tavrilon {

namespace {

// Probes between a hit and the base, the middle first (where a curve that
// leaves the surface is farthest from it).
constexpr std::array<int, 15> PROBES{8, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15};
constexpr double PROBE_STEPS = 16.0;
// How far the curve may leave the surface along the stretch to the base, to
// first order in the hit's angle with it and in units of confusion, for the
// hit to be asked: a crossing is no family.
constexpr double SLOPE_MARGIN = 16.0;

// The curve at the base: its point, its foot on the surface and its distance.
struct BasePoint {
    double t;
    Point3D point;
    double u;
    double v;
    double distance;
};

class Anchor {
public:
    Anchor(const CurveArg& curve, const Surface& surface, const Tolerance& tol)
        : surface_(surface), tol_(tol), eval_(curve) {}

    // Whether the hit at `h`, `dt` along the curve from the base (the base at
    // h.t + dt), belongs to a family that reaches the base. A hit whose angle
    // with the surface is unknown (its normal vanishes at a pole) is asked.
    bool reaches(const CurveSurfaceHit& h, double base, double dt) {
        if (!(dt != 0.0)) return false;
        const Point3D at_base = eval_.point(base);
        if (hit_sine(eval_, surface_, h) * distance(h.point, at_base) > SLOPE_MARGIN * tol_.confusion) return false;
        // The curve's own distance there (the hit's parameters may be
        // resolved only to a share of confusion).
        const double d = off_surface(h.point);
        const double equal = equal_within(d, distance(h.point, at_base),
                                          std::max(reach_of(h.point), reach_of(at_base)));
        const BasePoint& b = base_point(base, at_base);
        if (!(std::abs(b.distance - d) <= equal)) return false;
        for (const int i : PROBES) {
            if (!(std::abs(off_surface(eval_.point(h.t + static_cast<double>(i) / PROBE_STEPS * dt)) - d) <= equal)) {
                return false;
            }
        }
        return true;
    }

    CurveSurfaceHit hit() const { return {base_->u, base_->v, base_->t, base_->point}; }

private:
    // Distances equal within what the searches resolve of distance d along a
    // stretch of length `length` (a share of both, which a surface's
    // projection meets), or what doubles resolve at coordinates up to
    // `reach`; never beyond confusion.
    double equal_within(double d, double length, double reach) const {
        return min_ignoring_nan(tol_.confusion, max_ignoring_nan(SETTLED_SHARE * (d + length), rounding_of(reach, d)));
    }

    // The distance from p to the surface at its foot (the projection reports
    // one within confusion as 0).
    double off_surface(Point3D p) const {
        SurfaceProjection q;
        return tavrilon::off_surface(surface_, p, tol_, 1.0, q);
    }

    // Projected once, when a hit first asks.
    const BasePoint& base_point(double base, Point3D at_base) {
        if (!base_) {
            SurfaceProjection q;
            const double d = tavrilon::off_surface(surface_, at_base, tol_, 1.0, q);
            base_ = BasePoint{base, at_base, q.u, q.v, d};
        }
        return *base_;
    }

    const Surface& surface_;
    const Tolerance& tol_;
    CurveEvaluator eval_;
    std::optional<BasePoint> base_;
};

}  // namespace

std::vector<CurveSurfaceHit> anchored_at_base(const CurveArg& curve, const Surface& surface,
                                              std::vector<CurveSurfaceHit> hits, const Tolerance& tol) {
    const std::size_t n = hits.size();
    if (n == 0) return hits;
    const ParamDomain domain = ParamDomain::of(curve);
    const double base = domain.base();
    // The first hit at or past the base, and the one before it (on a closed
    // curve, the last one, before the base across the seam).
    const std::size_t above = static_cast<std::size_t>(
        std::lower_bound(hits.begin(), hits.end(), base, [](const CurveSurfaceHit& h, double b) { return h.t < b; }) -
        hits.begin());
    std::optional<std::size_t> below;
    double below_dt = 0.0;
    if (above > 0) {
        below = above - 1;
        below_dt = base - hits[above - 1].t;
    } else if (domain.is_periodic() && n > 1) {
        below = n - 1;
        below_dt = base + domain.period() - hits[n - 1].t;
    }
    Anchor anchor(curve, surface, tol);
    const bool up = above < n && anchor.reaches(hits[above], base, base - hits[above].t);
    const bool down = below && anchor.reaches(hits[*below], base, below_dt);
    if (!up && !down) return hits;
    if (up && down) hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(*below));
    const std::size_t moved = up ? (down && *below < above ? above - 1 : above) : *below;
    hits[moved] = anchor.hit();
    std::stable_sort(hits.begin(), hits.end(),
                     [](const CurveSurfaceHit& x, const CurveSurfaceHit& y) { return x.t < y.t; });
    return hits;
}

}  // namespace tavrilon
