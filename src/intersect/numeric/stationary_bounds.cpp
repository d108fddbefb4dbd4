#include "intersect/numeric/stationary_bounds.hpp"

#include <algorithm>
#include <cmath>

#include "bspline/de_casteljau.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

// Bidegrees up to 15 on either side: 3·5 − 1 for rational quintics.
constexpr std::size_t SIDE = 16;
constexpr std::size_t POLES = STATIONARY_DEGREE + 1;
using Tensor = std::array<double, SIDE * SIDE>;  // t[i * SIDE + j]: x index i, y index j

// Rounding of a coefficient relative to the largest products it sums.
constexpr double ROUNDING = 0x1p-40;

constexpr std::array<std::array<double, SIDE>, SIDE> binomials() {
    std::array<std::array<double, SIDE>, SIDE> c{};
    for (std::size_t n = 0; n < SIDE; ++n) {
        c[n][0] = 1.0;
        for (std::size_t k = 1; k <= n; ++k) c[n][k] = c[n - 1][k - 1] + (k < n ? c[n - 1][k] : 0.0);
    }
    return c;
}
constexpr auto C = binomials();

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

double largest(const Vector3D* v, std::size_t count) noexcept {
    double m = 0.0;
    for (std::size_t k = 0; k < count; ++k) m = std::max({m, std::abs(v[k].x), std::abs(v[k].y), std::abs(v[k].z)});
    return m;
}

// Raises the degree in x of t (columns 0 .. cols − 1) from `from` to `to`.
void elevate_x(Tensor& t, std::size_t from, std::size_t to, std::size_t cols) noexcept {
    if (from == to) return;
    const std::size_t r = to - from;
    Tensor out;
    for (std::size_t k = 0; k <= to; ++k) {
        for (std::size_t j = 0; j < cols; ++j) out[k * SIDE + j] = 0.0;
        for (std::size_t i = (k > r ? k - r : 0); i <= std::min(k, from); ++i) {
            const double f = C[from][i] * C[r][k - i] / C[to][k];
            for (std::size_t j = 0; j < cols; ++j) out[k * SIDE + j] += f * t[i * SIDE + j];
        }
    }
    for (std::size_t k = 0; k <= to; ++k) {
        for (std::size_t j = 0; j < cols; ++j) t[k * SIDE + j] = out[k * SIDE + j];
    }
}

// Raises the degree in y of t (rows 0 .. rows − 1) from `from` to `to`.
void elevate_y(Tensor& t, std::size_t from, std::size_t to, std::size_t rows) noexcept {
    if (from == to) return;
    const std::size_t r = to - from;
    std::array<double, SIDE> out;
    for (std::size_t i = 0; i < rows; ++i) {
        double* row = t.data() + i * SIDE;
        for (std::size_t k = 0; k <= to; ++k) {
            double s = 0.0;
            for (std::size_t j = (k > r ? k - r : 0); j <= std::min(k, from); ++j) {
                s += C[from][j] * C[r][k - j] / C[to][k] * row[j];
            }
            out[k] = s;
        }
        std::copy(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(to + 1), row);
    }
}

// +1 when every coefficient exceeds `margin`, −1 when every one is below
// −margin, else 0 (a NaN gives 0).
int strict_sign(const Tensor& t, std::size_t nx, std::size_t ny, double margin) noexcept {
    bool positive = true;
    bool negative = true;
    for (std::size_t i = 0; i <= nx; ++i) {
        for (std::size_t j = 0; j <= ny; ++j) {
            const double v = t[i * SIDE + j];
            positive = positive && v > margin;
            negative = negative && v < -margin;
        }
        if (!positive && !negative) return 0;
    }
    return positive ? 1 : -1;
}

struct Range {
    double lo = 0.0;
    double hi = 0.0;
};

// Bounds of the differences of t along x (t[i + 1][j] − t[i][j]) and along y.
void difference_ranges(const Tensor& t, std::size_t nx, std::size_t ny, Range& along_x, Range& along_y) noexcept {
    along_x = {INFINITY, -INFINITY};
    along_y = {INFINITY, -INFINITY};
    for (std::size_t i = 0; i <= nx; ++i) {
        for (std::size_t j = 0; j <= ny; ++j) {
            const double v = t[i * SIDE + j];
            if (i < nx) {
                const double d = t[(i + 1) * SIDE + j] - v;
                along_x.lo = std::min(along_x.lo, d);
                along_x.hi = std::max(along_x.hi, d);
            }
            if (j < ny) {
                const double d = t[i * SIDE + j + 1] - v;
                along_y.lo = std::min(along_y.lo, d);
                along_y.hi = std::max(along_y.hi, d);
            }
        }
    }
}

double magnitude_of(const Range& r) noexcept { return std::max(std::abs(r.lo), std::abs(r.hi)); }

}  // namespace

