"""Per-call cost of BSplineCurve3D queries from Python.

The curve is the one of bench/cpp/bspline_bench.cpp in shape: a clamped rational
cubic with 20 poles over 17 unit spans (its poles and weights come from Python's
own generator, so the figures compare in kind, not bit for bit). Build the
benchmark tree, then run:

    cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRILON_BUILD_BENCH=ON
    cmake --build build-rel
    PYTHONPATH=build-rel/python python3 bench/python/bspline_bench.py
    build-rel/bench/tavrilon_bench --benchmark_filter=BSpline

The difference between each line and its C++ counterpart is the cost of the call
boundary and of building the result objects.
"""
import random
import timeit

from tavrilon import Point3D
from tavrilon.curves import BSplineCurve3D

rng = random.Random(12345)
poles = [Point3D(i + rng.uniform(-3.0, 3.0), rng.uniform(-10.0, 10.0), rng.uniform(-10.0, 10.0)) for i in range(20)]
weights = [rng.uniform(0.5, 2.0) for _ in range(20)]
knots = [float(i) for i in range(18)]
mults = [4] + [1] * 16 + [4]
curve = BSplineCurve3D.new_rational(3, poles, weights, knots, mults, False)

us = [rng.uniform(0.0, 17.0) for _ in range(1024)]
points = [Point3D(rng.uniform(-2.0, 22.0), rng.uniform(-12.0, 12.0), rng.uniform(-12.0, 12.0)) for _ in range(256)]
curve.project_point(points[0])  # builds the span tree once

eval_point = curve.eval_point
eval_derivative = curve.eval_derivative
project_point = curve.project_point
extrema = curve.extrema
length = curve.length


def cycle(items):
    while True:
        yield from items


next_u = cycle(us).__next__
next_point = cycle(points).__next__

# (name, statement, calls per timing, C++ benchmark to compare with)
cases = [
    ("eval_point(u)", "eval_point(next_u())", 200_000, "BM_BSplineEvalPoint"),
    ("eval_derivative(u, 2)", "eval_derivative(next_u(), 2)", 200_000, "BM_BSplineEvalSecondDerivatives"),
    ("project_point(p), warm span tree", "project_point(next_point())", 5_000, "BM_BSplineProjectPointWarm"),
    ("extrema(p), warm span tree", "extrema(next_point())", 2_000, "BM_BSplineExtremaWarm"),
    ("length(1e-6)", "length(1e-6)", 500, "BM_BSplineLength/6"),
    ("length(1e-9)", "length(1e-9)", 500, "BM_BSplineLength/9"),
]
# The cost of fetching the next argument, taken off every figure.
overheads = {"next_u()": "next_u()", "next_point()": "next_point()"}

env = dict(globals())


def per_call(stmt, number):
    return min(timeit.repeat(stmt, number=number, repeat=7, globals=env)) / number


empty = per_call("pass", 200_000)
fetch = {key: per_call(stmt, 200_000) - empty for key, stmt in overheads.items()}
for name, stmt, number, cpp in cases:
    cost = per_call(stmt, number) - empty
    cost -= sum(f for key, f in fetch.items() if key in stmt)
    text = f"{cost * 1e9:8.1f} ns" if cost < 1e-6 else f"{cost * 1e6:8.2f} us"
    print(f"{name:36s} {text}   (C++: {cpp})")
