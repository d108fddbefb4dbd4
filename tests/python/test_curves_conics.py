"""Ellipse3D, Parabola3D and Hyperbola3D: construction, evaluation, parameters and transforms."""
import math
import random

import pytest

from tavrilon import Axis3D, Frame3D, Point3D, Transform, Vector3D
from tavrilon.curves import Ellipse3D, Hyperbola3D, Parabola3D

from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
TWO_PI = 6.283185307179586
O = Point3D(0, 0, 0)
X, Y, Z = Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1)
ELLIPSE = ERRORS.EllipseConstructionError
PARABOLA = ERRORS.ParabolaConstructionError
HYPERBOLA = ERRORS.HyperbolaConstructionError


def raises(message, build):
    with pytest.raises(ValueError) as info:
        build()
    assert str(info.value) == message


def close3(p, q, eps=1e-12):
    return abs(p.x - q.x) <= eps and abs(p.y - q.y) <= eps and abs(p.z - q.z) <= eps


def vec_close(v, w, eps=1e-12):
    return all(abs(a - b) <= eps for a, b in zip(v.components(), w.components()))


def diff(p, q):
    return Vector3D(p.x - q.x, p.y - q.y, p.z - q.z)


def ellipse(a=2.0, b=1.0, center=O):
    return Ellipse3D(center, Z, X, a, b)


def parabola(f=0.5, apex=O):
    return Parabola3D(apex, Z, X, f)


def hyperbola(a=2.0, b=1.0, center=O):
    return Hyperbola3D(center, Z, X, a, b)


@pytest.mark.parametrize("cls", [Ellipse3D, Parabola3D, Hyperbola3D])
def test_class_traits(cls):
    assert cls.__module__ == "tavrilon.curves"
    assert cls.__hash__ is None


def test_default_reprs():
    for curve in (ellipse(), parabola(), hyperbola()):
        assert repr(curve).startswith(f"<tavrilon.curves.{type(curve).__name__} object at ")


# ---- construction checks in order ----------------------------------------------

W = Frame3D.world()


