#pragma once
// Conversion of C++ results into new Python objects. ToPy<T>::convert(value)
// returns a new reference, or nullptr with an error set. Library error values
// inside std::expected become ValueError. ToPy<T>::annotation names the Python
// type of the result, as the type stubs write it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "py/binding/errors.hpp"
#include "py/binding/fixed_string.hpp"
#include "py/binding/instance.hpp"
#include "py/binding/python.hpp"
#include "values/domain.hpp"

namespace tavrilon::py {

template <class T>
struct ToPy;

template <class T>
PyObject* to_py(T&& value) {
    return ToPy<std::remove_cvref_t<T>>::convert(std::forward<T>(value));
}

// The annotation of a result of C++ type T (None for void).
template <class T>
inline constexpr auto annotation_of = ToPy<std::remove_cvref_t<T>>::annotation;
template <>
inline constexpr auto annotation_of<void> = FixedString("None");

template <>
struct ToPy<PyObject*> {
    static PyObject* convert(PyObject* obj) { return obj; }
};

// A result already converted to the Python object a T converts to (or nullptr
// with an error set): the callable builds the object itself, the stubs name it
// as a T.
template <class T>
struct Converted {
    PyObject* object;
    Converted(PyObject* converted) : object(converted) {}
};

template <class T>
struct ToPy<Converted<T>> {
    static constexpr auto annotation = annotation_of<T>;
    static PyObject* convert(const Converted<T>& v) { return v.object; }
};

// None as a result.
struct NoneResult {};

template <>
struct ToPy<NoneResult> {
    static constexpr auto annotation = FixedString("None");
    static PyObject* convert(NoneResult) {
        Py_INCREF(Py_None);
        return Py_None;
    }
};

template <>
struct ToPy<double> {
    static constexpr auto annotation = FixedString("float");
    static PyObject* convert(double v) { return PyFloat_FromDouble(v); }
};

template <>
struct ToPy<bool> {
    static constexpr auto annotation = FixedString("bool");
    static PyObject* convert(bool v) {
        PyObject* r = v ? Py_True : Py_False;
        Py_INCREF(r);
        return r;
    }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct ToPy<T> {
    static constexpr auto annotation = FixedString("int");
    static PyObject* convert(T v) {
        if constexpr (std::is_signed_v<T>) {
            return PyLong_FromLongLong(static_cast<long long>(v));
        } else {
            return PyLong_FromUnsignedLongLong(static_cast<unsigned long long>(v));
        }
    }
};

template <>
struct ToPy<std::string> {
    static constexpr auto annotation = FixedString("str");
    static PyObject* convert(const std::string& s) {
        return PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size()));
    }
};

template <>
struct ToPy<std::string_view> {
    static constexpr auto annotation = FixedString("str");
    static PyObject* convert(std::string_view s) {
        return PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size()));
    }
};

template <Wrapped T>
struct ToPy<T> {
    static constexpr auto annotation = class_name_text<T>;
    template <class V>
    static PyObject* convert(V&& v) {
        return new_object<T>(std::forward<V>(v));
    }
};

template <class T>
struct ToPy<std::optional<T>> {
    static constexpr auto annotation = annotation_of<T> + " | None";
    template <class V>
    static PyObject* convert(V&& v) {
        if (!v) {
            Py_INCREF(Py_None);
            return Py_None;
        }
        return to_py(*std::forward<V>(v));
    }
};

template <class T, class E>
struct ToPy<std::expected<T, E>> {
    static constexpr auto annotation = annotation_of<T>;
    template <class V>
    static PyObject* convert(V&& v) {
        if (!v) return val_err(v.error());
        if constexpr (std::is_void_v<T>) {
            Py_INCREF(Py_None);
            return Py_None;
        } else {
            return to_py(*std::forward<V>(v));
        }
    }
};

// Builds a tuple from already converted items; steals them, nullptr items mean
// a failed conversion.
PyObject* pack_tuple(PyObject** items, Py_ssize_t n);

