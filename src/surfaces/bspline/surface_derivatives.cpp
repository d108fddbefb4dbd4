#include "surfaces/bspline/surface_derivatives.hpp"

#include <array>

#include "bspline/basis.hpp"
#include "bspline/rational_jet.hpp"

namespace tavrilon {

namespace {

using Sum4 = std::array<double, 4>;

inline void add_scaled(Sum4& to, double f, const Sum4& from) noexcept {
    for (std::size_t c = 0; c < 4; ++c) to[c] += f * from[c];
}

inline Vector3D xyz(const Sum4& h) noexcept { return {h[0], h[1], h[2]}; }

}  // namespace

template <std::size_t N, unsigned Order>
SurfaceDerivatives surface_derivatives_sized(const SurfaceGrid& grid, double u, double v) {
    static_assert(Order == 1 || Order == 2);
    const Window<N> wu = grid.u.window<N>(Order, u);
    const Window<N> wv = grid.v.window<N>(Order, v);
    const std::size_t p = grid.u.degree();
    const std::size_t q = grid.v.degree();
    const std::size_t stride = grid.v.pole_count();
    const bool rational = grid.rational();
    const auto& a0 = wu.values[0];
    const auto& a1 = wu.values[1];
    const auto& a2 = wu.values[2];
    const auto& b0 = wv.values[0];
    const auto& b1 = wv.values[1];
    const auto& b2 = wv.values[2];

    Sum4 h{};
    Sum4 hu{};
    Sum4 hv{};
    Sum4 huu{};
    Sum4 huv{};
    Sum4 hvv{};
    for (std::size_t i = 0; i <= p; ++i) {
        const std::size_t base = wu.pole(i) * stride;
        Sum4 r0{};
        Sum4 r1{};
        Sum4 r2{};
        for (std::size_t j = 0; j <= q; ++j) {
            const std::size_t at = base + wv.pole(j);
            const Point3D& pole = grid.poles[at];
            double t0 = b0[j];
            double t1 = b1[j];
            double t2 = b2[j];
            if (rational) {
                const double w = grid.weights[at];
                t0 = t0 * w;
                t1 = t1 * w;
                t2 = t2 * w;
            }
            r0[0] += t0 * pole.x;
            r0[1] += t0 * pole.y;
            r0[2] += t0 * pole.z;
            r0[3] += t0;
            r1[0] += t1 * pole.x;
            r1[1] += t1 * pole.y;
            r1[2] += t1 * pole.z;
            r1[3] += t1;
            if constexpr (Order == 2) {
                r2[0] += t2 * pole.x;
                r2[1] += t2 * pole.y;
                r2[2] += t2 * pole.z;
                r2[3] += t2;
            }
        }
        add_scaled(h, a0[i], r0);
        add_scaled(hu, a1[i], r0);
        add_scaled(hv, a0[i], r1);
        if constexpr (Order == 2) {
            add_scaled(huu, a2[i], r0);
            add_scaled(huv, a1[i], r1);
            add_scaled(hvv, a0[i], r2);
        }
    }

    SurfaceDerivatives d{xyz(h), xyz(hu), xyz(hv), xyz(huu), xyz(huv), xyz(hvv)};
    if (!rational) return d;
    const double wu1 = hu[3];
    const double wv1 = hv[3];
    const double r = 1.0 / h[3];
    d.s = d.s * r;
    d.su = rational_jet::first(xyz(hu), wu1, d.s, r);
    d.sv = rational_jet::first(xyz(hv), wv1, d.s, r);
    d.suu = rational_jet::second(xyz(huu), wu1, d.su, huu[3], d.s, r);
    d.suv = rational_jet::mixed(xyz(huv), wu1, d.sv, wv1, d.su, huv[3], d.s, r);
    d.svv = rational_jet::second(xyz(hvv), wv1, d.sv, hvv[3], d.s, r);
    return d;
}

template SurfaceDerivatives surface_derivatives_sized<SMALL_BASIS, 1>(const SurfaceGrid&, double, double);
template SurfaceDerivatives surface_derivatives_sized<SMALL_BASIS, 2>(const SurfaceGrid&, double, double);
template SurfaceDerivatives surface_derivatives_sized<LARGE_BASIS, 1>(const SurfaceGrid&, double, double);
template SurfaceDerivatives surface_derivatives_sized<LARGE_BASIS, 2>(const SurfaceGrid&, double, double);

}  // namespace tavrilon
