#include "intersect/numeric/coinciding_minima.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/small_sort.hpp"
#include "values/fp.hpp"

namespace tavrilon {

void keep_lowest_of_coinciding(std::vector<RefinedMinimum>& extra, const SameMinimum& same) {
    stable_sort_few(extra, [](const RefinedMinimum& x, const RefinedMinimum& y) {
        return x.extremum.first_param < y.extremum.first_param;
    });
    // Each lowest goes to the next place kept, never beyond the member whose
    // set it closes: every place before that is done with.
    std::size_t kept = 0;
    // The run's members taken into another's set: bits for a run of up to
    // 64, a vector (reused) beyond.
    std::uint64_t bits = 0;
    std::vector<bool> many;
    for (std::size_t i = 0; i < extra.size();) {
        std::size_t j = i + 1;
        std::size_t best = i;
        while (j < extra.size() && extra[j].extremum.first_param - extra[i].extremum.first_param <=
                                       (std::abs(extra[i].extremum.first_param) + 1.0) * same.parametric) {
            ++j;
        }
        const bool few = j - i <= 64;
        bits = 0;
        if (!few) many.assign(j - i, false);
        const auto taken = [&](std::size_t r) { return few ? ((bits >> r) & 1U) != 0 : static_cast<bool>(many[r]); };
        for (std::size_t k = i; k < j; ++k) {
            if (taken(k - i)) continue;
            best = k;
            for (std::size_t l = k + 1; l < j; ++l) {
                if (!taken(l - i) && same(extra[k].extremum, extra[l].extremum)) {
                    if (few) {
                        bits |= std::uint64_t{1} << (l - i);
                    } else {
                        many[l - i] = true;
                    }
                    if (total_order_less(extra[l].extremum.distance, extra[best].extremum.distance)) best = l;
                }
            }
            extra[kept++] = extra[best];
        }
        i = j;
    }
    extra.erase(extra.begin() + static_cast<std::ptrdiff_t>(kept), extra.end());
    stable_sort_few(extra, [](const RefinedMinimum& x, const RefinedMinimum& y) {
        return total_order_less(x.extremum.distance, y.extremum.distance);
    });
}

}  // namespace tavrilon
