#pragma once
// The fixed text of an error value, read from its enum's table.
//
// Every error enum lists its values from 0 in order and closes the list with
// `Count`, which is no error but the number of values. Its `message()` passes
// a table of exactly that many texts, in the same order; a table of any other
// length does not compile.

#include <cstddef>
#include <string_view>

namespace tavrilon {

template <class E, std::size_t N>
constexpr std::string_view error_message(E e, const std::string_view (&texts)[N]) noexcept {
    static_assert(N == static_cast<std::size_t>(E::Count), "an error table needs one text per value");
    const auto i = static_cast<std::size_t>(e);
    return i < N ? texts[i] : std::string_view();
}

}  // namespace tavrilon
