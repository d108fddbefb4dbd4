#pragma once
// `intersect` and its deprecated aliases, shared by the curve and surface
// classes. Every pair of classes has one solver taking its operands in a fixed
// order; `ordered` calls it with the receiver first where that solver exists
// (two shapes of one class, two conics, and the pairs the receiver's class
// owns) and with the receiver second otherwise, so that a pair of different
// kinds of shapes gives the same tuple whichever of the two receives the call.

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "intersect/closed_form/circle_circle.hpp"
#include "intersect/closed_form/circle_circle_2d.hpp"
#include "intersect/closed_form/coaxial_quadrics.hpp"
#include "intersect/closed_form/conic_conic.hpp"
#include "intersect/closed_form/conic_surface.hpp"
#include "intersect/closed_form/line_conic.hpp"
#include "intersect/closed_form/line_line.hpp"
#include "intersect/closed_form/line_line_2d.hpp"
#include "intersect/closed_form/line_plane.hpp"
#include "intersect/closed_form/line_quadric.hpp"
#include "intersect/closed_form/line_torus.hpp"
#include "intersect/closed_form/plane_surface.hpp"
#include "intersect/closed_form/torus_surface.hpp"
#include "py/binding/define.hpp"
#include "py/curves/classes.hpp"
#include "py/intersect/results.hpp"
#include "py/surfaces/classes.hpp"

namespace tavrilon::py {

// Whether the library solves the pair (A, B) in this order.
template <class A, class B>
concept Solved = requires(const A& a, const B& b, const Tolerance& tol) { tavrilon::intersect(a, b, tol); };

// The result of the pair (receiver, other) from its one solver.
template <class R, class O>
    requires(Solved<R, O> || Solved<O, R>)
auto ordered(const R& receiver, const O& other, const Tol& tol) {
    if constexpr (Solved<R, O>) {
        return tavrilon::intersect(receiver, other, tol.value);
    } else {
        return tavrilon::intersect(other, receiver, tol.value);
    }
}

// The accepted classes of `other`, in the order they are tried.
template <class... Os>
struct Accepts {};

// TypeError "{Class}.intersect supports A, B or C, not {type name}".
PyObject* raise_unsupported(std::string_view receiver, std::string_view accepted, PyObject* other);

namespace detail {

template <class... Os>
std::string accepted_list() {
    const std::string_view names[] = {PyClass<Os>::name...};
    std::string out;
    for (std::size_t i = 0; i < sizeof...(Os); ++i) {
        if (i > 0) out += i + 1 == sizeof...(Os) ? " or " : ", ";
        out += names[i];
    }
    return out;
}

// Whether `other` is of class O (false with an error set when O's type
// object cannot be made); on a match, `out` is the tuple of the pair.
template <class R, class O>
bool try_class(const R& receiver, PyObject* other, const Tol& tol, PyObject*& out, bool& failed) {
    PyTypeObject* type = PyClass<O>::type();
    if (type == nullptr) {
        failed = true;
        return true;
    }
    if (!PyObject_TypeCheck(other, type)) return false;
    out = to_py(ordered(receiver, value_of<O>(other), tol));
    return true;
}

}  // namespace detail

template <class R, class List>
struct IntersectMethod;

template <class R, class... Os>
struct IntersectMethod<R, Accepts<Os...>> {
    static PyObject* call(const R& receiver, PyObject* other, const Tol& tol) {
        PyObject* out = nullptr;
        bool failed = false;
        if ((detail::try_class<R, Os>(receiver, other, tol, out, failed) || ...)) return failed ? nullptr : out;
        static const std::string accepted = detail::accepted_list<Os...>();
        return raise_unsupported(PyClass<R>::name, accepted, other);
    }
};

// The annotations of `intersect` on class R: one overload per accepted class,
// each with the result of its pair.
template <class R, class List>
struct IntersectTypes;

template <class R, class... Os>
struct IntersectTypes<R, Accepts<Os...>> {
    template <class O>
    using Result = decltype(ordered(std::declval<const R&>(), std::declval<const O&>(), std::declval<const Tol&>()));
    template <class O>
    static constexpr std::array<std::string_view, 2> parameters{class_name_text<O>.view(),
                                                                parameter_annotation<Tol>.view()};
    static constexpr std::array<Overload, sizeof...(Os)> overloads{
        Overload{parameters<Os>, annotation_of<Result<Os>>.view()}...};
};

// The row `intersect($self, other, tol=None)` of class R.
template <class R, class List>
void add_intersect_method(ClassBuilder<R>& b, const char* doc) {
    b.template method<"intersect", "other, tol=None", &IntersectMethod<R, List>::call, IntersectTypes<R, List>>(doc);
}

// A deprecated alias: the pair (receiver, O) under its own name and argument.
template <FixedString Name, FixedString Params, class R, class O>
void add_alias(ClassBuilder<R>& b, std::string_view sentence) {
    b.template deprecated_alias<Name, Params, &ordered<R, O>>(sentence);
}

}  // namespace tavrilon::py
