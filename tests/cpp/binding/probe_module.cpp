// A test-only module whose functions exercise each conversion kind, the error
// paths and the result shapes of the binding layer.
#include <new>
#include <stdexcept>

#include "binding/define.hpp"
#include "internal_failure.hpp"
#include "values/classes.hpp"

namespace tavrilon::py::testing {
namespace {

enum class ProbeError : std::uint8_t { Broken };
constexpr std::string_view message(ProbeError) { return "the probe is broken"; }

PyObject* deprecated_then_one() {
    if (!warn_deprecated("Circle2D.intersect_circle")) return nullptr;
    return to_py(1.0);
}

Discretization3D sample_3d(double deviation) {
    return {{0.0, 0.5, 1.0},
            {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}},
            {0.25, deviation},
            {0.1, 3.141592653589793}};
}

PyMethodDef probe_functions[] = {
    module_function<"u32", "n", [](std::uint32_t n) { return n; }>(""),
    module_function<"u64", "n", [](std::uint64_t n) { return n; }>(""),
    module_function<"flag", "b", [](bool b) { return b; }>(""),
    module_function<"text", "s", [](const std::string& s) { return s; }>(""),
    module_function<"pair", "p", [](const std::pair<double, double>& p) { return p.first - p.second; }>(""),
    module_function<"rows", "rows",
                    [](const std::vector<std::vector<double>>& r) {
                        std::vector<std::uint64_t> sizes;
                        for (const auto& row : r) sizes.push_back(row.size());
                        return sizes;
                    }>(""),
    module_function<"uvs", "uvs", [](const std::vector<std::pair<double, double>>& u) { return u.size(); }>(""),
    module_function<"maybe", "a, b=None",
                    [](double a, const OrNone<double>& b) { return std::tuple{a, b.value.value_or(-1.0)}; }>(""),
    module_function<"tol_confusion", "tol=None", [](const Tol& t) { return t.value.confusion; }>(""),
    module_function<"fail", "", [] { throw InternalFailure("broken invariant"); return 0.0; }>(""),
    module_function<"fail_silently", "", [] { throw InternalFailure(""); return 0.0; }>(""),
    module_function<"oom", "", [] { throw std::bad_alloc(); return 0.0; }>(""),
    module_function<"library_error", "", [] { return std::expected<double, ProbeError>(std::unexpected(ProbeError::Broken)); }>(""),
    module_function<"deprecated", "", &deprecated_then_one>(""),
    module_function<"disc3", "deviation", &sample_3d>(""),
    module_function<"disc2", "",
                    [] {
                        return Discretization2D{{0.0, 1.0}, {{0, 0}, {1, 1}}, {0.5}, {0.25}};
                    }>(""),
    module_function<"nested", "", [] { return std::tuple{std::vector<Point2D>{{1, 2}}, std::optional<double>{}}; }>(""),
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef probe_def = {PyModuleDef_HEAD_INIT, "_probe", nullptr, -1, probe_functions,
                         nullptr, nullptr, nullptr, nullptr};

}  // namespace

PyObject* make_probe_module() { return PyModule_Create(&probe_def); }

}  // namespace tavrilon::py::testing
