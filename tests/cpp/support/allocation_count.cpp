// Replacement of the global allocation functions for the test binary: every
// form is counted per thread and pairs malloc with free. Each block carries
// its size in a header as wide as the strictest fundamental alignment, so that
// freeing it tells how many bytes are released.

#include "allocation_count.hpp"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

thread_local long allocations = 0;
thread_local long long in_use = 0;
thread_local long long peak = 0;

constexpr std::size_t HEADER = alignof(std::max_align_t);

void* counted(std::size_t size) noexcept {
    ++allocations;
    void* raw = std::malloc(size + HEADER);
    if (raw == nullptr) return nullptr;
    *static_cast<std::size_t*>(raw) = size;
    in_use += static_cast<long long>(size);
    if (in_use > peak) peak = in_use;
    return static_cast<char*>(raw) + HEADER;
}

void released(void* p) noexcept {
    if (p == nullptr) return;
    void* raw = static_cast<char*>(p) - HEADER;
    in_use -= static_cast<long long>(*static_cast<std::size_t*>(raw));
    std::free(raw);
}

}  // namespace

namespace tavrilon {
long allocations_so_far() noexcept { return allocations; }
long long bytes_in_use() noexcept { return in_use; }
long long peak_bytes() noexcept { return peak; }
void reset_peak_bytes() noexcept { peak = in_use; }
}  // namespace tavrilon

void* operator new(std::size_t size) {
    if (void* p = counted(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { released(p); }
void operator delete[](void* p) noexcept { released(p); }
void operator delete(void* p, std::size_t) noexcept { released(p); }
void operator delete[](void* p, std::size_t) noexcept { released(p); }
// The non-throwing forms too (std::stable_sort's temporary buffer uses them).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { released(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { released(p); }
