#pragma once
// The fixed text of an error value, read from its enum's table.
//
// Every error enum lists its values from 0 in order and closes the list with
// `Count`, which is no error but the number of values. Its table pairs each
// value with its text, one row per value in the enum's order:
//
//     inline constexpr ErrorText<LineConstructionError> line_construction_texts[] = {
//         {LineConstructionError::NullDirection, "direction has zero length"},
//         ...
//     };
//     constexpr std::string_view message(LineConstructionError e) noexcept {
//         return error_text<line_construction_texts>(e);
//     }
//
// A table with a row missing, added, repeated or out of order does not
// compile, so no text can sit beside another value's name.

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace tavrilon {

template <class E>
struct ErrorText {
    E value;
    std::string_view text;
};

// Whether `rows` names every value of E once, from 0 in order, and no more.
template <class E, std::size_t N>
consteval bool rows_follow_the_enum(const ErrorText<E> (&rows)[N]) {
    if (N != static_cast<std::size_t>(E::Count)) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(rows[i].value) != i || rows[i].text.empty()) return false;
    }
    return true;
}

// The text of `e` in `rows`; `Count` (and any value outside the enum) has none.
template <const auto& rows>
constexpr std::string_view error_text(std::remove_cvref_t<decltype(rows[0].value)> e) noexcept {
    static_assert(rows_follow_the_enum(rows), "an error table needs one row per value, in the enum's order");
    const auto i = static_cast<std::size_t>(e);
    return i < std::size(rows) ? rows[i].text : std::string_view();
}

}  // namespace tavrilon
