#include "surfaces/bspline/net_bounds.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "values/fp.hpp"
#include "values/platform.hpp"

namespace tavrilon {

Interval square_bound(Interval a) noexcept {
    const double lo2 = a.lo * a.lo;
    const double hi2 = a.hi * a.hi;
    const double lower = a.lo <= 0.0 && 0.0 <= a.hi ? 0.0 : lower_ignoring_nan(lo2, hi2);
    return {lower, upper_ignoring_nan(lo2, hi2)};
}

double magnitude_bound(Interval a) noexcept { return upper_ignoring_nan(std::abs(a.lo), std::abs(a.hi)); }

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Largest net: degree 25 in both directions, homogeneous.
constexpr std::size_t MAX_NET = 26 * 26 * 4;

inline Interval scaled(Interval a, double x) noexcept { return {a.lo * x, a.hi * x}; }
inline Interval doubled(Interval a) noexcept { return {a.lo * 2.0, a.hi * 2.0}; }

// Running minimum and maximum; a NaN never enters.
struct Range {
    double lo = kInf;
    double hi = -kInf;
    void add(double x) noexcept {
        lo = x < lo ? x : lo;
        hi = x > hi ? x : hi;
    }
    Interval interval() const noexcept { return {lo, hi}; }
};

using Ranges = std::array<Range, 4>;

// Ranges of the differences of one kind over the working net `a` (C numbers
// per point, `cols` points per row); diff(i, j, k) forms one difference.
template <std::size_t C, class Diff>
inline Ranges difference_ranges(std::size_t i_end, std::size_t j_end, Diff diff) noexcept {
    Ranges r{};
    for (std::size_t i = 0; i < i_end; ++i) {
        for (std::size_t j = 0; j < j_end; ++j) {
            for (std::size_t k = 0; k < C; ++k) r[k].add(diff(i, j, k));
        }
    }
    return r;
}

using Pair = platform::F64x2;

// Running minimum and maximum of two lanes; a NaN never enters.
struct PairRange {
    Pair lo{kInf, kInf};
    Pair hi{-kInf, -kInf};
    void add(Pair x) noexcept {
        lo = platform::min_else_second(x, lo);
        hi = platform::max_else_second(x, hi);
    }
};

// The scaled difference ranges of a net, one interval per coordinate (the
// weight last): the first differences along the rows (u) and the columns (v),
// and the second ones, each times its degree factor.
struct DifferenceRanges {
    std::array<Interval, 4> nu{};
    std::array<Interval, 4> nv{};
    std::array<Interval, 4> nuu{};
    std::array<Interval, 4> nuv{};
    std::array<Interval, 4> nvv{};
};

// The difference ranges for a homogeneous R x K net `a`, the four
// coordinates taken two at a time: the same differences as the plain loops,
// each range fed in the same order.
template <std::size_t R, std::size_t K>
inline void pair_difference_ranges(const double* a, bool second, double dp, double dq, DifferenceRanges& n) noexcept {
    const auto at = [&](std::size_t i, std::size_t j, std::size_t h) {
        const double* c = a + (i * K + j) * 4 + 2 * h;
        return Pair{c[0], c[1]};
    };
    Pair du[(R - 1) * K][2];
    Pair dv[R * (K - 1)][2];
    for (std::size_t i = 0; i + 1 < R; ++i) {
        for (std::size_t j = 0; j < K; ++j) {
            for (std::size_t h = 0; h < 2; ++h) du[i * K + j][h] = at(i + 1, j, h) - at(i, j, h);
        }
    }
    for (std::size_t i = 0; i < R; ++i) {
        for (std::size_t j = 0; j + 1 < K; ++j) {
            for (std::size_t h = 0; h < 2; ++h) dv[i * (K - 1) + j][h] = at(i, j + 1, h) - at(i, j, h);
        }
    }
    const auto finish = [](const PairRange(&r)[2], double factor) {
        std::array<Interval, 4> out{};
        for (std::size_t k = 0; k < 4; ++k) out[k] = scaled({r[k / 2].lo[k % 2], r[k / 2].hi[k % 2]}, factor);
        return out;
    };
    PairRange ru[2];
    PairRange rv[2];
    for (std::size_t i = 0; i + 1 < R; ++i) {
        for (std::size_t j = 0; j < K; ++j) {
            for (std::size_t h = 0; h < 2; ++h) ru[h].add(du[i * K + j][h]);
        }
    }
    for (std::size_t i = 0; i < R; ++i) {
        for (std::size_t j = 0; j + 1 < K; ++j) {
            for (std::size_t h = 0; h < 2; ++h) rv[h].add(dv[i * (K - 1) + j][h]);
        }
    }
    n.nu = finish(ru, dp);
    n.nv = finish(rv, dq);
    if (!second) return;
    if constexpr (R >= 3) {
        PairRange r[2];
        for (std::size_t i = 0; i + 2 < R; ++i) {
            for (std::size_t j = 0; j < K; ++j) {
                for (std::size_t h = 0; h < 2; ++h) r[h].add(du[(i + 1) * K + j][h] - du[i * K + j][h]);
            }
        }
        n.nuu = finish(r, dp * (dp - 1.0));
    }
    {
        PairRange r[2];
        for (std::size_t i = 0; i + 1 < R; ++i) {
            for (std::size_t j = 0; j + 1 < K; ++j) {
                for (std::size_t h = 0; h < 2; ++h) r[h].add(du[i * K + j + 1][h] - du[i * K + j][h]);
            }
        }
        n.nuv = finish(r, dp * dq);
    }
    if constexpr (K >= 3) {
        PairRange r[2];
        for (std::size_t i = 0; i < R; ++i) {
            for (std::size_t j = 0; j + 2 < K; ++j) {
                for (std::size_t h = 0; h < 2; ++h) r[h].add(dv[i * (K - 1) + j + 1][h] - dv[i * (K - 1) + j][h]);
            }
        }
        n.nvv = finish(r, dq * (dq - 1.0));
    }
}

// The C numbers of point (i, j) of a net stored row by row, `row` numbers a
// row.
template <std::size_t C>
struct NetAt {
    const double* a;
    std::size_t row;
    double operator()(std::size_t i, std::size_t j, std::size_t k) const noexcept { return a[i * row + j * C + k]; }
};

// The first C ranges times `factor`, or [0, 0] each when the differences do
// not exist.
template <std::size_t C>
inline std::array<Interval, 4> scaled_ranges(const Ranges& r, bool present, double factor) noexcept {
    std::array<Interval, 4> out{};
    if (present) {
        for (std::size_t k = 0; k < C; ++k) out[k] = scaled(r[k].interval(), factor);
    }
    return out;
}

// The difference ranges for an R x K net with the first differences taken
// once and the second ones formed as their differences: the same
// subtractions as plain_difference_ranges writes out.
template <std::size_t C, std::size_t R, std::size_t K>
TAVRILON_FORCE_INLINE void unrolled_difference_ranges(NetAt<C> at, bool second, double dp, double dq,
                                                      DifferenceRanges& n) noexcept {
    constexpr std::size_t p = R - 1;
    constexpr std::size_t q = K - 1;
    std::array<double, (R - 1) * K * C> du;
    std::array<double, R*(K - 1) * C> dv;
    for (std::size_t i = 0; i + 1 < R; ++i) {
        for (std::size_t j = 0; j < K; ++j) {
            for (std::size_t k = 0; k < C; ++k) du[(i * K + j) * C + k] = at(i + 1, j, k) - at(i, j, k);
        }
    }
    for (std::size_t i = 0; i < R; ++i) {
        for (std::size_t j = 0; j + 1 < K; ++j) {
            for (std::size_t k = 0; k < C; ++k) dv[(i * (K - 1) + j) * C + k] = at(i, j + 1, k) - at(i, j, k);
        }
    }
    const auto d_u = [&](std::size_t i, std::size_t j, std::size_t k) { return du[(i * K + j) * C + k]; };
    const auto d_v = [&](std::size_t i, std::size_t j, std::size_t k) { return dv[(i * (K - 1) + j) * C + k]; };
    n.nu = scaled_ranges<C>(difference_ranges<C>(p, K, d_u), true, dp);
    n.nv = scaled_ranges<C>(difference_ranges<C>(R, q, d_v), true, dq);
    if (!second) return;
    if (p >= 2) {
        n.nuu = scaled_ranges<C>(
            difference_ranges<C>(
                p - 1, K, [&](std::size_t i, std::size_t j, std::size_t k) { return d_u(i + 1, j, k) - d_u(i, j, k); }),
            true, dp * (dp - 1.0));
    }
    n.nuv = scaled_ranges<C>(
        difference_ranges<C>(
            p, q, [&](std::size_t i, std::size_t j, std::size_t k) { return d_u(i, j + 1, k) - d_u(i, j, k); }),
        true, dp * dq);
    if (q >= 2) {
        n.nvv = scaled_ranges<C>(
            difference_ranges<C>(
                R, q - 1, [&](std::size_t i, std::size_t j, std::size_t k) { return d_v(i, j + 1, k) - d_v(i, j, k); }),
            true, dq * (dq - 1.0));
    }
}

// The difference ranges for a net of any size; a direction of degree 0 has
// none.
template <std::size_t C>
TAVRILON_FORCE_INLINE void plain_difference_ranges(NetAt<C> at, std::size_t rows, std::size_t cols, bool second,
                                                   double dp, double dq, DifferenceRanges& n) noexcept {
    const std::size_t p = rows - 1;
    const std::size_t q = cols - 1;
    n.nu = scaled_ranges<C>(
        difference_ranges<C>(
            p, cols, [&](std::size_t i, std::size_t j, std::size_t k) { return at(i + 1, j, k) - at(i, j, k); }),
        p >= 1, dp);
    n.nv = scaled_ranges<C>(
        difference_ranges<C>(
            rows, q, [&](std::size_t i, std::size_t j, std::size_t k) { return at(i, j + 1, k) - at(i, j, k); }),
        q >= 1, dq);
    if (!second) return;
    if (p >= 2) {
        n.nuu = scaled_ranges<C>(difference_ranges<C>(p - 1, cols,
                                                      [&](std::size_t i, std::size_t j, std::size_t k) {
                                                          return (at(i + 2, j, k) - at(i + 1, j, k)) -
                                                                 (at(i + 1, j, k) - at(i, j, k));
                                                      }),
                                 true, dp * (dp - 1.0));
    }
    n.nuv = scaled_ranges<C>(difference_ranges<C>(p, q,
                                                  [&](std::size_t i, std::size_t j, std::size_t k) {
                                                      return (at(i + 1, j + 1, k) - at(i, j + 1, k)) -
                                                             (at(i + 1, j, k) - at(i, j, k));
                                                  }),
                             p >= 1 && q >= 1, dp * dq);
    if (q >= 2) {
        n.nvv = scaled_ranges<C>(difference_ranges<C>(rows, q - 1,
                                                      [&](std::size_t i, std::size_t j, std::size_t k) {
                                                          return (at(i, j + 2, k) - at(i, j + 1, k)) -
                                                                 (at(i, j + 1, k) - at(i, j, k));
                                                      }),
                                 true, dq * (dq - 1.0));
    }
}

// The box of the Cartesian points into b.s; returns its centre.
TAVRILON_FORCE_INLINE std::array<double, 3> point_ranges(std::span<const Point3D> points,
                                                         DerivativeBounds& b) noexcept {
    Ranges box{};
    for (const Point3D& q : points) {
        box[0].add(q.x);
        box[1].add(q.y);
        box[2].add(q.z);
    }
    for (std::size_t k = 0; k < 3; ++k) b.s[k] = box[k].interval();
    return {(b.s[0].lo + b.s[0].hi) * 0.5, (b.s[1].lo + b.s[1].hi) * 0.5, (b.s[2].lo + b.s[2].hi) * 0.5};
}

// The homogeneous net moved by -centre into `work`: the rational patch's
// derivatives are bounded around the centre, where the quotient rule loses
// least.
TAVRILON_FORCE_INLINE const double* centred_net(std::span<const double> net, std::size_t count,
                                                const std::array<double, 3>& centre,
                                                std::array<double, MAX_NET>& work) noexcept {
    for (std::size_t m = 0; m < count; ++m) {
        const double* c = net.data() + m * 4;
        double* w = work.data() + m * 4;
        w[0] = c[0] - centre[0] * c[3];
        w[1] = c[1] - centre[1] * c[3];
        w[2] = c[2] - centre[2] * c[3];
        w[3] = c[3];
    }
    return work.data();
}

// The derivative boxes of a rational patch from the ranges of its moved
// homogeneous net: the quotient rule in interval arithmetic around the centre.
TAVRILON_FORCE_INLINE void quotient_bounds(std::span<const double> net, std::size_t count,
                                           const std::array<double, 3>& centre, const DifferenceRanges& n, bool second,
                                           DerivativeBounds& b) noexcept {
    Range weights;
    for (std::size_t m = 0; m < count; ++m) weights.add(net[m * 4 + 3]);
    const Interval r{1.0 / weights.hi, 1.0 / weights.lo};
    for (std::size_t k = 0; k < 3; ++k) {
        const Interval d{b.s[k].lo - centre[k], b.s[k].hi - centre[k]};
        b.su[k] = (n.nu[k] - n.nu[3] * d) * r;
        b.sv[k] = (n.nv[k] - n.nv[3] * d) * r;
        if (!second) continue;
        b.suu[k] = ((n.nuu[k] - doubled(n.nu[3] * b.su[k])) - n.nuu[3] * d) * r;
        b.suv[k] = (((n.nuv[k] - n.nu[3] * b.sv[k]) - n.nv[3] * b.su[k]) - n.nuv[3] * d) * r;
        b.svv[k] = ((n.nvv[k] - doubled(n.nv[3] * b.sv[k])) - n.nvv[3] * d) * r;
    }
}

// C numbers a point (3: a polynomial net, 4: homogeneous); R and K, when not
// 0, fix the row and column counts at compile time so that the loops of the
// common degrees unroll; the operations are the same.
template <std::size_t C, std::size_t R = 0, std::size_t K = 0>
DerivativeBounds bounds_sized(std::span<const double> net, std::span<const Point3D> points, std::size_t rows_in,
                              std::size_t cols_in, bool second) noexcept {
    const std::size_t rows = R != 0 ? R : rows_in;
    const std::size_t cols = K != 0 ? K : cols_in;
    DerivativeBounds b{};
    const std::array<double, 3> centre = point_ranges(points, b);
    const std::size_t count = rows * cols;
    std::array<double, MAX_NET> work;
    const double* a = net.data();
    if constexpr (C == 4) a = centred_net(net, count, centre, work);
    const double dp = static_cast<double>(rows - 1);
    const double dq = static_cast<double>(cols - 1);
    DifferenceRanges n;
    if constexpr (R != 0 && K != 0 && C == 4) {
        pair_difference_ranges<R, K>(a, second, dp, dq, n);
    } else if constexpr (R != 0 && K != 0) {
        unrolled_difference_ranges<C, R, K>(NetAt<C>{a, cols * C}, second, dp, dq, n);
    } else {
        plain_difference_ranges<C>(NetAt<C>{a, cols * C}, rows, cols, second, dp, dq, n);
    }
    if constexpr (C == 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            b.su[k] = n.nu[k];
            b.sv[k] = n.nv[k];
            b.suu[k] = n.nuu[k];
            b.suv[k] = n.nuv[k];
            b.svv[k] = n.nvv[k];
        }
    } else {
        quotient_bounds(net, count, centre, n, second, b);
    }
    return b;
}

}  // namespace

