"""Per-call cost of BSplineSurface editing and fitting from Python.

The surface is the one of bench/cpp/bspline_surface_editing_bench.cpp in
shape: a clamped bicubic rational sheet of 12 x 12 poles over 9 x 9 unit
spans. Build the benchmark tree, then run:

    cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRILON_BUILD_BENCH=ON
    cmake --build build-rel
    PYTHONPATH=build-rel/python python3 bench/python/bspline_surface_editing_bench.py
    build-rel/bench/tavrilon_bench --benchmark_filter=Surface(Editing|Fitting)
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
knots = [float(i) for i in range(N - 2)]
mults = [4] + [1] * (N - 4) + [4]
sheet = BSplineSurface.new_rational(3, 3, poles, weights, knots, mults, knots, mults, False, False)
grid = [[sheet.eval_point(9.0 * i / 49, 9.0 * j / 49) for j in range(50)] for i in range(50)]

# (name, statement, calls per timing, C++ benchmark to compare with)
cases = [
    ("insert_u_knot(4.5, 1)", "sheet.insert_u_knot(4.5, 1)", 20_000, "BM_SurfaceEditingInsertUKnot"),
    ("insert_v_knot(4.5, 1)", "sheet.insert_v_knot(4.5, 1)", 20_000, "BM_SurfaceEditingInsertVKnot"),
    ("elevate_v_degree(2)", "sheet.elevate_v_degree(2)", 5_000, "BM_SurfaceEditingElevateV3To5"),
    ("split_u_at(4.5)", "sheet.split_u_at(4.5)", 10_000, "BM_SurfaceEditingSplitU"),
    ("to_bezier_patches()", "sheet.to_bezier_patches()", 500, "BM_SurfaceEditingBezierPatches"),
    ("approximate(50x50, 12x12 poles)", "BSplineSurface.approximate(grid, 3, 3, 12, 12)", 100,
     "BM_SurfaceFittingApproximate50x50"),
]

env = dict(globals())
for name, statement, number, cpp in cases:
    best = min(timeit.repeat(statement, globals=env, number=number, repeat=5)) / number
    print(f"{name:34s} {best * 1e6:10.3f} us   (C++: {cpp})")
