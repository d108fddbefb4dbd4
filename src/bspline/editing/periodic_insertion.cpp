// Knot insertion into a periodic direction: the knots and poles are unrolled
// over a window that reaches past both ends of the stored period, refined as
// an open direction, and one period of new poles is read back where the new
// first multiplicity puts it.
#include <algorithm>
#include <cstdint>

#include "bspline/editing/insertion.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon::editing {

namespace {

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

std::size_t count_at_most(std::span<const double> s, double x) {
    return static_cast<std::size_t>(std::upper_bound(s.begin(), s.end(), x) - s.begin());
}

}  // namespace

template <class P>
std::vector<P> refine_periodic(const KnotVector& knots, const MergedKnots& merge, std::span<const double> values,
                               std::span<const P> source, PoleLayout layout) {
    const std::span<const double> k = knots.flat();
    const auto p = static_cast<std::int64_t>(knots.degree());
    const auto L = static_cast<std::int64_t>(k.size());
    const auto m0 = static_cast<std::int64_t>(knots.multiplicities().front());
    const std::int64_t m = L - m0;
    const double period = k[k.size() - 1] - k[0];
    const std::span<const double> Ub = merge.knots;
    if (!has_finite_period(knots)) {
        const auto m0n = static_cast<std::size_t>(merge.seam) + static_cast<std::size_t>(m0);
        return std::vector<P>(layout.rows * (Ub.size() - m0n), nan_pole<P>());
    }
    // A finite period (an infinite one returned above) moves finite knots
    // to sums that are never NaN.
    const auto unrolled = [&](std::int64_t i) {
        const std::int64_t q = floor_div(i, m);
        return static_cast<double>(q) * period + k[static_cast<std::size_t>(i - q * m)];
    };

    // The insertion list: the seam values as the first knot, then the rest.
    std::vector<double> I(merge.seam, k[0]);
    I.insert(I.end(), values.begin() + static_cast<std::ptrdiff_t>(merge.start),
             values.begin() + static_cast<std::ptrdiff_t>(merge.end));
    if (I.empty()) throw InternalFailure("refine_periodic: nothing to insert");
    const auto M = static_cast<std::int64_t>(merge.seam);
    const std::int64_t m0n = M + m0;
    const std::int64_t mn = static_cast<std::int64_t>(Ub.size()) - m0n;
    const std::int64_t Q = floor_div(m0n - p, mn);
    const std::int64_t R = floor_mod(m0n - p, mn);
    const std::int64_t S = static_cast<std::int64_t>(count_at_most(k.first(static_cast<std::size_t>(m)),
                                                                   Ub[static_cast<std::size_t>(R)])) - 1;
    const std::int64_t u0 = S + Q * m;
    const double t0 = unrolled(u0);

    std::vector<double> UK;
    UK.reserve(static_cast<std::size_t>(L + 2 * p - u0));
    for (std::int64_t i = u0 - p; i <= L + p - 1; ++i) UK.push_back(unrolled(i));
    std::vector<double> XX;
    XX.reserve(static_cast<std::size_t>(1 - Q) * I.size() + static_cast<std::size_t>(M));
    for (std::int64_t sigma = Q; sigma <= 0; ++sigma) {
        for (double x : I) {
            const double v = x + static_cast<double>(sigma) * period;
            if (v >= t0) XX.push_back(v);
        }
    }
    XX.insert(XX.end(), static_cast<std::size_t>(M), k[0] + period);
    std::vector<double> NK;
    NK.reserve(UK.size() + XX.size());
    std::merge(UK.begin(), UK.end(), XX.begin(), XX.end(), std::back_inserter(NK));

    // One contiguous row per row and group entry, whatever the input layout.
    const std::size_t rows = layout.rows;
    const std::size_t count = UK.size() - static_cast<std::size_t>(p) - 1;
    const std::size_t g = layout.group_width();
    std::vector<P> unrolled_poles(rows * count);
    for (std::size_t rho = 0; rho < rows; ++rho) {
        for (std::size_t q = 0; q < count; ++q) {
            const auto j = static_cast<std::size_t>(floor_mod(u0 - m0 + 1 + static_cast<std::int64_t>(q), m));
            const std::size_t at = layout.contiguous ? rho * static_cast<std::size_t>(m) + j : j * rows + rho;
            unrolled_poles[rho * count + q] = source[at];
        }
    }
    const auto [a, b] = spans(static_cast<std::size_t>(p), UK, XX);
    const std::vector<P> refined = refine<P>(static_cast<std::size_t>(p), UK, NK, XX, a, b,
                                             std::span<const P>(unrolled_poles), PoleLayout{rows, true});
    const std::size_t refined_count = count + XX.size();
    const auto pp2 = static_cast<std::int64_t>(count_at_most(Ub.first(static_cast<std::size_t>(mn)),
                                                            k[static_cast<std::size_t>(S)]));
    const auto pp3 = static_cast<std::int64_t>(count_at_most(NK, t0));
    const std::int64_t from = R - 1 + pp3 - pp2;
    if (from < 0 || static_cast<std::size_t>(from + mn) > refined_count) {
        throw InternalFailure("refine_periodic: the period read back lies outside the refined rows");
    }
    std::vector<P> out(rows * static_cast<std::size_t>(mn));
    for (std::size_t rho = 0; rho < rows; ++rho) {
        for (std::size_t j = 0; j < static_cast<std::size_t>(mn); ++j) {
            const std::size_t at = layout.contiguous ? rho * static_cast<std::size_t>(mn) + j : j * rows + rho;
            out[at] = refined[rho * refined_count + static_cast<std::size_t>(from) + j];
        }
    }
    (void)g;
    return out;
}

template std::vector<Point3D> refine_periodic(const KnotVector&, const MergedKnots&, std::span<const double>,
                                              std::span<const Point3D>, PoleLayout);
template std::vector<HomogeneousPoint> refine_periodic(const KnotVector&, const MergedKnots&,
                                                       std::span<const double>, std::span<const HomogeneousPoint>,
                                                       PoleLayout);

}  // namespace tavrilon::editing
