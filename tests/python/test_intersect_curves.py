"""`intersect` of the analytic curve classes and its deprecated aliases."""

import math
import random
import warnings

import pytest

from tavrilon import Point2D, Point3D, Tolerance, Vector2D, Vector3D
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

CONFUSION = 1e-7
O = Point3D(0, 0, 0)
X = Vector3D(1, 0, 0)
Y = Vector3D(0, 1, 0)
Z = Vector3D(0, 0, 1)


def P(x, y, z=0.0):
    return Point3D(x, y, z)


def V(x, y, z=0.0):
    return Vector3D(x, y, z)


def line(x, y, z, dx, dy, dz):
    return Line3D(P(x, y, z), V(dx, dy, dz))


def line2(x, y, dx, dy):
    return Line2D(Point2D(x, y), Vector2D(dx, dy))


def circle2(x, y, r):
    return Circle2D(Point2D(x, y), r)


def distance_to(shape, p):
    return shape.project_point(p)[-1]


def assert_on(shape, p, scale=1.0):
    d = distance_to(shape, p)
    assert d <= CONFUSION * max(1.0, scale), (shape, p, d)


def points_of(kind, payload):
    """Every point a curve-pair payload reports."""
    if payload is None or kind in ("parallel", "skew", "circle"):
        return []
    if isinstance(payload, (Point3D, Point2D)):
        return [payload]
    if kind == "hits":
        return [h[1] for h in payload]
    if kind in ("point", "tangent", "one_point"):
        return [payload[1]]
    # two items: bare points or (t, point, ...) records
    return [item if isinstance(item, (Point3D, Point2D)) else item[1] for item in payload]


def near(a, b, eps=1e-9):
    if isinstance(a, (tuple, list)):
        return type(a) is type(b) and len(a) == len(b) and all(near(x, y, eps) for x, y in zip(a, b))
    if isinstance(a, float):
        return isinstance(b, float) and math.isclose(a, b, rel_tol=eps, abs_tol=eps)
    if isinstance(a, Point3D):
        return isinstance(b, Point3D) and near((a.x, a.y, a.z), (b.x, b.y, b.z), eps)
    if isinstance(a, Point2D):
        return isinstance(b, Point2D) and near((a.x, a.y), (b.x, b.y), eps)
    return a == b


# ---- shapes ---------------------------------------------------------------------

XY = Plane(O, Z)
UNIT_SPHERE = Sphere(O, 1.0)
UNIT_CYLINDER = Cylinder(O, Z, 1.0)
CONE45 = Cone(O, Z, math.pi / 4, 1.0)  # apex at z = -1
TORUS = Torus(O, Z, 2.0, 1.0)
CIRCLE = Circle3D(O, Z, 1.0)
ELLIPSE = Ellipse3D(O, Z, X, 2.0, 1.0)
PARABOLA = Parabola3D(O, Z, X, 0.25)  # x = y^2
HYPERBOLA = Hyperbola3D(O, Z, X, 1.0, 1.0)  # x^2 - y^2 = 1, x > 0

