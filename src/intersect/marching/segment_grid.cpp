/*
 * Files a segment's grown box by pushing one entry per cube met, each chained through heads_ to
 * the cube's earlier entries.
 */
#include "intersect/marching/segment_grid.hpp"

#include <algorithm>

namespace tavrilon {

void SegmentGrid::add(std::uint32_t id, Point3D p0, Point3D p1, double reach) {
    const double lo[3] = {std::min(p0.x, p1.x) - reach, std::min(p0.y, p1.y) - reach, std::min(p0.z, p1.z) - reach};
    const double hi[3] = {std::max(p0.x, p1.x) + reach, std::max(p0.y, p1.y) + reach, std::max(p0.z, p1.z) + reach};
    for (std::size_t k = 0; k < 3; ++k) {
        // NaN fails this too, and index() may only cast values that passed.
        if (!is_filed(lo[k]) || !is_filed(hi[k])) return;
    }
    for (std::int64_t x = index(lo[0]); x <= index(hi[0]); ++x) {
        for (std::int64_t y = index(lo[1]); y <= index(hi[1]); ++y) {
            for (std::int64_t z = index(lo[2]); z <= index(hi[2]); ++z) {
                const auto it = heads_.try_emplace(Key{x, y, z}, NONE).first;
                // Takes the cube's old head as next, NONE in a new cube, before the head moves
                // here.
                entries_.push_back({id, it->second});
                it->second = static_cast<std::uint32_t>(entries_.size() - 1);
            }
        }
    }
}

}  // namespace tavrilon
