// Knot insertion into a periodic direction: the knots and poles are unrolled
// over a window that reaches past both ends of the stored period, refined as
// an open direction, and one period of new poles is read back where the new
// first multiplicity puts it.
#include <algorithm>
#include <cstdint>

#include "bspline/editing/insertion.hpp"
#include "bspline/editing/scratch.hpp"
#include "bspline/extended_knots.hpp"
#include "math/floor_division.hpp"
#include "math/sorted_counts.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon::editing {

namespace {

// Work arrays on the stack for every curve of ordinary size.
constexpr std::size_t SMALL_LIST = 32;
constexpr std::size_t SMALL_KNOTS = 96;
constexpr std::size_t SMALL_POLES = 64;

}  // namespace

// The window is wider than one period because poles near the ends depend on up to p knots beyond
// them. Worked case: p = 3 and k = {0, 1, 2, 3, 4} with 0.5 inserted give m = 4, mn = 5, Q = -1, R
// = 3, S = 2, u0 = -2 and t0 = -2. The window knots run from -5 to 7, its 9 poles become 10, and
// refined poles 2 .. 6 are the period written out.
template <class P>
void refine_periodic_into(const KnotVector& knots, std::span<const double> Ub, const MergedKnots& merge,
                          std::span<const double> values, std::span<const P> source, PoleLayout layout, P* out) {
    const std::span<const double> k = knots.flat();
    const auto p = static_cast<std::int64_t>(knots.degree());
    const auto L = static_cast<std::int64_t>(k.size());
    const auto m0 = static_cast<std::int64_t>(knots.multiplicities().front());
    const std::int64_t m = L - m0;
    const double period = k[k.size() - 1] - k[0];
    if (!has_finite_period(knots)) {
        const auto m0n = static_cast<std::size_t>(merge.seam) + static_cast<std::size_t>(m0);
        // As many poles are written as in a normal run, so the caller's buffer is filled even when
        // no period can be unrolled.
        std::fill_n(out, layout.rows * (Ub.size() - m0n), nan_pole<P>());
        return;
    }
    const auto unrolled = [&](std::int64_t i) { return periodic_knot(k, m, period, i); };

    // The insertion list: the seam values as the first knot, then the rest.
    Scratch<double, SMALL_LIST> I(merge.seam + (merge.end - merge.start));
    // Values listed at either end of the domain name the same seam knot, so they enter as k[0];
    // placed first, they keep the list ascending.
    std::fill_n(I.data(), merge.seam, k[0]);
    std::copy(values.begin() + static_cast<std::ptrdiff_t>(merge.start),
              values.begin() + static_cast<std::ptrdiff_t>(merge.end), I.data() + merge.seam);
    if (I.size() == 0) throw InternalFailure("refine_periodic: nothing to insert");
    const auto M = static_cast<std::int64_t>(merge.seam);
    // Seam insertions raise the first multiplicity. The flat length less that multiplicity is the
    // pole count of a period, just as m = L - m0 before the insertion.
    const std::int64_t m0n = M + m0;
    const std::int64_t mn = static_cast<std::int64_t>(Ub.size()) - m0n;
    // Splits the new flat index m0n - p into whole periods Q and a stored index R. Q is negative
    // when the seam has fewer than p copies, and the window then starts in an earlier period.
    const std::int64_t Q = floor_div(m0n - p, mn);
    const std::int64_t R = floor_mod(m0n - p, mn);
    const std::int64_t S = static_cast<std::int64_t>(
                               count_at_most(k.first(static_cast<std::size_t>(m)), Ub[static_cast<std::size_t>(R)])) -
                           1;
    // S is the last stored old knot not above Ub[R]. Shifting it by Q old periods finds the same
    // place in the old numbering, where a period has m knots instead of mn.
    const std::int64_t u0 = S + Q * m;
    const double t0 = unrolled(u0);

    Scratch<double, SMALL_KNOTS> UK(static_cast<std::size_t>(L + 2 * p - u0));
    // Another p knots on both sides of u0 .. L - 1 complete the supports of the poles there.
    for (std::int64_t i = u0 - p; i <= L + p - 1; ++i) UK[static_cast<std::size_t>(i - (u0 - p))] = unrolled(i);
    Scratch<double, SMALL_KNOTS> XX(static_cast<std::size_t>(1 - Q) * I.size() + static_cast<std::size_t>(M));
    std::size_t inserted = 0;
    // Going from the earliest period upward leaves X ascending, as std::merge needs. Values below
    // t0 are dropped, so XX can hold fewer entries than its size and `inserted` is the real
    // length.
    for (std::int64_t sigma = Q; sigma <= 0; ++sigma) {
        for (double x : I.span()) {
            const double v = x + static_cast<double>(sigma) * period;
            if (v >= t0) XX[inserted++] = v;
        }
    }
    // The loop ends with the stored period, so the seam copies at its far end are added here;
    // being the largest values, they keep the order.
    std::fill_n(XX.data() + inserted, M, k[0] + period);
    inserted += static_cast<std::size_t>(M);
    const std::span<const double> X = XX.first(inserted);
    Scratch<double, 2 * SMALL_KNOTS> NK(UK.size() + inserted);
    std::merge(UK.data(), UK.data() + UK.size(), X.begin(), X.end(), NK.data());

    // One contiguous row per row and group entry, whatever the input layout.
    const std::size_t rows = layout.rows;
    const std::size_t count = UK.size() - static_cast<std::size_t>(p) - 1;
    Scratch<P, SMALL_POLES> unrolled_poles(rows * count);
    for (std::size_t rho = 0; rho < rows; ++rho) {
        for (std::size_t q = 0; q < count; ++q) {
            // Window pole q has its support starting at knot u0 - p + q; this gives its stored
            // column, wrapped by m. In the worked case the columns read are 2, 3, 0, 1, 2, 3, 0,
            // 1, 2.
            const auto j = static_cast<std::size_t>(floor_mod(u0 - m0 + 1 + static_cast<std::int64_t>(q), m));
            const std::size_t at = layout.contiguous ? rho * static_cast<std::size_t>(m) + j : j * rows + rho;
            unrolled_poles[rho * count + q] = source[at];
        }
    }
    const std::size_t refined_count = count + inserted;
    Scratch<P, 2 * SMALL_POLES> refined(rows * refined_count);
    if (inserted == 0) {
        std::copy_n(unrolled_poles.data(), unrolled_poles.size(), refined.data());
    } else {
        const auto [a, b] = spans(static_cast<std::size_t>(p), UK.span(), X);
        refine_into<P>(static_cast<std::size_t>(p), UK.span(), NK.span(), X, a, b, unrolled_poles.span(),
                       PoleLayout{rows, true}, refined.data());
    }
    // The knots up to the same place are counted in the new period (pp2) and in the merged window
    // (pp3); the difference is the shift between the two numberings. In the worked case both are
    // 4, so from = 3 - 1 = 2.
    const auto pp2 = static_cast<std::int64_t>(
        count_at_most(Ub.first(static_cast<std::size_t>(mn)), k[static_cast<std::size_t>(S)]));
    const auto pp3 = static_cast<std::int64_t>(count_at_most(NK.span(), t0));
    const std::int64_t from = R - 1 + pp3 - pp2;
    // Guards the read below against an index outside the refined rows; on this path nothing has
    // been written to `out` yet.
    if (from < 0 || static_cast<std::size_t>(from + mn) > refined_count) {
        throw InternalFailure("refine_periodic: the period read back lies outside the refined rows");
    }
    for (std::size_t rho = 0; rho < rows; ++rho) {
        for (std::size_t j = 0; j < static_cast<std::size_t>(mn); ++j) {
            const std::size_t at = layout.contiguous ? rho * static_cast<std::size_t>(mn) + j : j * rows + rho;
            out[at] = refined[rho * refined_count + static_cast<std::size_t>(from) + j];
        }
    }
}

