// Tolerance and BoundingBox3D.
#include "py/binding/define.hpp"
#include "py/binding/float_format.hpp"
#include "py/values/classes.hpp"

namespace tavrilon::py {

// The default values appear here as text in the signature and in the doc of `default`, while the
// numbers really used come from the C++ type. A change to the defaults of Tolerance must be
// repeated in both texts, or the Python help will disagree with the behaviour.
PyTypeObject* PyClass<Tolerance>::build() {
    return ClassBuilder<Tolerance>("tavrilon",
                                   "Distance and angle tolerances shared by all geometric queries\n"
                                   "(`contains`, and later projection and intersection).\n\n"
                                   "`Tolerance()` with no arguments equals `Tolerance.default()`.")
        .constructor<"confusion=1e-7, angular=1e-12, parametric=1e-9",
                     [](std::optional<double> confusion, std::optional<double> angular,
                        std::optional<double> parametric) {
                         // A default-constructed Tolerance supplies each value the caller left
                         // out. `Tolerance(confusion=1e-3)` thus sets confusion to 1e-3 and takes
                         // angular and parametric from `d`.
                         const Tolerance d;
                         return Tolerance{confusion.value_or(d.confusion), angular.value_or(d.angular),
                                          parametric.value_or(d.parametric)};
                     }>()
        .getter<"confusion", [](const Tolerance& t) { return t.confusion; }>(
            "Distance below which two points are considered coincident.")
        .getter<"angular", [](const Tolerance& t) { return t.angular; }>(
            "Angular tolerance for parallelism/orthogonality checks (radians).")
        .getter<"parametric", [](const Tolerance& t) { return t.parametric; }>("Parametric-space tolerance.")
        .attribute("MODEL_SIZE", Tolerance::MODEL_SIZE)
        .static_method<"default", "", &Tolerance::default_tolerance>(
            "The default tolerances (confusion 1e-7, angular 1e-12, parametric 1e-9).")
        .method<"angular_for_extent", "extent",
                [](const Tolerance& t, double extent) { return t.angular_for_extent(extent); }>(
            "The angle (radians) below which two directions are parallel for\n"
            "geometry reaching `extent` from the pivot of the turn: turning by it\n"
            "moves that geometry by at most `confusion`; never below `angular`.")
        .repr<[](const Tolerance& t) {
            // The fields carry the names of the constructor parameters and follow their order, so
            // keep the two in step.
            return ReprBuilder(PyClass<Tolerance>::name)
                .named("confusion", t.confusion)
                .named("angular", t.angular)
                .named("parametric", t.parametric)
                .done();
        }>()
        .build();
}

namespace {

// Builds the text by hand because the two corners are nested groups of numbers. A box from (0, 0,
// 0) to (1, 2, 3) reads as the class name followed by (min=(0, 0, 0), max=(1, 2, 3)), with each
// number spelled as append_float writes it. The labels name the corners, not the constructor
// parameters, which are `a` and `b`, so the text isn't an expression that rebuilds the box.
std::string box_repr(const BoundingBox3D& b) {
    std::string s(PyClass<BoundingBox3D>::name);
    s += "(min=(";
    append_float(s, b.min.x);
    s += ", ";
    append_float(s, b.min.y);
    s += ", ";
    append_float(s, b.min.z);
    s += "), max=(";
    append_float(s, b.max.x);
    s += ", ";
    append_float(s, b.max.y);
    s += ", ";
    append_float(s, b.max.z);
    s += "))";
    return s;
}

// Returns a Converted value instead of a plain box because it has two outcomes: a Python object,
// or a Python error already set.
Converted<BoundingBox3D> box_from_points(const std::vector<Point3D>& points) {
    const auto box = BoundingBox3D::of_points(points);
    // of_points gives an empty result when there is no box to report, and that becomes the
    // ValueError promised in the doc of `from_points`. The test must come before the dereference
    // below.
    if (!box) return raise_value_error("from_points needs at least one point");
    // The conversion is explicit here because the return type is already the Python side; the
    // lambdas bound below return C++ values.
    return to_py(*box);
}

}  // namespace

// The corners are read through calls, as in `box.min()`. `union`, a C++ keyword, is only a Python
// name here and maps to union_with. `enlarged` and `union` return a new box and take theirs by
// const reference, so the box they are called on stays unchanged.
PyTypeObject* PyClass<BoundingBox3D>::build() {
    return ClassBuilder<BoundingBox3D>("tavrilon",
                                       "The axis-aligned box around a curve or surface, holding the shape but\n"
                                       "possibly loose for B-splines (their control points' box); `None`\n"
                                       "wherever `bounding_box` reports no box for an unbounded shape.")
        .constructor<"a, b", &BoundingBox3D::from_corners>()
        .method<"min", "", [](const BoundingBox3D& b) { return b.min; }>("The corner with the smallest coordinates.")
        .method<"max", "", [](const BoundingBox3D& b) { return b.max; }>("The corner with the largest coordinates.")
        .method<"center", "", [](const BoundingBox3D& b) { return b.center(); }>("The middle of the box.")
        .method<"diagonal", "", [](const BoundingBox3D& b) { return b.diagonal(); }>(
            "The vector from the `min` corner to the `max` corner.")
        .method<"union", "other", [](const BoundingBox3D& b, const BoundingBox3D& o) { return b.union_with(o); }>(
            "The smallest box holding both boxes.")
        .method<"encloses", "point", [](const BoundingBox3D& b, const Point3D& p) { return b.encloses(p); }>(
            "Whether the box holds `point` on every axis.")
        .method<"overlaps", "other", [](const BoundingBox3D& b, const BoundingBox3D& o) { return b.overlaps(o); }>(
            "Whether the boxes touch or overlap on every axis.")
        .method<"enlarged", "distance", [](const BoundingBox3D& b, double d) { return b.enlarged(d); }>(
            "The box grown by `distance` on every side (negative shrinks it).")
        .static_method<"from_points", "points", &box_from_points>(
            "The smallest box holding every point of `points`.\n\n"
            "Raises `ValueError` when `points` is empty.")
        .repr<&box_repr>()
        .build();
}

}  // namespace tavrilon::py
