"""Per-call cost of BSplineSurface queries from Python.

The surface is the one of bench/cpp/bspline_surface_bench.cpp in shape: a
clamped bicubic rational sheet of 12 x 12 poles over 9 x 9 unit spans, a
gently waving height field (its poles and weights come from Python's own
generator, so the figures compare in kind, not bit for bit). Build the
benchmark tree, then run:

    cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRILON_BUILD_BENCH=ON
    cmake --build build-rel
    PYTHONPATH=build-rel/python python3 bench/python/bspline_surface_bench.py
    build-rel/bench/tavrilon_bench --benchmark_filter=BSplineSurface

The difference between each line and its C++ counterpart is the cost of the call
boundary and of building the result objects.
"""
import random
import timeit

from tavrilon import Point3D
from tavrilon.surfaces import BSplineSurface

N = 12
rng = random.Random(4242)
poles = [[Point3D(a + rng.uniform(-0.3, 0.3), b + rng.uniform(-0.3, 0.3), rng.uniform(-1.0, 1.0)) for b in range(N)]
         for a in range(N)]
weights = [[rng.uniform(0.5, 2.0) for _ in range(N)] for _ in range(N)]
spans = N - 3
knots = [float(i) for i in range(spans + 1)]
mults = [4] + [1] * (spans - 1) + [4]
surface = BSplineSurface.new_rational(3, 3, poles, weights, knots, mults, knots, mults, False, False)

uvs = [(rng.uniform(0.0, spans), rng.uniform(0.0, spans)) for _ in range(1024)]
points = [Point3D(rng.uniform(-1.0, N), rng.uniform(-1.0, N), rng.uniform(-3.0, 3.0)) for _ in range(256)]
surface.project_point(points[0])  # builds the patch tree once

eval_point = surface.eval_point
eval_derivative = surface.eval_derivative
project_point = surface.project_point
eval_points = surface.eval_points
project_points = surface.project_points


def cycle(items):
    while True:
        yield from items


next_uv = cycle(uvs).__next__
next_point = cycle(points).__next__


def point_and_first_derivatives():
    u, v = next_uv()
    return eval_point(u, v), eval_derivative(u, v, 1, 0), eval_derivative(u, v, 0, 1)


# (name, statement, calls per timing, items per call, C++ benchmark to compare with)
cases = [
    ("eval_point(u, v)", "eval_point(*next_uv())", 200_000, 1, "BM_BSplineSurfacePoint/12"),
    ("eval_derivative(u, v, 1, 0)", "eval_derivative(*next_uv(), 1, 0)", 200_000, 1,
     "BM_BSplineSurfaceFirstDerivatives/12"),
    ("point and both first derivatives", "point_and_first_derivatives()", 100_000, 1,
     "BM_BSplineSurfaceFirstDerivatives/12"),
    ("eval_points(1024 pairs), per pair", "eval_points(uvs)", 200, 1024, "BM_BSplineSurfacePoint/12"),
    ("project_point(p), warm patch tree", "project_point(next_point())", 2_000, 1,
     "BM_BSplineSurfaceProjectPoint/12"),
    ("project_points(256 points), per point", "project_points(points)", 10, 256,
     "BM_BSplineSurfaceProjectPoint/12"),
]
# The cost of fetching the next argument, taken off every figure.
overheads = {"next_uv()": "next_uv()", "next_point()": "next_point()"}

env = dict(globals())


def per_call(stmt, number):
    return min(timeit.repeat(stmt, number=number, repeat=7, globals=env)) / number


empty = per_call("pass", 200_000)
fetch = {key: per_call(stmt, 200_000) - empty for key, stmt in overheads.items()}
fetch["point_and_first_derivatives()"] = fetch["next_uv()"]
for name, stmt, number, items, cpp in cases:
    cost = per_call(stmt, number) - empty
    cost -= sum(f for key, f in fetch.items() if key in stmt)
    cost /= items
    text = f"{cost * 1e9:8.1f} ns" if cost < 1e-6 else f"{cost * 1e6:8.2f} us"
    print(f"{name:40s} {text}   (C++: {cpp})")
