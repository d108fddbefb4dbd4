#pragma once
// Conversion of Python arguments into C++ parameter types. Converter<T> has
// load(obj) -> bool (false with a Python error set; obj is nullptr when an
// optional parameter was not passed) and get(). A TypeError raised here is later
// prefixed with the parameter's name by the caller.
//
// Each converter also names, in `annotation`, the Python type it accepts, as
// the type stubs write it; a converter without one (the raw object) serves
// only rows that state their types themselves.
//
// Two optional traits of a converter: `can_be_absent` (it accepts a parameter
// that was not passed, so the parameter may carry a default) and `deferred`
// (it runs after every other parameter and its errors keep their own text).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "py/binding/errors.hpp"
#include "py/binding/fixed_string.hpp"
#include "py/binding/instance.hpp"
#include "py/binding/python.hpp"
#include "values/internal_failure.hpp"
#include "values/tolerance.hpp"

namespace tavrilon::py {

TAVRILON_PY_CLASS(Tolerance);

// `tol=None`: missing or None means the default tolerance.
struct Tol {
    Tolerance value;
    operator const Tolerance&() const noexcept { return value; }
};

// An optional parameter whose default is None: missing or None give nothing.
template <class T>
struct OrNone {
    std::optional<T> value;
};

template <class T>
struct Converter;

template <class C>
inline constexpr bool absent_allowed = requires { requires C::can_be_absent; };

template <class C>
inline constexpr bool converts_late = requires { requires C::deferred; };

[[noreturn]] inline void missing_default() { throw InternalFailure("an optional parameter has no default in C++"); }

template <>
struct Converter<double> {
    static constexpr auto annotation = FixedString("float");
    double v = 0.0;
    bool load(PyObject* obj) {
        if (obj == nullptr) missing_default();
        v = PyFloat_AsDouble(obj);
        return !(v == -1.0 && PyErr_Occurred());
    }
    double get() const { return v; }
};

template <>
struct Converter<std::uint32_t> {
    static constexpr auto annotation = FixedString("int");
    std::uint32_t v = 0;
    bool load(PyObject* obj) {
        if (obj == nullptr) missing_default();
        PyObject* index = PyNumber_Index(obj);
        if (index == nullptr) return false;
        const long n = PyLong_AsLong(index);
        Py_DECREF(index);
        if (n == -1 && PyErr_Occurred()) return false;
        if (n < 0) {
            PyErr_SetString(PyExc_OverflowError, "number too small to fit in target type");
            return false;
        }
        if (static_cast<unsigned long>(n) > 4294967295ul) {
            PyErr_SetString(PyExc_OverflowError, "number too large to fit in target type");
            return false;
        }
        v = static_cast<std::uint32_t>(n);
        return true;
    }
    std::uint32_t get() const { return v; }
};

template <>
struct Converter<std::uint64_t> {
    static constexpr auto annotation = FixedString("int");
    std::uint64_t v = 0;
    bool load(PyObject* obj) {
        if (obj == nullptr) missing_default();
        PyObject* index = PyNumber_Index(obj);
        if (index == nullptr) return false;
        const unsigned long long n = PyLong_AsUnsignedLongLong(index);
        Py_DECREF(index);
        if (n == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return false;
        v = n;
        return true;
    }
    std::uint64_t get() const { return v; }
};

// True and False, and the boolean scalars of numpy through their __bool__.
bool load_bool(PyObject* obj, bool& out);

template <>
struct Converter<bool> {
    static constexpr auto annotation = FixedString("bool");
    bool v = false;
    bool load(PyObject* obj) {
        if (obj == nullptr) missing_default();
        return load_bool(obj, v);
    }
    bool get() const { return v; }
};

template <>
struct Converter<std::string> {
    static constexpr auto annotation = FixedString("str");
    std::string v;
    bool load(PyObject* obj) {
        if (obj == nullptr) missing_default();
        if (!PyUnicode_Check(obj)) {
            raise_conversion_error(obj, "str");
            return false;
        }
        Py_ssize_t size = 0;
        const char* text = PyUnicode_AsUTF8AndSize(obj, &size);
        if (text == nullptr) return false;
        v.assign(text, static_cast<std::size_t>(size));
        return true;
    }
    const std::string& get() const { return v; }
};

// An instance of a module class, borrowed for the call.
template <Wrapped T>
struct Converter<T> {
    static constexpr auto annotation = class_name_text<T>;
    const T* p = nullptr;
    bool load(PyObject* obj) {
        if (obj == nullptr) missing_default();
        PyTypeObject* type = PyClass<T>::type();
        if (type == nullptr) return false;
        if (Py_TYPE(obj) != type) {
            raise_conversion_error(obj, PyClass<T>::name);
            return false;
        }
        p = &value_of<T>(obj);
        return true;
    }
    const T& get() const { return *p; }
};

template <>
struct Converter<Tol> {
    static constexpr auto annotation = class_name_text<Tolerance> + " | None";
    static constexpr bool can_be_absent = true;
    Tol v;
    bool load(PyObject* obj) {
        if (obj == nullptr || obj == Py_None) return true;
        Converter<Tolerance> inner;
        if (!inner.load(obj)) return false;
        v.value = inner.get();
        return true;
    }
    const Tol& get() const { return v; }
};

// A tuple of exactly two numbers.
template <>
struct Converter<std::pair<double, double>> {
    static constexpr auto annotation = FixedString("tuple[float, float]");
    std::pair<double, double> v;
    bool load(PyObject* obj) {
        if (obj == nullptr) missing_default();
        if (!PyTuple_Check(obj)) {
            raise_conversion_error(obj, "tuple");
            return false;
        }
        const Py_ssize_t n = PyTuple_Size(obj);
        if (n != 2) {
            PyErr_Format(PyExc_ValueError, "expected tuple of length 2, but got tuple of length %zd", n);
            return false;
        }
        Converter<double> a;
        Converter<double> b;
        if (!a.load(PyTuple_GetItem(obj, 0)) || !b.load(PyTuple_GetItem(obj, 1))) return false;
        v = {a.get(), b.get()};
        return true;
    }
    const std::pair<double, double>& get() const { return v; }
};

// Calls item(borrowed element) for each element of a sequence other than str,
// in iteration order; false with an error set on the first failure.
template <class F>
bool for_each_item(PyObject* obj, F&& item) {
    if (PyUnicode_Check(obj)) {
        PyErr_SetString(PyExc_TypeError, "a string cannot be taken as a list");
        return false;
    }
    if (PyList_Check(obj) || PyTuple_Check(obj)) {
        const bool list = PyList_Check(obj);
        const Py_ssize_t n = list ? PyList_Size(obj) : PyTuple_Size(obj);
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyObject* e = list ? PyList_GetItem(obj, i) : PyTuple_GetItem(obj, i);
            if (e == nullptr) return false;
            Py_INCREF(e);  // a list can change while an element converts
            const bool ok = item(e);
            Py_DECREF(e);
            if (!ok) return false;
            if (list && PyList_Size(obj) < n) break;
        }
        return true;
    }
    if (!PySequence_Check(obj)) {
        raise_conversion_error(obj, "Sequence");
        return false;
    }
    PyObject* it = PyObject_GetIter(obj);
    if (it == nullptr) return false;
    while (PyObject* e = PyIter_Next(it)) {
        const bool ok = item(e);
        Py_DECREF(e);
        if (!ok) {
            Py_DECREF(it);
            return false;
        }
    }
    Py_DECREF(it);
    return !PyErr_Occurred();
}

template <class T>
struct Converter<std::vector<T>> {
    static constexpr auto annotation = "Sequence[" + Converter<T>::annotation + "]";
    std::vector<T> v;
    bool load(PyObject* obj) {
        if (obj == nullptr) missing_default();
        return for_each_item(obj, [this](PyObject* e) {
            Converter<T> c;
            if (!c.load(e)) return false;
            v.push_back(c.get());
            return true;
        });
    }
    const std::vector<T>& get() const { return v; }
};

// Optional parameter: nothing when not passed; a passed value converts as T
// (None included, so None is refused where T refuses it).
template <class T>
struct Converter<std::optional<T>> {
    static constexpr auto annotation = Converter<T>::annotation;
    static constexpr bool can_be_absent = true;
    static constexpr bool deferred = converts_late<Converter<T>>;
    std::optional<T> v;
    bool load(PyObject* obj) {
        if (obj == nullptr) return true;
        Converter<T> c;
        if (!c.load(obj)) return false;
        v = c.get();
        return true;
    }
    const std::optional<T>& get() const { return v; }
};

template <class T>
struct Converter<OrNone<T>> {
    static constexpr auto annotation = Converter<T>::annotation + " | None";
    static constexpr bool can_be_absent = true;
    static constexpr bool deferred = converts_late<Converter<T>>;
    OrNone<T> v;
    bool load(PyObject* obj) {
        if (obj == nullptr || obj == Py_None) return true;
        Converter<T> c;
        if (!c.load(obj)) return false;
        v.value = c.get();
        return true;
    }
    const OrNone<T>& get() const { return v; }
};

// The Python object itself, for parameters a method classifies on its own.
template <>
struct Converter<PyObject*> {
    PyObject* v = nullptr;
    bool load(PyObject* obj) {
        v = obj;
        return true;
    }
    PyObject* get() const { return v; }
};

}  // namespace tavrilon::py
