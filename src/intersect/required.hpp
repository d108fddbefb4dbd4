#pragma once
// A result curve that valid shapes always give; its absence is a broken
// invariant of the solver. Internal to the intersection solvers.

#include <optional>
#include <string>

#include "internal_failure.hpp"

namespace tavrilon::result_curve {

template <class T>
T required(std::optional<T> value, const char* what) {
    if (!value) throw InternalFailure(std::string("intersection built an invalid ") + what);
    return *value;
}

}  // namespace tavrilon::result_curve
