"""Exact B-spline forms of circles, ellipses and trimmed elementary curves: net
structure, closing and periodicity, failures, and the oracle that every
converted curve lies on its analytic shape and passes through it at its knots."""
import math

import pytest

from tavrilon import Frame3D, Point3D, Vector3D
from tavrilon.curves import (
    Circle3D, Ellipse3D, Hyperbola3D, Line3D, Parabola3D, TrimmedCurve3D)

from error_texts import ERRORS

TWO_PI = 6.283185307179586
HALF_PI = 1.5707963267948966
QUARTER_WEIGHT = 0.7071067811865476
CONVERSION = ERRORS.BSplineConversionError


def tilted_frame(origin=(1.5, -2.0, 0.75)):
    return Frame3D(Point3D(*origin), Vector3D(0.3, -0.4, 0.86), Vector3D(0.9, 0.2, -0.1))


def frame_coords(frame, p):
    o = frame.origin()
    d = (p.x - o.x, p.y - o.y, p.z - o.z)
    axes = (frame.x_direction().components(), frame.y_direction().components(), frame.z_direction().components())
    return [d[0] * a[0] + d[1] * a[1] + d[2] * a[2] for a in axes]


def samples(first, last, count=1000):
    return [first + (last - first) * i / (count - 1) for i in range(count)]


# The analytic shape behind each case: the curve and a function giving the
# distance (or an equivalent measure) of a B-spline point at parameter t from
# the shape. Lines and parabolas keep their parameter in the net, so their
# points are compared at equal parameters.
def circle_case():
    frame = tilted_frame()
    curve = Circle3D.from_frame(frame, 2.5)

    def deviation(p, t):
        x, y, z = frame_coords(frame, p)
        return max(abs(math.hypot(x, y) - 2.5), abs(z))
    return curve, deviation


def ellipse_case():
    frame = tilted_frame()
    curve = Ellipse3D.from_frame(frame, 3.0, 1.25)

    def deviation(p, t):
        x, y, z = frame_coords(frame, p)
        return max(abs(math.hypot(x / 3.0, y / 1.25) - 1.0) * 1.25, abs(z))
    return curve, deviation


def hyperbola_case():
    frame = tilted_frame()
    curve = Hyperbola3D.from_frame(frame, 2.0, 0.5)

    def deviation(p, t):
        x, y, z = frame_coords(frame, p)
        # the branch point with the same y: x = a cosh t where y = b sinh t
        return max(abs(x - 2.0 * math.hypot(1.0, y / 0.5)) / 4.0, abs(z))
    return curve, deviation


def same_parameter(curve):
    def deviation(p, t):
        q = curve.eval_point(t)
        return math.dist((p.x, p.y, p.z), (q.x, q.y, q.z))
    return deviation


def parabola_case():
    curve = Parabola3D.from_frame(tilted_frame(), 0.75)
    return curve, same_parameter(curve)


def line_case():
    curve = Line3D(Point3D(1, 2, 3), Vector3D(1, -2, 0.5))
    return curve, same_parameter(curve)


CASES = {"circle": circle_case, "ellipse": ellipse_case, "parabola": parabola_case, "hyperbola": hyperbola_case,
         "line": line_case}


def net_size(bspline):
    return max(max(abs(p.x), abs(p.y), abs(p.z)) for p in bspline.poles())


def assert_on_shape(bspline, deviation, tol=1e-14):
    """At 1000 parameters the B-spline lies on the shape within tol of its size."""
    first, last = bspline.bounds()
    ts = samples(first, last)
    limit = tol * net_size(bspline)
    for t, p in zip(ts, bspline.eval_points(ts)):
        assert deviation(p, t) <= limit, (t, p, deviation(p, t), limit)


def assert_through_at_knots(bspline, curve):
    """At each knot the B-spline point is the curve's point at that parameter."""
    limit = 2e-15 * net_size(bspline)
    for k, q in zip(bspline.knots(), bspline.eval_points(bspline.knots())):
        p = curve.eval_point(k)
        assert math.dist((p.x, p.y, p.z), (q.x, q.y, q.z)) <= limit, (k, p, q)


