#pragma once
// How much more memory the process can take, as far as the system tells: the
// least of what its address-space and data-segment limits leave, what the
// memory limits of its control group (and of the groups above it) leave and
// what the machine has available, swap included. A result that needs more
// is refused before any work is done for it, instead of failing once most of
// it is built.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavrilon::py {

// A limit and what is used of it, in bytes.
struct MemoryBudget {
    std::uint64_t limit;
    std::uint64_t used;
};

// What the system tells: the budgets it enforces (each one known) and the
// memory available on the machine, when known.
struct MemoryFigures {
    std::vector<MemoryBudget> budgets;
    std::optional<std::uint64_t> available;
};

// The figures of this process (Linux; elsewhere none are known).
MemoryFigures memory_figures();

// The least of what the budgets leave and what is available; nothing when no
// figure is known.
std::optional<std::uint64_t> memory_room(const MemoryFigures& figures) noexcept;

// MemAvailable plus SwapFree of /proc/meminfo text, in bytes; nothing when
// MemAvailable is missing.
std::optional<std::uint64_t> meminfo_available(std::string_view text) noexcept;

// Throws OversizedRequest(message) when `bytes` exceed the room of this
// process. Below FREE_BYTES nothing is asked of the system: a result that
// small is built quickly, and so fails quickly if it must.
inline constexpr std::uint64_t FREE_BYTES = std::uint64_t{1} << 26;
void require_memory(std::uint64_t bytes, const char* message);

}  // namespace tavrilon::py
