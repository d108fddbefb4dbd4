"""Per-call cost of BSplineCurve3D editing from Python.

The curve is the one of bench/cpp/editing_bench.cpp in shape: a clamped rational
cubic with 20 poles over 17 unit spans. Build the benchmark tree, then run:

    cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRILON_BUILD_BENCH=ON
    cmake --build build-rel
    PYTHONPATH=build-rel/python python3 bench/python/editing_bench.py
    build-rel/bench/tavrilon_bench --benchmark_filter=Editing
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
inserted = curve.insert_knot(8.5, 1)

# (name, statement, calls per timing, C++ benchmark to compare with)
cases = [
    ("insert_knot(8.5, 1)", "curve.insert_knot(8.5, 1)", 100_000, "BM_EditingInsertKnot"),
    ("split_at(8.5)", "curve.split_at(8.5)", 100_000, "BM_EditingSplitAt"),
    ("elevate_degree(2)", "curve.elevate_degree(2)", 20_000, "BM_EditingElevate3To5"),
    ("remove_knot(8.5, 1, 1e-9)", "inserted.remove_knot(8.5, 1, 1e-9)", 50_000, "BM_EditingRemoveKnot"),
]

env = dict(globals())
for name, statement, number, cpp in cases:
    best = min(timeit.repeat(statement, globals=env, number=number, repeat=5)) / number
    print(f"{name:32s} {best * 1e6:8.3f} us   (C++: {cpp})")
