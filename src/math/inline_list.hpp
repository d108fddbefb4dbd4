#pragma once
// A list of at most N items stored in place, with its length. The root solvers
// collect roots and candidates in it without touching the heap.

#include <array>
#include <cstddef>
#include <string>

#include "values/internal_failure.hpp"

namespace tavrilon {

template <class T, std::size_t N>
class InlineList {
public:
    static constexpr std::size_t capacity() noexcept { return N; }
    constexpr std::size_t size() const noexcept { return size_; }
    constexpr bool empty() const noexcept { return size_ == 0; }
    constexpr bool full() const noexcept { return size_ == N; }

    constexpr T& operator[](std::size_t i) noexcept { return items_[i]; }
    constexpr const T& operator[](std::size_t i) const noexcept { return items_[i]; }
    constexpr T* begin() noexcept { return items_.data(); }
    constexpr T* end() noexcept { return items_.data() + size_; }
    constexpr const T* begin() const noexcept { return items_.data(); }
    constexpr const T* end() const noexcept { return items_.data() + size_; }

    // Appends when there is room; reports whether the item was kept.
    constexpr bool try_push(const T& item) noexcept {
        if (size_ == N) return false;
        items_[size_++] = item;
        return true;
    }

    // Appends; a full list is a broken invariant of the caller.
    void push(const T& item) {
        if (!try_push(item)) {
            throw InternalFailure("InlineList capacity " + std::to_string(N) + " exceeded");
        }
    }

    constexpr void clear() noexcept { size_ = 0; }

    friend constexpr bool operator==(const InlineList& a, const InlineList& b) noexcept {
        if (a.size_ != b.size_) return false;
        for (std::size_t i = 0; i < a.size_; ++i) {
            if (!(a.items_[i] == b.items_[i])) return false;
        }
        return true;
    }

private:
    std::array<T, N> items_{};
    std::size_t size_ = 0;
};

}  // namespace tavrilon
