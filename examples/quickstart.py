"""Build analytic geometry, move it, project points onto it and bound it.

Run with: python examples/quickstart.py
"""
import math

from tavrilon import Axis3D, BoundingBox3D, Frame3D, Point3D, Tolerance, Transform, Vector3D
from tavrilon.curves import Circle3D, Ellipse3D, Line3D
from tavrilon.surfaces import Cylinder, Torus

# A frame whose main direction is tilted; the x direction is derived.
frame = Frame3D.from_z(Point3D(1, 2, 3), Vector3D(0, 1, 1))
print("frame x:", frame.x_direction(), "y:", frame.y_direction(), "z:", frame.z_direction())

# Curves: evaluate, project a point and list every distance extremum.
ellipse = Ellipse3D.from_frame(frame, 4.0, 1.5)
query = Point3D(2.5, 4.0, 2.0)
t, d = ellipse.project_point(query)
foot = ellipse.eval_point(t)
tangent = ellipse.eval_derivative(t, 1)
residual = Vector3D(query.x - foot.x, query.y - foot.y, query.z - foot.z)
print(f"nearest point on the ellipse: t = {t:.6f}, distance = {d:.6f}")
print("residual . tangent =", residual.dot(tangent))  # zero: the residual is normal to the curve
for parameter, distance in ellipse.extrema(query):
    print(f"  distance extremum at t = {parameter:.6f}: {distance:.6f}")

circle = Circle3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), 2.0)
print("circle contains (2, 0, 0):", circle.contains(Point3D(2, 0, 0)))

# Surfaces: project onto a torus and a cylinder.
torus = Torus(Point3D(0, 0, 0), Vector3D(0, 0, 1), 5.0, 1.0)
u, v, d = torus.project_point(Point3D(7, 1, 2))
print(f"torus projection: u = {u:.6f}, v = {v:.6f}, distance = {d:.6f}")
cylinder = Cylinder(Point3D(0, 0, 0), Vector3D(0, 0, 1), 1.0)
print("cylinder projection of (3, 4, 5):", cylinder.project_point(Point3D(3, 4, 5)))

# Rigid motions keep distances; transformed shapes stay exact.
axis = Axis3D(frame.origin(), frame.z_direction())
move = Transform.rotation(axis, math.pi / 2).then(Transform.translation(Vector3D(0, 0, 10)))
moved = ellipse.transformed(move)
print("moved ellipse keeps its radii:", moved.major_radius(), moved.minor_radius())
line = Line3D(Point3D(0, 0, 0), Vector3D(1, 1, 0))
print("line through the origin, distance to (1, 0, 0):", line.project_point(Point3D(1, 0, 0))[1])

# Boxes and tolerances.
box = BoundingBox3D.from_points(ellipse.eval_points([k * math.pi / 8 for k in range(16)]))
print("box of 16 ellipse points:", box)
tol = Tolerance(confusion=1e-6)
print("coincide within 1e-6:", foot.coincides(ellipse.eval_point(t + 1e-9), tol))
