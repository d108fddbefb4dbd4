"""Plane: construction checks, frames, evaluation, inverse evaluation."""
import math

import pytest

from tavrilon import Frame3D, Point3D, Tolerance, Vector3D
from tavrilon.surfaces import Plane

from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
O = Point3D(0, 0, 0)
PLANE = ERRORS.PlaneConstructionError


def frame_of(plane):
    """(origin, x, y) read back through evaluation."""
    o = plane.eval_point(0, 0)
    return o, plane.eval_derivative(0, 0, 1, 0), plane.eval_derivative(0, 0, 0, 1)


@pytest.mark.parametrize(
    "build, message",
    [
        (lambda: Plane(O, Vector3D(0, 0, 0)), PLANE.NullNormal),
        (lambda: Plane(O, Vector3D(1e-160, 0, 0)), PLANE.NullNormal),
        (lambda: Plane(Point3D(nan, 0, 0), Vector3D(0, 0, 0)), PLANE.NonFinite),
        (lambda: Plane(O, Vector3D(0, inf, 1)), PLANE.NonFinite),
        (lambda: Plane.from_coefficients(0, 0, 0, 1), PLANE.DegenerateEquation),
        (lambda: Plane.from_coefficients(1e-200, 0, 0, 1), PLANE.DegenerateEquation),
        (lambda: Plane.from_coefficients(0, 0, 1e-300, 1e300), PLANE.DegenerateEquation),
        (lambda: Plane.from_coefficients(0, 0, 1, nan), PLANE.NonFinite),
        (lambda: Plane.from_coefficients(0, 0, 0, inf), PLANE.NonFinite),
        (lambda: Plane.from_three_points(O, Point3D(1e-8, 0, 0), Point3D(0, 1, 0)), PLANE.ConfusedPoints),
        (lambda: Plane.from_three_points(O, Point3D(1, 0, 0), O), PLANE.CollinearPoints),
        (lambda: Plane.from_three_points(O, Point3D(1, 1, 1), Point3D(3, 3, 3)), PLANE.CollinearPoints),
        (lambda: Plane.from_three_points(O, Point3D(1, 0, 0), Point3D(nan, 1, 0)), PLANE.NonFinite),
        (lambda: Plane.from_three_points(O, Point3D(inf, 0, 0), Point3D(0, 1, 0)), PLANE.NonFinite),
    ],
)
def test_construction_failures(build, message):
    with pytest.raises(ValueError) as info:
        build()
    assert str(info.value) == message


@pytest.mark.parametrize(
    "build, name",
    [
        (lambda: Plane((0, 0, 0), Vector3D(0, 0, 1)), "point"),
        (lambda: Plane(O, (0, 0, 1)), "normal"),
        (lambda: Plane.from_frame(O), "frame"),
        (lambda: Plane.from_coefficients(0, 0, "1", 0), "c"),
        (lambda: Plane.from_three_points(O, O, None), "p3"),
    ],
)
def test_argument_errors_name_the_argument(build, name):
    with pytest.raises(TypeError) as info:
        build()
    assert str(info.value).startswith(f"argument '{name}': ")


def test_plane_from_point_and_normal():
    p = Plane(Point3D(1, 2, 3), Vector3D(0, 0, 2))
    assert p.normal() == Vector3D(0, 0, 1)
    assert frame_of(p) == (Point3D(1, 2, 3), Vector3D(1, 0, 0), Vector3D(0, 1, 0))
    assert p == Plane.from_frame(Frame3D.from_z(Point3D(1, 2, 3), Vector3D(0, 0, 1)))


@pytest.mark.parametrize(
    "coefficients, origin, normal, x, y",
    [
        ((0, 0, 1, -5), Point3D(0, 0, 5), Vector3D(0, 0, 1), Vector3D(0, 1, 0), Vector3D(-1, 0, 0)),
        ((2, 0, 0, 4), Point3D(-2, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 0, -1), Vector3D(0, 1, 0)),
        ((0, -3, 0, 6), Point3D(0, 2, 0), Vector3D(0, -1, 0), Vector3D(0, 0, 1), Vector3D(-1, 0, 0)),
        # a^2 + b^2 + c^2 overflows, the coefficients do not: still a unit normal
        ((1e200, 0, 0, 1), Point3D(-1e-200, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 0, -1), Vector3D(0, 1, 0)),
        ((0, 0, -1e300, 1e300), Point3D(0, 0, 1), Vector3D(0, 0, -1), Vector3D(0, -1, 0), Vector3D(-1, 0, 0)),
    ],
)
def test_from_coefficients_frames(coefficients, origin, normal, x, y):
    p = Plane.from_coefficients(*coefficients)
    assert p.normal() == normal
    assert frame_of(p) == (origin, x, y)


