"""Torus: construction checks, tube parameters, the self-crossing case."""
import math

import pytest

from tavrilon import Frame3D, Point3D, Transform, Vector3D
from tavrilon.surfaces import Torus

from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
O = Point3D(0, 0, 0)
Z = Vector3D(0, 0, 1)
TORUS = ERRORS.TorusConstructionError


@pytest.mark.parametrize(
    "build, message",
    [
        (lambda: Torus(O, Vector3D(0, 0, 0), 3.0, 1.0), TORUS.NullNormal),
        (lambda: Torus(O, Vector3D(0, 0, 0), -3.0, 1.0), TORUS.NullNormal),
        (lambda: Torus(O, Z, 3.0, -1.0), TORUS.NegativeRadius),
        (lambda: Torus(O, Z, inf, 1.0), TORUS.NonFinite),
        (lambda: Torus(O, Z, -1.0, nan), TORUS.NonFinite),
        (lambda: Torus(Point3D(0, 0, inf), Z, 3.0, 1.0), TORUS.NonFinite),
        (lambda: Torus.from_frame(Frame3D.world(), 1.0, -0.5), TORUS.NegativeRadius),
        (lambda: Torus.from_frame(Frame3D.world(), -1.0, nan), TORUS.NonFinite),
        (lambda: Torus(O, Z, 3.0, 1.0).transformed(Transform.scaling(O, 0.0)), TORUS.NullNormal),
    ],
)
def test_construction_failures(build, message):
    with pytest.raises(ValueError) as info:
        build()
    assert str(info.value) == message


@pytest.mark.parametrize("major, minor", [(1.0, 3.0), (0.0, 1.0), (2.0, 2.0), (0.0, 0.0), (-0.0, 1.0)])
def test_any_radius_relation_is_accepted(major, minor):
    t = Torus(O, Z, major, minor)
    assert (t.major_radius(), t.minor_radius()) == (major, minor)


def test_evaluation():
    t = Torus(O, Z, 3.0, 1.0)
    assert t.eval_point(0, 0) == Point3D(4, 0, 0)
    assert t.eval_point(0, math.pi).distance(Point3D(2, 0, 0)) < 1e-15
    assert t.eval_point(math.pi / 2, math.pi / 2).distance(Point3D(0, 3, 1)) < 1e-15
    assert t.u_bounds() == t.v_bounds() == (0.0, 6.283185307179586)


def test_derivatives_on_the_outer_equator():
    t = Torus(Point3D(1, 2, 3), Vector3D(1, 1, 0), 3.0, 0.5)
    for u in (0.0, 1.0, 4.0):
        rho = t.eval_point(u, 0)
        centre = Point3D(1, 2, 3)
        radial = [(getattr(rho, c) - getattr(centre, c)) / 3.5 for c in "xyz"]
        d02 = t.eval_derivative(u, 0, 0, 2).components()
        assert d02 == pytest.approx([-0.5 * r for r in radial], abs=1e-15)
        assert t.eval_derivative(u, 0, 1, 1) == Vector3D(0, 0, 0)


@pytest.mark.parametrize(
    "major, minor, point, expected",
    [
        (3.0, 1.0, O, (0.0, math.pi, 2.0)),                    # the centre: inner equator at angle 0
        (3.0, 1.0, Point3D(0, 3, 0), (math.pi / 2, 0.0, 1.0)),  # on the tube-centre circle
        (3.0, 1.0, Point3D(0, 0, 5), (0.0, math.atan2(5, -3), math.hypot(3, 5) - 1)),
        (1.0, 3.0, Point3D(0.5, 0, 0), (math.pi, math.pi, 1.5)),  # the opposite tube is nearer
        (1.0, 3.0, Point3D(2.5, 0, 0), (math.pi, math.pi, 0.5)),  # also from outside the axis gap
        (1.0, 3.0, Point3D(0, 0, 3.5), (0.0, math.atan2(3.5, -1), math.hypot(1, 3.5) - 3)),  # a tie keeps u
    ],
)
def test_projection(major, minor, point, expected):
    t = Torus(O, Z, major, minor)
    assert t.project_point(point) == pytest.approx(expected, abs=1e-15)


def test_self_crossing_foot():
    t = Torus(O, Z, 1.0, 3.0)
    u, v, d = t.project_point(Point3D(0.5, 0, 0))
    assert t.eval_point(u, v).distance(Point3D(2, 0, 0)) < 1e-15
    # the point's own tube would be farther: its foot is at -2 on x
    assert Point3D(0.5, 0, 0).distance(t.eval_point(0, math.pi)) == pytest.approx(2.5)


def test_parameters_wrap_into_one_turn():
    t = Torus(O, Z, 3.0, 1.0)
    u, v = t.parameters_of(Point3D(4, 0, -1e-3))
    assert u == 0.0 and v == pytest.approx(2 * math.pi - 1e-3, abs=1e-9)
    u, v = t.parameters_of(Point3D(0, -4, 0))
    assert u == pytest.approx(3 * math.pi / 2, abs=1e-15) and v == 0.0


def test_transformed_radii():
    t = Torus(Point3D(1, 2, 3), Vector3D(1, -1, 2), 3.0, 1.0)
    s = t.transformed(Transform.scaling(Point3D(-1, 0, 4), 2.0))
    assert (s.major_radius(), s.minor_radius()) == (6.0, 2.0)
    m = t.transformed(Transform.mirror_plane(Frame3D.world()))
    assert (m.major_radius(), m.minor_radius()) == (3.0, 1.0)
