/*
 * Maps each frame construction failure to fixed text, either a readable phrase or the enumerator's
 * own spelling, usable in constant expressions.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace tavrilon {

// Failures of frame and axis construction.
enum class FrameConstructionError : std::uint8_t {
    NullDirection,
    ParallelDirections,
    NotOrthogonal,  // part of the type; no operation returns it
    NonFinite,
};

constexpr std::string_view message(FrameConstructionError e) noexcept {
    // There is no default case, so compilers that warn about unhandled enumerators can point out a
    // new one here and in name(). The returned views refer to string literals and stay valid for
    // the whole program.
    switch (e) {
        case FrameConstructionError::NullDirection: return "direction has zero length";
        case FrameConstructionError::ParallelDirections: return "directions are parallel";
        case FrameConstructionError::NotOrthogonal: return "directions are not orthogonal";
        case FrameConstructionError::NonFinite: return "a coordinate is NaN or infinite";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "";
}

constexpr std::string_view name(FrameConstructionError e) noexcept {
    switch (e) {
        case FrameConstructionError::NullDirection: return "NullDirection";
        case FrameConstructionError::ParallelDirections: return "ParallelDirections";
        case FrameConstructionError::NotOrthogonal: return "NotOrthogonal";
        case FrameConstructionError::NonFinite: return "NonFinite";
    }
    return "";
}

}  // namespace tavrilon
