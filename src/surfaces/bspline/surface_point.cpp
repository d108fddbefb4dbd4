/*
 * Evaluates a surface point by summing the influencing poles along v within each u row and then
 * across the rows, with one division by the weight sum when there are weights. surface_point picks
 * the route: two open directions of degree at most 3 pass through closed_form_v to closed_form,
 * with both degrees as constants and consecutive poles. Everything else goes to general, which
 * uses run-time degrees and wraps periodic indices. combine and combine_fixed are the matching
 * last steps of the two routes and keep the same order of operations, so a change to the
 * arithmetic of one belongs in the other too.
 */
#include "surfaces/bspline/surface_point.hpp"

#include <array>
#include <tuple>
#include <utility>

#include "bspline/basis.hpp"
#include "bspline/degree_loop.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

// Basis values of an open direction of degree D at u into n; returns the
// first pole index.
template <std::size_t D>
inline std::size_t open_basis(std::span<const double> k, double u, double* n) noexcept {
    // s is the knot span holding u, and the poles s - D to s influence it. For D = 2 and knots 0 0
    // 0 1 2 2 2, u = 1.5 lies in span 3, so the first pole is 1.
    const std::size_t s = basis::open_span(k, D, u);
    // j counts from the span and can be negative: at degree 3 the basis triangle reaches back to
    // knot s - 2. Hence the signed arithmetic before the cast back to an index.
    const auto knot = [&](std::ptrdiff_t j) { return k[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s) + j)]; };
    const std::array<double, D + 1> b = basis::fixed_basis<D>(u, knot);
    for (std::size_t i = 0; i <= D; ++i) n[i] = b[i];
    return s - D;
}

// The double sum over (p + 1) x (q + 1) poles; row(i) and col(j) give the pole
// indices. Each sum starts with its first term. With constant degrees the
// loops unroll.
template <class Row, class Col>
inline Point3D combine(const SurfaceGrid& g, std::size_t p, std::size_t q, Row row, Col col, const double* nu,
                       const double* nv) noexcept {
    const std::size_t stride = g.v.pole_count();
    const Point3D* poles = g.poles.data();
    // Without weights there is nothing to divide by, because the basis values add up to one.
    if (g.weights.empty()) {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        for (std::size_t i = 0; i <= p; ++i) {
            const std::size_t base = row(i) * stride;
            const Point3D& q0 = poles[base + col(0)];
            double rx = nv[0] * q0.x;
            double ry = nv[0] * q0.y;
            double rz = nv[0] * q0.z;
            for (std::size_t j = 1; j <= q; ++j) {
                const Point3D& pj = poles[base + col(j)];
                rx += nv[j] * pj.x;
                ry += nv[j] * pj.y;
                rz += nv[j] * pj.z;
            }
            // Assigning the first row instead of adding it to 0.0 keeps a negative zero, which 0.0
            // + -0.0 would turn into a positive one.
            if (i == 0) {
                x = nu[0] * rx;
                y = nu[0] * ry;
                z = nu[0] * rz;
            } else {
                x += nu[i] * rx;
                y += nu[i] * ry;
                z += nu[i] * rz;
            }
        }
        return {x, y, z};
    }
    const double* weights = g.weights.data();
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;
    for (std::size_t i = 0; i <= p; ++i) {
        const std::size_t base = row(i) * stride;
        std::size_t at = base + col(0);
        // c is the weighted basis value. It multiplies the coordinates and is itself the term of
        // the weight sum rw.
        double c = nv[0] * weights[at];
        double rx = c * poles[at].x;
        double ry = c * poles[at].y;
        double rz = c * poles[at].z;
        double rw = c;
        for (std::size_t j = 1; j <= q; ++j) {
            at = base + col(j);
            c = nv[j] * weights[at];
            rx += c * poles[at].x;
            ry += c * poles[at].y;
            rz += c * poles[at].z;
            rw += c;
        }
        if (i == 0) {
            x = nu[0] * rx;
            y = nu[0] * ry;
            z = nu[0] * rz;
            w = nu[0] * rw;
        } else {
            x += nu[i] * rx;
            y += nu[i] * ry;
            z += nu[i] * rz;
            w += nu[i] * rw;
        }
    }
    // The weight sum must not be zero. Sums of (6, 4, 2) with w = 2 give r = 0.5 and the point (3,
    // 2, 1). Multiplying by one reciprocal can differ in the last bit from three divisions, so
    // combine_fixed does the same.
    const double r = 1.0 / w;
    return {x * r, y * r, z * r};
}

