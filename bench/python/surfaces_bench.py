"""Per-call cost of surface queries from Python, beside the cheapest call.

Run against the installed tavrilon, or a built tree:

    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRILON_BUILD_BENCH=ON
    cmake --build build/bench
    PYTHONPATH=build/bench/python python3 bench/python/surfaces_bench.py
"""
import timeit

from tavrilon import Point3D, Tolerance, Vector3D
from tavrilon.surfaces import Cone, Sphere, Torus

p = Point3D(1.5, -2.0, 0.7)
tol = Tolerance()
torus = Torus(Point3D(0.1, 0.2, 0.3), Vector3D(0.3, -0.4, 0.8), 3.0, 1.0)
cone = Cone(Point3D(0.1, 0.2, 0.3), Vector3D(0.3, -0.4, 0.8), 0.5, 1.0)
sphere = Sphere(Point3D(0.1, 0.2, 0.3), 2.0)
torus_project = torus.project_point
cone_project = cone.project_point
sphere_eval = sphere.eval_point
uvs = [(0.01 * i, 0.4) for i in range(1000)]
points = [p] * 1000
sphere_eval_points = sphere.eval_points
torus_project_points = torus.project_points

# (name, statement, calls per statement); every statement calls a local name.
cases = [
    ("Torus.project_point(p)", "torus_project(p)", 1),
    ("Torus.project_point(p, tol)", "torus_project(p, tol)", 1),
    ("Cone.project_point(p)", "cone_project(p)", 1),
    ("Sphere.eval_point(u, v)", "sphere_eval(0.3, 0.4)", 1),
    ("Sphere.eval_points(1000 uvs), per pair", "sphere_eval_points(uvs)", 1000),
    ("Torus.project_points(1000 points), per point", "torus_project_points(points)", 1000),
]
env = dict(globals())
N = 200_000
empty = min(timeit.repeat("pass", number=N, repeat=7, globals=env)) / N
for name, stmt, per in cases:
    n = max(N // per, 50)
    t = (min(timeit.repeat(stmt, number=n, repeat=7, globals=env)) / n - empty) / per
    print(f"{name:46s} {t * 1e9:7.1f} ns")
