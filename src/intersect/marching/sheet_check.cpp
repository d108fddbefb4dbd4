/*
 * Compares a point with the place beside it on a traced segment, in the parameters of a and then
 * of b. Parameters close to the segment's own settle a surface without evaluating it; otherwise
 * three of its points are compared to see whether it folds back between the two. The first surface
 * that fails decides.
 */
#include "intersect/marching/sheet_check.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace tavrilon {

double chord_share(Point3D p, Point3D p0, Point3D p1) noexcept {
    const Vector3D d = p1 - p0;
    const double len_sq = squared_magnitude(d);
    // Ends that coincide give share 0, so nothing is divided by zero.
    const double w = len_sq > 0.0 ? dot(p - p0, d) / len_sq : 0.0;
    return w < 0.0 ? 0.0 : (w > 1.0 ? 1.0 : w);
}

bool on_one_sheet(const Surface& a, const Surface& b, Point3D p, const ParamQuad& at, const TracedPoint& p0,
                  const TracedPoint& p1, const MarchLimits& limits) {
    const double w = chord_share(p, p0.point, p1.point);
    for (std::size_t first = 0; first < 4; first += 2) {
        std::array<double, 2> here{};
        std::array<double, 2> there{};
        for (std::size_t j = 0; j < 2; ++j) {
            // A periodic parameter is taken round to the turn nearest.
            const std::size_t k = first + j;
            const double period = limits.period[k];
            double end = p1.at[k];
            // With period 10, ends 9.5 and 0.5 become 9.5 and 10.5, so the way between them
            // crosses the seam instead of running back.
            if (period > 0.0) end += std::round((p0.at[k] - end) / period) * period;
            there[j] = p0.at[k] + w * (end - p0.at[k]);
            here[j] = at[k];
            // Brought to the turn of there[j], so that the parameters halfway between the two lie
            // on the short way round.
            if (period > 0.0) here[j] += std::round((there[j] - here[j]) / period) * period;
        }
        // Parameters among the segment's own (its parameter box grown by its
        // larger side) are on its sheet: the walk went from end to end.
        bool among = true;
        double side = 0.0;
        for (std::size_t j = 0; j < 2; ++j) side = std::max(side, std::abs(p1.at[first + j] - p0.at[first + j]));
        for (std::size_t j = 0; j < 2 && among; ++j) {
            const double from = p0.at[first + j];
            double to = p1.at[first + j];
            const double period = limits.period[first + j];
            if (period > 0.0) to += std::round((from - to) / period) * period;
            among = here[j] >= std::min(from, to) - side && here[j] <= std::max(from, to) + side;
        }
        if (among) continue;
        const Surface& s = first == 0 ? a : b;
        const Point3D x = s.eval_point(here[0], here[1]);
        const Point3D y = s.eval_point(there[0], there[1]);
        const Point3D m = s.eval_point(0.5 * (here[0] + there[0]), 0.5 * (here[1] + there[1]));
        const Point3D middle = x + (y - x) * 0.5;
        // Where x and y coincide, m may lie off by the confusion alone; the negated test also
        // turns a NaN distance into false.
        if (!(distance(m, middle) <= distance(x, y) + limits.confusion)) return false;
    }
    return true;
}

}  // namespace tavrilon
