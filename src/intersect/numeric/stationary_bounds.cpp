#include "intersect/numeric/stationary_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bspline/de_casteljau.hpp"
#include "values/fp.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

// Bidegrees up to 15 on either side: 3·5 − 1 for rational quintics.
constexpr std::size_t SIDE = 16;
constexpr std::size_t POLES = STATIONARY_DEGREE + 1;

// Rounding of a coefficient relative to the largest products it sums.
constexpr double ROUNDING = 0x1p-40;
constexpr double EVEN_WEIGHTS = 0x1p-44;

constexpr std::array<std::array<double, SIDE>, SIDE> binomials() {
    std::array<std::array<double, SIDE>, SIDE> c{};
    for (std::size_t n = 0; n < SIDE; ++n) {
        c[n][0] = 1.0;
        for (std::size_t k = 1; k <= n; ++k) c[n][k] = c[n - 1][k - 1] + (k < n ? c[n - 1][k] : 0.0);
    }
    return c;
}
constexpr auto C = binomials();

// A pair of coefficient grids of one bidegree (nx, ny), row i (along x) at
// i·stride. NX and NY are the degrees when known at compile time (0: the
// run-time ones), with which the loops below are written out.
template <std::size_t NX, std::size_t NY>
struct Grids {
    static constexpr std::size_t STRIDE = NX > 0 ? NY + 1 : SIDE;
    static constexpr std::size_t COUNT = NX > 0 ? (NX + 1) * (NY + 1) : SIDE * SIDE;
    std::size_t nx_ = NX;
    std::size_t ny_ = NY;
    std::array<double, COUNT> g1;
    std::array<double, COUNT> g2;

    std::size_t nx() const noexcept { return NX > 0 ? NX : nx_; }
    std::size_t ny() const noexcept { return NX > 0 ? NY : ny_; }
    static constexpr std::size_t at(std::size_t i, std::size_t j) noexcept { return i * STRIDE + j; }
};

// +1 when every coefficient exceeds `margin`, −1 when every one is below
// −margin, else 0 (a NaN gives 0).
template <class G, class Values>
TAVRILON_FORCE_INLINE int strict_sign(const G& g, const Values& t, double margin) noexcept {
    bool positive = true;
    bool negative = true;
    for (std::size_t i = 0; i <= g.nx(); ++i) {
        for (std::size_t j = 0; j <= g.ny(); ++j) {
            const double v = t[G::at(i, j)];
            positive &= v > margin;
            negative &= v < -margin;
        }
    }
    return positive ? 1 : negative ? -1 : 0;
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
    if (!(m1 == m1) || !(m2 == m2) || !is_finite(m1) || !is_finite(m2)) return StationaryCount::Unknown;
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
    // coefficient differences along x or y.
    Range h1x;
    Range h1y;
    Range h2x;
    Range h2y;
    for (std::size_t i = 0; i <= nx; ++i) {
        for (std::size_t j = 0; j <= ny; ++j) {
            const std::size_t k = G::at(i, j);
            if (i < nx) {
                h1x.add(h1[G::at(i + 1, j)] - h1[k]);
                h2x.add(h2[G::at(i + 1, j)] - h2[k]);
            }
            if (j < ny) {
                h1y.add(h1[k + 1] - h1[k]);
                h2y.add(h2[k + 1] - h2[k]);
            }
        }
    }
    const double sx = static_cast<double>(nx);
    const double sy = static_cast<double>(ny);
    const double d11 = sx * (h1x.lo - 2.0 * mh1);
    const double d22 = sy * (h2y.lo - 2.0 * mh2);
    const double o12 = sy * (h1y.magnitude() + 2.0 * mh1);
    const double o21 = sx * (h2x.magnitude() + 2.0 * mh2);
    if (d11 > 0.0 && d22 > 0.0 && d11 * d22 > o12 * o21) return StationaryCount::AtMostOne;
    return StationaryCount::Unknown;
}

