#include "surfaces/bspline/surface_refine.hpp"

#include <cmath>
#include <limits>

#include "bspline/periodic_wrap.hpp"
#include "surfaces/bspline/surface_derivatives.hpp"

namespace tavrilon {

namespace {

constexpr std::uint32_t NEWTON_ITERATIONS = 100;
constexpr double NEWTON_TOLERANCE = 1e-14;

bool ordered(const std::optional<Bounds1D>& b) noexcept { return !b || b->lo <= b->hi; }

// Into the half-open period [lo, hi) of a periodic direction.
double wrapped(double x, const KnotVector& kv) noexcept {
    const std::span<const double> flat = kv.flat();
    return periodic_reduce(flat.front(), flat.back() - flat.front(), x);
}

template <std::size_t N>
Point2D refine_sized(const SurfaceGrid& grid, Point3D point, const Bounds2D& domain, double u, double v) {
    constexpr double below = -std::numeric_limits<double>::infinity();
    const auto objective = [&](double x, double y) {
        if (domain.x && x >= domain.x->hi) x = std::nextafter(x, below);
        if (domain.y && y >= domain.y->hi) y = std::nextafter(y, below);
        const SurfaceDerivatives d = surface_derivatives_sized<N, 2>(grid, x, y);
        const Vector3D r{d.point.x - point.x, d.point.y - point.y, d.point.z - point.z};
        const double uv = dot(d.su, d.sv) + dot(r, d.suv);
        return Jet2D{0.5 * ((r.x * r.x + r.y * r.y) + r.z * r.z),
                     dot(r, d.su),
                     dot(r, d.sv),
                     dot(d.su, d.su) + dot(r, d.suu),
                     uv,
                     uv,
                     dot(d.sv, d.sv) + dot(r, d.svv)};
    };
    Point2D out = newton_min_2d(objective, Point2D{u, v}, domain, NEWTON_ITERATIONS, NEWTON_TOLERANCE);
    if (grid.u.is_periodic()) out.x = wrapped(out.x, grid.u);
    if (grid.v.is_periodic()) out.y = wrapped(out.y, grid.v);
    return out;
}

}  // namespace

Point2D refine_surface_projection(const SurfaceGrid& grid, Point3D point, const Bounds2D& domain, double u, double v) {
    if (!ordered(domain.x) || !ordered(domain.y)) return {u, v};
    if (grid.small_buffers()) return refine_sized<SMALL_BASIS>(grid, point, domain, u, v);
    return refine_sized<LARGE_BASIS>(grid, point, domain, u, v);
}

}  // namespace tavrilon
