#pragma once
// How failures leave the library: error values become ValueError, C++
// exceptions never unwind into the interpreter, and conversion TypeErrors carry
// the name of the argument they concern.

#include <concepts>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "py/binding/python.hpp"

namespace tavrilon::py {

template <class E>
concept LibraryError = std::is_enum_v<E> && requires(E e) {
    { message(e) } -> std::convertible_to<std::string_view>;
};

// Sets ValueError(text); always returns nullptr.
PyObject* raise_value_error(std::string_view text);

// Any library error value becomes ValueError with exactly its message.
template <LibraryError E>
PyObject* val_err(E e) {
    return raise_value_error(message(e));
}

// Issues DeprecationWarning "{name} is deprecated since 0.29.0; use intersect"
// at stack level 1; false when a warnings filter turned it into an exception.
bool warn_deprecated(std::string_view name);
// The text of that warning.
std::string deprecation_text(std::string_view name);

// The exception class for violated internal contracts: derived directly from
// BaseException, created once, not exported by the module.
PyObject* internal_failure_type();

// Raises the internal-failure exception for the C++ exception being handled.
// A failure while doing so aborts the process.
PyObject* raise_current_exception() noexcept;

// Runs f, turning escaping C++ exceptions into Python exceptions:
// std::bad_alloc into MemoryError (with the text of an OversizedRequest),
// anything else into the internal failure.
template <class F>
auto guarded(F&& f) noexcept -> decltype(f()) {
    try {
        return f();
    } catch (...) {
        raise_current_exception();
        if constexpr (std::is_same_v<decltype(f()), int>) {
            return -1;
        } else {
            return nullptr;
        }
    }
}

// When the pending exception is exactly TypeError, replaces it with
// TypeError("argument '{name}': {text}") whose cause is the original's cause.
void prefix_argument_error(std::string_view name);

// TypeError "'{type}' object cannot be converted to '{target}'".
PyObject* raise_conversion_error(PyObject* obj, std::string_view target);

}  // namespace tavrilon::py
