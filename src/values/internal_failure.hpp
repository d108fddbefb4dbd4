#pragma once
// A violated internal contract. Library operations report expected failures as
// error values; this is thrown only when a caller broke a precondition that the
// Python layer is supposed to exclude. The binding turns it into the module's
// internal-failure exception.

#include <exception>
#include <string>
#include <utility>

namespace tavrilon {

class InternalFailure : public std::exception {
public:
    explicit InternalFailure(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace tavrilon
