/*
 * Runs short Python snippets against the _probe module and the tavrilon package and compares how
 * each one ends with an expected text. A single parameterized test body serves all the tables,
 * which cover argument conversion, failures, returned objects, shape variants, defaults and
 * deprecated aliases. Checks on values sit inside the snippets as Python asserts, so a wrong value
 * surfaces as an AssertionError where an empty outcome was expected. Refusals are compared with
 * their full wording, which makes the message texts part of the tested contract: rewording one in
 * the binding means changing its case here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "embedded.hpp"

namespace tavrilon::py::testing {
namespace {

// One snippet and the way it must end. Both members are bare pointers that own nothing, so they
// have to point at text that outlives the test run, as the string literals in the tables do. A
// snippet of several lines carries its own \n and indentation and has to start at column zero,
// because it is pasted after an import line at module level.
struct Case {
    const char* code;
    // The text is compared whole, so an exception with an empty message still differs from
    // success: the out-of-memory case expects "MemoryError: ", with the colon and the trailing
    // space kept.
    const char* outcome;  // "" for success, else "Type: message"
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the same
// namespace as Case. Without it the parameter would be shown as the raw bytes of two pointers,
// which say nothing about the snippet and can change from one run to the next.
void PrintTo(const Case& c, std::ostream* os) {
    // Shows the first line, cut at 60 characters. When there is no newline, find returns npos, the
    // largest size_t, so min picks 60, and substr stops at the end of a shorter text:
    // "_probe.u32(-1)" is printed in full, while a snippet that opens with "import warnings\n"
    // shows just those two words.
    const std::string code(c.code);
    *os << code.substr(0, std::min(code.find('\n'), std::size_t{60}));
}

// Holds no state and serves to tie the parameter type to the suite name. Cases are numbered by
// their position in a table, as in Conversions/Boundary.Outcome/0, so inserting one in the middle
// renumbers those after it. The snippets that look at ProbeShape.calls() take a reading first and
// compare against it, so they do not depend on how many calls earlier cases made.
class Boundary : public ::testing::TestWithParam<Case> {};

// The body is the same for success and failure, since success is just the empty outcome. A snippet
// that expects a refusal therefore fails when the call is accepted, and one that expects success
// fails with the exception's text in the report. To test both sides of a rule, the tables pair an
// accepting case with refusing ones.
TEST_P(Boundary, Outcome) {
    const Case& c = GetParam();
    // The import line puts _probe and tavrilon in scope for every snippet; other names are
    // imported by the snippets themselves. The explicit std::string is needed because two
    // character pointers cannot be added. Streaming the code prints the entire snippet on failure,
    // where the parameter printer gives no more than its first line.
    EXPECT_EQ(run(std::string("import _probe, tavrilon\n") + c.code), c.outcome) << c.code;
}

// Python arguments on their way into C++ types. The u32 cases sit on both sides of the limit:
// 4294967295 = 2^32 - 1 passes and 4294967296 is refused, while 2**70 gets a different text
// because it does not even fit a C long. An integer parameter takes True as 1, yet a bool
// parameter refuses 1. Rows may be lists or tuples but not a string, although Python can iterate
// one; a pair must be a real tuple. A wrong type is reported with the argument's name in front,
// whereas overflow, tuple length and argument count errors come without that prefix.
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
        Case{"_probe.tol_confusion(0.5)",
             "TypeError: argument 'tol': 'float' object cannot be converted to 'Tolerance'"},
        Case{"_probe.u32()", "TypeError: u32() missing 1 required positional argument: 'n'"},
        Case{"_probe.maybe(1, 2, 3)", "TypeError: maybe() takes from 1 to 2 positional arguments but 3 were given"},
        Case{"_probe.fail(1)", "TypeError: _probe.fail() takes no arguments (1 given)"}));

// How C++ failures reach Python. A library error becomes a ValueError, while a broken invariant
// becomes InternalFailure, which derives directly from BaseException so that a caller's "except
// Exception" cannot swallow it. That type is not an attribute of tavrilon, and two failures must
// yield the same type object. The deprecation cases set their own warning filter: "always" makes
// sure that the warning is recorded, as Python's default filters may hide or merge it, and "error"
// turns it into an exception, which must reach the caller in place of the result.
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

// Objects handed back to Python. Each read of points builds a new list with new elements, so
// appending to one leaves the discretization at 3 points, and points[0] is equal to but not
// identical with a second points[0]. Three points come with three parameters but two deviations of
// each kind, one per span. Equality goes by value, so a NaN makes an object differ from itself,
// and the 2D and 3D results compare unequal. The attributes cannot be assigned and the objects
// cannot be hashed.
INSTANTIATE_TEST_SUITE_P(
    Results, Boundary,
    ::testing::Values(
        Case{"pts, none = _probe.nested()\nassert type(pts) is list and pts == [tavrilon.Point2D(1, 2)] and none is "
             "None",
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
        Case{"_probe.disc3(0.5).points = []",
             "AttributeError: attribute 'points' of 'tavrilon.Discretization3D' objects is not writable"},
        Case{"hash(_probe.disc2())", "TypeError: unhashable type: 'tavrilon.Discretization2D'"}));

// Library variants of shapes as parameters: each class gives its alternative;
// a shape is classified after the other parameters and its refusal carries no
// argument prefix and no cause.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Boundary,
    ::testing::Values(
        Case{"from tavrilon.curves import *\nfrom tavrilon import *\nO, Z, X = Point3D(0, 0, 0), Vector3D(0, 0, 1), "
             "Vector3D(1, 0, 0)\n"
             "curves = [Line3D(O, X), Circle3D(O, Z, 1.0), Ellipse3D(O, Z, X, 2.0, 1.0), Parabola3D(O, Z, X, 0.5),\n"
             "          Hyperbola3D(O, Z, X, 2.0, 1.0), BSplineCurve3D(1, [O, Point3D(1, 2, 3)], [0.0, 1.0], [2, 2], "
             "False)]\n"
             "for i, c in enumerate(curves):\n"
             "    assert _probe.curve_index(c, 1) == (i, 1.0)\n"
             "    back = _probe.same_curve(c)\n"
             "    assert type(back) is type(c) and back == c and back is not c",
             ""},
        Case{"from tavrilon.curves import *\nfrom tavrilon import *\n"
             "l, c = Line2D(Point2D(0, 0), Vector2D(1, 0)), Circle2D(Point2D(1, 1), 2.0)\n"
             "assert _probe.curve2d_index(l) == 0 and _probe.curve2d_index(c) == 1\n"
             "assert _probe.same_curve2d(c) == c and type(_probe.same_curve2d(l)) is Line2D",
             ""},
        Case{"from tavrilon.surfaces import *\nfrom tavrilon import *\nO, Z = Point3D(0, 0, 0), Vector3D(0, 0, 1)\n"
             "for s in [Plane(O, Z), Cylinder(O, Z, 1.0), Cone(O, Z, 0.5, 1.0), Sphere(O, 2.0), Torus(O, Z, 3.0, "
             "1.0)]:\n"
             "    back = _probe.same_surface(s)\n"
             "    assert type(back) is type(s) and back == s and back is not s\n"
             "    assert _probe.maybe_surface(s) == s\n"
             "assert _probe.maybe_surface() is None and _probe.maybe_surface(None) is None",
             ""},
        Case{"_probe.curve_index(tavrilon.Point3D(0, 0, 0), 0.0)",
             "TypeError: expected a tavrilon 3D curve (Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D or "
             "BSplineCurve3D)"},
        Case{"from tavrilon.curves import *\nfrom tavrilon import *\n"
             "_probe.curve_index(TrimmedCurve3D(Line3D(Point3D(0, 0, 0), Vector3D(1, 0, 0)), 0.0, 1.0), 0.0)",
             "TypeError: expected a tavrilon 3D curve (Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D or "
             "BSplineCurve3D)"},
        Case{"from tavrilon.curves import *\nfrom tavrilon import *\n"
             "_probe.curve2d_index(Line3D(Point3D(0, 0, 0), Vector3D(1, 0, 0)))",
             "TypeError: expected a tavrilon 2D curve (Line2D or Circle2D)"},
        Case{"_probe.same_surface(None)",
             "TypeError: expected a tavrilon surface (Plane, Cylinder, Cone, Sphere, Torus or BSplineSurface)"},
        Case{"_probe.maybe_surface(3)",
             "TypeError: expected a tavrilon surface (Plane, Cylinder, Cone, Sphere, Torus or BSplineSurface)"},
        // The shape comes first in the signature but is classified last.
        Case{"_probe.curve_index(None, 'x')", "TypeError: argument 'first': must be real number, not str"},
        Case{"_probe.same_surface(None, 0.5)",
             "TypeError: argument 'tol': 'float' object cannot be converted to 'Tolerance'"},
        Case{"try:\n    _probe.curve_index(3, 1)\nexcept TypeError as e:\n"
             "    assert e.__cause__ is None and not str(e).startswith('argument')",
             ""}));

// Variant results: each alternative converted as it is; kinds as (name, payload).
INSTANTIATE_TEST_SUITE_P(
    VariantResults, Boundary,
    ::testing::Values(
        Case{"assert _probe.pick(0) == 2.5 and type(_probe.pick(0)) is float", ""},
        Case{"assert _probe.pick(1) == tavrilon.Point2D(1, 2)", ""}, Case{"assert _probe.pick(2) == 'text'", ""},
        Case{"r = _probe.pick(3)\nassert type(r) is tuple and r == ('point', (0.5, tavrilon.Point2D(3, 4)))", ""},
        Case{"r = _probe.pick(4)\nassert type(r) is tuple and r == ('empty', None)", ""},
        Case{"kind, hits = _probe.pick(5)\nassert kind == 'hits' and type(hits) is list\n"
             "assert hits == [(0.25, tavrilon.Point2D(1, 1)), (0.75, tavrilon.Point2D(2, 2))]",
             ""},
        Case{"assert _probe.pick(4) is not _probe.pick(4) and _probe.pick(3)[1][1] is not _probe.pick(3)[1][1]", ""}));

// A parameter with a default is honoured when omitted.
INSTANTIATE_TEST_SUITE_P(
    Defaults, Boundary,
    ::testing::Values(Case{"assert _probe.length(2) == (2.0, 1e-6) and _probe.length(2, 0.5) == (2.0, 0.5)\n"
                           "assert _probe.length(max_error=0.25, u=1) == (1.0, 0.25)",
                           ""},
                      Case{"_probe.length(2, None)",
                           "TypeError: argument 'max_error': must be real number, not NoneType"}));

// Deprecated aliases: arguments first, then exactly one warning naming the
// alias, then the forwarded computation, whose result is returned unchanged.
INSTANTIATE_TEST_SUITE_P(
    Aliases, Boundary,
    ::testing::Values(
        Case{"import warnings\nfrom tavrilon.curves import Circle2D\nfrom tavrilon import Point2D, Tolerance\n"
             "s, c = _probe.ProbeShape(2.0), Circle2D(Point2D(0, 0), 3.0)\n"
             "with warnings.catch_warnings(record=True) as w:\n"
             "    warnings.simplefilter('always')\n"
             "    r = s.intersect_circle(c)\n"
             "    assert r == s.meet(c) == ('sizes', (2.0, 3.0, 1e-7))\n"
             "    assert s.intersect_circle(other=c, tol=Tolerance(0.5)) == ('sizes', (2.0, 3.0, 0.5))\n"
             "    assert _probe.ProbeShape(-1.0).intersect_circle(c, None) == ('empty', None)\n"
             "assert len(w) == 3 and all(x.category is DeprecationWarning for x in w)\n"
             "assert [str(x.message) for x in w] == ['ProbeShape.intersect_circle is deprecated since 0.29.0; use "
             "intersect'] * 3\n"
             "assert w[0].filename == '<test>'",
             ""},
        Case{"import warnings\nfrom tavrilon.curves import Circle2D\nfrom tavrilon import Point2D\n"
             "s, c = _probe.ProbeShape(2.0), Circle2D(Point2D(0, 0), 3.0)\n"
             "before = _probe.ProbeShape.calls()\n"
             "with warnings.catch_warnings():\n"
             "    warnings.simplefilter('error')\n"
             "    try:\n"
             "        s.intersect_circle(c)\n"
             "    except DeprecationWarning as e:\n"
             "        assert str(e) == 'ProbeShape.intersect_circle is deprecated since 0.29.0; use intersect'\n"
             "    else:\n"
             "        raise AssertionError('no warning raised')\n"
             "assert _probe.ProbeShape.calls() == before",
             ""},
        Case{"import warnings\nfrom tavrilon.curves import Circle2D, Line2D\nfrom tavrilon import Point2D, Vector2D\n"
             "s = _probe.ProbeShape(2.0)\nbefore = _probe.ProbeShape.calls()\n"
             "bad = [((Line2D(Point2D(0, 0), Vector2D(1, 0)),), \"argument 'other': 'Line2D' object cannot be "
             "converted to 'Circle2D'\"),\n"
             "       ((Circle2D(Point2D(0, 0), 1.0), 0.5), \"argument 'tol': 'float' object cannot be converted to "
             "'Tolerance'\"),\n"
             "       ((), \"ProbeShape.intersect_circle() missing 1 required positional argument: 'other'\")]\n"
             "for args, text in bad:\n"
             "    with warnings.catch_warnings(record=True) as w:\n"
             "        warnings.simplefilter('error')\n"
             "        try:\n"
             "            s.intersect_circle(*args)\n"
             "        except TypeError as e:\n"
             "            assert str(e) == text, str(e)\n"
             "        else:\n"
             "            raise AssertionError('accepted')\n"
             "    assert w == []\n"
             "assert _probe.ProbeShape.calls() == before",
             ""},
        Case{
            "import warnings\ns = _probe.ProbeShape(1.0)\nbefore = _probe.ProbeShape.calls()\n"
            "with warnings.catch_warnings(record=True) as w:\n"
            "    warnings.simplefilter('always')\n"
            "    assert s.touch_old() is None\n"
            "assert [str(x.message) for x in w] == ['ProbeShape.touch_old is deprecated since 0.29.0; use intersect']\n"
            "assert _probe.ProbeShape.calls() == before + 1",
            ""},
        Case{"f = _probe.ProbeShape.intersect_circle\n"
             "assert f.__text_signature__ == '($self, other, tol=None)'\n"
             "assert f.__doc__ == 'Intersects this probe with a 2D circle.\\n\\nDeprecated since 0.29.0: use "
             "`intersect`, which returns the same\\nresult.'",
             ""}));

}  // namespace
}  // namespace tavrilon::py::testing
