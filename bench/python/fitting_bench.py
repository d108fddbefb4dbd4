"""Per-call cost of fitting B-spline curves from Python.

The samples are those of bench/cpp/fitting_bench.cpp: a smooth closed-form space
curve, degree 3, centripetal parameters. Build the benchmark tree, then run:

    cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRILON_BUILD_BENCH=ON
    cmake --build build-rel
    PYTHONPATH=build-rel/python python3 bench/python/fitting_bench.py
    build-rel/bench/tavrilon_bench --benchmark_filter=Fit

The difference between each line and its C++ counterpart is the cost of
converting the points and wrapping the result.
"""
import math
import timeit

from tavrilon import Point3D
from tavrilon.curves import BSplineCurve3D


def samples(count):
    pts = []
    for i in range(count):
        t = i / (count - 1)
        pts.append(Point3D(math.cos(6 * t) * (1 + 0.3 * t), math.sin(6 * t), 2 * t + 0.2 * math.sin(17 * t)))
    return pts


p100, p200, p1000 = samples(100), samples(200), samples(1000)
interpolate = BSplineCurve3D.interpolate
approximate = BSplineCurve3D.approximate
approximate_within = BSplineCurve3D.approximate_within

# (name, statement, calls per timing, C++ benchmark to compare with)
cases = [
    ("interpolate 100 points", "interpolate(p100, 3)", 2_000, "BM_FitInterpolate/100"),
    ("interpolate 1000 points", "interpolate(p1000, 3)", 200, "BM_FitInterpolate/1000"),
    ("approximate 200 points, 20 poles", "approximate(p200, 3, 20)", 2_000, "BM_FitApproximate/200/20"),
    ("fewest poles within 1e-3, 100 points", "approximate_within(p100, 3, 1e-3)", 200,
     "BM_FitApproximateWithin/100"),
    ("fewest poles within 1e-3, 1000 points", "approximate_within(p1000, 3, 1e-3)", 20,
     "BM_FitApproximateWithin/1000"),
]

env = dict(globals())


def per_call(stmt, number):
    return min(timeit.repeat(stmt, number=number, repeat=7, globals=env)) / number


for name, stmt, number, cpp in cases:
    cost = per_call(stmt, number)
    print(f"{name:40s} {cost * 1e6:9.2f} us   (C++: {cpp})")
print("pole counts within 1e-3:", len(approximate_within(p100, 3, 1e-3).poles()),
      len(approximate_within(p1000, 3, 1e-3).poles()))
