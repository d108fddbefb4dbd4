/*
 * Works out the knot side of a degree elevation: the raised knot vectors, the part of a periodic
 * curve that has to be unrolled, and the matrix that raises a Bezier segment. An open vector is
 * raised by a single walk, which is used both to count and to write. For a periodic one,
 * stretch_shape finds the range, stretch_knots fills it, and the filled stretch is then raised
 * like any open vector.
 */
#include <array>
#include <cstdint>

#include "bspline/editing/elevation.hpp"
#include "bspline/extended_knots.hpp"

namespace tavrilon::editing {

ElevationPlan clamped_plan(std::span<const double> k, std::size_t p, std::size_t t) {
    // The reservation is exact when the interior knots are simple and generous otherwise. For p =
    // 2, t = 1 and knots 0 0 0 1 2 2 2 it is 1 * 2 + 6 + 2 = 10.
    std::vector<double> flat;
    // Room for every interior knot raised t times: no second pass to count.
    flat.reserve((k.size() - 2 * p - 2) * (t + 1) + 2 * (p + t) + 2);
    clamped_knots(k, p, t, [&](std::size_t copies, double v) { flat.insert(flat.end(), copies, v); });
    ElevationPlan plan{KnotVector::from_flat(p + t, std::move(flat), false), std::nullopt, t, 0, 0};
    plan.kept_front = kept_front(k, p);
    plan.kept_back = kept_back(k, p);
    return plan;
}

std::size_t kept_front(std::span<const double> k, std::size_t p) noexcept {
    // Pole 0 is the curve's start point when the first span begins at k[p] and k[1] to k[p]
    // coincide; k[0] has no influence. Knots 0 0 0 1 with p = 2 give 1, while -2 -1 0 1 gives 0.
    return k[p] < k[p + 1] && k[p] == k[1] ? 1 : 0;
}

std::size_t kept_back(std::span<const double> k, std::size_t p) noexcept {
    const std::size_t L = k.size();
    // The mirror image of kept_front: the last p relevant knots, without the outermost one, have
    // to coincide.
    return k[L - 1 - p] > k[L - 2 - p] && k[L - 1 - p] == k[L - 2] ? 1 : 0;
}

std::size_t clamped_size(std::span<const double> k, std::size_t p, std::size_t t) noexcept {
    std::size_t size = 0;
    clamped_knots(k, p, t, [&](std::size_t copies, double) { size += copies; });
    return size;
}

StretchShape stretch_shape(const KnotVector& kv, std::size_t t) {
    const KnotVector::Distinct& dk = kv.distinct();
    const auto D = static_cast<std::int64_t>(dk.knots.size());
    const auto n = static_cast<std::int64_t>(kv.pole_count());
    const auto p = static_cast<std::int64_t>(kv.degree());
    const auto T = static_cast<std::int64_t>(t);
    const auto m = [&](std::int64_t e) {
        return static_cast<std::int64_t>(dk.multiplicities[static_cast<std::size_t>(e)]);
    };
    // h is the extended index of the knot where the stretch's domain starts, first the last copy
    // of the period's first knot. need is how many further elevated knots must lie in front of it;
    // if the first knot has p copies or more, the loop is skipped.
    std::int64_t h = m(0) - 1;
    std::int64_t need = p - m(0);
    std::int64_t offset = 0;
    std::int64_t g = 0;
    std::int64_t e = 0;
    while (need > 0) {
        if (e == 0) {
            // Stepping back from the first knot leads to D - 2 in the previous period, because
            // entry D - 1 is the same seam knot one period on.
            e = D - 2;
            --g;
        } else {
            --e;
        }
        std::int64_t sum = 0;
        for (std::int64_t i = 0; i <= e; ++i) sum += m(i);
        h = g * n + sum - 1;
        need -= T + m(e);
        // The offset counts the elevated knots stepped over, with the seam's own copies taken in
        // the last step. For p = 3, t = 1 and simple knots 0 1 2 3 4, one step gives h = -1, so
        // first_pole is -1, pole_count 8, offset 2, knot_count 12 and first_knot -4.
        offset += need > 0 ? T + m(e) : T + m(0);
    }
    return {h - m(0) + 1, static_cast<std::size_t>(n + p - h), static_cast<std::size_t>(offset),
            static_cast<std::size_t>(n + 2 * p - h + 1), h - p};
}

void stretch_knots(const KnotVector& kv, const StretchShape& shape, double* out) {
    const std::span<const double> flat = kv.flat();
    const auto n = static_cast<std::int64_t>(kv.pole_count());
    const double period = flat.back() - flat.front();
    for (std::size_t i = 0; i < shape.knot_count; ++i) {
        *out++ = unrolled_knot(flat, n, period, shape.first_knot + static_cast<std::int64_t>(i));
    }
}

ElevationPlan periodic_plan(const KnotVector& kv, std::size_t t) {
    const KnotVector::Distinct& dk = kv.distinct();
    std::vector<std::uint32_t> mults(dk.multiplicities);
    for (std::uint32_t& x : mults) x += static_cast<std::uint32_t>(t);
    std::vector<double> new_flat = flat_knots(dk.knots, mults);
    KnotVector elevated = KnotVector::from_validated(kv.degree() + t, dk.knots, std::move(mults), std::move(new_flat),
                                                     true);
    if (!has_finite_period(kv)) {
        // No stretch to unroll: the rows come out NaN (see has_finite_period).
        return ElevationPlan{std::move(elevated), Unrolled{{}, KnotVector::bezier(1, 0, 1), 0, 0, 0}, t, 0, 0};
    }
    const StretchShape shape = stretch_shape(kv, t);
    Unrolled u{std::vector<double>(shape.knot_count), KnotVector::bezier(1, 0, 1), shape.first_pole, shape.pole_count,
               shape.offset};
    stretch_knots(kv, shape, u.flat.data());
    // The Bezier knots given above only fill the member until this point, since clamped_plan needs
    // the finished stretch.
    u.elevated = clamped_plan(u.flat, kv.degree(), t).knots;
    return ElevationPlan{std::move(elevated), std::move(u), t, 0, 0};
}

void elevation_matrix(std::size_t p, std::size_t t, std::span<double> out) {
    std::array<double, MAX_KNOT_COPIES> row{};
    std::array<double, MAX_KNOT_COPIES> cp{};
    std::array<double, MAX_KNOT_COPIES> ct{};
    row[0] = 1.0;
    const std::size_t q = p + t;
    for (std::size_t r = 0; r <= q; ++r) {
        if (r == p) cp = row;
        if (r == t) ct = row;
        if (r < q) {
            // Builds Pascal's triangle in place, keeping rows p and t on the way and ending with
            // row q. j must descend so that row[j - 1] is still the previous row's entry.
            for (std::size_t j = r + 1; j >= 1; --j) row[j] = row[j - 1] + row[j];
        }
    }
    for (std::size_t i = 0; i <= q; ++i) {
        const std::size_t lo = i > t ? i - t : 0;
        const std::size_t hi = i < p ? i : p;
        // Each entry is C(p, j) C(t, i - j) / C(q, i), so a row sums to one. For p = 2 and t = 1,
        // row 1 is 1/3, 2/3.
        for (std::size_t j = lo; j <= hi; ++j) out[i * (p + 1) + j] = (cp[j] * ct[i - j]) / row[i];
    }
}

}  // namespace tavrilon::editing
