#pragma once
// Declaring Python classes from rows. A row names a member, its parameter list
// (as text) and the C++ callable it runs; the thunk generated for the row binds
// and converts the arguments, calls the callable inside the exception guard and
// converts the result. Docstrings begin with the signature line made from the
// same parameter list, so `inspect.signature` and the binder always agree. The
// type stubs are made from the rows too (records.hpp): a row's annotations come
// from its callable's converters and result, or, for a callable that takes or
// builds Python objects itself, from the Types it names.
//
//   ClassBuilder<Point3D>("tavrilon", "A point in 3D space ...")
//       .constructor<"x, y, z", [](double x, double y, double z) { return Point3D{x, y, z}; }>()
//       .method<"distance", "other", [](const Point3D& self, const Point3D& other) { ... }>("...")
//       .build();

#include <deque>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "py/binding/bind.hpp"
#include "py/binding/convert.hpp"
#include "py/binding/errors.hpp"
#include "py/binding/fixed_string.hpp"
#include "py/binding/instance.hpp"
#include "py/binding/python.hpp"
#include "py/binding/records.hpp"
#include "py/binding/to_py.hpp"

namespace tavrilon::py {

// ---- callable signatures ---------------------------------------------------

template <class T>
using Bare = std::remove_cvref_t<T>;

// Whether every overload of Types annotates each parameter of the list Params.
template <FixedString Params, class Types>
inline constexpr bool annotations_fit = [] {
    for (const Overload& o : Types::overloads) {
        if (o.parameters.size() != ParamList<Params>::count) return false;
    }
    return !Types::overloads.empty();
}();

// Docstrings live for the life of the process.
const char* keep_text(std::string text);

// The static description of one bound callable.
template <FixedString FullName, FixedString Params>
struct Callable {
    using P = ParamList<Params>;
    static inline PyObject* interned[P::count > 0 ? P::count : 1] = {};
    static constexpr CallSpec spec{FullName.c_str(), P::names.data(), P::count, P::required, interned};
};

// Whether every parameter written with a default in the parameter list P has a
// C++ type whose converter accepts an absent argument (std::optional, OrNone,
// Tol): a plain double behind "max_error=1e-6" would have no value to take.
template <class P, class... Ts>
inline constexpr bool defaults_fit = []<std::size_t... I>(std::index_sequence<I...>) {
    return ((I < P::required || absent_allowed<Converter<Bare<Ts>>>) && ...);
}(std::index_sequence_for<Ts...>{});

// Converts the bound argument objects into the C++ parameters Args[Skip...] and
// calls fn(leading..., converted...). Parameters convert in order, a TypeError
// prefixed with the parameter's name; the shapes the callable classifies itself
// (deferred converters) follow, their errors unchanged.
template <auto Fn, std::size_t Skip, class Spec, class... Leading>
PyObject* convert_and_call(PyObject* const* slots, Leading&&... leading) {
    using Args = ArgsOf<Fn>;
    constexpr std::size_t n = std::tuple_size_v<Args> - Skip;
    static_assert(n == Spec::P::count, "parameter list and C++ callable disagree on the number of parameters");
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> PyObject* {
        static_assert(defaults_fit<typename Spec::P, std::tuple_element_t<Skip + I, Args>...>,
                      "a parameter with a default needs a C++ type that can be absent (std::optional, OrNone, Tol)");
        using Conv = std::tuple<Converter<Bare<std::tuple_element_t<Skip + I, Args>>>...>;
        Conv conv;
        bool ok = true;
        ((ok = ok && (converts_late<std::tuple_element_t<I, Conv>> || std::get<I>(conv).load(slots[I]) ||
                      (prefix_argument_error(Spec::P::names[I]), false))),
         ...);
        ((ok = ok && (!converts_late<std::tuple_element_t<I, Conv>> || std::get<I>(conv).load(slots[I]))), ...);
        if (!ok) return nullptr;
        using R = decltype(Fn(std::forward<Leading>(leading)..., std::get<I>(conv).get()...));
        if constexpr (std::is_void_v<R>) {
            Fn(std::forward<Leading>(leading)..., std::get<I>(conv).get()...);
            Py_INCREF(Py_None);
            return Py_None;
        } else {
            return to_py(Fn(std::forward<Leading>(leading)..., std::get<I>(conv).get()...));
        }
    }(std::make_index_sequence<n>{});
}

// The callable of a deprecated alias: the parameters of Fn, the method it
// forwards to; once the arguments are converted it issues the deprecation
// warning for `Warned` and computes only when the warning did not raise.
template <auto Warned, auto Fn, class Args = ArgsOf<Fn>>
struct WarnThenCall;

template <auto Warned, auto Fn, class... A>
struct WarnThenCall<Warned, Fn, std::tuple<A...>> {
    static PyObject* call(A... args) {
        if (!warn_deprecated(Warned.view())) return nullptr;
        if constexpr (std::is_void_v<decltype(Fn(std::forward<A>(args)...))>) {
            Fn(std::forward<A>(args)...);
            Py_INCREF(Py_None);
            return Py_None;
        } else {
            return to_py(Fn(std::forward<A>(args)...));
        }
    }
};

// Closes the docstring of every deprecated alias.
inline constexpr std::string_view deprecated_alias_note =
    "\n\nDeprecated since 0.29.0: use `intersect`, which returns the same\nresult.";

// ---- thunks ----------------------------------------------------------------

using FastFunction = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

template <class T, FixedString FullName, FixedString Params, auto Fn, bool WithSelf>
PyObject* vector_thunk(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
    using C = Callable<FullName, Params>;
    return guarded([&]() -> PyObject* {
        PyObject* slots[C::P::count > 0 ? C::P::count : 1];
        PyObject* const* bound = args;
        // Every parameter passed by position: the arguments are the slots.
        if (kwnames != nullptr || nargs != static_cast<Py_ssize_t>(C::P::count)) {
            if (!bind_vector(C::spec, args, nargs, kwnames, slots)) return nullptr;
            bound = slots;
        }
        if constexpr (WithSelf) {
            return convert_and_call<Fn, 1, C>(bound, std::as_const(value_of<T>(self)));
        } else {
            return convert_and_call<Fn, 0, C>(bound);
        }
    });
}

template <class T, auto Fn, bool WithSelf>
PyObject* noargs_thunk(PyObject* self, PyObject*) noexcept {
    return guarded([&]() -> PyObject* {
        if constexpr (WithSelf) {
            return to_py(Fn(std::as_const(value_of<T>(self))));
        } else {
            return to_py(Fn());
        }
    });
}

template <class T, FixedString FullName, FixedString Params, auto Fn>
PyObject* new_thunk(PyTypeObject*, PyObject* args, PyObject* kwargs) noexcept {
    using C = Callable<FullName, Params>;
    return guarded([&]() -> PyObject* {
        PyObject* slots[C::P::count > 0 ? C::P::count : 1];
        if (!bind_tuple(C::spec, args, kwargs, slots)) return nullptr;
        return convert_and_call<Fn, 0, C>(slots);
    });
}

template <class T, auto Fn>
PyObject* getter_thunk(PyObject* self, void*) noexcept {
    return guarded([&]() -> PyObject* { return to_py(Fn(std::as_const(value_of<T>(self)))); });
}

template <class T, auto Fn>
PyObject* repr_thunk(PyObject* self) noexcept {
    return guarded([&]() -> PyObject* { return to_py(std::string(Fn(std::as_const(value_of<T>(self))))); });
}

// == and != compare the held values; everything else, and any other class, is
// NotImplemented.
template <class T>
PyObject* richcompare_thunk(PyObject* a, PyObject* b, int op) noexcept {
    return guarded([&]() -> PyObject* {
        PyTypeObject* type = PyClass<T>::type();
        if ((op != Py_EQ && op != Py_NE) || Py_TYPE(a) != type || Py_TYPE(b) != type) {
            Py_INCREF(Py_NotImplemented);
            return Py_NotImplemented;
        }
        const bool equal = value_of<T>(a) == value_of<T>(b);
        return to_py(op == Py_EQ ? equal : !equal);
    });
}

std::string signature_doc(std::string_view name, std::string_view receiver, std::string_view params,
                          std::string_view body);

// ---- classes ---------------------------------------------------------------

// Collects the rows of one class and creates its type object.
class TypeRows {
public:
    std::vector<PyMethodDef> methods;
    std::vector<PyGetSetDef> getsets;
    std::vector<std::pair<const char*, double>> float_attributes;
    void* tp_new = nullptr;
    void* tp_repr = nullptr;
    void* tp_richcompare = nullptr;
    void* tp_dealloc = nullptr;
    std::string doc;