# ---- whole circles and ellipses -------------------------------------------------

def test_circle_net_structure():
    curve = Circle3D(Point3D(1, 0, 0), Vector3D(0, 0, 1), 2.0)
    b = curve.to_bspline()
    assert b.degree() == 2 and b.is_periodic() and b.is_rational()
    assert b.knots() == [0.0, HALF_PI, math.pi, 3 * HALF_PI, TWO_PI]
    assert b.multiplicities() == [2, 2, 2, 2, 2]
    assert b.weights() == [1.0, QUARTER_WEIGHT] * 4
    poles = b.poles()
    assert len(poles) == 8
    assert poles[0] == Point3D(3, 0, 0) == curve.eval_point(0.0)
    assert math.dist((poles[1].x, poles[1].y, poles[1].z), (3, 2, 0)) < 1e-15
    assert b.bounds() == (0.0, TWO_PI)


@pytest.mark.parametrize("name", ["circle", "ellipse"])
def test_whole_closed_curves_lie_on_their_shape(name):
    curve, deviation = CASES[name]()
    b = curve.to_bspline()
    assert b.is_periodic() and len(b.poles()) == 8 and b.multiplicities() == [2] * 5
    assert_on_shape(b, deviation)
    assert_through_at_knots(b, curve)
    assert b.eval_point(0.0) == b.poles()[0] == curve.eval_point(0.0)


def test_ellipse_uses_both_radii():
    e = Ellipse3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0), 3.0, 1.0)
    poles = e.to_bspline().poles()
    assert poles[0] == Point3D(3, 0, 0)
    assert math.dist((poles[1].x, poles[1].y), (3, 1)) < 1e-15
    assert math.dist((poles[2].x, poles[2].y), (0, 1)) < 1e-15


@pytest.mark.parametrize("make", [
    lambda: Circle3D(Point3D(1e308, 0, 0), Vector3D(0, 0, 1), 1e308),
    lambda: Circle3D(Point3D(0, 1.7e308, 0), Vector3D(0, 0, 1), 1e308),
    lambda: Ellipse3D(Point3D(0, -1e308, 0), Vector3D(0, 0, 1), Vector3D(0, 1, 0), 1e308, 1e307),
])
def test_overflowing_poles_raise_value_error(make):
    with pytest.raises(ValueError, match=CONVERSION.NotRepresentable):
        make().to_bspline()


# ---- trimmed elementary curves ---------------------------------------------------

RANGES = {
    "circle": [(0.0, HALF_PI), (0.3, 2.0), (-1.0, 4.0), (5.0, 5.0 + TWO_PI), (-7.5, -2.0), (0.1, 0.1 + 1e-6)],
    "ellipse": [(0.0, math.pi), (2.0, 8.0), (-3.0, 3.0 + 1e-9), (1.0, 1.0 + TWO_PI)],
    "parabola": [(-1.0, 3.0), (-20.0, -19.5), (0.0, 1e3)],
    "hyperbola": [(-1.0, 1.0), (0.5, 4.0), (-30.0, 2.0)],
    "line": [(2.0, 5.0), (-1e3, 1e3)],
}


@pytest.mark.parametrize("name,first,last", [(n, a, b) for n, rs in RANGES.items() for a, b in rs])
def test_trimmed_pieces_lie_on_their_shape(name, first, last):
    curve, deviation = CASES[name]()
    b = TrimmedCurve3D(curve, first, last).to_bspline()
    assert not b.is_periodic()
    assert b.bounds() == (first, last)
    assert b.knots()[0] == first and b.knots()[-1] == last
    assert_on_shape(b, deviation)
    assert_through_at_knots(b, curve)


@pytest.mark.parametrize("first,last,arcs", [
    (0.0, HALF_PI, 1), (0.0, math.pi, 2), (0.3, 0.3 + TWO_PI, 4), (0.0, HALF_PI * 1.0000000005, 1),
    (0.0, HALF_PI * 1.000000002, 2), (1.0, 1.0 + 3 * HALF_PI, 3), (0.0, 0.5, 1)])
