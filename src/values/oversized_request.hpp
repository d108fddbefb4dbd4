#pragma once
// A request for more memory than the library will ever allocate, refused
// before anything is allocated. It is an out-of-memory failure like
// std::bad_alloc, but says what was asked; the binding raises it as
// MemoryError with that text.

#include <new>

namespace tavrilon {

class OversizedRequest : public std::bad_alloc {
public:
    // `message` must be a string with static storage.
    explicit OversizedRequest(const char* message) noexcept : message_(message) {}
    const char* what() const noexcept override { return message_; }

private:
    const char* message_;
};

}  // namespace tavrilon