# (receiver, other, kind): every kind of every curve pair, with the receiver
# of the pair's fixed operand order.
KINDS = [
    # line with plane
    (line(0, 0, -5, 0, 1, 1), XY, "point"),
    (line(0, 0, 1, 1, 0, 0), XY, "parallel"),
    (line(3, 0, 0, 1, 1, 0), XY, "coincident"),
    # line with cylinder
    (line(-5, 0, 0, 1, 0, 0), UNIT_CYLINDER, "two_points"),
    (line(-5, 1, 3, 1, 0, 0), UNIT_CYLINDER, "tangent"),
    (line(-5, 2, 0, 1, 0, 0), UNIT_CYLINDER, "empty"),
    (line(1, 0, 0, 0, 0, 1), UNIT_CYLINDER, "coincident"),
    (line(0.5, 0, 0, 0, 0, 1), UNIT_CYLINDER, "empty"),
    # line with the double cone (apex (0, 0, -1), half-angle 45 degrees)
    (line(-5, 0, 0, 1, 0, 0), CONE45, "two_points"),
    (line(0.25, 0, -10, 0, 0, 1), CONE45, "two_points"),  # one hit on each nappe
    (line(0, 1, 0, 1, 0, 1), CONE45, "one_point"),  # parallel to a generator
    (line(-5, 2, 1, 1, 0, 0), CONE45, "tangent"),
    (line(-5, 3, 1, 1, 0, 0), CONE45, "empty"),
    (line(1, 0, 0, 1, 0, 1), CONE45, "coincident"),
    # line with sphere
    (line(-5, 0, 0, 1, 0, 0), UNIT_SPHERE, "two_points"),
    (line(-5, 0, 1, 1, 0, 0), UNIT_SPHERE, "tangent"),
    (line(-5, 0, 2, 1, 0, 0), UNIT_SPHERE, "empty"),
    # line with torus
    (line(-5, 0, 0, 1, 0, 0), TORUS, "hits"),
    (line(-5, 0, 5, 1, 0, 0), TORUS, "empty"),
    # line with line
    (line(0, 0, 0, 1, 0, 0), line(2, -1, 0, 0, 1, 0), "point"),
    (line(0, 0, 0, 1, 0, 0), line(0, 1, 0, -1, 0, 0), "parallel"),
    (line(0, 0, 0, 1, 0, 0), line(4, 0, 0, -2, 0, 0), "coincident"),
    (line(0, 0, 0, 1, 0, 0), line(0, 0, 1, 0, 1, 0), "skew"),
    # line with circle
    (line(-5, 0, 0, 1, 0, 0), CIRCLE, "points"),
    (line(-5, 1, 0, 1, 0, 0), CIRCLE, "tangent"),
    (line(-5, 2, 0, 1, 0, 0), CIRCLE, "empty"),
    (line(1, 0, -3, 0, 0, 1), CIRCLE, "tangent"),  # crossing the plane on the circle
    (line(0, 0, -3, 0, 0, 1), CIRCLE, "empty"),  # through the centre
    # line with the conics
    (line(-5, 0, 0, 1, 0, 0), ELLIPSE, "points"),
    (line(-5, 1, 0, 1, 0, 0), ELLIPSE, "tangent"),
    (line(-5, 3, 0, 1, 0, 0), ELLIPSE, "empty"),
    (line(4, -5, 0, 0, 1, 0), PARABOLA, "points"),
    (line(0, -5, 0, 0, 1, 0), PARABOLA, "tangent"),
    (line(-1, -5, 0, 0, 1, 0), PARABOLA, "empty"),
    (line(2, -5, 0, 0, 1, 0), HYPERBOLA, "points"),
    (line(1, -5, 0, 0, 1, 0), HYPERBOLA, "tangent"),
    (line(-2, -5, 0, 0, 1, 0), HYPERBOLA, "empty"),  # the other branch is not this curve
    # circle with surfaces
    (CIRCLE, XY, "circle"),
    (CIRCLE, Plane(O, Y), "hits"),
    (CIRCLE, Plane(P(0, 0, 1), Z), "empty"),
    (CIRCLE, UNIT_CYLINDER, "circle"),
    (Circle3D(P(0.5, 0, 0), Z, 1.0), UNIT_CYLINDER, "hits"),
    (Circle3D(O, Z, 0.5), UNIT_CYLINDER, "empty"),
    (Circle3D(P(0, 0, 1), Z, 2.0), CONE45, "circle"),
    (Circle3D(O, X, 1.0), CONE45, "hits"),
    (Circle3D(P(0, 0, 1), Z, 0.5), CONE45, "empty"),
    (CIRCLE, UNIT_SPHERE, "circle"),
    (Circle3D(P(1, 0, 0), Z, 1.0), UNIT_SPHERE, "hits"),
    (Circle3D(O, Z, 3.0), UNIT_SPHERE, "empty"),
    # circle with circle
    (CIRCLE, Circle3D(P(1, 0, 0), Z, 1.0), "points"),
    (CIRCLE, Circle3D(P(2, 0, 0), Z, 1.0), "tangent"),
    (CIRCLE, Circle3D(P(5, 0, 0), Z, 1.0), "empty"),
    (CIRCLE, Circle3D(O, V(0, 0, -1), 1.0), "coincident"),
    (CIRCLE, Circle3D(P(1, 0, 0), X, 1.0), "not_analytic"),
    # circle with the conics
    (Circle3D(O, Z, 1.5), ELLIPSE, "hits"),
    (Circle3D(O, Z, 2.0), Ellipse3D(O, Z, X, 2.0, 2.0), "coincident"),
    (Circle3D(O, Z, 0.5), ELLIPSE, "empty"),
    (CIRCLE, PARABOLA, "hits"),
    (Circle3D(P(-3, 0, 0), Z, 1.0), PARABOLA, "empty"),
    (Circle3D(O, Z, 2.0), HYPERBOLA, "hits"),
    (Circle3D(O, Z, 0.5), HYPERBOLA, "empty"),
    # conics with surfaces
    (ELLIPSE, XY, "coincident"),
    (ELLIPSE, Plane(O, X), "hits"),
    (ELLIPSE, Plane(P(0, 0, 1), Z), "empty"),
    (ELLIPSE, UNIT_CYLINDER, "hits"),
    (ELLIPSE, Cylinder(O, Z, 3.0), "empty"),
    (ELLIPSE, CONE45, "hits"),
    (ELLIPSE, UNIT_SPHERE, "hits"),
    (ELLIPSE, Sphere(P(0, 0, 5), 1.0), "empty"),
    (PARABOLA, XY, "coincident"),
    (PARABOLA, Plane(P(1, 0, 0), X), "hits"),
    (PARABOLA, Plane(P(0, 0, 1), Z), "empty"),
    (PARABOLA, UNIT_CYLINDER, "hits"),
    (PARABOLA, UNIT_SPHERE, "hits"),
    (PARABOLA, Sphere(P(-5, 0, 0), 1.0), "empty"),
    (PARABOLA, CONE45, "hits"),
    (HYPERBOLA, XY, "coincident"),
    (HYPERBOLA, Plane(P(2, 0, 0), X), "hits"),
    (HYPERBOLA, Plane(P(-2, 0, 0), X), "empty"),
    (HYPERBOLA, Cylinder(O, Z, 2.0), "hits"),
    (HYPERBOLA, Sphere(O, 2.0), "hits"),
    (HYPERBOLA, Sphere(P(-5, 0, 0), 1.0), "empty"),
    (HYPERBOLA, CONE45, "hits"),
    # conic pairs
    (ELLIPSE, Circle3D(O, Z, 1.5), "hits"),
    (ELLIPSE, ELLIPSE, "coincident"),
    (ELLIPSE, Ellipse3D(O, Z, X, 3.0, 2.5), "empty"),
    (ELLIPSE, Ellipse3D(O, Z, Y, 2.0, 1.0), "hits"),
    (ELLIPSE, PARABOLA, "hits"),
    (ELLIPSE, HYPERBOLA, "hits"),
    (PARABOLA, PARABOLA, "coincident"),
    (PARABOLA, Parabola3D(P(1, 0, 0), Z, X, 0.25), "empty"),
    (PARABOLA, HYPERBOLA, "hits"),
    (HYPERBOLA, HYPERBOLA, "coincident"),
    (HYPERBOLA, Ellipse3D(O, Z, X, 0.5, 0.25), "empty"),
    # planar pairs
    (line2(0, 0, 1, 0), line2(0, 0, 0, 1), "point"),
    (line2(0, 0, 1, 0), line2(0, 1, 1, 0), "parallel"),
    (line2(0, 0, 1, 0), line2(3, 0, -1, 0), "coincident"),
    (line2(-5, 0, 1, 0), circle2(0, 0, 1), "points"),
    (line2(-5, 1, 1, 0), circle2(0, 0, 1), "tangent"),
    (line2(-5, 2, 1, 0), circle2(0, 0, 1), "empty"),
    (circle2(0, 0, 1), circle2(1, 0, 1), "points"),
    (circle2(0, 0, 1), circle2(2, 0, 1), "tangent"),
    (circle2(0, 0, 2), circle2(1, 0, 1), "tangent"),
    (circle2(0, 0, 1), circle2(3, 0, 1), "empty"),
    (circle2(0, 0, 1), circle2(0, 0, 2), "empty"),
    (circle2(0, 0, 1), circle2(0, 0, 1), "coincident"),
]


