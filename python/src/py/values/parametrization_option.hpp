#pragma once
// The `parametrization` option of the fitting methods of curves and surfaces.

#include <optional>

#include "bspline/fitting/parameters.hpp"
#include "py/binding/convert.hpp"

namespace tavrilon::py {

// The option as passed: the parametrization it names, or nothing for a str
// that names none. Omitted means "centripetal".
struct ParametrizationOption {
    std::optional<Parametrization> named;
};

// A str is compared as text, without encoding it, so every str that is not
// an option name (a lone surrogate included) is refused alike, later, by
// parametrization_of; anything else is a TypeError.
template <>
struct Converter<ParametrizationOption> {
    static constexpr bool can_be_absent = true;
    static constexpr auto annotation = FixedString("str");
    ParametrizationOption v{Parametrization::Centripetal};
    bool load(PyObject* obj);
    const ParametrizationOption& get() const { return v; }
};

// The named parametrization; a str that names none sets ValueError and gives
// nothing.
std::optional<Parametrization> parametrization_of(const ParametrizationOption& option);

}  // namespace tavrilon::py
