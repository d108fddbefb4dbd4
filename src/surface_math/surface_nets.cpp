/*
 * Turns patches of planes, cylinders, cones, spheres and tori into B-spline control nets. For the
 * surfaces of revolution, a patch function checks its ranges, builds a meridian whose x is the
 * signed distance from the axis and whose y is the height, and passes it to revolve, which
 * combines it with a circle net in u. A plane patch is built directly from its four corners. Poles
 * are stored with v running fastest, and weights must follow the same order.
 */
#include "surface_math/surface_nets.hpp"

#include <cmath>
#include <utility>

#include "angles.hpp"
#include "fp.hpp"
#include "internal_failure.hpp"
#include "surface_math/support.hpp"

namespace tavrilon {

namespace {

// Radial noise below this fraction of the terms is snapped to 0: 2^-50.
constexpr double SNAP = 8.881784197001252e-16;

// NaN is tested first so that it reports InvalidRange and not Unbounded. An empty range, a == b,
// is refused too, and only angular ranges have a limit on their length.
std::optional<BSplineConversionError> check_range(double a, double b, bool angular) noexcept {
    if (a != a || b != b) return BSplineConversionError::InvalidRange;
    if (!is_finite(a) || !is_finite(b)) return BSplineConversionError::Unbounded;
    if (a >= b) return BSplineConversionError::InvalidRange;
    if (angular && b - a > MAX_TURN_SPAN) return BSplineConversionError::InvalidRange;
    return std::nullopt;
}

// The limits are exact: a latitude equal to HALF_PI passes, the next double above it does not.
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
    // With big = 1 and w one rounding step away from -1, the sum is about 1e-16, under the bound
    // of about 1.8e-15, and becomes 0. With w = -0.999 the sum 0.001 is kept.
    return std::fabs(rho) <= (std::fabs(w) + std::fabs(big)) * SNAP ? 0.0 : rho;
}

// The unit-circle meridian of the sphere, scaled by the radius, with the
// poles on the axis exactly there.
PlaneNet sphere_meridian(double radius, double va, double vb) {
    PlaneNet net = circle_arc(va, vb);
    // Snapping comes before scaling, so the threshold is compared with unit-circle values and does
    // not depend on the radius. A cosine of about 6e-17 at HALF_PI counts as 0.
    for (Point2D& q : net.poles) q = {(std::fabs(q.x) <= SNAP ? 0.0 : q.x) * radius, q.y * radius};
    return net;
}

// The unit-circle meridian of the torus tube around the major circle.
void torus_meridian(PlaneNet& net, double major_radius, double minor_radius) {
    // Only x is shifted by the major radius, since the tube's centre lies at height 0. Where both
    // radii are equal, the inner pole at x = -1 lands exactly on the axis.
    for (Point2D& q : net.poles) q = {snapped_radius(major_radius, q.x * minor_radius), minor_radius * q.y};
}

}  // namespace

// Multiplicity 2 at both ends of a degree 1 net makes it start at p0 for t0 and end at p1 for t1.
// No weights are set, which revolve reads as a weight of 1 for both poles.
PlaneNet segment(Point2D p0, Point2D p1, double t0, double t1) {
    PlaneNet net;
    net.poles = {p0, p1};
    net.knots = {t0, t1};
    net.multiplicities = {2u, 2u};
    net.degree = 1;
    return net;
}

// Expects ranges the callers have already checked. Each meridian pole is carried around the axis
// by each pole of the circle net, so the result is quadratic in u and keeps the meridian's degree,
// knots and periodicity in v.
SurfaceNetResult revolve(const Frame3D& frame, PlaneNet meridian, double ua, double ub) {
    // The whole turn [0, 2π] is the cached unit circle, the same bits.
    PlaneNet angular = ua == 0.0 && !std::signbit(ua) && ub == TWO_PI ? full_circle() : circle_arc(ua, ub);
    // A full turn that starts elsewhere, such as 1 to 1 + 2π, misses the cached circle and is
    // closed and made periodic here.
    if (!angular.periodic && ub - ua >= FULL_TURN_SPAN) {
        close_net(angular);
        make_periodic(angular);
    }
    if (!angular.weights) throw InternalFailure("circle nets are rational");
    SurfaceNet net;
    net.u_degree = 2;
    net.v_degree = meridian.degree;
    net.u_count = angular.poles.size();
    net.v_count = meridian.poles.size();
    net.poles.reserve(net.u_count * net.v_count);
    for (const Point2D& c : angular.poles) {
        for (const Point2D& m : meridian.poles) {
            // The circle pole scales with the meridian's distance from the axis: c = (1, 1) and m
            // = (2, 5) give the frame coordinates (2, 2, 5).
            const Point3D p = frame_point(frame, c.x * m.x, c.y * m.x, m.y);
            // An infinite radius let through by snapped_radius ends here as an error.
            if (!is_finite(p)) return failure(BSplineConversionError::NotRepresentable);
            net.poles.push_back(p);
        }
    }
    std::vector<double> weights;
    weights.reserve(net.u_count * net.v_count);
    // Same nesting as the poles, so entry i * v_count + j belongs to u pole i and v pole j. Its
    // weight is the product of both, for example 0.5 from two weights of about 0.707.
    for (double wu : *angular.weights) {
        if (meridian.weights) {
            for (double wv : *meridian.weights) weights.push_back(wv * wu);
        } else {
            weights.insert(weights.end(), net.v_count, wu);
        }
    }
    net.weights = std::move(weights);
    net.u_knots = std::move(angular.knots);
    net.u_multiplicities = std::move(angular.multiplicities);
    net.v_knots = std::move(meridian.knots);
    net.v_multiplicities = std::move(meridian.multiplicities);
    net.u_periodic = angular.periodic;
    net.v_periodic = meridian.periodic;
    return net;
}

