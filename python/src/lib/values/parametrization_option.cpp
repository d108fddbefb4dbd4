/*
 * Turns the optional option text into its enumerator by exact, case-sensitive comparison, so
 * "Chordal" is refused.
 */
#include "values/parametrization_option.hpp"

#include "binding/errors.hpp"

namespace tavrilon::py {

std::optional<Parametrization> parametrization_of(const std::optional<std::string>& text) {
    // Testing for absence first keeps the dereference valid.
    if (!text || *text == "centripetal") return Parametrization::Centripetal;
    if (*text == "chordal") return Parametrization::Chordal;
    raise_value_error("parametrization must be 'chordal' or 'centripetal'");
    return std::nullopt;
}

}  // namespace tavrilon::py