template <class P>
std::vector<P> refine_periodic(const KnotVector& knots, const MergedKnots& merge, std::span<const double> values,
                               std::span<const P> source, PoleLayout layout) {
    // The poles per row are the merged flat length less the new first multiplicity, which is the
    // count refine_periodic_into writes.
    const std::size_t m0n = merge.seam + knots.multiplicities().front();
    std::vector<P> out(layout.rows * (merge.knots.size() - m0n));
    refine_periodic_into<P>(knots, merge.knots, merge, values, source, layout, out.data());
    return out;
}

// The template bodies are in this source file, so the pole types that other files link against
// have to be instantiated here.
template std::vector<Point3D> refine_periodic(const KnotVector&, const MergedKnots&, std::span<const double>,
                                              std::span<const Point3D>, PoleLayout);
template std::vector<HomogeneousPoint> refine_periodic(const KnotVector&, const MergedKnots&, std::span<const double>,
                                                       std::span<const HomogeneousPoint>, PoleLayout);
template void refine_periodic_into(const KnotVector&, std::span<const double>, const MergedKnots&,
                                   std::span<const double>, std::span<const Point3D>, PoleLayout, Point3D*);
template void refine_periodic_into(const KnotVector&, std::span<const double>, const MergedKnots&,
                                   std::span<const double>, std::span<const HomogeneousPoint>, PoleLayout,
                                   HomogeneousPoint*);

}  // namespace tavrilon::editing
