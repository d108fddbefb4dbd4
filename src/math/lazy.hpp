#pragma once
// Lazy<T>: a value built at most once, on first demand, and then kept. Several
// threads asking at once see one build; a copy carries the value only when it
// is already built, otherwise the copy builds its own on first demand.

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace tavrilon {

template <class T>
class Lazy {
public:
    Lazy() noexcept = default;

    Lazy(const Lazy& other) {
        if (const T* value = other.get()) value_.store(new T(*value), std::memory_order_release);
    }

    // A move has the source to itself, so plain loads and stores suffice: no
    // locked exchange on the way of every value that is moved.
    Lazy(Lazy&& other) noexcept : value_(other.value_.load(std::memory_order_acquire)) {
        other.value_.store(nullptr, std::memory_order_relaxed);
    }

    Lazy& operator=(const Lazy& other) {
        if (this != &other) {
            std::unique_ptr<T> copy;
            if (const T* value = other.get()) copy = std::make_unique<T>(*value);
            delete value_.exchange(copy.release(), std::memory_order_acq_rel);
        }
        return *this;
    }

    Lazy& operator=(Lazy&& other) noexcept {
        if (this != &other) {
            T* moved = other.value_.load(std::memory_order_acquire);
            other.value_.store(nullptr, std::memory_order_relaxed);
            delete value_.load(std::memory_order_relaxed);
            value_.store(moved, std::memory_order_release);
        }
        return *this;
    }

    ~Lazy() { delete value_.load(std::memory_order_relaxed); }

    // The value, built first by build() (a callable returning T) when there is
    // none yet. Concurrent first callers wait for a single build. When build()
    // throws, the slot stays empty and the next call tries again.
    template <class Builder>
    const T& get_or_init(Builder&& build) const {
        if (const T* value = value_.load(std::memory_order_acquire)) return *value;
        std::lock_guard<std::mutex> lock(build_mutex_);
        if (const T* value = value_.load(std::memory_order_relaxed)) return *value;
        auto built = std::make_unique<T>(std::forward<Builder>(build)());
        const T* value = built.get();
        value_.store(built.release(), std::memory_order_release);
        return *value;
    }

    // The value when built, otherwise null.
    const T* get() const noexcept { return value_.load(std::memory_order_acquire); }
    bool has_value() const noexcept { return get() != nullptr; }

private:
    mutable std::atomic<T*> value_{nullptr};
    mutable std::mutex build_mutex_;
};

}  // namespace tavrilon
