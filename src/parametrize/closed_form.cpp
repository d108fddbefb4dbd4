/*
 * Finds the (u, v) image of a 3D line or circle on a surface whose image is itself a straight line
 * or a circle. The two entry points, line_on_surface and circle_on_surface, try the surface types
 * in turn and hand over to one function per pairing. Each of those builds a candidate from dot
 * products with the surface's frame, keeping the 3D curve's parameter, and returns it only after
 * verified() has compared sample points. Line images then pass through normalize_line2d_at_zero,
 * which moves their start into a standard period. Refusals come back as ParametrizeError values;
 * InternalFailure is thrown only where a direction that should be non-zero cannot be normalized.
 */
#include "parametrize/closed_form.hpp"

#include <array>
#include <cmath>
#include <type_traits>
#include <variant>

#include "values/angles.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {

namespace {

using Result = std::expected<Curve2D, ParametrizeError>;

Result fail(ParametrizeError e) { return std::unexpected(e); }

// Tolerance slack of the verification: 2^-48 of the largest coordinate.
constexpr double VERIFY_SCALE = 3.552713678800501e-15;
// Parameter 0 checks the starting point, the other two check direction and speed: a circle image
// running the wrong way round agrees at 0 but not at 1.7.
constexpr double SAMPLES[3] = {0.0, 1.7, 4.1};

// Keeps a ratio that rounding has pushed just past 1 from making asin return NaN. A NaN argument
// fails both comparisons and passes through.
double clamp_unit(double x) noexcept { return x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x); }

// Whether the surface points at the 2D points of `at` meet the 3D points of
// `curve_at` at s = 0, 1.7, 4.1 within max(confusion, M·2^-48).
template <class Curve3DAt, class Curve2DAt>
bool verified(const Surface& surface, const Tolerance& tol, Curve3DAt&& curve_at, Curve2DAt&& at) {
    std::array<Point3D, 3> q;
    double m = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
        q[i] = curve_at(SAMPLES[i]);
        m = max_ignoring_nan(m, largest_coordinate(q[i]));
    }
    // The limit grows with the coordinates because their rounding does: at 1e9 it is at least
    // about 3.6e-6, which outweighs a confusion of 1e-7.
    const double limit = max_ignoring_nan(tol.confusion, m * VERIFY_SCALE);
    for (std::size_t i = 0; i < 3; ++i) {
        const Point2D uv = at(SAMPLES[i]);
        // Written as a negated <= so that a NaN distance counts as a miss.
        if (!(distance(q[i], surface.eval_point(uv.x, uv.y)) <= limit)) return false;
    }
    return true;
}

// atan2(ẑ·(x × w), x·w), wrapped; ẑ the unit z (the first argument 0 when z
// is zero).
double signed_angle(const Frame3D& f, Vector3D w) noexcept {
    // The frame's y direction is not read: the sine comes from the triple product with z, so the
    // angle is counted counterclockwise about z. Scaling z to unit length keeps its length from
    // skewing the sine against the cosine.
    const Vector3D z = f.z_direction;
    double s = 0.0;
    if (!(squared_magnitude(z) <= MIN_NORMAL)) {
        const double len = magnitude(z);
        const Vector3D zhat{z.x / len, z.y / len, z.z / len};
        s = dot(zhat, cross(f.x_direction, w));
    }
    return wrap_angle(std::atan2(s, dot(f.x_direction, w)));
}

// 0 when w has no component above tau along x and y, else its wrapped angle.
double frame_angle(const Frame3D& f, Vector3D w, double tau) noexcept {
    const double a = dot(f.x_direction, w);
    const double b = dot(f.y_direction, w);
    // This close to the axis the direction of w is mostly rounding, so a fixed 0 is used instead.
    // tau is absolute, in the units of w: a length for an offset, a plain number for a unit axis.
    if (std::fabs(a) < tau && std::fabs(b) < tau) return 0.0;
    return wrap_angle(std::atan2(b, a));
}