    // Creates the heap type "module.name"; nullptr with an error set.
    PyTypeObject* create(const char* module, std::string_view name, std::size_t basic_size);
};

template <Wrapped T>
class ClassBuilder {
    static constexpr std::string_view name = PyClass<T>::name;

public:
    ClassBuilder(const char* module, const char* doc) : module_(module), doc_(doc) {
        rows_.tp_dealloc = reinterpret_cast<void*>(&dealloc<T>);
        rows_.tp_richcompare = reinterpret_cast<void*>(&richcompare_thunk<T>);
    }

    // The constructor; its parameter list also becomes the class signature.
    template <FixedString Params, auto Fn>
    ClassBuilder& constructor() {
        static constexpr auto full = class_name() + ".__new__()";
        rows_.tp_new = reinterpret_cast<void*>(&new_thunk<T, full, Params, Fn>);
        ctor_params_ = Params.view();
        has_ctor_ = true;
        record<"__new__", Params, TypesOf<Fn, 0>>(RowKind::constructor, doc_);
        return *this;
    }

    template <FixedString Name, FixedString Params, auto Fn, class Types = TypesOf<Fn, 1>>
    ClassBuilder& method(const char* body) {
        add<Name, Params, Fn, true, Types>(body);
        return *this;
    }

    template <FixedString Name, FixedString Params, auto Fn, class Types = TypesOf<Fn, 0>>
    ClassBuilder& static_method(const char* body) {
        add<Name, Params, Fn, false, Types>(body);
        return *this;
    }

