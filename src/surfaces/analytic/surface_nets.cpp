#include "surfaces/analytic/surface_nets.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "surfaces/surface_support.hpp"
#include "values/angles.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {

namespace {

// Radial noise below this fraction of the terms is snapped to 0: 2^-50.
constexpr double SNAP = 8.881784197001252e-16;

std::optional<BSplineConversionError> check_range(double a, double b, bool angular) noexcept {
    if (a != a || b != b) return BSplineConversionError::InvalidRange;
    if (!is_finite(a) || !is_finite(b)) return BSplineConversionError::Unbounded;
    if (a >= b) return BSplineConversionError::InvalidRange;
    if (angular && b - a > MAX_TURN_SPAN) return BSplineConversionError::InvalidRange;
    return std::nullopt;
}

std::optional<BSplineConversionError> check_latitudes(double a, double b) noexcept {
    if (a != a || b != b) return BSplineConversionError::InvalidRange;
    if (!is_finite(a) || !is_finite(b)) return BSplineConversionError::Unbounded;
    if (a >= b || a < -HALF_PI || b > HALF_PI) return BSplineConversionError::InvalidRange;
    return std::nullopt;
}

SurfaceNetResult failure(BSplineConversionError e) { return std::unexpected(e); }

// R + w, or exactly 0 when it is rounding noise of the two terms. An
// overflowing sum stays infinite (its bound is infinite too).
double snapped_radius(double big, double w) noexcept {
    const double rho = big + w;
    if (!is_finite(rho)) return rho;
    return std::fabs(rho) <= (std::fabs(w) + std::fabs(big)) * SNAP ? 0.0 : rho;
}

// A unit-circle meridian pole of the sphere, scaled by the radius, poles
// meant to lie on the axis put exactly there.
Point2D sphere_pole(Point2D q, double radius) noexcept {
    return {(std::fabs(q.x) <= SNAP ? 0.0 : q.x) * radius, q.y * radius};
}

// A unit-circle meridian pole of the torus tube around the major circle.
Point2D torus_pole(Point2D q, double major_radius, double minor_radius) noexcept {
    return {snapped_radius(major_radius, q.x * minor_radius), minor_radius * q.y};
}

// The knot vector of a planar net, checked as the B-spline constructors check
// it; the net's knots and multiplicities are taken over.
std::expected<KnotVector, BSplineConstructionError> basis_of(PlaneNet& net) {
    return KnotVector::make(net.degree, std::move(net.knots), std::move(net.multiplicities), net.periodic,
                            net.poles.size());
}

// The upper half of the unit circle as the sphere's meridian over
// [−π/2, π/2]: computed once.
const PlaneNet& unit_meridian() {
    static const PlaneNet net = circle_arc(-HALF_PI, HALF_PI);
    return net;
}

KnotVector unit_meridian_basis() {
    static const std::vector<double> flat = flat_knots(unit_meridian().knots, unit_meridian().multiplicities);
    return KnotVector::from_flat(unit_meridian().degree, std::vector<double>(flat), false);
}

// The grid of the revolution: row i from angular pole (cx, cy) and weight wu,
// pole j of the row O + (cx·ρ)·x + (cy·ρ)·y + h·z from meridian pole (ρ, h),
// weight wv·wu (wu alone for a meridian without weights). Both grids are
// allocated once at their final size. The knot vectors are taken by rvalue
// and the net built in its result, so each is moved once on its way there.
SurfaceNetResult revolve_net(const Frame3D& frame, std::span<const Point2D> angular,
                             const std::optional<std::vector<double>>& angular_weights,
                             std::span<const Point2D> meridian,
                             const std::optional<std::vector<double>>& meridian_weights, KnotVector&& u_basis,
                             KnotVector&& v_basis) {
    if (!angular_weights) throw InternalFailure("circle nets are rational");
    const std::size_t count = angular.size() * meridian.size();
    std::vector<Point3D> poles(count);
    Point3D* out = poles.data();
    // Local copies: the compiler need not reload them after every store.
    const Frame3D f = frame;
    for (const Point2D c : angular) {
        for (const Point2D m : meridian) *out++ = frame_point(f, c.x * m.x, c.y * m.x, m.y);
    }
    // Every coordinate is at most |O| + |cx·ρ| + |cy·ρ| + |h| (unit axes), so
    // the grid is finite when that bound is well inside the double range; only
    // otherwise is each pole tested. The sums carry a NaN or an infinity.
    const double origin_reach = std::fabs(f.origin.x) + std::fabs(f.origin.y) + std::fabs(f.origin.z);
    double angular_reach = 0.0;
    for (const Point2D c : angular) angular_reach += std::fabs(c.x) + std::fabs(c.y);
    double radial_reach = 0.0;
    double height_reach = 0.0;
    for (const Point2D m : meridian) {
        radial_reach += std::fabs(m.x);
        height_reach += std::fabs(m.y);
    }
    if (!(origin_reach + angular_reach * radial_reach + height_reach < 1e300)) {
        for (const Point3D& p : poles) {
            if (!is_finite(p)) return failure(BSplineConversionError::NotRepresentable);
        }
    }
    std::vector<double> weights(count);
    double* w = weights.data();
    for (double wu : *angular_weights) {
        if (meridian_weights) {
            for (double wv : *meridian_weights) *w++ = wv * wu;
        } else {
            for (std::size_t j = 0; j < meridian.size(); ++j) *w++ = wu;
        }
    }
    return SurfaceNetResult(std::in_place, std::move(u_basis), std::move(v_basis), std::move(poles),
                            std::move(weights));
}

// revolve with the meridian given as poles, weights and its knot vector.
SurfaceNetResult revolve_parts(const Frame3D& frame, std::span<const Point2D> meridian,
                               const std::optional<std::vector<double>>& meridian_weights, KnotVector&& v_basis,
                               double ua, double ub) {
    // The whole turn [0, 2π] is the shared unit circle, the same bits.
    if (ua == 0.0 && !std::signbit(ua) && ub == TWO_PI) {
        const PlaneNet& unit = unit_circle();
        return revolve_net(frame, unit.poles, unit.weights, meridian, meridian_weights, unit_circle_basis(),
                           std::move(v_basis));
    }
    PlaneNet angular = circle_arc(ua, ub);
    if (ub - ua >= FULL_TURN_SPAN) {
        close_net(angular);
        make_periodic(angular);
    }
    auto u_basis = basis_of(angular);
    if (!u_basis) return failure(BSplineConversionError::NotRepresentable);
    return revolve_net(frame, angular.poles, angular.weights, meridian, meridian_weights, std::move(*u_basis),
                       std::move(v_basis));
}

}  // namespace

