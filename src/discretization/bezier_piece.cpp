/*
 * Computes how many chords a polynomial or rational Bezier piece needs to stay within a chord
 * deviation and an optional angle limit, and evaluates or subdivides such pieces. Context::make
 * prepares binomial factor tables for one degree and rational flag; turning then reads them for
 * each piece, so piece and context must agree on both. bounds joins the chord bound and the
 * turning into one segment count. Points are homogeneous, with the coordinates already multiplied
 * by the weight in slot 3, and de Casteljau steps work on all four slots before a division.
 */
#include "discretization/bezier_piece.hpp"

#include <cmath>
#include <string>

#include "angles.hpp"
#include "discretization/count_search.hpp"
#include "fp.hpp"
#include "internal_failure.hpp"

namespace tavrilon::discretization {

namespace {

using Vec = std::array<double, 3>;

// Hodograph vectors: up to 2 · 25.
constexpr std::size_t HODOGRAPH_CAPACITY = 2 * (PIECE_CAPACITY - 1);

Vec sub(const Vec& a, const Vec& b) noexcept { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Vec& a, const Vec& b) noexcept { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vec& a) noexcept { return std::sqrt(dot(a, a)); }
Vec cross(const Vec& a, const Vec& b) noexcept {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Drops the weight without dividing by it, so the result is a Cartesian point only where the
// weight is 1. The polynomial branches below rely on that.
Vec xyz(const HomogeneousPoint& q) noexcept { return {q[0], q[1], q[2]}; }

void binomials(std::size_t n, std::array<double, PRODUCT_CAPACITY>& out) noexcept {
    out[0] = 1.0;
    // Multiplying before dividing gives a whole number at each step, exact while the product stays
    // below 2^53. For n = 4 the row is 1, 4, 6, 4, 1.
    for (std::size_t i = 1; i <= n; ++i) out[i] = out[i - 1] * static_cast<double>(n - i + 1) / static_cast<double>(i);
}

// Second differences x_{i+2} - 2·x_{i+1} + x_i of the first three coordinates.
Vec second_difference(const Vec& a, const Vec& b, const Vec& c) noexcept {
    return {c[0] - 2.0 * b[0] + a[0], c[1] - 2.0 * b[1] + a[1], c[2] - 2.0 * b[2] + a[2]};
}

// De Casteljau at u over the first n homogeneous points, in place: q[0]
// receives the point.
inline void casteljau_in_place(HomogeneousPoint* q, std::size_t n, double u) noexcept {
    // Round j leaves n - j live points. Going up in i reads q[i + 1] before it is overwritten, so
    // no second buffer is needed.
    for (std::size_t j = 1; j < n; ++j) {
        for (std::size_t i = 0; i + j < n; ++i) {
            for (std::size_t c = 0; c < 4; ++c) q[i][c] = q[i][c] + (q[i + 1][c] - q[i][c]) * u;
        }
    }
}

template <std::size_t N>
Point3D casteljau_point(const HomogeneousPoint* points, double u) noexcept {
    std::array<HomogeneousPoint, N> q;
    for (std::size_t i = 0; i < N; ++i) q[i] = points[i];
    casteljau_in_place(q.data(), N, u);
    // The division comes last because interpolating already divided points would give a different
    // curve when weights differ. The interpolated weight must not be zero.
    return Point3D{q[0][0] / q[0][3], q[0][1] / q[0][3], q[0][2] / q[0][3]};
}

// Upper bound on the distance between the piece and its chord, from the second-derivative rule
// max|C''| / 8 with |C''| <= m(m - 1)·max|Δ²P|. For points (0,0), (1,1), (2,0) the second
// difference has length 2 and the scale is 0.25, giving 0.5, the real height of that parabola.
// Degrees below 2 are straight and give 0.
double chord_bound(const BezierPiece& piece) noexcept {
    const std::size_t m = piece.degree;
    if (m < 2) return 0.0;
    const auto& q = piece.points;
    const double scale = static_cast<double>(m * (m - 1)) * 0.125;
    if (!piece.rational) {
        double largest = 0.0;
        for (std::size_t i = 0; i + 2 <= m; ++i) {
            largest = max_ignoring_nan(largest, norm(second_difference(xyz(q[i]), xyz(q[i + 1]), xyz(q[i + 2]))));
        }
        return scale * largest;
    }
    // Relative to the centroid c of the Cartesian points, the curve is V / w with
    // V = A - w·c; its distance to the chord is at most
    // N·(max|Δ²V| + ρ·max|Δ²w|) / min w, ρ the largest distance of a point from c.
    std::array<Vec, PIECE_CAPACITY> cartesian;
    Vec centroid{0.0, 0.0, 0.0};
    for (std::size_t i = 0; i <= m; ++i) {
        cartesian[i] = {q[i][0] / q[i][3], q[i][1] / q[i][3], q[i][2] / q[i][3]};
        for (std::size_t c = 0; c < 3; ++c) centroid[c] += cartesian[i][c];
    }
    const double inv = 1.0 / static_cast<double>(m + 1);
    for (std::size_t c = 0; c < 3; ++c) centroid[c] = inv * centroid[c];
    double rho = 0.0;
    double w_min = INFINITY;
    std::array<Vec, PIECE_CAPACITY> v;
    for (std::size_t i = 0; i <= m; ++i) {
        rho = max_ignoring_nan(rho, norm(sub(cartesian[i], centroid)));
        w_min = min_ignoring_nan(w_min, q[i][3]);
        // Measuring from the centroid keeps rho small and the bound independent of where the piece
        // lies in space.
        for (std::size_t c = 0; c < 3; ++c) v[i][c] = q[i][c] - q[i][3] * centroid[c];
    }
    double e = 0.0;
    double omega = 0.0;
    for (std::size_t i = 0; i + 2 <= m; ++i) {
        e = max_ignoring_nan(e, norm(second_difference(v[i], v[i + 1], v[i + 2])));
        omega = max_ignoring_nan(omega, std::fabs(q[i + 2][3] - 2.0 * q[i + 1][3] + q[i][3]));
    }
    // Dividing by the smallest weight is a valid bound only for positive weights. With all weights
    // 1, omega is 0 and this becomes the polynomial result.
    return scale * (rho * omega + e) / w_min;
}

}  // namespace

// Tables for multiplying Bernstein forms of degrees a and b: the pair (i, j) contributes to
// coefficient i + j with factor C(a,i)·C(b,j) / C(a+b,i+j). For a = b = 1 the middle coefficient
// takes both mixed pairs at 1/2 each. The size check comes first because a + b + 1 entries are
// written.
Products Products::make(std::size_t a, std::size_t b) {
    if (a + b >= PRODUCT_CAPACITY) {
        throw InternalFailure("Products::make: degrees " + std::to_string(a) + " and " + std::to_string(b) +
                              " exceed the table size");
    }
    Products p;
    binomials(a, p.left_binomials);
    binomials(b, p.right_binomials);
    std::array<double, PRODUCT_CAPACITY> sum{};
    binomials(a + b, sum);
    for (std::size_t k = 0; k <= a + b; ++k) p.inverse_binomials[k] = 1.0 / sum[k];
    return p;
}

Context Context::make(const DiscretizationCriteria& criteria, std::size_t degree, bool rational) {
    // Degree 0 is handled as 1 so that the unsigned p - 1 cannot wrap.
    const std::size_t p = degree < 1 ? 1 : degree;
    // Degree of the tangent polynomial: p - 1 for a polynomial, and (p - 1) + p for the rational
    // numerator A'w - Aw'. A cubic gives 2 or 5.
    const std::size_t d = rational ? 2 * p - 1 : p - 1;
    if (p >= PIECE_CAPACITY) throw InternalFailure("Context::make: degree above 25");
    Context context;
    context.criteria = criteria;
    context.derivative = rational ? Products::make(p - 1, p) : Products::make(p - 1, 0);
    context.cross = Products::make(d, d == 0 ? 0 : d - 1);
    context.square = Products::make(d, d);
    context.hodograph_degree = d;
    if (rational) {
        const Products& t = context.derivative;
        for (std::size_t i = 0; i < p; ++i) {
            for (std::size_t j = 0; j <= p; ++j) {
                context.derivative_factors[i * FACTOR_STRIDE + j] =
                    t.left_binomials[i] * t.right_binomials[j] * t.inverse_binomials[i + j];
            }
        }
    }
    const Products& cp = context.cross;
    const double dd = static_cast<double>(d);
    for (std::size_t j = 0; j <= d; ++j) {
        for (std::size_t i = 0; i < d; ++i) {
            // The factor dd belongs to the derivative D', whose control vectors are d times the
            // differences of D's. turning passes in the plain differences.
            context.cross_factors[j * FACTOR_STRIDE + i] =
                cp.left_binomials[j] * cp.right_binomials[i] * cp.inverse_binomials[i + j] * dd;
        }
    }
    const Products& sp = context.square;
    for (std::size_t i = 0; i <= d; ++i) {
        // Filled for j >= i, since the dot product is symmetric; turning doubles the mixed terms
        // to make up for the other half.
        for (std::size_t j = i; j <= d; ++j) {
            context.square_factors[i * FACTOR_STRIDE + j] =
                sp.left_binomials[i] * sp.right_binomials[j] * sp.inverse_binomials[i + j];
        }
    }
    return context;
}

// Cuts at local fraction t, not at a curve parameter. With coordinates 0, 4, 4 and t = 0.5 the
// rounds give 2, 4 and then 3, so the left half is 0, 2, 3 and the right half 3, 4, 4.
std::pair<BezierPiece, BezierPiece> BezierPiece::split(double t) const {
    if (degree >= PIECE_CAPACITY) throw InternalFailure("BezierPiece::split: degree above 25");
    const std::size_t m = degree;
    std::pair<BezierPiece, BezierPiece> halves;
    BezierPiece& left = halves.first;
    BezierPiece& right = halves.second;
    left.first = first;
    right.last = last;
    left.degree = right.degree = m;
    left.rational = right.rational = rational;
    std::array<HomogeneousPoint, PIECE_CAPACITY> q;
    for (std::size_t i = 0; i <= m; ++i) q[i] = points[i];
    left.points[0] = q[0];
    right.points[m] = q[m];
    for (std::size_t j = 1; j <= m; ++j) {
        for (std::size_t i = 0; i + j <= m; ++i) {
            for (std::size_t c = 0; c < 4; ++c) q[i][c] = q[i][c] + (q[i + 1][c] - q[i][c]) * t;
        }
        // After round j the first live point is the left half's control point j, and the last live
        // one is the right half's control point m - j.
        left.points[j] = q[0];
        right.points[m - j] = q[m - j];
    }
    // Both halves receive the same rounded value, so their ranges meet without gap or overlap.
    const double x = t * (last - first) + first;
    left.last = x;
    right.first = x;
    return halves;
}

// Expects first <= a < b <= last, since an end outside the range is relabelled without extending
// the curve. The second fraction is taken in what the first cut left: from [0, 4] to [1, 3] the
// cuts are at 1/4 and then 2/3.
BezierPiece BezierPiece::restricted(double a, double b) const {
    BezierPiece piece = *this;
    if (a > piece.first) piece = piece.split((a - piece.first) / (piece.last - piece.first)).second;
    if (b < piece.last) piece = piece.split((b - piece.first) / (piece.last - piece.first)).first;
    // Overwrites the ends because the parameter computed by split can differ from a or b by
    // rounding.
    piece.first = a;
    piece.last = b;
    return piece;
}

Point3D BezierPiece::point_at(double u) const {
    // Low degrees get unrolled copies of the same de Casteljau steps.
    switch (degree) {
        case 1: return casteljau_point<2>(points.data(), u);
        case 2: return casteljau_point<3>(points.data(), u);
        case 3: return casteljau_point<4>(points.data(), u);
        case 4: return casteljau_point<5>(points.data(), u);
        case 5: return casteljau_point<6>(points.data(), u);
        default: break;
    }
    // Degree 0 also arrives here and returns its single point, as no interpolation round runs.
    if (degree >= PIECE_CAPACITY) throw InternalFailure("BezierPiece::point_at: degree above 25");
    std::array<HomogeneousPoint, PIECE_CAPACITY> q;
    for (std::size_t i = 0; i <= degree; ++i) q[i] = points[i];
    casteljau_in_place(q.data(), degree + 1, u);
    return Point3D{q[0][0] / q[0][3], q[0][1] / q[0][3], q[0][2] / q[0][3]};
}

// Bounds |D × D'| / |D|², the rate at which the tangent direction turns per unit of local
// fraction, for the hodograph D. Two bounds are formed and the smaller is returned. The result is
// empty when the hodograph vectors do not all point clearly to one side of an axis.
std::optional<double> BezierPiece::turning(const Context& context) const {
    const std::size_t m = degree;
    if (m == 0) return std::nullopt;
    if (m >= PIECE_CAPACITY) throw InternalFailure("BezierPiece::turning: degree above 25");

    // Hodograph: Bezier vectors of a polynomial along the tangent (positive
    // constant factors left out).
    std::array<Vec, HODOGRAPH_CAPACITY> h;
    std::size_t c = 0;
    if (!rational) {
        c = m;
        for (std::size_t k = 0; k < m; ++k) h[k] = sub(xyz(points[k + 1]), xyz(points[k]));
    } else {
        // A'w - Aw' in degree 2m - 1: term (i, j) adds to D_{i+j}; each
        // coefficient is summed in increasing i.
        c = 2 * m;
        const auto& t = context.derivative_factors;
        std::array<Vec, PIECE_CAPACITY> da;
        std::array<double, PIECE_CAPACITY> dw;
        for (std::size_t i = 0; i < m; ++i) {
            da[i] = sub(xyz(points[i + 1]), xyz(points[i]));
            dw[i] = points[i + 1][3] - points[i][3];
        }
        for (std::size_t k = 0; k < c; ++k) {
            Vec sum{0.0, 0.0, 0.0};
            // Starts where j = k - i no longer exceeds m. For m = 2 and k = 3 the sole term is i =
            // 1, j = 2.
            for (std::size_t i = k > m ? k - m : 0; i < m && i <= k; ++i) {
                const std::size_t j = k - i;
                const double f = t[i * Context::FACTOR_STRIDE + j];
                const double wj = points[j][3];
                for (std::size_t a = 0; a < 3; ++a) sum[a] += f * (da[i][a] * wj - dw[i] * points[j][a]);
            }
            h[k] = sum;
        }
    }

    // Axis: the sum of the unit hodograph vectors.
    Vec sigma{0.0, 0.0, 0.0};
    double largest2 = 0.0;  // the largest squared length
    for (std::size_t k = 0; k < c; ++k) {
        const double len2 = dot(h[k], h[k]);
        const double len = std::sqrt(len2);
        largest2 = max_ignoring_nan(largest2, len2);
        for (std::size_t i = 0; i < 3; ++i) sigma[i] += h[k][i] / len;
    }
    const double sigma2 = dot(sigma, sigma);
    // Written as a negation so that NaN is caught too: a zero hodograph vector, as from two equal
    // neighbouring points of a polynomial piece, divides 0 by 0 above and ends here without a
    // bound.
    if (!(sigma2 > 0.0)) return std::nullopt;
    const double sigma_len = std::sqrt(sigma2);
    const Vec e{sigma[0] / sigma_len, sigma[1] / sigma_len, sigma[2] / sigma_len};

    double g = INFINITY;
    for (std::size_t k = 0; k < c; ++k) g = min_ignoring_nan(g, dot(h[k], e));
    // g is the least component along the axis, and by convexity |D| never drops below it. The
    // threshold is relative to the longest vector, so it does not depend on the model's scale.
    if (std::isnan(g) || g <= 1e-6 * std::sqrt(largest2)) return std::nullopt;

    const std::size_t d = c - 1;
    if (d != context.hodograph_degree) throw InternalFailure("BezierPiece::turning: piece and context degrees differ");
    std::array<Vec, HODOGRAPH_CAPACITY> dh;
    double lambda2 = 0.0;
    for (std::size_t k = 0; k < d; ++k) {
        dh[k] = sub(h[k + 1], h[k]);
        lambda2 = max_ignoring_nan(lambda2, dot(dh[k], dh[k]));
    }
    const double lambda = std::sqrt(lambda2);
    const double dd = static_cast<double>(d);
    // First bound: |D'| <= d·lambda divided by |D| >= g.
    double turning = lambda * dd / g;

    // |D × D'| over D·D from Bernstein coefficients.
    // Term (j, i) adds to X_{i+j}, each coefficient summed in increasing j.
    std::array<Vec, PRODUCT_CAPACITY> x;
    const auto& cf = context.cross_factors;
    for (std::size_t k = 0; k < 2 * d; ++k) {
        Vec sum{0.0, 0.0, 0.0};
        // The start keeps i = k - j at most d - 1, the last index of dh. The product has degree 2d
        // - 1, hence 2d coefficients.
        for (std::size_t j = k + 1 > d ? k + 1 - d : 0; j <= d && j <= k; ++j) {
            const std::size_t i = k - j;
            const double f = cf[j * Context::FACTOR_STRIDE + i];
            const Vec v = cross(h[j], dh[i]);
            for (std::size_t a = 0; a < 3; ++a) sum[a] += f * v[a];
        }
        x[k] = sum;
    }
    // Pairs i <= j with i + j = k, summed in increasing i.
    std::array<double, PRODUCT_CAPACITY> s;
    const auto& sf = context.square_factors;
    for (std::size_t k = 0; k <= 2 * d; ++k) {
        double sum = 0.0;
        for (std::size_t i = k > d ? k - d : 0; 2 * i <= k; ++i) {
            const std::size_t j = k - i;
            double term = sf[i * Context::FACTOR_STRIDE + j] * dot(h[i], h[j]);
            if (i != j) term = 2.0 * term;
            sum += term;
        }
        s[k] = sum;
    }
    double s_min = INFINITY;
    for (std::size_t k = 0; k <= 2 * d; ++k) s_min = min_ignoring_nan(s_min, s[k]);
    // The smallest Bernstein coefficient is a lower bound for D·D and is usable only if positive.
    // Vectors (1,1) and (1,-1) give 2, 0, 2, so the first bound, 2, stands. Vectors (1,0) and
    // (3,0) change speed but not direction: the first bound is 2, this one 0.
    if (s_min > 0.0) {
        double k_bound = 0.0;
        if (d > 0) {
            double x_max2 = 0.0;
            for (std::size_t k = 0; k < 2 * d; ++k) x_max2 = max_ignoring_nan(x_max2, dot(x[k], x[k]));
            k_bound = std::sqrt(x_max2) / s_min;
        }
        turning = min_ignoring_nan(turning, k_bound);
    }
    return turning;
}

// A polynomial of degree at most 2 is charged half its turning up to a quarter turn; other pieces
// are charged all of it. A turning of 1.0 counts as 0.5 or 1.0.
double BezierPiece::angle_for_turning(double x) const noexcept {
    return !rational && degree <= 2 ? angle_of_turning(x) : angle_of_full_turning(x);
}

// Without an angle limit the turning is left unset. If a limit exists but no turning bound does,
// bounded becomes false and count covers the chord deviation alone, so callers must check the
// flag.
PieceBounds BezierPiece::bounds(const Context& context) const {
    PieceBounds b;
    b.chord = chord_bound(*this);
    b.count = chord_segments(b.chord, context.criteria.max_chord_deviation);
    const std::optional<double> alpha = context.criteria.angle_limit();
    if (!alpha) return b;
    b.turning = turning(context);
    if (!b.turning) {
        b.bounded = false;
        return b;
    }
    const double t = *b.turning;
    const double a = *alpha;
    // Cutting into n equal steps divides the turning by n. With t = 2 and a = 0.5, a cubic needs 4
    // steps, while a polynomial of degree 2 meets the limit with 2.
    const std::uint64_t by_angle = smallest_count(
        [&](std::uint64_t n) { return a >= angle_for_turning(t / static_cast<double>(n)); }, t / a);
    // Both tests get easier as n grows, so the larger count satisfies both.
    b.count = b.count > by_angle ? b.count : by_angle;
    return b;
}

// The deviation falls with the square of the count. For chord 1 and s 0.1 the estimate is
// ceil(3.16) = 4, and 1/16 passes where 1/9 does not. The predicate repeats the actual division,
// so rounding in the square root does not decide acceptance.
std::uint64_t chord_segments(double chord, double s) {
    return smallest_count(
        [&](std::uint64_t n) {
            const double dn = static_cast<double>(n);
            return s >= chord / (dn * dn);
        },
        std::ceil(std::sqrt(chord / s)));
}

// Half the turning up to HALF_PI, then the whole, capped at PI: 1.5 gives 0.75 but 1.6 gives 1.6.
// Despite the jump it never decreases as x grows, so more segments cannot worsen the angle. NaN
// counts as the worst case, PI.
double angle_of_turning(double x) noexcept {
    if (std::isnan(x)) return PI;
    if (x <= HALF_PI) return x / 2.0;
    return x < PI ? x : PI;
}

double angle_of_full_turning(double x) noexcept {
    if (std::isnan(x)) return PI;
    return x < PI ? x : PI;
}

}  // namespace tavrilon::discretization