// For directions the caller already knows to be non-zero; `what` names that expectation in the
// exception.
Line2D unit_line(Point2D origin, Vector2D direction, const char* what) {
    const auto unit = normalized(direction);
    if (!unit) throw InternalFailure(what);
    return Line2D::with_unit_direction(origin, *unit);
}

// The line image of a 3D curve, verified, then normalized.
template <class Curve3DAt>
Result finish_line(const Surface& surface, const Tolerance& tol, Line2D line, Curve3DAt&& curve_at) {
    // The check runs on the line as derived, before normalization, so the shifts and mirrorings
    // applied afterwards must keep every surface point where it was.
    if (!verified(surface, tol, curve_at, [&](double s) { return line.eval_point(s); })) {
        return fail(ParametrizeError::NotOnSurface);
    }
    return Curve2D(normalize_line2d_at_zero(line, kind_of(surface)));
}

// ---- lines -------------------------------------------------------------------

Result line_on_plane(const Line3D& line, const Plane& plane, const Tolerance& tol, const Surface& surface) {
    const Frame3D& f = plane.frame();
    const Vector3D d = line.direction();
    // Projecting drops the component along the normal, and a tilt is not tested here. It shows up
    // in finish_line: a line tilted by 60° projects to length 0.5, is stretched back to 1, and its
    // samples at 1.7 and 4.1 miss the plane.
    const Vector2D dir{dot(d, f.x_direction), dot(d, f.y_direction)};
    // A line along the plane's normal projects to a single point and has no image direction.
    if (squared_magnitude(dir) <= MIN_NORMAL) return fail(ParametrizeError::NotOnSurface);
    const Vector3D w = line.origin() - f.origin;
    const Point2D origin{dot(w, f.x_direction), dot(w, f.y_direction)};
    if (!is_finite(origin.x) || !is_finite(origin.y)) return fail(ParametrizeError::NotOnSurface);
    const auto once = normalized(dir);
    if (!once || !is_finite(*once) || squared_magnitude(*once) <= MIN_NORMAL) {
        return fail(ParametrizeError::NotOnSurface);
    }
    // The second pass takes up rounding that the first may have left in the length.
    const auto twice = normalized(*once);
    if (!twice) return fail(ParametrizeError::NotOnSurface);
    const Line2D image = Line2D::with_unit_direction(origin, *twice);
    return finish_line(surface, tol, image, [&](double s) { return line.eval_point(s); });
}

Result line_on_cylinder(const Line3D& line, const Cylinder& cyl, const Tolerance& tol, const Surface& surface) {
    const Frame3D& f = cyl.frame();
    const Vector3D d = line.direction();
    // For unit vectors the cross product's length is the sine of the angle between them, so only
    // lines parallel to the axis, in either sense, go on. With angular at 0.001 a tilt of 0.0005
    // passes here but must still satisfy finish_line.
    if (squared_magnitude(cross(f.z_direction, d)) > tol.angular * tol.angular) {
        return fail(ParametrizeError::NoClosedForm);
    }
    const Vector3D w = line.origin() - f.origin;
    // Only the angle of the origin is taken; its distance from the axis is not compared with the
    // radius here. A line inside or outside the cylinder is turned away by the sample check.
    const double u = frame_angle(f, w, 1e-9);
    const double v = dot(w, f.z_direction);
    if (!is_finite(u) || !is_finite(v)) return fail(ParametrizeError::NoClosedForm);
    const Vector2D dir{0.0, dot(d, f.z_direction) >= 0.0 ? 1.0 : -1.0};
    return finish_line(surface, tol, Line2D::with_unit_direction({u, v}, dir),
                       [&](double s) { return line.eval_point(s); });
}

