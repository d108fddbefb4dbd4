"""Sphere: construction checks, poles, area and volume."""
import math

import pytest

from tavrilon import Frame3D, Point3D, Tolerance, Transform, Vector3D
from tavrilon.surfaces import Sphere

from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
O = Point3D(0, 0, 0)
SPHERE = ERRORS.SphereConstructionError


@pytest.mark.parametrize(
    "build, message",
    [
        (lambda: Sphere(O, -1.0), SPHERE.NegativeRadius),
        (lambda: Sphere(Point3D(nan, 0, 0), 1.0), SPHERE.NonFinite),
        (lambda: Sphere(Point3D(nan, 0, 0), -1.0), SPHERE.NonFinite),
        (lambda: Sphere(O, inf), SPHERE.NonFinite),
        (lambda: Sphere(O, nan), SPHERE.NonFinite),
        (lambda: Sphere.from_frame(Frame3D.world(), -1.0), SPHERE.NegativeRadius),
        (lambda: Sphere.from_frame(Frame3D.world(), nan), SPHERE.NonFinite),
        (lambda: Sphere(O, 1.0).transformed(Transform.scaling(O, 0.0)), SPHERE.NullDirection),
    ],
)
def test_construction_failures(build, message):
    with pytest.raises(ValueError) as info:
        build()
    assert str(info.value) == message


def test_world_frame_at_the_centre():
    s = Sphere(Point3D(1, 2, 3), 2.0)
    assert s.center() == Point3D(1, 2, 3) and s.radius() == 2.0
    assert s.eval_point(0, 0) == Point3D(3, 2, 3)
    top = s.eval_point(0, math.pi / 2)
    assert top.distance(Point3D(1, 2, 5)) < 1e-15
    assert s == Sphere.from_frame(Frame3D.from_z(Point3D(1, 2, 3), Vector3D(0, 0, 1)), 2.0)


def test_from_frame_orients_the_parameters():
    f = Frame3D(Point3D(1, 2, 3), Vector3D(1, 0, 0), Vector3D(0, 1, 0))
    s = Sphere.from_frame(f, 2.0)
    assert s != Sphere(Point3D(1, 2, 3), 2.0)
    assert s.eval_point(0, 0) == Point3D(1, 4, 3)


@pytest.mark.parametrize("radius, area, volume", [(1.0, 12.566370614359172, 4.1887902047863905), (0.0, 0.0, 0.0),
                                                  (2.0, 50.26548245743669, 33.510321638291124)])
def test_area_and_volume(radius, area, volume):
    s = Sphere(O, radius)
    assert s.area() == area and s.volume() == volume


@pytest.mark.parametrize(
    "point, expected",
    [
        (Point3D(1, 2, 3), (0.0, math.pi / 2, 2.0)),            # the centre goes to the north pole
        (Point3D(1, 2, -4), (0.0, -math.pi / 2, 5.0)),          # on the axis below
        (Point3D(1, 2, 10), (0.0, math.pi / 2, 5.0)),
        (Point3D(1 + 5e-10, 2, -4), (0.0, -math.pi / 2, 5.0)),  # within 1e-9 of the axis
        (Point3D(1, 0, 3), (3 * math.pi / 2, 0.0, 0.0)),
        (Point3D(-3, 2, 3), (math.pi, 0.0, 2.0)),
    ],
)
def test_projection(point, expected):
    s = Sphere(Point3D(1, 2, 3), 2.0)
    assert s.project_point(point) == pytest.approx(expected, abs=1e-15)


def test_parameter_ranges():
    s = Sphere(Point3D(0.5, -0.5, 1), 1.5)
    for i in range(40):
        a = 0.3 * i
        p = Point3D(4 * math.cos(a) * math.sin(2 * a), 4 * math.sin(a), 3 * math.cos(1.7 * a))
        u, v = s.parameters_of(p)
        assert 0 <= u < 2 * math.pi and -math.pi / 2 <= v <= math.pi / 2


@pytest.mark.parametrize(
    "point, confusion, inside",
    [
        (Point3D(2, 1, 1), 0.0, True),
        (Point3D(2.25, 1, 1), 0.25, True),
        (Point3D(2.25, 1, 1), 0.24, False),
        (Point3D(1, 1, 0.5), 0.5, True),   # inside the ball, half a radius from the surface
        (Point3D(1, 1, 1), 0.99, False),   # the centre is a radius away
        (Point3D(1, 1, 1), 1.0, True),
    ],
)
def test_containment(point, confusion, inside):
    s = Sphere(Point3D(1, 1, 1), 1.0)
    assert s.contains(point, Tolerance(confusion=confusion)) is inside
