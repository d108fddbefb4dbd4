"""Cone: construction checks, apex, derivatives and both nappes."""
import math

import pytest

from tavrilon import Frame3D, Point3D, Transform, Vector3D
from tavrilon.surfaces import Cone

from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
O = Point3D(0, 0, 0)
Z = Vector3D(0, 0, 1)
QUARTER = 0.7853981633974483
CONE = ERRORS.ConeConstructionError


@pytest.mark.parametrize(
    "build, message",
    [
        (lambda: Cone(O, Z, 0.0, 1.0), CONE.AngleOutOfRange),
        (lambda: Cone(O, Z, 1e-13, 1.0), CONE.AngleOutOfRange),
        (lambda: Cone(O, Z, math.pi / 2, 1.0), CONE.AngleOutOfRange),
        (lambda: Cone(O, Z, -math.pi / 2, 1.0), CONE.AngleOutOfRange),
        (lambda: Cone(O, Z, nan, 1.0), CONE.NonFinite),
        (lambda: Cone(O, Z, 0.5, -1.0), CONE.NegativeRadius),
        (lambda: Cone(O, Z, 0.0, nan), CONE.NonFinite),
        (lambda: Cone(O, Z, 0.0, -1.0), CONE.AngleOutOfRange),
        (lambda: Cone(O, Vector3D(0, 0, 0), nan, 1.0), CONE.NullDirection),
        (lambda: Cone(Point3D(0, inf, 0), Vector3D(0, 0, 0), 0.5, 1.0), CONE.NonFinite),
        (lambda: Cone.from_frame(Frame3D.world(), 0.0, 1.0), CONE.AngleOutOfRange),
        (lambda: Cone.from_frame(Frame3D.world(), 1e-13, 1.0), CONE.AngleOutOfRange),
        (lambda: Cone.from_frame(Frame3D.world(), -math.pi / 2, 1.0), CONE.AngleOutOfRange),
        (lambda: Cone.from_frame(Frame3D.world(), math.pi / 2, 1.0), CONE.AngleOutOfRange),
        (lambda: Cone.from_frame(Frame3D.world(), -9.9e-13, 1.0), CONE.AngleOutOfRange),
        (lambda: Cone.from_frame(Frame3D.world(), nan, -1.0), CONE.NonFinite),
        (lambda: Cone.from_frame(Frame3D.world(), 0.5, -1.0), CONE.NegativeRadius),
        (lambda: Cone.from_frame(Frame3D.world(), 0.0, inf), CONE.NonFinite),
        (lambda: Cone.from_two_points_and_radii(O, Point3D(0, 0, 1), 1.0, 1.0), CONE.DegenerateAngle),
        (lambda: Cone.from_two_points_and_radii(O, Point3D(0, 0, 1e-8), 1.0, 2.0), CONE.ConfusedPoints),
        (lambda: Cone.from_two_points_and_radii(O, Point3D(0, 0, 1e-8), -1.0, 2.0), CONE.ConfusedPoints),
        (lambda: Cone.from_two_points_and_radii(O, Point3D(0, 0, 1), -1.0, 2.0), CONE.NegativeRadius),
        (lambda: Cone.from_two_points_and_radii(O, Point3D(0, 0, 1), 1.0, inf), CONE.NonFinite),
        (lambda: Cone.from_two_points_and_radii(O, O, nan, 1.0), CONE.NonFinite),
        (lambda: Cone.from_two_points_and_radii(O, Point3D(0, 0, 1e-20), 0.0, 1.0), CONE.ConfusedPoints),
        (lambda: Cone.from_two_points_and_radii(O, Point3D(0, 0, 1e-3), 0.0, 1e12), CONE.DegenerateAngle),
    ],
)
def test_construction_failures(build, message):
    with pytest.raises(ValueError) as info:
        build()
    assert str(info.value) == message


@pytest.mark.parametrize("angle", [-0.5, -QUARTER, 1e-12, -1e-12, 1.5707963267948966 - 2e-12, -1.5])
def test_accepted_semi_angles_keep_their_sign(angle):
    for c in (Cone(O, Z, angle, 2.0), Cone.from_frame(Frame3D.world(), angle, 2.0)):
        assert c.semi_angle() == angle and c.ref_radius() == 2.0