def test_circle_arcs_one_per_started_quarter_turn(first, last, arcs):
    b = TrimmedCurve3D(Circle3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), 1.0), first, last).to_bspline()
    assert len(b.poles()) == 2 * arcs + 1
    assert len(b.knots()) == arcs + 1
    assert b.multiplicities() == [3] + [2] * (arcs - 1) + [3]
    assert b.weights()[::2] == [1.0] * (arcs + 1)
    assert b.knots()[-1] == last


def test_quarter_arc_net():
    b = TrimmedCurve3D(Circle3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), 1.0), 0.0, HALF_PI).to_bspline()
    assert b.knots() == [0.0, HALF_PI] and b.multiplicities() == [3, 3]
    assert b.weights() == [1.0, QUARTER_WEIGHT, 1.0]
    middle = b.poles()[1]
    assert math.dist((middle.x, middle.y, middle.z), (1, 1, 0)) < 1e-15


@pytest.mark.parametrize("span,closed", [(TWO_PI, True), (TWO_PI - 5e-12, True), (TWO_PI - 1e-11, False),
                                         (TWO_PI + 5e-12, True)])
def test_full_turns_end_on_a_copy_of_the_first_pole(span, closed):
    c = Circle3D.from_frame(tilted_frame(), 1.7)
    b = TrimmedCurve3D(c, 0.4, 0.4 + span).to_bspline()
    poles = b.poles()
    assert len(poles) == 9 and b.multiplicities() == [3, 2, 2, 2, 3] and not b.is_periodic()
    assert (poles[-1] == poles[0]) == closed
    if not closed:
        end = c.eval_point(0.4 + span)
        assert poles[-1] == end or math.dist((poles[-1].x, poles[-1].y, poles[-1].z), (end.x, end.y, end.z)) < 1e-15


def test_parabola_and_line_nets():
    p = Parabola3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0), 1.0)
    b = TrimmedCurve3D(p, -1.0, 3.0).to_bspline()
    assert b.poles() == [Point3D(0.25, -1, 0), Point3D(-0.75, 1, 0), Point3D(2.25, 3, 0)]
    assert b.weights() is None and b.knots() == [-1.0, 3.0] and b.multiplicities() == [3, 3]
    # the parameter of a parabola's net is the parabola's own
    for t in (-1.0, -0.2, 0.7, 2.9):
        q, r = b.eval_point(t), p.eval_point(t)
        assert math.dist((q.x, q.y, q.z), (r.x, r.y, r.z)) < 1e-14

    line = Line3D(Point3D(1, 2, 3), Vector3D(0, 0, 2))
    b = TrimmedCurve3D(line, 2.0, 5.0).to_bspline()
    assert b.poles() == [Point3D(1, 2, 5), Point3D(1, 2, 8)]
    assert b.degree() == 1 and b.knots() == [2.0, 5.0] and b.multiplicities() == [2, 2] and b.weights() is None


def test_hyperbola_net():
    h = Hyperbola3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0), 1.0, 1.0)
    b = TrimmedCurve3D(h, -1.0, 1.0).to_bspline()
    assert b.weights() == [1.0, 1.5430806348152437, 1.0]
    middle = b.poles()[1]
    assert math.isclose(middle.x, 1 / math.cosh(1.0), rel_tol=1e-15) and abs(middle.y) < 1e-16


@pytest.mark.parametrize("first,last,ok", [(0.0, 700.0, True), (-705.0, 705.0, True), (0.0, 711.0, False),
                                           (0.0, 800.0, False), (-800.0, 0.0, False)])
def test_hyperbola_ranges_beyond_cosh_overflow(first, last, ok):
    h = Hyperbola3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0), 1.0, 1.0)
    piece = TrimmedCurve3D(h, first, last)
    if ok:
        assert len(piece.to_bspline().poles()) == 3
    else:
        with pytest.raises(ValueError, match=CONVERSION.NotRepresentable):
            piece.to_bspline()