Result line_on_cone(const Line3D& line, const Cone& cone, const Tolerance& tol, const Surface& surface) {
    const Frame3D& f = cone.frame();
    const double big = cone.ref_radius();
    const SinCos sc = sin_cos(cone.semi_angle());
    // The radius shrinks to 0 at v = -big / sin(semi-angle), which is a height of -big·cos/sin.
    // With radius 2 and a semi-angle of 45° the apex lies 2 below the frame's origin.
    const Point3D apex = f.origin + (-big * sc.c / sc.s) * f.z_direction;
    const Vector3D d = line.direction();
    Point3D q = line.origin();
    double k = 0.0;
    // At the apex all rulings meet and the point has no angle of its own. One unit step along the
    // line gives a point that has one, and k records the step so that v can be corrected below.
    if (distance(apex, q) < tol.confusion) {
        q = q + d;
        k = 1.0;
    }
    const Vector3D w = q - f.origin;
    const double xq = dot(w, f.x_direction);
    const double yq = dot(w, f.y_direction);
    const double h = dot(w, f.z_direction);
    double u = 0.0;
    if (!(std::fabs(xq) < 1e-9 && std::fabs(yq) < 1e-9)) {
        // Below the apex the signed radius big + h·tan(semi-angle) is negative, so a point lies
        // opposite the direction of its u. With radius 1, 45° and h = -3 it is -2, and the point x
        // = 0, y = 2 gets atan2(-2, 0) = -π/2.
        u = -big > std::tan(cone.semi_angle()) * h ? wrap_angle(std::atan2(-yq, -xq)) : wrap_angle(std::atan2(yq, xq));
    }
    const SinCos su = sin_cos(u);
    // The direction in which v grows along the ruling at u. A line that is not parallel to it
    // cannot have an image of constant u.
    const Vector3D g = sc.s * (su.c * f.x_direction + su.s * f.y_direction) + sc.c * f.z_direction;
    if (squared_magnitude(cross(d, g)) > tol.angular * tol.angular) return fail(ParametrizeError::NoClosedForm);
    const double sigma = dot(g, d) >= 0.0 ? 1.0 : -1.0;
    // The offset from the point at v = 0 of this ruling, projected onto g, less the step taken
    // from the apex. With radius 1, 45° and a line leaving the apex along g, the moved point has v
    // = -0.414 and the result is -1.414, the apex's own v.
    const double v = sc.s * (xq * su.c + yq * su.s - big) + sc.c * h - k * sigma;
    if (!is_finite(u) || !is_finite(v)) return fail(ParametrizeError::NoClosedForm);
    return finish_line(surface, tol, Line2D::with_unit_direction({u, v}, {0.0, sigma}),
                       [&](double s) { return line.eval_point(s); });
}

// ---- circles -------------------------------------------------------------------

struct CircleData {
    Point3D c;
    Vector3D xc;
    Vector3D yc;
    // Recomputed from the two axes, so it always points to the side from which the circle runs
    // counterclockwise as s grows. The sign of its dot product with the surface's z picks the
    // direction of the image.
    Vector3D n;
    double rc;

    Point3D at(double s) const noexcept {
        const SinCos sc = sin_cos(s);
        return c + (rc * sc.c) * xc + (rc * sc.s) * yc;
    }
};

CircleData circle_data(const Circle3D& circle) noexcept {
    const Frame3D& f = circle.frame();
    return {f.origin, f.x_direction, f.y_direction, cross(f.x_direction, f.y_direction), circle.radius()};
}

// Whether the circle's normal is parallel to z: |z × n| against
// max(confusion / radius, angular).
bool parallel_normal(const Frame3D& f, const CircleData& cd, const Tolerance& tol) noexcept {
    // A tilt moves the rim by about radius times angle, hence confusion / radius: 1e-7 at radius
    // 10 allows 1e-8, unless angular is larger. Opposite normals pass as well, and so does a NaN,
    // which is left to later checks.
    return !(magnitude(cross(f.z_direction, cd.n)) > max_ignoring_nan(tol.confusion / cd.rc, tol.angular));
}