def test_semi_angle_sign_orients_the_cone():
    c = Cone(O, Z, -0.5, 2.0)
    # a negative semi-angle narrows the cone towards +z
    assert c.eval_point(0, 1).x < 2.0 < Cone(O, Z, 0.5, 2.0).eval_point(0, 1).x


def test_from_two_points_and_radii():
    c = Cone.from_two_points_and_radii(O, Point3D(0, 0, 1), 1.0, 2.0)
    assert c.semi_angle() == QUARTER and c.ref_radius() == 1.0
    assert c.eval_point(0, 0) == Point3D(0, -1, 0)
    assert c.eval_derivative(0, 0, 1, 0) == Vector3D(1, 0, 0)
    assert c.apex() == Point3D(0, 0, -1.0000000000000002)
    # the section through p2 has radius r2
    p = c.eval_point(1.0, 1 / math.cos(c.semi_angle()))
    assert math.hypot(p.x, p.y) == pytest.approx(2.0, abs=1e-15) and p.z == pytest.approx(1.0, abs=1e-15)


def test_apex():
    assert Cone(Point3D(1, 2, 3), Z, 0.3, 0.0).apex() == Point3D(1, 2, 3)
    a = Cone(O, Z, 0.5, 2.0).apex()
    assert (a.x, a.y) == (0.0, 0.0) and a.z == pytest.approx(-2 / math.tan(0.5), abs=1e-15)
    assert Cone(O, Z, -0.5, 2.0).apex().z == pytest.approx(2 / math.tan(0.5), abs=1e-15)


def test_derivatives():
    c = Cone(O, Z, 0.5, 2.0)
    sa, ca = math.sin(0.5), math.cos(0.5)
    u = 0.4
    su, cu = math.sin(u), math.cos(u)
    d01 = c.eval_derivative(u, 3, 0, 1).components()
    assert d01 == pytest.approx((sa * cu, sa * su, ca), abs=1e-15)
    d10 = c.eval_derivative(u, 3, 1, 0).components()
    k = 2 + 3 * sa
    assert d10 == pytest.approx((-k * su, k * cu, 0), abs=1e-15)
    assert c.eval_derivative(u, 3, 0, 2) == Vector3D(0, 0, 0)
    assert c.eval_derivative(u, 3, 1, 1) == c.eval_derivative(u, -40, 1, 1)


def test_projection_beyond_the_apex_flips_the_angle():
    c = Cone.from_two_points_and_radii(O, Point3D(0, 0, 1), 1.0, 2.0)
    u, v, d = c.project_point(Point3D(1, 0, -3))
    assert u == pytest.approx(3 * math.pi / 2, abs=1e-15)
    assert v == pytest.approx(-5 * math.sin(math.pi / 4), abs=1e-14)
    assert d == pytest.approx(math.sqrt(0.5), abs=1e-14)
    foot = c.eval_point(u, v)
    assert foot.distance(Point3D(1.5, 0, -2.5)) < 1e-14


def test_points_near_the_axis_get_u_zero():
    c = Cone(O, Z, 0.5, 1.0)
    for h in (-10.0, 0.0, 10.0):
        assert c.parameters_of(Point3D(9e-10, -9e-10, h))[0] == 0.0
    apex = c.apex()
    u, v, d = c.project_point(apex)
    assert (u, d) == (0.0, 0.0) and v == pytest.approx(-1 / math.sin(0.5), abs=1e-15)


def test_parameters_cover_both_nappes():
    c = Cone(Point3D(1, 2, 3), Vector3D(1, 1, 1), 0.4, 1.5)
    for u in (0.0, 1.0, 3.0, 5.5):
        for v in (-20.0, -5.0, -1.0, 0.0, 2.0):
            p = c.eval_point(u, v)
            assert c.eval_point(*c.parameters_of(p)).distance(p) < 1e-13
            assert c.contains(p)


def test_transformed_keeps_the_semi_angle():
    c = Cone(O, Z, -0.5, 2.0)
    t = c.transformed(Transform.scaling(Point3D(1, 1, 1), 3.0))
    assert (t.semi_angle(), t.ref_radius()) == (-0.5, 6.0)
    m = c.transformed(Transform.mirror_point(O))
    assert (m.semi_angle(), m.ref_radius()) == (-0.5, 2.0)


def vector(a, b):
    return [y - x for x, y in zip(a, b)]


