#pragma once
// What the module registers, in registration order.

#include <span>

#include "py/binding/instance.hpp"
#include "py/binding/python.hpp"

namespace tavrilon::py {

struct ClassEntry {
    const char* name;
    PyTypeObject* (*type)();
};

// The entry of T's class, under the name its declaration gives it.
template <Wrapped T>
constexpr ClassEntry entry_of() {
    return {PyClass<T>::name.data(), &PyClass<T>::type};
}

std::span<const ClassEntry> value_classes();
std::span<const ClassEntry> curve_classes();
std::span<const ClassEntry> surface_classes();
std::span<PyMethodDef> module_functions();

}  // namespace tavrilon::py