    template <FixedString Name, auto Fn>
    ClassBuilder& getter(const char* body = nullptr) {
        rows_.getsets.push_back(PyGetSetDef{Name.c_str(), &getter_thunk<T, Fn>, nullptr, body, nullptr});
        record<Name, "", TypesOf<Fn, 1>>(RowKind::property, body);
        return *this;
    }

    template <auto Fn>
    ClassBuilder& repr() {
        rows_.tp_repr = reinterpret_cast<void*>(&repr_thunk<T, Fn>);
        return *this;
    }

    // A deprecated alias of a method: its name, its parameter list, the
    // callable of the method it forwards to (receiver first) and the first
    // sentence of its docstring. Each call converts the arguments, then warns
    // "{class}.{name} is deprecated since 0.29.0; use intersect", then forwards.
    template <FixedString Name, FixedString Params, auto Fn>
    ClassBuilder& deprecated_alias(std::string_view sentence) {
        static constexpr auto warned = class_name() + "." + Name;
        const std::string body = std::string(sentence) + std::string(deprecated_alias_note);
        add<Name, Params, &WarnThenCall<warned, Fn>::call, true, TypesOf<Fn, 1>>(body.c_str(), warned.view());
        return *this;
    }

    ClassBuilder& attribute(const char* attr, double value) {
        rows_.float_attributes.emplace_back(attr, value);
        if (row_records() != nullptr) {
            records_.push_back(RowRecord{RowKind::constant, attr, "", constant_overload, "", ""});
        }
        return *this;
    }

    PyTypeObject* build() {
        rows_.doc = has_ctor_ ? signature_doc(name, "", ctor_params_, doc_) : std::string(doc_);
        if (RowRecords* records = row_records()) {
            records->classes.push_back(ClassRecord{module_, name, doc_, rows_.tp_repr != nullptr, std::move(records_)});
        }
        return rows_.create(module_, name, sizeof(Object<T>));
    }

private:
    static constexpr auto class_name() {
        constexpr std::size_t n = name.size();
        FixedString<n + 1> s;
        for (std::size_t i = 0; i < n; ++i) s.value[i] = name[i];
        return s;
    }

    static constexpr std::array<Overload, 1> constant_overload{Overload{{}, "float"}};

    // Files the row with the annotations of Types when the stubs are asked for;
    // `warned` names a deprecated alias in its warning.
    template <FixedString Name, FixedString Params, class Types>
    void record(RowKind kind, const char* body, std::string_view warned = {}) {
        static_assert(annotations_fit<Params, Types>, "a row's annotations and its parameter list disagree");
        if (row_records() == nullptr) return;
        records_.push_back(RowRecord{kind, Name.view(), Params.view(), Types::overloads, body != nullptr ? body : "",
                                     warned.empty() ? std::string() : deprecation_text(warned)});
    }

    template <FixedString Name, FixedString Params, auto Fn, bool WithSelf, class Types>
    void add(const char* body, std::string_view warned = {}) {
        record<Name, Params, Types>(WithSelf ? RowKind::method : RowKind::static_method, body, warned);
        static constexpr auto full = class_name() + "." + Name + "()";
        const char* doc = keep_text(signature_doc(Name.view(), WithSelf ? "$self" : "", Params.view(), body));
        const int kind = WithSelf ? 0 : METH_STATIC;
        if constexpr (ParamList<Params>::count == 0) {
            rows_.methods.push_back(PyMethodDef{
                Name.c_str(), reinterpret_cast<PyCFunction>(&noargs_thunk<T, Fn, WithSelf>), METH_NOARGS | kind, doc});
        } else {
            FastFunction f = &vector_thunk<T, full, Params, Fn, WithSelf>;
            rows_.methods.push_back(PyMethodDef{Name.c_str(),
                                                reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f)),
                                                METH_FASTCALL | METH_KEYWORDS | kind, doc});
        }
    }

    const char* module_;
    const char* doc_;
    std::string_view ctor_params_;
    bool has_ctor_ = false;
    TypeRows rows_;
    std::vector<RowRecord> records_;
};

// ---- module functions ------------------------------------------------------

template <FixedString Name, FixedString Params, auto Fn, class Types = TypesOf<Fn, 0>>
PyMethodDef module_function(const char* body) {
    static_assert(annotations_fit<Params, Types>, "a row's annotations and its parameter list disagree");
    if (RowRecords* records = row_records()) {
        records->functions.push_back(
            RowRecord{RowKind::function, Name.view(), Params.view(), Types::overloads, body, ""});
    }
    static constexpr auto full = Name + "()";
    const char* doc = keep_text(signature_doc(Name.view(), "", Params.view(), body));
    if constexpr (ParamList<Params>::count == 0) {
        return PyMethodDef{Name.c_str(), reinterpret_cast<PyCFunction>(&noargs_thunk<void, Fn, false>), METH_NOARGS,
                           doc};
    } else {
        FastFunction f = &vector_thunk<void, full, Params, Fn, false>;
        return PyMethodDef{Name.c_str(), reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f)),
                           METH_FASTCALL | METH_KEYWORDS, doc};
    }
}

}  // namespace tavrilon::py
