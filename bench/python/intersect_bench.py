"""Per-call cost of closed-form intersections from Python: the solver plus
the building of the `(kind, payload)` tuple.

Run against the installed tavrilon, or a built tree:

    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRILON_BUILD_BENCH=ON
    cmake --build build/bench
    PYTHONPATH=build/bench/python python3 bench/python/intersect_bench.py
"""
import math
import timeit

from tavrilon import Point3D, Tolerance, Vector3D
from tavrilon.curves import Circle3D, Ellipse3D, Line3D
from tavrilon.surfaces import Cylinder, Plane, Torus

tol = Tolerance()
# an oblique plane through a cylinder: one ellipse
plane = Plane(Point3D(0.1, 0.2, 0.3), Vector3D(0.2, 0.3, 1.0))
cylinder = Cylinder(Point3D(0.0, 0.0, 0.0), Vector3D(0.0, 0.0, 1.0), 1.5)
# a line through the hole of a torus: four points
torus = Torus(Point3D(0.0, 0.0, 0.0), Vector3D(0.0, 0.0, 1.0), 3.0, 1.0)
line = Line3D(Point3D(-6.0, 0.1, 0.2), Vector3D(1.0, 0.05, 0.02))
# a circle across an ellipse in its plane: four points
circle = Circle3D(Point3D(0.0, 0.0, 0.0), Vector3D(0.0, 0.0, 1.0), 1.5)
ellipse = Ellipse3D(Point3D(0.0, 0.0, 0.0), Vector3D(0.0, 0.0, 1.0), Vector3D(math.cos(0.3), math.sin(0.3), 0.0), 2.0, 1.0)

assert plane.intersect(cylinder)[0] == "ellipse"
assert len(line.intersect(torus)[1]) == 4
assert len(circle.intersect(ellipse)[1]) == 4

plane_intersect = plane.intersect
line_intersect = line.intersect
circle_intersect = circle.intersect

# (name, statement); every statement calls a local name.
cases = [
    ("Plane.intersect(Cylinder), ellipse", "plane_intersect(cylinder)"),
    ("Plane.intersect(Cylinder, tol), ellipse", "plane_intersect(cylinder, tol)"),
    ("Line3D.intersect(Torus), four points", "line_intersect(torus)"),
    ("Circle3D.intersect(Ellipse3D), four points", "circle_intersect(ellipse)"),
]
env = dict(globals())
N = 100_000
empty = min(timeit.repeat("pass", number=N, repeat=7, globals=env)) / N
for name, stmt in cases:
    t = min(timeit.repeat(stmt, number=N, repeat=7, globals=env)) / N - empty
    print(f"{name:46s} {t * 1e9:7.1f} ns")
