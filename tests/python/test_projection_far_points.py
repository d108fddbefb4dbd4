"""Projection of points so far away that their squared distances overflow:
every class reports the finite distance, measured without overflow, from the
point to the curve or surface point at the parameters it returns."""

import math

import pytest

from tavrilon import Point2D, Point3D, Vector2D, Vector3D
from tavrilon.curves import (
    BSplineCurve3D,
    Circle2D,
    Circle3D,
    Ellipse3D,
    Hyperbola3D,
    Line2D,
    Line3D,
    Parabola3D,
    TrimmedCurve3D,
)
from tavrilon.surfaces import Cone, Cylinder, Plane, Sphere, Torus

O = Point3D(0, 0, 0)
Z = Vector3D(0, 0, 1)
X = Vector3D(1, 0, 0)


def helix():
    poles = [Point3D(math.cos(i), math.sin(i), 0.3 * i) for i in range(8)]
    return BSplineCurve3D.new_rational(3, poles, [1.0 + 0.2 * (i % 3) for i in range(8)], [0.0, 1, 2, 3, 4, 5],
                                       [4, 1, 1, 1, 1, 4], False)


CURVES = [Line3D(O, X), Circle3D(O, Z, 1.0), Ellipse3D(O, Z, X, 2.0, 1.0), Parabola3D(O, Z, X, 1.0),
          Hyperbola3D(O, Z, X, 2.0, 1.0), TrimmedCurve3D(Ellipse3D(O, Z, X, 2.0, 1.0), 0.5, 2.0), helix()]
SURFACES = [Plane(O, Z), Sphere(O, 1.0), Cylinder(O, Z, 1.0), Cone(O, Z, 0.5, 1.0), Torus(O, Z, 3.0, 1.0)]
# Far points whose coordinates stay small enough for the conics' stationary
# point polynomials (a point near the largest double overflows those and has
# no projection on a conic).
FAR = [Point3D(1e300, 0, 0), Point3D(0, 1e300, 1e300), Point3D(1e200, -1e200, 5), Point3D(3e153, 0, 1)]


def far_distance(p, q):
    """|p - q| by halving and scaling, exact to a few roundings."""
    half = [0.5 * a - 0.5 * b for a, b in zip((p.x, p.y, p.z), (q.x, q.y, q.z))]
    m = max(map(abs, half))
    return 2.0 * m * math.sqrt(sum((c / m) ** 2 for c in half)) if m > 0 else 0.0


def name(shape):
    return type(shape).__name__


@pytest.mark.parametrize("curve", CURVES, ids=name)
@pytest.mark.parametrize("far", FAR, ids=lambda p: f"{p.x:g},{p.y:g},{p.z:g}")
def test_curves(curve, far):
    t, d = curve.project_point(far)
    assert math.isfinite(d) and d == pytest.approx(far_distance(far, curve.eval_point(t)), rel=1e-15)
    for t, d in curve.extrema(far) if hasattr(curve, "extrema") else []:
        assert d == pytest.approx(far_distance(far, curve.eval_point(t)), rel=1e-15)


@pytest.mark.parametrize("surface", SURFACES, ids=name)
@pytest.mark.parametrize("far", FAR, ids=lambda p: f"{p.x:g},{p.y:g},{p.z:g}")
def test_surfaces(surface, far):
    u, v, d = surface.project_point(far)
    assert math.isfinite(d) and d == pytest.approx(far_distance(far, surface.eval_point(u, v)), rel=1e-15)


def test_2d_classes():
    far = Point2D(1e300, -1e300)
    for curve in (Line2D(Point2D(0, 0), Vector2D(1, 0)), Circle2D(Point2D(0, 0), 1.0)):
        t, d = curve.project_point(far)
        p = curve.eval_point(t)
        assert d == pytest.approx(far_distance(Point3D(far.x, far.y, 0), Point3D(p.x, p.y, 0)), rel=1e-15)


def test_a_bspline_curve_projects_onto_its_farthest_reach():
    # From a point 1e300 away every curve point is equally far in doubles; the
    # one returned is the curve's reach towards the point.
    curve = helix()
    t, _ = curve.project_point(Point3D(1e300, 0, 0))
    reach = curve.eval_point(t).x
    best = max(p.x for p in curve.eval_points([5.0 * i / 2000 for i in range(2001)]))
    assert reach >= best - 1e-6
