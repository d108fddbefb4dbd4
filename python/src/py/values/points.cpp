// Point3D and Point2D.
#include "py/binding/define.hpp"
#include "py/binding/float_format.hpp"
#include "py/values/classes.hpp"

namespace tavrilon::py {
namespace {

// Both point classes use this text, so it must stay true in 2D and in 3D.
constexpr const char* coincides_doc =
    "Whether `other` lies within `tol.confusion` of this point.\n\n"
    "`Tolerance.default()` is used when `tol` is omitted; `==` compares the\n"
    "coordinates exactly instead.";

// The signature text gives `tol=None`, yet this body reads `tol.value` without a check, so the
// default has to be settled by the Tol conversion before the call.
template <class P>
bool coincides(const P& self, const P& other, const Tol& tol) {
    // The limit is inclusive: with a confusion of 0.5, (0, 0) and (0.5, 0) coincide. The relation
    // doesn't chain, since (1, 0) coincides with (0.5, 0) but not with (0, 0). A NaN distance
    // compares false, so such points don't coincide.
    return tol.value.confusion >= distance(self, other);
}

// Gives each point type one function whose address can be bound, whereas `distance` is called here
// for both types.
template <class P>
double point_distance(const P& self, const P& other) {
    return distance(self, other);
}

}  // namespace

PyTypeObject* PyClass<Point3D>::build() {
    return ClassBuilder<Point3D>("tavrilon", "A point in 3D space with `x`, `y` and `z` coordinates.")
        .constructor<"x, y, z", [](double x, double y, double z) { return Point3D{x, y, z}; }>()
        .getter<"x", [](const Point3D& p) { return p.x; }>()
        .getter<"y", [](const Point3D& p) { return p.y; }>()
        .getter<"z", [](const Point3D& p) { return p.z; }>()
        .static_method<"origin", "", [] { return Point3D{0.0, 0.0, 0.0}; }>("The origin (0, 0, 0).")
        .method<"distance", "other", &point_distance<Point3D>>("Euclidean distance to another point.")
        .method<"coincides", "other, tol=None", &coincides<Point3D>>(coincides_doc)
        .repr<[](const Point3D& p) { return ReprBuilder(PyClass<Point3D>::name).num(p.x).num(p.y).num(p.z).done(); }>()
        .build();
}

// Reuses the helpers of Point3D with P set to Point2D. Both arguments share that one type, so a 2D
// point is measured against another 2D point, not against a 3D one.
PyTypeObject* PyClass<Point2D>::build() {
    return ClassBuilder<Point2D>("tavrilon",
                                 "A point in 2D space (used by curves living in a surface's (u, v) domain).")
        .constructor<"x, y", [](double x, double y) { return Point2D{x, y}; }>()
        .getter<"x", [](const Point2D& p) { return p.x; }>()
        .getter<"y", [](const Point2D& p) { return p.y; }>()
        .static_method<"origin", "", [] { return Point2D{0.0, 0.0}; }>("The origin (0, 0).")
        .method<"distance", "other", &point_distance<Point2D>>("Euclidean distance to another point.")
        .method<"coincides", "other, tol=None", &coincides<Point2D>>(coincides_doc)
        .repr<[](const Point2D& p) { return ReprBuilder(PyClass<Point2D>::name).num(p.x).num(p.y).done(); }>()
        .build();
}

}  // namespace tavrilon::py