DerivativeBounds derivative_bounds(std::span<const double> net, std::span<const Point3D> points, std::size_t rows,
                                   std::size_t cols, std::size_t coords, bool second) noexcept {
    if (coords == 4) {
        if (rows == 4 && cols == 4) return bounds_sized<4, 4, 4>(net, points, rows, cols, second);
        if (rows == 3 && cols == 3) return bounds_sized<4, 3, 3>(net, points, rows, cols, second);
        return bounds_sized<4>(net, points, rows, cols, second);
    }
    if (rows == 4 && cols == 4) return bounds_sized<3, 4, 4>(net, points, rows, cols, second);
    if (rows == 3 && cols == 3) return bounds_sized<3, 3, 3>(net, points, rows, cols, second);
    return bounds_sized<3>(net, points, rows, cols, second);
}

DistanceBounds distance_bounds(std::span<const double> net, std::span<const Point3D> points, std::size_t rows,
                               std::size_t cols, std::size_t coords, Point3D point, bool second) noexcept {
    const DerivativeBounds b = derivative_bounds(net, points, rows, cols, coords, second);
    const double pc[3] = {point.x, point.y, point.z};
    DistanceBounds out{};
    for (std::size_t k = 0; k < 3; ++k) {
        const Interval d{b.s[k].lo - pc[k], b.s[k].hi - pc[k]};
        out.g_u = out.g_u + d * b.su[k];
        out.g_v = out.g_v + d * b.sv[k];
        out.h_uu = (out.h_uu + square_bound(b.su[k])) + d * b.suu[k];
        out.h_uv = (out.h_uv + b.su[k] * b.sv[k]) + d * b.suv[k];
        out.h_vv = (out.h_vv + square_bound(b.sv[k])) + d * b.svv[k];
        const double mu = magnitude_bound(b.su[k]);
        const double mv = magnitude_bound(b.sv[k]);
        out.su_max_sq += mu * mu;
        out.sv_max_sq += mv * mv;
    }
    return out;
}

