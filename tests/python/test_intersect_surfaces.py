"""`intersect` of the analytic surface classes and its deprecated aliases."""

import math
import warnings

import pytest

from tavrilon import Point3D, Tolerance, Vector3D
from tavrilon.curves import BSplineCurve3D, Circle2D, Circle3D, Ellipse3D, Hyperbola3D, Line2D, Line3D, Parabola3D
from tavrilon.surfaces import Cone, Cylinder, Plane, Sphere, Torus

from test_intersect_curves import KINDS as CURVE_KINDS

CONFUSION = 1e-7
O = Point3D(0, 0, 0)
X = Vector3D(1, 0, 0)
Y = Vector3D(0, 1, 0)
Z = Vector3D(0, 0, 1)


def P(x, y, z=0.0):
    return Point3D(x, y, z)


def V(x, y, z=0.0):
    return Vector3D(x, y, z)


def norm(v):
    return math.sqrt(sum(c * c for c in v.components()))


XY = Plane(O, Z)
CYL = Cylinder(O, Z, 1.0)
CONE = Cone(O, Z, math.pi / 4, 1.0)  # radius 1 + z, apex at z = -1
SPHERE = Sphere(O, 1.0)
TORUS = Torus(O, Z, 2.0, 1.0)
# the plane through the centre touching the tube twice: its Villarceau circles
VILLARCEAU = Plane(O, V(0, -0.5, math.sqrt(0.75)))

