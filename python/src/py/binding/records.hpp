#pragma once
// What the type stubs say about each registered row. Nothing is recorded in
// normal use: a stub generator installs a RowRecords before the module is
// created, and the class builders and module functions then file each row with
// the annotations of its parameters and result, which come from the same
// converters the row binds with.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "py/binding/convert.hpp"
#include "py/binding/to_py.hpp"

namespace tavrilon::py {

// One way to call a row: the annotation of each parameter, then the result's.
struct Overload {
    std::span<const std::string_view> parameters;
    std::string_view result;
};

enum class RowKind { constructor, method, static_method, property, constant, function };

struct RowRecord {
    RowKind kind;
    std::string_view name;
    std::string_view parameters;  // the parameter list as written in the row
    std::span<const Overload> overloads;
    std::string doc;          // the docstring body, without the signature line
    std::string deprecation;  // the warning of a deprecated alias, else empty
};

struct ClassRecord {
    std::string module;
    std::string_view name;
    std::string doc;
    bool has_repr = false;
    std::vector<RowRecord> rows;
};

struct RowRecords {
    std::vector<ClassRecord> classes;  // in the order their types were built
    std::vector<RowRecord> functions;  // the module functions
};

// The records being collected, or nullptr when nobody asked for them.
RowRecords*& row_records();

// ---- the annotations of a callable ----------------------------------------------

template <class F>
struct FnTraits : FnTraits<decltype(&F::operator())> {};
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (*)(A...)> {};

template <auto Fn>
using ArgsOf = typename FnTraits<std::remove_cvref_t<decltype(Fn)>>::Args;
template <auto Fn>
using ResultOf = typename FnTraits<std::remove_cvref_t<decltype(Fn)>>::Result;

// The annotation of a parameter of C++ type T.
template <class T>
inline constexpr auto parameter_annotation = Converter<std::remove_cvref_t<T>>::annotation;

// The single overload of the callable Fn whose first Skip parameters are not
// Python arguments (the receiver): its converters' and its result's
// annotations.
template <auto Fn, std::size_t Skip>
struct TypesOf {
    using Args = ArgsOf<Fn>;
    static constexpr std::size_t count = std::tuple_size_v<Args> - Skip;
    static constexpr auto parameters = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<std::string_view, count>{
            parameter_annotation<std::tuple_element_t<Skip + I, Args>>.view()...};
    }(std::make_index_sequence<count>{});
    static constexpr std::array<Overload, 1> overloads{Overload{parameters, annotation_of<ResultOf<Fn>>.view()}};
};

}  // namespace tavrilon::py