def case_id(case):
    a, b, kind = case
    return f"{type(a).__name__}-{type(b).__name__}-{kind}"


@pytest.mark.parametrize("a, b, kind", KINDS, ids=[case_id(c) for c in KINDS])
def test_every_kind_of_every_pair(a, b, kind):
    result = a.intersect(b)
    assert type(result) is tuple and len(result) == 2
    assert result[0] == kind, result
    assert type(result[0]) is str
    payload = result[1]
    if kind in ("empty", "coincident", "not_analytic") or (kind == "parallel" and not isinstance(a, Line3D)):
        assert payload is None
    # every reported point lies on both shapes
    for p in points_of(*result):
        assert_on(a, p, 10.0)
        assert_on(b, p, 10.0)
    # the default tolerance is the same as None and as Tolerance.default()
    assert near(a.intersect(b, None), result) and near(a.intersect(b, tol=Tolerance.default()), result)


# ---- payload shapes ---------------------------------------------------------------


def test_line_plane_payloads():
    kind, (t, p) = line(0, 0, -5, 0, 0, 1).intersect(XY)
    assert kind == "point" and t == 5.0 and p == P(0, 0, 0)
    # 45 degrees: t is the signed arc length from the line's origin
    kind, (t, p) = line(0, 0, 1, 1, 0, -1).intersect(XY)
    assert kind == "point" and math.isclose(t, math.sqrt(2)) and near(p, P(1, 0, 0))
    # moved by 2 confusion along the normal: parallel; the angular band holds far away
    assert line(0, 0, 2e-7, 1, 0, 0).intersect(XY) == ("parallel", None)
    assert line(0, 0, 1, 1, 0, 1e-13).intersect(XY) == ("parallel", None)
    assert line(0, 0, 0, 1, 0, 1e-13).intersect(XY) == ("coincident", None)


def test_line_line_payloads():
    a, b = line(0, 0, 0, 1, 0, 0), line(2, -1, 0, 0, 1, 0)
    kind, (s, p, t) = a.intersect(b)
    assert kind == "point" and (s, t) == (2.0, 1.0) and p == P(2, 0, 0)
    kind, (s2, p2, t2) = b.intersect(a)
    assert (s2, t2) == (1.0, 2.0) and p2 == P(2, 0, 0)
    kind, distance = a.intersect(line(0, 3, 4, -1, 0, 0))
    assert kind == "parallel" and type(distance) is float and distance == 5.0
    kind, (s, t, distance) = a.intersect(line(1, 2, 1, 0, 0, 1))
    assert kind == "skew" and near((s, t, distance), (1.0, -1.0, 2.0))
    assert a.intersect(a) == ("coincident", None)


def test_line_torus_multiplicities():
    def mults(l):
        kind, hits = l.intersect(TORUS)
        assert kind == "hits"
        for t, p, (u, v), m in hits:
            assert near(l.eval_point(t), p) and near(TORUS.eval_point(u, v), p, 1e-7)
        assert [h[0] for h in hits] == sorted(h[0] for h in hits)
        return [h[3] for h in hits]

    assert mults(line(-5, 0, 0, 1, 0, 0)) == [1, 1, 1, 1]
    assert mults(line(-5, 3, 0, 1, 0, 0)) == [2]  # tangent to the outer equator
    assert mults(line(-5, 1, 0, 1, 0, 0)) == [1, 2, 1]  # tangent to the inner equator
    assert mults(line(-5, 0, 1, 1, 0, 0)) == [2, 2]  # along the top
    kind, hits = line(-5, 0, 0, 1, 0, 0).intersect(TORUS)
    assert [h[0] for h in hits] == [2.0, 4.0, 6.0, 8.0]


