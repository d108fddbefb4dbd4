"""Points, vectors, axes, frames, transforms, tolerances and boxes from Python."""
import math
import random

import pytest

from tavrilon import Axis3D, BoundingBox3D, Frame3D, Point2D, Point3D, Tolerance, Transform, Vector2D, Vector3D

from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
O = Point3D(0, 0, 0)
FRAME = ERRORS.FrameConstructionError


# ---- points and vectors ------------------------------------------------------

def test_point_and_vector_reprs():
    assert repr(Point3D(1, 2.5, -3)) == "Point3D(1, 2.5, -3)"
    assert repr(Vector2D(0.1, 1e-7)) == "Vector2D(0.1, 0.0000001)"
    assert repr(Vector3D(0, -0.0, 2)) == "Vector3D(0, -0, 2)"
    assert repr(Point2D(inf, -inf)) == "Point2D(inf, -inf)"


def test_point_properties_and_statics():
    p = Point3D(1, 2, 3)
    assert (p.x, p.y, p.z) == (1.0, 2.0, 3.0)
    assert Point3D.origin() == Point3D(0, 0, 0) and Point2D.origin() == Point2D(0, 0)
    with pytest.raises(AttributeError):
        p.x = 5


@pytest.mark.parametrize(
    "a, b, tol, expected",
    [
        (Point3D(0, 0, 0), Point3D(1e-7, 0, 0), None, True),
        (Point3D(0, 0, 0), Point3D(1.0000001e-7, 0, 0), None, False),
        (Point2D(0, 0), Point2D(3, 4), Tolerance(confusion=5), True),
        (Point2D(0, 0), Point2D(3, 4.000001), Tolerance(confusion=5), False),
        (Point3D(nan, 0, 0), Point3D(nan, 0, 0), Tolerance(confusion=inf), False),
    ],
)
def test_coincides(a, b, tol, expected):
    assert a.coincides(b, tol) is expected


def test_distance_and_vector_ops():
    assert Point3D(1, 1, 1).distance(Point3D(4, 5, 1)) == 5.0
    assert Point2D(0, 0).distance(Point2D(3, 4)) == 5.0
    assert Point3D(-1e200, 0, 0).distance(Point3D(1e200, 0, 0)) == inf
    assert Vector3D(3, 4, 0).magnitude() == 5.0
    assert Vector3D(1e200, 0, 0).magnitude() == inf
    assert Vector2D(3, 4).magnitude() == 5.0
    assert Vector3D.x().cross(Vector3D.y()) == Vector3D.z()
    assert Vector3D(1, 2, 3).dot(Vector3D(4, 5, 6)) == 32.0
    assert Vector2D(1, 2).dot(Vector2D(3, 4)) == 11.0
    c = Vector3D(1, 2, 3).components()
    assert c == (1.0, 2.0, 3.0) and all(type(v) is float for v in c)
    assert Vector3D.zero() == Vector3D(0, 0, 0)
    # static methods work on instances too and ignore them
    assert Vector3D(5, 5, 5).x() == Vector3D(1, 0, 0)


def test_vector3d_static_methods_shadow_properties():
    v = Vector3D(4, 5, 6)
    assert callable(v.x) and v.y() == Vector3D(0, 1, 0)


# ---- axes and frames ---------------------------------------------------------

def test_axis():
    a = Axis3D(Point3D(1, 2, 3), Vector3D(0, 0, 2))
    assert a.direction() == Vector3D(0, 0, 1) and a.origin() == Point3D(1, 2, 3)
    huge = Axis3D(O, Vector3D(1e200, 0, 0))
    assert huge.direction() == Vector3D(1, 0, 0)
    assert Axis3D(O, Vector3D(1.5e-154, 0, 0)).direction() == Vector3D(1, 0, 0)


@pytest.mark.parametrize(
    "build, message",
    [
        (lambda: Axis3D(Point3D(nan, 0, 0), Vector3D(0, 0, 0)), FRAME.NonFinite),
        (lambda: Axis3D(Point3D(inf, 0, 0), Vector3D(0, 0, 0)), FRAME.NonFinite),
        (lambda: Axis3D(O, Vector3D(1e-154, 0, 0)), FRAME.NullDirection),
        (lambda: Frame3D(O, Vector3D(0, 0, 1), Vector3D(0, 0, 1)), FRAME.ParallelDirections),
        (lambda: Frame3D(O, Vector3D(0, 0, 1), Vector3D(0, 0, -3)), FRAME.ParallelDirections),
        (lambda: Frame3D(O, Vector3D(0, 0, 0), Vector3D(1, 0, 0)), FRAME.NullDirection),
        (lambda: Frame3D(O, Vector3D(0, 0, 1), Vector3D(0, 0, 0)), FRAME.NullDirection),
        (lambda: Frame3D(O, Vector3D(1e-160, 1e-160, 1e-160), Vector3D(1, 0, 0)), FRAME.NullDirection),
        (lambda: Frame3D(O, Vector3D(0, 0, 0), Vector3D(nan, 0, 0)), FRAME.NonFinite),
        (lambda: Frame3D.from_z(Point3D(0, inf, 0), Vector3D(0, 0, 0)), FRAME.NonFinite),
        (lambda: Frame3D.from_z(O, Vector3D(0, 0, 0)), FRAME.NullDirection),
    ],
)
def test_frame_and_axis_errors(build, message):
    with pytest.raises(ValueError) as info:
        build()
    assert str(info.value) == message


