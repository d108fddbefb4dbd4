"""Fitting B-splines to points: through them, with a fixed number of poles, or
with the fewest poles that stay within a distance; and the same for grids.

Run with: python examples/fitting.py
"""
import math

from tavrilon import Point3D
from tavrilon.curves import BSplineCurve3D
from tavrilon.surfaces import BSplineSurface

# Points on a helix.
points = [Point3D(math.cos(0.3 * k), math.sin(0.3 * k), 0.1 * k) for k in range(40)]


def worst(curve: BSplineCurve3D) -> float:
    """The largest distance from a data point to the curve."""
    return max(d for _, d in curve.project_points(points))


through = BSplineCurve3D.interpolate(points, 3)
print(f"interpolate: {len(through.poles())} poles, worst distance {worst(through):.1e}")
chordal = BSplineCurve3D.interpolate(points, 3, parametrization="chordal")
print(f"interpolate (chordal): {len(chordal.poles())} poles, worst distance {worst(chordal):.1e}")

fixed = BSplineCurve3D.approximate(points, 3, 12)
print(f"approximate with 12 poles: worst distance {worst(fixed):.1e}")

# The fewest poles keeping every point within the bound of the curve point at the
# point's own parameter (so the nearest-point distance is smaller still).
for bound in (1e-2, 1e-4, 1e-6):
    fewest = BSplineCurve3D.approximate_within(points, 3, bound)
    assert worst(fewest) <= bound
    print(f"approximate_within {bound:.0e}: {len(fewest.poles())} poles, worst distance {worst(fewest):.1e}")

# Grids: points[i][j] on a saddle z = x*y over [-1, 1] x [-1, 1].
grid = [[Point3D(x, y, x * y) for y in (-1 + 2 * j / 9 for j in range(10))] for x in (-1 + 2 * i / 9 for i in range(10))]
surface = BSplineSurface.approximate(grid, 3, 3, 6, 6)
print(f"surface approximate: {surface.u_pole_count()} x {surface.v_pole_count()} poles, worst distance",
      f"{max(d for row in grid for _, _, d in surface.project_points(row)):.1e}")
smallest = BSplineSurface.approximate_within(grid, 3, 3, 1e-6)
print(f"surface approximate_within 1e-6: {smallest.u_pole_count()} x {smallest.v_pole_count()} poles")
# The saddle is a polynomial of degree (1, 1): the fit reproduces it between the grid points too.
query = Point3D(0.55, -0.3, 0.55 * -0.3)
print(f"a saddle point between the grid points is {smallest.project_point(query)[2]:.1e} from the fit")
