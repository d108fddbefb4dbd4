#pragma once
// Segments filed in a uniform grid of cubes, so that the segments that may
// pass near a point are found by looking at one cube: a query costs the same
// however many segments are filed elsewhere.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "values/point.hpp"

namespace tavrilon {

class SegmentGrid {
public:
    // `cell` is the edge of a cube; a segment should not be much longer.
    explicit SegmentGrid(double cell) noexcept : cell_(cell) {}

    // Files segment `id` in every cube that its box, grown by `reach` on every
    // side, meets. Segments with a coordinate that is not finite are not filed.
    void add(std::uint32_t id, Point3D p0, Point3D p1, double reach);

    // Calls f(id) for each segment filed in a cube that meets the box from
    // lo to hi (a segment in several of them comes once per cube): with lo
    // and hi at one point, once for each segment in the cube holding it.
    template <class F>
    void near_box(Point3D lo, Point3D hi, F&& f) const {
        if (!(is_filed(lo.x) && is_filed(lo.y) && is_filed(lo.z) && is_filed(hi.x) && is_filed(hi.y) &&
              is_filed(hi.z))) {
            return;
        }
        for (std::int64_t x = index(lo.x); x <= index(hi.x); ++x) {
            for (std::int64_t y = index(lo.y); y <= index(hi.y); ++y) {
                for (std::int64_t z = index(lo.z); z <= index(hi.z); ++z) {
                    const auto it = heads_.find({x, y, z});
                    if (it == heads_.end()) continue;
                    for (std::uint32_t e = it->second; e != NONE; e = entries_[e].next) f(entries_[e].id);
                }
            }
        }
    }

private:
    static constexpr std::uint32_t NONE = 0xffffffffu;
    // Cube indices stay within ±2^40 so that they fit the key.
    static constexpr double INDEX_LIMIT = 0x1p40;

    struct Key {
        std::int64_t x = 0;
        std::int64_t y = 0;
        std::int64_t z = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
            h ^= static_cast<std::uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
            h ^= static_cast<std::uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
            return static_cast<std::size_t>(h);
        }
    };
    struct Entry {
        std::uint32_t id;
        std::uint32_t next;
    };

    bool is_filed(double x) const noexcept { return std::abs(x / cell_) < INDEX_LIMIT; }
    std::int64_t index(double x) const noexcept { return static_cast<std::int64_t>(std::floor(x / cell_)); }

    double cell_;
    std::unordered_map<Key, std::uint32_t, KeyHash> heads_;
    std::vector<Entry> entries_;
};

}  // namespace tavrilon
