#include "surfaces/bspline/surface_refine.hpp"

#include <cmath>
#include <limits>

#include "bspline/periodic_wrap.hpp"
#include "surfaces/bspline/surface_derivatives.hpp"

namespace tavrilon {

namespace {

constexpr std::uint32_t NEWTON_ITERATIONS = 100;
constexpr double NEWTON_TOLERANCE = 1e-14;
constexpr double SPEED_RATIO = 0x1p8;

bool ordered(const std::optional<Bounds1D>& b) noexcept { return !b || b->lo <= b->hi; }

// Into the half-open period [lo, hi) of a periodic direction.
double wrapped(double x, const KnotVector& kv) noexcept {
    const std::span<const double> flat = kv.flat();
    return periodic_reduce(flat.front(), flat.back() - flat.front(), x);
}

// The power of two v is measured in so that the surface moves at about the
// same speed along both parameters at (u, v), or 1 when their speeds lie
// within SPEED_RATIO of each other (or either is not a positive number). The
// speeds are taken in the middle of the domain where it is bounded: a start
// beside a pole, where one speed vanishes, says nothing of the rest.
// Newton's Hessian shift is a share of its largest eigenvalue: beside a
// parameter moving the point many binades faster (an angle beside a length
// on a large surface) it swamps the slower one, whose steps then stall.
template <std::size_t N>
double v_measure(const SurfaceGrid& grid, double u, double v) {
    const SurfaceDerivatives d = surface_derivatives_sized<N, 1>(grid, u, v);
    const double su = magnitude(d.su);
    const double sv = magnitude(d.sv);
    if (!(su > 0.0 && sv > 0.0 && su < INFINITY && sv < INFINITY)) return 1.0;
    if (sv <= SPEED_RATIO * su && su <= SPEED_RATIO * sv) return 1.0;
    return std::ldexp(1.0, std::ilogb(sv) - std::ilogb(su));
}

template <std::size_t N>
Point2D refine_sized(const SurfaceGrid& grid, Point3D point, const Bounds2D& domain, double u, double v) {
    constexpr double below = -std::numeric_limits<double>::infinity();
    const double c = domain.x && domain.y
                         ? v_measure<N>(grid, 0.5 * (domain.x->lo + domain.x->hi), 0.5 * (domain.y->lo + domain.y->hi))
                         : v_measure<N>(grid, u, v);
    // y = c·v: exact, c being a power of two.
    const auto objective = [&](double x, double y) {
        if (domain.x && x >= domain.x->hi) x = std::nextafter(x, below);
        y /= c;
        if (domain.y && y >= domain.y->hi) y = std::nextafter(y, below);
        const SurfaceDerivatives d = surface_derivatives_sized<N, 2>(grid, x, y);
        const Vector3D r{d.point.x - point.x, d.point.y - point.y, d.point.z - point.z};
        const double uv = (dot(d.su, d.sv) + dot(r, d.suv)) / c;
        return Jet2D{0.5 * ((r.x * r.x + r.y * r.y) + r.z * r.z),
                     dot(r, d.su),
                     dot(r, d.sv) / c,
                     dot(d.su, d.su) + dot(r, d.suu),
                     uv,
                     uv,
                     (dot(d.sv, d.sv) + dot(r, d.svv)) / (c * c)};
    };
    Bounds2D measured = domain;
    if (measured.y) measured.y = Bounds1D{measured.y->lo * c, measured.y->hi * c};
    Point2D out = newton_min_2d(objective, Point2D{u, v * c}, measured, NEWTON_ITERATIONS, NEWTON_TOLERANCE);
    out.y /= c;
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