@pytest.mark.parametrize("surface", [UNIT_SPHERE, UNIT_CYLINDER])
@pytest.mark.parametrize("offset, kind", [(0.5e-7, "tangent"), (-0.5e-7, "tangent"), (3e-7, "empty"), (-3e-7, "two_points")])
def test_tangency_band(surface, offset, kind):
    assert line(-5, 1 + offset, 0, 1, 0, 0).intersect(surface)[0] == kind


def test_circle_surface_payloads():
    kind, c = CIRCLE.intersect(UNIT_SPHERE)
    assert kind == "circle" and type(c) is Circle3D and c == CIRCLE and c is not CIRCLE
    kind, hits = CIRCLE.intersect(Plane(O, Y))
    # the hit at the seam is reported at 0, not just below 2 pi
    assert kind == "hits" and type(hits) is list and [h[0] for h in hits] == [0.0, math.pi]
    assert [h[2] for h in hits] == [1, 1]
    kind, hits = CIRCLE.intersect(Plane(P(1, 0, 0), X))
    assert kind == "hits" and len(hits) == 1 and hits[0][0] == 0.0 and hits[0][2] >= 2


def test_conic_surface_payloads():
    kind, hits = ELLIPSE.intersect(UNIT_CYLINDER)
    assert kind == "hits" and [round(h[0], 12) for h in hits] == [round(math.pi / 2, 12), round(3 * math.pi / 2, 12)]
    assert all(m >= 2 for _, _, m in hits)  # touching from inside
    kind, hits = ELLIPSE.intersect(Plane(O, X))
    assert [h[2] for h in hits] == [1, 1]


def test_line_circle_payloads():
    kind, ((t1, p1), (t2, p2)) = line(-5, 0, 0, 1, 0, 0).intersect(CIRCLE)
    assert kind == "points" and (t1, t2) == (4.0, 6.0) and (p1, p2) == (P(-1, 0, 0), P(1, 0, 0))
    kind, (t, p, u) = line(-5, 1, 0, 1, 0, 0).intersect(ELLIPSE)
    assert kind == "tangent" and near((t, u), (5.0, math.pi / 2)) and near(p, P(0, 1, 0))
    kind, ((t1, p1, u1), (t2, p2, u2)) = line(-5, 0, 0, 1, 0, 0).intersect(ELLIPSE)
    assert near((t1, u1, t2, u2), (3.0, math.pi, 7.0, 0.0))


def test_circle_circle_payloads():
    kind, (p1, p2) = CIRCLE.intersect(Circle3D(P(1, 0, 0), Z, 1.0))
    assert kind == "points" and type(p1) is Point3D
    assert near(sorted([(p1.x, p1.y), (p2.x, p2.y)]), sorted([(0.5, math.sqrt(3) / 2), (0.5, -math.sqrt(3) / 2)]))
    kind, p = CIRCLE.intersect(Circle3D(P(2, 0, 0), Z, 1.0))
    assert kind == "tangent" and type(p) is Point3D and near(p, P(1, 0, 0))


def test_planar_payloads():
    assert line2(0, 0, 1, 0).intersect(line2(0, 0, 0, 1)) == ("point", (0.0, Point2D(0, 0), 0.0))
    kind, (s, p, t) = line2(0, 0, 1, 0).intersect(line2(3, 1, 0, -1))
    assert (kind, s, t) == ("point", 3.0, 1.0) and p == Point2D(3, 0)
    a = line2(0, 0, 1, 0)
    assert a.intersect(a) == ("coincident", None)
    assert circle2(0, 0, 1).intersect(circle2(2, 0, 1)) == ("tangent", Point2D(1, 0))
    assert circle2(0, 0, 2).intersect(circle2(1, 0, 1)) == ("tangent", Point2D(2, 0))
    kind, (p1, p2) = circle2(0, 0, 1).intersect(circle2(1, 0, 1))
    # the first point lies to the left of the direction between the centres
    assert kind == "points" and near(p1, Point2D(0.5, math.sqrt(3) / 2)) and near(p2, Point2D(0.5, -math.sqrt(3) / 2))
    kind, ((t1, q1), (t2, q2)) = line2(-5, 0, 1, 0).intersect(circle2(0, 0, 1))
    assert kind == "points" and (t1, t2) == (4.0, 6.0) and (q1, q2) == (Point2D(-1, 0), Point2D(1, 0))
    kind, (t, q) = line2(-5, 1, 1, 0).intersect(circle2(0, 0, 1))
    assert kind == "tangent" and t == 5.0 and near(q, Point2D(0, 1))


def test_circle_ellipse_four_hits_from_both_receivers():
    c = Circle3D(O, Z, 1.5)
    kind, from_circle = c.intersect(ELLIPSE)
    kind2, from_ellipse = ELLIPSE.intersect(c)
    assert kind == kind2 == "hits" and len(from_circle) == len(from_ellipse) == 4
    assert [h[0] for h in from_circle] == sorted(h[0] for h in from_circle)
    assert [h[0] for h in from_ellipse] == sorted(h[0] for h in from_ellipse)
    for s, p, t, m in from_circle:
        assert m == 1 and near(c.eval_point(s), p, 1e-7) and near(ELLIPSE.eval_point(t), p, 1e-7)
    for s, p, t, m in from_ellipse:
        assert near(ELLIPSE.eval_point(s), p, 1e-7) and near(c.eval_point(t), p, 1e-7)
    swapped = sorted((t, s) for s, _, t, _ in from_circle)
    assert near(swapped, [(s, t) for s, _, t, _ in from_ellipse], 1e-7)