SurfaceNetResult plane_patch_net(const Frame3D& frame, double ua, double ub, double va, double vb) {
    if (auto e = check_range(ua, ub, false)) return failure(*e);
    if (auto e = check_range(va, vb, false)) return failure(*e);
    SurfaceNet net;
    net.u_count = 2;
    net.v_count = 2;
    // The corners follow the same order as in revolve: both v ends at ua, then both at ub.
    net.poles = {frame_point(frame, ua, va), frame_point(frame, ua, vb), frame_point(frame, ub, va),
                 frame_point(frame, ub, vb)};
    for (const Point3D& p : net.poles) {
        if (!is_finite(p)) return failure(BSplineConversionError::NotRepresentable);
    }
    net.u_knots = {ua, ub};
    net.u_multiplicities = {2u, 2u};
    net.v_knots = {va, vb};
    net.v_multiplicities = {2u, 2u};
    return net;
}

SurfaceNetResult cylinder_patch_net(const Frame3D& frame, double radius, double ua, double ub, double va, double vb) {
    if (auto e = check_range(ua, ub, true)) return failure(*e);
    if (auto e = check_range(va, vb, false)) return failure(*e);
    // The radius is the same at both ends, and the height equals v.
    return revolve(frame, segment({radius, va}, {radius, vb}, va, vb), ua, ub);
}

SurfaceNetResult cone_patch_net(const Frame3D& frame, double semi_angle, double ref_radius, double ua, double ub,
                                double va, double vb) {
    if (auto e = check_range(ua, ub, true)) return failure(*e);
    if (auto e = check_range(va, vb, false)) return failure(*e);
    const SinCos sc = sin_cos(semi_angle);
    // These are the radius and height that Cone::eval_point uses, linear in v, so two poles
    // describe the generator exactly. With a reference radius of 1 and a semi-angle of 30°, v = -2
    // gives 1 - 1, and snapping puts that end on the axis.
    const Point2D p0{snapped_radius(ref_radius, va * sc.s), va * sc.c};
    const Point2D p1{snapped_radius(ref_radius, vb * sc.s), vb * sc.c};
    return revolve(frame, segment(p0, p1, va, vb), ua, ub);
}

SurfaceNetResult sphere_patch_net(const Frame3D& frame, double radius, double ua, double ub, double va, double vb) {
    if (auto e = check_range(ua, ub, true)) return failure(*e);
    if (auto e = check_latitudes(va, vb)) return failure(*e);
    return revolve(frame, sphere_meridian(radius, va, vb), ua, ub);
}

SurfaceNetResult torus_patch_net(const Frame3D& frame, double major_radius, double minor_radius, double ua, double ub,
                                 double va, double vb) {
    if (auto e = check_range(ua, ub, true)) return failure(*e);
    if (auto e = check_range(va, vb, true)) return failure(*e);
    PlaneNet meridian = circle_arc(va, vb);
    // A full turn of the tube is closed while its poles are still on the unit circle, then scaled
    // and shifted below.
    if (vb - va >= FULL_TURN_SPAN) {
        close_net(meridian);
        make_periodic(meridian);
    }
    torus_meridian(meridian, major_radius, minor_radius);
    return revolve(frame, std::move(meridian), ua, ub);
}

SurfaceNetResult sphere_net(const Frame3D& frame, double radius) {
    // The constants need no range check, and 0 to TWO_PI selects the cached circle in revolve.
    return revolve(frame, sphere_meridian(radius, -HALF_PI, HALF_PI), 0.0, TWO_PI);
}

SurfaceNetResult torus_net(const Frame3D& frame, double major_radius, double minor_radius) {
    PlaneNet meridian = full_circle();
    torus_meridian(meridian, major_radius, minor_radius);
    return revolve(frame, std::move(meridian), 0.0, TWO_PI);
}

}  // namespace tavrilon