KINDS = [
    (XY, Plane(P(0, 0, 1), X), "line"),
    (XY, Plane(P(0, 0, 1), Z), "parallel"),
    (XY, Plane(P(5, 3, 0), V(0, 0, -1)), "coincident"),
    (XY, CYL, "circle"),
    (Plane(O, V(0, math.sin(0.3), math.cos(0.3))), CYL, "ellipse"),
    (Plane(P(0.5, 0, 0), X), CYL, "two_lines"),
    (Plane(P(1, 0, 0), X), CYL, "tangent_line"),
    (Plane(P(2, 0, 0), X), CYL, "empty"),
    (Plane(O, V(0, math.sin(0.3), math.cos(0.3))), Cylinder(O, Z, 0.0), "circle"),  # radius 0: a point
    (XY, CONE, "circle"),
    (Plane(O, V(0, math.sin(0.3), math.cos(0.3))), CONE, "ellipse"),
    (Plane(O, V(1, 0, 1)), CONE, "parabola"),
    (Plane(P(0.5, 0, 0), X), CONE, "hyperbola"),
    (Plane(O, X), CONE, "two_lines"),
    (Plane(P(0, 0, -1), V(1, 0, -1)), CONE, "tangent_line"),
    (Plane(P(0, 0, -1), Z), CONE, "apex_point"),
    (Plane(P(0, 0, 0.5), Z), SPHERE, "circle"),
    (Plane(P(0, 0, 1), Z), SPHERE, "tangent_point"),
    (Plane(P(0, 0, 2), Z), SPHERE, "empty"),
    (CYL, Cylinder(P(1, 0, 0), Z, 1.0), "two_lines"),
    (CYL, Cylinder(P(2, 0, 0), Z, 1.0), "tangent_line"),
    (CYL, Cylinder(P(0.5, 0, 0), Z, 0.5), "tangent_line"),  # touching from inside
    (CYL, Cylinder(P(3, 0, 0), Z, 1.0), "empty"),
    (CYL, Cylinder(P(0, 0, 4), V(0, 0, -1), 1.0), "coincident"),
    (CYL, Cylinder(O, X, 1.0), "not_analytic"),
    (CONE, Cylinder(O, Z, 2.0), "two_circles"),
    (CONE, Cylinder(O, Z, 0.0), "apex_point"),
    (CONE, Cylinder(P(0.5, 0, 0), Z, 1.0), "not_analytic"),
    (CONE, Cone(O, Z, math.pi / 4, 3.0), "circle"),
    (CONE, Cone(O, Z, math.pi / 6, 1.0), "two_circles"),
    (CONE, Cone(P(0, 0, -1), Z, math.pi / 6, 0.0), "apex_point"),
    (CONE, Cone(P(0, 0, 1), Z, math.pi / 4, 2.0), "coincident"),
    (CONE, Cone(O, X, math.pi / 4, 1.0), "not_analytic"),
    (SPHERE, CYL, "circle"),
    (SPHERE, Cylinder(O, Z, 0.5), "two_circles"),
    (SPHERE, Cylinder(O, Z, 2.0), "empty"),
    (SPHERE, Cylinder(P(0.5, 0, 0), Z, 0.5), "not_analytic"),
    (Sphere(P(0, 0, 3), 3.0), CONE, "two_circles"),
    (Sphere(P(0, 0, 1), math.sqrt(2)), CONE, "tangent_circle"),
    (Sphere(P(0, 0, 3), 1.0), CONE, "empty"),
    (SPHERE, Cone(P(3, 0, 0), Z, math.pi / 4, 1.0), "not_analytic"),
    (SPHERE, Sphere(P(1, 0, 0), 1.0), "circle"),
    (SPHERE, Sphere(P(2, 0, 0), 1.0), "tangent_point"),
    (SPHERE, Sphere(P(3, 0, 0), 1.0), "empty"),
    (SPHERE, Sphere(O, 2.0), "empty"),
    (SPHERE, Sphere(O, 1.0), "coincident"),
    (TORUS, XY, "two_circles"),
    (TORUS, Plane(O, X), "two_circles"),  # two meridian circles on each side
    (TORUS, VILLARCEAU, "two_circles"),
    (TORUS, Plane(P(0, 0, 1), Z), "tangent_circle"),
    (Torus(O, Z, 1.0, 2.0), XY, "circle"),  # a spindle torus keeps the outer circle only
    (TORUS, Plane(P(0, 0, 2), Z), "empty"),
    (TORUS, Plane(O, V(0, 1, 1)), "not_analytic"),
    (TORUS, Cylinder(O, Z, 2.5), "two_circles"),
    (TORUS, Cylinder(O, Z, 3.0), "tangent_circle"),
    (TORUS, Cylinder(O, Z, 4.0), "empty"),
    (TORUS, Cylinder(P(1, 0, 0), Z, 1.0), "not_analytic"),
    (TORUS, Cone(O, Z, math.radians(75), 0.0), "rings"),
    (TORUS, Cone(O, Z, math.radians(30), 2.0), "rings"),
    (TORUS, Cone(P(0, 0, 5), Z, math.pi / 4, 0.0), "empty"),
    (TORUS, Cone(O, X, math.pi / 4, 1.0), "not_analytic"),
    (TORUS, Sphere(O, 3.0), "tangent_circle"),
    (TORUS, Sphere(O, 1.0), "tangent_circle"),
    (TORUS, Sphere(O, 2.0), "two_circles"),
    (Torus(O, Z, 1.0, 2.0), Sphere(P(0, 0, 0.5), 1.5), "circle"),  # the other ring would have a negative radius
    (TORUS, Sphere(O, 5.0), "empty"),
    (TORUS, Sphere(P(2, 0, 0), 1.0), "not_analytic"),
    (TORUS, Torus(P(0, 0, 1), Z, 2.0, 1.0), "two_circles"),
    (TORUS, Torus(P(0, 0, 2), Z, 2.0, 1.0), "tangent_circle"),
    (TORUS, Torus(P(0, 0, 3), Z, 2.0, 1.0), "empty"),
    (TORUS, Torus(O, V(0, 0, -1), 2.0, 1.0), "coincident"),
    (TORUS, Torus(O, X, 2.0, 1.0), "not_analytic"),
]


def case_id(case):
    a, b, kind = case
    return f"{type(a).__name__}-{type(b).__name__}-{kind}"


def curves_of(kind, payload):
    if kind in ("line", "tangent_line", "circle", "tangent_circle", "ellipse", "parabola"):
        return [payload]
    if kind in ("two_lines", "two_circles", "hyperbola"):
        return list(payload)
    if kind == "rings":
        return [c for c, _ in payload]
    return []


