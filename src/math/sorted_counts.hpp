#pragma once
// Entries of a sorted sequence below or at a value, by binary search.

#include <algorithm>
#include <cstddef>
#include <span>

namespace tavrilon {

// Entries of the sorted `s` that are < x.
inline std::size_t count_below(std::span<const double> s, double x) noexcept {
    return static_cast<std::size_t>(std::lower_bound(s.begin(), s.end(), x) - s.begin());
}

// Entries of the sorted `s` that are <= x.
inline std::size_t count_at_most(std::span<const double> s, double x) noexcept {
    return static_cast<std::size_t>(std::upper_bound(s.begin(), s.end(), x) - s.begin());
}

}  // namespace tavrilon