Result circle_on_plane(const CircleData& cd, const Plane& plane, const Tolerance& tol, const Surface& surface) {
    const Frame3D& f = plane.frame();
    if (!parallel_normal(f, cd, tol)) return fail(ParametrizeError::NotOnSurface);
    const Vector3D w = cd.c - f.origin;
    const Point2D center{dot(w, f.x_direction), dot(w, f.y_direction)};
    if (!is_finite(center.x) || !is_finite(center.y)) return fail(ParametrizeError::NotOnSurface);
    // Only the circle's x axis is projected. The y axis is this one turned by a quarter, which
    // keeps the pair perpendicular even when the circle is slightly tilted.
    const Vector2D xa{dot(cd.xc, f.x_direction), dot(cd.xc, f.y_direction)};
    if (!is_finite(xa) || squared_magnitude(xa) <= MIN_NORMAL) return fail(ParametrizeError::NotOnSurface);
    // A circle facing away from the plane's normal runs clockwise in (u, v).
    const Vector2D ya = dot(cd.n, f.z_direction) > 0.0 ? Vector2D{-xa.y, xa.x} : Vector2D{xa.y, -xa.x};
    if (squared_magnitude(ya) <= MIN_NORMAL) return fail(ParametrizeError::NotOnSurface);
    const auto x_axis = normalized(xa);
    const auto y_axis = normalized(ya);
    if (!x_axis || !y_axis || std::fabs(dot(*x_axis, *y_axis)) > 1e-12) return fail(ParametrizeError::NotOnSurface);
    // Uses the same parameter as CircleData::at, so the samples compare point with point and a
    // reversed circle would fail.
    const auto image_at = [&](double s) {
        const SinCos sc = sin_cos(s);
        return center + (cd.rc * sc.c) * *x_axis + (cd.rc * sc.s) * *y_axis;
    };
    if (!verified(surface, tol, [&](double s) { return cd.at(s); }, image_at)) {
        return fail(ParametrizeError::NotOnSurface);
    }
    // A plane has no period, so the circle is returned without normalization.
    return Curve2D(Circle2D::with_axes(center, *x_axis, *y_axis, cd.rc));
}

Result circle_on_cylinder(const CircleData& cd, const Cylinder& cyl, const Tolerance& tol, const Surface& surface) {
    const Frame3D& f = cyl.frame();
    if (!parallel_normal(f, cd, tol)) return fail(ParametrizeError::NoClosedForm);
    // The circle's parameter is itself an angle about the axis, so u starts at the angle of its x
    // axis and advances at speed 1 or -1 with v constant. A circle of another radius than the
    // cylinder's gets this far and fails the sample check.
    const double u = signed_angle(f, cd.xc);
    const double v = dot(cd.c - f.origin, f.z_direction);
    if (!is_finite(u) || !is_finite(v)) return fail(ParametrizeError::NoClosedForm);
    const Vector2D dir{dot(cd.n, f.z_direction) > 0.0 ? 1.0 : -1.0, 0.0};
    return finish_line(surface, tol, Line2D::with_unit_direction({u, v}, dir), [&](double s) { return cd.at(s); });
}

Result circle_on_cone(const CircleData& cd, const Cone& cone, const Tolerance& tol, const Surface& surface) {
    const Frame3D& f = cone.frame();
    if (!parallel_normal(f, cd, tol)) return fail(ParametrizeError::NoClosedForm);
    const double xc = dot(f.x_direction, cd.xc);
    const double yc = dot(f.y_direction, cd.xc);
    const double h = dot(cd.c - f.origin, f.z_direction);
    double u = 0.0;
    if (!(std::fabs(xc) <= tol.angular && std::fabs(yc) <= tol.angular)) {
        // The same reversal below the apex as in line_on_cone, here with the height of the
        // circle's centre.
        u = -cone.ref_radius() > std::tan(cone.semi_angle()) * h ? wrap_angle(std::atan2(-yc, -xc))
                                                                 : wrap_angle(std::atan2(yc, xc));
    }
    // Height above the frame's origin is v·cos(semi-angle): at 60° a height of 1 gives v = 2.
    const double v = h / std::cos(cone.semi_angle());
    if (!is_finite(u) || !is_finite(v)) return fail(ParametrizeError::NoClosedForm);
    const Vector2D dir{dot(cd.n, f.z_direction) > 0.0 ? 1.0 : -1.0, 0.0};
    return finish_line(surface, tol, Line2D::with_unit_direction({u, v}, dir), [&](double s) { return cd.at(s); });
}

