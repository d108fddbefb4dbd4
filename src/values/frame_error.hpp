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

inline constexpr ErrorText<FrameConstructionError> frame_construction_texts[] = {
    {FrameConstructionError::NullDirection, "direction has zero length"},
    {FrameConstructionError::ParallelDirections, "directions are parallel"},
    {FrameConstructionError::NotOrthogonal, "directions are not orthogonal"},
    {FrameConstructionError::NonFinite, "a coordinate is NaN or infinite"},
};

constexpr std::string_view message(FrameConstructionError e) noexcept {
    return error_text<frame_construction_texts>(e);
}

}  // namespace tavrilon
