"""Exact B-spline forms of circles, ellipses and trimmed elementary curves: net
structure, closing and periodicity, failures, and the oracle that every
converted curve lies on its analytic shape and passes through it at its knots."""
import inspect
import math

import pytest

from tavrilon import Frame3D, Point3D, Vector3D
from tavrilon.curves import (
    BSplineCurve3D, Circle3D, Ellipse3D, Hyperbola3D, Line3D, Parabola3D, TrimmedCurve3D)

TWO_PI = 6.283185307179586
HALF_PI = 1.5707963267948966
QUARTER_WEIGHT = 0.7071067811865476
NOT_REPRESENTABLE = "the B-spline does not fit in f64"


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
    with pytest.raises(ValueError, match=NOT_REPRESENTABLE):
        make().to_bspline()


def test_to_bspline_docstrings():
    assert Circle3D.to_bspline.__doc__ == (
        "The circle as an exact periodic rational quadratic B-spline over\n`[0, 2π]`.")
    assert Ellipse3D.to_bspline.__doc__ == (
        "The ellipse as an exact periodic rational quadratic B-spline over\n`[0, 2π]`.")
    assert str(inspect.signature(Circle3D.to_bspline)) == "(self, /)"
    doc = TrimmedCurve3D.to_bspline.__doc__
    lines = doc.split("\n")
    assert len(lines) == 4
    assert lines[0] == "The trimmed piece as an exact B-spline over the same range: a"
    assert lines[2].endswith("(raises `ValueError` when the poles would overflow")
    assert lines[3] == "`f64`)."
    for cls in (Line3D, Parabola3D, Hyperbola3D, BSplineCurve3D):
        assert not hasattr(cls, "to_bspline")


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
        with pytest.raises(ValueError, match=NOT_REPRESENTABLE):
            piece.to_bspline()


def test_line_range_whose_end_points_overflow():
    line = Line3D(Point3D(1e308, 0, 0), Vector3D(1, 0, 0))
    with pytest.raises(ValueError, match=NOT_REPRESENTABLE):
        TrimmedCurve3D(line, 0.0, 1e308).to_bspline()


def test_every_conversion_is_a_new_independent_curve():
    c = Circle3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), 5.0)
    a, b = c.to_bspline(), c.to_bspline()
    assert a == b and a is not b