def sample_parameters(curve):
    if isinstance(curve, (Circle3D, Ellipse3D)):
        return [2 * math.pi * i / 40 for i in range(41)]
    return [-2.0 + 4.0 * i / 40 for i in range(41)]


def assert_on(surface, p, scale=10.0):
    d = surface.project_point(p)[2]
    assert d <= CONFUSION * scale, (surface, p, d)


@pytest.mark.parametrize("a, b, kind", KINDS, ids=[case_id(c) for c in KINDS])
def test_every_kind_of_every_pair(a, b, kind):
    result = a.intersect(b)
    assert type(result) is tuple and len(result) == 2 and type(result[0]) is str
    assert result[0] == kind, result
    payload = result[1]
    if kind in ("parallel", "coincident", "empty", "not_analytic"):
        assert payload is None
    elif kind in ("two_lines", "two_circles", "hyperbola"):
        assert type(payload) is tuple and len(payload) == 2 and payload[0] is not payload[1]
    elif kind == "rings":
        assert type(payload) is list and 1 <= len(payload) <= 4
        assert all(type(r) is tuple and type(r[0]) is Circle3D and type(r[1]) is bool for r in payload)
    # every reported curve lies on both surfaces, at 41 sampled parameters
    for curve in curves_of(kind, payload):
        for t in sample_parameters(curve):
            p = curve.eval_point(t)
            assert_on(a, p)
            assert_on(b, p)
    if kind in ("apex_point", "tangent_point"):
        assert type(payload) is Point3D
        assert_on(a, payload)
        assert_on(b, payload)
    assert a.intersect(b, None) == result and a.intersect(b, tol=Tolerance.default()) == result


SECTIONS = [(a, b) for a, b, kind in KINDS if kind in ("circle", "ellipse", "parabola", "hyperbola", "two_circles", "tangent_circle", "rings")]


@pytest.mark.parametrize("a, b", SECTIONS, ids=[f"{type(a).__name__}-{type(b).__name__}" for a, b in SECTIONS])
def test_sections_intersected_back_lie_on_their_surfaces(a, b):
    kind, payload = a.intersect(b)
    for curve in curves_of(kind, payload):
        if isinstance(b, Cylinder) and b.radius() == 0.0:
            continue  # a circle of radius 0
        for surface in (a, b):
            if isinstance(surface, Torus):
                continue  # no curve–torus solver
            back = curve.intersect(surface)
            assert back[0] == ("circle" if isinstance(curve, Circle3D) else "coincident"), (curve, surface, back)
            if isinstance(curve, Circle3D):
                assert back[1] == curve


# ---- particular payloads --------------------------------------------------------


def test_plane_plane_line_runs_along_the_cross_product_of_the_normals():
    kind, l = XY.intersect(Plane(P(0, 0, 1), X))
    assert kind == "line" and type(l) is Line3D and l.direction() == Vector3D(0, 1, 0)
    kind, back = Plane(P(0, 0, 1), X).intersect(XY)
    assert back.direction() == Vector3D(0, -1, 0)


def test_plane_cone_hyperbola_has_one_branch_per_nappe():
    kind, (h1, h2) = Plane(P(0.5, 0, 0), X).intersect(CONE)
    assert kind == "hyperbola" and type(h1) is Hyperbola3D and type(h2) is Hyperbola3D and h1 != h2
    # the vertices lie on different sides of the apex height
    assert (h1.eval_point(0).z + 1) * (h2.eval_point(0).z + 1) < 0


def test_plane_cone_circle_and_parabola_and_apex():
    kind, c = XY.intersect(CONE)
    assert kind == "circle" and c.radius() == pytest.approx(1.0) and c.center() == O
    kind, p = Plane(P(0, 0, -1), Z).intersect(CONE)
    assert kind == "apex_point" and p == CONE.apex()
    kind, par = Plane(O, V(1, 0, 1)).intersect(CONE)
    assert kind == "parabola" and type(par) is Parabola3D


