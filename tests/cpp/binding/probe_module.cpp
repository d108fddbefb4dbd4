// A test-only module whose functions exercise each conversion kind, the error
// paths and the result shapes of the binding layer, and a test-only class
// `ProbeShape` whose rows exercise the deprecated-alias row kind.
#include <new>
#include <stdexcept>
#include <variant>

#include "py/binding/define.hpp"
#include "py/curves/classes.hpp"
#include "py/surfaces/classes.hpp"
#include "py/values/classes.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon::py {

// A value of the test-only class: one number.
struct ProbeShape {
    // Any number is accepted; a negative one makes meet() answer "empty".
    double size = 0.0;
    friend bool operator==(const ProbeShape&, const ProbeShape&) = default;
};

// Has to come before the code that relies on PyClass<ProbeShape>: build() below, and type() and
// name in make_probe_module().
TAVRILON_PY_CLASS(ProbeShape);

namespace {

// How often the callables the aliases forward to have run.
std::uint64_t forwarded_calls = 0;

using MeetResult = std::variant<Kind<"sizes", std::tuple<double, double, double>>, Kind<"empty">>;

// Counts the call before it branches, so both outcomes are counted. The "sizes" result carries one
// number from each argument, which lets a test see that all three arrived: size 2 and a circle of
// radius 3 give (2, 3, confusion of the tolerance), size -1 gives "empty".
MeetResult meet(const ProbeShape& self, const Circle2D& other, const Tol& tol) {
    ++forwarded_calls;
    if (self.size < 0.0) return Kind<"empty">{};
    return Kind<"sizes", std::tuple<double, double, double>>{{self.size, other.radius(), tol.value.confusion}};
}

// Returns nothing, so the counter is the only trace that the call came through.
void touch(const ProbeShape&) { ++forwarded_calls; }

}  // namespace

// "meet" and "intersect_circle" share one function, so the plain and the deprecated name can be
// compared directly, while touch() is reachable only through its alias. "calls" reads the counter
// without raising it. The count is never reset, so a test has to compare the values before and
// after its own calls.
PyTypeObject* PyClass<ProbeShape>::build() {
    return ClassBuilder<ProbeShape>("_probe", "A test-only shape.")
        .constructor<"size", [](double size) { return ProbeShape{size}; }>()
        .method<"meet", "other, tol=None", &meet>("Meets a 2D circle.")
        .deprecated_alias<"intersect_circle", "other, tol=None", &meet>("Intersects this probe with a 2D circle.")
        .deprecated_alias<"touch_old", "", &touch>("Touches this probe.")
        .static_method<"calls", "", [] { return forwarded_calls; }>("How often the forwarded callables ran.")
        .build();
}