def test_tangent_conic_pair_has_multiplicity_two():
    kind, hits = Circle3D(O, Z, 1.0).intersect(ELLIPSE)
    assert kind == "hits" and [h[3] for h in hits] == [2, 2]
    assert near([h[0] for h in hits], [math.pi / 2, 3 * math.pi / 2], 1e-7)


# ---- exchanged receivers ----------------------------------------------------------

MIXED = [(a, b) for a, b, _ in KINDS if type(a) is not type(b) and not all(
    isinstance(s, (Circle3D, Ellipse3D, Parabola3D, Hyperbola3D)) for s in (a, b)) and not isinstance(b, Torus)]


@pytest.mark.parametrize("a, b", MIXED, ids=[f"{type(a).__name__}-{type(b).__name__}" for a, b in MIXED])
def test_pairs_of_different_kinds_give_equal_tuples_from_either_receiver(a, b):
    assert b.intersect(a) == a.intersect(b)


def test_torus_receiver_gives_the_line_tuple():
    l = line(-5, 0, 0, 1, 0, 0)
    assert TORUS.intersect(l) == l.intersect(TORUS)


CONIC_PAIRS = [(a, b) for a, b, kind in KINDS if kind == "hits" and all(
    isinstance(s, (Circle3D, Ellipse3D, Parabola3D, Hyperbola3D)) for s in (a, b))]


@pytest.mark.parametrize("a, b", CONIC_PAIRS, ids=[f"{type(a).__name__}-{type(b).__name__}" for a, b in CONIC_PAIRS])
def test_conic_pairs_follow_the_receiver(a, b):
    kind, hits = a.intersect(b)
    kind2, back = b.intersect(a)
    assert kind2 == "hits" and len(back) == len(hits)
    expected = sorted((t, s, m) for s, _, t, m in hits)
    got = [(s, t, m) for s, _, t, m in back]
    assert [g[0] for g in got] == sorted(g[0] for g in got)
    assert near([g[:2] for g in got], [e[:2] for e in expected], 1e-6) and [g[2] for g in got] == [e[2] for e in expected]


def test_same_class_pairs_follow_the_receiver():
    a, b = circle2(0, 0, 1), circle2(1, 0, 1)
    _, (p1, p2) = a.intersect(b)
    _, (q1, q2) = b.intersect(a)
    assert near((p1, p2), (q2, q1))
    a, b = line(0, 0, 0, 1, 0, 0), line(2, -1, 3, 0, 1, 0)
    _, (s, t, d) = a.intersect(b)
    _, (s2, t2, d2) = b.intersect(a)
    assert (s, t, d) == (t2, s2, d2)


@pytest.mark.parametrize("shape", [CIRCLE, ELLIPSE, PARABOLA, HYPERBOLA, line(0, 0, 0, 1, 1, 0), line2(0, 0, 1, 0), circle2(1, 1, 2)])
def test_a_shape_with_itself_is_coincident(shape):
    assert shape.intersect(shape) == ("coincident", None)


def test_payload_objects_are_new():
    l = line(-5, 0, 0, 1, 0, 0)
    first, second = l.intersect(UNIT_SPHERE), l.intersect(UNIT_SPHERE)
    assert first == second and first[1][0][1] is not second[1][0][1]
    assert CIRCLE.intersect(XY)[1] is not CIRCLE.intersect(XY)[1]


# ---- oracles -----------------------------------------------------------------------


def implicit(surface_kind, p):
    x, y, z = p
    if surface_kind == "sphere":
        return x * x + y * y + z * z - 1.0
    if surface_kind == "cylinder":
        return x * x + y * y - 1.0
    if surface_kind == "cone":  # CONE45: radius 1 + z
        return x * x + y * y - (1.0 + z) ** 2
    if surface_kind == "torus":
        return (math.hypot(x, y) - 2.0) ** 2 + z * z - 1.0
    raise AssertionError(surface_kind)


SURFACES = {"sphere": UNIT_SPHERE, "cylinder": UNIT_CYLINDER, "cone": CONE45, "torus": TORUS}


def reported_parameters(kind, payload):
    if kind in ("two_points",):
        return [payload[0][0], payload[1][0]]
    if kind in ("one_point", "tangent"):
        return [payload[0]]
    if kind == "hits":
        return [h[0] for h in payload]
    return []


@pytest.mark.parametrize("name", sorted(SURFACES))
def test_dense_scan_finds_no_missed_crossing_of_random_lines(name):
    rng = random.Random(1234 + len(name))
    surface = SURFACES[name]
    for _ in range(60):
        origin = [rng.uniform(-3, 3) for _ in range(3)]
        d = [rng.gauss(0, 1) for _ in range(3)]
        l = Line3D(Point3D(*origin), Vector3D(*d))
        o, u = l.origin(), l.direction()
        ux, uy, uz = u.components()
        kind, payload = l.intersect(surface)
        if kind == "coincident":
            continue
        ts = reported_parameters(kind, payload)
        for t in ts:
            assert_on(surface, l.eval_point(t), 10.0)
        n = 4000
        prev_t, prev_f = None, None
        for i in range(n + 1):
            t = -12.0 + 24.0 * i / n
            f = implicit(name, (o.x + t * ux, o.y + t * uy, o.z + t * uz))
            if prev_f is not None and (prev_f < 0) != (f < 0):
                assert any(prev_t - 1e-6 <= r <= t + 1e-6 for r in ts), (name, origin, d, prev_t, t, kind, payload)
            prev_t, prev_f = t, f