double largest(const Vector3D* v, std::size_t count) noexcept {
    double m = 0.0;
    for (std::size_t k = 0; k < count; ++k) m = std::max({m, std::abs(v[k].x), std::abs(v[k].y), std::abs(v[k].z)});
    return m;
}

// The weights of the products and degree raisings below, for degrees P, Q.
template <std::size_t P, std::size_t Q>
struct PolynomialWeights {
    static constexpr std::size_t NX = 2 * P - 1;
    static constexpr std::size_t NY = 2 * Q - 1;
    // product[k][i]: the share of leg k of the first piece times pole i in
    // coefficient k + i of degree NX.
    std::array<std::array<double, P + 1>, P> product_x{};
    std::array<std::array<double, Q + 1>, Q> product_y{};
    // raise[n][j]: coefficient j of degree Q in coefficient n of degree NY.
    std::array<std::array<double, Q + 1>, NY + 1> raise_y{};
    std::array<std::array<double, P + 1>, NX + 1> raise_x{};

    constexpr PolynomialWeights() {
        for (std::size_t k = 0; k < P; ++k) {
            for (std::size_t i = 0; i <= P; ++i) product_x[k][i] = C[P - 1][k] * C[P][i] / C[NX][k + i];
        }
        for (std::size_t l = 0; l < Q; ++l) {
            for (std::size_t j = 0; j <= Q; ++j) product_y[l][j] = C[Q - 1][l] * C[Q][j] / C[NY][l + j];
        }
        for (std::size_t n = 0; n <= NY; ++n) {
            for (std::size_t j = 0; j <= Q; ++j) {
                raise_y[n][j] = n >= j && n - j <= Q - 1 ? C[Q][j] * C[Q - 1][n - j] / C[NY][n] : 0.0;
            }
        }
        for (std::size_t m = 0; m <= NX; ++m) {
            for (std::size_t i = 0; i <= P; ++i) {
                raise_x[m][i] = m >= i && m - i <= P - 1 ? C[P][i] * C[P - 1][m - i] / C[NX][m] : 0.0;
            }
        }
    }
};

// Two polynomial pieces of degrees P and Q: G1 = A′·(A − B) over bidegree
// (2P − 1, Q) and G2 = B′·(B − A) over (P, 2Q − 1) (legs for the derivatives),
// both raised to (2P − 1, 2Q − 1).
template <std::size_t P, std::size_t Q>
StationaryCount polynomial_count(const BezierPiece& a, const BezierPiece& b) noexcept {
    static constexpr PolynomialWeights<P, Q> W{};
    constexpr std::size_t NX = 2 * P - 1;
    constexpr std::size_t NY = 2 * Q - 1;
    using G = Grids<NX, NY>;
    std::array<Point3D, P + 1> pa;
    std::array<Point3D, Q + 1> pb;
    for (std::size_t i = 0; i <= P; ++i) pa[i] = de_casteljau::cartesian(a.h[i]);
    for (std::size_t j = 0; j <= Q; ++j) pb[j] = de_casteljau::cartesian(b.h[j]);
    std::array<Vector3D, P> ea;
    std::array<Vector3D, Q> eb;
    for (std::size_t k = 0; k < P; ++k) ea[k] = pa[k + 1] - pa[k];
    for (std::size_t l = 0; l < Q; ++l) eb[l] = pb[l + 1] - pb[l];
    std::array<std::array<Vector3D, Q + 1>, P + 1> f;
    double big_f = 0.0;
    for (std::size_t i = 0; i <= P; ++i) {
        for (std::size_t j = 0; j <= Q; ++j) {
            f[i][j] = pa[i] - pb[j];
            big_f = std::max({big_f, std::abs(f[i][j].x), std::abs(f[i][j].y), std::abs(f[i][j].z)});
        }
    }

    G g;
    // G1 over (NX, Q), then raised along y.
    std::array<std::array<double, Q + 1>, NX + 1> low{};
    for (std::size_t k = 0; k < P; ++k) {
        for (std::size_t i = 0; i <= P; ++i) {
            for (std::size_t j = 0; j <= Q; ++j) low[k + i][j] += W.product_x[k][i] * dot(ea[k], f[i][j]);
        }
    }
    for (std::size_t m = 0; m <= NX; ++m) {
        for (std::size_t n = 0; n <= NY; ++n) {
            double v = 0.0;
            for (std::size_t j = 0; j <= Q; ++j) v += W.raise_y[n][j] * low[m][j];
            g.g1[G::at(m, n)] = v;
        }
    }
    // G2 over (P, NY), then raised along x.
    std::array<std::array<double, NY + 1>, P + 1> side{};
    for (std::size_t l = 0; l < Q; ++l) {
        for (std::size_t j = 0; j <= Q; ++j) {
            for (std::size_t i = 0; i <= P; ++i) side[i][l + j] -= W.product_y[l][j] * dot(eb[l], f[i][j]);
        }
    }
    for (std::size_t m = 0; m <= NX; ++m) {
        for (std::size_t n = 0; n <= NY; ++n) {
            double v = 0.0;
            for (std::size_t i = 0; i <= P; ++i) v += W.raise_x[m][i] * side[i][n];
            g.g2[G::at(m, n)] = v;
        }
    }
    const double m1 = ROUNDING * largest(ea.data(), P) * big_f;
    const double m2 = ROUNDING * largest(eb.data(), Q) * big_f;
    return count_of(g, m1, m2);
}