@pytest.mark.parametrize(
    "build, message",
    [
        (lambda: Ellipse3D(O, Z, X, 2.0, 0.0), ELLIPSE.NonPositiveRadius),
        (lambda: Ellipse3D(O, Z, X, 2.0, -1.0), ELLIPSE.NonPositiveRadius),
        (lambda: Ellipse3D(O, Z, X, 1.0, 2.0), ELLIPSE.InvertedRadii),
        (lambda: Ellipse3D(O, Z, Z, 2.0, 1.0), ELLIPSE.NullNormal),
        (lambda: Ellipse3D(O, Z, Vector3D(0, 0, -4), 2.0, 1.0), ELLIPSE.NullNormal),
        (lambda: Ellipse3D(O, Vector3D(0, 0, 0), X, nan, 1.0), ELLIPSE.NullNormal),
        (lambda: Ellipse3D(O, Z, Vector3D(0, 0, 0), 2.0, 1.0), ELLIPSE.NullNormal),
        (lambda: Ellipse3D(Point3D(nan, 0, 0), Vector3D(0, 0, 0), X, 2.0, 1.0), ELLIPSE.NonFinite),
        (lambda: Ellipse3D(O, Z, X, nan, 1.0), ELLIPSE.NonFinite),
        (lambda: Ellipse3D(O, Z, X, 2.0, inf), ELLIPSE.NonFinite),
        (lambda: Ellipse3D.from_frame(W, 1.0, 2.0), ELLIPSE.InvertedRadii),
        (lambda: Ellipse3D.from_frame(W, 2.0, -1.0), ELLIPSE.NonPositiveRadius),
        (lambda: Ellipse3D.from_frame(W, -inf, -1.0), ELLIPSE.NonFinite),
        (lambda: Ellipse3D.from_center_and_points(O, Point3D(5e-8, 0, 0), Point3D(0, 1, 0)),
         ELLIPSE.NullAxis),
        (lambda: Ellipse3D.from_center_and_points(O, O, Point3D(0, 1, 0)), ELLIPSE.NullAxis),
        (lambda: Ellipse3D.from_center_and_points(O, Point3D(3, 0, 0), Point3D(1, 4, 0)),
         ELLIPSE.InvertedAxis),
        (lambda: Ellipse3D.from_center_and_points(O, Point3D(3, 0, 0), Point3D(7, 0, 0)),
         ELLIPSE.InvertedAxis),
        (lambda: Ellipse3D.from_center_and_points(O, Point3D(3, 0, 0), Point3D(nan, 0, 0)), ELLIPSE.NonFinite),
        # a major axis whose length overflows
        (lambda: Ellipse3D.from_center_and_points(Point3D(-1e200, 0, 0), Point3D(1e200, 0, 0), Point3D(0, 1, 0)),
         ELLIPSE.NonFinite),
        (lambda: Parabola3D(O, Z, X, 0.0), PARABOLA.NonPositiveFocal),
        (lambda: Parabola3D(O, Z, X, nan), PARABOLA.NonFinite),
        (lambda: Parabola3D(O, Z, Z, 1.0), PARABOLA.NullNormal),
        (lambda: Parabola3D(O, Vector3D(0, 0, 0), X, nan), PARABOLA.NullNormal),
        (lambda: Parabola3D(Point3D(0, inf, 0), Z, X, 1.0), PARABOLA.NonFinite),
        (lambda: Parabola3D.from_frame(W, -1.0), PARABOLA.NonPositiveFocal),
        (lambda: Parabola3D.from_frame(W, inf), PARABOLA.NonFinite),
        (lambda: Hyperbola3D(O, Z, X, 2.0, 0.0), HYPERBOLA.NonPositiveRadius),
        (lambda: Hyperbola3D(O, Z, X, -0.0, 1.0), HYPERBOLA.NonPositiveRadius),
        (lambda: Hyperbola3D(O, Vector3D(0, 0, 0), X, 2.0, nan), HYPERBOLA.NullNormal),
        (lambda: Hyperbola3D(O, Z, X, 2.0, -inf), HYPERBOLA.NonFinite),
        (lambda: Hyperbola3D(O, Z, Vector3D(nan, 0, 0), 2.0, 1.0), HYPERBOLA.NonFinite),
        (lambda: Hyperbola3D.from_frame(W, 1.0, 0.0), HYPERBOLA.NonPositiveRadius),
        (lambda: Hyperbola3D.from_frame(W, nan, 0.0), HYPERBOLA.NonFinite),
        (lambda: Hyperbola3D.from_center_and_points(O, Point3D(1, 0, 0), Point3D(1, 0, 0)), HYPERBOLA.ConfusedPoints),
        (lambda: Hyperbola3D.from_center_and_points(O, O, Point3D(1, 0, 0)), HYPERBOLA.ConfusedPoints),
        (lambda: Hyperbola3D.from_center_and_points(O, Point3D(1, 0, 0), O), HYPERBOLA.ConfusedPoints),
        (lambda: Hyperbola3D.from_center_and_points(O, Point3D(1, 0, 0), Point3D(3, 0, 0)), HYPERBOLA.CollinearPoints),
        (lambda: Hyperbola3D.from_center_and_points(O, Point3D(1, 0, 0), Point3D(-3, 5e-8, 0)),
         HYPERBOLA.CollinearPoints),
        (lambda: Hyperbola3D.from_center_and_points(O, Point3D(1, 0, 0), Point3D(0, inf, 0)), HYPERBOLA.NonFinite),
    ],
)
def test_construction_failures(build, message):
    raises(message, build)