@pytest.mark.parametrize(
    "p1, p2, r1, r2",
    [
        ((1e200, 0, 0), (4e200, 4e200, 0), 1e200, 3e200),
        ((-2e300, 1e300, 5e299), (1e300, -3e300, 5e299), 4e300, 1e300),
        ((0, 0, 0), (0, 0, 1e200), 1.0, 1e200),
        ((3, -4, 5), (-2e160, 7e159, 1.5e160), 2.0, 0.5e160),
    ],
)
def test_from_two_points_and_radii_far_apart(p1, p2, r1, r2):
    # the distance of the points has an overflowing square; the cone still has
    # the right semi-angle and passes through both sections
    c = Cone.from_two_points_and_radii(Point3D(*p1), Point3D(*p2), r1, r2)
    m = math.dist(p1, p2)
    assert c.semi_angle() == pytest.approx(math.atan((r2 - r1) / m), rel=1e-15)
    assert c.ref_radius() == r1
    axis = [x / m for x in vector(p1, p2)]
    for u in (0.0, 1.0, 2.5, 4.0):
        for v, centre, radius in ((0.0, p1, r1), (m / math.cos(c.semi_angle()), p2, r2)):
            q = c.eval_point(u, v)
            offset = vector(centre, (q.x, q.y, q.z))
            assert math.hypot(*offset) == pytest.approx(radius, rel=1e-14)
            # the section lies across the axis
            assert abs(sum(a * x for a, x in zip(axis, offset))) <= 1e-14 * max(radius, m)
    # the generator directions are those of the same cone at unit scale
    scale = max(abs(x) for x in p1 + p2)
    small = Cone.from_two_points_and_radii(
        Point3D(*(x / scale for x in p1)), Point3D(*(x / scale for x in p2)), r1 / scale, r2 / scale
    )
    for u in (0.0, 1.0, 2.5, 4.0):
        assert c.eval_derivative(u, 0, 0, 1).components() == pytest.approx(
            small.eval_derivative(u, 0, 0, 1).components(), abs=1e-15
        )


def test_from_two_points_and_radii_far_apart_still_rejects_a_degenerate_angle():
    far = Point3D(3e200, 4e200, 0)
    for r1, r2 in ((1e200, 1e200), (0.0, 1e180), (1.0, 2.0)):
        with pytest.raises(ValueError, match="^" + CONE.DegenerateAngle + "$"):
            Cone.from_two_points_and_radii(O, far, r1, r2)


def bits(v):
    return [c.hex() for c in v.components()]


def bits_of(hex_texts):
    return [float.fromhex(h).hex() for h in hex_texts]


@pytest.mark.parametrize(
    "p1, p2, r1, r2, semi_angle, d_u, d_v",
    [
        (
            (0, 0, 0), (0, 0, 1), 1.0, 2.0, "0x1.921fb54442d18p-1",
            ("0x1.0p+0", "0x0.0p+0", "-0x0.0p+0"),
            ("0x0.0p+0", "-0x1.6a09e667f3bccp-1", "0x1.6a09e667f3bcdp-1"),
        ),
        (
            (0.3, -1.7, 2.9), (4.1, 2.2, -0.6), 0.75, 3.5, "0x1.9b60831a6e3c4p-2",
            ("0x1.21cbf75f01708p-2", "0x1.296c47fc74010p-2", "0x1.43067b31992f0p-1"),
            ("0x1.0a8083c15b4cep-2", "0x1.a7a20fe1f6f90p-1", "-0x1.fd99c3e599f37p-2"),
        ),
        (
            (1e150, 2e150, -3e149), (-4e150, 1e150, 2e150), 1e150, 5e149, "-0x1.6d27176cfe5acp-4",
            ("0x1.9673d0d1f1538p+495", "-0x1.33c93cc8f68d6p+498", "-0x1.75efaba26d616p+494"),
            ("-0x1.b4c96fb33fb89p-1", "-0x1.6cab51fc0d830p-3", "0x1.f631b8faf18f2p-2"),
        ),
    ],
)
def test_from_two_points_and_radii_keeps_its_bits_on_ordinary_inputs(p1, p2, r1, r2, semi_angle, d_u, d_v):
    c = Cone.from_two_points_and_radii(Point3D(*p1), Point3D(*p2), r1, r2)
    assert c.semi_angle().hex() == float.fromhex(semi_angle).hex()
    assert bits(c.eval_derivative(0, 0, 1, 0)) == bits_of(d_u)
    assert bits(c.eval_derivative(0, 0, 0, 1)) == bits_of(d_v)
