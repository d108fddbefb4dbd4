#pragma once
// BSplineSurface: a tensor-product B-spline surface, rational or not, open
// (clamped or unclamped) or periodic in each direction independently. The
// poles are a row-major grid with the u index outer; a periodic direction
// stores the poles of one period. Evaluation clamps parameters to the domain
// of an open direction and wraps them into the period of a periodic one.
//
// The patch tree used by projection and extrema is built on first need and
// kept; a copy carries it only when it is already built.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "bspline/bspline_errors.hpp"
#include "bspline/knot_vector.hpp"
#include "math/lazy.hpp"
#include "math/newton_min_2d.hpp"
#include "surfaces/bspline/patch_tree.hpp"
#include "surfaces/bspline/surface_derivatives.hpp"
#include "surfaces/bspline/surface_grid.hpp"
#include "surfaces/surface_d1.hpp"
#include "surfaces/surface_support.hpp"
#include "values/domain.hpp"
#include "values/point.hpp"
#include "values/projection.hpp"
#include "values/tolerance.hpp"
#include "values/transform.hpp"
#include "values/vector.hpp"

namespace tavrilon {

class BSplineSurface {
public:
    // Validated construction. The grid is checked first (no row, an empty
    // first row, rows of different lengths), then the weights (row count, every
    // row length, then 0 >= w in row order), then the u knots against the row
    // count and the v knots against the row length. Non-finite poles and
    // weights are accepted. A weight grid, even of ones, makes the surface
    // rational.
    static std::expected<BSplineSurface, BSplineConstructionError> make(
        std::size_t u_degree, std::size_t v_degree, std::vector<std::vector<Point3D>> poles,
        std::vector<double> u_knots, std::vector<std::uint32_t> u_multiplicities, std::vector<double> v_knots,
        std::vector<std::uint32_t> v_multiplicities, bool u_periodic, bool v_periodic);
    static std::expected<BSplineSurface, BSplineConstructionError> make(
        std::size_t u_degree, std::size_t v_degree, std::vector<std::vector<Point3D>> poles,
        std::optional<std::vector<std::vector<double>>> weights, std::vector<double> u_knots,
        std::vector<std::uint32_t> u_multiplicities, std::vector<double> v_knots,
        std::vector<std::uint32_t> v_multiplicities, bool u_periodic, bool v_periodic);
    static std::expected<BSplineSurface, BSplineConstructionError> make(
        std::size_t u_degree, std::size_t v_degree, std::vector<std::vector<Point3D>> poles,
        std::vector<std::vector<double>> weights, std::vector<double> u_knots,
        std::vector<std::uint32_t> u_multiplicities, std::vector<double> v_knots,
        std::vector<std::uint32_t> v_multiplicities, bool u_periodic, bool v_periodic) {
        return make(u_degree, v_degree, std::move(poles),
                    std::optional<std::vector<std::vector<double>>>(std::move(weights)), std::move(u_knots),
                    std::move(u_multiplicities), std::move(v_knots), std::move(v_multiplicities), u_periodic,
                    v_periodic);
    }
    // Takes over knot vectors and row-major poles (and weights) that agree with
    // them; a count mismatch throws InternalFailure.
    static BSplineSurface from_parts(KnotVector u_basis, KnotVector v_basis, std::vector<Point3D> poles,
                                     std::optional<std::vector<double>> weights);

