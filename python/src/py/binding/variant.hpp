#pragma once
// Library variants whose alternatives are each the value of one module class
// (Curve3D, Curve2D, Surface), converted both ways from the alternatives alone.
//
// A variant V takes part by specialising ShapeClasses<V> with the TypeError
// text for an object of no alternative's class. The text must name every
// alternative's class in alternative order (checked at compile time), so a new
// alternative cannot be forgotten in it.
//
// As a parameter, such a variant is a shape the method classifies itself: it
// is converted after every other parameter and its TypeError carries no
// "argument '...': " prefix.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "py/binding/convert.hpp"
#include "py/binding/instance.hpp"
#include "py/binding/python.hpp"
#include "py/binding/to_py.hpp"

namespace tavrilon::py {

template <class V>
struct ShapeClasses;  // static constexpr std::string_view refusal

template <class V>
concept ShapeVariant = requires {
    typename V::Variant;
    { ShapeClasses<V>::refusal } -> std::convertible_to<std::string_view>;
};

namespace detail {

constexpr bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The end of the first whole-word occurrence of `word` in `text` at or after
// `from`, or 0 when there is none. Index arithmetic only, so that it stays a
// constant expression under the sanitizers.
constexpr std::size_t find_word_end(std::string_view text, std::string_view word, std::size_t from) {
    for (std::size_t at = from; at + word.size() <= text.size(); ++at) {
        bool match = true;
        for (std::size_t k = 0; k < word.size() && match; ++k) match = text[at + k] == word[k];
        if (!match) continue;
        const std::size_t end = at + word.size();
        const bool starts = at == 0 || !is_name_char(text[at - 1]);
        const bool ends = end == text.size() || !is_name_char(text[end]);
        if (starts && ends) return end;
    }
    return 0;
}

template <class Variant>
struct AlternativeNames;

template <class... Alts>
struct AlternativeNames<std::variant<Alts...>> {
    // The union of the alternatives' classes, as the type stubs write it.
    static constexpr auto annotation = join(FixedString(" | "), class_name_text<Alts>...);

    // Whether `text` names every alternative's class, in alternative order.
    static constexpr bool in_order(std::string_view text) {
        std::size_t from = 0;
        bool ok = true;
        ((ok = ok && (from = find_word_end(text, PyClass<Alts>::name, from)) != 0), ...);
        return ok;
    }
};

// Takes obj as alternative I of V when obj is of that alternative's class;
// true once a value is taken or a type object could not be created.
template <class V, std::size_t I>
bool take_alternative(PyObject* obj, std::optional<V>& out, bool& failed) {
    using Alt = std::variant_alternative_t<I, typename V::Variant>;
    PyTypeObject* type = PyClass<Alt>::type();
    if (type == nullptr) {
        failed = true;
    } else if (Py_TYPE(obj) == type) {
        out.emplace(value_of<Alt>(obj));
    }
    return failed || out.has_value();
}

}  // namespace detail

// Whether the refusal text of V names each of V's alternatives, in order.
template <ShapeVariant V>
inline constexpr bool refusal_names_alternatives = detail::AlternativeNames<typename V::Variant>::in_order(
    ShapeClasses<V>::refusal);

// The object as a V holding a copy of its value, trying the alternatives in
// their order; nothing, with an error set, for an object of any other class.
template <ShapeVariant V>
std::optional<V> extract_shape(PyObject* obj) {
    static_assert(refusal_names_alternatives<V>, "the refusal text must name every alternative, in order");
    using Alternatives = typename V::Variant;
    std::optional<V> out;
    bool failed = false;  // a type object could not be created
    // A named function, not a lambda inside the fold: Clang 19 crashes on that.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)(detail::take_alternative<V, I>(obj, out, failed) || ...);
    }(std::make_index_sequence<std::variant_size_v<Alternatives>>{});
    if (!out && !failed) {
        const std::string_view text = ShapeClasses<V>::refusal;
        PyErr_SetString(PyExc_TypeError, std::string(text).c_str());
    }
    return out;
}

// A shape parameter: classified after the other parameters, its error unprefixed.
template <ShapeVariant V>
struct Converter<V> {
    static constexpr auto annotation = detail::AlternativeNames<typename V::Variant>::annotation;
    static constexpr bool deferred = true;
    std::optional<V> v;
    bool load(PyObject* obj) {
        if (obj == nullptr) missing_default();
        v = extract_shape<V>(obj);
        return v.has_value();
    }
    // Handed over once, so that a callable taking V by value moves it.
    V&& get() { return std::move(*v); }
};

// A shape result: a new object of the held alternative's class.
template <ShapeVariant V>
struct ToPy<V> {
    static constexpr auto annotation = detail::AlternativeNames<typename V::Variant>::annotation;
    static PyObject* convert(const V& shape) {
        return std::visit([](const auto& s) { return new_object<std::remove_cvref_t<decltype(s)>>(s); },
                          shape.variant());
    }
};

}  // namespace tavrilon::py