namespace {

// Distance from the origin to the box [lo, hi] along three axes.
inline double origin_to_box(const double lo[3], const double hi[3]) noexcept {
    double sum = 0.0;
    for (std::size_t k = 0; k < 3; ++k) {
        const double d = upper_ignoring_nan(upper_ignoring_nan(lo[k], -hi[k]), 0.0);
        sum += d * d;
    }
    return std::sqrt(sum);
}

inline Vector3D unit_or(Vector3D v, Vector3D fallback) noexcept {
    const double sq = squared_magnitude(v);
    return sq > 0.0 ? v * (1.0 / std::sqrt(sq)) : fallback;
}

}  // namespace

BoundingBox3D point_box(std::span<const Point3D> points) noexcept {
    BoundingBox3D box = BoundingBox3D::empty();
    for (const Point3D& q : points) box.add_else_keep(q);
    return box;
}

// Rounding is monotonic, so with finite numbers the smallest of the
// differences q - point is the smallest q minus point: the same number as the
// axis-aligned part of the bound. Where an infinity meets an infinity the
// result is 0, still below that part.
double box_distance_bound(const BoundingBox3D& box, Point3D point) noexcept {
    const double lo[3] = {box.min.x, box.min.y, box.min.z};
    const double hi[3] = {box.max.x, box.max.y, box.max.z};
    const double pc[3] = {point.x, point.y, point.z};
    double dlo[3];
    double dhi[3];
    for (std::size_t k = 0; k < 3; ++k) {
        dlo[k] = lo[k] == kInf ? kInf : lo[k] - pc[k];
        dhi[k] = hi[k] == -kInf ? -kInf : hi[k] - pc[k];
        if (std::isnan(dlo[k]) || std::isnan(dhi[k])) return 0.0;
    }
    return origin_to_box(dlo, dhi);
}

