/*
 * Builds ellipses in space from checked input, evaluates them, and finds the stationary points of
 * the distance from a point. No closed formula gives the nearest point here, so extrema solves two
 * quartics, polishes the roots, merges duplicates and sorts by distance; project_point takes the
 * first entry. contains tries cheaper tests first and falls back on that search only when they
 * settle nothing. These steps rely on the rule the factories enforce: both radii finite, the minor
 * one positive and not above the major one.
 */
#include "curves/analytic/ellipse.hpp"

#include <array>
#include <cmath>

#include "curves/analytic/conic_proximity.hpp"
#include "curves/analytic/curve_support.hpp"
#include "math/real_roots.hpp"
#include "math/safe_distance.hpp"

namespace tavrilon {
namespace {

using EE = EllipseConstructionError;

std::expected<Ellipse3D, EE> fail(EE e) noexcept { return std::unexpected(e); }

}  // namespace

std::expected<Ellipse3D, EE> Ellipse3D::make(Point3D center, Vector3D normal, Vector3D x_direction, double major_radius,
                                             double minor_radius) noexcept {
    const auto frame = Frame3D::make(center, normal, x_direction);
    if (!frame) return fail(frame.error() == FrameConstructionError::NonFinite ? EE::NonFinite : EE::NullNormal);
    return from_frame(*frame, major_radius, minor_radius);
}

std::expected<Ellipse3D, EE> Ellipse3D::from_frame(const Frame3D& frame, double major_radius,
                                                   double minor_radius) noexcept {
    // NaN would pass both comparisons below, so finiteness is tested first. A zero minor radius is
    // refused, unlike a circle's zero radius, because parameter_of divides by it and contains
    // divides by its square.
    if (!is_finite(major_radius) || !is_finite(minor_radius)) return fail(EE::NonFinite);
    if (minor_radius <= 0.0) return fail(EE::NonPositiveRadius);
    if (major_radius < minor_radius) return fail(EE::InvertedRadii);
    return Ellipse3D(frame, major_radius, minor_radius);
}

// s1 is the end of the major axis; s2 only sets the plane and the minor radius, which is its
// distance from the axis line. With center 0, s1 = (5,0,0) and s2 = (1,3,0) the radii are 5 and 3,
// and the curve does not pass through s2.
std::expected<Ellipse3D, EE> Ellipse3D::from_center_and_points(Point3D center, Point3D s1, Point3D s2) noexcept {
    constexpr double threshold = 1e-7;
    const Vector3D d1 = s1 - center;
    const double major = magnitude(d1);
    if (major < threshold) return fail(EE::NullAxis);
    // A major axis too long for a double still gets a unit direction, so that
    // the failure is the overflow, reported below.
    Vector3D x = d1 * (1.0 / major);
    if (!is_finite(major) && is_finite(d1)) x = normalized(d1).value_or(x);
    const Vector3D d2 = s2 - center;
    const double minor = magnitude(d2 - dot(d2, x) * x);
    if (major < minor || minor < threshold) return fail(EE::InvertedAxis);
    const Vector3D n = cross(x, d2);
    if (magnitude(n) < threshold) return fail(EE::InvertedAxis);
    const auto frame = Frame3D::make(center, n, x);
    if (!frame) return fail(frame.error() == FrameConstructionError::NonFinite ? EE::NonFinite : EE::InvertedAxis);
    // Tested last, since infinite lengths can get past the threshold comparisons above.
    if (!is_finite(major) || !is_finite(minor)) return fail(EE::NonFinite);
    return Ellipse3D(*frame, major, minor);
}

Point3D Ellipse3D::eval_point(double t) const noexcept {
    const auto [s, c] = sin_cos(t);
    return (frame_.origin + (major_ * c) * frame_.x_direction) + (minor_ * s) * frame_.y_direction;
}

std::vector<Point3D> Ellipse3D::eval_points(std::span<const double> ts) const {
    return map_each<Point3D>(ts, [this](double t) { return eval_point(t); });
}

Vector3D Ellipse3D::eval_derivative(double t, std::uint32_t order) const {
    return trig_derivative(t, order, major_, minor_, frame_.x_direction, frame_.y_direction);
}

// Stretching y by major/minor turns the ellipse into a circle, on which the polar angle equals the
// parameter. With radii 4 and 2, the point (2.83, 1.41) becomes (2.83, 2.83) and gives π/4. For a
// point off the curve this is generally not the parameter of the nearest point.
double Ellipse3D::parameter_of(Point3D p) const noexcept {
    const Vector3D d = p - frame_.origin;
    const double x = dot(d, frame_.x_direction);
    const double y = dot(d, frame_.y_direction);
    const Vector3D q = x * frame_.x_direction + ((major_ / minor_) * y) * frame_.y_direction;
    const Vector3D z = frame_.z_direction;
    const double zz = squared_magnitude(z);
    double sine = 0.0;
    if (zz > MIN_NORMAL) {
        const double len = std::sqrt(zz);
        sine = dot(Vector3D{z.x / len, z.y / len, z.z / len}, cross(frame_.x_direction, q));
    }
    return wrap_angle(std::atan2(sine, dot(q, frame_.x_direction)));
}

double Ellipse3D::seam_snapped(double t, double confusion) const noexcept {
    const double u = into_period(t);
    // The first test uses the speed at the seam, which is the minor radius, and is not enough for
    // a very flat ellipse. With radii 1 and 1e-9 and confusion 1e-7 it passes at every angle, even
    // at π, where the point is 2 away from the seam; the measured distance rules that out.
    if ((TWO_PI - u) * minor_ <= confusion && distance(eval_point(u), eval_point(0.0)) <= confusion) {
        return 0.0;
    }
    return u;
}

std::vector<CurveProjection> Ellipse3D::extrema(Point3D p, const Tolerance& tol) const {
    if (!is_finite(p)) return {};
    const Vector3D d = p - frame_.origin;
    const double a = major_;
    const double b = minor_;
    const double ax = a * dot(d, frame_.x_direction);
    const double by = b * dot(d, frame_.y_direction);
    // The difference of the squared radii is 0 for a circle, and then the sin·cos term of g
    // vanishes.
    const double r = a * a - b * b;
    // g(t) = (C(t) - p)·C'(t): the stationary points of the distance are its zeros.
    const auto g = [&](double t) {
        const auto [s, c] = sin_cos(t);
        return ax * s - r * s * c - by * c;
    };
    const auto dg = [&](double t) {
        const auto [s, c] = sin_cos(t);
        return ax * c - r * (c * c - s * s) + by * s;
    };

    // g = 0 as a quartic in u = tan(t/2), and again in w = tan((t - π)/2),
    // which keeps the angles near π (u unbounded) well conditioned.
    std::array<double, 8> roots{};
    std::size_t root_count = 0;
    // Coefficients from the constant term up to u⁴, from putting sin t = 2u/(1+u²) and cos t =
    // (1−u²)/(1+u²) into g and multiplying by (1+u²)².
    const double half_angle[] = {-by, 2.0 * (ax - r), 0.0, 2.0 * (ax + r), by};
    for (const RealRoot& root : real_roots(half_angle, stationary_root_tolerance(tol.confusion)))
        roots[root_count++] = 2.0 * std::atan(root.value);
    // Moving t by π flips the signs of sine and cosine, so this is the same quartic with ax and by
    // negated. Most roots turn up in both passes and are merged further down.
    const double shifted[] = {by, -2.0 * (ax + r), 0.0, -2.0 * (ax - r), -by};
    for (const RealRoot& root : real_roots(shifted, stationary_root_tolerance(tol.confusion))) {
        roots[root_count++] = 2.0 * std::atan(root.value) + PI;
    }

    std::vector<CurveProjection> found;
    found.reserve(root_count + 2);
    const auto add = [&](double t) {
        // The distance belongs to the unsnapped angle; only the reported parameter moves to the
        // seam.
        found.push_back({seam_snapped(t, tol.confusion), safe_distance(p, eval_point(t))});
    };
    // The quartic roots carry the solver's tolerance, so each is refined on g itself before it is
    // recorded.
    for (std::size_t i = 0; i < root_count; ++i) add(polish_stationary(roots[i], g, dg));
    // The axis ends 0 and π: stationary for points on an axis and whenever the
    // quartics vanish identically. Newton cannot move a candidate where g' is
    // 0, so one is kept only where the residual is orthogonal to the tangent
    // within `confusion`.
    for (const double start : {0.0, PI}) {
        const double t = polish_stationary(start, g, dg);
        const Vector3D tangent = eval_derivative(t, 1);
        // |g| divided by the tangent's length is the part of the residual along the tangent;
        // multiplying instead avoids the division.
        if (std::fabs(g(t)) <= tol.confusion * magnitude(tangent)) add(t);
    }

    // Sorting by parameter puts duplicates next to each other, so comparing with the last kept
    // entry is enough. Angles just before the seam have already become 0 and meet the ones found
    // there.
    std::stable_sort(found.begin(), found.end(), [](const CurveProjection& x, const CurveProjection& y) {
        return total_order_less(x.parameter, y.parameter);
    });
    std::vector<CurveProjection> kept;
    kept.reserve(found.size());
    for (const CurveProjection& c : found) {
        if (kept.empty() ||
            std::fabs(c.parameter - kept.back().parameter) > (std::fabs(c.parameter) + 1.0) * tol.parametric) {
            kept.push_back({c.parameter, tol.report_distance(c.distance)});
        }
    }
    // project_point reads the front entry as the nearest, so this order must hold on return.
    sort_by_distance(kept);
    return kept;
}

CurveProjection Ellipse3D::project_point(Point3D p, const Tolerance& tol) const {
    return nearest_or_nan(extrema(p, tol));
}

std::vector<CurveProjection> Ellipse3D::project_points(std::span<const Point3D> points, const Tolerance& tol) const {
    return map_each<CurveProjection>(points, [&](Point3D p) { return project_point(p, tol); });
}

bool Ellipse3D::contains(Point3D p, const Tolerance& tol) const {
    const double a = major_;
    const double b = minor_;
    const double a2 = a * a;
    const double b2 = b * b;
    // Since minor ≤ major, second derivatives of F are at most 2/b², and on the curve its gradient
    // is at least 2/a long. Beyond the height test, the fast stage therefore decides only for a
    // confusion up to b²/(2a), which is 0.5 for radii 4 and 2.
    const auto near = conic_proximity(frame_, p, tol.confusion, 2.0 / b2, 2.0 / a, [&](double x, double y) {
        const double gx = 2.0 * x / a2;
        const double gy = 2.0 * y / b2;
        return ImplicitSample{x * x / a2 + y * y / b2 - 1.0, gx * gx + gy * gy};
    });
    if (near) return *near;
    // Any curve point within tolerance proves containment, but a miss proves nothing because the
    // nearest point may lie elsewhere, hence the full search below.
    if (distance(p, eval_point(parameter_of(p))) <= tol.confusion) return true;
    return project_point(p, tol).distance <= tol.confusion;
}

std::expected<Ellipse3D, EE> Ellipse3D::transformed(const Transform& t) const noexcept {
    const auto mapped = t.apply_frame(frame_);
    if (!mapped) return fail(mapped.error() == FrameConstructionError::NonFinite ? EE::NonFinite : EE::NullNormal);
    const double s = mapped->second;
    const double a = s * major_;
    const double b = s * minor_;
    // Scaling can break what the factory checked: a product may overflow to infinity, or underflow
    // to 0 and fail as NonPositiveRadius.
    if (!is_finite(a) || !is_finite(b)) return fail(EE::NonFinite);
    if (b <= 0.0) return fail(EE::NonPositiveRadius);
    if (a < b) return fail(EE::InvertedRadii);
    return Ellipse3D(mapped->first, a, b);
}

}  // namespace tavrilon
