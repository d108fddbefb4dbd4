#pragma once
// Scratch<T, N>: a work array whose size is known only at run time, held on
// the stack up to N entries and on the heap beyond, so that small edits
// allocate nothing for their intermediate values. Entries start
// indeterminate; T is a plain value (knots, points, homogeneous values).

#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <type_traits>

namespace tavrilon::editing {

template <class T, std::size_t N>
class Scratch {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit Scratch(std::size_t size) : size_(size) {
        if (size > N) {
            heap_ = std::make_unique_for_overwrite<T[]>(size);
            data_ = heap_.get();
        } else {
            data_ = std::launder(reinterpret_cast<T*>(local_));
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    T& operator[](std::size_t i) noexcept { return data_[i]; }
    const T& operator[](std::size_t i) const noexcept { return data_[i]; }
    std::span<T> span() noexcept { return {data_, size_}; }
    std::span<const T> span() const noexcept { return {data_, size_}; }
    // The first `count` entries.
    std::span<const T> first(std::size_t count) const noexcept { return {data_, count}; }

private:
    alignas(T) std::byte local_[N * sizeof(T)];
    std::unique_ptr<T[]> heap_;
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace tavrilon::editing