// Whether the second derivatives of ½|a − b|² along x and along y, over a
// pair of polynomial pieces, are positive all over it (bounded by their
// Bernstein coefficients): hxx = |A′|² + A″·(A − B) over (2P − 2, Q) and
// hyy = |B′|² + B″·(B − A) over (P, 2Q − 2), per unit of the pieces' own
// parameters.
template <std::size_t P, std::size_t Q>
bool convex_along_both(const BezierPiece& a, const BezierPiece& b) noexcept {
    constexpr std::size_t XX = 2 * P - 2;
    constexpr std::size_t YY = 2 * Q - 2;
    std::array<Point3D, P + 1> pa;
    std::array<Point3D, Q + 1> pb;
    for (std::size_t i = 0; i <= P; ++i) pa[i] = de_casteljau::cartesian(a.h[i]);
    for (std::size_t j = 0; j <= Q; ++j) pb[j] = de_casteljau::cartesian(b.h[j]);
    const double p1 = static_cast<double>(P);
    const double q1 = static_cast<double>(Q);
    std::array<double, (XX + 1) * (Q + 1)> hxx{};
    std::array<double, (P + 1) * (YY + 1)> hyy{};
    double big = 0.0;
    for (std::size_t k = 0; k < P; ++k) {
        for (std::size_t l = 0; l < P; ++l) {
            const double v = p1 * p1 * C[P - 1][k] * C[P - 1][l] / C[XX][k + l] *
                             dot(pa[k + 1] - pa[k], pa[l + 1] - pa[l]);
            for (std::size_t j = 0; j <= Q; ++j) hxx[(k + l) * (Q + 1) + j] += v;
        }
    }
    for (std::size_t k = 0; k + 1 < P; ++k) {
        const Vector3D second = (pa[k + 2] - pa[k + 1]) - (pa[k + 1] - pa[k]);
        for (std::size_t i = 0; i <= P; ++i) {
            const double w = p1 * (p1 - 1.0) * C[P - 2][k] * C[P][i] / C[XX][k + i];
            for (std::size_t j = 0; j <= Q; ++j) hxx[(k + i) * (Q + 1) + j] += w * dot(second, pa[i] - pb[j]);
        }
    }
    for (std::size_t l = 0; l < Q; ++l) {
        for (std::size_t m = 0; m < Q; ++m) {
            const double v = q1 * q1 * C[Q - 1][l] * C[Q - 1][m] / C[YY][l + m] *
                             dot(pb[l + 1] - pb[l], pb[m + 1] - pb[m]);
            for (std::size_t i = 0; i <= P; ++i) hyy[i * (YY + 1) + l + m] += v;
        }
    }
    for (std::size_t l = 0; l + 1 < Q; ++l) {
        const Vector3D second = (pb[l + 2] - pb[l + 1]) - (pb[l + 1] - pb[l]);
        for (std::size_t j = 0; j <= Q; ++j) {
            const double w = q1 * (q1 - 1.0) * C[Q - 2][l] * C[Q][j] / C[YY][l + j];
            for (std::size_t i = 0; i <= P; ++i) hyy[i * (YY + 1) + l + j] += w * dot(second, pb[j] - pa[i]);
        }
    }
    for (const double v : hxx) big = std::max(big, std::abs(v));
    for (const double v : hyy) big = std::max(big, std::abs(v));
    const double margin = ROUNDING * big;
    const auto above = [&](double v) { return v > margin; };
    return std::all_of(hxx.begin(), hxx.end(), above) && std::all_of(hyy.begin(), hyy.end(), above);
}