// Two lanes side by side, each doing exactly the scalar operations.
using Pair = platform::F64x2;

// open_basis for both directions of equal degree D at once: lane 0 is u,
// lane 1 is v. Returns the first pole index of each.
template <std::size_t D>
inline std::pair<std::size_t, std::size_t> open_basis_pair(std::span<const double> ku, std::span<const double> kv,
                                                           double u, double v, double* nu, double* nv) noexcept {
    // The spans are searched separately, since the two knot vectors are independent. Equal degrees
    // then make the triangle take the same steps in both lanes.
    const std::size_t s = basis::open_span(ku, D, u);
    const std::size_t t = basis::open_span(kv, D, v);
    const auto knot = [&](std::ptrdiff_t j) {
        return Pair{ku[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s) + j)],
                    kv[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(t) + j)]};
    };
    const std::array<Pair, D + 1> n = basis::fixed_basis<D>(Pair{u, v}, knot);
    for (std::size_t i = 0; i <= D; ++i) {
        nu[i] = n[i][0];
        nv[i] = n[i][1];
    }
    return {s - D, t - D};
}

// combine for constant degrees P and Q and consecutive pole indices from
// (fu, fv), with the x and y sums (and z and the weight sum) side by side:
// the same products and sums in the same order.
template <std::size_t P, std::size_t Q>
inline Point3D combine_fixed(const SurfaceGrid& g, std::size_t fu, std::size_t fv, const double* nu,
                             const double* nv) noexcept {
    const std::size_t stride = g.v.pole_count();
    // Points at the first influencing pole, so the loops below index from zero. With stride 5, fu
    // = 1 and fv = 2 this is pole 7, and the next u row starts at pole 12. This holds for open
    // directions, where no index wraps.
    const Point3D* poles = g.poles.data() + fu * stride + fv;
    if (g.weights.empty()) {
        Pair xy{0.0, 0.0};
        double z = 0.0;
        for (std::size_t i = 0; i <= P; ++i) {
            const Point3D* row = poles + i * stride;
            Pair rxy = Pair{nv[0], nv[0]} * Pair{row[0].x, row[0].y};
            double rz = nv[0] * row[0].z;
            for (std::size_t j = 1; j <= Q; ++j) {
                rxy += Pair{nv[j], nv[j]} * Pair{row[j].x, row[j].y};
                rz += nv[j] * row[j].z;
            }
            if (i == 0) {
                xy = Pair{nu[0], nu[0]} * rxy;
                z = nu[0] * rz;
            } else {
                xy += Pair{nu[i], nu[i]} * rxy;
                z += nu[i] * rz;
            }
        }
        return {xy[0], xy[1], z};
    }
    const double* weights = g.weights.data() + fu * stride + fv;
    Pair xy{0.0, 0.0};
    Pair zw{0.0, 0.0};
    for (std::size_t i = 0; i <= P; ++i) {
        const Point3D* row = poles + i * stride;
        const double* w = weights + i * stride;
        double c = nv[0] * w[0];
        Pair rxy = Pair{c, c} * Pair{row[0].x, row[0].y};
        // The second lane multiplies c by 1.0, which leaves it exact, so it adds up the weight sum
        // just as rw does in combine.
        Pair rzw = Pair{c, c} * Pair{row[0].z, 1.0};
        for (std::size_t j = 1; j <= Q; ++j) {
            c = nv[j] * w[j];
            rxy += Pair{c, c} * Pair{row[j].x, row[j].y};
            rzw += Pair{c, c} * Pair{row[j].z, 1.0};
        }
        if (i == 0) {
            xy = Pair{nu[0], nu[0]} * rxy;
            zw = Pair{nu[0], nu[0]} * rzw;
        } else {
            xy += Pair{nu[i], nu[i]} * rxy;
            zw += Pair{nu[i], nu[i]} * rzw;
        }
    }
    const double r = 1.0 / zw[1];
    return {xy[0] * r, xy[1] * r, zw[0] * r};
}

