#pragma once
// The module functions, each as the method record the module adds.

#include "py/binding/python.hpp"

namespace tavrilon::py {

PyMethodDef intersect_curve_surface_function();
PyMethodDef intersect_marching_function();
PyMethodDef parametrize_numeric_function();
PyMethodDef curve_curve_extrema_function();
PyMethodDef intersect_curve_curve_function();

}  // namespace tavrilon::py
