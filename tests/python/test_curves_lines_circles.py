"""Line3D, Line2D, Circle3D and Circle2D from Python."""
import math
import random

import pytest

import tavrilon
from tavrilon import Axis3D, Frame3D, Point2D, Point3D, Tolerance, Transform, Vector2D, Vector3D
from tavrilon.curves import Circle2D, Circle3D, Line2D, Line3D

from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
TWO_PI = 6.283185307179586
O = Point3D(0, 0, 0)
Z = Vector3D(0, 0, 1)
LINE = ERRORS.LineConstructionError
CIRCLE = ERRORS.CircleConstructionError


def raises(message, build):
    with pytest.raises(ValueError) as info:
        build()
    assert str(info.value) == message


def close3(p, q, eps=1e-12):
    return abs(p.x - q.x) <= eps and abs(p.y - q.y) <= eps and abs(p.z - q.z) <= eps


def close2(p, q, eps=1e-12):
    return abs(p.x - q.x) <= eps and abs(p.y - q.y) <= eps


# ---- registration and class traits --------------------------------------------

def test_curves_submodule_order():
    assert tavrilon.curves.__all__ == [
        "Line3D", "Circle3D", "Ellipse3D", "Parabola3D", "Hyperbola3D", "BSplineCurve3D", "Line2D", "Circle2D",
        "TrimmedCurve3D", "TrimmedCurve2D"]


@pytest.mark.parametrize("cls", [Line3D, Line2D, Circle3D, Circle2D])
def test_class_traits(cls):
    assert cls.__module__ == "tavrilon.curves"
    with pytest.raises(TypeError, match="not an acceptable base type"):
        type("Sub", (cls,), {})
    assert cls.__hash__ is None


def test_line3d_and_circle3d_have_default_repr():
    assert repr(Line3D(O, Z)).startswith("<tavrilon.curves.Line3D object at ")
    assert repr(Circle3D(O, Z, 1)).startswith("<tavrilon.curves.Circle3D object at ")


# ---- construction: checks in order, exact messages -----------------------------



@pytest.mark.parametrize(
    "build, message",
    [
        (lambda: Line3D(O, Vector3D(0, 0, 0)), LINE.NullDirection),
        (lambda: Line3D(Point3D(nan, 0, 0), Vector3D(0, 0, 0)), LINE.NonFinite),
        (lambda: Line3D(O, Vector3D(inf, 0, 0)), LINE.NonFinite),
        (lambda: Line3D(O, Vector3D(1e-160, 0, 0)), LINE.NullDirection),
        (lambda: Line3D.from_two_points(Point3D(1, 2, 3), Point3D(1, 2, 3)), LINE.ConfusedPoints),
        (lambda: Line3D.from_two_points(O, Point3D(1e-200, 0, 0)), LINE.ConfusedPoints),
        (lambda: Line3D.from_two_points(O, Point3D(nan, 0, 0)), LINE.NonFinite),
        (lambda: Line3D.from_two_points(Point3D(nan, 0, 0), O), LINE.NonFinite),
        (lambda: Line3D.from_two_points(Point3D(inf, 0, 0), Point3D(inf, 0, 0)), LINE.NonFinite),
        # a difference whose length overflows
        (lambda: Line3D.from_two_points(Point3D(-1e200, 0, 0), Point3D(1e200, 0, 0)), LINE.NonFinite),
        (lambda: Line3D.from_two_points(Point3D(-1e308, 0, 0), Point3D(1e308, 0, 0)), LINE.NonFinite),
        (lambda: Line2D(Point2D(0, 0), Vector2D(0, 0)), LINE.NullDirection),
        (lambda: Line2D(Point2D(nan, 0), Vector2D(0, 0)), LINE.NonFinite),
        (lambda: Line2D(Point2D(0, 0), Vector2D(0, -inf)), LINE.NonFinite),
        (lambda: Circle3D(O, Vector3D(0, 0, 0), 1), CIRCLE.NullNormal),
        (lambda: Circle3D(Point3D(nan, 0, 0), Vector3D(0, 0, 0), 1), CIRCLE.NonFinite),
        (lambda: Circle3D(O, Vector3D(0, 0, 0), nan), CIRCLE.NullNormal),
        (lambda: Circle3D(O, Z, -1), CIRCLE.NegativeRadius),
        (lambda: Circle3D(O, Z, nan), CIRCLE.NonFinite),
        (lambda: Circle3D(O, Z, -inf), CIRCLE.NonFinite),
        (lambda: Circle3D.from_axis(Axis3D(O, Z), -1), CIRCLE.NegativeRadius),
        (lambda: Circle3D.from_axis(Axis3D(O, Z), inf), CIRCLE.NonFinite),
        (lambda: Circle3D.from_frame(Frame3D.world(), inf), CIRCLE.NonFinite),
        (lambda: Circle3D.from_frame(Frame3D.world(), -1e-300), CIRCLE.NegativeRadius),
        (lambda: Circle3D.from_three_points(Point3D(1, 0, 0), Point3D(0, 1, 0), Point3D(1, 5e-8, 0)),
         CIRCLE.ConfusedPoints),
        (lambda: Circle3D.from_three_points(Point3D(1, 0, 0), Point3D(1, 0, 0), Point3D(0, 1, 0)),
         CIRCLE.ConfusedPoints),
        (lambda: Circle3D.from_three_points(Point3D(0, 0, 0), Point3D(1, 1, 1), Point3D(3, 3, 3)),
         CIRCLE.CollinearPoints),
        (lambda: Circle3D.from_three_points(Point3D(nan, 0, 0), Point3D(0, 1, 0), Point3D(-1, 0, 0)), CIRCLE.NonFinite),
        (lambda: Circle2D(Point2D(0, 0), -1), CIRCLE.NegativeRadius),
        (lambda: Circle2D(Point2D(0, 0), nan), CIRCLE.NonFinite),
        (lambda: Circle2D(Point2D(nan, 0), -1), CIRCLE.NonFinite),
    ],
)
def test_construction_failures(build, message):
    raises(message, build)


