#include "py/binding/define.hpp"

namespace tavrilon::py {

const char* keep_text(std::string text) {
    static std::deque<std::string> texts;
    texts.push_back(std::move(text));
    return texts.back().c_str();
}

std::string signature_doc(std::string_view name, std::string_view receiver, std::string_view params,
                          std::string_view body) {
    std::string doc(name);
    doc += '(';
    doc += receiver;
    if (!receiver.empty() && !params.empty()) doc += ", ";
    doc += params;
    doc += ")\n--\n\n";
    doc += body;
    return doc;
}

PyTypeObject* TypeRows::create(const char* module, std::string_view name, std::size_t basic_size) {
    // The type slots point into these tables: keep them for the process.
    static std::deque<TypeRows> kept;
    kept.push_back(std::move(*this));
    TypeRows& rows = kept.back();
    rows.methods.push_back(PyMethodDef{nullptr, nullptr, 0, nullptr});
    rows.getsets.push_back(PyGetSetDef{nullptr, nullptr, nullptr, nullptr, nullptr});

    std::vector<PyType_Slot> slots;
    slots.push_back({Py_tp_dealloc, rows.tp_dealloc});
    slots.push_back({Py_tp_richcompare, rows.tp_richcompare});
    slots.push_back({Py_tp_doc, const_cast<char*>(rows.doc.c_str())});
    if (rows.methods.size() > 1) slots.push_back({Py_tp_methods, rows.methods.data()});
    if (rows.getsets.size() > 1) slots.push_back({Py_tp_getset, rows.getsets.data()});
    if (rows.tp_new != nullptr) slots.push_back({Py_tp_new, rows.tp_new});
    if (rows.tp_repr != nullptr) slots.push_back({Py_tp_repr, rows.tp_repr});
    slots.push_back({0, nullptr});

    const char* full_name = keep_text(std::string(module) + "." + std::string(name));
    // Immutable: no member of the class can be replaced, added or removed from
    // Python, so no instance can be made but by the constructor.
    unsigned int flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE;
    if (rows.tp_new == nullptr) flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
    PyType_Spec spec{full_name, static_cast<int>(basic_size), 0, flags, slots.data()};
    PyObject* type = PyType_FromSpec(&spec);
    if (type == nullptr) return nullptr;
    // Class constants go straight into the new type's dictionary: the generic
    // attribute setter writes through the type's dict slot, which the setter of
    // an immutable type would refuse. Nothing has seen the type yet.
    for (const auto& [attr, value] : rows.float_attributes) {
        PyObject* number = PyFloat_FromDouble(value);
        PyObject* key = number != nullptr ? PyUnicode_InternFromString(attr) : nullptr;
        const int rc = key != nullptr ? PyObject_GenericSetAttr(type, key, number) : -1;
        Py_XDECREF(key);
        Py_XDECREF(number);
        if (rc == 0) PyType_Modified(reinterpret_cast<PyTypeObject*>(type));
        if (rc != 0) {
            Py_DECREF(type);
            return nullptr;
        }
    }
    return reinterpret_cast<PyTypeObject*>(type);
}

}  // namespace tavrilon::py
