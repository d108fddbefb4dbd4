"""Place a frame, move geometry with transforms and bound it.

Run with: python examples/quickstart.py
"""
import math

import tavrilon
from tavrilon import Axis3D, BoundingBox3D, Frame3D, Point3D, Tolerance, Transform, Vector3D

# A frame whose main direction is tilted; the x direction is derived.
frame = Frame3D.from_z(Point3D(1, 2, 3), Vector3D(0, 1, 1))
print("frame x:", frame.x_direction(), "y:", frame.y_direction(), "z:", frame.z_direction())

# Rotate a square's corners a quarter turn about the frame's z axis, then lift them.
axis = Axis3D(frame.origin(), frame.z_direction())
move = Transform.rotation(axis, math.pi / 2).then(Transform.translation(Vector3D(0, 0, 10)))
square = [Point3D(x, y, 3) for x, y in ((0, 0), (2, 0), (2, 2), (0, 2))]
moved = [move.apply_point(p) for p in square]
for before, after in zip(square, moved):
    print(before, "->", after)

# Rigid motions keep distances.
assert math.isclose(moved[0].distance(moved[2]), square[0].distance(square[2]), rel_tol=1e-12)

box = BoundingBox3D.from_points(moved)
print("box:", box, "center:", box.center())
print("encloses its center:", box.encloses(box.center()))

# Tolerances decide coincidence.
tol = Tolerance(confusion=1e-6)
print("coincide within 1e-6:", moved[0].coincides(move.apply_point(square[0]), tol))
print("tavrilon exports:", ", ".join(tavrilon.__all__))