PlaneNet segment(Point2D p0, Point2D p1, double t0, double t1) {
    PlaneNet net;
    net.poles = {p0, p1};
    net.knots = {t0, t1};
    net.multiplicities = {2u, 2u};
    net.degree = 1;
    return net;
}

SurfaceNetResult revolve(const Frame3D& frame, PlaneNet meridian, double ua, double ub) {
    auto v_basis = basis_of(meridian);
    if (!v_basis) return failure(BSplineConversionError::NotRepresentable);
    return revolve_parts(frame, meridian.poles, meridian.weights, std::move(*v_basis), ua, ub);
}

SurfaceNetResult plane_patch_net(const Frame3D& frame, double ua, double ub, double va, double vb) {
    if (auto e = check_range(ua, ub, false)) return failure(*e);
    if (auto e = check_range(va, vb, false)) return failure(*e);
    std::vector<Point3D> poles{frame_point(frame, ua, va), frame_point(frame, ua, vb), frame_point(frame, ub, va),
                               frame_point(frame, ub, vb)};
    for (const Point3D& p : poles) {
        if (!is_finite(p)) return failure(BSplineConversionError::NotRepresentable);
    }
    auto u_basis = KnotVector::make(1, {ua, ub}, {2u, 2u}, false, 2);
    auto v_basis = KnotVector::make(1, {va, vb}, {2u, 2u}, false, 2);
    if (!u_basis || !v_basis) return failure(BSplineConversionError::NotRepresentable);
    return SurfaceNet{std::move(*u_basis), std::move(*v_basis), std::move(poles), std::nullopt};
}

SurfaceNetResult cylinder_patch_net(const Frame3D& frame, double radius, double ua, double ub, double va, double vb) {
    if (auto e = check_range(ua, ub, true)) return failure(*e);
    if (auto e = check_range(va, vb, false)) return failure(*e);
    return revolve(frame, segment({radius, va}, {radius, vb}, va, vb), ua, ub);
}

SurfaceNetResult cone_patch_net(const Frame3D& frame, double semi_angle, double ref_radius, double ua, double ub,
                                double va, double vb) {
    if (auto e = check_range(ua, ub, true)) return failure(*e);
    if (auto e = check_range(va, vb, false)) return failure(*e);
    const SinCos sc = sin_cos(semi_angle);
    const Point2D p0{snapped_radius(ref_radius, va * sc.s), va * sc.c};
    const Point2D p1{snapped_radius(ref_radius, vb * sc.s), vb * sc.c};
    return revolve(frame, segment(p0, p1, va, vb), ua, ub);
}

SurfaceNetResult sphere_patch_net(const Frame3D& frame, double radius, double ua, double ub, double va, double vb) {
    if (auto e = check_range(ua, ub, true)) return failure(*e);
    if (auto e = check_latitudes(va, vb)) return failure(*e);
    PlaneNet meridian = circle_arc(va, vb);
    for (Point2D& q : meridian.poles) q = sphere_pole(q, radius);
    return revolve(frame, std::move(meridian), ua, ub);
}

SurfaceNetResult torus_patch_net(const Frame3D& frame, double major_radius, double minor_radius, double ua, double ub,
                                 double va, double vb) {
    if (auto e = check_range(ua, ub, true)) return failure(*e);
    if (auto e = check_range(va, vb, true)) return failure(*e);
    PlaneNet meridian = circle_arc(va, vb);
    if (vb - va >= FULL_TURN_SPAN) {
        close_net(meridian);
        make_periodic(meridian);
    }
    for (Point2D& q : meridian.poles) q = torus_pole(q, major_radius, minor_radius);
    return revolve(frame, std::move(meridian), ua, ub);
}

SurfaceNetResult sphere_net(const Frame3D& frame, double radius) {
    const PlaneNet& unit = unit_meridian();
    std::array<Point2D, 5> meridian;
    if (unit.poles.size() != meridian.size()) throw InternalFailure("the sphere's meridian has five poles");
    for (std::size_t k = 0; k < meridian.size(); ++k) meridian[k] = sphere_pole(unit.poles[k], radius);
    return revolve_parts(frame, meridian, unit.weights, unit_meridian_basis(), 0.0, TWO_PI);
}

SurfaceNetResult torus_net(const Frame3D& frame, double major_radius, double minor_radius) {
    const PlaneNet& unit = unit_circle();
    std::array<Point2D, 8> meridian;
    if (unit.poles.size() != meridian.size()) throw InternalFailure("the unit circle has eight poles");
    for (std::size_t k = 0; k < meridian.size(); ++k) {
        meridian[k] = torus_pole(unit.poles[k], major_radius, minor_radius);
    }
    return revolve_parts(frame, meridian, unit.weights, unit_circle_basis(), 0.0, TWO_PI);
}

}  // namespace tavrilon
