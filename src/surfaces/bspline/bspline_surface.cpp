/*
 * Turns nested pole and weight grids into flat storage and answers evaluation, projection and
 * comparison queries on the result. Point and derivative queries pass a grid view of the stored
 * knots, poles and weights to the numeric routines. Projection, containment and extrema also need
 * the patch tree, which is derived from that same grid and kept with the surface, so the poles
 * must stay unchanged once it exists.
 */
#include "surfaces/bspline/bspline_surface.hpp"

#include <string>

#include "surfaces/bspline/surface_point.hpp"
#include "surfaces/bspline/surface_projection.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {

std::expected<BSplineSurface, BSplineConstructionError> BSplineSurface::make(
    std::size_t u_degree, std::size_t v_degree, std::vector<std::vector<Point3D>> poles,
    std::optional<std::vector<std::vector<double>>> weights, std::vector<double> u_knots,
    std::vector<std::uint32_t> u_multiplicities, std::vector<double> v_knots,
    std::vector<std::uint32_t> v_multiplicities, bool u_periodic, bool v_periodic) {
    using E = BSplineConstructionError;
    // The order of the two tests matters: front() may only be called once the outer vector is
    // known to hold a row.
    if (poles.empty() || poles.front().empty()) return std::unexpected(E::PoleCountMismatch);
    const std::size_t rows = poles.size();
    const std::size_t cols = poles.front().size();
    for (const auto& row : poles) {
        if (row.size() != cols) return std::unexpected(E::PoleCountMismatch);
    }
    if (weights) {
        if (weights->size() != rows) return std::unexpected(E::WeightCountMismatch);
        for (const auto& row : *weights) {
            if (row.size() != cols) return std::unexpected(E::WeightCountMismatch);
        }
        for (const auto& row : *weights) {
            for (double w : row) {
                // Zero and negative weights are refused, but NaN passes because every ordered
                // comparison with it is false. Writing the test as !(w > 0.0) would reject NaN and
                // change which input is accepted.
                if (0.0 >= w) return std::unexpected(E::NonPositiveWeight);
            }
        }
    }
    // The row count must fit the u knots and the column count the v knots; swapping them would go
    // unnoticed on square grids only.
    auto u_basis = KnotVector::make(u_degree, std::move(u_knots), std::move(u_multiplicities), u_periodic, rows);
    if (!u_basis) return std::unexpected(u_basis.error());
    auto v_basis = KnotVector::make(v_degree, std::move(v_knots), std::move(v_multiplicities), v_periodic, cols);
    if (!v_basis) return std::unexpected(v_basis.error());

    std::vector<Point3D> flat_poles;
    flat_poles.reserve(rows * cols);
    // Appending whole rows puts pole (i, j) at index i * cols + j. In a grid of 3 rows and 4
    // columns, pole (1, 2) lands at index 6. The weights below are laid out the same way, so one
    // index serves both.
    for (const auto& row : poles) flat_poles.insert(flat_poles.end(), row.begin(), row.end());
    std::optional<std::vector<double>> flat_weights;
    if (weights) {
        flat_weights.emplace();
        flat_weights->reserve(rows * cols);
        for (const auto& row : *weights) flat_weights->insert(flat_weights->end(), row.begin(), row.end());
    }
    return BSplineSurface(std::move(*u_basis), std::move(*v_basis), std::move(flat_poles), std::move(flat_weights));
}

std::expected<BSplineSurface, BSplineConstructionError> BSplineSurface::make(
    std::size_t u_degree, std::size_t v_degree, std::vector<std::vector<Point3D>> poles, std::vector<double> u_knots,
    std::vector<std::uint32_t> u_multiplicities, std::vector<double> v_knots,
    std::vector<std::uint32_t> v_multiplicities, bool u_periodic, bool v_periodic) {
    // std::nullopt selects the overload with optional weights, which leaves the surface without a
    // weight grid.
    return make(u_degree, v_degree, std::move(poles), std::nullopt, std::move(u_knots), std::move(u_multiplicities),
                std::move(v_knots), std::move(v_multiplicities), u_periodic, v_periodic);
}

BSplineSurface BSplineSurface::from_parts(KnotVector u_basis, KnotVector v_basis, std::vector<Point3D> poles,
                                          std::optional<std::vector<double>> weights) {
    // The counts are read from the knot vectors before these are moved from. Unlike make, which
    // returns an error for bad input, a mismatch here counts as an internal error and throws.
    const std::size_t count = u_basis.pole_count() * v_basis.pole_count();
    if (poles.size() != count || (weights && weights->size() != count)) {
        throw InternalFailure("BSplineSurface::from_parts: pole or weight count does not match the knots");
    }
    return BSplineSurface(std::move(u_basis), std::move(v_basis), std::move(poles), std::move(weights));
}

Point3D BSplineSurface::eval_point(double u, double v) const noexcept { return surface_point(grid(), u, v); }