def test_ellipse_construction():
    e = Ellipse3D(O, Z, Vector3D(1, 0, 1), 2.0, 1.0)  # the hint's part along the normal is dropped
    assert e == ellipse() and e.eval_point(0) == Point3D(2, 0, 0)
    assert Ellipse3D(O, Z, X, 1.5, 1.5).minor_radius() == 1.5
    assert Ellipse3D.from_frame(W, 1.0, 1.0) == Ellipse3D(O, Z, X, 1.0, 1.0)
    c = Point3D(1, 1, 1)
    p = Ellipse3D.from_center_and_points(c, Point3D(4, 1, 1), Point3D(1, 3, 1))
    assert (p.major_radius(), p.minor_radius(), p.center()) == (3.0, 2.0, c)
    assert close3(p.eval_point(math.pi / 2), Point3D(1, 3, 1)) and p.eval_point(0) == Point3D(4, 1, 1)
    # s2 fixes the minor radius by its distance from the major axis only
    assert Ellipse3D.from_center_and_points(c, Point3D(4, 1, 1), Point3D(2, 3, 1)) == p
    q = Ellipse3D.from_center_and_points(O, Point3D(2, 0, 0), Point3D(0, 1, 0))
    assert q == ellipse()
    assert Ellipse3D.from_center_and_points(O, Point3D(1, 0, 0), Point3D(0, 1, 0)).minor_radius() == 1.0
    assert e.area() == 6.283185307179586 and e.bounds() == (0.0, TWO_PI)


def test_parabola_and_hyperbola_construction():
    assert Parabola3D.from_frame(W, 0.5) == parabola() and parabola().focal() == 0.5
    assert Parabola3D(O, Z, Vector3D(3, 0, 7), 0.5) == parabola()
    assert parabola().bounds() == (-inf, inf)
    h = Hyperbola3D(Point3D(1, 2, 3), Z, X, 1.0, 3.0)  # minor above major is fine
    assert (h.center(), h.major_radius(), h.minor_radius()) == (Point3D(1, 2, 3), 1.0, 3.0)
    assert Hyperbola3D.from_frame(W, 1.0, 3.0) == Hyperbola3D(O, Z, X, 1.0, 3.0)
    assert h.bounds() == (-inf, inf)
    c = Point3D(1, 1, 1)
    through = Hyperbola3D.from_center_and_points(c, Point3D(2, 1, 1), Point3D(1 + math.sqrt(2), 2, 1))
    assert through.major_radius() == 1.0 and through.minor_radius() == 1.0
    assert close3(through.eval_point(math.asinh(1.0)), Point3D(1 + math.sqrt(2), 2, 1), 1e-15)
    assert through.eval_point(0) == Point3D(2, 1, 1)
    # s2 on the conjugate axis gives the same hyperbola, which misses s2
    assert Hyperbola3D.from_center_and_points(c, Point3D(2, 1, 1), Point3D(1, 2, 1)) == through
    # the minor radius may exceed the major one here too
    wide = Hyperbola3D.from_center_and_points(O, Point3D(1, 0, 0), Point3D(0.5, 3, 0))
    assert (wide.major_radius(), wide.minor_radius()) == (1.0, 3.0)
    flipped = Hyperbola3D.from_center_and_points(O, Point3D(1, 0, 0), Point3D(0, -1, 0))
    assert close3(flipped.eval_point(math.asinh(1.0)), Point3D(math.sqrt(2), -1, 0), 1e-15)


# ---- evaluation, derivatives and parameters --------------------------------------

