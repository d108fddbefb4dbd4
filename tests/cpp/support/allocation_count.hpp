#pragma once
// Counts heap allocations made by the calling thread. The test binary replaces
// the global operator new (allocation_count.cpp), so a hot path can be shown
// to allocate nothing: read the count before and after the call.

namespace tavrilon {

long allocations_so_far() noexcept;

}  // namespace tavrilon