def test_line_construction():
    line = Line3D(Point3D(1, 2, 3), Vector3D(0, 0, 2))
    assert line.origin() == Point3D(1, 2, 3) and line.direction() == Vector3D(0, 0, 1)
    assert line == Line3D(Point3D(1, 2, 3), Vector3D(0, 0, 1))
    assert Line3D(O, Vector3D(1e-150, 0, 0)).direction() == Vector3D(1, 0, 0)
    # a direction whose squared length overflows is still made unit
    assert Line3D(O, Vector3D(1e200, 0, 0)).direction() == Vector3D(1, 0, 0)
    assert Line3D(O, Vector3D(1e200, 1e200, 0)).direction() == Line3D(O, Vector3D(1, 1, 0)).direction()
    two = Line3D.from_two_points(Point3D(1, 2, 3), Point3D(1, 2, 8))
    assert two.origin() == Point3D(1, 2, 3) and two.direction() == Vector3D(0, 0, 1)
    assert two.eval_point(5) == Point3D(1, 2, 8)
    assert Line3D.from_two_points(O, Point3D(3, 4, 0)).direction() == Vector3D(0.6, 0.8, 0)
    assert Line3D.from_two_points(O, Point3D(1e-150, 0, 0)).direction() == Vector3D(1, 0, 0)
    axis = Axis3D(Point3D(1, 1, 1), Vector3D(0, 3, 4))
    from_axis = Line3D.from_axis(axis)
    assert from_axis.origin() == axis.origin() and from_axis.direction() == axis.direction()
    l2 = Line2D(Point2D(1, 2), Vector2D(0, 3))
    assert l2.direction() == Vector2D(0, 1) and repr(l2) == "Line2D(origin=(1, 2), direction=(0, 1))"
    assert repr(Line2D(Point2D(0, 0), Vector2D(2, 0))) == "Line2D(origin=(0, 0), direction=(1, 0))"
    assert Line2D(Point2D(0, 0), Vector2D(1, 1)) == Line2D(Point2D(0, 0), Vector2D(2, 2))


