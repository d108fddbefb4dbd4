/*
 * Evaluates a B-spline surface and its partial derivatives as a tensor product: each direction
 * yields rows of basis values and derivatives, and one pass over the influencing poles combines
 * them, followed by the quotient rule when there are weights. Two open directions of degree 1 to 3
 * in the small-buffer size have their degrees turned into constants, first u and then v. Other
 * surfaces read basis windows with run-time degrees. Both routes meet in derivatives_from_rows and
 * differ in the rows and index functions they pass to it.
 */
#include "surfaces/bspline/surface_derivatives.hpp"

#include <array>
#include <type_traits>
#include <utility>

#include "bspline/basis.hpp"
#include "bspline/degree_loop.hpp"
#include "bspline/rational_jet.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

using Sum4 = std::array<double, 4>;
using basis::count_plus;
using basis::repeat;

// The weight component is scaled along with the coordinates, so the quotient rule later finds the
// derivatives of the weight in slot 3.
inline void add_scaled(Sum4& to, double f, const Sum4& from) noexcept {
    for (std::size_t c = 0; c < 4; ++c) to[c] += f * from[c];
}

inline Vector3D xyz(const Sum4& h) noexcept { return {h[0], h[1], h[2]}; }

// The one pass over the (p + 1) x (q + 1) poles and the quotient rule, from
// the basis rows a (along u) and b (along v); row(i) and col(j) give the pole
// indices. The degrees are std::size_t or std::integral_constant: with
// constants every loop is written out, with the same operations in the same
// order, so both give the same bits.
template <unsigned Order, class DegreeU, class DegreeV, class Rows, class Row, class Col>
TAVRILON_FORCE_INLINE SurfaceDerivatives derivatives_from_rows(const SurfaceGrid& grid, DegreeU p, DegreeV q,
                                                               const Rows& a, const Rows& b, Row row,
                                                               Col col) noexcept {
    // The branches below test for order 2 alone, so another order would quietly run as order 1.
    static_assert(Order == 1 || Order == 2);
    const std::size_t stride = grid.v.pole_count();
    const bool rational = grid.rational();
    // Homogeneous sums (w·x, w·y, w·z, w). At order 1 the last three stay zero.
    Sum4 h{};
    Sum4 hu{};
    Sum4 hv{};
    Sum4 huu{};
    Sum4 huv{};
    Sum4 hvv{};
    repeat(count_plus<1>(p), [&](auto i) {
        const std::size_t base = row(i) * stride;
        // Sums along v for this u row, taken with the v values, first and second derivatives. The
        // lines after the inner loop reuse them for several results, so a pole is read once.
        Sum4 r0{};
        Sum4 r1{};
        Sum4 r2{};
        repeat(count_plus<1>(q), [&](auto j) {
            const std::size_t at = base + col(j);
            const Point3D& pole = grid.poles[at];
            double t0 = b[0][j];
            double t1 = b[1][j];
            const double w = rational ? grid.weights[at] : 1.0;
            if (rational) {
                // The weight goes into the basis value before the coordinates do, the same
                // grouping as in surface_point, so t0 also serves as the weight term.
                t0 = t0 * w;
                t1 = t1 * w;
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
                double t2 = b[2][j];
                if (rational) t2 = t2 * w;
                r2[0] += t2 * pole.x;
                r2[1] += t2 * pole.y;
                r2[2] += t2 * pole.z;
                r2[3] += t2;
            }
        });
        // The derivative orders of the two factors add up: a[1] with r0 feeds S_u, a[1] with r1
        // feeds S_uv.
        add_scaled(h, a[0][i], r0);
        add_scaled(hu, a[1][i], r0);
        add_scaled(hv, a[0][i], r1);
        if constexpr (Order == 2) {
            add_scaled(huu, a[2][i], r0);
            add_scaled(huv, a[1][i], r1);
            add_scaled(hvv, a[0][i], r2);
        }
    });

    SurfaceDerivatives d{{h[0], h[1], h[2]}, xyz(hu), xyz(hv), xyz(huu), xyz(huv), xyz(hvv)};
    if (!rational) return d;
    const double wu1 = hu[3];
    const double wv1 = hv[3];
    // The weight sum must not be zero here. With H_u = 6, w_u = 1, S = 2 and w = 2 the quotient
    // rule gives S_u = (6 - 1·2) / 2 = 2.
    const double r = 1.0 / h[3];
    const Vector3D c = xyz(h) * r;
    d.point = {c.x, c.y, c.z};
    d.su = rational_jet::first(xyz(hu), wu1, c, r);
    d.sv = rational_jet::first(xyz(hv), wv1, c, r);
    // su and sv must be finished first, because the second derivatives take them as input. At
    // order 1 the second sums are zero but wu1 and wv1 need not be, so these three can come out
    // nonzero without meaning anything.
    d.suu = rational_jet::second(xyz(huu), wu1, d.su, huu[3], c, r);
    d.suv = rational_jet::mixed(xyz(huv), wu1, d.sv, wv1, d.su, huv[3], c, r);
    d.svv = rational_jet::second(xyz(hvv), wv1, d.sv, hvv[3], c, r);
    return d;
}

