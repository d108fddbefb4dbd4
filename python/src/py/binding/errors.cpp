/*
 * Reports failures through the interpreter's pending-error state, so callers only pass on a null
 * or false result. A failed argument conversion takes two steps: raise_conversion_error sets the
 * TypeError, then prefix_argument_error rewrites that pending error with the parameter's name. C++
 * exceptions go through raise_current_exception, which must run inside a catch handler because it
 * rethrows the active exception to classify it. The exception class it raises for internal
 * failures is created on first use and shared afterwards.
 */
#include "py/binding/errors.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "values/internal_failure.hpp"
#include "values/oversized_request.hpp"

namespace tavrilon::py {
namespace {

[[noreturn]] void abort_at_boundary() noexcept {
    std::fputs("uncaught panic at ffi boundary\n", stderr);
    std::abort();
}

std::string type_qualname(PyObject* obj) {
    PyObject* name = PyType_GetQualName(Py_TYPE(obj));
    if (name == nullptr) {
        PyErr_Clear();
        return "<failed to extract type name>";
    }
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(name, &size);
    // Copies the bytes while `name` is still held, since the UTF-8 buffer belongs to that object.
    std::string result = text != nullptr ? std::string(text, static_cast<std::size_t>(size))
                                         : std::string("<failed to extract type name>");
    if (text == nullptr) PyErr_Clear();
    Py_DECREF(name);
    return result;
}

}  // namespace

PyObject* raise_value_error(std::string_view text) {
    PyObject* msg = PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
    // The error from building the string stays pending, so the caller still sees a null result
    // with an exception set.
    if (msg == nullptr) return nullptr;
    PyErr_SetObject(PyExc_ValueError, msg);
    Py_DECREF(msg);
    return nullptr;
}

std::string deprecation_text(std::string_view name) {
    std::string text(name);
    text += " is deprecated since 0.29.0; use intersect";
    return text;
}

bool warn_deprecated(std::string_view name) {
    // PyErr_WarnEx returns -1 with the exception set when a filter escalates the warning.
    return PyErr_WarnEx(PyExc_DeprecationWarning, deprecation_text(name).c_str(), 1) == 0;
}

PyObject* internal_failure_type() {
    static PyObject* type = nullptr;
    // A failed creation leaves the pointer null, so the next call tries again.
    if (type == nullptr) {
        type = PyErr_NewExceptionWithDoc("tavrilon.InternalFailure",
                                         "A violated internal contract of the geometry library.", PyExc_BaseException,
                                         nullptr);
    }
    return type;
}

PyObject* raise_current_exception() noexcept {
    try {
        try {
            throw;
        } catch (const OversizedRequest& e) {
            // This handler comes before the broader ones because the first match wins; here the
            // exception's own text reaches Python.
            PyErr_SetString(PyExc_MemoryError, e.what());
            return nullptr;
        } catch (const std::bad_alloc&) {
            return PyErr_NoMemory();
        } catch (const std::exception& e) {
            const char* what = e.what();
            PyObject* type = internal_failure_type();
            if (type == nullptr) abort_at_boundary();
            PyErr_SetString(type, (what != nullptr && *what != '\0') ? what : "internal failure");
            return nullptr;
        } catch (...) {
            PyObject* type = internal_failure_type();
            if (type == nullptr) abort_at_boundary();
            PyErr_SetString(type, "internal failure");
            return nullptr;
        }
    } catch (...) {
        abort_at_boundary();
    }
}

void prefix_argument_error(std::string_view name) {
    if (!PyErr_Occurred() || !PyErr_ExceptionMatches(PyExc_TypeError)) return;
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    // The fetched value may not be an exception instance yet; the traceback, text and cause calls
    // below need one.
    PyErr_NormalizeException(&type, &value, &traceback);
    if (type != PyExc_TypeError) {  // a subclass passes unchanged
        // Restore takes over all three references, so nothing is released on this path.
        PyErr_Restore(type, value, traceback);
        return;
    }
    if (traceback != nullptr) PyException_SetTraceback(value, traceback);
    PyObject* text = PyObject_Str(value);
    if (text == nullptr) {
        PyErr_Restore(type, value, traceback);
        return;
    }
    const std::string prefix = "argument '" + std::string(name) + "': ";
    PyObject* full = PyUnicode_FromFormat("%s%U", prefix.c_str(), text);
    Py_DECREF(text);
    PyObject* wrapped = full != nullptr ? PyObject_CallFunctionObjArgs(PyExc_TypeError, full, nullptr) : nullptr;
    Py_XDECREF(full);
    // The error raised while building the replacement stays pending; only the fetched originals
    // are released.
    if (wrapped == nullptr) {
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
        return;
    }
    // The new error keeps the cause of the conversion's error, not that error.
    if (PyObject* cause = PyException_GetCause(value)) PyException_SetCause(wrapped, cause);  // steals cause
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    PyErr_SetObject(PyExc_TypeError, wrapped);
    Py_DECREF(wrapped);
}

PyObject* raise_conversion_error(PyObject* obj, std::string_view target) {
    const std::string type = type_qualname(obj);
    // For an int and target "Point3D": 'int' object cannot be converted to 'Point3D'.
    PyErr_Format(PyExc_TypeError, "'%s' object cannot be converted to '%s'", type.c_str(), std::string(target).c_str());
    return nullptr;
}

}  // namespace tavrilon::py