def test_circle_construction():
    c = Circle3D(O, Z, 2)
    assert c.eval_point(0) == Point3D(2, 0, 0)
    assert (c.center(), c.normal(), c.radius()) == (O, Z, 2.0)
    assert close3(Circle3D(O, Vector3D(1, 0, 0), 2).eval_point(0), Point3D(0, 2, 0))
    # radius 0 is a valid degenerate circle for every constructor that takes one
    for degenerate in (Circle3D(O, Z, 0), Circle3D.from_axis(Axis3D(O, Z), 0.0), Circle3D.from_frame(Frame3D.world(), 0)):
        assert degenerate.radius() == 0.0 and degenerate.eval_point(1.0) == O
    neg_zero = Circle3D.from_frame(Frame3D.world(), -0.0)
    assert math.copysign(1, neg_zero.radius()) == -1
    assert Circle3D.from_axis(Axis3D(O, Vector3D(0, 0, 5)), 2) == c
    framed = Frame3D(Point3D(1, 2, 3), Vector3D(0, 1, 0), Vector3D(0, 0, 1))
    fc = Circle3D.from_frame(framed, 1)
    assert fc.center() == Point3D(1, 2, 3) and fc.normal() == Vector3D(0, 1, 0)
    assert fc.eval_point(0) == Point3D(1, 2, 4)
    three = Circle3D.from_three_points(Point3D(1, 0, 0), Point3D(0, 1, 0), Point3D(-1, 0, 0))
    assert close3(three.center(), O) and abs(three.radius() - 1) < 1e-15 and close3(Point3D(*three.normal().components()), Point3D(0, 0, 1))
    assert close3(three.eval_point(0), Point3D(1, 0, 0))
    assert abs(three.parameter_of(Point3D(0, 1, 0)) - math.pi / 2) < 1e-15
    assert abs(three.parameter_of(Point3D(-1, 0, 0)) - math.pi) < 1e-15
    # a side of exactly 1e-7 passes the confusion test (and then counts as collinear)
    raises(CIRCLE.CollinearPoints,
           lambda: Circle3D.from_three_points(Point3D(0, 0, 0), Point3D(1e-7, 0, 0), Point3D(0, 1, 0)))
    assert (c.circumference(), Circle3D(O, Z, 1).circumference()) == (4 * math.pi, TWO_PI)
    assert c.disk_area() == 12.566370614359172
    assert Circle2D(Point2D(1, 2), 3).eval_point(0) == Point2D(4, 2)
    assert repr(Circle2D(Point2D(1, 2), 3)) == "Circle2D(center=(1, 2), radius=3)"
    assert repr(Circle2D(Point2D(0.5, -0.0), 1e-7)) == "Circle2D(center=(0.5, -0), radius=0.0000001)"
    assert Circle2D(Point2D(0, 0), 0).radius() == 0.0


def test_circle_through_random_points():
    rng = random.Random(5)
    for _ in range(50):
        pts = [Point3D(*(rng.uniform(-5, 5) for _ in range(3))) for _ in range(3)]
        c = Circle3D.from_three_points(*pts)
        assert close3(c.eval_point(0), pts[0], 1e-9)
        t1, t2 = c.parameter_of(pts[1]), c.parameter_of(pts[2])
        assert 0 < t1 < t2 < TWO_PI
        for p in pts:
            assert abs(c.center().distance(p) - c.radius()) < 1e-9 and c.contains(p)


# ---- equality ------------------------------------------------------------------

def test_equality():
    assert Line3D(O, Vector3D(1, 0, 0)) == Line3D(O, Vector3D(2, 0, 0))
    assert Line3D(O, Vector3D(1, 0, 0)) != Line3D(O, Vector3D(-1, 0, 0))
    assert Line3D(O, Z) != Circle3D(O, Z, 1)
    assert Line3D(O, Z) != 5 and not (Line3D(O, Z) == 5)
    with pytest.raises(TypeError):
        Line3D(O, Z) < Line3D(O, Z)
    with pytest.raises(TypeError):
        hash(Line3D(O, Z))
    assert Circle3D(O, Z, 1) == Circle3D(O, Z, 1)
    assert Circle3D(O, Z, 0.0) == Circle3D.from_frame(Frame3D.world(), -0.0)
    # same point set, different start: unequal
    assert Circle3D(O, Z, 1) != Circle3D.from_frame(Frame3D(O, Z, Vector3D(0, 1, 0)), 1)
    assert Circle2D(Point2D(0, 0), 1) == Circle2D(Point2D(0, 0), 1)
    assert Circle2D(Point2D(0, 0), 1) != Circle2D(Point2D(0, 0), 2)


# ---- evaluation and derivatives ------------------------------------------------

