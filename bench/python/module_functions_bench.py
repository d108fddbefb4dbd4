"""Per-call cost of the numeric module functions from Python: curve-curve
crossings and extrema, curve-surface hits and surface-surface marching on
fixed B-spline geometry, result building included.

Run against the installed tavrilon, or a built tree:

    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRILON_BUILD_BENCH=ON
    cmake --build build/bench
    PYTHONPATH=build/bench/python python3 bench/python/module_functions_bench.py
"""
import math
import timeit

import tavrilon
from tavrilon import Point3D, Vector3D
from tavrilon.curves import BSplineCurve3D, Circle3D, Line3D
from tavrilon.surfaces import BSplineSurface, Plane, Sphere


def clamped(n, degree):
    spans = n - degree
    return [i / spans for i in range(spans + 1)], [degree + 1] + [1] * (spans - 1) + [degree + 1]


def rational_cubic(poles, weights):
    knots, mults = clamped(len(poles), 3)
    return BSplineCurve3D.new_rational(3, poles, weights, knots, mults, False)


def rational_sheet(rows, weights):
    k, m = clamped(len(rows), 3)
    return BSplineSurface.new_rational(3, 3, rows, weights, k, m, k, m, False, False)


def in_plane(s, t):
    return Point3D(s * 0.8 - t * 0.6, s * 0.36 + t * 0.48, s * 0.48 + t * 0.64)


# Two planar rational cubics of 15 and 8 poles crossing five times.
ts = [0.0, 1.5, 1.5, 1.5, -1.5, -1.5, -1.5, 1.5, 1.5, 1.5, -1.5, -1.5, -1.5, 1.5, 1.5]
weaving = rational_cubic([in_plane(10.0 * i / 14.0, ts[i]) for i in range(15)],
                         [1.0 + 0.25 * math.sin(1.3 * i) for i in range(15)])
arc = rational_cubic([in_plane(10.0 * k / 7.0, 0.3 * math.sin(0.7 * k)) for k in range(8)],
                     [1.0 + 0.2 * math.cos(0.9 * k) for k in range(8)])
# Two 12 x 12 bicubic rational sheets and a 10-pole curve weaving through the first.
sheet = rational_sheet(
    [[Point3D(i, j, 1.4 * math.sin(0.7 * i) * math.cos(0.55 * j) + 0.08 * (i - j)) for j in range(12)]
     for i in range(12)],
    [[1.0 + 0.2 * math.sin(1.3 * i) * math.cos(0.9 * j) for j in range(12)] for i in range(12)])
second_sheet = rational_sheet(
    [[Point3D(i + 0.3 * math.sin(0.5 * j), j, 0.9 * math.cos(0.45 * i + 0.35 * j) - 0.1 + 0.05 * i)
      for j in range(12)] for i in range(12)],
    [[1.0 + 0.15 * math.cos(1.1 * i - 0.6 * j) for j in range(12)] for i in range(12)])
zs = [2.5, 2.5, -2.5, -2.5, 2.5, 2.5, -2.5, -2.5, 2.5, 2.5]
weave = rational_cubic([Point3D(0.5 + 10.0 * k / 9.0, 1.0 + 9.0 * k / 9.0, zs[k]) for k in range(10)],
                       [1.0 + 0.2 * math.sin(1.1 * k) for k in range(10)])
# A cubic of 8 poles through a sphere (two hits).
cubic = BSplineCurve3D(3, [Point3D(-2 + 4 * i / 7, 0.5 * math.sin(i), 0.3 * math.cos(i)) for i in range(8)],
                       *clamped(8, 3), False)
small_sphere = Sphere(Point3D(0.1, 0.0, 0.0), 1.2)
# A cubic wave of 100,000 poles across a straight cubic of as many: 28,648 crossings.
WAVE = 100000
wave = BSplineCurve3D(3, [Point3D(i, math.sin(0.9 * i), 0.0) for i in range(WAVE)], *clamped(WAVE, 3), False)
straight = BSplineCurve3D(3, [Point3D(i, 1e-3 * i / WAVE, 0.0) for i in range(WAVE)], *clamped(WAVE, 3), False)
circle = Circle3D(Point3D(5.0, 1.0, 2.0), Vector3D(0.2, -0.3, 1.0), 3.0)
line = Line3D(Point3D(-3.0, 0.3, 0.2), Vector3D(1.0, 0.05, 0.02))
plane = Plane(Point3D(0.0, 0.0, 0.0), Vector3D(0.0, 0.0, 1.0))
sphere = Sphere(Point3D(0.0, 0.0, 0.0), 1.0)

intersect_curve_curve = tavrilon.intersect_curve_curve
curve_curve_extrema = tavrilon.curve_curve_extrema
intersect_curve_surface = tavrilon.intersect_curve_surface
intersect_marching = tavrilon.intersect_marching

assert len(intersect_curve_curve(weaving, arc)) == 5
assert len(intersect_curve_surface(weave, sheet)) == 4
assert len(intersect_marching(plane, sphere)) == 1
assert intersect_marching(sheet, second_sheet)

# (name, statement, calls per timing); every statement calls a local name.
cases = [
    ("intersect_curve_curve, 15 x 8 poles, 5 crossings", "intersect_curve_curve(weaving, arc)", 2000),
    ("curve_curve_extrema, spline and circle", "curve_curve_extrema(weaving, circle)", 500),
    ("intersect_curve_surface, 10 poles x 12x12 sheet", "intersect_curve_surface(weave, sheet)", 500),
    ("intersect_curve_surface, line x sphere", "intersect_curve_surface(line, sphere)", 2000),
    ("intersect_curve_surface, cubic x sphere", "intersect_curve_surface(cubic, small_sphere)", 5000),
    ("intersect_curve_curve, 100,000-pole wave (crossings)", "intersect_curve_curve(wave, straight)", 3),
    ("intersect_marching, plane x sphere", "intersect_marching(plane, sphere)", 20),
    ("intersect_marching, 12x12 x 12x12 sheets", "intersect_marching(sheet, second_sheet)", 10),
]
env = dict(globals())
for name, stmt, n in cases:
    t = min(timeit.repeat(stmt, number=n, repeat=5, globals=env)) / n
    print(f"{name:52s} {t * 1e6:10.1f} us")
