/*
 * Sorts the arguments of a Python call into one slot per parameter. Both entry points reject
 * surplus positionals, copy the rest, null the remaining slots, place keywords by name and finally
 * look for required slots still null. That order matters, because a null slot is how a missing
 * argument is recognised. The error helpers return false, so a caller can report and leave in one
 * statement.
 */
#include "py/binding/bind.hpp"

#include <string>

namespace tavrilon::py {
namespace {

bool too_many(const CallSpec& spec, Py_ssize_t given) {
    const char* verb = given == 1 ? "was" : "were";
    // Without optional parameters the text gives one number, otherwise a range: 2 required of 3
    // with 4 given reads "takes from 2 to 3 positional arguments but 4 were given".
    if (spec.required == spec.count) {
        PyErr_Format(PyExc_TypeError, "%s takes %zu positional arguments but %zd %s given", spec.full_name, spec.count,
                     given, verb);
    } else {
        PyErr_Format(PyExc_TypeError, "%s takes from %zu to %zu positional arguments but %zd %s given", spec.full_name,
                     spec.required, spec.count, given, verb);
    }
    return false;
}

// The index of the parameter named by `key`, or -1.
Py_ssize_t find_param(const CallSpec& spec, PyObject* key) {
    if (!PyUnicode_Check(key)) return -1;
    for (std::size_t i = 0; i < spec.count; ++i) {
        // A reference into the spec's table, so a name created here is kept there and reused by
        // later calls.
        PyObject*& interned = spec.interned[i];
        if (interned == nullptr) {
            interned = PyUnicode_FromStringAndSize(spec.names[i].data(), static_cast<Py_ssize_t>(spec.names[i].size()));
            if (interned == nullptr) {
                // The slot stays null and is tried again on the next lookup; the text comparison
                // below can still find the name.
                PyErr_Clear();
            } else {
                // Interning may swap the pointer for an existing equal string, which is what makes
                // the identity test below succeed.
                PyUnicode_InternInPlace(&interned);
            }
        }
        if (interned == key) return static_cast<Py_ssize_t>(i);
    }
    // Keyword names are normally interned; compare the text when they are not.
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(key, &size);
    if (text == nullptr) {
        // A name that cannot be encoded as UTF-8, such as one with a lone surrogate, counts as
        // unknown.
        PyErr_Clear();
        return -1;
    }
    const std::string_view wanted(text, static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < spec.count; ++i) {
        if (wanted == spec.names[i]) return static_cast<Py_ssize_t>(i);
    }
    return -1;
}

bool unexpected_keyword(const CallSpec& spec, PyObject* key) {
    PyObject* text = PyObject_Str(key);
    // If str() itself fails, its own error stays pending.
    if (text == nullptr) return false;
    PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%U'", spec.full_name, text);
    Py_DECREF(text);
    return false;
}

bool place_keyword(const CallSpec& spec, PyObject* key, PyObject* value, Py_ssize_t nargs, PyObject** out) {
    const Py_ssize_t index = find_param(spec, key);
    if (index < 0) return unexpected_keyword(spec, key);
    // Slots below nargs were filled by position, so a keyword for one of them is a second value.
    if (index < nargs) {
        // A string_view need not end in a null character, which %s relies on, hence the copy.
        PyErr_Format(PyExc_TypeError, "%s got multiple values for argument '%s'", spec.full_name,
                     std::string(spec.names[index]).c_str());
        return false;
    }
    out[index] = value;
    return true;
}

bool check_missing(const CallSpec& spec, PyObject** out) {
    std::size_t missing = 0;
    // Only the leading slots are inspected, so required parameters must come before optional ones.
    for (std::size_t i = 0; i < spec.required; ++i) missing += out[i] == nullptr;
    if (missing == 0) return true;
    std::string names;
    std::size_t listed = 0;
    for (std::size_t i = 0; i < spec.required; ++i) {
        if (out[i] != nullptr) continue;
        if (listed > 0) {
            // Two names read "'a' and 'b'"; three read "'a', 'b', and 'c'", where the third finds
            // listed at 2 and 2 + 1 equals missing.
            if (missing == 2) {
                names += " and ";
            } else if (listed + 1 == missing) {
                names += ", and ";
            } else {
                names += ", ";
            }
        }
        names += '\'';
        names += spec.names[i];
        names += '\'';
        ++listed;
    }
    PyErr_Format(PyExc_TypeError, "%s missing %zu required positional %s: %s", spec.full_name, missing,
                 missing == 1 ? "argument" : "arguments", names.c_str());
    return false;
}

}  // namespace

// Here nargs must be the plain count, with the vectorcall offset flag already removed, because it
// is used directly as an index.
bool bind_vector(const CallSpec& spec, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, PyObject** out) {
    if (nargs > static_cast<Py_ssize_t>(spec.count)) return too_many(spec, nargs);
    for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = args[i];
    for (std::size_t i = static_cast<std::size_t>(nargs); i < spec.count; ++i) out[i] = nullptr;
    if (kwnames != nullptr) {
        const Py_ssize_t nkw = PyTuple_Size(kwnames);
        for (Py_ssize_t k = 0; k < nkw; ++k) {
            // Keyword values follow the positional ones in args: for f(1, b=2), nargs is 1 and the
            // value of b is args[1].
            if (!place_keyword(spec, PyTuple_GetItem(kwnames, k), args[nargs + k], nargs, out)) return false;
        }
    }
    // With all slots filled by position nothing can be missing.
    if (nargs == static_cast<Py_ssize_t>(spec.count)) return true;
    return check_missing(spec, out);
}

bool bind_tuple(const CallSpec& spec, PyObject* args, PyObject* kwargs, PyObject** out) {
    // A null args counts as no positional arguments.
    const Py_ssize_t nargs = args != nullptr ? PyTuple_Size(args) : 0;
    if (nargs > static_cast<Py_ssize_t>(spec.count)) return too_many(spec, nargs);
    for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = PyTuple_GetItem(args, i);
    for (std::size_t i = static_cast<std::size_t>(nargs); i < spec.count; ++i) out[i] = nullptr;
    if (kwargs != nullptr) {
        Py_ssize_t pos = 0;
        PyObject* key = nullptr;
        PyObject* value = nullptr;
        while (PyDict_Next(kwargs, &pos, &key, &value)) {
            if (!place_keyword(spec, key, value, nargs, out)) return false;
        }
    }
    return check_missing(spec, out);
}

}  // namespace tavrilon::py
