/*
 * Solves two circles in space by reducing them to a plane problem. The planes are compared first,
 * and one circle's frame becomes the working frame when the other circle lies in its plane. The
 * centres are then projected into that frame, the crossings are found in a length unit that keeps
 * squares in range, and the result is lifted back to space.
 */
#include "intersect/closed_form/circle_circle.hpp"

#include <algorithm>
#include <cmath>

#include "intersect/closed_form/circle_pair_unit.hpp"
#include "intersect/closed_form/tolerance_floor.hpp"
#include "values/fp.hpp"
#include "values/point.hpp"

namespace tavrilon {

namespace {

double plane_distance(const Frame3D& f, Point3D p) {
    const Vector3D e = p - f.origin;
    return magnitude((e - dot(e, f.x_direction) * f.x_direction) - dot(e, f.y_direction) * f.y_direction);
}

}  // namespace

CircleCircleIntersection intersect(const Circle3D& a, const Circle3D& b, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const Frame3D& fa = a.frame();
    const Frame3D& fb = b.frame();
    const double ra = a.radius();
    const double rb = b.radius();
    const double c = magnitude(cross(fa.z_direction, fb.z_direction));
    const Frame3D* work = nullptr;
    // Circle b lies in a's plane, so a's frame carries the work. The next test exchanges the
    // roles, because the angular limit depends on the radius of the circle being tested.
    if (c <= tol.angular_for_extent(rb) && plane_distance(fa, fb.origin) <= tol.confusion) {
        work = &fa;
    } else if (c <= tol.angular_for_extent(ra) && plane_distance(fb, fa.origin) <= tol.confusion) {
        work = &fb;
    } else if (c <= tol.angular) {
        return intersection::Empty{};
    } else {
        return intersection::NotAnalytic{};
    }
    if (magnitude_at_any_scale(fb.origin - fa.origin) <= tol.confusion && std::fabs(ra - rb) <= tol.confusion) {
        return intersection::Coincident{};
    }
    const Frame3D& f = *work;
    auto in_plane = [&](Point3D p) {
        const Vector3D e = p - f.origin;
        return Point2D{dot(e, f.x_direction), dot(e, f.y_direction)};
    };
    auto in_space = [&](Point2D p) { return (f.origin + p.x * f.x_direction) + p.y * f.y_direction; };
    const Point2D ca = in_plane(fa.origin);
    const Point2D cb = in_plane(fb.origin);
    Vector2D dv = cb - ca;
    double ra_ = ra;
    double rb_ = rb;
    double conf = tol.confusion;
    // Lengths in `unit`, which turns them back.
    const double unit = circle_pair_unit(dv, ra, rb);
    // Confusion is divided along with the lengths, so the tests below mean the same in either
    // unit; ca keeps its full scale.
    if (unit != 1.0) {
        dv = dv * (1.0 / unit);
        ra_ = ra / unit;
        rb_ = rb / unit;
        conf = conf / unit;
    }
    const double d = magnitude(dv);
    if (d <= conf) {
        if (std::fabs(ra_ - rb_) <= conf) return intersection::Coincident{};
        return intersection::Empty{};
    }
    if (d > conf + (ra_ + rb_)) return intersection::Empty{};
    if (std::fabs(ra_ - rb_) - conf > d) return intersection::Empty{};
    const Vector2D e{dv.x / d, dv.y / d};
    // Signed distance from a's centre to the line through both crossings, negative when that line
    // falls behind the centre. Radii 5 and 5 with d = 6 give k = 3 and w = 4.
    const double k = (d * d + ra_ * ra_ - rb_ * rb_) / (2.0 * d);
    const Point2D foot = ca + (k * unit) * e;
    if (std::fabs(d - (ra_ + rb_)) <= conf || std::fabs(d - std::fabs(ra_ - rb_)) <= conf) {
        return intersection::Tangent<Point3D>{in_space(foot)};
    }
    const double w = std::sqrt(max_ignoring_nan(ra_ * ra_ - k * k, 0.0)) * unit;
    const Vector2D left{-e.y, e.x};
    return intersection::Points<Point3D>{in_space(foot + w * left), in_space(foot - w * left)};
}

}  // namespace tavrilon