@pytest.mark.parametrize("u", [0.0, 0.4, 2.0, -3.0, 7.5])
def test_ellipse_evaluation_and_derivatives(u):
    e = Ellipse3D(Point3D(1, 2, 3), Vector3D(1, 1, 1), Vector3D(1, -1, 0), 3.0, 1.25)
    p = e.eval_point(u)
    h = 1e-6
    numeric = diff(e.eval_point(u + h), e.eval_point(u - h))
    assert vec_close(e.eval_derivative(u, 1), Vector3D(*(c / (2 * h) for c in numeric.components())), 1e-8)
    assert vec_close(e.eval_derivative(u, 2), diff(e.center(), p), 1e-14)
    assert vec_close(e.eval_derivative(u, 4), diff(p, e.center()), 1e-14)
    assert e.eval_derivative(u, 5) == e.eval_derivative(u, 1)
    assert e.eval_derivative(u, 4294967295) == e.eval_derivative(u, 3)
    assert e.eval_points([u, 0.0]) == [p, e.eval_point(0.0)]
    assert abs(p.distance(e.center()) - math.hypot(3 * math.cos(u), 1.25 * math.sin(u))) < 1e-14


@pytest.mark.parametrize("u", [0.0, 1.0, -2.5, 4.0])
def test_parabola_and_hyperbola_derivatives(u):
    p = Parabola3D(Point3D(1, 0, 0), Vector3D(0, 0, 1), Vector3D(0, 1, 0), 1.0)  # opens towards +y, y-axis is -x
    assert close3(p.eval_point(u), Point3D(1 - u, u * u / 4, 0))
    assert vec_close(p.eval_derivative(u, 1), Vector3D(-1, u / 2, 0))
    assert vec_close(p.eval_derivative(u, 2), Vector3D(0, 0.5, 0))
    for order in (3, 4, 4294967295):
        assert p.eval_derivative(u, order) == Vector3D(0, 0, 0)
    h = hyperbola()
    assert h.eval_derivative(u, 1) == h.eval_derivative(u, 3)
    assert h.eval_derivative(u, 2) == h.eval_derivative(u, 4)
    assert vec_close(h.eval_derivative(u, 2), diff(h.eval_point(u), O), 1e-12 * math.cosh(u))
    assert vec_close(h.eval_derivative(u, 1), Vector3D(2 * math.sinh(u), math.cosh(u), 0), 1e-12 * math.cosh(u))


@pytest.mark.parametrize("curve", [ellipse(), parabola(), hyperbola()])
def test_derivative_order_zero(curve):
    raises("order must be >= 1 (use eval_point for order 0)", lambda: curve.eval_derivative(1.0, 0))


def test_parabola_and_hyperbola_points():
    p = Parabola3D(O, Z, X, 1.0)
    assert p.eval_point(0.0) == O and p.parameter_of(O) == 0.0
    assert p.eval_point(2.0) == Point3D(1, 2, 0)
    assert p.parameter_of(Point3D(-7, 3, 9)) == 3.0  # off the curve: its coordinate along y
    h = Hyperbola3D(Point3D(1, 1, 1), Z, X, 2.0, 0.5)
    assert h.eval_point(0.0) == Point3D(3, 1, 1) and h.parameter_of(Point3D(3, 1, 1)) == 0.0
    for t in (-3.0, -0.2, 0.9, 5.0):
        assert abs(h.parameter_of(h.eval_point(t)) - t) < 1e-12
        assert abs(p.parameter_of(p.eval_point(t)) - t) < 1e-15


def test_ellipse_parameter_of():
    e = Ellipse3D(Point3D(1, 2, 3), Vector3D(0, 1, 1), Vector3D(1, 0, 0), 3.0, 1.0)
    for t in [0.0, 0.1, 1.0, 3.0, 4.5, TWO_PI - 1e-6]:
        assert abs(e.parameter_of(e.eval_point(t)) - t) < 1e-12
    assert e.parameter_of(e.center()) == 0.0
    # the eccentric angle, not the polar angle: (X, Y) = (1, 1) on a = 2, b = 1 is atan2(2, 1)
    assert ellipse().parameter_of(Point3D(1, 1, 0)) == math.atan2(2, 1)
    assert ellipse().parameter_of(Point3D(1, -1e-300, 0)) < TWO_PI


# ---- transformed and equality ---------------------------------------------------

