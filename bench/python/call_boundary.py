"""Cost of the call boundary, beside a hand-written function doing the least work.

Build the yardstick module, then run (the installed tavrilon is used):

    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRILON_BUILD_BENCH=ON
    cmake --build build/bench
    PYTHONPATH=build/bench/bench python3 bench/python/call_boundary.py
"""
import timeit

import _boundary_baseline as baseline
import tavrilon
from tavrilon import Axis3D, Point3D, Tolerance, Transform, Vector3D

p = Point3D(1.0, 2.0, 3.0)
q = Point3D(1.0, 2.0, 3.0 + 1e-9)
tol = Tolerance()
move = Transform.rotation(Axis3D(Point3D(0, 0, 0), Vector3D(0, 0, 1)), 0.3)
copy_point = baseline.copy_point
apply_point = move.apply_point
coincides = p.coincides
RawPoint = baseline.RawPoint

# (name, statement, yardstick); every statement calls a local name with locals.
cases = [
    ("baseline copy_point(p)", "copy_point(p)", None),
    ("Transform.apply_point(p)", "apply_point(p)", "baseline copy_point(p)"),
    ("Point3D.coincides(q, tol=tol)", "coincides(q, tol=tol)", "baseline copy_point(p)"),
    ("baseline RawPoint(x, y, z)", "RawPoint(1.0, 2.0, 3.0)", None),
    ("Point3D(x, y, z)", "Point3D(1.0, 2.0, 3.0)", "baseline RawPoint(x, y, z)"),
]
env = dict(globals())
N = 500_000
empty = min(timeit.repeat("pass", number=N, repeat=9, globals=env)) / N
results = {}
for name, stmt, _ in cases:
    results[name] = (min(timeit.repeat(stmt, number=N, repeat=9, globals=env)) / N - empty) * 1e9
for name, _, yardstick in cases:
    ratio = f"  ({results[name] / results[yardstick]:4.2f}x {yardstick})" if yardstick else ""
    print(f"{name:32s} {results[name]:6.1f} ns{ratio}")