// The derivative direction of a piece in Bernstein form (a positive multiple
// of the derivative), with its degree: the legs for a polynomial piece;
// for a rational one the numerator W·X′ − X·W′ of the quotient rule written
// with the Cartesian points, so that it does not grow with their distance
// from the origin.
struct Direction {
    std::size_t degree = 0;
    std::array<Vector3D, 2 * POLES> e;
};

Direction direction(const BezierPiece& p, const std::array<Point3D, POLES>& pts, bool rational) noexcept {
    Direction d;
    const std::size_t n = p.degree;
    if (!rational) {
        d.degree = n - 1;
        for (std::size_t k = 0; k < n; ++k) d.e[k] = pts[k + 1] - pts[k];
        return d;
    }
    // Σ over i + k = m of C(n − 1, i)·C(n, k) / C(2n − 1, m)·w_k·(w_{i+1}(P_{i+1} − P_k) − w_i(P_i − P_k)).
    d.degree = 2 * n - 1;
    for (std::size_t m = 0; m <= d.degree; ++m) d.e[m] = Vector3D{};
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k <= n; ++k) {
            const double wk = p.h[k][3];
            const Vector3D term = wk * (p.h[i + 1][3] * (pts[i + 1] - pts[k]) - p.h[i][3] * (pts[i] - pts[k]));
            const double f = C[n - 1][i] * C[n][k] / C[2 * n - 1][i + k];
            d.e[i + k] = d.e[i + k] + f * term;
        }
    }
    return d;
}

