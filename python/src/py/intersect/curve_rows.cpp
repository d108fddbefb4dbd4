// `intersect` and the deprecated aliases of the analytic curve classes.
#include "py/intersect/dispatch.hpp"
#include "py/intersect/rows.hpp"

namespace tavrilon::py {

namespace {

using CurveOfLine = Accepts<Plane, Cylinder, Cone, Sphere, Torus, Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D>;
using CurveOfConic = Accepts<Plane, Cylinder, Cone, Sphere, Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D>;
using CurveOfPlane = Accepts<Line2D, Circle2D>;

// The kinds and payloads are a contract with Python callers, and the text has to cover the ten
// types listed in CurveOfLine. Payload shapes differ between similar cases: a circle hit carries
// only the line parameter, `(t, Point3D)`, while an ellipse, parabola or hyperbola hit adds the
// conic's own, `(t, Point3D, u)`. Two parallel lines carry their distance, but a line parallel to
// a plane carries `None`.
constexpr const char* line3d_doc =
    "Intersects this line with another shape, using the exact solver\n"
    "for the type of `other`. Returns a `(kind, payload)` tuple:\n"
    "\n"
    "- `Plane`: Returns `(\"point\", (t, Point3D))`, `(\"parallel\", None)` or\n"
    "  `(\"coincident\", None)`.\n"
    "- `Cylinder`: Returns `(\"two_points\", ((t1, Point3D), (t2, Point3D)))`,\n"
    "  `(\"one_point\", (t, Point3D))`, `(\"tangent\", (t, Point3D))`,\n"
    "  `(\"empty\", None)` or `(\"coincident\", None)` when the line is a\n"
    "  generator.\n"
    "- `Cone`: Returns `(\"two_points\", ((t1, Point3D), (t2, Point3D)))`,\n"
    "  `(\"one_point\", (t, Point3D))`, `(\"tangent\", (t, Point3D))`,\n"
    "  `(\"empty\", None)` or `(\"coincident\", None)` when the line is a\n"
    "  generator. Roots behind the apex are filtered, so a single surviving\n"
    "  hit reports `(\"one_point\", (t, Point3D))`.\n"
    "- `Sphere`: Returns `(\"two_points\", ((t1, Point3D), (t2, Point3D)))`,\n"
    "  `(\"one_point\", (t, Point3D))`, `(\"tangent\", (t, Point3D))`,\n"
    "  `(\"empty\", None)` or `(\"coincident\", None)` (the latter never triggers\n"
    "  for spheres, which contain no line).\n"
    "- `Torus`: Returns `(\"hits\", [(t, Point3D, (u, v), multiplicity)])` (up\n"
    "  to four hits ordered by line parameter) or `(\"empty\", None)`.\n"
    "- `Line3D`: Returns `(\"point\", (s, Point3D, t))`,\n"
    "  `(\"parallel\", distance)`, `(\"coincident\", None)` or\n"
    "  `(\"skew\", (s, t, distance))`.\n"
    "- `Circle3D`: Returns `(\"points\", ((t1, Point3D), (t2, Point3D)))`,\n"
    "  `(\"tangent\", (t, Point3D))` or `(\"empty\", None)`.\n"
    "- `Ellipse3D`, `Parabola3D`, `Hyperbola3D`: Returns\n"
    "  `(\"points\", ((t1, Point3D, u1), (t2, Point3D, u2)))`,\n"
    "  `(\"tangent\", (t, Point3D, u))` or `(\"empty\", None)`.\n"
    "\n"
    "The payload is the same whichever shape is the receiver, so parameters\n"
    "keep their roles: in `circle.intersect(line)` each `t` is still a line\n"
    "parameter. Raises `TypeError` for any other type.";

// The circle has a text of its own, since a section of a surface can be a whole circle and a pair
// of circles has outcomes that other conic pairs lack, such as `not_analytic`. Torus is absent
// here, as it is from CurveOfConic. For conic pairs the roles follow the receiver: in
// `circle.intersect(ellipse)` the `s` is on the circle, in `ellipse.intersect(circle)` it is on
// the ellipse.
constexpr const char* circle3d_doc =
    "Intersects this circle with another shape, using the exact solver\n"
    "for the type of `other`. Returns a `(kind, payload)` tuple:\n"
    "\n"
    "- `Plane`, `Cylinder`, `Cone`, `Sphere`: Returns `(\"circle\", Circle3D)`,\n"
    "  `(\"hits\", [(t, Point3D, multiplicity)])` or `(\"empty\", None)`.\n"
    "- `Line3D`: Returns `(\"points\", ((t1, Point3D), (t2, Point3D)))`,\n"
    "  `(\"tangent\", (t, Point3D))` or `(\"empty\", None)`.\n"
    "- `Circle3D`: Only coplanar pairs admit a closed form. Returns\n"
    "  `(\"points\", (Point3D, Point3D))`, `(\"tangent\", Point3D)`,\n"
    "  `(\"empty\", None)`, `(\"coincident\", None)` or\n"
    "  `(\"not_analytic\", None)`.\n"
    "- `Ellipse3D`, `Parabola3D`, `Hyperbola3D`: Returns\n"
    "  `(\"hits\", [(s, Point3D, t, multiplicity)])`, `(\"coincident\", None)`\n"
    "  or `(\"empty\", None)`, with `s` on this circle and `t` on `other`\n"
    "  (multiplicity \u2265 2 marks tangency). A hyperbola is one branch.\n"
    "\n"
    "Apart from conic pairs, the payload is the same whichever shape is the\n"
    "receiver, so parameters keep their roles: in `circle.intersect(line)`\n"
    "each `t` is still a line parameter. Raises `TypeError` for any other\n"
    "type.";

// One text for the three conics that share the same outcomes. NAME must be a string literal,
// because it is joined to its neighbours by literal concatenation; a const char* variable would
// not compile. It is used twice, in the opening sentence and to say which curve `s` belongs to. A
// change here alters the documentation of all three classes.
#define TAVRILON_CONIC_DOC(NAME)                                                     \
    "Intersects this " NAME                                                          \
    " with another shape, using the exact solver\n"                                  \
    "for the type of `other`. Returns a `(kind, payload)` tuple:\n"                  \
    "\n"                                                                             \
    "- `Plane`, `Cylinder`, `Cone`, `Sphere`: Returns\n"                             \
    "  `(\"hits\", [(t, Point3D, multiplicity)])`, `(\"coincident\", None)` or\n"    \
    "  `(\"empty\", None)`.\n"                                                       \
    "- `Line3D`: Returns\n"                                                          \
    "  `(\"points\", ((t1, Point3D, u1), (t2, Point3D, u2)))`,\n"                    \
    "  `(\"tangent\", (t, Point3D, u))` or `(\"empty\", None)`.\n"                   \
    "- `Circle3D`, `Ellipse3D`, `Parabola3D`, `Hyperbola3D`: Returns\n"              \
    "  `(\"hits\", [(s, Point3D, t, multiplicity)])`, `(\"coincident\", None)` or\n" \
    "  `(\"empty\", None)`, with `s` on this " NAME                                  \
    " and `t` on `other`\n"                                                          \
    "  (multiplicity \u2265 2 marks tangency). A hyperbola is one branch.\n"         \
    "\n"                                                                             \
    "Apart from conic pairs, the payload is the same whichever shape is the\n"       \
    "receiver, so parameters keep their roles: in `circle.intersect(line)`\n"        \
    "each `t` is still a line parameter. Raises `TypeError` for any other\n"         \
    "type."

// Expands to "Intersects this ellipse with another shape" and, further down, "with `s` on this
// ellipse and `t` on `other`".
constexpr const char* ellipse3d_doc = TAVRILON_CONIC_DOC("ellipse");
constexpr const char* parabola3d_doc = TAVRILON_CONIC_DOC("parabola");
// The macro is undefined after this last use, so another conic text would have to be added above
// that point.
constexpr const char* hyperbola3d_doc = TAVRILON_CONIC_DOC("hyperbola");

#undef TAVRILON_CONIC_DOC

// The 2D forms are close to the 3D ones but not equal: parallel lines give `None` here, where two
// 3D lines give their distance, and there is no skew case in a plane. In a line pair `s` is on the
// receiver's side of the tuple and `t` on the other.
constexpr const char* line2d_doc =
    "Intersects this line with another shape, using the exact solver\n"
    "for the type of `other`. Returns a `(kind, payload)` tuple:\n"
    "\n"
    "- `Line2D`: Returns `(\"point\", (s, Point2D, t))`, `(\"parallel\", None)`\n"
    "  or `(\"coincident\", None)`.\n"
    "- `Circle2D`: Returns `(\"points\", ((t1, Point2D), (t2, Point2D)))`,\n"
    "  `(\"tangent\", (t, Point2D))` or `(\"empty\", None)`.\n"
    "\n"
    "The payload is the same whichever shape is the receiver, so parameters\n"
    "keep their roles: in `circle.intersect(line)` each `t` is still a line\n"
    "parameter. Raises `TypeError` for any other type.";

// Two circles give bare points without parameters, `(Point2D, Point2D)`, whereas a line and a
// circle give each point with its line parameter. There is no `not_analytic` kind as in 3D,
// because circles in one plane are coplanar by nature.
constexpr const char* circle2d_doc =
    "Intersects this circle with another shape, using the exact solver\n"
    "for the type of `other`. Returns a `(kind, payload)` tuple:\n"
    "\n"
    "- `Line2D`: Returns `(\"points\", ((t1, Point2D), (t2, Point2D)))`,\n"
    "  `(\"tangent\", (t, Point2D))` or `(\"empty\", None)`.\n"
    "- `Circle2D`: Returns `(\"points\", (Point2D, Point2D))`,\n"
    "  `(\"tangent\", Point2D)`, `(\"empty\", None)` or `(\"coincident\", None)`.\n"
    "\n"
    "The payload is the same whichever shape is the receiver, so parameters\n"
    "keep their roles: in `circle.intersect(line)` each `t` is still a line\n"
    "parameter. Raises `TypeError` for any other type.";

}  // namespace

// The overload is chosen by the builder's class, so each class's build code calls the same name
// and gets its own rows. The general `intersect` takes its accepted types from the list
// CurveOfLine, and each alias then fixes one of them as a template argument. The line has an alias
// for all ten accepted types; it is the only 3D curve here with that full set.
void add_intersect_rows(ClassBuilder<Line3D>& b) {
    // The accept list and the text are passed separately and nothing ties them together, so a type
    // added to CurveOfLine also needs its entry in line3d_doc.
    add_intersect_method<Line3D, CurveOfLine>(b, line3d_doc);
    add_alias<"intersect_plane", "plane, tol=None", Line3D, Plane>(b, "Intersects this line with a plane.");
    add_alias<"intersect_cylinder", "cylinder, tol=None", Line3D, Cylinder>(b, "Intersects this line with a cylinder.");
    add_alias<"intersect_cone", "cone, tol=None", Line3D, Cone>(b, "Intersects this line with a cone.");
    add_alias<"intersect_sphere", "sphere, tol=None", Line3D, Sphere>(b, "Intersects this line with a sphere.");
    // Of the curve classes here only the line accepts a torus, so this alias has no counterpart in
    // the overloads below.
    add_alias<"intersect_torus", "torus, tol=None", Line3D, Torus>(b, "Intersects this line with a torus.");
    // Both sides are Line3D, so the Python argument is called `other`; where the types differ it
    // carries the shape's name. The same convention holds for the other same-class aliases.
    add_alias<"intersect_line", "other, tol=None", Line3D, Line3D>(b, "Intersects this line with another 3D line.");
    add_alias<"intersect_circle", "circle, tol=None", Line3D, Circle3D>(b, "Intersects this line with a 3D circle.");
    add_alias<"intersect_ellipse", "ellipse, tol=None", Line3D, Ellipse3D>(b, "Intersects this line with an ellipse.");
    add_alias<"intersect_parabola", "parabola, tol=None", Line3D, Parabola3D>(b,
                                                                              "Intersects this line with a parabola.");
    add_alias<"intersect_hyperbola", "hyperbola, tol=None", Line3D, Hyperbola3D>(
        b, "Intersects this line with a hyperbola.");
}

// Eight aliases stand against nine accepted types: Line3D has none, so a circle meets a line
// through `intersect` only, while the line's class does offer `intersect_circle`.
void add_intersect_rows(ClassBuilder<Circle3D>& b) {
    // CurveOfConic is shared by the four conic classes, so a type added to it is accepted by all
    // of them, and both circle3d_doc and the conic macro must then describe it.
    add_intersect_method<Circle3D, CurveOfConic>(b, circle3d_doc);
    add_alias<"intersect_plane", "plane, tol=None", Circle3D, Plane>(b, "Intersects this circle with a plane.");
    add_alias<"intersect_cylinder", "cylinder, tol=None", Circle3D, Cylinder>(
        b, "Intersects this circle with a cylinder.");
    add_alias<"intersect_cone", "cone, tol=None", Circle3D, Cone>(b, "Intersects this circle with a cone.");
    add_alias<"intersect_sphere", "sphere, tol=None", Circle3D, Sphere>(b, "Intersects this circle with a sphere.");
    // The two types are equal but still both written out: the first is the receiver's class, the
    // second the accepted argument.
    add_alias<"intersect_circle", "other, tol=None", Circle3D, Circle3D>(
        b, "Intersects this circle with another 3D circle.");
    add_alias<"intersect_ellipse", "ellipse, tol=None", Circle3D, Ellipse3D>(b,
                                                                             "Intersects this circle with an ellipse.");
    add_alias<"intersect_parabola", "parabola, tol=None", Circle3D, Parabola3D>(
        b, "Intersects this circle with a parabola.");
    add_alias<"intersect_hyperbola", "hyperbola, tol=None", Circle3D, Hyperbola3D>(
        b, "Intersects this circle with a hyperbola.");
}

// Besides the four surfaces, only the pair of two ellipses has an alias. Lines, circles, parabolas
// and hyperbolas are accepted by `intersect` without a named method of their own.
void add_intersect_rows(ClassBuilder<Ellipse3D>& b) {
    add_intersect_method<Ellipse3D, CurveOfConic>(b, ellipse3d_doc);
    add_alias<"intersect_plane", "plane, tol=None", Ellipse3D, Plane>(b, "Intersects this ellipse with a plane.");
    add_alias<"intersect_cylinder", "cylinder, tol=None", Ellipse3D, Cylinder>(
        b, "Intersects this ellipse with a cylinder.");
    add_alias<"intersect_cone", "cone, tol=None", Ellipse3D, Cone>(b, "Intersects this ellipse with a cone.");
    add_alias<"intersect_sphere", "sphere, tol=None", Ellipse3D, Sphere>(b, "Intersects this ellipse with a sphere.");
    add_alias<"intersect_ellipse", "other, tol=None", Ellipse3D, Ellipse3D>(
        b, "Intersects this ellipse with another 3D ellipse.");
}

// The aliases cover the four surfaces alone. All curve pairs, two parabolas included, go through
// `intersect`.
void add_intersect_rows(ClassBuilder<Parabola3D>& b) {
    add_intersect_method<Parabola3D, CurveOfConic>(b, parabola3d_doc);
    add_alias<"intersect_plane", "plane, tol=None", Parabola3D, Plane>(b, "Intersects this parabola with a plane.");
    add_alias<"intersect_cylinder", "cylinder, tol=None", Parabola3D, Cylinder>(
        b, "Intersects this parabola with a cylinder.");
    add_alias<"intersect_cone", "cone, tol=None", Parabola3D, Cone>(b, "Intersects this parabola with a cone.");
    add_alias<"intersect_sphere", "sphere, tol=None", Parabola3D, Sphere>(b, "Intersects this parabola with a sphere.");
}

// Has the same set as the parabola: four surface aliases and none for curves. `intersect` still
// takes all nine types of CurveOfConic, so the short alias list is no measure of what is
// supported.
void add_intersect_rows(ClassBuilder<Hyperbola3D>& b) {
    add_intersect_method<Hyperbola3D, CurveOfConic>(b, hyperbola3d_doc);
    add_alias<"intersect_plane", "plane, tol=None", Hyperbola3D, Plane>(b, "Intersects this hyperbola with a plane.");
    add_alias<"intersect_cylinder", "cylinder, tol=None", Hyperbola3D, Cylinder>(
        b, "Intersects this hyperbola with a cylinder.");
    add_alias<"intersect_cone", "cone, tol=None", Hyperbola3D, Cone>(b, "Intersects this hyperbola with a cone.");
    add_alias<"intersect_sphere", "sphere, tol=None", Hyperbola3D, Sphere>(b,
                                                                           "Intersects this hyperbola with a sphere.");
}

// CurveOfPlane holds just Line2D and Circle2D, and the line has an alias for both. A 3D shape is
// not in the list, so passing one raises TypeError even if it lies in a coordinate plane.
void add_intersect_rows(ClassBuilder<Line2D>& b) {
    add_intersect_method<Line2D, CurveOfPlane>(b, line2d_doc);
    add_alias<"intersect_line", "other, tol=None", Line2D, Line2D>(b, "Intersects this line with another 2D line.");
    add_alias<"intersect_circle", "circle, tol=None", Line2D, Circle2D>(b, "Intersects this line with a 2D circle.");
}

// Only the circle pair has an alias. A line is accepted through `intersect`, where each `t` in the
// payload is still the line's parameter, just as when the line is the receiver.
void add_intersect_rows(ClassBuilder<Circle2D>& b) {
    add_intersect_method<Circle2D, CurveOfPlane>(b, circle2d_doc);
    add_alias<"intersect_circle", "other, tol=None", Circle2D, Circle2D>(
        b, "Intersects this circle with another 2D circle.");
}

}  // namespace tavrilon::py