def test_dense_scan_finds_no_missed_crossing_of_random_conics_with_planes():
    rng = random.Random(99)

    def unit():
        v = [rng.gauss(0, 1) for _ in range(3)]
        n = math.sqrt(sum(c * c for c in v))
        return Vector3D(*(c / n for c in v))

    for i in range(60):
        center = Point3D(*(rng.uniform(-1, 1) for _ in range(3)))
        normal, hint = unit(), unit()
        conic = [
            Circle3D(center, normal, rng.uniform(0.5, 2)),
            Ellipse3D(center, normal, hint, 2.0, rng.uniform(0.3, 1.9)),
            Parabola3D(center, normal, hint, rng.uniform(0.1, 1)),
            Hyperbola3D(center, normal, hint, rng.uniform(0.3, 2), rng.uniform(0.3, 2)),
        ][i % 4]
        plane_origin = Point3D(*(rng.uniform(-1, 1) for _ in range(3)))
        plane = Plane(plane_origin, unit())
        nx, ny, nz = plane.normal().components()
        kind, payload = conic.intersect(plane)
        if kind in ("coincident", "circle"):
            continue
        ts = [h[0] for h in payload] if kind == "hits" else []
        for t in ts:
            assert_on(plane, conic.eval_point(t), 10.0)
            assert_on(conic, conic.eval_point(t), 10.0)
        lo, hi = (0.0, 2 * math.pi) if isinstance(conic, (Circle3D, Ellipse3D)) else (-4.0, 4.0)
        n = 4000

        def f(t):
            p = conic.eval_point(t)
            return (p.x - plane_origin.x) * nx + (p.y - plane_origin.y) * ny + (p.z - plane_origin.z) * nz

        prev_t, prev_f = None, None
        for k in range(n + 1):
            t = lo + (hi - lo) * k / n
            v = f(t)
            if prev_f is not None and (prev_f < 0) != (v < 0):
                hit = any(prev_t - 1e-6 <= r <= t + 1e-6 for r in ts)
                seam = any(r == 0.0 for r in ts) and t > hi - 1e-6
                assert hit or seam, (type(conic).__name__, prev_t, t, kind, payload)
            prev_t, prev_f = t, v


def test_plane_origin_does_not_change_a_conic_section():
    tilted = Circle3D(O, Vector3D(math.sin(0.05), 0, math.cos(0.05)), 1.0)
    near_plane = tilted.intersect(Plane(O, Z))
    far_plane = tilted.intersect(Plane(P(1e6, 0, 0), Z))
    assert near_plane[0] == far_plane[0] == "hits" and len(far_plane[1]) == 2
    assert near([h[0] for h in near_plane[1]], [h[0] for h in far_plane[1]], 1e-9)


def test_circle_off_axis_of_a_large_sphere_is_not_empty():
    # its distance to the sphere varies by about 1e-4 around the circle
    kind, hits = Circle3D(P(0.1, 0, math.sqrt(1000.0**2 - 1)), Z, 1.0).intersect(Sphere(O, 1000.0))
    assert kind == "hits" and len(hits) == 2


# ---- type errors ------------------------------------------------------------------

THREE_D = "Plane, Cylinder, Cone, Sphere, Line3D, Circle3D, Ellipse3D, Parabola3D or Hyperbola3D"
REFUSALS = {
    Line3D: "Line3D.intersect supports Plane, Cylinder, Cone, Sphere, Torus, Line3D, Circle3D, Ellipse3D, "
    "Parabola3D or Hyperbola3D, not {}",
    Circle3D: "Circle3D.intersect supports " + THREE_D + ", not {}",
    Ellipse3D: "Ellipse3D.intersect supports " + THREE_D + ", not {}",
    Parabola3D: "Parabola3D.intersect supports " + THREE_D + ", not {}",
    Hyperbola3D: "Hyperbola3D.intersect supports " + THREE_D + ", not {}",
    Line2D: "Line2D.intersect supports Line2D or Circle2D, not {}",
    Circle2D: "Circle2D.intersect supports Line2D or Circle2D, not {}",
}
RECEIVERS = {
    Line3D: line(0, 0, 0, 1, 0, 0),
    Circle3D: CIRCLE,
    Ellipse3D: ELLIPSE,
    Parabola3D: PARABOLA,
    Hyperbola3D: HYPERBOLA,
    Line2D: line2(0, 0, 1, 0),
    Circle2D: circle2(0, 0, 1),
}
BSPLINE = BSplineCurve3D(2, [P(0, 0), P(1, 1), P(2, 0)], [0.0, 1.0], [3, 3], False)
REFUSED = [1.0, "x", None, O, BSPLINE, TrimmedCurve3D(line(0, 0, 0, 1, 0, 0), 0.0, 1.0), Tolerance.default()]


@pytest.mark.parametrize("cls", list(REFUSALS))
@pytest.mark.parametrize("other", REFUSED, ids=lambda o: type(o).__name__)
def test_refused_classes(cls, other):
    with pytest.raises(TypeError) as e:
        RECEIVERS[cls].intersect(other)
    assert str(e.value) == REFUSALS[cls].format(type(other).__name__)


