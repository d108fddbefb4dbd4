/*
 * Turns one knot span pair of a B-spline surface into a Bezier net, and halves, flattens and
 * projects such nets. patch_bezier picks three or four numbers per point from the presence of
 * weights, and two_passes applies the v matrix and then the u matrix, with scratch carrying the
 * intermediate rows. The other functions work on the resulting row-major layout, where halve_net
 * reduces both split directions to halve_blocks. Buffers belong to the caller and must already
 * have the needed size, except the vector filled by one net_points overload.
 */
#include "surfaces/bspline/patch_net.hpp"

#include <array>
#include <cstring>

#include "bspline/knot_vector.hpp"

namespace tavrilon {

namespace {

// Pole of u index a and v index b as C numbers (homogeneous when C is 4).
template <std::size_t C>
inline void load_pole(std::span<const Point3D> poles, std::span<const double> weights, std::size_t at,
                      double* out) noexcept {
    const Point3D& q = poles[at];
    if constexpr (C == 3) {
        out[0] = q.x;
        out[1] = q.y;
        out[2] = q.z;
    } else {
        // Multiplying by the weight first makes the span conversion linear in all four numbers, so
        // the same matrices serve both kinds of surface.
        const double w = weights[at];
        out[0] = w * q.x;
        out[1] = w * q.y;
        out[2] = w * q.z;
        out[3] = w;
    }
}

// Carries indices past the last pole round to the start, as a closed direction needs: index 7 of 6
// poles becomes 1. The division runs only when needed, and count must not be zero.
inline std::size_t wrap(std::size_t i, std::size_t count) noexcept { return i >= count ? i % count : i; }

// The two passes with a working row of W points. With P and Q given (non-zero)
// the degrees are constants and the loops unroll fully.
template <std::size_t W, std::size_t C, std::size_t P = 0, std::size_t Q = 0>
void two_passes(const SpanConversion& su, const SpanConversion& sv, std::span<const Point3D> poles,
                std::span<const double> weights, double* scratch, double* net) noexcept {
    const std::size_t p = P != 0 ? P : su.degree;
    const std::size_t q = Q != 0 ? Q : sv.degree;
    const std::size_t cols = q + 1;
    const double* a = su.matrix.data();
    const double* b = sv.matrix.data();
    const std::size_t stride = sv.pole_count;
    // Holds one row of q + 1 points, so q + 1 must not exceed W; it starts uninitialised and is
    // zeroed before each sum.
    std::array<double, W * C> row;

    // v pass: row j of T from pole row (f_u + j).
    for (std::size_t j = 0; j <= p; ++j) {
        // Poles are stored row by row along u, with sv.pole_count poles to a row. With first_pole
        // 4, j = 3 and 6 pole rows, this is the start of row 1.
        const std::size_t base = wrap(su.first_pole + j, su.pole_count) * stride;
        for (std::size_t k = 0; k < cols * C; ++k) row[k] = 0.0;
        for (std::size_t l = 0; l <= q; ++l) {
            double pole[C];
            load_pole<C>(poles, weights, base + wrap(sv.first_pole + l, sv.pole_count), pole);
            for (std::size_t c = 0; c <= q; ++c) {
                // Row c of the v matrix holds the factors that build Bezier point c from the q + 1
                // poles of the span.
                const double m = b[c * cols + l];
                for (std::size_t k = 0; k < C; ++k) row[c * C + k] += m * pole[k];
            }
        }
        std::memcpy(scratch + j * cols * C, row.data(), cols * C * sizeof(double));
    }
    // u pass: row i of the net from the rows of T.
    const std::size_t rows = p + 1;
    // Each net row reads all p + 1 rows of T, so scratch must not overlap net: writing row 0 would
    // otherwise spoil the input of row 1.
    for (std::size_t i = 0; i <= p; ++i) {
        for (std::size_t k = 0; k < cols * C; ++k) row[k] = 0.0;
        for (std::size_t j = 0; j <= p; ++j) {
            const double m = a[i * rows + j];
            const double* t = scratch + j * cols * C;
            for (std::size_t k = 0; k < cols * C; ++k) row[k] += m * t[k];
        }
        std::memcpy(net + i * cols * C, row.data(), cols * C * sizeof(double));
    }
}

template <std::size_t C>
void patch_bezier_coords(const SpanConversion& u, const SpanConversion& v, std::span<const Point3D> poles,
                         std::span<const double> weights, double* scratch, double* net) noexcept {
    const std::size_t p = u.degree;
    const std::size_t q = v.degree;
    // The fixed-degree cases must come before the general ones, which would accept them too. Mixed
    // degrees such as 2 and 3 take the run-time loops.
    if (p == 2 && q == 2) return two_passes<3, C, 2, 2>(u, v, poles, weights, scratch, net);
    if (p == 3 && q == 3) return two_passes<4, C, 3, 3>(u, v, poles, weights, scratch, net);
    if (p < SMALL_BASIS && q < SMALL_BASIS) return two_passes<SMALL_BASIS, C>(u, v, poles, weights, scratch, net);
    two_passes<LARGE_BASIS, C>(u, v, poles, weights, scratch, net);
}

}  // namespace

void patch_bezier(const SpanConversion& u, const SpanConversion& v, std::span<const Point3D> poles,
                  std::span<const double> weights, std::span<double> scratch, std::span<double> net) {
    // Any non-empty weights select the homogeneous form, even if they are all equal. Both scratch
    // and net then need (p + 1)(q + 1) * 4 doubles, otherwise (p + 1)(q + 1) * 3.
    if (weights.empty()) {
        patch_bezier_coords<3>(u, v, poles, weights, scratch.data(), net.data());
    } else {
        patch_bezier_coords<4>(u, v, poles, weights, scratch.data(), net.data());
    }
}

// De Casteljau's scheme at the parameter ½, treating a block as one control point. The points 0,
// 4, 4 give 0, 2, 3 for the first half and 3, 4, 4 for the second, both sharing the split point 3.
void halve_blocks(std::span<const double> input, std::size_t blocks, std::size_t block_length,
                  std::span<double> first_half, std::span<double> second_half) {
    const std::size_t length = blocks * block_length;
    double* w = second_half.data();
    // The second half doubles as the work array. memmove lets it overlap the input, and first_half
    // may be the input itself because that is not read again; the two halves must not overlap each
    // other.
    std::memmove(w, input.data(), length * sizeof(double));
    for (std::size_t s = 0; s < blocks; ++s) {
        std::memcpy(first_half.data() + s * block_length, w, block_length * sizeof(double));
        const std::size_t active = block_length * (blocks - s - 1);
        // Going upwards reads w[t + block_length] before it is overwritten, so averaging in place
        // is sound. The active part shrinks by one block per round, leaving finished points of the
        // second half at the back.
        for (std::size_t t = 0; t < active; ++t) w[t] = (w[t] + w[t + block_length]) * 0.5;
    }
}

void halve_net(std::span<const double> net, std::size_t rows, std::size_t cols, std::size_t coords, bool split_u,
               std::span<double> first_half, std::span<double> second_half) {
    if (split_u) {
        // Along u a whole row acts as one block, so all columns are halved together.
        halve_blocks(net, rows, cols * coords, first_half, second_half);
        return;
    }
    const std::size_t row_length = cols * coords;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t at = r * row_length;
        // Along v every row is a control polygon of its own, with single points as blocks. Both
        // halves keep the row positions of the input.
        halve_blocks(net.subspan(at, row_length), cols, coords, first_half.subspan(at, row_length),
                     second_half.subspan(at, row_length));
    }
}

