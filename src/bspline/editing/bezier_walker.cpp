#include "bspline/editing/bezier_walker.hpp"

#include <cstdint>

#include "bspline/extended_knots.hpp"

namespace tavrilon::editing {

std::vector<double> unroll(const KnotVector& knots) {
    const std::span<const double> flat = knots.flat();
    const auto p = static_cast<std::int64_t>(knots.degree());
    const auto n = static_cast<std::int64_t>(knots.pole_count());
    const auto m0 = static_cast<std::int64_t>(knots.multiplicities().front());
    const double first = flat.front();
    const double last = flat.back();
    const double period = last - first;
    std::vector<double> out(static_cast<std::size_t>(n + 2 * p + 2 - m0));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::int64_t j = static_cast<std::int64_t>(i) + m0 - p - 1;
        const std::int64_t e = floor_div(j, n);
        const double kc = flat[static_cast<std::size_t>(j - e * n)];
        // The base period as stored, and its first knot one period on as the
        // stored last knot, so that the seam comes back exactly.
        if (e == 0) {
            out[i] = kc;
        } else if (e == 1 && kc == first) {
            out[i] = last;
        } else {
            out[i] = periodic_knot(flat, n, period, j);
        }
    }
    return out;
}

}  // namespace tavrilon::editing