def test_line_range_whose_end_points_overflow():
    line = Line3D(Point3D(1e308, 0, 0), Vector3D(1, 0, 0))
    with pytest.raises(ValueError, match=CONVERSION.NotRepresentable):
        TrimmedCurve3D(line, 0.0, 1e308).to_bspline()


def test_every_conversion_is_a_new_independent_curve():
    c = Circle3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), 5.0)
    a, b = c.to_bspline(), c.to_bspline()
    assert a == b and a is not b


# ---- surfaces ----------------------------------------------------------------------------

from tavrilon import Tolerance  # noqa: E402
from tavrilon.surfaces import BSplineSurface, Cone, Cylinder, Plane, Sphere, Torus  # noqa: E402

EXACT = Tolerance(0.0)
O = Point3D(0, 0, 0)
Z = Vector3D(0, 0, 1)


def surface_size(b):
    return max(max(abs(p.x), abs(p.y), abs(p.z)) for row in b.poles() for p in row)


def assert_surface_on_shape(b, shape):
    """On a 41 x 41 grid every point of the B-spline lies on the analytic
    surface within 1e-14 of its size (the projection's distance, and `contains`
    with the default tolerance); at every knot pair it is the surface's own
    point there."""
    (u0, u1), (v0, v1) = b.u_bounds(), b.v_bounds()
    uvs = [(u0 + (u1 - u0) * i / 40, v0 + (v1 - v0) * j / 40) for i in range(41) for j in range(41)]
    limit = 1e-14 * surface_size(b)
    for uv, p in zip(uvs, b.eval_points(uvs)):
        assert shape.project_point(p, EXACT)[2] <= limit, (uv, p)
        assert shape.contains(p)
    for u in b.u_knots():
        for v in b.v_knots():
            p, q = b.eval_point(u, v), shape.eval_point(u, v)
            assert math.dist((p.x, p.y, p.z), (q.x, q.y, q.z)) <= 4e-15 * surface_size(b), (u, v)


def surface_frame():
    return tilted_frame((0.5, -1.0, 2.0))


SURFACE_PATCHES = [
    ("plane", lambda: Plane.from_frame(surface_frame()), (-1.0, 3.0), (0.5, 2.0)),
    ("cylinder turn", lambda: Cylinder.from_frame(surface_frame(), 2.0), (0.0, TWO_PI), (-1.0, 3.0)),
    ("cylinder quarter", lambda: Cylinder.from_frame(surface_frame(), 2.0), (0.0, HALF_PI), (0.0, 1.0)),
    ("cylinder shifted turn", lambda: Cylinder.from_frame(surface_frame(), 2.0), (3.0, 3.0 + TWO_PI), (-2.0, -1.0)),
    ("cylinder below zero", lambda: Cylinder.from_frame(surface_frame(), 2.0), (-1.0, 1.0), (10.0, 11.0)),
    ("cone through apex row", lambda: Cone.from_frame(surface_frame(), math.pi / 6, 1.0), (0.0, TWO_PI), (-2.0, 1.0)),
    ("cone across apex", lambda: Cone.from_frame(surface_frame(), math.pi / 6, 1.0), (1.0, 4.0), (-5.0, 3.0)),
    ("sphere whole range", lambda: Sphere.from_frame(surface_frame(), 1.5), (0.0, TWO_PI), (-HALF_PI, HALF_PI)),
    ("sphere band", lambda: Sphere.from_frame(surface_frame(), 1.5), (0.5, 4.0), (-0.3, 1.2)),
    ("torus half tube", lambda: Torus.from_frame(surface_frame(), 5.0, 1.5), (0.0, 1.0), (0.0, math.pi)),
    ("torus shifted", lambda: Torus.from_frame(surface_frame(), 5.0, 1.5), (-2.0, 1.5), (2.0, 2.0 + TWO_PI)),
    ("spindle torus", lambda: Torus.from_frame(surface_frame(), 1.0, 2.0), (0.0, math.pi), (-1.0, 3.0)),
]


