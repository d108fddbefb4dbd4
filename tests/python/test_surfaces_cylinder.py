"""Cylinder: construction checks, evaluation, inverse evaluation."""
import math

import pytest

from tavrilon import Axis3D, Frame3D, Point3D, Transform, Vector3D
from tavrilon.surfaces import Cylinder

from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
O = Point3D(0, 0, 0)
Z = Vector3D(0, 0, 1)
CYLINDER = ERRORS.CylinderConstructionError


@pytest.mark.parametrize(
    "build, message",
    [
        (lambda: Cylinder(O, Z, -1.0), CYLINDER.NegativeRadius),
        (lambda: Cylinder(O, Vector3D(0, 0, 0), -1.0), CYLINDER.NullDirection),
        (lambda: Cylinder(O, Vector3D(0, 0, 0), nan), CYLINDER.NullDirection),
        (lambda: Cylinder(Point3D(nan, 0, 0), Vector3D(0, 0, 0), 1.0), CYLINDER.NonFinite),
        (lambda: Cylinder(O, Z, inf), CYLINDER.NonFinite),
        (lambda: Cylinder(O, Z, nan), CYLINDER.NonFinite),
        (lambda: Cylinder.from_axis(Axis3D(O, Z), -1e-300), CYLINDER.NegativeRadius),
        (lambda: Cylinder.from_axis(Axis3D(O, Z), inf), CYLINDER.NonFinite),
        (lambda: Cylinder.from_frame(Frame3D.world(), -1.0), CYLINDER.NegativeRadius),
        (lambda: Cylinder.from_frame(Frame3D.world(), nan), CYLINDER.NonFinite),
    ],
)
def test_construction_failures(build, message):
    with pytest.raises(ValueError) as info:
        build()
    assert str(info.value) == message


@pytest.mark.parametrize("radius", [0.0, -0.0, 1e-300, 2.0])
def test_accepted_radii(radius):
    c = Cylinder(O, Z, radius)
    assert c.radius() == radius
    assert math.copysign(1, c.radius()) == math.copysign(1, radius)


def test_frame_from_the_axis_direction():
    c = Cylinder(O, Vector3D(0, 0, 5), 2.0)
    assert c.eval_point(0, 1) == Point3D(2, 0, 1)
    d = Cylinder(Point3D(1, 2, 3), Vector3D(1, 0, 0), 3.0)
    assert d.eval_point(0, 0) == Point3D(1, 5, 3)
    assert d.eval_derivative(0, 0, 0, 1) == Vector3D(1, 0, 0)


def test_from_axis_equals_the_constructor():
    a = Axis3D(Point3D(1, -1, 2), Vector3D(1, 2, 2))
    assert Cylinder.from_axis(a, 1.5) == Cylinder(a.origin(), a.direction(), 1.5)
    assert Cylinder.from_axis(axis=a, radius=1.5) == Cylinder(center=a.origin(), axis_direction=a.direction(), radius=1.5)


def test_from_frame_uses_the_frame():
    f = Frame3D(Point3D(1, 2, 3), Vector3D(1, 0, 0), Vector3D(0, 0, 1))
    c = Cylinder.from_frame(f, 2.0)
    assert c.eval_point(0, 0) == Point3D(1, 2, 5)
    assert c.eval_point(0, 4) == Point3D(5, 2, 5)


def test_derivatives():
    c = Cylinder(O, Z, 2.0)
    u = 0.3
    s, k = math.sin(u), math.cos(u)
    assert c.eval_derivative(u, 7, 1, 0) == Vector3D(2 * -s, 2 * k, 0)
    assert c.eval_derivative(u, 7, 2, 0) == Vector3D(-2 * k, -2 * s, 0)
    assert c.eval_derivative(u, 7, 0, 1) == Z
    assert c.eval_derivative(u, 7, 1, 1) == Vector3D(0, 0, 0)
    assert c.eval_derivative(u, 7, 0, 2) == Vector3D(0, 0, 0)


@pytest.mark.parametrize(
    "point, expected",
    [
        (Point3D(0, 0, 0), (0.0, 0.0, 2.0)),
        (Point3D(0, -5, 1), (3 * math.pi / 2, 1.0, 3.0)),
        (Point3D(-3, 0, -2), (math.pi, -2.0, 1.0)),
        (Point3D(2, 0, 4), (0.0, 4.0, 0.0)),
    ],
)
def test_projection(point, expected):
    c = Cylinder(O, Z, 2.0)
    assert c.project_point(point) == pytest.approx(expected, abs=1e-15)
    assert c.parameters_of(point) == pytest.approx(expected[:2], abs=1e-15)


def test_parameters_wrap_into_one_turn():
    c = Cylinder(O, Z, 1.0)
    u, _ = c.parameters_of(Point3D(0, -1, 0))
    assert u == 3 * math.pi / 2
    # an angle a hair below 0 wraps to exactly 0, not to 2 pi
    assert c.parameters_of(Point3D(1, -1e-17, 0))[0] == 0.0


def test_zero_radius_measures_the_distance_to_the_axis():
    c = Cylinder(O, Z, 0.0)
    assert c.project_point(Point3D(3, 4, 9)) == (math.atan2(4, 3), 9.0, 5.0)
    assert c.contains(Point3D(0, 0, 3))


def test_transformed_radius():
    c = Cylinder(Point3D(1, 1, 1), Vector3D(1, 1, 0), 1.5)
    assert c.transformed(Transform.scaling(Point3D(4, -2, 0), 2)).radius() == 3.0
    assert c.transformed(Transform.mirror_point(Point3D(4, -2, 0))).radius() == 1.5
    with pytest.raises(ValueError, match="^" + CYLINDER.NullDirection + "$"):
        c.transformed(Transform.scaling(Point3D(4, -2, 0), 0))


@pytest.mark.parametrize(
    "center, normal, radius",
    [((0, 0, 0), (0, 0, 1), 2.0), ((1, -2, 3), (1, 1, 0.5), 0.75), ((5, 5, 5), (0, -1, 0), 0.0)],
)
def test_from_circle_runs_through_the_circle(center, normal, radius):
    from tavrilon.curves import Circle3D

    circle = Circle3D(Point3D(*center), Vector3D(*normal), radius)
    cyl = Cylinder.from_circle(circle)
    assert cyl.radius() == radius
    for k in range(12):
        t = k * 0.5
        assert cyl.eval_point(t, 0.0) == circle.eval_point(t)
    with pytest.raises(TypeError) as info:
        Cylinder.from_circle(cyl)
    assert str(info.value) == "argument 'circle': 'Cylinder' object cannot be converted to 'Circle3D'"