def test_frames():
    world = Frame3D.world()
    assert world == Frame3D.from_z(O, Vector3D(0, 0, 1)) == Frame3D(O, Vector3D(0, 0, 1), Vector3D(1, 0, 0))
    f = Frame3D(O, Vector3D(0, 0, 5), Vector3D(3, 0, 1))
    assert (f.x_direction(), f.y_direction(), f.z_direction()) == (Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1))
    g = Frame3D.from_z(Point3D(1, 2, 3), Vector3D(1, 0, 0))
    assert (g.x_direction(), g.y_direction()) == (Vector3D(0, 1, 0), Vector3D(0, 0, 1))
    assert g.origin() == Point3D(1, 2, 3)
    h = Frame3D.from_z(O, Vector3D(0, 0, -1))
    assert (h.x_direction(), h.y_direction()) == (Vector3D(1, 0, 0), Vector3D(0, -1, 0))
    # a hint 1e-10 radians off z still gives a perpendicular x
    k = Frame3D(O, Vector3D(0, 0, 1), Vector3D(1e-10, 0, 1))
    assert abs(k.x_direction().dot(k.z_direction())) < 1e-15


# ---- transforms --------------------------------------------------------------

def random_point(rng):
    return Point3D(rng.uniform(-10, 10), rng.uniform(-10, 10), rng.uniform(-10, 10))


def close(p, q, eps=1e-12):
    return p.distance(q) <= eps


def test_transform_identities():
    axis = Axis3D(Point3D(1, 2, 3), Vector3D(1, 1, 0))
    ident = Transform.identity()
    assert ident == Transform.translation(Vector3D(0, 0, 0)) == Transform.rotation(axis, 0.0)
    t = Transform.rotation(axis, 0.7)
    assert ident.then(t) == t
    v = Vector3D(1, -2, 3)
    assert Transform.translation(Vector3D(5, 6, 7)).apply_vector(v) == v


def test_rotation_right_hand_rule_and_mirrors():
    quarter = Transform.rotation(Axis3D(O, Vector3D(0, 0, 1)), math.pi / 2)
    assert close(quarter.apply_point(Point3D(1, 0, 0)), Point3D(0, 1, 0))
    c = Point3D(1, 2, 3)
    p = Point3D(-4, 5, 0.5)
    assert Transform.mirror_point(c).apply_point(p) == Point3D(2 * 1 + 4, 2 * 2 - 5, 2 * 3 - 0.5)
    m = Transform.mirror_axis(Axis3D(O, Vector3D(0, 0, 1)))
    assert close(m.apply_point(Point3D(2, 0, 5)), Point3D(-2, 0, 5))
    plane = Transform.mirror_plane(Frame3D(Point3D(0, 0, 1), Vector3D(0, 0, 1), Vector3D(1, 0, 0)))
    assert close(plane.apply_point(Point3D(3, 4, 3)), Point3D(3, 4, -1))
    s = Transform.scaling(Point3D(1, 1, 1), 2.0)
    assert s.apply_point(Point3D(2, 3, 4)) == Point3D(3, 5, 7)


def test_rotation_properties_random():
    rng = random.Random(7)
    for _ in range(200):
        c = random_point(rng)
        d = Vector3D(rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-1, 1))
        axis = Axis3D(c, d)
        t = Transform.rotation(axis, rng.uniform(-7, 7))
        assert close(t.apply_point(c), c, 1e-12)
        p, q = random_point(rng), random_point(rng)
        assert math.isclose(t.apply_point(p).distance(t.apply_point(q)), p.distance(q), rel_tol=1e-12)
        full = Transform.rotation(axis, 2 * math.pi)
        assert close(full.apply_point(p), p, 1e-12)
        # then() equals applying one after the other
        u = Transform.translation(Vector3D(rng.uniform(-3, 3), 1, 2)).then(Transform.scaling(c, rng.uniform(-2, 2)))
        assert close(t.then(u).apply_point(p), u.apply_point(t.apply_point(p)), 1e-11)


