"""Per-call cost of discretize from Python.

The B-spline is the curve of bench/python/bspline_bench.py in shape: a clamped
rational cubic with 20 poles over 17 unit spans (poles and weights from
Python's own generator, so the figures compare in kind with
bench/cpp/discretization_bench.cpp, not bit for bit). Build the benchmark
tree, then run:

    cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRILON_BUILD_BENCH=ON
    cmake --build build-rel
    PYTHONPATH=build-rel/python python3 bench/python/discretization_bench.py
    build-rel/bench/tavrilon_bench --benchmark_filter=Discretize

The figures include building the Discretization3D result; reading its lists
(`points`, `parameters`, ...) converts them into Python objects and is timed
separately.
"""
import random
import timeit

from tavrilon import Point3D, Vector3D
from tavrilon.curves import BSplineCurve3D, Circle3D

rng = random.Random(12345)
poles = [Point3D(i + rng.uniform(-3.0, 3.0), rng.uniform(-10.0, 10.0), rng.uniform(-10.0, 10.0)) for i in range(20)]
weights = [rng.uniform(0.5, 2.0) for _ in range(20)]
knots = [float(i) for i in range(18)]
mults = [4] + [1] * 16 + [4]
curve = BSplineCurve3D.new_rational(3, poles, weights, knots, mults, False)
circle = Circle3D(Point3D(1.0, 2.0, 3.0), Vector3D(0.0, 0.0, 1.0), 10.0)

env = dict(globals())

# (name, statement, calls per timing, C++ benchmark to compare with)
cases = [
    ("B-spline, chord 1e-3, angle 0.1", "curve.discretize(1e-3, 0.1)", 200, "BM_DiscretizeRationalCubic"),
    ("B-spline, chord 1e-3", "curve.discretize(1e-3)", 200, "BM_DiscretizeRationalCubicChordOnly"),
    ("circle r=10, chord 1e-4", "circle.discretize(1e-4)", 2_000, "BM_DiscretizeCircle"),
    ("circle r=10, chord 1e-4, read points", "circle.discretize(1e-4).points", 500, "-"),
]


def per_call(stmt, number):
    return min(timeit.repeat(stmt, number=number, repeat=7, globals=env)) / number


for name, stmt, number, cpp in cases:
    count = len(eval(stmt.replace(".points", "") + ".points", env))
    cost = per_call(stmt, number)
    print(f"{name:40s} {cost * 1e6:9.2f} us  {count:6d} points   (C++: {cpp})")