@pytest.mark.parametrize(
    "receiver, other",
    [(CIRCLE, TORUS), (ELLIPSE, TORUS), (line2(0, 0, 1, 0), line(0, 0, 0, 1, 0, 0)), (circle2(0, 0, 1), CIRCLE),
     (line(0, 0, 0, 1, 0, 0), line2(0, 0, 1, 0)), (CIRCLE, circle2(0, 0, 1))],
)
def test_refused_shapes_of_the_other_dimension_and_torus(receiver, other):
    with pytest.raises(TypeError) as e:
        receiver.intersect(other)
    assert str(e.value) == REFUSALS[type(receiver)].format(type(other).__name__)


def test_type_name_without_module():
    class Thing:
        pass

    with pytest.raises(TypeError, match=r"not Thing$"):
        CIRCLE.intersect(Thing())


def test_binding_errors():
    l = line(0, 0, 0, 1, 0, 0)
    with pytest.raises(TypeError) as e:
        l.intersect()
    assert str(e.value) == "Line3D.intersect() missing 1 required positional argument: 'other'"
    with pytest.raises(TypeError) as e:
        l.intersect(XY, other=XY)
    assert str(e.value) == "Line3D.intersect() got multiple values for argument 'other'"
    with pytest.raises(TypeError) as e:
        l.intersect(XY, None, 3)
    assert str(e.value) == "Line3D.intersect() takes from 1 to 2 positional arguments but 3 were given"
    # a bad tol is reported before a bad other
    with pytest.raises(TypeError) as e:
        l.intersect("x", 5)
    assert str(e.value) == "argument 'tol': 'int' object cannot be converted to 'Tolerance'"
    with pytest.raises(TypeError) as e:
        l.intersect(XY, tol=1e-7)
    assert str(e.value) == "argument 'tol': 'float' object cannot be converted to 'Tolerance'"
    assert l.intersect(other=XY, tol=None) == l.intersect(XY)


NAN = float("nan")
# Each gives the sound result for a tolerance that admits nothing (NaN or
# negative: exact parallels are still parallel, concentric circles still
# concentric) or for sizes whose squares overflow (solved in scaled units).
HOSTILE = [
    ("parallel_lines_nan", line(0, 0, 0, 0, 1, 0), line(0, 5, 1, 0, 1, 0), Tolerance(angular=NAN), "parallel"),
    ("line_along_plane_minus_inf", line(2, 0, 3, 0, 0, 1), Plane(P(2, 0, 2), X), Tolerance(angular=-math.inf),
     "coincident"),
    ("line_off_plane_nan", line(3, 0, 3, 0, 0, 1), Plane(P(2, 0, 2), X), Tolerance(angular=NAN), "parallel"),
    ("parallel_2d_lines_negative", line2(0, 0, 1, 0), line2(0, 1, 1, 0), Tolerance(-1, -1, -1), "parallel"),
    ("concentric_2d_circles_nan", circle2(5, 1, 3), circle2(5, 1, 1), Tolerance(NAN, NAN, 0), "empty"),
    ("huge_line_sphere", line(-3e300, 0.5e300, 0, 1, 0, 0), Sphere(O, 1e300), Tolerance(), "two_points"),
    ("huge_line_circle2d", line2(-3e300, 0.5e300, 1, 0), circle2(0, 0, 1e300), Tolerance(), "points"),
    ("huge_circles2d", circle2(0, 0, 1e300), circle2(1e300, 0, 1e300), Tolerance(), "points"),
]


@pytest.mark.parametrize("a, b, tol, kind", [c[1:] for c in HOSTILE], ids=[c[0] for c in HOSTILE])
def test_hostile_tolerances_and_sizes_give_the_sound_result(a, b, tol, kind):
    got, payload = a.intersect(b, tol)
    assert got == kind
    scale = 1e300 if kind in ("two_points", "points") else 1.0
    for p in points_of(got, payload):
        assert all(math.isfinite(c) for c in _coords(p))
        # Every point lies on both shapes, to the scale of the shapes.
        if scale > 1.0:
            for shape in (a, b):
                assert abs(_implicit(shape, p)) <= 1e-12 * scale, (shape, p)


def _coords(p):
    return (p.x, p.y, getattr(p, "z", 0.0))


def _implicit(shape, p):
    """Signed distance-like residual of p on a line, circle or sphere."""
    if isinstance(shape, Sphere):
        return math.dist(_coords(p), _coords(shape.center())) - shape.radius()
    if isinstance(shape, Circle2D):
        return math.dist((p.x, p.y), (shape.center().x, shape.center().y)) - shape.radius()
    return shape.project_point(p)[-1]


def test_tolerance_is_used():
    l = line(-5, 0, 1.001, 1, 0, 0)
    assert l.intersect(UNIT_SPHERE)[0] == "empty"
    assert l.intersect(UNIT_SPHERE, Tolerance(0.01, 1e-12, 1e-9))[0] == "tangent"
    assert line(0, 0, 0.001, 1, 0, 0).intersect(XY, Tolerance(0.01, 1e-12, 1e-9)) == ("coincident", None)


# ---- deprecated aliases ---------------------------------------------------------

