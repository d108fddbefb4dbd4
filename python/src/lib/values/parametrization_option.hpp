#pragma once
// The `parametrization` option of the fitting methods of curves and surfaces.

#include <optional>
#include <string>

#include "bspline/fitting/parameters.hpp"

namespace tavrilon::py {

// "centripetal" when omitted; "chordal"; any other text sets ValueError and
// gives nothing.
std::optional<Parametrization> parametrization_of(const std::optional<std::string>& text);

}  // namespace tavrilon::py