double axis_distance_bound(std::span<const Point3D> points, Point3D point) noexcept {
    // x and y side by side, z alone: the differences and running bounds of
    // the plain loop.
    const Pair pxy{point.x, point.y};
    Pair lo_xy{kInf, kInf};
    Pair hi_xy{-kInf, -kInf};
    double lo_z = kInf;
    double hi_z = -kInf;
    for (const Point3D& q : points) {
        const Pair d = Pair{q.x, q.y} - pxy;
        const double dz = q.z - point.z;
        lo_xy = platform::min_else_second(d, lo_xy);
        hi_xy = platform::max_else_second(d, hi_xy);
        lo_z = dz < lo_z ? dz : lo_z;
        hi_z = dz > hi_z ? dz : hi_z;
    }
    const double lo[3] = {lo_xy[0], lo_xy[1], lo_z};
    const double hi[3] = {hi_xy[0], hi_xy[1], hi_z};
    return origin_to_box(lo, hi);
}

double oriented_distance_bound(std::span<const Point3D> points, std::size_t rows, std::size_t cols, Point3D point,
                               double axis_bound) noexcept {
    const Point3D c00 = points[0];
    const Point3D c01 = points[cols - 1];
    const Point3D c10 = points[(rows - 1) * cols];
    const Point3D c11 = points[rows * cols - 1];
    const Vector3D eu = (c11 - c01) + (c10 - c00);
    const Vector3D ev = (c11 - c10) + (c01 - c00);
    Vector3D e;
    if (squared_magnitude(eu) > 0.0) {
        e = eu * (1.0 / std::sqrt(squared_magnitude(eu)));
    } else if (squared_magnitude(ev) > 0.0) {
        e = ev * (1.0 / std::sqrt(squared_magnitude(ev)));
    } else {
        return max_ignoring_nan(0.0, axis_bound);
    }
    Vector3D n = cross(eu, ev);
    if (squared_magnitude(n) > 0.0) {
        n = n * (1.0 / std::sqrt(squared_magnitude(n)));
    } else {
        // The world axis along which e is smallest (the earlier on ties).
        const double ax = std::abs(e.x);
        const double ay = std::abs(e.y);
        const double az = std::abs(e.z);
        Vector3D a{1, 0, 0};
        if (ay < ax && ay <= az) {
            a = {0, 1, 0};
        } else if (az < ax && az < ay) {
            a = {0, 0, 1};
        }
        n = unit_or(cross(e, a), a);
    }
    const Vector3D b = cross(n, e);
    // dot(d, e) and dot(d, n) side by side, dot(d, b) alone: the same sums.
    const Pair en_x{e.x, n.x};
    const Pair en_y{e.y, n.y};
    const Pair en_z{e.z, n.z};
    Pair lo_en{kInf, kInf};
    Pair hi_en{-kInf, -kInf};
    double lo_b = kInf;
    double hi_b = -kInf;
    for (const Point3D& q : points) {
        const Vector3D d = q - point;
        const Pair c = (Pair{d.x, d.x} * en_x + Pair{d.y, d.y} * en_y) + Pair{d.z, d.z} * en_z;
        const double cb = dot(d, b);
        lo_en = platform::min_else_second(c, lo_en);
        hi_en = platform::max_else_second(c, hi_en);
        lo_b = cb < lo_b ? cb : lo_b;
        hi_b = cb > hi_b ? cb : hi_b;
    }
    const double olo[3] = {lo_en[0], lo_en[1], lo_b};
    const double ohi[3] = {hi_en[0], hi_en[1], hi_b};
    return max_ignoring_nan(origin_to_box(olo, ohi), axis_bound);
}

}  // namespace tavrilon