// The basis rows of an open direction of degree P at u (the window's rows,
// with the degree a constant); returns the first pole index.
template <std::size_t P, unsigned Order>
TAVRILON_FORCE_INLINE std::size_t fixed_rows(const KnotVector& k, double u, BasisRows<SMALL_BASIS>& rows) {
    KnotDifferences<SMALL_BASIS> left;
    KnotDifferences<SMALL_BASIS> right;
    const std::size_t first = k.span_knots<SMALL_BASIS>(u, left, right);
    // P must equal the degree of k: the first pole index comes from k itself, while the rows are
    // built for P.
    basis::window_rows<SMALL_BASIS>(std::integral_constant<std::size_t, P>{}, Order, left, right, rows);
    return first;
}

// Both directions open with constant degrees P and Q: consecutive poles and
// loops written out.
template <unsigned Order, std::size_t P, std::size_t Q>
SurfaceDerivatives fixed_derivatives(const SurfaceGrid& grid, double u, double v) {
    BasisRows<SMALL_BASIS> a;
    BasisRows<SMALL_BASIS> b;
    const std::size_t fu = fixed_rows<P, Order>(grid.u, u, a);
    const std::size_t fv = fixed_rows<Q, Order>(grid.v, v, b);
    // Open directions need no wrapping: with P = 2 and fu = 4 the u indices are 4, 5 and 6.
    return derivatives_from_rows<Order>(
        grid, std::integral_constant<std::size_t, P>{}, std::integral_constant<std::size_t, Q>{}, a, b,
        [fu](std::size_t i) { return fu + i; }, [fv](std::size_t j) { return fv + j; });
}

template <unsigned Order, std::size_t P>
SurfaceDerivatives fixed_derivatives_v(const SurfaceGrid& grid, double u, double v) {
    return basis::with_degree<3>(grid.v.degree(), [&](auto degree) TAVRILON_LAMBDA_INLINE -> SurfaceDerivatives {
        constexpr std::size_t Q = basis::fixed_count<decltype(degree)>;
        if constexpr (Q == 0) {
            std::unreachable();  // the caller sends degrees 1 .. 3 only
        } else {
            return fixed_derivatives<Order, P, Q>(grid, u, v);
        }
    });
}

}  // namespace

// N must be larger than both degrees, since a direction of degree 7 already has 8 basis values.
template <std::size_t N, unsigned Order>
SurfaceDerivatives surface_derivatives_sized(const SurfaceGrid& grid, double u, double v) {
    const std::size_t p = grid.u.degree();
    const std::size_t q = grid.v.degree();
    // The common low degrees of open sheets take the written-out pass.
    if constexpr (N == SMALL_BASIS) {
        if (!grid.u.is_periodic() && !grid.v.is_periodic() && p <= 3 && q <= 3) {
            return basis::with_degree<3>(p, [&](auto degree) TAVRILON_LAMBDA_INLINE -> SurfaceDerivatives {
                constexpr std::size_t P = basis::fixed_count<decltype(degree)>;
                if constexpr (P == 0) {
                    std::unreachable();  // p is 1 .. 3 here
                } else {
                    return fixed_derivatives_v<Order, P>(grid, u, v);
                }
            });
        }
    }
    // The window maps its own pole indices, which a periodic direction needs because it stores a
    // single period of poles.
    const Window<N> wu = grid.u.window<N>(Order, u);
    const Window<N> wv = grid.v.window<N>(Order, v);
    return derivatives_from_rows<Order>(
        grid, p, q, wu.values, wv.values, [&wu](std::size_t i) { return wu.pole(i); },
        [&wv](std::size_t j) { return wv.pole(j); });
}

// The template body is visible in this source file alone, so a size and order pair missing from
// this list would fail at link time for callers elsewhere.
template SurfaceDerivatives surface_derivatives_sized<SMALL_BASIS, 1>(const SurfaceGrid&, double, double);
template SurfaceDerivatives surface_derivatives_sized<SMALL_BASIS, 2>(const SurfaceGrid&, double, double);
template SurfaceDerivatives surface_derivatives_sized<LARGE_BASIS, 1>(const SurfaceGrid&, double, double);
template SurfaceDerivatives surface_derivatives_sized<LARGE_BASIS, 2>(const SurfaceGrid&, double, double);

}  // namespace tavrilon
