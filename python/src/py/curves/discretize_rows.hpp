#pragma once
// The discretize row of the curve classes: both bounds are converted first,
// then tested (chord first), then the library discretizes the curve.

#include <expected>

#include "discretization/discretize.hpp"
#include "py/binding/define.hpp"
#include "py/curves/queries.hpp"

namespace tavrilon::py {

// The docstring body naming the kind of curve ("the circle", "the curve", ...).
#define TAVRILON_DISCRETIZE_DOC(what)                                     \
    "Discretize " what                                                    \
    " into points joined by straight segments,\n"                         \
    "each segment's chord deviation at most `max_chord_deviation` and,\n" \
    "if given, its angle deviation at most `max_angle_deviation`\n"       \
    "(radians)."

template <class C>
ClassBuilder<C>& add_discretize(ClassBuilder<C>& b, const char* doc) {
    return b.template method<
        "discretize", "max_chord_deviation, max_angle_deviation=None",
        [](const C& c, double max_chord, const OrNone<double>& max_angle)
            -> std::expected<Discretization<decltype(c.eval_point(0.0))>, DiscretizationCriteriaError> {
            const auto criteria = DiscretizationCriteria::make(max_chord, max_angle.value);
            if (!criteria) return std::unexpected(criteria.error());
            return discretize(c, *criteria);
        }>(doc);
}

}  // namespace tavrilon::py
