#pragma once
// Steps every conic–surface solver shares: the conic's dimensions, the
// candidate list, verification of candidates on the surface, the wrap of
// angle parameters and the result. Internal to the intersection solvers.

#include <cmath>
#include <concepts>
#include <limits>
#include <type_traits>

#include "curves/analytic/circle.hpp"
#include "curves/analytic/ellipse.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "curves/analytic/parabola.hpp"
#include "intersect/closed_form/curve_results.hpp"
#include "intersect/closed_form/size_unit.hpp"
#include "math/real_roots.hpp"
#include "values/angles.hpp"
#include "values/fp.hpp"

namespace tavrilon::conic_section {

// Candidate parameters with their multiplicities.
using Candidates = RealRootList;

template <class C>
inline constexpr bool is_closed = std::is_same_v<C, Circle3D> || std::is_same_v<C, Ellipse3D>;

inline double major_of(const Circle3D& c) noexcept { return c.radius(); }
inline double minor_of(const Circle3D& c) noexcept { return c.radius(); }
inline double major_of(const Ellipse3D& c) noexcept { return c.major_radius(); }
inline double minor_of(const Ellipse3D& c) noexcept { return c.minor_radius(); }
inline double major_of(const Hyperbola3D& c) noexcept { return c.major_radius(); }
inline double minor_of(const Hyperbola3D& c) noexcept { return c.minor_radius(); }

// The extent that turns the confusion distance into an angle.
inline double extent_of(const Circle3D& c) noexcept { return c.radius(); }
inline double extent_of(const Ellipse3D& c) noexcept { return max_ignoring_nan(c.major_radius(), c.minor_radius()); }
inline double extent_of(const Parabola3D&) noexcept { return std::numeric_limits<double>::infinity(); }
inline double extent_of(const Hyperbola3D&) noexcept { return std::numeric_limits<double>::infinity(); }

// An angle parameter in [0, 2π), reported as 0 within confusion of arc before
// the seam (an ellipse also needs its seam point within confusion).
inline double snap_angle(const Circle3D& c, double t, const Tolerance& tol) noexcept {
    t = into_period(t);
    if ((TWO_PI - t) * c.radius() <= tol.confusion) t = 0.0;
    return t;
}
inline double snap_angle(const Ellipse3D& e, double t, const Tolerance& tol) noexcept {
    return e.seam_snapped(t, tol.confusion);
}

// The tolerance that judges a candidate point: confusion raised to 2^-48
// times the point's largest coordinate.
inline Tolerance point_tolerance(Point3D p, const Tolerance& tol) noexcept {
    const double largest = largest_coordinate(p);
    Tolerance t = tol;
    t.confusion = max_ignoring_nan(tol.confusion, 0x1p-48 * largest);
    return t;
}

// Roots u > 0 of an equation in u = e^t, as (ln u, multiplicity).
inline Candidates branch_candidates(const Candidates& in) {
    Candidates out;
    for (const RealRoot& r : in) {
        if (r.value > 0.0) out.push({std::log(r.value), r.multiplicity});
    }
    return out;
}

// The test in u = e^t that a solver of the hyperbola's equation consults.
template <class Accept>
auto in_exponential(Accept& accept) {
    return [&accept](double u) { return u > 0.0 && is_finite(u) && static_cast<bool>(accept(std::log(u))); };
}

// The candidates whose conic point lies on the surface, wrapped and sorted.
template <class Conic, class Surface>
CurveSurfaceIntersection verified(const Conic& conic, const Surface& surface, const Candidates& candidates,
                                  const Tolerance& tol) {
    HitList<ConicSurfaceHit> hits;
    for (const RealRoot& c : candidates) {
        const Point3D p = conic.eval_point(c.value);
        if (surface.contains(p, point_tolerance(p, tol))) hits.push({c.value, p, c.multiplicity});
    }
    if constexpr (is_closed<Conic>) {
        for (ConicSurfaceHit& h : hits) h.parameter = snap_angle(conic, h.parameter, tol);
    }
    return points(hits);
}

// The circle's own result: lying on the surface is the circle itself.
inline CircleSurfaceIntersection as_circle_result(const Circle3D& circle, const CurveSurfaceIntersection& r) {
    if (std::holds_alternative<intersection::Coincident>(r)) return intersection::Circle{circle};
    if (const auto* h = std::get_if<intersection::Hits<ConicSurfaceHit>>(&r)) return *h;
    return intersection::Empty{};
}

}  // namespace tavrilon::conic_section
