#include "surfaces/analytic/revolution_inverse.hpp"

#include <cmath>

namespace tavrilon {
namespace {

// The order as one number: 10 du + dv for the five admissible orders, -1 else.
constexpr int order_code(std::uint32_t du, std::uint32_t dv) noexcept {
    if (du <= 2 && dv <= 2 && du + dv >= 1 && du + dv <= 2) return static_cast<int>(10 * du + dv);
    return -1;
}

// sqrt(x^2 + y^2), through hypot only where the squares would overflow or
// lose digits below the normal range (and at the axis itself).
double axis_distance(double x, double y) noexcept {
    const double ss = x * x + y * y;
    return ss > 0x1p-960 && ss < 0x1p960 ? std::sqrt(ss) : std::hypot(x, y);
}

}  // namespace

SurfaceParameters cone_parameters(const Frame3D& frame, Point3D point, double ref_radius, double semi_angle) noexcept {
    const auto [x, y, h] = frame_coordinates(frame, point);
    double u = 0.0;
    // The point's offset along the direction u: x where u is 0, else its
    // distance from the axis, negated on the far nappe (x cos u + y sin u,
    // without the sine and cosine; see torus_parameters).
    double along = x;
    const double near_axis = 1e-9 * (std::fabs(ref_radius) + std::fabs(h));
    if (!(std::fabs(x) < near_axis && std::fabs(y) < near_axis)) {
        // R + H tan a >= 0 puts the point on the reference circle's side of the
        // apex; a NaN comparison keeps that side too.
        const bool near_side = !(-ref_radius > std::tan(semi_angle) * h);
        u = wrap_angle(near_side ? std::atan2(y, x) : std::atan2(-y, -x));
        const double rho = axis_distance(x, y);
        along = near_side ? rho : -rho;
    }
    const auto [sa, ca] = sin_cos(semi_angle);
    return {u, h * ca + (along - ref_radius) * sa};
}

SurfaceParameters torus_parameters(const Frame3D& frame, Point3D point, double major_radius,
                                   double minor_radius) noexcept {
    const auto [x, y, h] = frame_coordinates(frame, point);
    double u0 = std::atan2(y, x);
    bool opposite = false;
    if (major_radius < minor_radius) {
        // The tube on the far side of the axis may be nearer.
        const auto [s1, c1] = sin_cos(u0 + PI);
        const auto [s0, c0] = sin_cos(u0);
        const double e1 = std::fabs(std::hypot(std::hypot(x - major_radius * c1, y - major_radius * s1), h) -
                                    minor_radius);
        const double e0 = std::fabs(std::hypot(std::hypot(x - major_radius * c0, y - major_radius * s0), h) -
                                    minor_radius);
        opposite = e1 < e0;
        if (opposite) u0 = u0 + PI;
    }
    // The point's offset along the direction u is its distance from the axis
    // (negated for the opposite tube): taken directly rather than as
    // x cos u + y sin u, which is no more accurate and costs a sine and a
    // cosine.
    const double rho = axis_distance(x, y);
    return {wrap_angle(u0), wrap_angle(std::atan2(h, (opposite ? -rho : rho) - major_radius))};
}

Vector3D sphere_derivative(const Frame3D& frame, std::uint32_t du, std::uint32_t dv, double radius, double u,
                           double v) noexcept {
    const auto [su, cu] = sin_cos(u);
    const auto [sv, cv] = sin_cos(v);
    const double r = radius;
    switch (order_code(du, dv)) {
        case 10: return frame_vector(frame, -(r * cv) * su, (r * cv) * cu);
        case 1: return frame_vector(frame, -(r * sv) * cu, -(r * sv) * su, r * cv);
        case 20: return frame_vector(frame, -(r * cv) * cu, -(r * cv) * su);
        case 11: return frame_vector(frame, (r * sv) * su, -(r * sv) * cu);
        case 2: return frame_vector(frame, -(r * cv) * cu, -(r * cv) * su, -(r * sv));
        default: return {};
    }
}

Vector3D torus_derivative(const Frame3D& frame, std::uint32_t du, std::uint32_t dv, double major_radius,
                          double minor_radius, double u, double v) noexcept {
    const auto [su, cu] = sin_cos(u);
    const auto [sv, cv] = sin_cos(v);
    const double r = minor_radius;
    const double k = major_radius + r * cv;
    switch (order_code(du, dv)) {
        case 10: return frame_vector(frame, -k * su, k * cu);
        case 1: return frame_vector(frame, -(r * sv) * cu, -(r * sv) * su, r * cv);
        case 20: return frame_vector(frame, -k * cu, -k * su);
        case 11: return frame_vector(frame, (r * sv) * su, -(r * sv) * cu);
        case 2: return frame_vector(frame, -(r * cv) * cu, -(r * cv) * su, -(r * sv));
        default: return {};
    }
}

}  // namespace tavrilon
