#include "intersect/closed_form/line_quadric.hpp"

#include <cmath>

#include "intersect/closed_form/tolerance_floor.hpp"
#include "intersect/closed_form/touching.hpp"
#include "math/quadratic_solution.hpp"
#include "values/point.hpp"

namespace tavrilon {

namespace {

using K = QuadraticSolution::Kind;

// Solves the quadratic rebased at t0 (leading coefficient a, b and c at the
// base point) and applies the vertex test.
template <class Accept>
QuadraticSolution solve_rebased(double a, double b, double c, double threshold, const Tolerance& tol, Accept&& accept) {
    const QuadraticSolution s = QuadraticSolution::solve(a, b, c, threshold, tol.confusion);
    return touching_at(s, -b / (2.0 * a), accept);
}

double largest_component(Vector2D v) noexcept { return std::fmax(std::fabs(v.x), std::fabs(v.y)); }
double largest_component(Vector3D v) noexcept {
    return std::fmax(std::fmax(std::fabs(v.x), std::fabs(v.y)), std::fabs(v.z));
}

// The rebased quadratic s² + b·s + c of a line (unit direction d) with a
// sphere or circle of radius r whose centre is at -w from the base point.
// Where its squares overflow it is solved in units of a power of two near
// the larger of |w| and r, which scale exactly, and the roots are scaled back.
template <class V, class Accept>
QuadraticSolution unit_leading(V w, V d, double r, const Tolerance& tol, Accept&& accept) {
    const double b = 2.0 * dot(d, w);
    const double c = squared_magnitude(w) - r * r;
    if (is_finite(b) && is_finite(c)) return solve_rebased(1.0, b, c, 0.0, tol, accept);
    if (!is_finite(w) || !is_finite(r)) return {};
    const double unit = std::ldexp(1.0, std::ilogb(std::fmax(largest_component(w), r)));
    const V ws = w * (1.0 / unit);
    const double rs = r / unit;
    Tolerance scaled = tol;
    scaled.confusion = tol.confusion / unit;
    QuadraticSolution s = solve_rebased(1.0, 2.0 * dot(d, ws), squared_magnitude(ws) - rs * rs, 0.0, scaled,
                                        [&](double v) { return accept(v * unit); });
    s.first *= unit;
    s.second *= unit;
    return s;
}

// The outcome of a 3D pair as a result; `on_surface` decides a degenerate
// (line along the surface) equation.
LineQuadricIntersection line_result(const Line3D& line, const QuadraticSolution& s, double t0, bool on_surface) {
    auto at = [&](double root) {
        const double t = t0 + root;
        return LinePoint<Point3D>{t, line.eval_point(t)};
    };
    switch (s.kind) {
        case K::Two: return intersection::TwoPoints{at(s.first), at(s.second)};
        case K::Touching: return intersection::Tangent<LinePoint<Point3D>>{at(s.first)};
        case K::One: return intersection::OnePoint{at(s.first)};
        case K::Degenerate:
            if (on_surface) return intersection::Coincident{};
            return intersection::Empty{};
        case K::None: break;
    }
    return intersection::Empty{};
}

// The vertex of the quadratic at the line origin, when it is a usable base.
double rebase_parameter(double a, double b0, double threshold) {
    const double t0 = -b0 / (2.0 * a);
    return (is_finite(t0) && threshold < std::fabs(a)) ? t0 : 0.0;
}

}  // namespace

LineQuadricIntersection intersect(const Line3D& line, const Sphere& sphere, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Point3D o = line.origin();
    const Vector3D d = line.direction();
    const Point3D centre = sphere.frame().origin;
    const double r = sphere.radius();
    const double t0 = -dot(o - centre, d);
    const Vector3D w = line.eval_point(t0) - centre;
    const QuadraticSolution s = unit_leading(w, d, r, tol,
                                             [&](double v) { return sphere.contains(line.eval_point(t0 + v), tol); });
    return line_result(line, s, t0, false);
}

LineQuadricIntersection intersect(const Line3D& line, const Cylinder& cylinder, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Point3D o = line.origin();
    const Vector3D d = line.direction();
    const Frame3D& f = cylinder.frame();
    const Vector3D z = f.z_direction;
    const double r = cylinder.radius();
    const double q = dot(d, z);
    // sin² of the angle to the axis, from the cross product: 1 - q² loses
    // all its digits for a line nearly along the axis.
    const double a = squared_magnitude(cross(d, z));
    const double threshold = tol.angular * tol.angular;
    const Vector3D w0 = o - f.origin;
    const double b0 = 2.0 * (dot(w0, d) - q * dot(w0, z));
    const double t0 = rebase_parameter(a, b0, threshold);
    const Vector3D w = line.eval_point(t0) - f.origin;
    const double wz = dot(w, z);
    const double b = 2.0 * (dot(w, d) - q * wz);
    const double c = (squared_magnitude(w) - wz * wz) - r * r;
    if (!is_finite(b) || !is_finite(c)) return intersection::Empty{};
    const QuadraticSolution s = solve_rebased(
        a, b, c, threshold, tol, [&](double v) { return cylinder.contains(line.eval_point(t0 + v), tol); });
    return line_result(line, s, t0, s.kind == K::Degenerate && cylinder.contains(o, tol));
}

LineQuadricIntersection intersect(const Line3D& line, const Cone& cone, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Point3D o = line.origin();
    const Vector3D d = line.direction();
    const Frame3D& f = cone.frame();
    const Vector3D z = f.z_direction;
    const Point3D apex = cone.apex();
    const double cos_a = std::cos(cone.semi_angle());
    const double k = cos_a * cos_a;
    const double q = dot(d, z);
    const double a = q * q - k;
    const double threshold = tol.angular;
    const Vector3D w0 = o - apex;
    const double b0 = 2.0 * (q * dot(w0, z) - k * dot(w0, d));
    const double t0 = rebase_parameter(a, b0, threshold);
    const Vector3D w = line.eval_point(t0) - apex;
    const double wz = dot(w, z);
    const double b = 2.0 * (q * wz - k * dot(w, d));
    const double c = wz * wz - k * squared_magnitude(w);
    // An apex out of the double range (a nearly flat cone far out) leaves
    // nothing to solve.
    if (!is_finite(b) || !is_finite(c)) return intersection::Empty{};
    const QuadraticSolution s = solve_rebased(a, b, c, threshold, tol,
                                              [&](double v) { return cone.contains(line.eval_point(t0 + v), tol); });
    return line_result(line, s, t0, s.kind == K::Degenerate && cone.contains(o, tol));
}

LineCircle2DIntersection intersect(const Line2D& line, const Circle2D& circle, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Point2D o = line.origin();
    const Vector2D d = line.direction();
    const Point2D centre = circle.center();
    const double r = circle.radius();
    const double t0 = -dot(o - centre, d);
    const Vector2D w = line.eval_point(t0) - centre;
    const QuadraticSolution s = unit_leading(w, d, r, tol,
                                             [&](double v) { return circle.contains(line.eval_point(t0 + v), tol); });
    auto at = [&](double root) {
        const double t = t0 + root;
        return LinePoint<Point2D>{t, line.eval_point(t)};
    };
    if (s.kind == K::Two) return intersection::Points<LinePoint<Point2D>>{at(s.first), at(s.second)};
    if (s.kind == K::Touching) return intersection::Tangent<LinePoint<Point2D>>{at(s.first)};
    return intersection::Empty{};
}

}  // namespace tavrilon
