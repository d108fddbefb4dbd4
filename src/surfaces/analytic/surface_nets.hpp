#pragma once
// Exact rational control nets of the analytic surfaces: the plane as a
// bilinear patch, the cylinder, cone, sphere and torus as the revolution of a
// planar meridian net (ρ, h) about their axis, u being the angle about the
// axis and v running along the meridian. Each function checks its ranges
// (NaN → InvalidRange, infinite → Unbounded, empty or longer than a turn →
// InvalidRange; the u range wholly before the v range) and reports a pole that
// is not a finite double, or knots no B-spline accepts, as NotRepresentable.
// The nets are exactly the parts a tensor-product B-spline surface is built
// from: two knot vectors, the poles and the weights.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "bspline/knot_vector.hpp"
#include "curves/analytic/conic_bspline.hpp"
#include "curves/conversion_error.hpp"
#include "values/frame.hpp"
#include "values/point.hpp"

namespace tavrilon {

struct SurfaceNet {
    KnotVector u_basis;
    KnotVector v_basis;
    // Pole rows: one per u pole, each holding v_count() poles; stored row
    // after row.
    std::vector<Point3D> poles;
    // The same shape as the poles; absent for a polynomial net.
    std::optional<std::vector<double>> weights;

    std::size_t u_degree() const noexcept { return u_basis.degree(); }
    std::size_t v_degree() const noexcept { return v_basis.degree(); }
    std::size_t v_count() const noexcept { return v_basis.pole_count(); }
    bool u_periodic() const noexcept { return u_basis.is_periodic(); }
    bool v_periodic() const noexcept { return v_basis.is_periodic(); }
    std::span<const double> u_knots() const { return u_basis.knots(); }
    std::span<const double> v_knots() const { return v_basis.knots(); }
    std::span<const std::uint32_t> u_multiplicities() const { return u_basis.multiplicities(); }
    std::span<const std::uint32_t> v_multiplicities() const { return v_basis.multiplicities(); }

    const Point3D& pole(std::size_t i, std::size_t j) const noexcept { return poles[i * v_count() + j]; }
    double weight(std::size_t i, std::size_t j) const noexcept { return weights ? (*weights)[i * v_count() + j] : 1.0; }
};

using SurfaceNetResult = std::expected<SurfaceNet, BSplineConversionError>;

// The straight meridian from p0 to p1 over [t0, t1], degree 1, no weights.
PlaneNet segment(Point2D p0, Point2D p1, double t0, double t1);

// The meridian net (ρ, h) revolved about the frame's z axis over [ua, ub]; a
// full turn makes u periodic.
SurfaceNetResult revolve(const Frame3D& frame, PlaneNet meridian, double ua, double ub);

SurfaceNetResult plane_patch_net(const Frame3D& frame, double ua, double ub, double va, double vb);
SurfaceNetResult cylinder_patch_net(const Frame3D& frame, double radius, double ua, double ub, double va, double vb);
SurfaceNetResult cone_patch_net(const Frame3D& frame, double semi_angle, double ref_radius, double ua, double ub,
                                double va, double vb);
SurfaceNetResult sphere_patch_net(const Frame3D& frame, double radius, double ua, double ub, double va, double vb);
SurfaceNetResult torus_patch_net(const Frame3D& frame, double major_radius, double minor_radius, double ua, double ub,
                                 double va, double vb);

// The whole sphere (u periodic over [0, 2π], v over [−π/2, π/2]) and the whole
// torus (periodic in both over [0, 2π]); NotRepresentable only when a pole
// overflows. Both allocate exactly four blocks: the two flat knot sequences,
// the poles and the weights.
SurfaceNetResult sphere_net(const Frame3D& frame, double radius);
SurfaceNetResult torus_net(const Frame3D& frame, double major_radius, double minor_radius);

}  // namespace tavrilon
