// extract_curve3d: every Python 3D curve object becomes the matching Curve3D
// alternative holding a copy of its value; anything else, a trimmed curve
// included, is refused.
#include <gtest/gtest.h>

#include <string>

#include "embedded.hpp"
#include "py/binding/python.hpp"
#include "py/curves/classes.hpp"

namespace tavrilon::py::testing {
namespace {

// Builds the curve in Python, extracts it and compares it with one made in C++. Both the variant
// index and the held type are checked, which pins the order of the alternatives as well. A failed
// ASSERT leaves only this helper, so the caller still goes on to its next row.
template <class T>
void expect_alternative(const char* expression, const T& expected, std::size_t index) {
    PyObject* obj = evaluate(expression);
    ASSERT_NE(obj, nullptr) << expression;
    const auto curve = extract_curve3d(obj);
    // Released before the value is compared, since the curve has to stand on its own once the
    // Python object is gone.
    Py_DECREF(obj);
    ASSERT_TRUE(curve.has_value()) << expression;
    EXPECT_EQ(curve->variant().index(), index) << expression;
    const T* held = curve->get_if<T>();
    ASSERT_NE(held, nullptr) << expression;
    EXPECT_TRUE(*held == expected) << expression;
}

TEST(ExtractCurve3D, EachClassGivesItsAlternative) {
    // The direction given with length 2 must compare equal to the unit one on the C++ side: (0, 0,
    // 2) ends up as (0, 0, 1).
    expect_alternative("Line3D(Point3D(1, 2, 3), Vector3D(0, 0, 2))", *Line3D::make({1, 2, 3}, {0, 0, 1}), 0);
    expect_alternative("Circle3D(Point3D(0, 0, 0), Vector3D(1, 0, 0), 2.0)", *Circle3D::make({}, {1, 0, 0}, 2.0), 1);
    expect_alternative("Ellipse3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0), 2.0, 1.0)",
                       *Ellipse3D::make({}, {0, 0, 1}, {1, 0, 0}, 2.0, 1.0), 2);
    expect_alternative("Parabola3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0), 0.5)",
                       *Parabola3D::make({}, {0, 0, 1}, {1, 0, 0}, 0.5), 3);
    expect_alternative("Hyperbola3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0), 2.0, 1.0)",
                       *Hyperbola3D::make({}, {0, 0, 1}, {1, 0, 0}, 2.0, 1.0), 4);
    // Degree 1 with two poles needs 2 + 1 + 1 = 4 knots, which the multiplicities 2 and 2 supply.
    expect_alternative("BSplineCurve3D(1, [Point3D(0, 0, 0), Point3D(1, 2, 3)], [0.0, 1.0], [2, 2], False)",
                       *BSplineCurve3D::make(1, {{0, 0, 0}, {1, 2, 3}}, {0.0, 1.0}, {2, 2}, false), 5);
}

TEST(ExtractCurve3D, OtherObjectsAreRefused) {
    // Line3D without arguments is the class and not an instance, and Line2D is a curve of the
    // wrong dimension.
    for (const char* expression : {"Point3D(0, 0, 0)", "None", "3.5", "Line3D", "Line2D(Point2D(0, 0), Vector2D(1, 0))",
                                   "TrimmedCurve3D(Line3D(Point3D(0, 0, 0), Vector3D(1, 0, 0)), 0.0, 1.0)"}) {
        PyObject* obj = evaluate(expression);
        ASSERT_NE(obj, nullptr) << expression;
        EXPECT_FALSE(extract_curve3d(obj).has_value());
        Py_DECREF(obj);
        ASSERT_TRUE(PyErr_ExceptionMatches(PyExc_TypeError));
        PyObject* type = nullptr;
        PyObject* value = nullptr;
        PyObject* traceback = nullptr;
        // Takes over the three references and clears the pending error; left set, it would still
        // be there when the next expression is evaluated.
        PyErr_Fetch(&type, &value, &traceback);
        PyObject* text = PyObject_Str(value);
        EXPECT_EQ(std::string(PyUnicode_AsUTF8AndSize(text, nullptr)),
                  "expected a tavrilon 3D curve (Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D or "
                  "BSplineCurve3D)");
        Py_XDECREF(text);
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
    }
}

}  // namespace
}  // namespace tavrilon::py::testing
