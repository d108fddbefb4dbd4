#include "intersect/numeric/stationary_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "bspline/de_casteljau.hpp"
#include "bspline/degree_loop.hpp"
#include "math/binomials.hpp"
#include "math/stationary_slack.hpp"
#include "values/fp.hpp"
#include "values/platform.hpp"
#include "values/resolution.hpp"

namespace tavrilon {

namespace {

// Binomials up to 15: bidegrees reach 3·5 − 1 for rational quintics.
constexpr std::size_t SIDE = 16;
constexpr auto C = binomial_table<SIDE>();

// A coefficient's rounding is PRODUCT_ULPS of the largest products it sums.
// A coefficient is at most 3·|E|·|F|, its margin 2^-40·|E|·|F| (largest
// components): within this factor of the margins every coefficient and every
// term of its sum is finite.
constexpr double GRID_REACH = 0x1p42;

// A pair of coefficient grids of bidegree (NX, NY), row i (along x) at
// i·(NY + 1).
template <std::size_t NX, std::size_t NY>
struct Grids {
    static constexpr std::size_t COUNT = (NX + 1) * (NY + 1);
    std::array<double, COUNT> g1;
    std::array<double, COUNT> g2;

    static constexpr std::size_t nx() noexcept { return NX; }
    static constexpr std::size_t ny() noexcept { return NY; }
    static constexpr std::size_t at(std::size_t i, std::size_t j) noexcept { return i * (NY + 1) + j; }
};

// +1 when every coefficient exceeds `margin`, −1 when every one is below
// −margin, else 0 (a NaN gives 0).
template <class G, class Values>
TAVRILON_FORCE_INLINE int strict_sign(const G&, const Values& t, double margin) noexcept {
    // Most grids change sign within their first few coefficients.
    if (t[0] > margin) {
        for (std::size_t k = 1; k < G::COUNT; ++k) {
            if (!(t[k] > margin)) return 0;
        }
        return 1;
    }
    if (t[0] < -margin) {
        for (std::size_t k = 1; k < G::COUNT; ++k) {
            if (!(t[k] < -margin)) return 0;
        }
        return -1;
    }
    return 0;
}

struct Range {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void add(double v) noexcept {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    double magnitude() const noexcept { return std::max(std::abs(lo), std::abs(hi)); }
};

// What G1 and G2 (with their rounding margins) say: none when one of them,
// or one of the rows of the adjugate of their mean Jacobian applied to them,
// keeps one sign; at most one when the Jacobian of that preconditioned pair
// is a P-matrix over the pair.
template <class G>
StationaryCount count_of(const G& g, double m1, double m2) noexcept {
    const std::size_t nx = g.nx();
    const std::size_t ny = g.ny();
    if (!is_finite(m1 * GRID_REACH) || !is_finite(m2 * GRID_REACH)) return StationaryCount::Unknown;
    if (strict_sign(g, g.g1, m1) != 0 || strict_sign(g, g.g2, m2) != 0) return StationaryCount::None;

    // The mean Jacobian over the pair, from the differences of the last and
    // first rows and columns.
    double j11 = 0.0;
    double j12 = 0.0;
    double j21 = 0.0;
    double j22 = 0.0;
    for (std::size_t j = 0; j <= ny; ++j) {
        j11 += g.g1[G::at(nx, j)] - g.g1[G::at(0, j)];
        j21 += g.g2[G::at(nx, j)] - g.g2[G::at(0, j)];
    }
    for (std::size_t i = 0; i <= nx; ++i) {
        j12 += g.g1[G::at(i, ny)] - g.g1[G::at(i, 0)];
        j22 += g.g2[G::at(i, ny)] - g.g2[G::at(i, 0)];
    }
    j11 /= static_cast<double>(ny + 1);
    j21 /= static_cast<double>(ny + 1);
    j12 /= static_cast<double>(nx + 1);
    j22 /= static_cast<double>(nx + 1);
    const double det = j11 * j22 - j12 * j21;
    if (!is_finite(det) || det == 0.0) return StationaryCount::Unknown;
    // H = sign(det)·adj(J)·G, whose Jacobian is |det|·I at the mean.
    const double sign = det > 0.0 ? 1.0 : -1.0;
    const double r11 = sign * j22;
    const double r12 = -sign * j12;
    const double r21 = -sign * j21;
    const double r22 = sign * j11;
    std::array<double, G::COUNT> h1;
    std::array<double, G::COUNT> h2;
    for (std::size_t i = 0; i <= nx; ++i) {
        for (std::size_t j = 0; j <= ny; ++j) {
            const std::size_t k = G::at(i, j);
            h1[k] = r11 * g.g1[k] + r12 * g.g2[k];
            h2[k] = r21 * g.g1[k] + r22 * g.g2[k];
        }
    }
    // The combination's own rounding adds to that of its terms.
    const double mh1 = (std::abs(r11) * m1 + std::abs(r12) * m2) * 2.0;
    const double mh2 = (std::abs(r21) * m1 + std::abs(r22) * m2) * 2.0;
    if (strict_sign(g, h1, mh1) != 0 || strict_sign(g, h2, mh2) != 0) return StationaryCount::None;

    // The Jacobian of H over the pair: its entries are nx or ny times the
    // coefficient differences along x or y. The diagonal ones first: a pair
    // whose diagonal is not positive needs no others.
    Range h1x;
    Range h2y;
    for (std::size_t i = 0; i < nx; ++i) {
        for (std::size_t j = 0; j <= ny; ++j) h1x.add(h1[G::at(i + 1, j)] - h1[G::at(i, j)]);
    }
    const double sx = static_cast<double>(nx);
    const double sy = static_cast<double>(ny);
    const double d11 = sx * (h1x.lo - 2.0 * mh1);
    if (!(d11 > 0.0)) return StationaryCount::Unknown;
    for (std::size_t i = 0; i <= nx; ++i) {
        for (std::size_t j = 0; j < ny; ++j) h2y.add(h2[G::at(i, j) + 1] - h2[G::at(i, j)]);
    }
    const double d22 = sy * (h2y.lo - 2.0 * mh2);
    if (!(d22 > 0.0)) return StationaryCount::Unknown;
    Range h1y;
    Range h2x;
    for (std::size_t i = 0; i <= nx; ++i) {
        for (std::size_t j = 0; j <= ny; ++j) {
            const std::size_t k = G::at(i, j);
            if (i < nx) h2x.add(h2[G::at(i + 1, j)] - h2[k]);
            if (j < ny) h1y.add(h1[k + 1] - h1[k]);
        }
    }
    const double o12 = sy * (h1y.magnitude() + 2.0 * mh1);
    const double o21 = sx * (h2x.magnitude() + 2.0 * mh2);
    if (d11 * d22 > o12 * o21) return StationaryCount::AtMostOne;
    return StationaryCount::Unknown;
}

double largest(const Vector3D* v, std::size_t count) noexcept {
    double m = 0.0;
    for (std::size_t k = 0; k < count; ++k) m = std::max({m, std::abs(v[k].x), std::abs(v[k].y), std::abs(v[k].z)});
    return m;
}

// The Cartesian control points of a piece of degree N.
template <std::size_t N>
std::array<Point3D, N + 1> cartesian_points(const Bezier& p) noexcept {
    std::array<Point3D, N + 1> out;
    for (std::size_t i = 0; i <= N; ++i) out[i] = de_casteljau::cartesian(p.h[i]);
    return out;
}

// The weights of the products and degree raisings below: a derivative
// direction of degree EA times the poles of degree P along x, and EB times Q
// along y, each product raised to the other side's degree.
template <std::size_t P, std::size_t Q, std::size_t EA, std::size_t EB>
struct PairWeights {
    static constexpr std::size_t NX = EA + P;
    static constexpr std::size_t NY = EB + Q;
    // product_x[k][i]: the share of direction coefficient k times pole i in
    // coefficient k + i of degree NX.
    std::array<std::array<double, P + 1>, EA + 1> product_x{};
    std::array<std::array<double, Q + 1>, EB + 1> product_y{};
    // raise_y[n][j]: coefficient j of degree Q in coefficient n of degree NY.
    std::array<std::array<double, Q + 1>, NY + 1> raise_y{};
    std::array<std::array<double, P + 1>, NX + 1> raise_x{};

