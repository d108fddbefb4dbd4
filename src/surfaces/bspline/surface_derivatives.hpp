#pragma once
// Partial derivatives of a B-spline surface up to total order one or two, all
// from one pass over the poles that influence (u, v). Parameters are brought
// into the domain by the basis windows, as point evaluation does. Nothing is
// allocated.

#include "surfaces/bspline/surface_grid.hpp"
#include "values/point.hpp"
#include "values/vector.hpp"

namespace tavrilon {

// The point S, and S_u, S_v, S_uu, S_uv, S_vv, named as in SurfaceD1. With
// order 1 the last three carry no meaning (zero without weights).
struct SurfaceDerivatives {
    Point3D point;
    Vector3D su;
    Vector3D sv;
    Vector3D suu;
    Vector3D suv;
    Vector3D svv;
};

// Order is 1 or 2; N the buffer size, 8 when both degrees are below 8, else 26.
template <std::size_t N, unsigned Order>
SurfaceDerivatives surface_derivatives_sized(const SurfaceGrid& grid, double u, double v);

// The same with the buffer size chosen by the larger degree.
template <unsigned Order>
SurfaceDerivatives surface_derivatives(const SurfaceGrid& grid, double u, double v) {
    if (grid.small_buffers()) return surface_derivatives_sized<SMALL_BASIS, Order>(grid, u, v);
    return surface_derivatives_sized<LARGE_BASIS, Order>(grid, u, v);
}

}  // namespace tavrilon