def test_from_coefficients_origin_on_the_largest_coefficient_axis():
    assert Plane.from_coefficients(1, 1, 1, -3).eval_point(0, 0) == Point3D(0, 0, 3)
    assert Plane.from_coefficients(1, 2, 1, -4).eval_point(0, 0) == Point3D(0, 2, 0)
    for scale in (1.0, 1e300):
        p = Plane.from_coefficients(scale, -2 * scale, 3 * scale, 4 * scale)
        q = p.eval_point(0.7, -1.3)
        assert abs(q.x - 2 * q.y + 3 * q.z + 4) < 1e-14
        assert p.normal().components() == pytest.approx([c / 14**0.5 for c in (1, -2, 3)], abs=1e-15)


def test_from_three_points():
    p = Plane.from_three_points(Point3D(1, 1, 1), Point3D(3, 1, 1), Point3D(1, 5, 1))
    assert frame_of(p) == (Point3D(1, 1, 1), Vector3D(1, 0, 0), Vector3D(0, 1, 0))
    assert p.normal() == Vector3D(0, 0, 1)
    # the order of the points orients the normal
    assert Plane.from_three_points(Point3D(1, 1, 1), Point3D(1, 5, 1), Point3D(3, 1, 1)).normal() == Vector3D(0, 0, -1)


def test_from_frame_keeps_the_frame():
    f = Frame3D(Point3D(1, 2, 3), Vector3D(0, 0, 1), Vector3D(1, 1, 0))
    g = Frame3D(Point3D(1, 2, 3), Vector3D(0, 0, 1), Vector3D(1, 0, 0))
    a, b = Plane.from_frame(f), Plane.from_frame(g)
    assert a.normal() == b.normal() and a != b
    assert frame_of(a) == (f.origin(), f.x_direction(), f.y_direction())


def test_evaluation_and_derivatives():
    p = Plane.from_frame(Frame3D(Point3D(1, 2, 3), Vector3D(0, 0, 1), Vector3D(1, 1, 0)))
    x, y = p.eval_derivative(0, 0, 1, 0), p.eval_derivative(0, 0, 0, 1)
    assert p.eval_point(2, -3) == Point3D(1 + 2 * x.components()[0] - 3 * y.components()[0],
                                          2 + 2 * x.components()[1] - 3 * y.components()[1], 3)
    for u, v in ((0, 0), (1e6, -5), (nan, inf)):
        assert p.eval_derivative(u, v, 1, 0) == x and p.eval_derivative(u, v, 0, 1) == y
        for du, dv in ((2, 0), (1, 1), (0, 2)):
            assert p.eval_derivative(u, v, du, dv) == Vector3D(0, 0, 0)


def test_evaluation_keeps_negative_zero_coordinates():
    # O + u x + v y, summed without a z term
    p = Plane.from_frame(Frame3D(Point3D(-0.0, -0.0, -0.0), Vector3D(0, 0, 1), Vector3D(1, 0, 0)))
    q = p.eval_point(-0.0, -0.0)
    assert [math.copysign(1.0, c) for c in (q.x, q.y, q.z)] == [-1.0, -1.0, -1.0]


def test_parameters_of_and_projection():
    p = Plane(Point3D(0, 0, 1), Vector3D(0, 0, 1))
    above = Point3D(2, -3, 6)
    assert p.parameters_of(above) == (2.0, -3.0)
    assert p.project_point(above) == (2.0, -3.0, 5.0)
    assert not p.contains(above)
    # exactly the default confusion away
    flat = Plane(O, Vector3D(0, 0, 1))
    assert flat.contains(Point3D(7, 8, 1e-7))
    assert flat.project_point(Point3D(7, 8, 1e-7)) == (7.0, 8.0, 0.0)
    assert not flat.contains(Point3D(7, 8, 1.0000001e-7))
    assert p.contains(Point3D(7, 8, 1.5), Tolerance(confusion=0.5))


def unit(v):
    n = math.hypot(*v)
    return [c / n for c in v]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


