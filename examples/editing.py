"""Editing B-spline curves: every edit below keeps the shape (or says by how much
it may move) while changing knots, degree or range.

Run with: python examples/editing.py
"""
from tavrilon import Point3D
from tavrilon.curves import BSplineCurve3D

poles = [Point3D(0, 0, 0), Point3D(1, 2, 0), Point3D(3, 2, 1), Point3D(4, 0, 1), Point3D(6, 1, 0), Point3D(7, 3, 0)]
curve = BSplineCurve3D(3, poles, [0.0, 1.0, 2.0, 3.0], [4, 1, 1, 4], False)
params = [3 * k / 300 for k in range(301)]


def gap(a: BSplineCurve3D, b: BSplineCurve3D) -> float:
    """The largest distance between the two curves at the same parameters."""
    return max(p.distance(q) for p, q in zip(a.eval_points(params), b.eval_points(params)))


def describe(name: str, edited: BSplineCurve3D) -> None:
    assert gap(curve, edited) < 1e-12
    print(f"{name:<22} degree {edited.degree()}, {len(edited.poles()):2} poles, knots {edited.knots()}, "
          f"moved by at most {gap(curve, edited):.1e}")


describe("original", curve)
describe("insert_knot(1.5, 2)", curve.insert_knot(1.5, 2))
describe("refine_knots", curve.refine_knots([0.5, 1.25, 2.5]))
describe("elevate_degree(2)", curve.elevate_degree(2))

# Removing a knot that was inserted gives back the original poles.
inserted = curve.insert_knot(1.5, 1)
removed, count = inserted.remove_knot(1.5, 1, 1e-9)
assert count == 1 and gap(curve, removed) < 1e-12
print(f"remove_knot after insert_knot: removed {count}, back to knots {removed.knots()}")
# A knot the shape needs is kept unless the allowed deviation is large enough.
print("remove_knot(1.0) within 1e-6 removes", curve.remove_knot(1.0, 1, 1e-6)[1],
      "copies; within 1.0 removes", curve.remove_knot(1.0, 1, 1.0)[1])

# Cutting: the halves and an extracted piece follow the curve over their ranges.
left, right = curve.split_at(1.2)
print("split_at(1.2):", left.bounds(), right.bounds(), "ends meet within",
      f"{left.eval_point(1.2).distance(right.eval_point(1.2)):.1e}")
piece = curve.extract(0.5, 2.5)
print("extract(0.5, 2.5):", piece.bounds(), "follows the curve within",
      f"{max(piece.eval_point(u).distance(curve.eval_point(u)) for u in params[50:251]):.1e}")

# Reversal mirrors the parameter; Bezier pieces are one polynomial per span.
back = curve.reversed()
print("reversed: start", back.eval_point(back.bounds()[0]), "is the old end", curve.eval_point(3.0))
pieces = curve.to_bezier_pieces()
print(f"{len(pieces)} Bezier pieces:", [(p.bounds(), len(p.poles())) for p in pieces])