Result circle_on_sphere(const CircleData& cd, const Sphere& sphere, const Tolerance& tol, const Surface& surface) {
    const Frame3D& f = sphere.frame();
    const Vector3D z = f.z_direction;
    const double eps = tol.confusion;
    const Vector3D e = cd.c - f.origin;
    // A meridian circle shares the sphere's centre and its plane contains z; both deviations are
    // measured as lengths against confusion.
    const bool meridian = std::fabs(dot(cd.n, z)) * cd.rc <= eps && magnitude(e) <= eps;
    Line2D image = Line2D::with_unit_direction({0.0, 0.0}, {1.0, 0.0});
    if (!meridian) {
        // What is left must be a circle of latitude, with both axes level to within confusion at
        // the rim. A tilted circle maps to a curved path in (u, v) and is refused.
        if (std::fabs(dot(z, cd.xc)) * cd.rc > eps || std::fabs(dot(z, cd.yc)) * cd.rc > eps) {
            return fail(ParametrizeError::NoClosedForm);
        }
        const double u = signed_angle(f, cd.xc);
        const Point3D q0 = cd.c + cd.rc * cd.xc;
        // Divides by the distance to the starting point rather than by the sphere's radius: height
        // 3 and circle radius 4 give asin(3/5) ≈ 0.644. If the sphere's radius is not 5,
        // finish_line rejects the image.
        const double v = std::asin(clamp_unit(dot(e, z) / magnitude(q0 - f.origin)));
        if (!is_finite(u) || !is_finite(v)) return fail(ParametrizeError::NoClosedForm);
        image = Line2D::with_unit_direction({u, v}, {dot(cd.n, z) < 0.0 ? -1.0 : 1.0, 0.0});
    } else {
        // The circle's x axis marks its start and the y axis the point a quarter turn later. Their
        // latitudes va and vb tell which way v runs.
        const double ua = frame_angle(f, cd.xc, 1e-9);
        const double ub = frame_angle(f, cd.yc, 1e-9);
        const double va = std::asin(clamp_unit(dot(z, cd.xc)));
        double vb = std::asin(clamp_unit(dot(z, cd.yc)));
        double u = ua;
        if (std::fabs(va - HALF_PI) < 1e-9 || std::fabs(va + HALF_PI) < 1e-9) {
            // The start point is a pole: the y axis says which meridian.
            u = ub;
        } else if (std::fabs(std::fabs(ua - ub) - PI) < 1e-9) {
            // The y axis points into the opposite half-meridian.
            vb = vb >= 0.0 ? PI - vb : -PI - vb;
        }
        // The quarter turn makes vb - va about ±π/2, which normalizes to ±1. With the start at
        // latitude π/6 and the y axis at π/3 on the opposite half, vb becomes 2π/3 and v
        // increases.
        const auto dir = normalized(Vector2D{0.0, vb - va});
        // A degenerate circle (radius 0 at the centre) gives no direction.
        if (!dir) return fail(ParametrizeError::NoClosedForm);
        image = Line2D::with_unit_direction({u, va}, *dir);
    }
    return finish_line(surface, tol, image, [&](double s) { return cd.at(s); });
}