def test_line_evaluation():
    line = Line3D(Point3D(1, 2, 3), Vector3D(1, 0, 0))
    assert line.eval_points([]) == [] and line.eval_points((0.0, 2.0)) == [Point3D(1, 2, 3), Point3D(3, 2, 3)]
    assert line.eval_derivative(7.0, 1) == Vector3D(1, 0, 0)
    for order in (2, 7, 4294967295):
        assert line.eval_derivative(0.5, order) == Vector3D(0, 0, 0)
    l2 = Line2D(Point2D(0, 0), Vector2D(1, 0))
    assert l2.eval_point(2) == Point2D(2, 0) and l2.eval_derivative(0, 3) == Vector2D(0, 0)
    assert l2.eval_derivative(0, 1) == Vector2D(1, 0)


@pytest.mark.parametrize("u", [0.0, 0.3, 2.0, -4.0, 10.0])
def test_circle_derivatives_repeat_every_four_orders(u):
    c = Circle3D(Point3D(1, -2, 0.5), Vector3D(1, 2, 3), 1.5)
    h = 1e-6
    numeric = (c.eval_point(u + h).x - c.eval_point(u - h).x) / (2 * h)
    assert abs(c.eval_derivative(u, 1).components()[0] - numeric) < 1e-8
    p, center = c.eval_point(u), c.center()
    assert close3(Point3D(*c.eval_derivative(u, 4).components()),
                  Point3D(p.x - center.x, p.y - center.y, p.z - center.z), 1e-14)
    assert c.eval_derivative(u, 5) == c.eval_derivative(u, 1)
    assert c.eval_derivative(u, 6) == c.eval_derivative(u, 2)
    assert c.eval_derivative(u, 4294967295) == c.eval_derivative(u, 3)
    d1, d2 = c.eval_derivative(u, 1), c.eval_derivative(u, 2)
    assert abs(d1.components()[0] + c.eval_derivative(u, 3).components()[0]) < 1e-15
    assert abs(d2.dot(d1)) < 1e-12
    c2 = Circle2D(Point2D(1, 2), 3)
    assert close2(c2.eval_point(u), Point2D(1 + 3 * math.cos(u), 2 + 3 * math.sin(u)))
    assert close2(Point2D(*(lambda v: (v.x, v.y))(c2.eval_derivative(u, 1))), Point2D(-3 * math.sin(u), 3 * math.cos(u)))
    assert c2.eval_derivative(u, 8) == c2.eval_derivative(u, 4)


@pytest.mark.parametrize("curve", [Line3D(O, Z), Line2D(Point2D(0, 0), Vector2D(1, 0)), Circle3D(O, Z, 1),
                                   Circle2D(Point2D(0, 0), 1)])
def test_derivative_order_checks(curve):
    raises("order must be >= 1 (use eval_point for order 0)", lambda: curve.eval_derivative(0.0, 0))
    with pytest.raises(OverflowError, match="number too small to fit in target type"):
        curve.eval_derivative(0.0, -1)
    with pytest.raises(OverflowError, match="number too large to fit in target type"):
        curve.eval_derivative(0.0, 4294967296)
    with pytest.raises(TypeError, match="^argument 'order': "):
        curve.eval_derivative(0.0, 2.0)
    with pytest.raises(TypeError, match="^argument 'us': "):
        curve.eval_points("abc")
    assert curve.eval_derivative(0.0, True) == curve.eval_derivative(0.0, 1)


def test_binding_messages():
    line = Line3D(O, Z)
    with pytest.raises(TypeError, match=r"^Line3D.project_point\(\) missing 1 required positional argument: 'point'$"):
        line.project_point()
    with pytest.raises(TypeError, match=r"^Circle3D.eval_point\(\) takes 1 positional arguments but 2 were given$"):
        Circle3D(O, Z, 1).eval_point(1, 2)
    with pytest.raises(TypeError, match="^argument 'tol': 'float' object cannot be converted to 'Tolerance'$"):
        line.contains(O, 1e-3)
    with pytest.raises(TypeError, match="^argument 'point': 'Point2D' object cannot be converted to 'Point3D'$"):
        line.parameter_of(Point2D(0, 0))
    assert line.project_point(point=Point3D(1, 0, 0), tol=None) == line.project_point(Point3D(1, 0, 0))


# ---- projection, containment and parameters -----------------------------------