@pytest.mark.parametrize("name,make,u_range,v_range", SURFACE_PATCHES, ids=[c[0] for c in SURFACE_PATCHES])
def test_surface_patches_lie_on_their_shape(name, make, u_range, v_range):
    shape = make()
    b = shape.to_bspline_patch(u_range, v_range)
    assert isinstance(b, BSplineSurface)
    assert b.u_bounds() == u_range and b.v_bounds() == v_range
    assert_surface_on_shape(b, shape)


@pytest.mark.parametrize("shape", [Sphere.from_frame(surface_frame(), 1.5), Torus.from_frame(surface_frame(), 5.0, 1.5),
                                   Torus(Point3D(1, 2, 3), Vector3D(0, 1, 1), 1.0, 1.0)])
def test_whole_sphere_and_torus_lie_on_their_shape(shape):
    assert_surface_on_shape(shape.to_bspline(), shape)


def test_whole_sphere_net():
    sphere = Sphere(Point3D(1, 2, 3), 2.0)
    b = sphere.to_bspline()
    assert (b.u_pole_count(), b.v_pole_count(), b.u_degree(), b.v_degree()) == (8, 5, 2, 2)
    assert b.is_u_periodic() and not b.is_v_periodic() and b.is_rational()
    assert b.u_knots() == [0.0, HALF_PI, math.pi, 3 * HALF_PI, TWO_PI]
    assert b.u_multiplicities() == [2, 2, 2, 2, 2]
    assert b.v_knots() == [-HALF_PI, 0.0, HALF_PI]
    assert b.v_multiplicities() == [3, 2, 3]
    assert b.u_bounds() == (0.0, TWO_PI) and b.v_bounds() == (-HALF_PI, HALF_PI)
    for row in b.poles():
        # the first and last pole of every row are the poles of the sphere
        assert row[0] == Point3D(1, 2, 1) and row[-1] == Point3D(1, 2, 5)
    weights = b.weights()
    assert weights[0] == [1.0, QUARTER_WEIGHT, 1.0, QUARTER_WEIGHT, 1.0]
    assert weights[1] == [QUARTER_WEIGHT, QUARTER_WEIGHT * QUARTER_WEIGHT, QUARTER_WEIGHT,
                          QUARTER_WEIGHT * QUARTER_WEIGHT, QUARTER_WEIGHT]


def test_whole_torus_net():
    torus = Torus(O, Z, 3.0, 1.0)
    b = torus.to_bspline()
    assert (b.u_pole_count(), b.v_pole_count(), b.u_degree(), b.v_degree()) == (8, 8, 2, 2)
    assert b.is_u_periodic() and b.is_v_periodic()
    for knots, mults in ((b.u_knots(), b.u_multiplicities()), (b.v_knots(), b.v_multiplicities())):
        assert knots == [0.0, HALF_PI, math.pi, 3 * HALF_PI, TWO_PI]
        assert mults == [2, 2, 2, 2, 2]
    # the whole torus is its patch over both full turns, bit for bit
    assert b == torus.to_bspline_patch((0.0, TWO_PI), (0.0, TWO_PI))
    assert b.poles()[0][0] == Point3D(4, 0, 0) == torus.eval_point(0.0, 0.0)


def test_cylinder_patch_nets():
    cyl = Cylinder(O, Z, 1.0)
    full = cyl.to_bspline_patch((0.0, TWO_PI), (0.0, 1.0))
    assert full.is_u_periodic() and not full.is_v_periodic()
    assert (full.u_pole_count(), full.v_pole_count(), full.u_degree(), full.v_degree()) == (8, 2, 2, 1)
    assert full.v_knots() == [0.0, 1.0] and full.v_multiplicities() == [2, 2]
    assert full.u_multiplicities() == [2, 2, 2, 2, 2]
    assert all(wu == wv for wu, wv in full.weights())
    assert [row[0] for row in full.weights()] == [1.0, QUARTER_WEIGHT] * 4
    quarter = cyl.to_bspline_patch((0.0, HALF_PI), (0.0, 1.0))
    assert (quarter.u_pole_count(), quarter.v_pole_count()) == (3, 2)
    assert quarter.u_multiplicities() == [3, 3] and not quarter.is_u_periodic()