def test_cone_with_an_apex_out_of_range_is_not_analytic():
    far = Cone(O, Z, 1e-11, 1e300)
    assert XY.intersect(far) == ("not_analytic", None) == far.intersect(XY)


def test_oblique_plane_on_a_cylinder_of_radius_zero_is_a_point_circle():
    kind, c = Plane(O, V(0, 1, 1)).intersect(Cylinder(P(0, 0, 0), Z, 0.0))
    assert kind == "circle" and c.radius() == 0.0 and c.center() == O


def test_cone_cylinder_rings_negative_height_first():
    kind, (c1, c2) = CONE.intersect(Cylinder(O, Z, 2.0))
    assert kind == "two_circles" and c1.center().z < c2.center().z
    assert c1.radius() == pytest.approx(2.0) and c2.radius() == pytest.approx(2.0)


def test_sphere_cylinder_circles_in_axis_order():
    kind, (c1, c2) = SPHERE.intersect(Cylinder(O, Z, 0.6))
    assert kind == "two_circles" and c1.center().z == pytest.approx(0.8) and c2.center().z == pytest.approx(-0.8)


def test_sphere_sphere_follows_the_receiver():
    a, b = SPHERE, Sphere(P(1, 0, 0), 1.0)
    kind, c = a.intersect(b)
    kind2, c2 = b.intersect(a)
    assert c.normal() == Vector3D(1, 0, 0) and c2.normal() == Vector3D(-1, 0, 0)
    assert c.center() == c2.center() == P(0.5, 0, 0) and c.radius() == pytest.approx(math.sqrt(3) / 2)


def test_cylinder_pair_lines_run_along_the_receiver_axis():
    a, b = CYL, Cylinder(P(1, 0, 0), V(0, 0, -1), 1.0)
    kind, lines = a.intersect(b)
    assert kind == "two_lines" and all(l.direction() == Vector3D(0, 0, 1) for l in lines)
    kind, lines = b.intersect(a)
    assert all(l.direction() == Vector3D(0, 0, -1) for l in lines)


def test_torus_pair_rings_on_the_receiver_axis():
    a, b = TORUS, Torus(P(0, 0, 1), V(0, 0, -1), 2.0, 1.0)
    kind, (c1, c2) = a.intersect(b)
    assert kind == "two_circles" and c1.normal() == Vector3D(0, 0, 1)
    kind, (d1, d2) = b.intersect(a)
    assert d1.normal() == Vector3D(0, 0, -1)


def test_torus_cone_rings_at_75_degrees():
    kind, rings = TORUS.intersect(Cone(O, Z, math.radians(75), 0.0))
    assert kind == "rings" and len(rings) == 4
    heights = [c.center().z for c, _ in rings]
    assert heights == sorted(heights)
    for c, tangent in rings:
        assert tangent is False
        for i in range(41):
            p = c.eval_point(2 * math.pi * i / 40)
            assert_on(TORUS, p)


def test_villarceau_circles_lie_on_the_torus():
    kind, (c1, c2) = TORUS.intersect(VILLARCEAU)
    assert c1.radius() == pytest.approx(2.0) and c2.radius() == pytest.approx(2.0)
    for c in (c1, c2):
        for i in range(41):
            p = c.eval_point(2 * math.pi * i / 40)
            assert_on(TORUS, p)
            assert_on(VILLARCEAU, p)


