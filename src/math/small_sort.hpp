#pragma once
// Stable insertion sort for the few entries of a root list. std::stable_sort
// would request a temporary buffer from the heap even for four entries.

#include <utility>

namespace tavrilon {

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

}  // namespace tavrilon
