// Vector3D and Vector2D.
#include "py/binding/define.hpp"
#include "py/binding/float_format.hpp"
#include "py/values/classes.hpp"

namespace tavrilon::py {

// The names `x`, `y` and `z` belong to the static methods that give the unit vectors, so they
// can't also be component getters on the same class. This is why the components come out together
// as a tuple.
PyTypeObject* PyClass<Vector3D>::build() {
    // The order of the operands of `cross` matters, as swapping them negates the result:
    // `Vector3D.x().cross(Vector3D.y())` is (0, 0, 1), the same as `Vector3D.z()`, and the reverse
    // is (0, 0, -1).
    return ClassBuilder<Vector3D>("tavrilon",
                                  "A vector in 3D space.\n\n"
                                  "Components are read with `components()`; the unit vectors along the world\n"
                                  "axes are available as the static methods `x()`, `y()` and `z()`.")
        .constructor<"x, y, z", [](double x, double y, double z) { return Vector3D{x, y, z}; }>()
        .static_method<"x", "", [] { return Vector3D{1.0, 0.0, 0.0}; }>("The unit vector along the world x axis.")
        .static_method<"y", "", [] { return Vector3D{0.0, 1.0, 0.0}; }>("The unit vector along the world y axis.")
        .static_method<"z", "", [] { return Vector3D{0.0, 0.0, 1.0}; }>("The unit vector along the world z axis.")
        .static_method<"zero", "", [] { return Vector3D{0.0, 0.0, 0.0}; }>("The zero vector.")
        .method<"components", "", [](const Vector3D& v) { return std::tuple{v.x, v.y, v.z}; }>(
            "The `(x, y, z)` components as a tuple.")
        .method<"dot", "other", [](const Vector3D& a, const Vector3D& b) { return dot(a, b); }>(
            "Dot product with another vector.")
        .method<"cross", "other", [](const Vector3D& a, const Vector3D& b) { return cross(a, b); }>(
            "Cross product with another vector.")
        .method<"magnitude", "", [](const Vector3D& v) { return magnitude(v); }>("Euclidean length of the vector.")
        .repr<[](const Vector3D& v) {
            // Prints the components in the order the constructor takes them.
            return ReprBuilder(PyClass<Vector3D>::name).num(v.x).num(v.y).num(v.z).done();
        }>()
        .build();
}

// There are no unit vector methods here, so `x` and `y` are free to be getters. Code moved between
// the two vector classes must allow for this: `v.x` is a number on a Vector2D but a function on a
// Vector3D. Neither `components` nor `cross` is registered for 2D.
PyTypeObject* PyClass<Vector2D>::build() {
    return ClassBuilder<Vector2D>("tavrilon", "A vector in 2D space.")
        .constructor<"x, y", [](double x, double y) { return Vector2D{x, y}; }>()
        .getter<"x", [](const Vector2D& v) { return v.x; }>()
        .getter<"y", [](const Vector2D& v) { return v.y; }>()
        .method<"dot", "other", [](const Vector2D& a, const Vector2D& b) { return dot(a, b); }>(
            "Dot product with another vector.")
        .method<"magnitude", "", [](const Vector2D& v) { return magnitude(v); }>("Euclidean length of the vector.")
        .repr<[](const Vector2D& v) { return ReprBuilder(PyClass<Vector2D>::name).num(v.x).num(v.y).done(); }>()
        .build();
}

}  // namespace tavrilon::py