def test_composition_order_matters():
    r = Transform.rotation(Axis3D(O, Vector3D(0, 0, 1)), 0.5)
    t = Transform.translation(Vector3D(1, 0, 0))
    assert t.then(r) != r.then(t)
    a = Transform.translation(Vector3D(1, 2, 3)).then(Transform.translation(Vector3D(0.5, 0.25, 4)))
    assert a == Transform.translation(Vector3D(1.5, 2.25, 7))


# ---- tolerance ---------------------------------------------------------------

def test_tolerance():
    t = Tolerance()
    assert t == Tolerance.default()
    assert repr(t) == "Tolerance(confusion=0.0000001, angular=0.000000000001, parametric=0.000000001)"
    assert (t.confusion, t.angular, t.parametric) == (1e-7, 1e-12, 1e-9)
    only = Tolerance(angular=0.5)
    assert (only.confusion, only.angular, only.parametric) == (1e-7, 0.5, 1e-9)
    odd = Tolerance(-1, nan, 0)
    assert repr(odd) == "Tolerance(confusion=-1, angular=NaN, parametric=0)" and odd != odd
    assert Tolerance.MODEL_SIZE == 100000.0 and t.MODEL_SIZE == 100000.0


@pytest.mark.parametrize(
    "extent, expected", [(100000.0, 1e-12), (1, 1e-7), (10, 1e-8), (0, inf), (-5, 1e-12), (1e9, 1e-12), (-0.0, 1e-12)]
)
def test_angular_for_extent(extent, expected):
    assert Tolerance().angular_for_extent(extent) == expected


# ---- bounding boxes ----------------------------------------------------------

def test_box_basics():
    b = BoundingBox3D(Point3D(1, 1, 1), Point3D(0, 0, 0))
    assert b.min() == Point3D(0, 0, 0) and b.max() == Point3D(1, 1, 1)
    assert repr(b) == "BoundingBox3D(min=(0, 0, 0), max=(1, 1, 1))"
    n = BoundingBox3D(Point3D(1, nan, 0), Point3D(0, 2, 5))
    assert n.min() == Point3D(0, 2, 0) and n.max() == Point3D(1, 2, 5)
    assert b.enlarged(-1) == BoundingBox3D(Point3D(0.5, 0.5, 0.5), Point3D(0.5, 0.5, 0.5))
    assert b.enlarged(-0.5) == BoundingBox3D(Point3D(0.5, 0.5, 0.5), Point3D(0.5, 0.5, 0.5))
    assert b.enlarged(1) == BoundingBox3D(Point3D(-1, -1, -1), Point3D(2, 2, 2))
    big = BoundingBox3D(Point3D(-1, -1, -1), Point3D(3, 3, 3))
    assert big.center() == Point3D(1, 1, 1) and big.diagonal() == Vector3D(4, 4, 4)


def test_box_predicates():
    b = BoundingBox3D(Point3D(0, 0, 0), Point3D(1, 1, 1))
    assert b.encloses(Point3D(1, 1, 1)) and b.encloses(Point3D(0.5, 0, 0.5))
    assert not b.encloses(Point3D(1.0000001, 0, 0)) and not b.encloses(Point3D(nan, 0, 0))
    touching = BoundingBox3D(Point3D(1, 0, 0), Point3D(2, 1, 1))
    apart = BoundingBox3D(Point3D(1.0000001, 0, 0), Point3D(2, 1, 1))
    assert b.overlaps(touching) and not b.overlaps(apart)
    nan_box = BoundingBox3D(Point3D(nan, 0, 0), Point3D(nan, 1, 1))
    assert not nan_box.encloses(Point3D(0, 0.5, 0.5))
    far = BoundingBox3D(Point3D(5, 5, 5), Point3D(6, 6, 6))
    u = b.union(far)
    assert u == BoundingBox3D(Point3D(0, 0, 0), Point3D(6, 6, 6))
    inner = BoundingBox3D(Point3D(0.2, 0.2, 0.2), Point3D(0.3, 0.3, 0.3))
    assert b.union(inner) == b


def test_box_from_points():
    pts = [Point3D(1, 5, -2), Point3D(nan, 0, 3), Point3D(-1, 2, 0)]
    b = BoundingBox3D.from_points(pts)
    assert b.min() == Point3D(-1, 0, -2) and b.max() == Point3D(1, 5, 3)
    assert BoundingBox3D.from_points((Point3D(1, 2, 3),)) == BoundingBox3D(Point3D(1, 2, 3), Point3D(1, 2, 3))
    with pytest.raises(ValueError) as info:
        BoundingBox3D.from_points([])
    assert str(info.value) == "from_points needs at least one point"
    with pytest.raises(TypeError):
        BoundingBox3D.from_points([Point2D(1, 2)])
    with pytest.raises(TypeError) as info:
        BoundingBox3D(O, Vector3D(1, 1, 1))
    assert str(info.value).startswith("argument 'b': ")
