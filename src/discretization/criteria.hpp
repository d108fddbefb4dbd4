#pragma once
// The caller's bounds on a discretization: a maximum chord deviation and an
// optional maximum angle deviation.

#include <expected>
#include <optional>

#include "discretization/discretization.hpp"
#include "values/angles.hpp"
#include "values/fp.hpp"

namespace tavrilon {

struct DiscretizationCriteria {
    double max_chord_deviation = 0.0;           // model units, positive and finite
    std::optional<double> max_angle_deviation;  // radians, positive and finite when present

    // The chord value is tested first, then the angle value when one is given;
    // each must be greater than zero and finite (subnormals pass).
    static std::expected<DiscretizationCriteria, DiscretizationCriteriaError> make(
        double max_chord_deviation, std::optional<double> max_angle_deviation) noexcept {
        if (!is_positive_finite(max_chord_deviation)) {
            return std::unexpected(DiscretizationCriteriaError::InvalidChordDeviation);
        }
        if (max_angle_deviation && !is_positive_finite(*max_angle_deviation)) {
            return std::unexpected(DiscretizationCriteriaError::InvalidAngleDeviation);
        }
        return DiscretizationCriteria{max_chord_deviation, max_angle_deviation};
    }

    // The angle bound when one is in force: no angle deviation exceeds π, so a
    // maximum of π or more bounds nothing.
    std::optional<double> angle_limit() const noexcept {
        if (max_angle_deviation && *max_angle_deviation < PI) return max_angle_deviation;
        return std::nullopt;
    }
};

}  // namespace tavrilon
