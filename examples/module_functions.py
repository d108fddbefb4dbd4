"""The numeric module functions, for any curves and surfaces, B-splines
included: curve-surface and curve-curve intersection, closest points between
curves, a curve's image in a surface's (u, v) space, and surface-surface
intersection by marching.

Run with: python examples/module_functions.py [--plot marching.png]
"""
import argparse
import importlib.util

import tavrilon
from tavrilon import Frame3D, Point3D, Vector3D
from tavrilon.curves import BSplineCurve3D, Circle3D, Line3D, TrimmedCurve3D
from tavrilon.surfaces import Cylinder, Plane, Sphere

# A wavy B-spline in the plane z = 0, a sphere and a circle of radius 2 about the origin.
wave = BSplineCurve3D.interpolate([Point3D(x, 0.5 * (-1) ** x, 0) for x in range(-3, 4)], 3)
sphere = Sphere(Point3D(0, 0, 0), 2.0)
for t, (u, v), p in tavrilon.intersect_curve_surface(wave, sphere):
    print(f"B-spline meets the sphere at t = {t:.6f}, (u, v) = ({u:.6f}, {v:.6f}), {p}")

circle = Circle3D.from_frame(Frame3D.world(), 2.0)
for s, p, t in tavrilon.intersect_curve_curve(wave, circle):
    print(f"B-spline crosses the circle at s = {s:.6f}, t = {t:.6f}: {p}")
line = Line3D(Point3D(0, -3, 1), Vector3D(0, 1, 0))
for s, t, d in tavrilon.curve_curve_extrema(TrimmedCurve3D(line, 0.0, 6.0), circle)[:2]:
    print(f"closest points of a segment and the circle: s = {s:.6f}, t = {t:.6f}, distance {d:.6f}")

# The circle sampled into a plane's (u, v) space.
plane = Plane(Point3D(0, 0, 0), Vector3D(0, 0, 1))
uvs = tavrilon.parametrize_numeric(circle, plane, 8)
print("circle in the plane's (u, v):", [(round(u, 6), round(v, 6)) for u, v in uvs[:3]], "...")

# Marching: a cylinder of radius 1 whose axis passes 0.5 from the sphere's centre
# meets the sphere in two closed loops, traced as B-spline curves.
cylinder = Cylinder(Point3D(0.5, 0, -3), Vector3D(0, 0, 1), 1.0)
traced = tavrilon.intersect_marching(sphere, cylinder)
for curve in traced:
    first, last = curve.bounds()
    points = curve.eval_points([first + (last - first) * k / 200 for k in range(201)])
    # Distances within the default confusion distance (1e-7) are reported as 0.
    assert all(sphere.project_point(p)[2] == 0 and cylinder.project_point(p)[2] == 0 for p in points)
    print(f"traced loop: {len(curve.poles())} poles, z from {min(p.z for p in points):.4f} to",
          f"{max(p.z for p in points):.4f}, every one of 201 samples on both surfaces")

parser = argparse.ArgumentParser(description=__doc__)
parser.add_argument("--plot", metavar="PNG", help="draw the marching intersection into this file")
args = parser.parse_args()
if args.plot and importlib.util.find_spec("matplotlib") is None:
    print("--plot needs matplotlib (python -m pip install matplotlib)")
elif args.plot:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig = plt.figure(figsize=(5, 5))
    ax = fig.add_subplot(projection="3d")
    for i, curve in enumerate(traced):
        first, last = curve.bounds()
        points = curve.eval_points([first + (last - first) * k / 400 for k in range(401)])
        ax.plot([p.x for p in points], [p.y for p in points], [p.z for p in points], color=f"C{i}", lw=2)
    ax.set_box_aspect((1, 1, 1.6))
    ax.set_title("intersect_marching(sphere, cylinder)", fontsize=10)
    fig.savefig(args.plot, dpi=80)
    print("drew", args.plot)
