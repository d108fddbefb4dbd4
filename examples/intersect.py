"""Closed-form intersection: `intersect` answers with a (kind, payload) tuple
whose kind names what was found; `match` takes it apart, and type checkers know
the payload of each kind.

Run with: python examples/intersect.py
"""
import math

from tavrilon import Frame3D, Point2D, Point3D, Transform, Vector2D, Vector3D
from tavrilon.curves import Circle2D, Circle3D, Line2D, Line3D
from tavrilon.surfaces import Cone, Cylinder, Plane, Sphere, Torus

world = Frame3D.world()


def line_and_sphere(line: Line3D, sphere: Sphere) -> None:
    match line.intersect(sphere):
        case ("two_points", ((t1, p1), (t2, p2))):
            print(f"the line crosses the sphere at t = {t1:.6f} {p1} and t = {t2:.6f} {p2}")
        case ("tangent", (t, p)):
            print(f"the line touches the sphere at t = {t:.6f} {p}")
        case (kind, _):
            print("line and sphere:", kind)


sphere = Sphere(Point3D(0, 0, 0), 2.0)
line_and_sphere(Line3D(Point3D(-5, 1, 0), Vector3D(1, 0, 0)), sphere)
line_and_sphere(Line3D(Point3D(-5, 2, 0), Vector3D(1, 0, 0)), sphere)
line_and_sphere(Line3D(Point3D(-5, 3, 0), Vector3D(1, 0, 0)), sphere)
# Either shape may receive the call: the tuple is the same, t stays the line's parameter.
line = Line3D(Point3D(-5, 1, 0), Vector3D(1, 0, 0))
assert sphere.intersect(line) == line.intersect(sphere)

# Plane sections of quadrics are conics and lines.
match Plane(Point3D(0, 0, 0), Vector3D(0, 1, 1)).intersect(Cylinder.from_frame(world, 1.0)):
    case ("ellipse", ellipse):
        print(f"a plane at 45 degrees cuts a unit cylinder in an ellipse of radii {ellipse.major_radius():.6f}",
              f"and {ellipse.minor_radius():.6f}")
    case (section, _):
        print("plane and cylinder:", section)
cone = Cone.from_frame(world, math.pi / 6, 1.0)
print("a plane through the axis of a cone:", Plane(Point3D(0, 0, 0), Vector3D(1, 0, 0)).intersect(cone)[0])
torus = Torus.from_frame(world, 3.0, 1.0)
match torus.intersect(Plane(Point3D(0, 0, 0), Vector3D(0, 0, 1))):
    case ("two_circles", (inner, outer)):
        print(f"a torus and its middle plane: circles of radii {inner.radius()} and {outer.radius()}")
    case (cut, _):
        print("torus and plane:", cut)

# Curves with curves; kinds that carry no data have the payload None.
circle = Circle3D.from_frame(world, 2.0)
print("a circle and the same circle one higher:", circle.intersect(
    circle.transformed(Transform.translation(Vector3D(0, 0, 1)))))
a, b = Circle2D(Point2D(0, 0), 1.0), Circle2D(Point2D(1, 0), 1.0)
match a.intersect(b):
    case ("points", (p, q)):
        print("two unit circles one apart meet at", p, "and", q)
    case (meeting, _):
        print("circles:", meeting)
print("a 2D line and a circle:", Line2D(Point2D(-2, 0.5), Vector2D(1, 0)).intersect(a))