NAN = math.nan
# Tolerances and sizes at the edges of what a caller can store: each pair
# gives the geometrically sound result (kind, then the circles' radii and
# centres' heights, or the lines' offsets along x), never an internal failure.
# A NaN or negative tolerance admits nothing, as 0 does; an angular tolerance
# of 45 degrees or more still tells a plane containing an axis from one square
# to it.
HOSTILE = [
    ("torus_plane_angular_1", TORUS_3_1 := Torus(O, Z, 3.0, 1.0), XY, Tolerance(angular=1.0),
     "two_circles", [(4.0, 0.0), (2.0, 0.0)]),
    ("torus_plane_angular_nan", TORUS_3_1, XY, Tolerance(angular=NAN), "two_circles", [(4.0, 0.0), (2.0, 0.0)]),
    ("torus_plane_negative_confusion", TORUS_3_1, Plane(P(0, 0, 0.5), Z), Tolerance(confusion=-1.0),
     "two_circles", [(3 + math.sqrt(0.75), 0.5), (3 - math.sqrt(0.75), 0.5)]),
    ("torus_meridians_angular_3", TORUS_3_1, Plane(O, X), Tolerance(angular=3.0),
     "two_circles", [(1.0, 0.0), (1.0, 0.0)]),
    ("huge_torus_plane", Torus(O, Z, 3e300, 1e300), XY, Tolerance(), "two_circles", [(4e300, 0.0), (2e300, 0.0)]),
    ("huge_torus_cylinder", Torus(O, Z, 3e300, 1e300), Cylinder(O, Z, 3e300), Tolerance(),
     "two_circles", [(3e300, 1e300), (3e300, -1e300)]),
    ("plane_misses_cylinder_angular_3", Plane(P(5.44, 3.0, 0.1), V(0.0, -9.0, 0.0)), CYL, Tolerance(angular=3.0),
     "empty", None),
    ("plane_misses_cylinder_angular_minus_3", Plane(P(5.44, 3.0, 0.1), V(0.0, -9.0, 0.0)), CYL,
     Tolerance(angular=-3.0), "empty", None),
    ("plane_along_cylinder_angular_3", Plane(P(0.5, 0, 0), X), CYL, Tolerance(angular=3.0), "two_lines", [0.5, 0.5]),
    ("plane_square_to_cylinder_nan", XY, CYL, Tolerance(NAN, NAN), "circle", [(1.0, 0.0)]),
    # An ellipse too long for a double: within the double range, two lines.
    ("plane_nearly_along_cylinder", Plane(P(0.5, 0, 0), V(1, 0, 1e-310)), CYL, Tolerance(angular=0.0),
     "two_lines", [0.5, 0.5]),
    # Through the axis the centre stays in range and only the major axis overflows: two lines as well.
    ("plane_through_axis_nearly_along_cylinder", Plane(O, V(1, 0, 1e-310)), CYL, Tolerance(angular=0.0),
     "two_lines", [0.0, 0.0]),
    ("plane_sphere_1e300", XY, Sphere(O, 1e300), Tolerance(), "circle", [(1e300, 0.0)]),
    ("sphere_sphere_1e300", Sphere(O, 1e300), Sphere(P(1e300, 0, 0), 1e300), Tolerance(),
     "circle", [(math.sqrt(0.75) * 1e300, 0.0)]),
    ("sphere_cylinder_1e300", Sphere(O, 1e300), Cylinder(O, Z, 0.5e300), Tolerance(),
     "two_circles", [(0.5e300, math.sqrt(0.75) * 1e300), (0.5e300, -math.sqrt(0.75) * 1e300)]),
]


@pytest.mark.parametrize("a, b, tol, kind, expected", [c[1:] for c in HOSTILE], ids=[c[0] for c in HOSTILE])
def test_hostile_tolerances_and_sizes_give_the_sound_result(a, b, tol, kind, expected):
    got, payload = a.intersect(b, tol)
    assert got == kind
    if kind in ("circle", "two_circles"):
        circles = [payload] if kind == "circle" else list(payload)
        for c, (radius, height) in zip(circles, expected):
            assert c.radius() == pytest.approx(radius, rel=1e-12)
            assert c.center().z == pytest.approx(height, rel=1e-12, abs=1e-12 * abs(radius))
    elif kind == "two_lines":
        for line, x in zip(payload, expected):
            assert line.origin().x == pytest.approx(x) and abs(line.direction().components()[2]) == pytest.approx(1.0)


