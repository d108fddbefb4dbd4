/*
 * Turns the `parametrization` argument into an enum value in two steps: loading accepts any str
 * and notes whether it names an option, and parametrization_of later raises ValueError for one
 * that doesn't.
 */
#include "py/values/parametrization_option.hpp"

#include "py/binding/errors.hpp"

namespace tavrilon::py {

bool Converter<ParametrizationOption>::load(PyObject* obj) {
    // An absent argument keeps the Centripetal value that v starts with.
    if (obj == nullptr) return true;
    if (!PyUnicode_Check(obj)) {
        raise_conversion_error(obj, "str");
        return false;
    }
    if (PyUnicode_CompareWithASCIIString(obj, "centripetal") == 0) {
        v.named = Parametrization::Centripetal;
    } else if (PyUnicode_CompareWithASCIIString(obj, "chordal") == 0) {
        v.named = Parametrization::Chordal;
    } else {
        v.named = std::nullopt;
    }
    return true;
}

std::optional<Parametrization> parametrization_of(const ParametrizationOption& option) {
    // Control then reaches the return below, whose empty optional tells the caller that an error
    // is set.
    if (!option.named) raise_value_error("parametrization must be 'chordal' or 'centripetal'");
    return option.named;
}

}  // namespace tavrilon::py
