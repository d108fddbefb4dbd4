#pragma once
// The result of turning a curve into a polyline: segment i joins points[i] and
// points[i + 1] and carries upper bounds on its chord and angle deviation.

#include <cstdint>
#include <string_view>
#include <vector>

#include "values/error_messages.hpp"
#include "values/point.hpp"

namespace tavrilon {

template <class P>
struct Discretization {
    std::vector<double> parameters;        // increasing, one per point
    std::vector<P> points;                 // the curve point at each parameter
    std::vector<double> chord_deviations;  // one per segment
    std::vector<double> angle_deviations;  // one per segment, radians; pi where no bound exists

    friend bool operator==(const Discretization&, const Discretization&) = default;
};

using Discretization3D = Discretization<Point3D>;
using Discretization2D = Discretization<Point2D>;

// Invalid discretization bounds.
enum class DiscretizationCriteriaError : std::uint8_t {
    InvalidChordDeviation,
    InvalidAngleDeviation,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<DiscretizationCriteriaError> discretization_criteria_texts[] = {
    {DiscretizationCriteriaError::InvalidChordDeviation, "the maximum chord deviation must be positive and finite"},
    {DiscretizationCriteriaError::InvalidAngleDeviation, "the maximum angle deviation must be positive and finite"},
};

constexpr std::string_view message(DiscretizationCriteriaError e) noexcept {
    return error_text<discretization_criteria_texts>(e);
}

}  // namespace tavrilon