def test_line_queries():
    line = Line3D(O, Vector3D(1, 0, 0))
    p = Point3D(1, 5, 0)
    assert line.parameter_of(p) == 1.0 and line.project_point(p) == (1.0, 5.0) and not line.contains(p)
    near = Point3D(2, 5e-8, 0)
    assert line.project_point(near) == (2.0, 0.0) and line.contains(near)
    assert line.contains(Point3D(3, 1e-7, 0))
    assert not line.contains(Point3D(3, 1.000001e-7, 0))
    assert line.contains(Point3D(3, 1e-3, 0), Tolerance(confusion=1e-3))
    assert line.project_points([p, near]) == [(1.0, 5.0), (2.0, 0.0)] and line.project_points([]) == []
    t, d = line.project_point(Point3D(inf, 0, 0))
    assert math.isnan(d)
    assert not line.contains(Point3D(nan, 0, 0))
    assert line.bounds() == (-inf, inf)
    l2 = Line2D(Point2D(0, 0), Vector2D(1, 0))
    assert l2.parameter_of(Point2D(5, 7)) == 5.0 and l2.project_point(Point2D(5, 7)) == (5.0, 7.0)
    assert not l2.contains(Point2D(5, 7)) and l2.contains(Point2D(5, 1e-7))
    assert l2.project_points([Point2D(1, 0)]) == [(1.0, 0.0)]


def test_circle3d_queries():
    c = Circle3D(O, Z, 2)
    assert c.parameter_of(O) == 0.0 and c.parameter_of(Point3D(0, 0, 4)) == 0.0
    assert c.parameter_of(Point3D(0, -5, 3)) == 4.71238898038469
    assert c.project_point(O) == (0.0, 2.0)  # the center: angle 0 at distance r
    assert c.project_point(Point3D(0, 0, 4)) == (0.0, math.sqrt(20))
    t, d = c.project_point(Point3D(0, 5, 0))
    assert abs(t - math.pi / 2) < 1e-15 and d == 3.0
    assert c.contains(Point3D(2, 0, 1e-7)) and not c.contains(Point3D(2, 0, 1.1e-7))
    assert c.bounds() == (0.0, TWO_PI)
    t, d = c.project_point(Point3D(nan, 0, 0))
    assert t == 0.0 and math.isnan(d)
    assert not c.contains(Point3D(nan, 0, 0))


@pytest.mark.parametrize(
    "angle, radius, expected",
    [
        (TWO_PI - 5e-8, 1.0, 0.0),
        (TWO_PI - 1e-9, 1.0, 0.0),
        (TWO_PI - 2e-7, 1.0, None),
        (TWO_PI - 2e-7, 0.1, 0.0),  # 2e-7 rad on radius 0.1 is 2e-8 of arc
    ],
)
def test_circle3d_seam_rule(angle, radius, expected):
    c = Circle3D(O, Z, radius)
    p = c.eval_point(angle)
    t, d = c.project_point(p)
    assert d == 0.0
    if expected is None:
        assert abs(t - angle) < 1e-12 and t > 6.28
    else:
        assert t == expected
    # Circle2D keeps its angle: no seam rule
    c2 = Circle2D(Point2D(0, 0), radius)
    t2, d2 = c2.project_point(c2.eval_point(angle))
    assert t2 > 6.28 and d2 == 0.0


def test_degenerate_circle_projects_at_zero():
    c = Circle3D(Point3D(1, 1, 1), Z, 0.0)
    for p in [Point3D(0, 0, 0), Point3D(1, 0, 1), Point3D(5, 5, 5)]:
        t, d = c.project_point(p)
        assert t == 0.0 and d == p.distance(Point3D(1, 1, 1))


def test_circle2d_queries():
    c = Circle2D(Point2D(0, 0), 1)
    assert c.parameter_of(Point2D(0, 0)) == 0.0
    assert c.parameter_of(Point2D(1, -1)) == 5.497787143782138
    assert c.project_point(Point2D(2, 0)) == (0.0, 1.0)
    t, d = c.project_point(Point2D(1, -1e-12))
    assert TWO_PI - 2e-12 < t < TWO_PI and d == 0.0
    assert c.contains(Point2D(0, 1 + 5e-8)) and not c.contains(Point2D(0, 1 + 2e-7))
    assert c.project_points([Point2D(0, 2), Point2D(-3, 0)]) == [(math.pi / 2, 1.0), (math.pi, 2.0)]


# ---- transformed ---------------------------------------------------------------