    const KnotVector& u_knot_vector() const noexcept { return u_basis_; }
    const KnotVector& v_knot_vector() const noexcept { return v_basis_; }
    std::span<const Point3D> poles() const noexcept { return poles_; }
    const std::optional<std::vector<double>>& weights() const noexcept { return weights_; }
    std::size_t u_degree() const noexcept { return u_basis_.degree(); }
    std::size_t v_degree() const noexcept { return v_basis_.degree(); }
    std::size_t u_pole_count() const noexcept { return u_basis_.pole_count(); }
    std::size_t v_pole_count() const noexcept { return v_basis_.pole_count(); }
    bool is_u_periodic() const noexcept { return u_basis_.is_periodic(); }
    bool is_v_periodic() const noexcept { return v_basis_.is_periodic(); }
    bool is_rational() const noexcept { return weights_.has_value(); }
    // Distinct knots and multiplicities of each direction.
    std::span<const double> u_knots() const { return u_basis_.knots(); }
    std::span<const double> v_knots() const { return v_basis_.knots(); }
    std::span<const std::uint32_t> u_multiplicities() const { return u_basis_.multiplicities(); }
    std::span<const std::uint32_t> v_multiplicities() const { return v_basis_.multiplicities(); }
    // (first, last) of each direction's domain; the period of a periodic one.
    Domain u_bounds() const noexcept { return u_basis_.domain(); }
    Domain v_bounds() const noexcept { return v_basis_.domain(); }
    std::optional<double> u_period() const noexcept { return u_basis_.period(); }
    std::optional<double> v_period() const noexcept { return v_basis_.period(); }
    // The view the numeric routines read.
    SurfaceGrid grid() const noexcept {
        return {u_basis_, v_basis_, poles_, weights_ ? std::span<const double>(*weights_) : std::span<const double>()};
    }

    Point3D eval_point(double u, double v) const noexcept;
    std::vector<Point3D> eval_points(std::span<const SurfaceParameters> uvs) const;
    // The point (each coordinate 0.0 + the component) and both first partials.
    SurfaceD1 eval_d1(double u, double v) const noexcept;
    // The partial derivative of order (du, dv), 1 <= du + dv <= 2; other orders
    // throw InternalFailure.
    Vector3D eval_derivative(double u, double v, std::uint32_t du, std::uint32_t dv) const;
    // All partials up to total order `order` (1 or 2; other orders throw).
    SurfaceDerivatives derivatives(double u, double v, unsigned order) const;

    // Every pole mapped by `transform`; weights and knots kept.
    BSplineSurface transformed(const Transform& transform) const;

    // The patch tree, built on first access; and its box tree.
    const PatchTree& patch_tree() const;
    const BoxTree& patch_boxes() const { return patch_tree().box_tree; }
    // Writes the Bezier net of patch k of `tree` (this surface's tree) into the
    // start of `net`; `scratch` is overwritten. Both hold at least one net.
    void write_patch_net(const PatchTree& tree, std::size_t k, std::span<double> scratch, std::span<double> net) const;

    // A nearest surface point: its parameters and distance (0 when within
    // tol.confusion). Builds the patch tree on first use.
    SurfaceProjection project_point(Point3D point, const Tolerance& tol) const;
    std::vector<SurfaceProjection> project_points(std::span<const Point3D> points, const Tolerance& tol) const;
    bool contains(Point3D point, const Tolerance& tol) const;
    // Local minima of the distance to `point`: the closest point first, then
    // the others by ascending distance; never empty.
    std::vector<SurfaceProjection> extrema(Point3D point, const Tolerance& tol) const;

    // Equal knot vectors, poles and weights; patch trees are not compared.
    friend bool operator==(const BSplineSurface& a, const BSplineSurface& b) noexcept;

private:
    // Takes rvalues, so that each part is moved once, straight into place.
    BSplineSurface(KnotVector&& u_basis, KnotVector&& v_basis, std::vector<Point3D>&& poles,
                   std::optional<std::vector<double>>&& weights)
        : u_basis_(std::move(u_basis)),
          v_basis_(std::move(v_basis)),
          poles_(std::move(poles)),
          weights_(std::move(weights)) {}

    KnotVector u_basis_;
    KnotVector v_basis_;
    std::vector<Point3D> poles_;
    std::optional<std::vector<double>> weights_;
    Lazy<PatchTree> patch_tree_;
};

}  // namespace tavrilon
