// parametrize_numeric(curve, surface, n=64, tol=None).
#include <cstdint>
#include <optional>

#include "parametrize/numeric.hpp"
#include "py/binding/define.hpp"
#include "py/binding/memory_room.hpp"
#include "py/functions/curve_arg.hpp"
#include "py/functions/functions.hpp"
#include "py/surfaces/classes.hpp"
#include "values/oversized_request.hpp"

namespace tavrilon::py {

namespace {

// What one (u, v) pair takes while the list is built: its sample and, in
// CPython's 64-bit layout, a list slot, a two-item tuple with its collector
// header and two floats, each object in the allocator's 16-byte blocks.
constexpr std::uint64_t PAIR_BYTES = sizeof(Point2D) + 8 + 64 + 2 * 32;

// The samples as a list of (u, v) tuples; a count whose list the process has
// no room for is refused before the samples are taken.
Converted<std::vector<std::pair<double, double>>> parametrize(const CurveArg& curve, const Surface& surface,
                                                              std::optional<std::uint64_t> n, const Tol& tol) {
    const std::size_t count = parametrize_sample_count(n.value_or(64));
    require_memory(count * PAIR_BYTES, NO_ROOM_FOR_SAMPLES);
    const std::vector<Point2D> uvs = parametrize_numeric(curve, surface, count, tol);
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(uvs.size()));
    if (list == nullptr) return nullptr;
    for (std::size_t i = 0; i < uvs.size(); ++i) {
        PyObject* item = to_py(std::pair<double, double>(uvs[i].x, uvs[i].y));
        if (item == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SetItem(list, static_cast<Py_ssize_t>(i), item);
    }
    return list;
}

}  // namespace

PyMethodDef parametrize_numeric_function() {
    return module_function<"parametrize_numeric", "curve, surface, n=64, tol=None", &parametrize>(
        "Numeric curve-on-surface parametrization for pairs without closed form.\n"
        "\n"
        "Samples the curve uniformly (`n` points, at least two), inverts each\n"
        "sample onto the surface and returns the `(u, v)` tuples in order of\n"
        "curve parameter. Evaluating the surface at them recovers the samples\n"
        "where the curve lies on the surface.");
}

}  // namespace tavrilon::py