def test_new_objects_every_call():
    first, second = XY.intersect(CYL), XY.intersect(CYL)
    assert first == second and first[1] is not second[1]
    kind, (l1, l2) = Plane(P(0.5, 0, 0), X).intersect(CYL)
    assert l1 is not l2


# ---- exchanged receivers ----------------------------------------------------------

MIXED = [(a, b) for a, b, _ in KINDS if type(a) is not type(b)]


@pytest.mark.parametrize("a, b", MIXED, ids=[f"{type(a).__name__}-{type(b).__name__}" for a, b in MIXED])
def test_surface_pairs_of_different_classes_give_equal_tuples(a, b):
    assert b.intersect(a) == a.intersect(b)


CURVE_SURFACE = [(a, b) for a, b, _ in CURVE_KINDS if isinstance(b, (Plane, Cylinder, Cone, Sphere, Torus))]


@pytest.mark.parametrize("curve, surface", CURVE_SURFACE,
                         ids=[f"{type(b).__name__}-{type(a).__name__}" for a, b in CURVE_SURFACE])
def test_surface_receiving_a_curve_gives_the_curve_tuple(curve, surface):
    assert surface.intersect(curve) == curve.intersect(surface)


@pytest.mark.parametrize("shape", [XY, CYL, CONE, SPHERE, TORUS], ids=lambda s: type(s).__name__)
def test_a_surface_with_itself_is_coincident(shape):
    assert shape.intersect(shape) == ("coincident", None)


# ---- type errors ------------------------------------------------------------------

QUADRIC_LIST = "Plane, Cylinder, Cone, Sphere, Torus, Line3D, Circle3D, Ellipse3D, Parabola3D or Hyperbola3D"
RECEIVERS = {Plane: XY, Cylinder: CYL, Cone: CONE, Sphere: SPHERE, Torus: TORUS}
REFUSALS = {cls: f"{cls.__name__}.intersect supports {QUADRIC_LIST}, not {{}}" for cls in (Plane, Cylinder, Cone, Sphere)}
REFUSALS[Torus] = "Torus.intersect supports Plane, Cylinder, Cone, Sphere, Torus or Line3D, not {}"
BSPLINE = BSplineCurve3D(2, [P(0, 0), P(1, 1), P(2, 0)], [0.0, 1.0], [3, 3], False)
REFUSED = [1.0, "x", None, O, BSPLINE, Line2D(__import__("tavrilon").Point2D(0, 0), __import__("tavrilon").Vector2D(1, 0)),
           Circle2D(__import__("tavrilon").Point2D(0, 0), 1.0)]


@pytest.mark.parametrize("cls", list(REFUSALS), ids=lambda c: c.__name__)
@pytest.mark.parametrize("other", REFUSED, ids=lambda o: type(o).__name__)
def test_refused_classes(cls, other):
    with pytest.raises(TypeError) as e:
        RECEIVERS[cls].intersect(other)
    assert str(e.value) == REFUSALS[cls].format(type(other).__name__)


@pytest.mark.parametrize("other", [Circle3D(O, Z, 1.0), Ellipse3D(O, Z, X, 2.0, 1.0), Parabola3D(O, Z, X, 1.0),
                                   Hyperbola3D(O, Z, X, 1.0, 1.0)], ids=lambda o: type(o).__name__)
def test_torus_refuses_conics(other):
    with pytest.raises(TypeError) as e:
        TORUS.intersect(other)
    assert str(e.value) == REFUSALS[Torus].format(type(other).__name__)


def test_bad_tol_comes_before_a_bad_other():
    with pytest.raises(TypeError) as e:
        XY.intersect("x", 5)
    assert str(e.value) == "argument 'tol': 'int' object cannot be converted to 'Tolerance'"
    with pytest.raises(TypeError) as e:
        XY.intersect()
    assert str(e.value) == "Plane.intersect() missing 1 required positional argument: 'other'"


def test_tolerance_is_used():
    near = Plane(P(0, 0, 1.001), Z)
    assert near.intersect(SPHERE)[0] == "empty"
    assert near.intersect(SPHERE, Tolerance(0.01, 1e-12, 1e-9))[0] == "tangent_point"


