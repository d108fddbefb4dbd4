/*
 * Checks a derivative order before the library is called, setting a Python `ValueError` and
 * returning false when it is out of range.
 */
#include "py/curves/queries.hpp"

namespace tavrilon::py {

bool check_curve_order(std::uint32_t order, std::uint32_t max_order) {
    if (order == 0) {
        PyErr_SetString(PyExc_ValueError, "order must be >= 1 (use eval_point for order 0)");
        return false;
    }
    if (order > max_order) {
        // The casts match `%lu`, because variadic arguments are not converted to the format's
        // type.
        PyErr_Format(PyExc_ValueError, "order %lu is not supported (at most %lu)", static_cast<unsigned long>(order),
                     static_cast<unsigned long>(max_order));
        return false;
    }
    return true;
}

}  // namespace tavrilon::py
