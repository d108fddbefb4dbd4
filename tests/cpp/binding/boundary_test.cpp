#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "embedded.hpp"

namespace tavrilon::py::testing {
namespace {

struct Case {
    const char* code;
    const char* outcome;  // "" for success, else "Type: message"
};

void PrintTo(const Case& c, std::ostream* os) {
    const std::string code(c.code);
    *os << code.substr(0, std::min(code.find('\n'), std::size_t{60}));
}

class Boundary : public ::testing::TestWithParam<Case> {};

TEST_P(Boundary, Outcome) {
    const Case& c = GetParam();
    EXPECT_EQ(run(std::string("import _probe, tavrilon\n") + c.code), c.outcome) << c.code;
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, Boundary,
    ::testing::Values(
        Case{"assert _probe.u32(4294967295) == 4294967295 and _probe.u32(True) == 1", ""},
        Case{"_probe.u32(-1)", "OverflowError: number too small to fit in target type"},
        Case{"_probe.u32(4294967296)", "OverflowError: number too large to fit in target type"},
        Case{"_probe.u32(2.0)", "TypeError: argument 'n': 'float' object cannot be interpreted as an integer"},
        Case{"_probe.u32(2**70)", "OverflowError: Python int too large to convert to C long"},
        Case{"assert _probe.u64(2**64 - 1) == 2**64 - 1", ""},
        Case{"_probe.u64(-1)", "OverflowError: can't convert negative int to unsigned"},
        Case{"_probe.u64(2**64)", "OverflowError: int too big to convert"},
        Case{"assert _probe.flag(True) is True and _probe.flag(False) is False", ""},
        Case{"_probe.flag(1)", "TypeError: argument 'b': 'int' object cannot be converted to 'bool'"},
        Case{"_probe.flag(None)", "TypeError: argument 'b': 'NoneType' object cannot be converted to 'bool'"},
        Case{"import numpy\nassert _probe.flag(numpy.bool_(True)) is True and _probe.flag(numpy.True_) is True", ""},
        Case{"assert _probe.text('abc') == 'abc'", ""},
        Case{"_probe.text(b'abc')", "TypeError: argument 's': 'bytes' object cannot be converted to 'str'"},
        Case{"assert _probe.pair((3, 1.5)) == 1.5", ""},
        Case{"_probe.pair([3, 1])", "TypeError: argument 'p': 'list' object cannot be converted to 'tuple'"},
        Case{"_probe.pair((1, 2, 3))", "ValueError: expected tuple of length 2, but got tuple of length 3"},
        Case{"_probe.pair((1, 'x'))", "TypeError: argument 'p': must be real number, not str"},
        Case{"assert _probe.rows([[1, 2], (3,), []]) == [2, 1, 0]", ""},
        Case{"_probe.rows([[1, 2], 'ab'])", "TypeError: argument 'rows': a string cannot be taken as a list"},
        Case{"_probe.rows([[1, 2], [None]])", "TypeError: argument 'rows': must be real number, not NoneType"},
        Case{"assert _probe.uvs(((0, 1), (2, 3))) == 2", ""},
        Case{"_probe.uvs([[0, 1]])", "TypeError: argument 'uvs': 'list' object cannot be converted to 'tuple'"},
        Case{"assert _probe.maybe(1) == (1.0, -1.0) and _probe.maybe(1, None) == (1.0, -1.0)\n"
             "assert _probe.maybe(a=1, b=2) == (1.0, 2.0)",
             ""},
        Case{"assert _probe.tol_confusion() == 1e-7 and _probe.tol_confusion(None) == 1e-7\n"
             "assert _probe.tol_confusion(tavrilon.Tolerance(0.5)) == 0.5",
             ""},
        Case{"_probe.tol_confusion(0.5)", "TypeError: argument 'tol': 'float' object cannot be converted to 'Tolerance'"},
        Case{"_probe.u32()", "TypeError: u32() missing 1 required positional argument: 'n'"},
        Case{"_probe.maybe(1, 2, 3)", "TypeError: maybe() takes from 1 to 2 positional arguments but 3 were given"},
        Case{"_probe.fail(1)", "TypeError: _probe.fail() takes no arguments (1 given)"}));

INSTANTIATE_TEST_SUITE_P(
    Failures, Boundary,
    ::testing::Values(
        Case{"_probe.library_error()", "ValueError: the probe is broken"},
        Case{"_probe.fail()", "InternalFailure: broken invariant"},
        Case{"_probe.fail_silently()", "InternalFailure: internal failure"},
        Case{"try:\n    _probe.fail()\nexcept Exception:\n    raise AssertionError('caught as Exception')\n"
             "except BaseException as e:\n    assert type(e).__bases__ == (BaseException,)\n"
             "    assert not hasattr(tavrilon, type(e).__name__)",
             ""},
        Case{"try:\n    _probe.fail()\nexcept BaseException as e:\n    first = type(e)\n"
             "try:\n    _probe.fail()\nexcept BaseException as e:\n    assert type(e) is first",
             ""},
        Case{"_probe.oom()", "MemoryError: "},
        Case{"import warnings\nwith warnings.catch_warnings(record=True) as w:\n"
             "    warnings.simplefilter('always')\n    assert _probe.deprecated() == 1.0\n"
             "assert w[0].category is DeprecationWarning\n"
             "assert str(w[0].message) == 'Circle2D.intersect_circle is deprecated since 0.29.0; use intersect'",
             ""},
        Case{"import warnings\nwarnings.simplefilter('error')\n_probe.deprecated()",
             "DeprecationWarning: Circle2D.intersect_circle is deprecated since 0.29.0; use intersect"}));

INSTANTIATE_TEST_SUITE_P(
    Results, Boundary,
    ::testing::Values(
        Case{"pts, none = _probe.nested()\nassert type(pts) is list and pts == [tavrilon.Point2D(1, 2)] and none is None",
             ""},
        Case{"d = _probe.disc3(0.5)\nassert repr(d) == 'Discretization3D(3 points)'\n"
             "assert d.parameters == [0.0, 0.5, 1.0] and d.chord_deviations == [0.25, 0.5]\n"
             "assert d.angle_deviations == [0.1, 3.141592653589793]\n"
             "assert d.points == [tavrilon.Point3D(0, 0, 0), tavrilon.Point3D(1, 1, 0), tavrilon.Point3D(2, 0, 0)]",
             ""},
        Case{"d = _probe.disc3(0.5)\npts = d.points\npts.append(1)\nassert len(d.points) == 3\n"
             "assert d.points[0] is not d.points[0] and d.points[0] == d.points[0]",
             ""},
        Case{"assert _probe.disc3(0.5) == _probe.disc3(0.5) and _probe.disc3(0.5) != _probe.disc3(0.25)", ""},
        Case{"d = _probe.disc3(float('nan'))\nassert d != d", ""},
        Case{"assert _probe.disc2() != _probe.disc3(0.5) and repr(_probe.disc2()) == 'Discretization2D(2 points)'\n"
             "assert _probe.disc2().points == [tavrilon.Point2D(0, 0), tavrilon.Point2D(1, 1)]",
             ""},
        Case{"_probe.disc3(0.5).points = []", "AttributeError: attribute 'points' of 'tavrilon.Discretization3D' objects is not writable"},
        Case{"hash(_probe.disc2())", "TypeError: unhashable type: 'tavrilon.Discretization2D'"}));

}  // namespace
}  // namespace tavrilon::py::testing