void collapse_net(std::span<double> net, std::size_t rows, std::size_t cols, std::size_t coords, bool collapse_u,
                  unsigned side) {
    // Also keeps rows - 1 below from wrapping round.
    if (rows == 0) return;
    const std::size_t row_length = cols * coords;
    if (collapse_u) {
        // Side 0 keeps the first row and any other value the last. Repeating it in all rows makes
        // the patch constant along u, equal to that boundary curve.
        const double* source = net.data() + (side == 0 ? 0 : (rows - 1) * row_length);
        for (std::size_t r = 0; r < rows; ++r) {
            double* target = net.data() + r * row_length;
            // The source row is skipped because memcpy must not copy a range onto itself; it also
            // stays intact for the remaining rows.
            if (target != source) std::memcpy(target, source, row_length * sizeof(double));
        }
        return;
    }
    if (cols == 0) return;
    for (std::size_t r = 0; r < rows; ++r) {
        double* row = net.data() + r * row_length;
        const double* source = row + (side == 0 ? 0 : (cols - 1) * coords);
        for (std::size_t c = 0; c < cols; ++c) {
            double* target = row + c * coords;
            if (target != source) {
                for (std::size_t k = 0; k < coords; ++k) target[k] = source[k];
            }
        }
    }
}

void net_points(std::span<const double> net, std::size_t coords, std::vector<Point3D>& out) {
    out.clear();
    // Numbers left over after the last complete point are ignored; coords must not be zero.
    const std::size_t count = net.size() / coords;
    for (std::size_t i = 0; i < count; ++i) {
        const double* c = net.data() + i * coords;
        if (coords == 4) {
            // Undoes the weighting: (2, 4, 6, 2) becomes (1, 2, 3). The weight is not tested, so a
            // zero yields infinities or NaN.
            out.push_back({c[0] / c[3], c[1] / c[3], c[2] / c[3]});
        } else {
            out.push_back({c[0], c[1], c[2]});
        }
    }
}

void net_points(std::span<const double> net, std::size_t coords, std::span<Point3D> out) noexcept {
    // Here the output size sets the number of points, so net must hold at least count * coords
    // doubles.
    const std::size_t count = out.size();
    for (std::size_t i = 0; i < count; ++i) {
        const double* c = net.data() + i * coords;
        if (coords == 4) {
            out[i] = {c[0] / c[3], c[1] / c[3], c[2] / c[3]};
        } else {
            out[i] = {c[0], c[1], c[2]};
        }
    }
}

}  // namespace tavrilon