L = line(-5, 0, 0.5, 1, 0, 0)
ALIASES = [
    (L, "intersect_plane", "plane", Plane(O, X)),
    (L, "intersect_cylinder", "cylinder", UNIT_CYLINDER),
    (L, "intersect_cone", "cone", CONE45),
    (L, "intersect_sphere", "sphere", UNIT_SPHERE),
    (L, "intersect_torus", "torus", TORUS),
    (L, "intersect_line", "other", line(0, -1, 0, 0, 1, 0)),
    (L, "intersect_circle", "circle", Circle3D(O, Y, 1.0)),
    (line(-5, 0, 0, 1, 0, 0), "intersect_ellipse", "ellipse", ELLIPSE),
    (line(4, -5, 0, 0, 1, 0), "intersect_parabola", "parabola", PARABOLA),
    (line(2, -5, 0, 0, 1, 0), "intersect_hyperbola", "hyperbola", HYPERBOLA),
    (CIRCLE, "intersect_plane", "plane", Plane(O, Y)),
    (CIRCLE, "intersect_cylinder", "cylinder", Cylinder(P(1, 0, 0), Z, 1.0)),
    (CIRCLE, "intersect_cone", "cone", CONE45),
    (CIRCLE, "intersect_sphere", "sphere", Sphere(P(1, 0, 0), 1.0)),
    (CIRCLE, "intersect_circle", "other", Circle3D(P(1, 0, 0), Z, 1.0)),
    (Circle3D(O, Z, 1.5), "intersect_ellipse", "ellipse", ELLIPSE),
    (CIRCLE, "intersect_parabola", "parabola", PARABOLA),
    (Circle3D(O, Z, 2.0), "intersect_hyperbola", "hyperbola", HYPERBOLA),
    (ELLIPSE, "intersect_plane", "plane", Plane(O, X)),
    (ELLIPSE, "intersect_cylinder", "cylinder", Cylinder(O, Z, 1.5)),
    (ELLIPSE, "intersect_cone", "cone", CONE45),
    (ELLIPSE, "intersect_sphere", "sphere", Sphere(O, 1.5)),
    (ELLIPSE, "intersect_ellipse", "other", Ellipse3D(O, Z, Y, 2.0, 1.0)),
    (PARABOLA, "intersect_plane", "plane", Plane(P(1, 0, 0), X)),
    (PARABOLA, "intersect_cylinder", "cylinder", UNIT_CYLINDER),
    (PARABOLA, "intersect_cone", "cone", CONE45),
    (PARABOLA, "intersect_sphere", "sphere", UNIT_SPHERE),
    (HYPERBOLA, "intersect_plane", "plane", Plane(P(2, 0, 0), X)),
    (HYPERBOLA, "intersect_cylinder", "cylinder", Cylinder(O, Z, 2.0)),
    (HYPERBOLA, "intersect_cone", "cone", CONE45),
    (HYPERBOLA, "intersect_sphere", "sphere", Sphere(O, 2.0)),
    (line2(0, 0, 1, 0), "intersect_line", "other", line2(1, 1, 0, 1)),
    (line2(-5, 0, 1, 0), "intersect_circle", "circle", circle2(0, 0, 1)),
    (circle2(0, 0, 1), "intersect_circle", "other", circle2(1, 0, 1)),
]
ALIAS_IDS = [f"{type(r).__name__}.{name}" for r, name, _, _ in ALIASES]


def test_the_alias_table_is_complete():
    assert len(ALIASES) == 34
    for cls in RECEIVERS:
        names = {n for n in dir(cls) if n.startswith("intersect_")}
        assert names == {name for r, name, _, _ in ALIASES if type(r) is cls}


@pytest.mark.parametrize("receiver, name, arg, other", ALIASES, ids=ALIAS_IDS)
def test_alias_warns_once_and_returns_what_intersect_returns(receiver, name, arg, other):
    expected = receiver.intersect(other)
    assert expected[0] not in ("empty", "coincident")  # a case that computes something
    message = f"{type(receiver).__name__}.{name} is deprecated since 0.29.0; use intersect"
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = getattr(receiver, name)(other)
        by_keyword = getattr(receiver, name)(**{arg: other, "tol": None})
    assert result == expected and by_keyword == expected
    assert [(w.category, str(w.message)) for w in caught] == [(DeprecationWarning, message)] * 2
    assert caught[0].filename == __file__  # reported at the caller
    with pytest.warns(DeprecationWarning, match=f"^{message}$"):
        getattr(receiver, name)(other, Tolerance.default())


@pytest.mark.parametrize("receiver, name, arg, other", ALIASES, ids=ALIAS_IDS)
def test_alias_raises_under_an_error_filter(receiver, name, arg, other):
    message = f"{type(receiver).__name__}.{name} is deprecated since 0.29.0; use intersect"
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(DeprecationWarning) as e:
            getattr(receiver, name)(other)
    assert str(e.value) == message


@pytest.mark.parametrize("receiver, name, arg, other", ALIASES, ids=ALIAS_IDS)
def test_alias_argument_errors_come_before_the_warning(receiver, name, arg, other):
    cls = type(other).__name__
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        with pytest.raises(TypeError) as e:
            getattr(receiver, name)(5)
        assert str(e.value) == f"argument '{arg}': 'int' object cannot be converted to '{cls}'"
        # no trial of other classes: a shape of another accepted class is refused too
        wrong = TORUS if not isinstance(other, Torus) else UNIT_SPHERE
        with pytest.raises(TypeError) as e:
            getattr(receiver, name)(wrong)
        assert str(e.value) == f"argument '{arg}': '{type(wrong).__name__}' object cannot be converted to '{cls}'"
        with pytest.raises(TypeError) as e:
            getattr(receiver, name)(other, 5)
        assert str(e.value) == "argument 'tol': 'int' object cannot be converted to 'Tolerance'"
        with pytest.raises(TypeError) as e:
            getattr(receiver, name)()
        assert str(e.value) == f"{type(receiver).__name__}.{name}() missing 1 required positional argument: '{arg}'"
    assert caught == []


