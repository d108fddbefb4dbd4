// extract_surface: every Python surface object becomes the matching Surface
// alternative holding a copy of its value; anything else is refused.
#include <gtest/gtest.h>

#include <string>

#include "embedded.hpp"
#include "py/binding/python.hpp"
#include "py/surfaces/classes.hpp"

namespace tavrilon::py::testing {
namespace {

// The alternative is identified by type alone: get_if gives null when the surface holds another
// one, and the ASSERT on it guards the dereference in the comparison.
template <class T>
void expect_alternative(const char* expression, const T& expected) {
    PyObject* obj = evaluate(expression);
    ASSERT_NE(obj, nullptr) << expression;
    const auto surface = extract_surface(obj);
    // From here on the surface must do without the Python object it was extracted from.
    Py_DECREF(obj);
    ASSERT_TRUE(surface.has_value()) << expression;
    const T* held = surface->get_if<T>();
    ASSERT_NE(held, nullptr) << expression;
    EXPECT_TRUE(*held == expected) << expression;
}

TEST(ExtractSurface, EachClassGivesItsAlternative) {
    expect_alternative("Plane(Point3D(1, 2, 3), Vector3D(0, 0, 1))", *Plane::make({1, 2, 3}, {0, 0, 1}));
    expect_alternative("Cylinder(Point3D(0, 0, 0), Vector3D(1, 0, 0), 2.0)", *Cylinder::make({}, {1, 0, 0}, 2.0));
    // The negative number has to arrive with its sign.
    expect_alternative("Cone(Point3D(0, 0, 0), Vector3D(0, 1, 0), -0.5, 1.0)", *Cone::make({}, {0, 1, 0}, -0.5, 1.0));
    expect_alternative("Sphere(Point3D(1, 1, 1), 3.0)", *Sphere::make({1, 1, 1}, 3.0));
    expect_alternative("Torus(Point3D(0, 0, 0), Vector3D(0, 0, 1), 3.0, 1.0)", *Torus::make({}, {0, 0, 1}, 3.0, 1.0));
    // A patch of degree 1 by 1 with two rows of two poles. The four weights differ, so swapped
    // directions would show: row 0, column 1 holds 2 while row 1, column 0 holds 3.
    expect_alternative(
        "BSplineSurface.new_rational(1, 1, [[Point3D(0, 0, 0), Point3D(0, 1, 0)], [Point3D(1, 0, 0), Point3D(1, 1, "
        "1)]],"
        " [[1.0, 2.0], [3.0, 4.0]], [0.0, 1.0], [2, 2], [0.0, 1.0], [2, 2], False, False)",
        *BSplineSurface::make(1, 1, {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 1}}}, {{1, 2}, {3, 4}}, {0, 1}, {2, 2},
                              {0, 1}, {2, 2}, false, false));
}

TEST(ExtractSurface, OtherObjectsAreRefused) {
    // Frame3D.world() is a library value that is no surface, and Sphere is the class itself where
    // an instance is needed.
    for (const char* expression : {"Point3D(0, 0, 0)", "None", "3.5", "Frame3D.world()", "Sphere"}) {
        PyObject* obj = evaluate(expression);
        ASSERT_NE(obj, nullptr) << expression;
        EXPECT_FALSE(extract_surface(obj).has_value());
        Py_DECREF(obj);
        ASSERT_TRUE(PyErr_ExceptionMatches(PyExc_TypeError));
        PyObject* type = nullptr;
        PyObject* value = nullptr;
        PyObject* traceback = nullptr;
        PyErr_Fetch(&type, &value, &traceback);
        // The fetched value can be the bare message or an exception instance; str gives the same
        // text for both.
        PyObject* text = PyObject_Str(value);
        EXPECT_EQ(std::string(PyUnicode_AsUTF8AndSize(text, nullptr)),
                  "expected a tavrilon surface (Plane, Cylinder, Cone, Sphere, Torus or BSplineSurface)");
        // The UTF-8 buffer belongs to this string object, so it is dropped only after the bytes
        // have been copied and compared.
        Py_XDECREF(text);
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
    }
}

}  // namespace
}  // namespace tavrilon::py::testing