namespace testing {
namespace {

using Pick = std::variant<double, Point2D, std::string, Kind<"point", std::tuple<double, Point2D>>, Kind<"empty">,
                          Kind<"hits", std::vector<std::tuple<double, Point2D>>>>;

// Gives a caller one index per result shape: 0 to 2 are bare values, 3 a tagged tuple, 4 a tag
// without data. Every other index, 5 as well as 99, ends in the list of two hits.
Pick pick(std::uint32_t i) {
    switch (i) {
        case 0: return 2.5;
        case 1: return Point2D{1, 2};
        case 2: return std::string("text");
        case 3: return Kind<"point", std::tuple<double, Point2D>>{{0.5, Point2D{3, 4}}};
        case 4: return Kind<"empty">{};
        default: return Kind<"hits", std::vector<std::tuple<double, Point2D>>>{{{0.25, {1, 1}}, {0.75, {2, 2}}}};
    }
}

enum class ProbeError : std::uint8_t { Broken };
// Lives in the namespace of the enum, so argument-dependent lookup finds it from generic code that
// only knows the error type.
constexpr std::string_view message(ProbeError) { return "the probe is broken"; }

// Warns, then builds its result itself: a float.
Converted<double> deprecated_then_one() {
    // A null result passes the failure on, following the C API convention that null means an
    // exception is pending. That is the case when warnings are turned into errors.
    if (!warn_deprecated("Circle2D.intersect_circle")) return nullptr;
    return to_py(1.0);
}

// Three parameters and three points bound two spans, hence two entries in each of the last two
// lists. The argument becomes the second entry of the third list: sample_3d(0.5) puts {0.25, 0.5}
// there.
Discretization3D sample_3d(double deviation) {
    return {{0.0, 0.5, 1.0}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0.25, deviation}, {0.1, 3.141592653589793}};
}

// The module and its function objects keep pointing into this table, so it needs static lifetime,
// and the all-null entry at its end is what stops the scan.
PyMethodDef probe_functions[] = {
    module_function<"u32", "n", [](std::uint32_t n) { return n; }>(""),
    module_function<"u64", "n", [](std::uint64_t n) { return n; }>(""),
    module_function<"flag", "b", [](bool b) { return b; }>(""),
    module_function<"text", "s", [](const std::string& s) { return s; }>(""),
    module_function<"pair", "p", [](const std::pair<double, double>& p) { return p.first - p.second; }>(""),
    module_function<"rows", "rows",
                    [](const std::vector<std::vector<double>>& r) {
                        // Answers with the row lengths, so uneven and empty rows stay visible:
                        // [[1], [], [2, 3]] gives [1, 0, 2].
                        std::vector<std::uint64_t> sizes;
                        for (const auto& row : r) sizes.push_back(row.size());
                        return sizes;
                    }>(""),
    module_function<"uvs", "uvs", [](const std::vector<std::pair<double, double>>& u) { return u.size(); }>(""),
    module_function<"maybe", "a, b=None",
                    [](double a, const OrNone<double>& b) { return std::tuple{a, b.value.value_or(-1.0)}; }>(""),
    module_function<"tol_confusion", "tol=None", [](const Tol& t) { return t.value.confusion; }>(""),
    module_function<"fail", "",
                    [] {
                        // The return after the throw is never reached; it makes the lambda's
                        // return type double, which would otherwise be deduced as void.
                        throw InternalFailure("broken invariant");
                        return 0.0;
                    }>(""),
    module_function<"fail_silently", "",
                    [] {
                        // The same failure with no text to report.
                        throw InternalFailure("");
                        return 0.0;
                    }>(""),
    module_function<"oom", "",
                    [] {
                        // Thrown directly, so the out-of-memory path runs without using up any
                        // memory.
                        throw std::bad_alloc();
                        return 0.0;
                    }>(""),
    module_function<"library_error", "",
                    [] { return std::expected<double, ProbeError>(std::unexpected(ProbeError::Broken)); }>(""),
    module_function<"deprecated", "", &deprecated_then_one>(""),
    module_function<"disc3", "deviation", &sample_3d>(""),
    module_function<"disc2", "", [] { return Discretization2D{{0.0, 1.0}, {{0, 0}, {1, 1}}, {0.5}, {0.25}}; }>(""),
    module_function<"nested", "", [] { return std::tuple{std::vector<Point2D>{{1, 2}}, std::optional<double>{}}; }>(""),
    module_function<"pick", "i", &pick>(""),
    module_function<"length", "u, max_error=1e-6",
                    [](double u, std::optional<double> max_error) { return std::tuple{u, max_error.value_or(1e-6)}; }>(
        ""),
    module_function<"curve_index", "curve, first",
                    [](const Curve3D& c, double first) {
                        // Handing back the second argument too shows that it is still read
                        // correctly after a curve.
                        return std::tuple{static_cast<std::uint64_t>(c.variant().index()), first};
                    }>(""),
    module_function<"curve2d_index", "curve",
                    [](const Curve2D& c) { return static_cast<std::uint64_t>(c.variant().index()); }>(""),
    module_function<"same_curve", "curve", [](Curve3D c) { return c; }>(""),
    module_function<"same_curve2d", "curve", [](const Curve2D& c) { return c; }>(""),
    module_function<"same_surface", "surface, tol=None", [](const Surface& s, const Tol&) { return s; }>(""),
    module_function<"maybe_surface", "surface=None",
                    [](const OrNone<Surface>& s) -> std::optional<Surface> { return s.value; }>(""),
    {nullptr, nullptr, 0, nullptr},
};

// The size -1 says that the module keeps its state in globals, here the call counter, and so
// cannot be set up separately for each sub-interpreter.
PyModuleDef probe_def = {
    PyModuleDef_HEAD_INIT, "_probe", nullptr, -1, probe_functions, nullptr, nullptr, nullptr, nullptr};

}  // namespace

// Registered by main() under the name "_probe" before the interpreter starts, and run when that
// module is first imported. Returns a new reference, or null with the error set.
PyObject* make_probe_module() {
    PyObject* module = PyModule_Create(&probe_def);
    // The type is not requested after a failed module creation, so a null shape stands for either
    // failure and one test covers both.
    PyTypeObject* shape = module != nullptr ? PyClass<ProbeShape>::type() : nullptr;
    if (shape == nullptr ||
        PyModule_AddObjectRef(module, PyClass<ProbeShape>::name.data(), reinterpret_cast<PyObject*>(shape)) != 0) {
        // PyModule_AddObjectRef does not take over the caller's reference, whether it succeeds or
        // not, so only the module is given up here. It may be null itself, hence the X form.
        Py_XDECREF(module);
        return nullptr;
    }
    return module;
}

}  // namespace testing
}  // namespace tavrilon::py
