#pragma once
// A request for more memory than the library will ever allocate, refused
// before anything is allocated. It is an out-of-memory failure like
// std::bad_alloc, but says what was asked; the binding raises it as
// MemoryError with that text.

#include <cstdint>
#include <new>

namespace tavrilon {

// The most items a result may hold: segments of a discretization, samples of
// a parametrization. A larger count is refused with its text below before
// anything is allocated for it.
inline constexpr std::uint64_t MAX_RESULT_ITEMS = std::uint64_t{1} << 26;
inline constexpr const char* TOO_MANY_SEGMENTS = "the discretization needs more than 67108864 segments";
inline constexpr const char* TOO_MANY_SAMPLES = "the parametrization needs more than 67108864 samples";
// A count within the cap whose result needs more memory than the process can
// get (the binding asks the system before the work).
inline constexpr const char* NO_ROOM_FOR_SAMPLES =
    "the parametrization's samples need more memory than this process can get";
static_assert(MAX_RESULT_ITEMS == 67108864);

class OversizedRequest : public std::bad_alloc {
public:
    // `message` must be a string with static storage.
    explicit OversizedRequest(const char* message) noexcept : message_(message) {}
    const char* what() const noexcept override { return message_; }

private:
    const char* message_;
};

}  // namespace tavrilon