# ---- deprecated aliases ---------------------------------------------------------

ALIASES = [
    (XY, "intersect_plane", "other", Plane(P(0, 0, 1), X)),
    (XY, "intersect_sphere", "sphere", SPHERE),
    (XY, "intersect_cylinder", "cylinder", CYL),
    (XY, "intersect_cone", "cone", CONE),
    (CYL, "intersect_cylinder", "other", Cylinder(P(1, 0, 0), Z, 1.0)),
    (CONE, "intersect_cone", "other", Cone(O, Z, math.pi / 6, 1.0)),
    (CONE, "intersect_cylinder", "cylinder", Cylinder(O, Z, 2.0)),
    (SPHERE, "intersect_sphere", "other", Sphere(P(1, 0, 0), 1.0)),
    (Sphere(P(0, 0, 3), 3.0), "intersect_cone", "cone", CONE),
    (SPHERE, "intersect_cylinder", "cylinder", Cylinder(O, Z, 0.5)),
    (TORUS, "intersect_plane", "plane", XY),
    (TORUS, "intersect_sphere", "sphere", Sphere(O, 2.0)),
    (TORUS, "intersect_cylinder", "cylinder", Cylinder(O, Z, 2.5)),
    (TORUS, "intersect_cone", "cone", Cone(O, Z, math.radians(75), 2.0)),
    (TORUS, "intersect_torus", "other", Torus(P(0, 0, 1), Z, 2.0, 1.0)),
]
ALIAS_IDS = [f"{type(r).__name__}.{name}" for r, name, _, _ in ALIASES]


def test_the_alias_table_is_complete():
    assert len(ALIASES) == 15
    for cls in RECEIVERS:
        names = {n for n in dir(cls) if n.startswith("intersect_")}
        assert names == {name for r, name, _, _ in ALIASES if type(r) is cls}


@pytest.mark.parametrize("receiver, name, arg, other", ALIASES, ids=ALIAS_IDS)
def test_alias_warns_once_and_returns_what_intersect_returns(receiver, name, arg, other):
    expected = receiver.intersect(other)
    assert expected[0] not in ("empty", "coincident", "not_analytic")
    message = f"{type(receiver).__name__}.{name} is deprecated since 0.29.0; use intersect"
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = getattr(receiver, name)(other)
        by_keyword = getattr(receiver, name)(**{arg: other, "tol": None})
    assert result == expected and by_keyword == expected
    assert [(w.category, str(w.message)) for w in caught] == [(DeprecationWarning, message)] * 2
    with pytest.warns(DeprecationWarning, match=f"^{message.replace('.', '[.]')}$"):
        getattr(receiver, name)(other, Tolerance.default())


@pytest.mark.parametrize("receiver, name, arg, other", ALIASES, ids=ALIAS_IDS)
def test_alias_raises_under_an_error_filter(receiver, name, arg, other):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(DeprecationWarning) as e:
            getattr(receiver, name)(other)
    assert str(e.value) == f"{type(receiver).__name__}.{name} is deprecated since 0.29.0; use intersect"


@pytest.mark.parametrize("receiver, name, arg, other", ALIASES, ids=ALIAS_IDS)
def test_alias_argument_errors_come_before_the_warning(receiver, name, arg, other):
    cls = type(other).__name__
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        with pytest.raises(TypeError) as e:
            getattr(receiver, name)(5)
        assert str(e.value) == f"argument '{arg}': 'int' object cannot be converted to '{cls}'"
        wrong = Line3D(O, X)
        with pytest.raises(TypeError) as e:
            getattr(receiver, name)(wrong)
        assert str(e.value) == f"argument '{arg}': 'Line3D' object cannot be converted to '{cls}'"
        with pytest.raises(TypeError) as e:
            getattr(receiver, name)(other, 1e-7)
        assert str(e.value) == "argument 'tol': 'float' object cannot be converted to 'Tolerance'"
    assert caught == []
