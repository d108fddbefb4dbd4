/*
 * Turns analytic surfaces into B-spline surfaces in two steps. Each overload reads the frame and
 * dimensions out of its surface and has a net builder compute knots, poles and weights;
 * surface_or_error then either forwards the builder's error or moves the net into a
 * BSplineSurface. Ranges are passed on as given, so range errors come from the builders.
 */
#include "surfaces/surface_conversion.hpp"

#include <utility>

namespace tavrilon {

namespace {

// A conversion failure passed on, a net taken over.
SurfaceConversion surface_or_error(SurfaceNetResult&& net) {
    // The error has to be tested first, since dereferencing an expected that holds no net is
    // undefined.
    if (!net) return std::unexpected(net.error());
    return surface_of(std::move(*net));
}

}  // namespace

// The net's members are moved out, so the caller must not read it afterwards, and its parts must
// already fit together.
BSplineSurface surface_of(SurfaceNet&& net) {
    return BSplineSurface::from_parts(std::move(net.u_basis), std::move(net.v_basis), std::move(net.poles),
                                      std::move(net.weights));
}

SurfaceConversion to_bspline_patch(const Plane& plane, double ua, double ub, double va, double vb) {
    return surface_or_error(plane_patch_net(plane.frame(), ua, ub, va, vb));
}

SurfaceConversion to_bspline_patch(const Cylinder& cylinder, double ua, double ub, double va, double vb) {
    return surface_or_error(cylinder_patch_net(cylinder.frame(), cylinder.radius(), ua, ub, va, vb));
}

// The half angle goes before the radius; both are doubles, so a swap would still compile.
SurfaceConversion to_bspline_patch(const Cone& cone, double ua, double ub, double va, double vb) {
    return surface_or_error(cone_patch_net(cone.frame(), cone.semi_angle(), cone.ref_radius(), ua, ub, va, vb));
}

SurfaceConversion to_bspline_patch(const Sphere& sphere, double ua, double ub, double va, double vb) {
    return surface_or_error(sphere_patch_net(sphere.frame(), sphere.radius(), ua, ub, va, vb));
}

SurfaceConversion to_bspline_patch(const Torus& torus, double ua, double ub, double va, double vb) {
    return surface_or_error(torus_patch_net(torus.frame(), torus.major_radius(), torus.minor_radius(), ua, ub, va, vb));
}

// No range can be wrong here, but a huge radius or a far centre can still fail with
// NotRepresentable.
SurfaceConversion to_bspline(const Sphere& sphere) {
    return surface_or_error(sphere_net(sphere.frame(), sphere.radius()));
}

SurfaceConversion to_bspline(const Torus& torus) {
    return surface_or_error(torus_net(torus.frame(), torus.major_radius(), torus.minor_radius()));
}

}  // namespace tavrilon