@pytest.mark.parametrize("u_last,periodic,rows", [(TWO_PI + 5e-12, True, 8), (TWO_PI, True, 8),
                                                   (TWO_PI - 1e-11, False, 9)])
def test_angular_turn_limits(u_last, periodic, rows):
    b = Cylinder(O, Z, 1.0).to_bspline_patch((0.0, u_last), (0.0, 1.0))
    assert b.is_u_periodic() == periodic
    assert b.u_pole_count() == rows
    assert b.u_knots()[-1] == u_last
    if not periodic:
        # four arcs, clamped; the net is not closed by a copy
        assert b.u_multiplicities() == [3, 2, 2, 2, 3]


INF = math.inf
NAN = math.nan


@pytest.mark.parametrize("u_range,v_range,message", [
    ((0.0, TWO_PI + 1e-11), (0.0, 1.0), CONVERSION.InvalidRange),
    ((NAN, INF), (0.0, 1.0), CONVERSION.InvalidRange),
    ((-INF, 1.0), (0.0, 1.0), CONVERSION.Unbounded),
    ((1.0, 1.0), (0.0, 1.0), CONVERSION.InvalidRange),
    ((2.0, 1.0), (0.0, 1.0), CONVERSION.InvalidRange),
    ((0.0, 1.0), (0.0, INF), CONVERSION.Unbounded),
    ((0.0, 1.0), (NAN, 1.0), CONVERSION.InvalidRange),
    ((0.0, 1.0), (1.0, 0.0), CONVERSION.InvalidRange),
    ((0.0, 7.0), (0.0, INF), CONVERSION.InvalidRange),   # the u range is judged first
    ((-INF, 0.0), (NAN, 1.0), CONVERSION.Unbounded),
])
def test_cylinder_range_failures_in_order(u_range, v_range, message):
    for shape in (Cylinder(O, Z, 1.0), Cone(O, Z, 0.5, 1.0)):
        with pytest.raises(ValueError) as info:
            shape.to_bspline_patch(u_range, v_range)
        assert str(info.value) == message


def test_class_range_limits():
    # no span limit in v for cylinders and cones, none at all for the plane
    assert Cylinder(O, Z, 1.0).to_bspline_patch((-1.0, 1.0), (-100.0, 100.0)).v_bounds() == (-100.0, 100.0)
    assert Plane(O, Z).to_bspline_patch((-100.0, 100.0), (0.0, 50.0)).u_bounds() == (-100.0, 100.0)
    with pytest.raises(ValueError, match=CONVERSION.Unbounded):
        Plane(O, Z).to_bspline_patch((0.0, 1.0), (-INF, 0.0))
    sphere = Sphere(O, 1.0)
    for v_range in [(-2.0, 0.0), (0.0, 1.6), (1.0, 1.0)]:
        with pytest.raises(ValueError, match=CONVERSION.InvalidRange):
            sphere.to_bspline_patch((0.0, 1.0), v_range)
    with pytest.raises(ValueError, match=CONVERSION.Unbounded):
        sphere.to_bspline_patch((0.0, 1.0), (0.0, INF))
    assert sphere.to_bspline_patch((0.0, 1.0), (-HALF_PI, HALF_PI)).v_pole_count() == 5
    torus = Torus(O, Z, 3.0, 1.0)
    with pytest.raises(ValueError, match=CONVERSION.InvalidRange):
        torus.to_bspline_patch((0.0, 1.0), (0.0, 6.3))
    periodic_v = torus.to_bspline_patch((0.0, 1.0), (0.0, TWO_PI))
    assert periodic_v.is_v_periodic() and periodic_v.v_pole_count() == 8
    half_v = torus.to_bspline_patch((0.0, 1.0), (0.0, math.pi))
    assert not half_v.is_v_periodic() and half_v.v_pole_count() == 5