    constexpr PairWeights() {
        for (std::size_t k = 0; k <= EA; ++k) {
            for (std::size_t i = 0; i <= P; ++i) product_x[k][i] = C[EA][k] * C[P][i] / C[NX][k + i];
        }
        for (std::size_t l = 0; l <= EB; ++l) {
            for (std::size_t j = 0; j <= Q; ++j) product_y[l][j] = C[EB][l] * C[Q][j] / C[NY][l + j];
        }
        for (std::size_t n = 0; n <= NY; ++n) {
            for (std::size_t j = 0; j <= Q; ++j) {
                raise_y[n][j] = n >= j && n - j <= EB ? C[Q][j] * C[EB][n - j] / C[NY][n] : 0.0;
            }
        }
        for (std::size_t m = 0; m <= NX; ++m) {
            for (std::size_t i = 0; i <= P; ++i) {
                raise_x[m][i] = m >= i && m - i <= EA ? C[P][i] * C[EA][m - i] / C[NX][m] : 0.0;
            }
        }
    }
};

// The derivative direction of a piece of degree N in Bernstein form (a
// positive multiple of the derivative): the legs for a polynomial piece
// (degree N − 1); for a rational one the numerator W·X′ − X·W′ of the
// quotient rule (degree 2N − 1), written with the Cartesian points so that
// it does not grow with their distance from the origin:
// Σ over i + k = m of C(N − 1, i)·C(N, k) / C(2N − 1, m)·w_k·(w_{i+1}(P_{i+1} − P_k) − w_i(P_i − P_k)).
template <std::size_t N, bool RATIONAL>
std::array<Vector3D, RATIONAL ? 2 * N : N> direction_of(const Bezier& p,
                                                        const std::array<Point3D, N + 1>& pts) noexcept {
    std::array<Vector3D, RATIONAL ? 2 * N : N> e{};
    if constexpr (!RATIONAL) {
        for (std::size_t k = 0; k < N; ++k) e[k] = pts[k + 1] - pts[k];
    } else {
        for (std::size_t i = 0; i < N; ++i) {
            for (std::size_t k = 0; k <= N; ++k) {
                const Vector3D term = p.h[k][3] *
                                      (p.h[i + 1][3] * (pts[i + 1] - pts[k]) - p.h[i][3] * (pts[i] - pts[k]));
                e[i + k] = e[i + k] + (C[N - 1][i] * C[N][k] / C[2 * N - 1][i + k]) * term;
            }
        }
    }
    return e;
}

// Two pieces of degrees P and Q, each polynomial or rational: with
// F = w_i·v_j·(P_i − Q_j) (a positive multiple of a − b), G1 = Ea·F over
// (EA + P, Q) and G2 = −Eb·F over (P, EB + Q), both raised to
// (EA + P, EB + Q).
template <std::size_t P, std::size_t Q, bool RA, bool RB>
StationaryCount pair_count(const Bezier& a, const Bezier& b) noexcept {
    constexpr std::size_t EA = RA ? 2 * P - 1 : P - 1;
    constexpr std::size_t EB = RB ? 2 * Q - 1 : Q - 1;
    static constexpr PairWeights<P, Q, EA, EB> W{};
    constexpr std::size_t NX = EA + P;
    constexpr std::size_t NY = EB + Q;
    using G = Grids<NX, NY>;
    const std::array<Point3D, P + 1> pa = cartesian_points<P>(a);
    const std::array<Point3D, Q + 1> pb = cartesian_points<Q>(b);
    const std::array<Vector3D, EA + 1> ea = direction_of<P, RA>(a, pa);
    const std::array<Vector3D, EB + 1> eb = direction_of<Q, RB>(b, pb);
    std::array<std::array<Vector3D, Q + 1>, P + 1> f;
    double big_f = 0.0;
    for (std::size_t i = 0; i <= P; ++i) {
        for (std::size_t j = 0; j <= Q; ++j) {
            const double w = (RA ? a.h[i][3] : 1.0) * (RB ? b.h[j][3] : 1.0);
            f[i][j] = w * (pa[i] - pb[j]);
            big_f = std::max({big_f, std::abs(f[i][j].x), std::abs(f[i][j].y), std::abs(f[i][j].z)});
        }
    }

    G g;
    // G1 over (NX, Q), then raised along y: coefficient j of degree Q goes
    // into those of degree NY from j to j + EB.
    std::array<std::array<double, Q + 1>, NX + 1> low{};
    for (std::size_t k = 0; k <= EA; ++k) {
        for (std::size_t i = 0; i <= P; ++i) {
            for (std::size_t j = 0; j <= Q; ++j) low[k + i][j] += W.product_x[k][i] * dot(ea[k], f[i][j]);
        }
    }
    for (std::size_t m = 0; m <= NX; ++m) {
        std::array<double, NY + 1> v{};
        for (std::size_t j = 0; j <= Q; ++j) {
            for (std::size_t l = 0; l <= EB; ++l) v[j + l] += W.raise_y[j + l][j] * low[m][j];
        }
        for (std::size_t n = 0; n <= NY; ++n) g.g1[G::at(m, n)] = v[n];
    }
    // G2 over (P, NY), then raised along x.
    std::array<std::array<double, NY + 1>, P + 1> side{};
    for (std::size_t l = 0; l <= EB; ++l) {
        for (std::size_t j = 0; j <= Q; ++j) {
            for (std::size_t i = 0; i <= P; ++i) side[i][l + j] -= W.product_y[l][j] * dot(eb[l], f[i][j]);
        }
    }
    for (std::size_t n = 0; n <= NY; ++n) {
        std::array<double, NX + 1> v{};
        for (std::size_t i = 0; i <= P; ++i) {
            for (std::size_t k = 0; k <= EA; ++k) v[i + k] += W.raise_x[i + k][i] * side[i][n];
        }
        for (std::size_t m = 0; m <= NX; ++m) g.g2[G::at(m, n)] = v[m];
    }
    const double m1 = ulps(PRODUCT_ULPS, largest(ea.data(), ea.size())) * big_f;
    const double m2 = ulps(PRODUCT_ULPS, largest(eb.data(), eb.size())) * big_f;
    return count_of(g, m1, m2);
}

// The weights of hxx = |X′|² + X″·(X − Y) over a polynomial piece X of
// degree P, in Bernstein form of degree 2P − 2 along x: `legs[k][l]` of
// X′_k·X′_l and `bends[k][i]` of X″_k·X_i in coefficient k + l or k + i
// (X′_k the legs, X″_k the differences of consecutive legs).
template <std::size_t P>
struct BendWeights {
    static constexpr std::size_t XX = 2 * P - 2;
    std::array<std::array<double, P>, P> legs{};
    std::array<std::array<double, P + 1>, P - 1> bends{};