def test_line_transformed():
    line = Line3D(Point3D(1, 2, 3), Vector3D(0, 1, 0))
    moved = line.transformed(Transform.translation(Vector3D(1, 1, 1)))
    assert moved.origin() == Point3D(2, 3, 4) and moved.direction() == Vector3D(0, 1, 0)
    raises(LINE.NullDirection, lambda: line.transformed(Transform.scaling(O, 0.0)))
    raises(LINE.NonFinite, lambda: line.transformed(Transform.scaling(O, inf)))
    rotated = line.transformed(Transform.rotation(Axis3D(O, Z), math.pi / 2))
    assert close3(Point3D(*rotated.direction().components()), Point3D(-1, 0, 0))
    scaled = line.transformed(Transform.scaling(O, 1e300))
    assert scaled.direction() == Vector3D(0, 1, 0)


def test_circle_transformed():
    c = Circle3D(Point3D(1, 0, 0), Z, 2)
    doubled = c.transformed(Transform.scaling(O, 2))
    assert doubled.radius() == 4 and doubled.center() == Point3D(2, 0, 0)
    mirrored = c.transformed(Transform.mirror_point(O))
    assert mirrored.radius() == 2 and mirrored.center() == Point3D(-1, 0, 0)
    # a transform with negative determinant: the image at t is the image of the point at -t
    for t in (0.3, 1.0, 4.0):
        assert close3(mirrored.eval_point(t), Transform.mirror_point(O).apply_point(c.eval_point(-t)))
    raises(CIRCLE.NullNormal, lambda: c.transformed(Transform.scaling(O, 0.0)))
    raises(CIRCLE.NonFinite, lambda: c.transformed(Transform.translation(Vector3D(inf, 0, 0))))
    moved = c.transformed(Transform.rotation(Axis3D(O, Vector3D(1, 0, 0)), 0.7))
    for t in (0.0, 1.0, 2.5):
        assert close3(moved.eval_point(t), Transform.rotation(Axis3D(O, Vector3D(1, 0, 0)), 0.7).apply_point(c.eval_point(t)))


# ---- properties against brute force -------------------------------------------

def random_circle(rng):
    center = Point3D(*(rng.uniform(-5, 5) for _ in range(3)))
    normal = Vector3D(*(rng.uniform(-1, 1) for _ in range(3)))
    return Circle3D(center, normal, rng.uniform(0.1, 4))


def test_circle_projection_against_sampling():
    rng = random.Random(11)
    n = 20000
    for _ in range(30):
        c = random_circle(rng)
        ts = [TWO_PI * i / n for i in range(n)]
        samples = c.eval_points(ts)
        for _ in range(5):
            p = Point3D(*(rng.uniform(-8, 8) for _ in range(3)))
            t, d = c.project_point(p)
            best = min(range(n), key=lambda i: samples[i].distance(p))
            # refine the sampled minimum by a local golden search
            lo, hi = ts[best] - TWO_PI / n, ts[best] + TWO_PI / n
            for _ in range(80):
                m1, m2 = lo + (hi - lo) * 0.382, lo + (hi - lo) * 0.618
                if c.eval_point(m1).distance(p) < c.eval_point(m2).distance(p):
                    hi = m2
                else:
                    lo = m1
            assert abs(d - c.eval_point(lo).distance(p)) < 1e-9
            assert c.contains(p) == (d == 0.0)
            # residual orthogonal to the tangent
            foot = c.eval_point(t)
            tangent = c.eval_derivative(t, 1)
            r = Vector3D(p.x - foot.x, p.y - foot.y, p.z - foot.z)
            assert abs(r.dot(tangent)) <= 1e-9 * (1 + r.magnitude() * tangent.magnitude())


def test_points_on_curves_are_contained():
    rng = random.Random(3)
    for _ in range(50):
        c = random_circle(rng)
        line = Line3D(Point3D(*(rng.uniform(-5, 5) for _ in range(3))), Vector3D(*(rng.uniform(-1, 1) for _ in range(3))))
        for t in [rng.uniform(0, TWO_PI) for _ in range(5)]:
            assert c.contains(c.eval_point(t)) and line.contains(line.eval_point(t * 10))
            pt, d = c.project_point(c.eval_point(t))
            assert d == 0.0 and (abs(pt - t) < 1e-9 or pt == 0.0)
            assert abs(line.parameter_of(line.eval_point(t * 10)) - t * 10) < 1e-12
