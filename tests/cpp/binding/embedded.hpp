#pragma once
// Runs Python snippets in an interpreter embedded in the test program, with
// `tavrilon` and the test-only module `_probe` importable.

#include <string>

#include "py/binding/python.hpp"

namespace tavrilon::py::testing {

// Executes `code` in a fresh namespace; returns "" on success, otherwise the
// text of the exception it raised ("TypeError: ...").
std::string run(const std::string& code);

// Evaluates a Python expression with every class of tavrilon and its
// submodules in scope; a new reference, or nullptr with the error set.
PyObject* evaluate(const char* expression);

}  // namespace tavrilon::py::testing
