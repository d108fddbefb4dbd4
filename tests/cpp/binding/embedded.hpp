#pragma once
// Runs Python snippets in an interpreter embedded in the test program, with
// `tavrilon` and the test-only module `_probe` importable.

#include <string>

namespace tavrilon::py::testing {

// Executes `code` in a fresh namespace; returns "" on success, otherwise the
// text of the exception it raised ("TypeError: ...").
std::string run(const std::string& code);

}  // namespace tavrilon::py::testing
