"""Per-call cost of curve queries from Python.

Build the benchmark tree (which also builds the yardstick module of
call_boundary.py), then run:

    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRILON_BUILD_BENCH=ON
    cmake --build build/bench
    PYTHONPATH=build/bench/python:build/bench/bench python3 bench/python/curves_bench.py

Compare each figure with the same query in bench/cpp/curves_bench.cpp: the
difference is the cost of the call boundary.
"""
import timeit

from tavrilon import Point3D, Tolerance, Vector3D
from tavrilon.curves import Circle3D, Ellipse3D

circle = Circle3D(Point3D(1, 2, 3), Vector3D(0.3, 0.4, 0.5), 2.5)
p = Point3D(3.0, -1.0, 2.0)
tol = Tolerance()
ellipse = Ellipse3D(Point3D(1, 2, 3), Vector3D(0.3, 0.4, 0.5), Vector3D(1, 0, 0), 3.0, 1.25)
inner = Point3D(1.5, 2.2, 3.1)
circle_eval = circle.eval_point
ellipse_project = ellipse.project_point
ellipse_extrema = ellipse.extrema
circle_project = circle.project_point
try:
    from _boundary_baseline import copy_point
except ImportError:  # the yardstick module is built only in the benchmark tree
    copy_point = None

cases = [
    ("baseline copy_point(p)", "copy_point(p)"),
    ("Circle3D.eval_point(u)", "circle_eval(0.7)"),
    ("Circle3D.project_point(p)", "circle_project(p)"),
    ("Circle3D.project_point(p, tol)", "circle_project(p, tol)"),
    ("Ellipse3D.project_point(p)", "ellipse_project(p)"),
    ("Ellipse3D.extrema(p), 4 entries", "ellipse_extrema(inner)"),
]
env = dict(globals())
N = 300_000
empty = min(timeit.repeat("pass", number=N, repeat=7, globals=env)) / N
for name, stmt in cases:
    if copy_point is None and "copy_point" in stmt:
        continue
    per_call = (min(timeit.repeat(stmt, number=N, repeat=7, globals=env)) / N - empty) * 1e9
    print(f"{name:36s} {per_call:7.1f} ns")
