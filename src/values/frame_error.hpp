#pragma once

#include <cstdint>
#include <string_view>

#include "error_messages.hpp"

namespace tavrilon {

// Failures of frame and axis construction.
enum class FrameConstructionError : std::uint8_t {
    NullDirection,
    ParallelDirections,
    NotOrthogonal,  // part of the type; no operation returns it
    NonFinite,
    Count,  // the number of values, not an error
};

constexpr std::string_view message(FrameConstructionError e) noexcept {
    return error_message(e, {
        "direction has zero length",
        "directions are parallel",
        "directions are not orthogonal",
        "a coordinate is NaN or infinite",
    });
}

}  // namespace tavrilon