std::vector<Point3D> BSplineSurface::eval_points(std::span<const SurfaceParameters> uvs) const {
    std::vector<Point3D> out;
    out.reserve(uvs.size());
    // One view serves the whole batch, since it does not depend on the parameters.
    const SurfaceGrid g = grid();
    for (const auto& [u, v] : uvs) out.push_back(surface_point(g, u, v));
    return out;
}

SurfaceD1 BSplineSurface::eval_d1(double u, double v) const noexcept {
    const SurfaceDerivatives d = surface_derivatives<1>(grid(), u, v);
    // Adding 0.0 turns a coordinate of -0.0 into +0.0 and leaves other numeric values as they are;
    // the partials are passed on without this step.
    return {Point3D{0.0 + d.point.x, 0.0 + d.point.y, 0.0 + d.point.z}, d.su, d.sv};
}

SurfaceDerivatives BSplineSurface::derivatives(double u, double v, unsigned order) const {
    // The order is a template argument of surface_derivatives, so the runtime value has to be
    // mapped to one of the two instantiations.
    if (order == 1) return surface_derivatives<1>(grid(), u, v);
    if (order == 2) return surface_derivatives<2>(grid(), u, v);
    throw InternalFailure("derivatives: order " + std::to_string(order) + " is not 1 or 2");
}

Vector3D BSplineSurface::eval_derivative(double u, double v, std::uint32_t du, std::uint32_t dv) const {
    check_derivative_order(du, dv);
    // First-order requests take the cheaper order-1 evaluation, which computes no second partials.
    if (du + dv == 1) {
        const SurfaceDerivatives d = surface_derivatives<1>(grid(), u, v);
        return du == 1 ? d.su : d.sv;
    }
    const SurfaceDerivatives d = surface_derivatives<2>(grid(), u, v);
    // The total order is 2 from here on, so du alone decides: 2 gives suu, 1 gives suv and 0 gives
    // svv.
    if (du == 2) return d.suu;
    return du == 1 ? d.suv : d.svv;
}

BSplineSurface BSplineSurface::transformed(const Transform& transform) const {
    std::vector<Point3D> poles;
    poles.reserve(poles_.size());
    for (const Point3D& q : poles_) poles.push_back(transform.apply_point(q));
    // The constructor takes rvalues, hence the explicit copies of knots and weights. The patch
    // tree is deliberately not handed over: it was built from the old poles, so the new surface
    // builds its own when needed.
    return BSplineSurface(KnotVector(u_basis_), KnotVector(v_basis_), std::move(poles),
                          std::optional<std::vector<double>>(weights_));
}

const PatchTree& BSplineSurface::patch_tree() const {
    // The returned reference points into this surface and must not outlive it.
    return patch_tree_.get_or_init([this] { return build_patch_tree(grid()); });
}

void BSplineSurface::write_patch_net(const PatchTree& tree, std::size_t k, std::span<double> scratch,
                                     std::span<double> net) const {
    // The qualification is required: inside the class the plain name finds this member, which
    // hides the free function of the same name.
    tavrilon::write_patch_net(grid(), tree, k, scratch, net);
}

SurfaceProjection BSplineSurface::project_point(Point3D point, const Tolerance& tol) const {
    return project_onto_surface(grid(), patch_tree(), point, tol);
}

std::vector<SurfaceProjection> BSplineSurface::project_points(std::span<const Point3D> points,
                                                              const Tolerance& tol) const {
    std::vector<SurfaceProjection> out;
    out.reserve(points.size());
    // The first point builds the patch tree if it is still missing, and the later ones reuse it.
    // An empty span builds nothing.
    for (const Point3D& q : points) out.push_back(project_point(q, tol));
    return out;
}

bool BSplineSurface::contains(Point3D point, const Tolerance& tol) const {
    // The bound is inclusive, and a NaN distance gives false. Each call costs a full projection.
    return tol.confusion >= project_point(point, tol).distance;
}

std::vector<SurfaceProjection> BSplineSurface::extrema(Point3D point, const Tolerance& tol) const {
    return surface_extrema(grid(), patch_tree(), point, tol);
}

bool operator==(const BSplineSurface& a, const BSplineSurface& b) noexcept {
    // Comparing the pole counts first keeps the index into b's poles in range below.
    if (!(a.u_basis_ == b.u_basis_) || !(a.v_basis_ == b.v_basis_) || a.poles_.size() != b.poles_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.poles_.size(); ++i) {
        if (!(a.poles_[i] == b.poles_[i])) return false;
    }
    // A surface with weights differs from one without, even if all its weights are 1. The weight
    // loop needs no size test of its own, because construction ties the weight count to the pole
    // count. A NaN weight makes a surface unequal even to itself.
    if (a.weights_.has_value() != b.weights_.has_value()) return false;
    if (!a.weights_) return true;
    for (std::size_t i = 0; i < a.weights_->size(); ++i) {
        if (!((*a.weights_)[i] == (*b.weights_)[i])) return false;
    }
    return true;
}

}  // namespace tavrilon