// A record that reaches Python as the tuple the function Fields makes of it (a
// std::tie of its fields, or a tuple built from them), and is named as that
// tuple.
template <auto Fields>
struct ToPyFields;

template <class R, class Tuple, Tuple (*Fields)(const R&)>
struct ToPyFields<Fields> {
    static constexpr auto annotation = annotation_of<Tuple>;
    static PyObject* convert(const R& r) { return to_py(Fields(r)); }
};

template <class... Ts>
struct ToPy<std::tuple<Ts...>> {
    static constexpr auto annotation = "tuple[" + join(FixedString(", "), annotation_of<Ts>...) + "]";
    template <class V>
    static PyObject* convert(V&& v) {
        return std::apply(
            [](auto&&... item) {
                PyObject* items[] = {to_py(std::forward<decltype(item)>(item))...};
                return pack_tuple(items, sizeof...(Ts));
            },
            std::forward<V>(v));
    }
};

template <class A, class B>
struct ToPy<std::pair<A, B>> {
    static constexpr auto annotation = "tuple[" + annotation_of<A> + ", " + annotation_of<B> + "]";
    template <class V>
    static PyObject* convert(V&& v) {
        PyObject* items[] = {to_py(std::forward<V>(v).first), to_py(std::forward<V>(v).second)};
        return pack_tuple(items, 2);
    }
};

// A parameter interval, as the (start, end) tuple Python reads bounds as.
template <>
struct ToPy<Domain> {
    static constexpr auto annotation = annotation_of<std::pair<double, double>>;
    static PyObject* convert(Domain d) { return to_py(std::pair<double, double>(d.start, d.end)); }
};

// A variant result: the held alternative, converted as that alternative is.
template <class... Ts>
struct ToPy<std::variant<Ts...>> {
    static constexpr auto annotation = join(FixedString(" | "), annotation_of<Ts>...);
    template <class V>
    static PyObject* convert(V&& v) {
        return std::visit([](auto&& alternative) { return to_py(std::forward<decltype(alternative)>(alternative)); },
                          std::forward<V>(v));
    }
};

// One kind of a structured result, reaching Python as the 2-tuple
// (name, payload); without a payload type the payload is None. A variant of
// kinds gives the `(kind, payload)` results:
//   std::variant<Kind<"point", std::tuple<double, Point3D>>, Kind<"empty">>
template <FixedString Name, class Payload = void>
struct Kind {
    static constexpr std::string_view name = Name.view();
    Payload payload;
};

template <FixedString Name>
struct Kind<Name, void> {
    static constexpr std::string_view name = Name.view();
};

// The tuple (name, payload), stealing `payload`; nullptr with an error set when
// `payload` is nullptr (a failed conversion) or the tuple cannot be made.
PyObject* kind_tuple(std::string_view name, PyObject* payload);

template <FixedString Name, class Payload>
struct ToPy<Kind<Name, Payload>> {
    static constexpr auto annotation = "tuple[Literal[\"" + Name + "\"], " + annotation_of<Payload> + "]";
    template <class V>
    static PyObject* convert(V&& v) {
        if constexpr (std::is_void_v<Payload>) {
            Py_INCREF(Py_None);
            return kind_tuple(Name.view(), Py_None);
        } else {
            return kind_tuple(Name.view(), to_py(std::forward<V>(v).payload));
        }
    }
};

template <class T>
struct ToPy<std::vector<T>> {
    static constexpr auto annotation = "list[" + annotation_of<T> + "]";
    static PyObject* convert(const std::vector<T>& v) {
        PyObject* list = PyList_New(static_cast<Py_ssize_t>(v.size()));
        if (list == nullptr) return nullptr;
        for (std::size_t i = 0; i < v.size(); ++i) {
            PyObject* item = to_py(v[i]);
            if (item == nullptr) {
                Py_DECREF(list);
                return nullptr;
            }
            PyList_SetItem(list, static_cast<Py_ssize_t>(i), item);
        }
        return list;
    }
};

}  // namespace tavrilon::py
