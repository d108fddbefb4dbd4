/*
 * Works in two stages. cross_plane first tells whether the line crosses the conic's plane, lies in
 * it or stays clear of it, which ends as Empty. A crossing leaves one candidate point, tested by
 * contains. In the plane, a circle goes to the 2D line and circle solver and its hits are lifted
 * back, while the other conics share line_conic, which takes their differences from implicit_of,
 * conic_parameter and extent_of. A single hit is returned as Tangent, even for a plain crossing.
 */
#include "intersect/closed_form/line_conic.hpp"

#include <cmath>
#include <limits>

#include "intersect/closed_form/line_quadric.hpp"
#include "intersect/closed_form/size_unit.hpp"
#include "intersect/closed_form/tolerance_floor.hpp"
#include "intersect/closed_form/touching.hpp"
#include "math/quadratic_solution.hpp"
#include "values/angles.hpp"

namespace tavrilon {

namespace {

using K = QuadraticSolution::Kind;

// Where the line stands against the conic's plane.
struct PlaneCrossing {
    bool transversal = false;
    bool in_plane = false;
    double t = 0.0;   // transversal: the crossing parameter
    double c0 = 0.0;  // the parameter of the line point closest to the centre
};

// Measures the offset from the plane at the line point closest to the centre, then steps along the
// line by off / nd, nd being the sine of the angle to the plane. For the plane z = 0 centred at
// the origin and a line from (0, 0, 5) along (0.6, 0, -0.8), c0 = 4, off = 1.8 and nd = -0.8 give
// t = 4 + 2.25 = 6.25.
PlaneCrossing cross_plane(const Line3D& line, const Frame3D& f, double threshold, const Tolerance& tol) {
    const Vector3D d = line.direction();
    const Vector3D n = f.z_direction;
    PlaneCrossing r;
    r.c0 = dot(f.origin - line.origin(), d);
    const double off = dot(n, line.eval_point(r.c0) - f.origin);
    const double nd = dot(n, d);
    if (std::fabs(nd) > threshold) {
        r.transversal = true;
        r.t = r.c0 - off / nd;
    } else {
        // A line tilted by less than the threshold still drifts from the plane far out, so only
        // its offset near the centre counts.
        r.in_plane = !(std::fabs(off) > tol.confusion);
    }
    return r;
}

// The implicit equation A·X² + B·Y² + D·X + F = 0 of a conic in its frame.
struct Implicit {
    // The frame's axes are the conic's own, so no XY or Y term is needed; D is nonzero only for
    // the parabola.
    double A, B, D, F;
};

// The ellipse alone of the three is closed, so only its parameter has a seam to snap to.
double conic_parameter(const Ellipse3D& e, Point3D p, const Tolerance& tol) {
    return e.seam_snapped(e.parameter_of(p), tol.confusion);
}
double conic_parameter(const Parabola3D& c, Point3D p, const Tolerance&) { return c.parameter_of(p); }
double conic_parameter(const Hyperbola3D& c, Point3D p, const Tolerance&) { return c.parameter_of(p); }

// The ellipse's and hyperbola's equations are multiplied by the square of
// their size unit, exactly, so that their leading coefficient is a pure number
// (as the parabola's is) and the solver's linear threshold an angle at any size.
Implicit implicit_of(const Ellipse3D& e) {
    const double a = e.major_radius();
    const double b = e.minor_radius();
    const double u = size_unit(a);
    const double lead = u * u;
    return {lead / (a * a), lead / (b * b), 0.0, -lead};
}
Implicit implicit_of(const Parabola3D& p) { return {0.0, 1.0, -4.0 * p.focal(), 0.0}; }
Implicit implicit_of(const Hyperbola3D& h) {
    const double a = h.major_radius();
    const double b = h.minor_radius();
    const double u = size_unit(a);
    const double lead = u * u;
    return {lead / (a * a), -lead / (b * b), 0.0, -lead};
}

double extent_of(const Ellipse3D& e) { return max_ignoring_nan(e.major_radius(), e.minor_radius()); }
double extent_of(const Parabola3D&) { return std::numeric_limits<double>::infinity(); }
double extent_of(const Hyperbola3D&) { return std::numeric_limits<double>::infinity(); }

template <class Conic>
LineConicIntersection line_conic(const Line3D& line, const Conic& conic, const Tolerance& tol) {
    const Frame3D& f = conic.frame();
    const double threshold = tol.angular_for_extent(extent_of(conic));
    const PlaneCrossing crossing = cross_plane(line, f, threshold, tol);
    auto hit_at = [&](double t) {
        const Point3D p = line.eval_point(t);
        return LineConicHit{t, p, conic_parameter(conic, p, tol)};
    };
    if (crossing.transversal) {
        if (conic.contains(line.eval_point(crossing.t), tol))
            return intersection::Tangent<LineConicHit>{hit_at(crossing.t)};
        return intersection::Empty{};
    }
    if (!crossing.in_plane) return intersection::Empty{};

    const Vector3D d = line.direction();
    const Implicit q = implicit_of(conic);
    const double lx = dot(d, f.x_direction);
    const double ly = dot(d, f.y_direction);
    // Putting X = x0 + t·lx and Y = y0 + t·ly into the equation gives a·t² + b·t + c. The base
    // point does not enter a, which vanishes for a line along a parabola's axis or a hyperbola's
    // asymptote.
    const double a = q.A * lx * lx + q.B * ly * ly;
    auto linear_terms = [&](double t, double& b, double& c) {
        const Vector3D e = line.eval_point(t) - f.origin;
        const double x0 = dot(e, f.x_direction);
        const double y0 = dot(e, f.y_direction);
        b = (2.0 * q.A * x0 * lx + 2.0 * q.B * y0 * ly) + q.D * lx;
        c = ((q.A * x0 * x0 + q.B * y0 * y0) + q.D * x0) + q.F;
    };
    double b = 0.0;
    double c = 0.0;
    linear_terms(0.0, b, c);
    // Moving the base to the vertex makes b nearly vanish. For Y² = 4X and a line from (1, -5)
    // along (0, 1), a = 1, b = -10 and c = 21 give t0 = 5; there b = 0 and c = -4, and the roots
    // ±2 mean t = 3 and 7. With a near zero the vertex is no usable base, so the line's origin
    // stays.
    double t0 = -b / (2.0 * a);
    if (!(is_finite(t0) && tol.angular < std::fabs(a))) t0 = 0.0;
    linear_terms(t0, b, c);
    const QuadraticSolution s = touching_at(QuadraticSolution::solve(a, b, c, tol.angular, tol.confusion),
                                            -b / (2.0 * a),
                                            [&](double v) { return conic.contains(line.eval_point(t0 + v), tol); });

    HitList<LineConicHit> hits;
    auto offer = [&](double root) {
        // Roots count from t0. The squared equation also holds on a hyperbola's other branch, so
        // each root's point must pass the conic's own test.
        const double t = t0 + root;
        if (conic.contains(line.eval_point(t), tol)) hits.push(hit_at(t));
    };
    switch (s.kind) {
        case K::Two:
            offer(s.first);
            offer(s.second);
            break;
        case K::Touching:
        case K::One: offer(s.first); break;
        case K::Degenerate:
        case K::None: break;
    }
    if (hits.size() == 2) return intersection::Points<LineConicHit>{hits[0], hits[1]};
    if (hits.size() == 1) return intersection::Tangent<LineConicHit>{hits[0]};
    return intersection::Empty{};
}

}  // namespace

LineCircleIntersection intersect(const Line3D& line, const Circle3D& circle, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Frame3D& f = circle.frame();
    const PlaneCrossing crossing = cross_plane(line, f, tol.angular_for_extent(circle.radius()), tol);
    if (crossing.transversal) {
        const Point3D p = line.eval_point(crossing.t);
        if (circle.contains(p, tol)) return intersection::Tangent<LinePoint<Point3D>>{{crossing.t, p}};
        return intersection::Empty{};
    }
    if (!crossing.in_plane) return intersection::Empty{};

    // The same meeting in the circle's plane, in its frame coordinates.
    const Vector3D d = line.direction();
    const Vector3D e = line.eval_point(crossing.c0) - f.origin;
    const auto line2 = Line2D::make(dot(e, f.x_direction), dot(e, f.y_direction), dot(d, f.x_direction),
                                    dot(d, f.y_direction));
    if (!line2) return intersection::Empty{};
    const Circle2D circle2 = Circle2D::with_axes({0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, circle.radius());
    // The planar parameter counts from c0 and the point lies in the circle's plane, so t is found
    // anew by projecting onto the 3D line. For radius 5 and a line from (-10, 3) along (1, 0) in
    // frame coordinates, the points (-4, 3) and (4, 3) get t = 6 and 14.
    auto lift = [&](const LinePoint<Point2D>& h) {
        const Point3D p = (f.origin + h.point.x * f.x_direction) + h.point.y * f.y_direction;
        return LinePoint<Point3D>{dot(p - line.origin(), d), p};
    };
    const LineCircle2DIntersection planar = intersect(*line2, circle2, tol);
    if (const auto* two = std::get_if<intersection::Points<LinePoint<Point2D>>>(&planar)) {
        LinePoint<Point3D> first = lift(two->first);
        LinePoint<Point3D> second = lift(two->second);
        // The hits are reported by ascending parameter on the 3D line.
        if (second.t < first.t) std::swap(first, second);
        return intersection::Points<LinePoint<Point3D>>{first, second};
    }
    if (const auto* one = std::get_if<intersection::Tangent<LinePoint<Point2D>>>(&planar)) {
        return intersection::Tangent<LinePoint<Point3D>>{lift(one->hit)};
    }
    return intersection::Empty{};
}

LineConicIntersection intersect(const Line3D& line, const Ellipse3D& ellipse, const Tolerance& given) {
    const Tolerance tol = floored(given);
    return line_conic(line, ellipse, tol);
}
LineConicIntersection intersect(const Line3D& line, const Parabola3D& parabola, const Tolerance& given) {
    const Tolerance tol = floored(given);
    return line_conic(line, parabola, tol);
}
LineConicIntersection intersect(const Line3D& line, const Hyperbola3D& hyperbola, const Tolerance& given) {
    const Tolerance tol = floored(given);
    return line_conic(line, hyperbola, tol);
}

}  // namespace tavrilon