Result circle_on_torus(const CircleData& cd, const Torus& torus, const Tolerance& tol, const Surface& surface) {
    const Frame3D& f = torus.frame();
    const Vector3D z = f.z_direction;
    const Vector3D e = cd.c - f.origin;
    // Otherwise the circle is treated as a cross-section of the tube, with u constant and v
    // running round it. Neither case compares radii exactly; that is left to the samples.
    const bool latitude = magnitude(e) < tol.confusion || parallel_normal(f, cd, tol);
    Line2D image = Line2D::with_unit_direction({0.0, 0.0}, {1.0, 0.0});
    if (!latitude) {
        const double uc = signed_angle(f, e);
        // The axis about which v turns from the outward direction e towards z. The start angle vs
        // is measured about it from e to the circle's x axis: an x axis along z gives π/2, the top
        // of the tube.
        const Vector3D m = cross(e, z);
        double first = 0.0;
        if (!(squared_magnitude(m) <= MIN_NORMAL)) {
            const double len = magnitude(m);
            first = dot(Vector3D{m.x / len, m.y / len, m.z / len}, cross(e, cd.xc));
        }
        double vs = std::atan2(first, dot(e, cd.xc));
        if (vs < 0.0) vs += TWO_PI;
        if (!is_finite(uc) || !is_finite(vs)) return fail(ParametrizeError::NoClosedForm);
        // The circle's normal along m means that it runs with increasing v, against m with
        // decreasing v.
        const double dv = dot(m, cross(cd.xc, cd.yc)) >= 0.0 ? 1.0 : -1.0;
        image = Line2D::with_unit_direction({uc, vs}, {0.0, dv});
    } else {
        double ux = frame_angle(f, cd.xc, 1e-9);
        const double uy = frame_angle(f, cd.yc, 1e-9);
        // asin covers only the outer half of the tube. With major radius 5 and minor radius 1,
        // circles of radius 6 and 4 both have height 0; the comparison with the major radius gives
        // v = 0 for the first and π for the second.
        double v = std::asin(clamp_unit(dot(e, z) / torus.minor_radius()));
        if (torus.major_radius() > cd.rc) {
            v = PI - v;  // the inner half of the tube
        } else if (v < 0.0) {
            v += TWO_PI;
        }
        // A quarter turn, so only its sign matters. When the two angles lie either side of ±π the
        // raw difference has the wrong sign: 3π/4 to -3π/4 gives -3π/2, which is flipped and later
        // normalized to 1.
        double delta = uy - ux;
        if (std::fabs(delta) > PI) delta = -delta;
        // Refused here as an ordinary result, since unit_line would throw on a zero direction.
        if (delta * delta <= MIN_NORMAL) return fail(ParametrizeError::NoClosedForm);
        if (ux < 0.0) ux += TWO_PI;
        if (!is_finite(ux) || !is_finite(v)) return fail(ParametrizeError::NoClosedForm);
        image = unit_line({ux, v}, {delta, 0.0}, "latitude direction is non-zero");
    }
    return finish_line(surface, tol, image, [&](double s) { return cd.at(s); });
}

// Wraps the coordinate g at parameter 0 into [lo, lo + 2π); returns the shift.
double wrap_shift(double g, double lo) noexcept {
    // A value already in range gets a shift of exactly 0, which leaves its coordinate unchanged.
    if (lo <= g && g < lo + TWO_PI) return 0.0;
    // Adds the smallest whole number of turns that reaches lo: with lo = 0, g = -1 takes one turn
    // to 5.28 and g = 7 goes back one to 0.72. The maximum stops rounding from ending just below
    // lo.
    const double wrapped = max_ignoring_nan(lo, g + TWO_PI * std::ceil((lo - g) / TWO_PI));
    return wrapped - g;
}

Line2D wrap_u(const Line2D& line, double lo) {
    const Point2D o = line.origin();
    const Vector2D d = line.direction();
    // Only the point at parameter 0 is brought into range; further along, the line may leave it.
    const double shift = wrap_shift(o.x + 0.0 * d.x, lo);
    return unit_line({o.x + shift, o.y}, d, "translation preserves the unit direction");
}

Line2D wrap_v(const Line2D& line, double lo) {
    const Point2D o = line.origin();
    const Vector2D d = line.direction();
    const double shift = wrap_shift(o.y + 0.0 * d.y, lo);
    return unit_line({o.x, o.y + shift}, d, "translation preserves the unit direction");
}

}  // namespace