StationaryCount stationary_count(const BezierPiece& a, const BezierPiece& b) noexcept {
    const std::size_t p = a.degree;
    const std::size_t q = b.degree;
    if (p == 0 || q == 0 || p > STATIONARY_DEGREE || q > STATIONARY_DEGREE) return StationaryCount::Unknown;
    std::array<Point3D, POLES> pa;
    std::array<Point3D, POLES> pb;
    bool rational_a = false;
    bool rational_b = false;
    for (std::size_t i = 0; i <= p; ++i) {
        if (!(a.h[i][3] > 0.0)) return StationaryCount::Unknown;
        pa[i] = de_casteljau::cartesian(a.h[i]);
        rational_a = rational_a || a.h[i][3] != 1.0;
    }
    for (std::size_t j = 0; j <= q; ++j) {
        if (!(b.h[j][3] > 0.0)) return StationaryCount::Unknown;
        pb[j] = de_casteljau::cartesian(b.h[j]);
        rational_b = rational_b || b.h[j][3] != 1.0;
    }
    const Direction ea = direction(a, pa, rational_a);
    const Direction eb = direction(b, pb, rational_b);

    // F = w_i·v_j·(P_i − Q_j): a positive multiple of a(x) − b(y).
    std::array<Vector3D, POLES * POLES> f;
    for (std::size_t i = 0; i <= p; ++i) {
        for (std::size_t j = 0; j <= q; ++j) f[i * POLES + j] = (a.h[i][3] * b.h[j][3]) * (pa[i] - pb[j]);
    }
    const double big_f = largest(f.data(), POLES * POLES);

    // G1 = Ea·F over bidegree (ea + p, q), G2 = −Eb·F over (p, eb + q); both
    // raised to (nx, ny).
    const std::size_t nx = ea.degree + p;
    const std::size_t ny = eb.degree + q;
    Tensor g1;
    Tensor g2;
    for (std::size_t m = 0; m <= nx; ++m) {
        for (std::size_t j = 0; j <= q; ++j) g1[m * SIDE + j] = 0.0;
    }
    for (std::size_t k = 0; k <= ea.degree; ++k) {
        for (std::size_t i = 0; i <= p; ++i) {
            const double w = C[ea.degree][k] * C[p][i] / C[nx][k + i];
            for (std::size_t j = 0; j <= q; ++j) g1[(k + i) * SIDE + j] += w * dot(ea.e[k], f[i * POLES + j]);
        }
    }
    for (std::size_t i = 0; i <= p; ++i) {
        for (std::size_t n = 0; n <= ny; ++n) g2[i * SIDE + n] = 0.0;
        for (std::size_t l = 0; l <= eb.degree; ++l) {
            for (std::size_t j = 0; j <= q; ++j) {
                const double w = C[eb.degree][l] * C[q][j] / C[ny][l + j];
                g2[i * SIDE + l + j] -= w * dot(eb.e[l], f[i * POLES + j]);
            }
        }
    }
    elevate_y(g1, q, ny, nx + 1);
    elevate_x(g2, p, nx, ny + 1);
    const double m1 = ROUNDING * largest(ea.e.data(), ea.degree + 1) * big_f;
    const double m2 = ROUNDING * largest(eb.e.data(), eb.degree + 1) * big_f;
    if (!(m1 == m1) || !(m2 == m2) || !is_finite(m1) || !is_finite(m2)) return StationaryCount::Unknown;
    if (strict_sign(g1, nx, ny, m1) != 0 || strict_sign(g2, nx, ny, m2) != 0) return StationaryCount::None;

    // The mean Jacobian of (G1, G2) over the pair, from the differences of
    // the last and first rows and columns, and its adjugate rows.
    double j11 = 0.0;
    double j12 = 0.0;
    double j21 = 0.0;
    double j22 = 0.0;
    for (std::size_t j = 0; j <= ny; ++j) {
        j11 += g1[nx * SIDE + j] - g1[j];
        j21 += g2[nx * SIDE + j] - g2[j];
    }
    for (std::size_t i = 0; i <= nx; ++i) {
        j12 += g1[i * SIDE + ny] - g1[i * SIDE];
        j22 += g2[i * SIDE + ny] - g2[i * SIDE];
    }
    j11 /= static_cast<double>(ny + 1);
    j21 /= static_cast<double>(ny + 1);
    j12 /= static_cast<double>(nx + 1);
    j22 /= static_cast<double>(nx + 1);
    const double det = j11 * j22 - j12 * j21;
    if (!is_finite(det) || det == 0.0) return StationaryCount::Unknown;
    const double sign = det > 0.0 ? 1.0 : -1.0;
    // H = sign·adj(J)·G: its Jacobian over the pair is |det|·I at the mean.
    const double r11 = sign * j22;
    const double r12 = -sign * j12;
    const double r21 = -sign * j21;
    const double r22 = sign * j11;
    Tensor h1;
    Tensor h2;
    for (std::size_t i = 0; i <= nx; ++i) {
        for (std::size_t j = 0; j <= ny; ++j) {
            const std::size_t k = i * SIDE + j;
            h1[k] = r11 * g1[k] + r12 * g2[k];
            h2[k] = r21 * g1[k] + r22 * g2[k];
        }
    }
    // The combination's own rounding adds to that of its terms.
    const double mh1 = (std::abs(r11) * m1 + std::abs(r12) * m2) * 2.0;
    const double mh2 = (std::abs(r21) * m1 + std::abs(r22) * m2) * 2.0;
    if (strict_sign(h1, nx, ny, mh1) != 0 || strict_sign(h2, nx, ny, mh2) != 0) return StationaryCount::None;

    // The Jacobian of H over the pair: its entries are positive multiples
    // (nx or ny) of the coefficient differences, the same multiple on both
    // sides of the determinant test.
    Range h1x;
    Range h1y;
    Range h2x;
    Range h2y;
    difference_ranges(h1, nx, ny, h1x, h1y);
    difference_ranges(h2, nx, ny, h2x, h2y);
    const double sx = static_cast<double>(nx);
    const double sy = static_cast<double>(ny);
    const double d11 = sx * h1x.lo - 2.0 * sx * mh1;
    const double d22 = sy * h2y.lo - 2.0 * sy * mh2;
    const double o12 = sy * magnitude_of(h1y) + 2.0 * sy * mh1;
    const double o21 = sx * magnitude_of(h2x) + 2.0 * sx * mh2;
    if (d11 > 0.0 && d22 > 0.0 && d11 * d22 > o12 * o21) return StationaryCount::AtMostOne;
    return StationaryCount::Unknown;
}

}  // namespace tavrilon
