// `intersect` and the deprecated aliases of the analytic surface classes.
#include "py/intersect/dispatch.hpp"
#include "py/intersect/rows.hpp"

namespace tavrilon::py {

namespace {

using SurfaceOfQuadric =
    Accepts<Plane, Cylinder, Cone, Sphere, Torus, Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D>;
using SurfaceOfTorus = Accepts<Plane, Cylinder, Cone, Sphere, Torus, Line3D>;

// The curve bullets that every quadric's docstring closes with, and the
// closing paragraph of all five.
#define TAVRILON_CURVE_BULLETS                                                    \
    "- `Circle3D`: Returns `(\"circle\", Circle3D)`,\n"                           \
    "  `(\"hits\", [(t, Point3D, multiplicity)])` or `(\"empty\", None)`.\n"      \
    "- `Ellipse3D`, `Parabola3D`, `Hyperbola3D`: Returns\n"                       \
    "  `(\"hits\", [(t, Point3D, multiplicity)])`, `(\"coincident\", None)` or\n" \
    "  `(\"empty\", None)`.\n"
// The leading newline leaves a blank line after the last bullet, which already ends its own line.
// The torus text closes with this block too, so its wording must also hold for a receiver that
// accepts no conics.
#define TAVRILON_CLOSING                                                       \
    "\n"                                                                       \
    "The payload is the same whichever shape is the receiver, so parameters\n" \
    "keep their roles: in `circle.intersect(line)` each `t` is still a line\n" \
    "parameter. Raises `TypeError` for any other type."
// NAME has to be a string literal, because the pieces are joined by adjacent-literal concatenation
// and a variable would not compile. With "cone" the text starts `Intersects this cone with another
// shape`. The last newline leaves the blank line that separates this paragraph from the bullets.
#define TAVRILON_OPENING(NAME)                                      \
    "Intersects this " NAME                                         \
    " with another shape, using the exact solver\n"                 \
    "for the type of `other`. Returns a `(kind, payload)` tuple:\n" \
    "\n"

// The bullets follow the order of SurfaceOfQuadric, in which the classes are also tried and named
// in the TypeError. This text is kept by hand, whereas IntersectTypes derives the annotations from
// the solvers' return types, so a new result kind must be added here and in the docstring of the
// other class of the pair. The cone bullet has no `empty` because a plane always meets a cone of
// two nappes somewhere.
constexpr const char* plane_doc =
    TAVRILON_OPENING("plane")
    "- `Plane`: Returns `(\"line\", Line3D)`, `(\"parallel\", None)` or\n"
    "  `(\"coincident\", None)`.\n"
    "- `Cylinder`: Returns `(\"circle\", Circle3D)`, `(\"ellipse\", Ellipse3D)`,\n"
    "  `(\"two_lines\", (Line3D, Line3D))`, `(\"tangent_line\", Line3D)` or\n"
    "  `(\"empty\", None)`.\n"
    "- `Cone`: Returns `(\"circle\", Circle3D)`, `(\"ellipse\", Ellipse3D)`,\n"
    "  `(\"parabola\", Parabola3D)`,\n"
    "  `(\"hyperbola\", (Hyperbola3D, Hyperbola3D))` (one branch per nappe),\n"
    "  `(\"two_lines\", (Line3D, Line3D))`, `(\"tangent_line\", Line3D)` or\n"
    "  `(\"apex_point\", Point3D)`.\n"
    "- `Sphere`: Returns `(\"circle\", Circle3D)`, `(\"tangent_point\", Point3D)`\n"
    "  or `(\"empty\", None)`.\n"
    "- `Torus`: Returns `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"tangent_circle\", Circle3D)`, `(\"circle\", Circle3D)`,\n"
    "  `(\"empty\", None)` or `(\"not_analytic\", None)`.\n"
    "- `Line3D`: Returns `(\"point\", (t, Point3D))`, `(\"parallel\", None)` or\n"
    "  `(\"coincident\", None)`.\n"
    TAVRILON_CURVE_BULLETS
    TAVRILON_CLOSING;

// Several kinds carry None, so callers must tell them apart by the kind word: `empty` says that
// the shapes do not meet, while `not_analytic` says only that there is no closed-form answer. The
// cone bullet lists no `empty` because a coaxial cone of two nappes reaches every radius. With a
// half-angle of 45 degrees, a cylinder of radius 2 cuts it in two rings, each 2 away from the apex
// along the axis.
constexpr const char* cylinder_doc =
    TAVRILON_OPENING("cylinder")
    "- `Plane`: Returns `(\"circle\", Circle3D)`, `(\"ellipse\", Ellipse3D)`,\n"
    "  `(\"two_lines\", (Line3D, Line3D))`, `(\"tangent_line\", Line3D)` or\n"
    "  `(\"empty\", None)`.\n"
    "- `Cylinder`: The analytic path needs parallel axes. Returns\n"
    "  `(\"two_lines\", (Line3D, Line3D))`, `(\"tangent_line\", Line3D)`,\n"
    "  `(\"empty\", None)`, `(\"coincident\", None)` or `(\"not_analytic\", None)`\n"
    "  (no closed form; numeric path pending).\n"
    "- `Cone`: The analytic path needs coaxial axes. Returns\n"
    "  `(\"two_circles\", (Circle3D, Circle3D))` (one ring per nappe),\n"
    "  `(\"apex_point\", Point3D)` or `(\"not_analytic\", None)` (no closed form;\n"
    "  numeric path pending).\n"
    "- `Sphere`: The analytic path needs the cylinder axis through the sphere\n"
    "  center. Returns `(\"circle\", Circle3D)`,\n"
    "  `(\"two_circles\", (Circle3D, Circle3D))`, `(\"empty\", None)` or\n"
    "  `(\"not_analytic\", None)` (no closed form; numeric path pending).\n"
    "- `Torus`: The analytic path needs coaxial axes. Returns\n"
    "  `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"tangent_circle\", Circle3D)`, `(\"empty\", None)` or\n"
    "  `(\"not_analytic\", None)`.\n"
    "- `Line3D`: Returns `(\"two_points\", ((t1, Point3D), (t2, Point3D)))`,\n"
    "  `(\"one_point\", (t, Point3D))`, `(\"tangent\", (t, Point3D))`,\n"
    "  `(\"empty\", None)` or `(\"coincident\", None)` when the line is a\n"
    "  generator.\n"
    TAVRILON_CURVE_BULLETS
    TAVRILON_CLOSING;

// The pairs with a plane and with a cylinder count both nappes, while the line bullet drops roots
// behind the apex; keep that difference in view when editing either text. The torus pair needs the
// list kind `rings`: in a half-plane through the shared axis each nappe is one ray, and a ray can
// cross the tube's circle twice, which gives up to four rings. The flag beside each circle is the
// `tangent` field of LatitudeRing.
constexpr const char* cone_doc =
    TAVRILON_OPENING("cone")
    "- `Plane`: Returns `(\"circle\", Circle3D)`, `(\"ellipse\", Ellipse3D)`,\n"
    "  `(\"parabola\", Parabola3D)`,\n"
    "  `(\"hyperbola\", (Hyperbola3D, Hyperbola3D))` (one branch per nappe),\n"
    "  `(\"two_lines\", (Line3D, Line3D))`, `(\"tangent_line\", Line3D)` or\n"
    "  `(\"apex_point\", Point3D)`.\n"
    "- `Cylinder`: The analytic path needs coaxial axes. Returns\n"
    "  `(\"two_circles\", (Circle3D, Circle3D))` (one ring per nappe),\n"
    "  `(\"apex_point\", Point3D)` or `(\"not_analytic\", None)` (no closed form;\n"
    "  numeric path pending).\n"
    "- `Cone`: The analytic path needs coaxial axes. Returns\n"
    "  `(\"circle\", Circle3D)`, `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"apex_point\", Point3D)`, `(\"coincident\", None)` or\n"
    "  `(\"not_analytic\", None)`.\n"
    "- `Sphere`: The analytic path needs the sphere center on the cone axis.\n"
    "  Returns `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"tangent_circle\", Circle3D)`, `(\"empty\", None)` or\n"
    "  `(\"not_analytic\", None)` (no closed form; numeric path pending).\n"
    "- `Torus`: The analytic path needs coaxial axes. Returns\n"
    "  `(\"rings\", [(Circle3D, tangent), ...])` with up to four rings sorted\n"
    "  along the torus axis, `(\"empty\", None)` or `(\"not_analytic\", None)`.\n"
    "- `Line3D`: Returns `(\"two_points\", ((t1, Point3D), (t2, Point3D)))`,\n"
    "  `(\"one_point\", (t, Point3D))`, `(\"tangent\", (t, Point3D))`,\n"
    "  `(\"empty\", None)` or `(\"coincident\", None)` when the line is a\n"
    "  generator. Roots behind the apex are filtered, so a single surviving\n"
    "  hit reports `(\"one_point\", (t, Point3D))`.\n"
    TAVRILON_CURVE_BULLETS
    TAVRILON_CLOSING;

// The touching case has no kind of its own in the cylinder bullet. For a sphere of radius 5
// centred on the cylinder's axis, a cylinder of radius 3 gives `two_circles` at distances 4 on
// either side of the centre, one of radius 5 gives the single `circle` at the equator, and one of
// radius 6 gives `empty`. The cone and torus bullets do name a `tangent_circle`.
constexpr const char* sphere_doc =
    TAVRILON_OPENING("sphere")
    "- `Plane`: Returns `(\"circle\", Circle3D)`, `(\"tangent_point\", Point3D)`\n"
    "  or `(\"empty\", None)`.\n"
    "- `Cylinder`: The analytic path needs the cylinder axis through the\n"
    "  sphere center. Returns `(\"circle\", Circle3D)`,\n"
    "  `(\"two_circles\", (Circle3D, Circle3D))`, `(\"empty\", None)` or\n"
    "  `(\"not_analytic\", None)` (no closed form; numeric path pending).\n"
    "- `Cone`: The analytic path needs the sphere center on the cone axis.\n"
    "  Returns `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"tangent_circle\", Circle3D)`, `(\"empty\", None)` or\n"
    "  `(\"not_analytic\", None)` (no closed form; numeric path pending).\n"
    "- `Sphere`: Returns `(\"circle\", Circle3D)`,\n"
    "  `(\"tangent_point\", Point3D)`, `(\"empty\", None)` or\n"
    "  `(\"coincident\", None)`.\n"
    "- `Torus`: The analytic path needs the sphere center on the torus axis.\n"
    "  Returns `(\"circle\", Circle3D)`,\n"
    "  `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"tangent_circle\", Circle3D)`, `(\"empty\", None)` or\n"
    "  `(\"not_analytic\", None)`.\n"
    "- `Line3D`: Returns `(\"two_points\", ((t1, Point3D), (t2, Point3D)))`,\n"
    "  `(\"one_point\", (t, Point3D))`, `(\"tangent\", (t, Point3D))`,\n"
    "  `(\"empty\", None)` or `(\"coincident\", None)` (the latter never triggers\n"
    "  for spheres, which contain no line).\n"
    TAVRILON_CURVE_BULLETS
    TAVRILON_CLOSING;

// The shared curve bullets are left out because SurfaceOfTorus ends at Line3D, so a conic operand
// raises the TypeError. As an example of the plane kinds, take a torus with major radius 10 and
// minor radius 5, cut at right angles to its axis. At height 3 the circles have radii 14 and 6, at
// height 5 they merge into one tangent circle of radius 10, and at height 6 the result is empty. A
// line hit nests its surface parameters as a pair, `(u, v)`, as line_torus_hit_fields builds it.
constexpr const char* torus_doc =
    TAVRILON_OPENING("torus")
    "- `Plane`: Returns `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"tangent_circle\", Circle3D)`, `(\"circle\", Circle3D)`,\n"
    "  `(\"empty\", None)` or `(\"not_analytic\", None)`.\n"
    "- `Cylinder`: The analytic path needs coaxial axes. Returns\n"
    "  `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"tangent_circle\", Circle3D)`, `(\"empty\", None)` or\n"
    "  `(\"not_analytic\", None)`.\n"
    "- `Cone`: The analytic path needs coaxial axes. Returns\n"
    "  `(\"rings\", [(Circle3D, tangent), ...])` with up to four rings sorted\n"
    "  along the torus axis, `(\"empty\", None)` or `(\"not_analytic\", None)`.\n"
    "- `Sphere`: The analytic path needs the sphere center on the torus axis.\n"
    "  Returns `(\"circle\", Circle3D)`,\n"
    "  `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"tangent_circle\", Circle3D)`, `(\"empty\", None)` or\n"
    "  `(\"not_analytic\", None)`.\n"
    "- `Torus`: The analytic path needs collinear axes. Returns\n"
    "  `(\"circle\", Circle3D)`, `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"tangent_circle\", Circle3D)`, `(\"empty\", None)`,\n"
    "  `(\"coincident\", None)` or `(\"not_analytic\", None)`.\n"
    "- `Line3D`: Returns `(\"hits\", [(t, Point3D, (u, v), multiplicity)])`\n"
    "  (up to four hits ordered by line parameter) or `(\"empty\", None)`.\n"
    TAVRILON_CLOSING;

#undef TAVRILON_CURVE_BULLETS
#undef TAVRILON_CLOSING
#undef TAVRILON_OPENING

}  // namespace

// Among the five surface classes each unordered pair has exactly one alias, fifteen in all, held
// by one of its two classes. The plane and torus pair, for instance, is `intersect_plane` on Torus
// and has no alias here. `intersect` itself accepts such a pair from either side.
void add_intersect_rows(ClassBuilder<Plane>& b) {
    // Every class in the list needs a solver with this receiver in one order or the other, or the
    // constraint on `ordered` stops the build. The list is shared by Plane, Cylinder, Cone and
    // Sphere, so extending it calls for a solver for all four.
    add_intersect_method<Plane, SurfaceOfQuadric>(b, plane_doc);
    // With two shapes of one class the receiver is passed first, so `a.intersect_plane(b)` solves
    // (a, b) and not (b, a).
    add_alias<"intersect_plane", "other, tol=None", Plane, Plane>(b, "Intersects this plane with another plane.");
    add_alias<"intersect_sphere", "sphere, tol=None", Plane, Sphere>(b, "Intersects this plane with a sphere.");
    add_alias<"intersect_cylinder", "cylinder, tol=None", Plane, Cylinder>(b, "Intersects this plane with a cylinder.");
    add_alias<"intersect_cone", "cone, tol=None", Plane, Cone>(b, "Intersects this plane with a cone (both nappes).");
}

// The pairs with a cone and with a sphere have their aliases on those classes, as
// `intersect_cylinder`, so only the pair of two cylinders is added here.
void add_intersect_rows(ClassBuilder<Cylinder>& b) {
    add_intersect_method<Cylinder, SurfaceOfQuadric>(b, cylinder_doc);
    add_alias<"intersect_cylinder", "other, tol=None", Cylinder, Cylinder>(
        b, "Intersects this cylinder with another cylinder.");
}

void add_intersect_rows(ClassBuilder<Cone>& b) {
    add_intersect_method<Cone, SurfaceOfQuadric>(b, cone_doc);
    add_alias<"intersect_cone", "other, tol=None", Cone, Cone>(b, "Intersects this cone with another cone.");
    // `ordered` swaps the operands when the solver exists only as (Cylinder, Cone), so this
    // returns the same tuple as `cylinder.intersect(cone)`.
    add_alias<"intersect_cylinder", "cylinder, tol=None", Cone, Cylinder>(b, "Intersects this cone with a cylinder.");
}

// Aliases bind their operand class at compile time and skip the class-by-class search of
// `intersect`, so each one names a single pair.
void add_intersect_rows(ClassBuilder<Sphere>& b) {
    add_intersect_method<Sphere, SurfaceOfQuadric>(b, sphere_doc);
    add_alias<"intersect_sphere", "other, tol=None", Sphere, Sphere>(b, "Intersects this sphere with another sphere.");
    add_alias<"intersect_cone", "cone, tol=None", Sphere, Cone>(b, "Intersects this sphere with a cone.");
    add_alias<"intersect_cylinder", "cylinder, tol=None", Sphere, Cylinder>(b,
                                                                            "Intersects this sphere with a cylinder.");
}

void add_intersect_rows(ClassBuilder<Torus>& b) {
    // The shorter list also shapes the error text: accepted_list puts " or " before the last name,
    // so the message ends its list with the torus and line classes.
    add_intersect_method<Torus, SurfaceOfTorus>(b, torus_doc);
    add_alias<"intersect_plane", "plane, tol=None", Torus, Plane>(b, "Intersects this torus with a plane.");
    add_alias<"intersect_sphere", "sphere, tol=None", Torus, Sphere>(b, "Intersects this torus with a sphere.");
    add_alias<"intersect_cylinder", "cylinder, tol=None", Torus, Cylinder>(b, "Intersects this torus with a cylinder.");
    add_alias<"intersect_cone", "cone, tol=None", Torus, Cone>(b, "Intersects this torus with a cone (both nappes).");
    // Two tori share one solver order, so here the receiver is again the first operand.
    add_alias<"intersect_torus", "other, tol=None", Torus, Torus>(b, "Intersects this torus with another torus.");
}

}  // namespace tavrilon::py
