"""B-spline curves: build one, evaluate it, project points onto it, measure it.

Run with: python examples/bspline_curves.py
"""
import math

from tavrilon import Frame3D, Point3D
from tavrilon.curves import BSplineCurve3D, Circle3D

# A clamped cubic through six poles: knots 0, 1, 2, 3 with end multiplicity 4.
poles = [Point3D(0, 0, 0), Point3D(1, 2, 0), Point3D(3, 2, 1), Point3D(4, 0, 1), Point3D(6, 1, 0), Point3D(7, 3, 0)]
curve = BSplineCurve3D(3, poles, [0.0, 1.0, 2.0, 3.0], [4, 1, 1, 4], False)
first, last = curve.bounds()
print(f"degree {curve.degree()}, {len(curve.poles())} poles, parameters [{first}, {last}]")
print("starts at the first pole:", curve.eval_point(first) == poles[0])
print("point at u = 1.5:", curve.eval_point(1.5))

# Projection: the nearest point, whose residual is normal to the curve.
query = Point3D(3, 3, 3)
u, distance = curve.project_point(query)
foot, tangent = curve.eval_point(u), curve.eval_derivative(u, 1)
residual = (query.x - foot.x, query.y - foot.y, query.z - foot.z)
cosine = sum(a * b for a, b in zip(residual, tangent.components())) / (distance * tangent.magnitude())
print(f"nearest to {query}: u = {u:.6f}, distance = {distance:.6f}, cos(residual, tangent) = {cosine:.1e}")
dense = curve.eval_points([first + (last - first) * k / 2000 for k in range(2001)])
assert abs(cosine) < 1e-9 and min(query.distance(p) for p in dense) >= distance
print("no point of 2001 samples is nearer")
for u, distance in curve.extrema(query)[:3]:
    print(f"  local nearest point at u = {u:.6f}, distance {distance:.6f}")

# Arc length, integrated to a requested error, against a fine polyline.
length = curve.length(1e-10)
samples = curve.eval_points([first + (last - first) * k / 20000 for k in range(20001)])
chords = sum(a.distance(b) for a, b in zip(samples, samples[1:]))
assert chords < length < chords + 1e-6
print(f"length {length:.10f}; polyline of 20000 chords {chords:.10f} (a little shorter)")

# Rational B-splines are exact: a circle of radius 2 converts without error.
exact = Circle3D.from_frame(Frame3D.world(), 2.0).to_bspline()
print(f"circle as a rational B-spline: rational {exact.is_rational()}, weights {exact.weights()}")
assert math.isclose(exact.length(1e-12), 4 * math.pi, rel_tol=1e-12)
print(f"its length {exact.length(1e-12):.12f}, 4*pi = {4 * math.pi:.12f}")