SurfaceKind kind_of(const Surface& surface) noexcept {
    return std::visit(
        [](const auto& s) {
            using S = std::remove_cvref_t<decltype(s)>;
            if constexpr (std::is_same_v<S, Plane>) {
                return SurfaceKind::Plane;
            } else if constexpr (std::is_same_v<S, Cylinder>) {
                return SurfaceKind::Cylinder;
            } else if constexpr (std::is_same_v<S, Cone>) {
                return SurfaceKind::Cone;
            } else if constexpr (std::is_same_v<S, Sphere>) {
                return SurfaceKind::Sphere;
            } else if constexpr (std::is_same_v<S, Torus>) {
                return SurfaceKind::Torus;
            } else {
                // The fallback for every other alternative, so a type added to the variant needs
                // its own branch above or it is reported as BSpline.
                return SurfaceKind::BSpline;
            }
        },
        surface.variant());
}

std::expected<Curve2D, ParametrizeError> line_on_surface(const Line3D& line, const Surface& surface,
                                                         const Tolerance& tol) {
    if (const auto* s = surface.get_if<Plane>()) return line_on_plane(line, *s, tol, surface);
    if (const auto* s = surface.get_if<Cylinder>()) return line_on_cylinder(line, *s, tol, surface);
    if (const auto* s = surface.get_if<Cone>()) return line_on_cone(line, *s, tol, surface);
    // Lines on the remaining surface kinds are refused without any geometric test.
    return fail(ParametrizeError::NoClosedForm);
}

std::expected<Curve2D, ParametrizeError> circle_on_surface(const Circle3D& circle, const Surface& surface,
                                                           const Tolerance& tol) {
    const CircleData cd = circle_data(circle);
    if (const auto* s = surface.get_if<Plane>()) return circle_on_plane(cd, *s, tol, surface);
    if (const auto* s = surface.get_if<Cylinder>()) return circle_on_cylinder(cd, *s, tol, surface);
    if (const auto* s = surface.get_if<Cone>()) return circle_on_cone(cd, *s, tol, surface);
    if (const auto* s = surface.get_if<Sphere>()) return circle_on_sphere(cd, *s, tol, surface);
    if (const auto* s = surface.get_if<Torus>()) return circle_on_torus(cd, *s, tol, surface);
    return fail(ParametrizeError::NoClosedForm);
}

Line2D normalize_line2d_at_zero(const Line2D& line, SurfaceKind kind) {
    switch (kind) {
        case SurfaceKind::Plane:
        case SurfaceKind::BSpline: return line;
        case SurfaceKind::Cylinder:
        case SurfaceKind::Cone: return wrap_u(line, 0.0);
        case SurfaceKind::Torus: return wrap_v(wrap_u(line, 0.0), 0.0);
        case SurfaceKind::Sphere: break;
    }
    // A meridian's start can lie beyond a pole, so v is first brought into [-π, π) and then,
    // below, folded back into the latitudes between the poles.
    const Line2D l = wrap_v(line, -PI);
    const Point2D o = l.origin();
    const Vector2D d = l.direction();
    const double v0 = o.y + 0.0 * d.y;
    const double j = v0 - HALF_PI;
    const double f = v0 + HALF_PI;
    double ov = 0.0;
    // On a pole, within 1e-7, the direction decides: a line heading over it is mirrored, one
    // heading back is kept. Without this a line starting at the north pole with v increasing would
    // lie wholly past it.
    if (j > 1e-7 || (std::fabs(j) < 1e-7 && d.y > 0.0)) {
        ov = PI - o.y;  // mirrored through the north pole
    } else if (f < -1e-7 || (std::fabs(f) < 1e-7 && d.y < 0.0)) {
        ov = -PI - o.y;  // mirrored through the south pole
    } else {
        return l;
    }
    // (u + π, π - v) is the same point of the sphere as (u, v), and v then runs the other way: a
    // start at (0, 2π/3) heading up becomes (π, π/3) heading down.
    const Line2D mirrored = unit_line({o.x + PI, ov}, {d.x, -d.y}, "mirrored direction keeps unit length");
    return wrap_u(mirrored, 0.0);
}

}  // namespace tavrilon
