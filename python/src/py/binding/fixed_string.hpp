#pragma once
// Compile-time strings usable as template arguments, and the parsing of a
// parameter list such as "p, tol=None" into names and a required count. A
// member's parameter list is written once, as text, and both the argument
// binder and the docstring's signature line are made from it.

#include <array>
#include <cstddef>
#include <string_view>

namespace tavrilon::py {

template <std::size_t N>
struct FixedString {
    char value[N]{};
    constexpr FixedString(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) value[i] = text[i];
    }
    constexpr FixedString() = default;
    static constexpr std::size_t size() { return N - 1; }
    constexpr std::string_view view() const { return {value, N - 1}; }
    constexpr const char* c_str() const { return value; }
};

template <std::size_t A, std::size_t B>
constexpr FixedString<A + B - 1> operator+(const FixedString<A>& a, const FixedString<B>& b) {
    FixedString<A + B - 1> r;
    for (std::size_t i = 0; i + 1 < A; ++i) r.value[i] = a.value[i];
    for (std::size_t i = 0; i < B; ++i) r.value[A - 1 + i] = b.value[i];
    return r;
}

template <std::size_t A, std::size_t B>
constexpr FixedString<A + B - 1> operator+(const FixedString<A>& a, const char (&b)[B]) {
    return a + FixedString<B>(b);
}

template <std::size_t A, std::size_t B>
constexpr FixedString<A + B - 1> operator+(const char (&a)[A], const FixedString<B>& b) {
    return FixedString<A>(a) + b;
}

// The pieces one after the other, `separator` between each two.
template <std::size_t S, std::size_t N, std::size_t... Ns>
constexpr auto join(const FixedString<S>& separator, const FixedString<N>& first, const FixedString<Ns>&... rest) {
    return (first + ... + (separator + rest));
}

// The text of a constant string_view as a FixedString; `Text` returns it.
template <auto Text>
constexpr auto fixed_from() {
    constexpr std::string_view text = Text();
    FixedString<text.size() + 1> s;
    for (std::size_t i = 0; i < text.size(); ++i) s.value[i] = text[i];
    return s;
}

namespace detail {

constexpr bool is_space(char c) { return c == ' '; }

constexpr std::size_t count_params(std::string_view s) {
    bool any = false;
    for (char c : s) any = any || !is_space(c);
    if (!any) return 0;
    std::size_t n = 1;
    for (char c : s) n += (c == ',');
    return n;
}

}  // namespace detail

// The parameters of one callable: names in order and how many lead as required.
// A parameter written with "=default" is optional; optional ones must trail.
template <FixedString Text>
struct ParamList {
    static constexpr std::string_view text = Text.view();
    static constexpr std::size_t count = detail::count_params(text);

    struct Parsed {
        std::array<std::string_view, count> names{};
        std::size_t required = 0;
        bool well_formed = true;
    };

    // Index arithmetic only: pointer comparisons inside std::string_view::find
    // are not constant expressions under the sanitizers.
    static constexpr Parsed parse() {
        Parsed p;
        const char* s = Text.value;
        const std::size_t size = Text.size();
        std::size_t start = 0;
        bool seen_optional = false;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t end = start;
            while (end < size && s[end] != ',') ++end;
            std::size_t first = start;
            while (first < end && detail::is_space(s[first])) ++first;
            std::size_t eq = first;
            while (eq < end && s[eq] != '=') ++eq;
            const bool optional = eq < end;
            std::size_t last = eq;
            while (last > first && detail::is_space(s[last - 1])) --last;
            if (last == first || (seen_optional && !optional)) p.well_formed = false;
            seen_optional = seen_optional || optional;
            if (!optional) ++p.required;
            p.names[i] = std::string_view(s + first, last - first);
            start = end + 1;
        }
        return p;
    }

    static constexpr Parsed parsed = parse();
    static_assert(parsed.well_formed, "malformed parameter list");
    static constexpr auto names = parsed.names;
    static constexpr std::size_t required = parsed.required;
};

}  // namespace tavrilon::py
