#pragma once
// Counts heap allocations made by the calling thread, and the bytes they hold.
// The test binary replaces the global operator new (allocation_count.cpp), so
// a hot path can be shown to allocate nothing (read the count before and after
// the call) and a call's peak memory can be bounded (reset the peak, call,
// read it).

#include <cstddef>

namespace tavrilon {

long allocations_so_far() noexcept;

// Bytes allocated by this thread and not yet freed (by any thread).
long long bytes_in_use() noexcept;
// The most bytes_in_use() has reached since the last reset_peak_bytes().
long long peak_bytes() noexcept;
void reset_peak_bytes() noexcept;

// Whether f() allocates on the heap: asking for a cache filled on first use
// allocates only while it is still empty.
template <class F>
bool allocates(F&& f) {
    const long before = allocations_so_far();
    f();
    return allocations_so_far() != before;
}

}  // namespace tavrilon
