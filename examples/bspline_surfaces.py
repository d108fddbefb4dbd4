"""B-spline surfaces: build a patch, evaluate it and its derivatives, project
points onto it, edit it in either direction, and convert analytic surfaces.

Run with: python examples/bspline_surfaces.py
"""
import math

from tavrilon import Frame3D, Point3D
from tavrilon.surfaces import BSplineSurface, Sphere

# A bicubic Bezier patch: 4 x 4 poles, a bump in the middle.
poles = [[Point3D(i, j, 1.5 if 0 < i < 3 and 0 < j < 3 else 0.0) for j in range(4)] for i in range(4)]
patch = BSplineSurface(3, 3, poles, [0.0, 1.0], [4, 4], [0.0, 1.0], [4, 4], False, False)
print(f"degrees ({patch.u_degree()}, {patch.v_degree()}), poles {patch.u_pole_count()} x {patch.v_pole_count()},",
      f"u in {patch.u_bounds()}, v in {patch.v_bounds()}")
print("centre:", patch.eval_point(0.5, 0.5))
du, dv = patch.eval_derivative(0.5, 0.25, 1, 0), patch.eval_derivative(0.5, 0.25, 0, 1)
normal = du.cross(dv)
print("normal at (0.5, 0.25):", normal, "of length", normal.magnitude())

# Projection: the residual is along the normal at the foot point.
query = Point3D(1.2, 2.0, 3.0)
u, v, distance = patch.project_point(query)
foot = patch.eval_point(u, v)
n = patch.eval_derivative(u, v, 1, 0).cross(patch.eval_derivative(u, v, 0, 1))
residual = (query.x - foot.x, query.y - foot.y, query.z - foot.z)
sine = math.sqrt(max(0.0, 1 - (sum(a * b for a, b in zip(residual, n.components())) / (distance * n.magnitude())) ** 2))
assert sine < 1e-6
print(f"{query} projects at (u, v) = ({u:.6f}, {v:.6f}), distance {distance:.6f}; residual along the normal")
print("distance minima:", [(round(a, 6), round(b, 6), round(d, 6)) for a, b, d in patch.extrema(query)])

# Editing in either direction keeps the shape.
refined = patch.insert_u_knot(0.5, 1).refine_v_knots([0.25, 0.75]).elevate_u_degree(1)
grid = [(a / 10, b / 10) for a in range(11) for b in range(11)]
moved = max(p.distance(q) for p, q in zip(patch.eval_points(grid), refined.eval_points(grid)))
print(f"refined: poles {refined.u_pole_count()} x {refined.v_pole_count()}, moved by at most {moved:.1e}")
low, high = patch.split_v_at(0.4)
print("split_v_at(0.4):", low.v_bounds(), high.v_bounds())
print("Bezier patches of the refined surface:", [len(row) for row in refined.to_bezier_patches()])

# Analytic surfaces convert to exact rational B-splines.
sphere = Sphere.from_frame(Frame3D.world(), 2.0)
exact = sphere.to_bspline()
(u0, u1), (v0, v1) = exact.u_bounds(), exact.v_bounds()
samples = exact.eval_points([(u0 + (u1 - u0) * a / 7, v0 + (v1 - v0) * b / 7) for a in range(8) for b in range(8)])
print(f"sphere as a rational B-spline: {exact.u_pole_count()} x {exact.v_pole_count()} poles,",
      f"sample radii within {max(abs(p.distance(Point3D(0, 0, 0)) - 2.0) for p in samples):.1e} of 2")
