"""Per-call cost of exact conversions and boxes from Python.

Build the benchmark tree, then run:

    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRILON_BUILD_BENCH=ON
    cmake --build build/bench
    PYTHONPATH=build/bench/python python3 bench/python/conversion_bench.py

Compare with bench/cpp/conversion_bench.cpp: the difference is the cost of the
call boundary and of building the result objects.
"""
import random
import timeit

from tavrilon import Point3D, Vector3D
from tavrilon.curves import BSplineCurve3D, Circle3D, TrimmedCurve3D
from tavrilon.surfaces import Sphere, Torus

circle = Circle3D(Point3D(1, 2, 3), Vector3D(0.3, 0.4, 0.5), 5.0)
arc = TrimmedCurve3D(circle, 0.3, 4.0)
rng = random.Random(12345)
poles = [Point3D(i + rng.uniform(-3, 3), rng.uniform(-10, 10), rng.uniform(-10, 10)) for i in range(20)]
weights = [rng.uniform(0.5, 2.0) for _ in range(20)]
cubic = BSplineCurve3D.new_rational(3, poles, weights, list(range(18)), [4] + [1] * 16 + [4], False)
piece = TrimmedCurve3D(cubic, 2.3, 14.6)
torus = Torus(Point3D(1, 2, 3), Vector3D(0.3, 0.4, 0.5), 5.0, 1.5)
sphere = Sphere(Point3D(1, 2, 3), 1.5)
torus_surface = torus.to_bspline()

CASES = {
    "Circle3D.to_bspline": circle.to_bspline,
    "TrimmedCurve3D(circle).to_bspline": arc.to_bspline,
    "Circle3D.bounding_box": circle.bounding_box,
    "TrimmedCurve3D(circle).bounding_box": arc.bounding_box,
    "BSplineCurve3D.bounding_box (20-pole rational cubic)": cubic.bounding_box,
    "TrimmedCurve3D(cubic).bounding_box": piece.bounding_box,
    "Torus.to_bspline (R = 5, r = 1.5)": torus.to_bspline,
    "Sphere.to_bspline": sphere.to_bspline,
    "Torus.to_bspline_patch (quarter turn x half tube)": lambda: torus.to_bspline_patch((0.0, 1.5), (0.0, 3.0)),
    "BSplineSurface.bounding_box (whole torus)": torus_surface.bounding_box,
}

if __name__ == "__main__":
    for name, call in CASES.items():
        n = 20000
        best = min(timeit.repeat(call, number=n, repeat=5)) / n
        print(f"{name:55s} {best * 1e9:8.0f} ns")
