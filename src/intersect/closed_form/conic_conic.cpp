/*
 * Intersects two conics by one of two routes, chosen from the angle and offset of their planes. In
 * a shared plane, the first conic's parametrisation is put into the second's implicit equation; in
 * crossing planes, the first conic is cut with the second's plane. Both routes keep only points
 * that the second curve contains. The points come from the first conic, so some mixed pairs are
 * solved in exchanged order and have their parameters swapped afterwards.
 */
#include "intersect/closed_form/conic_conic.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <type_traits>

#include "intersect/closed_form/conic_section.hpp"
#include "intersect/closed_form/conic_surface.hpp"
#include "intersect/closed_form/size_unit.hpp"
#include "intersect/closed_form/tolerance_floor.hpp"
#include "math/touching_roots.hpp"
#include "math/trig_equation.hpp"
#include "surfaces/analytic/plane.hpp"

namespace tavrilon {

namespace {

using namespace conic_section;

template <class C>
inline constexpr bool is_parabola = std::is_same_v<C, Parabola3D>;
template <class C>
inline constexpr bool is_hyperbola = std::is_same_v<C, Hyperbola3D>;

// The conic's parameter of a point on it, seam-snapped for closed conics.
template <class C>
double parameter(const C& c, Point3D p, const Tolerance& tol) {
    const double t = c.parameter_of(p);
    if constexpr (is_closed<C>) return snap_angle(c, t, tol);
    return t;
}

// The implicit weights λ, μ of λu² + μv² - 1 (circle, ellipse, hyperbola).
template <class C>
std::array<double, 2> weights(const C& c) {
    // The minus sign lets one equation serve the hyperbola too: a = 2 and b = 1 give 1/4 and -1.
    // Its squares cannot tell the two branches apart, so roots still need a check on the curve
    // itself.
    const double a = major_of(c);
    const double b = minor_of(c);
    if constexpr (is_hyperbola<C>) return {1.0 / (a * a), -1.0 / (b * b)};
    return {1.0 / (a * a), 1.0 / (b * b)};
}

// Distance of a point from the plane of a frame.
double plane_distance(const Frame3D& f, Point3D p) {
    const Vector3D e = p - f.origin;
    return magnitude((e - dot(e, f.x_direction) * f.x_direction) - dot(e, f.y_direction) * f.y_direction);
}

// Expects coplanar curves, which conic_conic_hits has established, and so compares only origins,
// sizes and x axes. A circle and an ellipse can match, since both are closed.
template <class A, class B>
bool same_curve(const A& a, const B& b, const Tolerance& tol) {
    const Frame3D& fa = a.frame();
    const Frame3D& fb = b.frame();
    if (distance(fa.origin, fb.origin) > tol.confusion) return false;
    const double turn = magnitude(cross(fa.x_direction, fb.x_direction));
    if constexpr (is_closed<A> && is_closed<B>) {
        if (std::fabs(major_of(a) - major_of(b)) > tol.confusion) return false;
        if (std::fabs(minor_of(a) - minor_of(b)) > tol.confusion) return false;
        // turn is a sine, so axes half a turn apart read as equal, which is right for an ellipse.
        // A nearly round curve has no axis direction to compare and skips that test.
        return std::fabs(major_of(a) - minor_of(a)) <= tol.confusion || turn <= tol.angular_for_extent(extent_of(a));
    } else if constexpr (is_parabola<A> && is_parabola<B>) {
        // An open curve changes under a half turn, which the sine cannot see; the dot product
        // tells the two openings apart.
        return std::fabs(a.focal() - b.focal()) <= tol.confusion && turn <= max_ignoring_nan(0.0, tol.angular) &&
               dot(fa.x_direction, fb.x_direction) > 0.0;
    } else if constexpr (is_hyperbola<A> && is_hyperbola<B>) {
        return std::fabs(major_of(a) - major_of(b)) <= tol.confusion &&
               std::fabs(minor_of(a) - minor_of(b)) <= tol.confusion && turn <= max_ignoring_nan(0.0, tol.angular) &&
               dot(fa.x_direction, fb.x_direction) > 0.0;
    } else {
        return false;
    }
}

// What the routine answers: coincident, or up to four hits (s on A, t on B).
struct Answer {
    bool coincident = false;
    HitList<CurveCurveHit> hits;
};

// A root only proposes a place on A; it counts if B contains that point within tolerance. Both
// parameters are then read back from the point, so A's is seam-snapped like B's instead of being
// the raw root.
template <class A, class B>
void add_root(const A& a, const B& b, double parameter_on_a, std::uint32_t multiplicity, const Tolerance& tol,
              Answer& out) {
    const Point3D r = a.eval_point(parameter_on_a);
    if (!b.contains(r, point_tolerance(r, tol))) return;
    out.hits.push({parameter(a, r, tol), r, parameter(b, r, tol), multiplicity});
}

// Coplanar road: B's implicit function along A's parametrisation.
template <class A, class B>
Answer coplanar(const A& a, const B& b, const Tolerance& tol) {
    Answer out;
    if (same_curve(a, b, tol)) {
        out.coincident = true;
        return out;
    }
    const Frame3D& fa = a.frame();
    const Frame3D& fb = b.frame();
    // A point (u, v) of A sits at (g + u*p + v*q, h + u*pp + v*qq) in B's frame. Each branch below
    // puts A's u and v into B's equation through these six numbers.
    const Vector3D d = fa.origin - fb.origin;
    const double g = dot(d, fb.x_direction);
    const double h = dot(d, fb.y_direction);
    const double p = dot(fa.x_direction, fb.x_direction);
    const double q = dot(fa.y_direction, fb.x_direction);
    const double pp = dot(fa.x_direction, fb.y_direction);
    const double qq = dot(fa.y_direction, fb.y_direction);
    auto on_b = [&](Point3D r) { return b.contains(r, tol); };

    if constexpr (is_closed<A>) {
        // With u = ra*cos θ and v = rb*sin θ, the squares become double angles: al and be weigh
        // cos 2θ and sin 2θ, ga and de weigh cos θ and sin θ, and ep is constant. A circle of
        // radius 2 and an ellipse with a = 3, b = 1 on the same frame give al = -16/9 and ep =
        // 11/9, so cos 2θ = 11/16.
        const double ra = major_of(a);
        const double rb = minor_of(a);
        double al = 0.0, be = 0.0, ga = 0.0, de = 0.0, ep = 0.0;
        if constexpr (is_parabola<B>) {
            const double f = b.focal();
            al = (ra * ra * pp * pp - rb * rb * qq * qq) / 2.0;
            be = ra * rb * pp * qq;
            ga = ra * (2.0 * h * pp - 4.0 * f * p);
            de = rb * (2.0 * h * qq - 4.0 * f * q);
            ep = ((ra * ra * pp * pp + rb * rb * qq * qq) / 2.0 + h * h) - 4.0 * f * g;
        } else {
            const auto [lam, mu] = weights(b);
            const double kc = ra * ra * (lam * p * p + mu * pp * pp);
            const double ks = rb * rb * (lam * q * q + mu * qq * qq);
            al = (kc - ks) / 2.0;
            be = ra * rb * (lam * p * q + mu * pp * qq);
            ga = 2.0 * ra * (lam * g * p + mu * h * pp);
            de = 2.0 * rb * (lam * g * q + mu * h * qq);
            ep = (((kc + ks) / 2.0 + lam * g * g) + mu * h * h) - 1.0;
        }
        // Angles, whose tolerance is the confusion in units of A's size.
        const RealRootList roots = solve_trig(al, be, ga, de, ep, in_units(tol, size_unit(ra)),
                                              [&](double theta) { return on_b(a.eval_point(theta)); });
        for (const RealRoot& r : roots) add_root(a, b, r.value, r.multiplicity, tol, out);
    } else if constexpr (is_parabola<A>) {
        // A runs as u = t²/fa4, v = t, which gives a quartic in t, constant term first. For two
        // parabolas with parallel axes pp is 0, so the cubic and quartic terms vanish and at most
        // two crossings remain.
        const double fa4 = 4.0 * a.focal();
        std::array<double, 5> c{};
        if constexpr (is_parabola<B>) {
            const double f = b.focal();
            c = {h * h - 4.0 * f * g, 2.0 * h * qq - 4.0 * f * q, qq * qq + (2.0 * h * pp - 4.0 * f * p) / fa4,
                 2.0 * pp * qq / fa4, pp * pp / (fa4 * fa4)};
        } else {
            const auto [lam, mu] = weights(b);
            c = {(lam * g * g + mu * h * h) - 1.0, 2.0 * (lam * g * q + mu * h * qq),
                 (lam * q * q + mu * qq * qq) + 2.0 * (lam * g * p + mu * h * pp) / fa4,
                 2.0 * (lam * p * q + mu * pp * qq) / fa4, (lam * p * p + mu * pp * pp) / (fa4 * fa4)};
        }
        auto accept = [&](double t) { return is_finite(t) && on_b(a.eval_point(t)); };
        const double u = size_unit(fa4);
        const RealRootList roots = roots_in_units(in_variable_units(c, u), tol.confusion, u, accept);
        for (const RealRoot& r : roots) add_root(a, b, r.value, r.multiplicity, tol, out);
    } else {
        // With s = e^t, u is ra*(s + 1/s)/2 and v is rb*(s - 1/s)/2. Multiplying B's equation by
        // 4s² makes it a quartic in s, which is why m counts four times.
        const double ra = major_of(a);
        const double rb = minor_of(a);
        const auto [lam, mu] = weights(b);
        const double kcc = ra * ra * (lam * p * p + mu * pp * pp);
        const double kss = rb * rb * (lam * q * q + mu * qq * qq);
        const double kcs = 2.0 * ra * rb * (lam * p * q + mu * pp * qq);
        const double lc = 4.0 * ra * (lam * g * p + mu * h * pp);
        const double ls = 4.0 * rb * (lam * g * q + mu * h * qq);
        const double m = (lam * g * g + mu * h * h) - 1.0;
        const std::array<double, 5> c{(kcc + kss) - kcs, lc - ls, 4.0 * m + 2.0 * (kcc - kss), lc + ls,
                                      (kcc + kss) + kcs};
        auto accept = [&](double t) { return on_b(a.eval_point(t)); };
        // The quartic's roots are values of s, while accept and add_root take t = ln s. A root s
        // <= 0 has no t and matches no point of this branch.
        const RealRootList roots = branch_candidates(
            real_roots_touching(std::span<const double>(c), tol.confusion / size_unit(ra), in_exponential(accept)));
        for (const RealRoot& r : roots) add_root(a, b, r.value, r.multiplicity, tol, out);
    }
    return out;
}

// Non-coplanar road: where A cuts B's plane, on B.
template <class A, class B>
Answer crossing(const A& a, const B& b, const Tolerance& tol) {
    Answer out;
    // The cut gives points of A in B's plane. An answer other than a list of hits offers no
    // separate points to test, so the result stays empty.
    const auto cut = intersect(a, Plane::from_frame(b.frame()), tol);
    const auto* hits = std::get_if<intersection::Hits<ConicSurfaceHit>>(&cut);
    if (hits == nullptr) return out;
    const Vector3D za = a.frame().z_direction;
    for (const ConicSurfaceHit& hit : hits->hits) {
        const Point3D r = hit.point;
        if (!b.contains(r, point_tolerance(r, tol))) continue;
        const double t = parameter(b, r, tol);
        std::uint32_t multiplicity = 1;
        if (hit.multiplicity >= 2) {
            // A touching B's plane is a tangency of the curves only where B's
            // tangent lies in A's plane.
            const Vector3D tangent = b.eval_derivative(t, 1);
            // With za a unit vector, this compares the sine of the angle between B's tangent and
            // A's plane without dividing by the tangent's length.
            const bool across = std::fabs(dot(za, tangent)) > magnitude(tangent) * tol.angular_for_extent(extent_of(b));
            multiplicity = across ? 1 : hit.multiplicity;
        }
        out.hits.push({parameter(a, r, tol), r, t, multiplicity});
    }
    return out;
}

template <class A, class B>
Answer conic_conic_hits(const A& a, const B& b, const Tolerance& tol) {
    const Frame3D& fa = a.frame();
    const Frame3D& fb = b.frame();
    const double c = magnitude(cross(fa.z_direction, fb.z_direction));
    // One direction is enough: the angular limit follows the extent of the curve being tested, so
    // the two tests can disagree.
    const bool a_in_b = c <= tol.angular_for_extent(extent_of(a)) && plane_distance(fb, fa.origin) <= tol.confusion;
    const bool b_in_a = c <= tol.angular_for_extent(extent_of(b)) && plane_distance(fa, fb.origin) <= tol.confusion;
    if (a_in_b || b_in_a) return coplanar(a, b, tol);
    // Nearly parallel planes that failed both tests count as apart and give no hits. Testing this
    // earlier would lose the coplanar pairs.
    if (c <= tol.angular) return {};
    return crossing(a, b, tol);
}

template <class A, class B>
CurveCurveIntersection forward(const A& a, const B& b, const Tolerance& tol) {
    const Answer r = conic_conic_hits(a, b, tol);
    if (r.coincident) return intersection::Coincident{};
    return points(r.hits);
}

// The receiver is B: A's worker with the parameters exchanged.
template <class A, class B>
CurveCurveIntersection exchanged(const A& a, const B& b, const Tolerance& tol) {
    const Answer r = conic_conic_hits(a, b, tol);
    if (r.coincident) return intersection::Coincident{};
    return swapped(points(r.hits));
}

}  // namespace

// The tolerance is floored once at each entry point; the workers use it as given.
CurveCurveIntersection intersect(const Circle3D& a, const Ellipse3D& b, const Tolerance& tol) {
    return forward(a, b, floored(tol));
}
CurveCurveIntersection intersect(const Circle3D& a, const Parabola3D& b, const Tolerance& tol) {
    return forward(a, b, floored(tol));
}
CurveCurveIntersection intersect(const Circle3D& a, const Hyperbola3D& b, const Tolerance& tol) {
    return forward(a, b, floored(tol));
}

CurveCurveIntersection intersect(const Ellipse3D& a, const Circle3D& b, const Tolerance& tol) {
    return forward(a, b, floored(tol));
}
CurveCurveIntersection intersect(const Ellipse3D& a, const Ellipse3D& b, const Tolerance& tol) {
    return forward(a, b, floored(tol));
}
CurveCurveIntersection intersect(const Ellipse3D& a, const Parabola3D& b, const Tolerance& tol) {
    return forward(a, b, floored(tol));
}
CurveCurveIntersection intersect(const Ellipse3D& a, const Hyperbola3D& b, const Tolerance& tol) {
    return forward(a, b, floored(tol));
}

// The circle goes first as A, so its angle is the unknown in the coplanar case and the points are
// computed on the circle.
CurveCurveIntersection intersect(const Parabola3D& a, const Circle3D& b, const Tolerance& tol) {
    return exchanged(b, a, floored(tol));
}
CurveCurveIntersection intersect(const Parabola3D& a, const Ellipse3D& b, const Tolerance& tol) {
    return exchanged(b, a, floored(tol));
}
CurveCurveIntersection intersect(const Parabola3D& a, const Parabola3D& b, const Tolerance& tol) {
    return forward(a, b, floored(tol));
}
CurveCurveIntersection intersect(const Parabola3D& a, const Hyperbola3D& b, const Tolerance& tol) {
    return forward(a, b, floored(tol));
}

CurveCurveIntersection intersect(const Hyperbola3D& a, const Circle3D& b, const Tolerance& tol) {
    return exchanged(b, a, floored(tol));
}
CurveCurveIntersection intersect(const Hyperbola3D& a, const Ellipse3D& b, const Tolerance& tol) {
    return exchanged(b, a, floored(tol));
}
CurveCurveIntersection intersect(const Hyperbola3D& a, const Parabola3D& b, const Tolerance& tol) {
    return exchanged(b, a, floored(tol));
}
// The one pair that runs a hyperbola as A, and so the one that reaches the quartic in e^t.
CurveCurveIntersection intersect(const Hyperbola3D& a, const Hyperbola3D& b, const Tolerance& tol) {
    return forward(a, b, floored(tol));
}

}  // namespace tavrilon
