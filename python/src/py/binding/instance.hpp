#pragma once
// Python objects that hold one library value: PyObject_HEAD followed by the
// value. PyClass<T> names the Python class of library type T; each class file
// specialises it and defines type(), which creates the type object on first use.

#include <new>
#include <string_view>
#include <utility>

#include "py/binding/fixed_string.hpp"
#include "py/binding/python.hpp"

namespace tavrilon::py {

template <class T>
struct PyClass;  // declared through TAVRILON_PY_CLASS

template <class T>
concept Wrapped = requires {
    { PyClass<T>::type() } -> std::same_as<PyTypeObject*>;
    PyClass<T>::name;
};

// Declares the Python class of library type `Type`, shown under the same name;
// the name is declared here only (a literal, so name.data() ends in a NUL).
// The class file defines build(); type() creates the type object on first use
// and is inline, so the hot paths check argument types without a call.
#define TAVRILON_PY_CLASS(Type)                                                                 \
    template <>                                                                                 \
    struct PyClass<Type> {                                                                      \
        static constexpr std::string_view name = #Type;                                         \
        static PyTypeObject* build();                                                           \
        static PyTypeObject* type() { return cached != nullptr ? cached : (cached = build()); } \
        static inline PyTypeObject* cached = nullptr;                                           \
    }

// The name of T's class as a FixedString, for the annotations of the type stubs.
template <Wrapped T>
inline constexpr auto class_name_text = fixed_from<[] { return PyClass<T>::name; }>();

template <class T>
struct Object {
    PyObject ob_base;
    T value;
};

template <class T>
inline T& value_of(PyObject* obj) noexcept {
    return reinterpret_cast<Object<T>*>(obj)->value;
}

// A new object of T's class holding `value`; nullptr with an error set.
template <Wrapped T, class V>
PyObject* new_object(V&& value) {
    PyTypeObject* type = PyClass<T>::type();
    if (type == nullptr) return nullptr;
    PyObject* obj = PyType_GenericAlloc(type, 0);
    if (obj == nullptr) return nullptr;
    try {
        ::new (static_cast<void*>(&value_of<T>(obj))) T(std::forward<V>(value));
    } catch (...) {
        // The value was never built: release the memory without running ~T.
        PyObject_Free(obj);
        Py_DECREF(type);
        throw;
    }
    return obj;
}

template <class T>
void dealloc(PyObject* obj) noexcept {
    PyTypeObject* type = Py_TYPE(obj);
    value_of<T>(obj).~T();
    PyObject_Free(obj);
    Py_DECREF(type);
}

}  // namespace tavrilon::py