def test_cone_apex_row_lies_on_the_axis():
    cone = Cone(Point3D(1, 2, 3), Z, math.pi / 6, 1.0)
    b = cone.to_bspline_patch((0.0, TWO_PI), (-2.0, 1.0))
    # 1 + (-2)·sin(π/6) is 1.1e-16 before snapping: the apex row is one point
    apex_row = [row[0] for row in b.poles()]
    assert all(p == apex_row[0] for p in apex_row)
    assert (apex_row[0].x, apex_row[0].y) == (1.0, 2.0)
    assert b.v_degree() == 1 and b.v_knots() == [-2.0, 1.0]


def test_plane_patch():
    frame = surface_frame()
    plane = Plane.from_frame(frame)
    b = plane.to_bspline_patch((0.0, 1.0), (0.0, 2.0))
    assert b.weights() is None and not b.is_rational()
    assert (b.u_degree(), b.v_degree()) == (1, 1)
    assert b.u_knots() == [0.0, 1.0] and b.v_knots() == [0.0, 2.0]
    assert b.u_multiplicities() == b.v_multiplicities() == [2, 2]
    assert b.poles() == [[plane.eval_point(0, 0), plane.eval_point(0, 2)],
                         [plane.eval_point(1, 0), plane.eval_point(1, 2)]]
    assert b.poles()[0][0] == frame.origin()


FAR = Point3D(1e308, 1e308, 0)


@pytest.mark.parametrize("make", [
    lambda: Sphere(Point3D(1e308, 0, 0), 1e308).to_bspline(),
    lambda: Torus(O, Z, 1e308, 1e308).to_bspline(),
    lambda: Torus(FAR, Z, 1e308, 1.0).to_bspline(),
    lambda: Cylinder(FAR, Z, 1e308).to_bspline_patch((0.0, 2.0), (0.0, 1.0)),
    lambda: Cone(FAR, Z, 0.5, 1e308).to_bspline_patch((0.0, 2.0), (0.0, 1.0)),
    lambda: Plane(FAR, Z).to_bspline_patch((0.0, 1e308), (0.0, 1e308)),
    lambda: Sphere(Point3D(1e308, 0, 0), 1e308).to_bspline_patch((0.0, 1.0), (0.0, 1.0)),
    lambda: Torus(FAR, Z, 1e308, 1.0).to_bspline_patch((0.0, 1.0), (0.0, 1.0)),
])
def test_surface_poles_beyond_the_double_range_raise_value_error(make):
    with pytest.raises(ValueError) as info:
        make()
    assert str(info.value) == CONVERSION.NotRepresentable


@pytest.mark.parametrize("make", [lambda: Sphere(O, 1e308).to_bspline(), lambda: Torus(O, Z, 1e308, 1.0).to_bspline(),
                                  lambda: Plane(O, Z).to_bspline_patch((0.0, 1e308), (-1e308, 1e308))])
def test_large_but_finite_poles_convert(make):
    b = make()
    assert all(math.isfinite(c) for row in b.poles() for p in row for c in (p.x, p.y, p.z))


def test_patch_argument_conversion():
    cyl = Cylinder(O, Z, 1.0)
    with pytest.raises(TypeError, match="^argument 'u_range'"):
        cyl.to_bspline_patch([0.0, 1.0], (0.0, 1.0))
    with pytest.raises(TypeError, match="^argument 'v_range'"):
        cyl.to_bspline_patch((0.0, 1.0), "range")
    with pytest.raises(TypeError):
        cyl.to_bspline_patch((0.0, 1.0))
    # converted before the library judges any range
    with pytest.raises(TypeError, match="^argument 'v_range'"):
        cyl.to_bspline_patch((0.0, 9.0), [0.0, 1.0])
    assert cyl.to_bspline_patch(u_range=(0, 1), v_range=(0, 1)) == cyl.to_bspline_patch((0.0, 1.0), (0.0, 1.0))


def test_every_surface_conversion_is_new():
    torus = Torus(O, Z, 3.0, 1.0)
    a, b = torus.to_bspline(), torus.to_bspline()
    assert a == b and a is not b