// DU and DV must be the actual degrees of the grid, and both directions must be open. Equal
// degrees share one two-lane triangle; unequal ones have triangles of different size and are
// computed one after the other.
template <std::size_t DU, std::size_t DV>
inline Point3D closed_form(const SurfaceGrid& g, double u, double v) noexcept {
    double nu[DU + 1];
    double nv[DV + 1];
    std::size_t fu = 0;
    std::size_t fv = 0;
    if constexpr (DU == DV) {
        std::tie(fu, fv) = open_basis_pair<DU>(g.u.flat(), g.v.flat(), u, v, nu, nv);
    } else {
        fu = open_basis<DU>(g.u.flat(), u, nu);
        fv = open_basis<DV>(g.v.flat(), v, nv);
    }
    return combine_fixed<DU, DV>(g, fu, fv, nu, nv);
}

// Second half of the degree choice: DU is already a constant, and the run-time v degree becomes DV
// here. Degree 0 has no closed form and must not arrive.
template <std::size_t DU>
TAVRILON_FORCE_INLINE Point3D closed_form_v(const SurfaceGrid& g, double u, double v) noexcept {
    return basis::with_degree<3>(g.v.degree(), [&](auto degree) TAVRILON_LAMBDA_INLINE -> Point3D {
        constexpr std::size_t DV = basis::fixed_count<decltype(degree)>;
        if constexpr (DV == 0) {
            std::unreachable();  // the caller sends degrees 1 .. 3 only
        } else {
            return closed_form<DU, DV>(g, u, v);
        }
    });
}

// N must be larger than both degrees. Just the first degree + 1 entries of nu and nv are filled,
// and combine reads no further.
template <std::size_t N>
Point3D general(const SurfaceGrid& g, double u, double v) noexcept {
    KnotDifferences<N> left;
    KnotDifferences<N> right;
    std::array<double, N> nu;
    std::array<double, N> nv;
    const std::size_t fu = g.u.span_knots<N>(u, left, right);
    basis::triangle(g.u.degree(), left, right, nu);
    // left and right are reused for v, so the u triangle has to be finished before this call
    // overwrites them.
    const std::size_t fv = g.v.span_knots<N>(v, left, right);
    basis::triangle(g.v.degree(), left, right, nv);
    const std::size_t cu = g.u.pole_count();
    const std::size_t cv = g.v.pole_count();
    const bool pu = g.u.is_periodic();
    const bool pv = g.v.is_periodic();
    // The index functions wrap a periodic direction: with 6 poles and fu = 5, i = 2 gives 7, which
    // wraps to pole 1. An open direction keeps its index.
    return combine(
        g, g.u.degree(), g.v.degree(), [=](std::size_t i) { return wrap_pole(fu + i, cu, pu); },
        [=](std::size_t j) { return wrap_pole(fv + j, cv, pv); }, nu.data(), nv.data());
}

}  // namespace

Point3D surface_point(const SurfaceGrid& grid, double u, double v) noexcept {
    const std::size_t p = grid.u.degree();
    const std::size_t q = grid.v.degree();
    // One periodic direction or one degree above 3 is enough to leave the closed forms, since they
    // rely on consecutive poles and constant degrees in both directions. Degrees must be at least
    // 1, as the branch for 0 is marked unreachable.
    if (!grid.u.is_periodic() && !grid.v.is_periodic() && p <= 3 && q <= 3) {
        return basis::with_degree<3>(p, [&](auto degree) TAVRILON_LAMBDA_INLINE -> Point3D {
            constexpr std::size_t DU = basis::fixed_count<decltype(degree)>;
            if constexpr (DU == 0) {
                std::unreachable();  // p is 1 .. 3 here
            } else {
                return closed_form_v<DU>(grid, u, v);
            }
        });
    }
    // Both directions share one buffer size: degrees 7 and 4 fit the small one, while 3 and 9 take
    // the large one for both.
    if (grid.small_buffers()) return general<SMALL_BASIS>(grid, u, v);
    return general<LARGE_BASIS>(grid, u, v);
}

}  // namespace tavrilon