def test_transformed():
    scale = Transform.scaling(Point3D(1, 2, 3), 2.0)
    assert parabola(0.5).transformed(scale).focal() == 1.0
    e2 = ellipse().transformed(scale)
    assert (e2.major_radius(), e2.minor_radius()) == (4.0, 2.0)
    h2 = hyperbola().transformed(scale)
    assert (h2.major_radius(), h2.minor_radius()) == (4.0, 2.0)
    rot = Transform.rotation(Axis3D(Point3D(1, 0, 0), Vector3D(1, 1, 0)), 0.8)
    for curve in (ellipse(), parabola(), hyperbola()):
        moved = curve.transformed(rot)
        for t in (0.0, 0.7, -1.3):
            assert close3(moved.eval_point(t), rot.apply_point(curve.eval_point(t)), 1e-12)
        mirrored = curve.transformed(Transform.mirror_point(O))
        assert close3(mirrored.eval_point(0.5), Transform.mirror_point(O).apply_point(curve.eval_point(-0.5)), 1e-12)
    zero = Transform.scaling(O, 0.0)
    raises(ELLIPSE.NullNormal, lambda: ellipse().transformed(zero))
    raises(PARABOLA.NullNormal, lambda: parabola().transformed(zero))
    raises(HYPERBOLA.NullNormal, lambda: hyperbola().transformed(zero))
    huge = Transform.scaling(O, 1e300)
    raises(ELLIPSE.NonFinite, lambda: Ellipse3D(O, Z, X, 1e10, 1.0).transformed(huge))
    raises(PARABOLA.NonFinite, lambda: Parabola3D(O, Z, X, 1e10).transformed(huge))
    raises(HYPERBOLA.NonFinite, lambda: hyperbola().transformed(Transform.translation(Vector3D(nan, 0, 0))))
    # a scale that underflows the minor radius to zero
    raises(ELLIPSE.NonPositiveRadius, lambda: Ellipse3D(O, Z, X, 1.0, 1e-300).transformed(Transform.scaling(O, 1e-30)))
    raises(HYPERBOLA.NonPositiveRadius, lambda: Hyperbola3D(O, Z, X, 1.0, 1e-300).transformed(Transform.scaling(O, 1e-30)))
    raises(PARABOLA.NonPositiveFocal, lambda: Parabola3D(O, Z, X, 1e-300).transformed(Transform.scaling(O, 1e-30)))


def test_equality():
    assert ellipse() == ellipse() and ellipse() != ellipse(2.0, 0.5)
    assert ellipse() != hyperbola() and parabola() != 3
    assert Hyperbola3D(O, Z, X, 2, 1) != Hyperbola3D(O, Vector3D(0, 0, -1), X, 2, 1)
    assert Parabola3D(O, Z, X, 1.0) == Parabola3D(Point3D(-0.0, 0, 0), Z, X, 1.0)
    with pytest.raises(TypeError):
        ellipse() <= ellipse()
    with pytest.raises(TypeError):
        hash(parabola())


def test_random_round_trips():
    rng = random.Random(7)
    for _ in range(100):
        center = Point3D(*(rng.uniform(-10, 10) for _ in range(3)))
        normal = Vector3D(*(rng.uniform(-1, 1) for _ in range(3)))
        hint = Vector3D(*(rng.uniform(-1, 1) for _ in range(3)))
        b = rng.uniform(0.1, 3)
        e = Ellipse3D(center, normal, hint, b + rng.uniform(0, 3), b)
        t = rng.uniform(0, TWO_PI)
        assert abs(e.parameter_of(e.eval_point(t)) - t) < 1e-9
        f = Ellipse3D.from_center_and_points(center, e.eval_point(0), e.eval_point(math.pi / 2))
        assert abs(f.major_radius() - e.major_radius()) < 1e-12 and abs(f.minor_radius() - b) < 1e-12
        assert close3(f.eval_point(t), e.eval_point(t), 1e-9)
