// The build-time module `tavrilon_rows`: creates the tavrilon module while
// recording its rows, and hands the records to the stub generator
// (generate.py). It is never installed.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "py/binding/errors.hpp"
#include "py/binding/records.hpp"
#include "py/binding/to_py.hpp"
#include "py/module.hpp"

namespace tavrilon::py {
namespace {

// (parameter annotations, result annotation)
using OverloadRow = std::pair<std::vector<std::string>, std::string>;
// (kind, name, parameter list, overloads, doc, deprecation)
using Row = std::tuple<std::string, std::string, std::string, std::vector<OverloadRow>, std::string, std::string>;
// (module, name, doc, has_repr, rows)
using ClassRow = std::tuple<std::string, std::string, std::string, bool, std::vector<Row>>;

// These words are data for the stub generator, so renaming one means changing its reader too.
std::string kind_word(RowKind kind) {
    switch (kind) {
        case RowKind::constructor: return "constructor";
        case RowKind::method: return "method";
        case RowKind::static_method: return "static_method";
        case RowKind::property: return "property";
        case RowKind::constant: return "constant";
        case RowKind::function: return "function";
    }
    // Reached only by a value outside the cases above. With no default label, a compiler can warn
    // when a new RowKind lacks a case.
    throw InternalFailure("unknown row kind");
}

Row row_of(const RowRecord& r) {
    std::vector<OverloadRow> overloads;
    for (const Overload& o : r.overloads) {
        overloads.emplace_back(std::vector<std::string>(o.parameters.begin(), o.parameters.end()),
                               std::string(o.result));
    }
    // The values must follow the field order of Row. Five of the six are strings, so swapping two
    // of them would still compile.
    return {kind_word(r.kind), std::string(r.name), std::string(r.parameters), std::move(overloads), r.doc,
            r.deprecation};
}

// Takes over the caller's reference to `value`. Setting the attribute makes the module hold its
// own reference, so this one is released whether or not that succeeds. A null `value` counts as a
// failed conversion, which lets calls be chained.
bool add(PyObject* module, const char* name, PyObject* value) {
    if (value == nullptr) return false;
    const bool ok = PyObject_SetAttrString(module, name, value) == 0;
    Py_DECREF(value);
    return ok;
}

PyModuleDef rows_def = {PyModuleDef_HEAD_INIT, "tavrilon_rows", "", 0, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace tavrilon::py

PyMODINIT_FUNC PyInit_tavrilon_rows(void) {
    using namespace tavrilon::py;
    return guarded([]() -> PyObject* {
        RowRecords records;
        // Recording has to be switched on before init_module, which creates the classes and
        // functions to be recorded.
        row_records() = &records;
        PyObject* tavrilon = init_module();
        // `records` is a local, so the shared pointer must not outlive it. Resetting it before the
        // null check covers a failed init too.
        row_records() = nullptr;
        if (tavrilon == nullptr) return nullptr;
        std::vector<ClassRow> classes;
        for (const ClassRecord& c : records.classes) {
            std::vector<Row> rows;
            for (const RowRecord& r : c.rows) rows.push_back(row_of(r));
            classes.emplace_back(c.module, std::string(c.name), c.doc, c.has_repr, std::move(rows));
        }
        std::vector<Row> functions;
        for (const RowRecord& r : records.functions) functions.push_back(row_of(r));

        PyObject* module = PyModule_Create(&rows_def);
        // The chain stops at the first failure, so later values aren't converted once an error is
        // set.
        if (module == nullptr || !add(module, "module", tavrilon) || !add(module, "classes", to_py(classes)) ||
            !add(module, "functions", to_py(functions))) {
            // The module may be null here, which Py_XDECREF accepts.
            Py_XDECREF(module);
            return nullptr;
        }
        return module;
    });
}