    constexpr BendWeights() {
        const double p = static_cast<double>(P);
        for (std::size_t k = 0; k < P; ++k) {
            for (std::size_t l = 0; l < P; ++l) legs[k][l] = p * p * C[P - 1][k] * C[P - 1][l] / C[XX][k + l];
        }
        for (std::size_t k = 0; k + 1 < P; ++k) {
            for (std::size_t i = 0; i <= P; ++i) bends[k][i] = p * (p - 1.0) * C[P - 2][k] * C[P][i] / C[XX][k + i];
        }
    }
};

// The Bernstein coefficients of hxx = |X′|² + X″·(X − Y) over (2P − 2, Q)
// for polynomial pieces X of degree P and Y of degree Q, per unit of X's own
// parameter; row m (along x) at m·(Q + 1).
template <std::size_t P, std::size_t Q>
std::array<double, (2 * P - 1) * (Q + 1)> bend_grid(const std::array<Point3D, P + 1>& x,
                                                    const std::array<Point3D, Q + 1>& y) noexcept {
    static constexpr BendWeights<P> W{};
    std::array<double, (2 * P - 1) * (Q + 1)> h{};
    for (std::size_t k = 0; k < P; ++k) {
        for (std::size_t l = 0; l < P; ++l) {
            const double v = W.legs[k][l] * dot(x[k + 1] - x[k], x[l + 1] - x[l]);
            for (std::size_t j = 0; j <= Q; ++j) h[(k + l) * (Q + 1) + j] += v;
        }
    }
    for (std::size_t k = 0; k + 1 < P; ++k) {
        const Vector3D second = (x[k + 2] - x[k + 1]) - (x[k + 1] - x[k]);
        for (std::size_t i = 0; i <= P; ++i) {
            for (std::size_t j = 0; j <= Q; ++j) h[(k + i) * (Q + 1) + j] += W.bends[k][i] * dot(second, x[i] - y[j]);
        }
    }
    return h;
}

// Whether the second derivatives of ½|a − b|² along x and along y, over a
// pair of polynomial pieces, are positive all over it (bounded by their
// Bernstein coefficients): hxx over (2P − 2, Q) and hyy = |B′|² + B″·(B − A)
// over (2Q − 2, P), per unit of the pieces' own parameters.
template <std::size_t P, std::size_t Q>
bool convex_along_both(const Bezier& a, const Bezier& b) noexcept {
    const std::array<Point3D, P + 1> pa = cartesian_points<P>(a);
    const std::array<Point3D, Q + 1> pb = cartesian_points<Q>(b);
    const auto hxx = bend_grid<P, Q>(pa, pb);
    const auto hyy = bend_grid<Q, P>(pb, pa);
    double big = 0.0;
    for (const double v : hxx) big = std::max(big, std::abs(v));
    for (const double v : hyy) big = std::max(big, std::abs(v));
    const double margin = ulps(PRODUCT_ULPS, big);
    const auto above = [&](double v) { return v > margin; };
    return std::all_of(hxx.begin(), hxx.end(), above) && std::all_of(hyy.begin(), hyy.end(), above);
}

// The highest Bernstein coefficient of hxx over the pair, from X's points
// and Y's (both relative to one origin near them): coefficient (m, j) is
// c_m − u_m·Y_j, the part of X alone less its bends dotted with Y_j. NaN
// when a coefficient is not finite. `scale` receives the size of the terms
// each coefficient sums, for its rounding margin.
template <std::size_t P>
double highest_bend(std::span<const Vector3D> x, std::span<const Vector3D> y, double& scale) noexcept {
    static constexpr BendWeights<P> W{};
    constexpr std::size_t XX = 2 * P - 2;
    std::array<Vector3D, P> legs;
    std::array<Vector3D, P - 1> second;
    for (std::size_t k = 0; k < P; ++k) legs[k] = x[k + 1] - x[k];
    for (std::size_t k = 0; k + 1 < P; ++k) second[k] = legs[k + 1] - legs[k];
    const double leg = largest(legs.data(), P);
    const double bend = largest(second.data(), P - 1);
    std::array<double, XX + 1> c{};
    std::array<Vector3D, XX + 1> u{};
    for (std::size_t k = 0; k < P; ++k) {
        for (std::size_t l = 0; l < P; ++l) c[k + l] += W.legs[k][l] * dot(legs[k], legs[l]);
    }
    for (std::size_t k = 0; k + 1 < P; ++k) {
        for (std::size_t i = 0; i <= P; ++i) {
            c[k + i] += W.bends[k][i] * dot(second[k], x[i]);
            u[k + i] = u[k + i] + W.bends[k][i] * second[k];
        }
    }
    double reach = largest(x.data(), x.size());
    for (const Vector3D& v : y) reach = std::max({reach, std::abs(v.x), std::abs(v.y), std::abs(v.z)});
    const double p = static_cast<double>(P);
    scale = 3.0 * p * p * leg * leg + 6.0 * p * (p - 1.0) * bend * reach;
    double high = -std::numeric_limits<double>::infinity();
    bool finite = true;
    for (std::size_t m = 0; m <= XX; ++m) {
        for (const Vector3D& v : y) {
            const double h = c[m] - dot(u[m], v);
            finite &= is_finite(h);
            high = std::max(high, h);
        }
    }
    return finite ? high : std::numeric_limits<double>::quiet_NaN();
}

// Whether hxx is below zero all over the pair, less the rounding of its
// coefficients and of the points' differences from their origin.
bool concave_along_x(std::span<const Vector3D> x, std::span<const Vector3D> y, double offset) noexcept {
    double scale = 0.0;
    const double high = basis::with_degree<3>(x.size() - 1, [&](auto d) {
        constexpr std::size_t P = basis::fixed_count<decltype(d)>;
        if constexpr (P >= 2) return highest_bend<P>(x, y, scale);
        // None for a straight piece, whose hxx = |X′|² is never negative.
        return std::numeric_limits<double>::quiet_NaN();
    });
    return high < -ulps(PRODUCT_ULPS, scale + offset);
}

// f.template operator()<P, Q>() for degrees p and q from 1 to 3.
template <class F>
auto with_cubic_degrees(std::size_t p, std::size_t q, F&& f) {
    switch (p * 4 + q) {
        case 1 * 4 + 1: return f.template operator()<1, 1>();
        case 1 * 4 + 2: return f.template operator()<1, 2>();
        case 1 * 4 + 3: return f.template operator()<1, 3>();
        case 2 * 4 + 1: return f.template operator()<2, 1>();
        case 2 * 4 + 2: return f.template operator()<2, 2>();
        case 2 * 4 + 3: return f.template operator()<2, 3>();
        case 3 * 4 + 1: return f.template operator()<3, 1>();
        case 3 * 4 + 2: return f.template operator()<3, 2>();
        default: return f.template operator()<3, 3>();
    }
}

// Whether a piece's weights are equal within what doubles resolve of a sum
// of products, far less than the rounding margin (the span conversion of a
// curve without weights leaves them within an ulp of 1): the piece is then a
// polynomial one.
bool even_weights(const Bezier& p) noexcept {
    const double w0 = p.h[0][3];
    for (std::size_t i = 1; i <= p.degree; ++i) {
        if (!(std::abs(p.h[i][3] - w0) <= ulps(SUMMED_ULPS, w0))) return false;
    }
    return true;
}

// The factors of the Bernstein product of degrees M and K: term (j, l)
// adds C(M, j)·C(K, l)/C(M + K, j + l) of its product to coefficient j + l.
template <std::size_t M, std::size_t K>
constexpr std::array<double, (M + 1) * (K + 1)> product_factors() {
    std::array<double, (M + 1) * (K + 1)> f{};
    for (std::size_t j = 0; j <= M; ++j) {
        for (std::size_t l = 0; l <= K; ++l) f[j * (K + 1) + l] = C[M][j] * C[K][l] / C[M + K][j + l];
    }
    return f;
}

// out = x·y in the Bernstein basis (degrees M and K), `product(j, l)` giving
// the product of coefficients j and l with its bound; the bounds sum into
// mout alike.
template <std::size_t M, std::size_t K, class Product>
TAVRILON_FORCE_INLINE void bernstein_product(Product&& product, std::array<double, M + K + 1>& out,
                                             std::array<double, M + K + 1>& mout) noexcept {
    static constexpr std::array<double, (M + 1) * (K + 1)> F = product_factors<M, K>();
    out.fill(0.0);
    mout.fill(0.0);
    for (std::size_t j = 0; j <= M; ++j) {
        for (std::size_t l = 0; l <= K; ++l) {
            const double f = F[j * (K + 1) + l];
            const auto [value, bound] = product(j, l);
            out[j + l] += f * value;
            mout[j + l] += f * bound;
        }
    }
}

// The stationary points of a straight piece (degree 1) against a curved one
// c = N/W of degree N: the nearest point on the line of each point of c is
// its foot, so they lie where the squared distance of c(s) from the line
// turns. With R(s) the part of N(s) − W(s)·p0 across the line (p0 on it),
// that distance is |R|²/W², whose slope has the sign of
// H = (R·R′)·W − |R|²·W′, of degree 3N − 1. Descartes' rule for the
// Bernstein basis: with every coefficient of H clear of its rounding, no
// change of sign leaves no root over the piece, and one change exactly one,
// which lies in the pair when the feet of the curved piece's control points
// (which hold those of its points) lie on the straight one; more changes are
// Several (the roots are simple: halving the curved piece parts them).
// Unknown where a coefficient is within rounding of zero (a double root, a
// stretch parallel to the line) or a change of sign leaves the pair.
template <std::size_t N>
StationaryCount straight_count(const Bezier& line, const Bezier& curved) noexcept {
    const Point3D p0 = de_casteljau::cartesian(line.h[0]);
    const Vector3D v = de_casteljau::cartesian(line.h[1]) - p0;
    const double v2 = squared_magnitude(v);
    if (!(v2 > 0.0) || !is_finite(v2)) return StationaryCount::Unknown;
    // R, W and their derivatives, each with a bound: the size of the
    // coordinates R comes from, the scale of its rounding.
    std::array<Vector3D, N + 1> r;
    std::array<double, N + 1> mr;
    std::array<double, N + 1> w;
    bool feet_inside = true;
    for (std::size_t i = 0; i <= N; ++i) {
        const Point3D q = de_casteljau::cartesian(curved.h[i]);
        const Vector3D d = q - p0;
        const double foot = dot(d, v) / v2;
        feet_inside = feet_inside && foot >= 0.0 && foot <= 1.0;
        const Vector3D across = d - foot * v;
        w[i] = curved.h[i][3];
        r[i] = w[i] * across;
        mr[i] = w[i] * (magnitude(across) + std::max(reach_of(q), reach_of(p0)));
    }
    constexpr double n = static_cast<double>(N);
    std::array<Vector3D, N> dr;
    std::array<double, N> mdr;
    std::array<double, N> dw;
    std::array<double, N> mdw;
    for (std::size_t i = 0; i < N; ++i) {
        dr[i] = n * (r[i + 1] - r[i]);
        mdr[i] = n * (mr[i + 1] + mr[i]);
        dw[i] = n * (w[i + 1] - w[i]);
        mdw[i] = n * (w[i + 1] + w[i]);
    }
    std::array<double, 2 * N> rdr;
    std::array<double, 2 * N> mrdr;
    std::array<double, 2 * N + 1> rr;
    std::array<double, 2 * N + 1> mrr;
    bernstein_product<N, N - 1>(
        [&](std::size_t j, std::size_t l) { return std::pair{dot(r[j], dr[l]), mr[j] * mdr[l]}; }, rdr, mrdr);
    bernstein_product<N, N>([&](std::size_t j, std::size_t l) { return std::pair{dot(r[j], r[l]), mr[j] * mr[l]}; }, rr,
                            mrr);
    std::array<double, 3 * N> h;
    std::array<double, 3 * N> mh;
    std::array<double, 3 * N> h2;
    std::array<double, 3 * N> mh2;
    bernstein_product<2 * N - 1, N>(
        [&](std::size_t j, std::size_t l) { return std::pair{rdr[j] * w[l], mrdr[j] * w[l]}; }, h, mh);
    bernstein_product<2 * N, N - 1>(
        [&](std::size_t j, std::size_t l) { return std::pair{rr[j] * dw[l], mrr[j] * mdw[l]}; }, h2, mh2);
    int changes = 0;
    bool positive = false;
    for (std::size_t i = 0; i < 3 * N; ++i) {
        const double value = h[i] - h2[i];
        if (!(std::abs(value) > ulps(PRODUCT_ULPS, mh[i] + mh2[i]))) return StationaryCount::Unknown;
        if (i > 0 && (value > 0.0) != positive) ++changes;
        positive = value > 0.0;
    }
    if (changes == 0) return StationaryCount::None;
    if (!feet_inside) return StationaryCount::Unknown;
    return changes == 1 ? StationaryCount::AtMostOne : StationaryCount::Several;
}

// straight_count for a curved piece of degree 2 to STATIONARY_DEGREE.
StationaryCount straight_count(const Bezier& line, const Bezier& curved) noexcept {
    switch (curved.degree) {
        case 2: return straight_count<2>(line, curved);
        case 3: return straight_count<3>(line, curved);
        case 4: return straight_count<4>(line, curved);
        case 5: return straight_count<5>(line, curved);
        default: return StationaryCount::Unknown;
    }
}

}  // namespace

StationaryCount stationary_count(const Bezier& a, const Bezier& b) noexcept {
    const std::size_t p = a.degree;
    const std::size_t q = b.degree;
    if (p == 0 || q == 0 || p > STATIONARY_DEGREE || q > STATIONARY_DEGREE) return StationaryCount::Unknown;
    for (std::size_t i = 0; i <= p; ++i) {
        if (!(a.h[i][3] > 0.0)) return StationaryCount::Unknown;
    }
    for (std::size_t j = 0; j <= q; ++j) {
        if (!(b.h[j][3] > 0.0)) return StationaryCount::Unknown;
    }
    // A straight piece against a curved one is counted along the curved one;
    // where that cannot tell one, the bounds below may.
    StationaryCount along = StationaryCount::Unknown;
    if (p == 1 && q > 1 && a.h[0][3] == a.h[1][3]) along = straight_count(a, b);
    if (q == 1 && p > 1 && b.h[0][3] == b.h[1][3]) along = straight_count(b, a);
    if (along == StationaryCount::None || along == StationaryCount::AtMostOne) return along;
    const bool ra = !even_weights(a);
    const bool rb = !even_weights(b);
    const auto kinds = [&]<std::size_t P, std::size_t Q>(const Bezier& x, const Bezier& y) {
        if (!ra && !rb) return pair_count<P, Q, false, false>(x, y);
        if (ra && rb) return pair_count<P, Q, true, true>(x, y);
        return ra ? pair_count<P, Q, true, false>(x, y) : pair_count<P, Q, false, true>(x, y);
    };
    // Cubics and their lower degrees written out; higher degrees as quintics.
    const StationaryCount bounded = p <= 3 && q <= 3
                                        ? with_cubic_degrees(p, q,
                                                             [&]<std::size_t P, std::size_t Q>() {
                                                                 return kinds.template operator()<P, Q>(a, b);
                                                             })
                                        : kinds.template operator()<STATIONARY_DEGREE, STATIONARY_DEGREE>(
                                              raised_bezier(a, STATIONARY_DEGREE), raised_bezier(b, STATIONARY_DEGREE));
    return bounded == StationaryCount::Unknown ? along : bounded;
}

bool convex_along_each(const Bezier& a, const Bezier& b) noexcept {
    if (a.degree == 0 || b.degree == 0 || a.degree > 3 || b.degree > 3 || !even_weights(a) || !even_weights(b)) {
        return false;
    }
    return with_cubic_degrees(a.degree, b.degree,
                              [&]<std::size_t P, std::size_t Q>() { return convex_along_both<P, Q>(a, b); });
}

Concavity concave_along(const Bezier& a, const Bezier& b) noexcept {
    if (a.degree == 0 || b.degree == 0 || a.degree > 3 || b.degree > 3 || !even_weights(a) || !even_weights(b)) {
        return {};
    }
    // Both pieces relative to a point of one of them, so that the bounds
    // stay at the pieces' own size far from the origin; the differences'
    // rounding is relative to the points' distance from the origin.
    const Point3D o = de_casteljau::cartesian(a.h[0]);
    std::array<Vector3D, 4> qa;
    std::array<Vector3D, 4> qb;
    for (std::size_t i = 0; i <= a.degree; ++i) qa[i] = de_casteljau::cartesian(a.h[i]) - o;
    for (std::size_t j = 0; j <= b.degree; ++j) qb[j] = de_casteljau::cartesian(b.h[j]) - o;
    const std::span<const Vector3D> sa(qa.data(), a.degree + 1);
    const std::span<const Vector3D> sb(qb.data(), b.degree + 1);
    const Vector3D origin = o - Point3D{};
    const double far = largest(&origin, 1);
    const double bend_a = static_cast<double>(a.degree * a.degree) * largest(qa.data(), a.degree + 1);
    const double bend_b = static_cast<double>(b.degree * b.degree) * largest(qb.data(), b.degree + 1);
    return {concave_along_x(sa, sb, 24.0 * bend_a * far), concave_along_x(sb, sa, 24.0 * bend_b * far)};
}

std::size_t tangent_numerator(const Bezier& p, std::span<Vector3D, 2 * STATIONARY_DEGREE> out) noexcept {
    if (p.degree == 0 || p.degree > STATIONARY_DEGREE) return 0;
    for (std::size_t i = 0; i <= p.degree; ++i) {
        if (!(p.h[i][3] > 0.0)) return 0;
    }
    return basis::with_degree<STATIONARY_DEGREE>(p.degree, [&](auto d) -> std::size_t {
        constexpr std::size_t N = basis::fixed_count<decltype(d)>;
        if constexpr (N == 0) {
            return 0;
        } else {
            const std::array<Vector3D, 2 * N> e = direction_of<N, true>(p, cartesian_points<N>(p));
            std::copy(e.begin(), e.end(), out.begin());
            return 2 * N;
        }
    });
}

}  // namespace tavrilon
