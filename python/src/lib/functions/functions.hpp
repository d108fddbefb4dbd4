#pragma once
// The module functions, each as the method record the module adds.

#include "binding/python.hpp"

namespace tavrilon::py {

PyMethodDef parametrize_numeric_function();

}  // namespace tavrilon::py
