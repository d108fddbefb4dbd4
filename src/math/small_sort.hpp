#pragma once
// Stable sorts that take no buffer from the heap for few entries:
// std::stable_sort would request a temporary buffer even for four.

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tavrilon {

// Stable insertion sort, for the few entries of a root list.
template <class Iterator, class Less>
constexpr void small_stable_sort(Iterator first, Iterator last, Less less) {
    if (first == last) return;
    for (Iterator i = first + 1; i != last; ++i) {
        auto item = std::move(*i);
        Iterator j = i;
        while (j != first && less(item, *(j - 1))) {
            *j = std::move(*(j - 1));
            --j;
        }
        *j = std::move(item);
    }
}

// Up to this many entries stable_sort_few sorts by insertion.
inline constexpr std::size_t SMALL_SORT_FEW = 32;

// A stable sort of a range of any size that takes no buffer from the heap
// for up to SMALL_SORT_FEW entries (the few most searches find), and is
// std::stable_sort beyond.
template <class Range, class Less>
void stable_sort_few(Range& v, Less less) {
    if (v.size() <= SMALL_SORT_FEW) {
        small_stable_sort(v.begin(), v.end(), less);
    } else {
        std::stable_sort(v.begin(), v.end(), less);
    }
}

}  // namespace tavrilon