// Any two pieces up to STATIONARY_DEGREE, rational or not: with
// F = w_i·v_j·(P_i − Q_j) (a positive multiple of a − b), G1 = Ea·F over
// (ea + p, q) and G2 = −Eb·F over (p, eb + q), raised to one bidegree.
StationaryCount general_count(const BezierPiece& a, const BezierPiece& b) noexcept {
    const std::size_t p = a.degree;
    const std::size_t q = b.degree;
    std::array<Point3D, POLES> pa;
    std::array<Point3D, POLES> pb;
    bool rational_a = false;
    bool rational_b = false;
    for (std::size_t i = 0; i <= p; ++i) {
        pa[i] = de_casteljau::cartesian(a.h[i]);
        rational_a = rational_a || a.h[i][3] != 1.0;
    }
    for (std::size_t j = 0; j <= q; ++j) {
        pb[j] = de_casteljau::cartesian(b.h[j]);
        rational_b = rational_b || b.h[j][3] != 1.0;
    }
    const Direction ea = direction(a, pa, rational_a);
    const Direction eb = direction(b, pb, rational_b);
    std::array<Vector3D, POLES * POLES> f;
    for (std::size_t i = 0; i <= p; ++i) {
        for (std::size_t j = 0; j <= q; ++j) f[i * POLES + j] = (a.h[i][3] * b.h[j][3]) * (pa[i] - pb[j]);
    }
    const double big_f = largest(f.data(), POLES * POLES);

    using G = Grids<0, 0>;
    G g;
    g.nx_ = ea.degree + p;
    g.ny_ = eb.degree + q;
    const std::size_t nx = g.nx_;
    const std::size_t ny = g.ny_;
    std::array<double, SIDE * SIDE> low{};
    for (std::size_t k = 0; k <= ea.degree; ++k) {
        for (std::size_t i = 0; i <= p; ++i) {
            const double w = C[ea.degree][k] * C[p][i] / C[nx][k + i];
            for (std::size_t j = 0; j <= q; ++j) low[G::at(k + i, j)] += w * dot(ea.e[k], f[i * POLES + j]);
        }
    }
    const std::size_t ry = ny - q;
    for (std::size_t i = 0; i <= nx; ++i) {
        for (std::size_t n = 0; n <= ny; ++n) {
            double v = 0.0;
            for (std::size_t j = (n > ry ? n - ry : 0); j <= std::min(n, q); ++j) {
                v += C[q][j] * C[ry][n - j] / C[ny][n] * low[G::at(i, j)];
            }
            g.g1[G::at(i, n)] = v;
        }
    }
    std::array<double, SIDE * SIDE> side{};
    for (std::size_t l = 0; l <= eb.degree; ++l) {
        for (std::size_t j = 0; j <= q; ++j) {
            const double w = C[eb.degree][l] * C[q][j] / C[ny][l + j];
            for (std::size_t i = 0; i <= p; ++i) side[G::at(i, l + j)] -= w * dot(eb.e[l], f[i * POLES + j]);
        }
    }
    const std::size_t rx = nx - p;
    for (std::size_t k = 0; k <= nx; ++k) {
        for (std::size_t n = 0; n <= ny; ++n) {
            double v = 0.0;
            for (std::size_t i = (k > rx ? k - rx : 0); i <= std::min(k, p); ++i) {
                v += C[p][i] * C[rx][k - i] / C[nx][k] * side[G::at(i, n)];
            }
            g.g2[G::at(k, n)] = v;
        }
    }
    const double m1 = ROUNDING * largest(ea.e.data(), ea.degree + 1) * big_f;
    const double m2 = ROUNDING * largest(eb.e.data(), eb.degree + 1) * big_f;
    return count_of(g, m1, m2);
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

// Whether a piece's weights are equal within far less than the rounding
// margin (the span conversion of a curve without weights leaves them within
// an ulp of 1): the piece is then a polynomial one.
bool even_weights(const BezierPiece& p) noexcept {
    const double w0 = p.h[0][3];
    for (std::size_t i = 1; i <= p.degree; ++i) {
        if (!(std::abs(p.h[i][3] - w0) <= EVEN_WEIGHTS * w0)) return false;
    }
    return true;
}

}  // namespace

StationaryCount stationary_count(const BezierPiece& a, const BezierPiece& b) noexcept {
    const std::size_t p = a.degree;
    const std::size_t q = b.degree;
    if (p == 0 || q == 0 || p > STATIONARY_DEGREE || q > STATIONARY_DEGREE) return StationaryCount::Unknown;
    for (std::size_t i = 0; i <= p; ++i) {
        if (!(a.h[i][3] > 0.0)) return StationaryCount::Unknown;
    }
    for (std::size_t j = 0; j <= q; ++j) {
        if (!(b.h[j][3] > 0.0)) return StationaryCount::Unknown;
    }
    // Polynomial cubics and their lower degrees, written out.
    if (p <= 3 && q <= 3 && even_weights(a) && even_weights(b)) {
        return with_cubic_degrees(p, q, [&]<std::size_t P, std::size_t Q>() { return polynomial_count<P, Q>(a, b); });
    }
    return general_count(a, b);
}

bool convex_along_each(const BezierPiece& a, const BezierPiece& b) noexcept {
    if (a.degree == 0 || b.degree == 0 || a.degree > 3 || b.degree > 3 || !even_weights(a) || !even_weights(b)) {
        return false;
    }
    return with_cubic_degrees(a.degree, b.degree,
                              [&]<std::size_t P, std::size_t Q>() { return convex_along_both<P, Q>(a, b); });
}
}  // namespace tavrilon