@pytest.mark.parametrize(
    "points, scale",
    [
        (((1e200, -3e199, 2e199), (-5e199, 2e200, 1e199), (3e199, 1e199, -2e200)), 1e200),
        (((1e160, 1e160, 1e160), (-1e160, 2e160, 0), (5e159, -1e160, 3e160)), 1e160),
        (((3e300, 0, 0), (0, 5e300, 0), (0, 0, 7e300)), 1e300),
        # one short edge and one whose squared length overflows, either way round
        (((0, 0, 0), (1, 0, 0), (0, 1e200, 0)), 1e200),
        (((0, 0, 0), (1e200, 0, 0), (0, 1, 0)), 1e200),
        (((5, -2, 1), (5, 1e180, 1), (6, -2, 3e190)), 1e190),
    ],
)
def test_from_three_points_far_apart(points, scale):
    # squared distances overflow; the plane still passes through all three points
    p1, p2, p3 = (Point3D(*q) for q in points)
    plane = Plane.from_three_points(p1, p2, p3)
    assert plane.eval_point(0, 0) == p1
    shrunk = [[c / scale for c in q] for q in points]
    e1 = [b - a for a, b in zip(shrunk[0], shrunk[1])]
    e2 = [b - a for a, b in zip(shrunk[0], shrunk[2])]
    normal = plane.normal().components()
    assert math.hypot(*normal) == pytest.approx(1.0, abs=1e-15)
    assert normal == pytest.approx(unit(cross(e1, e2)), abs=1e-15)
    assert plane.eval_derivative(0, 0, 1, 0).components() == pytest.approx(unit(e1), abs=1e-15)
    size = max(abs(c) for q in points for c in q)
    for q, q_shrunk in zip(points, shrunk):
        height = sum((c - o) * n for c, o, n in zip(q_shrunk, shrunk[0], normal))
        assert abs(height) <= 1e-15 * size / scale
        back = plane.eval_point(*plane.parameters_of(Point3D(*q)))
        assert math.dist((back.x, back.y, back.z), q) <= 1e-15 * size


@pytest.mark.parametrize(
    "points",
    [
        ((0, 0, 0), (1e200, 1e200, 0), (3e200, 3e200, 0)),
        ((0, 0, 0), (1e200, 0, 0), (0, 0, 0)),
        ((0, 0, 0), (1e200, 0, 0), (1e200, 0, 0)),
        ((0, 0, 0), (1, 1, 1), (3e200, 3e200, 3e200)),
        ((-1e300, 2e300, 0), (1e300, -2e300, 0), (5e299, -1e300, 0)),
    ],
)
def test_from_three_points_far_apart_and_collinear(points):
    with pytest.raises(ValueError, match="^" + PLANE.CollinearPoints + "$"):
        Plane.from_three_points(*(Point3D(*q) for q in points))


def bits(v):
    return [c.hex() for c in v.components()]


def bits_of(hex_texts):
    return [float.fromhex(h).hex() for h in hex_texts]


@pytest.mark.parametrize(
    "points, normal, x",
    [
        (((1, 1, 1), (3, 1, 1), (1, 5, 1)), ("0x0.0p+0", "0x0.0p+0", "0x1.0p+0"), ("0x1.0p+0", "0x0.0p+0", "0x0.0p+0")),
        (
            ((0.1, -2.3, 4.7), (5.9, 1.25, -3.3), (-7.7, 0.3, 2.2)),
            ("0x1.13087cf302a69p-3", "0x1.bb65b36f1572ap-1", "0x1.ed36efbde0cbbp-2"),
            ("0x1.1ad42392c353dp-1", "0x1.5a38a72200c34p-2", "-0x1.861bc722b5241p-1"),
        ),
        (
            ((1e-3, 2e-3, -5e-4), (4e-3, -1e-3, 7e-4), (-2e-3, 6e-3, 3e-3)),
            ("-0x1.74a604dc1b026p-1", "-0x1.576bd24855204p-1", "0x1.2445f9c5bad4ap-3"),
            ("0x1.5c5f332b4cf88p-1", "-0x1.5c5f332b4cf89p-1", "0x1.16b28f55d72d4p-2"),
        ),
        # the cross product's squared length overflows, the edges' do not
        (
            ((1e150, -3e149, 2e149), (-5e149, 2e150, 1e149), (3e149, 1e149, -2e150)),
            ("-0x1.a889b8c98842dp-1", "-0x1.1128ad7673b8dp-1", "0x1.55a8f8aa59431p-3"),
            ("-0x1.1780fa324a40cp-1", "0x1.ac9290b382ebbp-1", "-0x1.2a232d027155ep-5"),
        ),
        (
            ((3e153, 0, 0), (0, 5e153, 0), (0, 0, 7e153)),
            ("0x1.9c171481602d6p-1", "0x1.ee82189b40367p-2", "0x1.61385ab8094b8p-2"),
            ("-0x1.076bfcd6fbeccp-1", "0x1.b7095010f9354p-1", "0x0.0p+0"),
        ),
    ],
)
def test_from_three_points_keeps_its_bits_on_ordinary_inputs(points, normal, x):
    plane = Plane.from_three_points(*(Point3D(*q) for q in points))
    assert bits(plane.normal()) == bits_of(normal)
    assert bits(plane.eval_derivative(0, 0, 1, 0)) == bits_of(x)
