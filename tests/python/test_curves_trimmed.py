"""TrimmedCurve3D and TrimmedCurve2D from Python: construction, evaluation,
segments, range extrema, projection, containment, repr and equality."""
import math

import pytest

from tavrilon import Point2D, Point3D, Tolerance, Vector2D, Vector3D
from tavrilon.curves import (
    Circle2D, Circle3D, Ellipse3D, Hyperbola3D, Line2D, Line3D, Parabola3D, TrimmedCurve2D, TrimmedCurve3D)

from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
TWO_PI = 6.283185307179586
TURN_SLACK = 6.28318530718587  # 2π·(1 + 1e-12)
HALF_PI = math.pi / 2
SQRT5 = math.sqrt(5.0)
O = Point3D(0, 0, 0)
Z = Vector3D(0, 0, 1)
X = Vector3D(1, 0, 0)
TRIMMING = ERRORS.TrimmedCurveConstructionError
LINE = ERRORS.LineConstructionError

CURVE3D_TEXT = "expected a tavrilon 3D curve (Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D or BSplineCurve3D)"
CURVE2D_TEXT = "expected a tavrilon 2D curve (Line2D or Circle2D)"


def unit_circle():
    return Circle3D(O, Z, 1.0)


def unit_circle_2d():
    return Circle2D(Point2D(0, 0), 1.0)


def x_line():
    return Line3D(O, X)


BASES_3D = {
    "line": x_line,
    "circle": unit_circle,
    "ellipse": lambda: Ellipse3D(O, Z, X, 2.0, 1.0),
    "parabola": lambda: Parabola3D(O, Z, X, 0.5),
    "hyperbola": lambda: Hyperbola3D(O, Z, X, 2.0, 1.0),
}
BASES_2D = {
    "line2d": lambda: Line2D(Point2D(0, 0), Vector2D(1, 0)),
    "circle2d": unit_circle_2d,
}


def value_error(message, build):
    with pytest.raises(ValueError) as info:
        build()
    assert str(info.value) == message


# ---- class traits --------------------------------------------------------------

@pytest.mark.parametrize("cls", [TrimmedCurve3D, TrimmedCurve2D])
def test_class_traits(cls):
    assert cls.__module__ == "tavrilon.curves"
    assert cls.__hash__ is None
    with pytest.raises(TypeError, match="not an acceptable base type"):
        type("Sub", (cls,), {})


# ---- construction ---------------------------------------------------------------

# (basis, first, last, expected error message or None), the first failure winning.
CONSTRUCTION_3D = [
    ("circle", 5.0, 8.0, None),                       # across the seam: no bounds test
    ("circle", -1.0, 5.0, None),
    ("circle", 10.0, 12.0, None),                     # beyond 2π
    ("circle", 0.0, TWO_PI, None),
    ("circle", 0.0, TWO_PI * 1.0000000000005, None),
    ("circle", 0.0, TURN_SLACK, None),
    ("circle", 0.0, math.nextafter(TURN_SLACK, 7.0), TRIMMING.RangeExceedsPeriod),
    ("circle", 0.0, 6.3, TRIMMING.RangeExceedsPeriod),
    ("circle", 0.0, 7.0, TRIMMING.RangeExceedsPeriod),
    ("circle", 1.0, 1.0, TRIMMING.InvertedRange),
    ("circle", 2.0, 1.0, TRIMMING.InvertedRange),
    ("circle", 10.0, -10.0, TRIMMING.InvertedRange),               # inverted before too long
    ("circle", nan, 1.0, TRIMMING.NonFiniteRange),
    ("circle", nan, -1.0, TRIMMING.NonFiniteRange),               # non-finite before inverted
    ("circle", 0.0, inf, TRIMMING.NonFiniteRange),
    ("circle", -inf, 0.0, TRIMMING.NonFiniteRange),
    ("ellipse", -3.0, 3.0, None),
    ("ellipse", 0.0, 6.3, TRIMMING.RangeExceedsPeriod),
    ("line", -1e300, 1e300, None),
    ("line", 0.0, 1e-300, None),
    ("line", 1.0, 1.0, TRIMMING.InvertedRange),
    ("line", 0.0, nan, TRIMMING.NonFiniteRange),
    ("parabola", -1e300, 1e300, None),
    ("hyperbola", -50.0, 50.0, None),
    ("hyperbola", 0.0, -inf, TRIMMING.NonFiniteRange),
]


@pytest.mark.parametrize("basis, first, last, error", CONSTRUCTION_3D)
def test_construction_3d(basis, first, last, error):
    build = lambda: TrimmedCurve3D(BASES_3D[basis](), first, last)
    if error is None:
        t = build()
        assert t.bounds() == (first, last)
        assert (t.first(), t.last()) == (first, last)
    else:
        value_error(error, build)


CONSTRUCTION_2D = [
    ("circle2d", 0.0, TURN_SLACK, None),
    ("circle2d", 0.0, 6.2831853071859, TRIMMING.RangeExceedsPeriod),
    ("circle2d", -1.0, 5.0, None),
    ("circle2d", 100.0, 101.0, None),
    ("circle2d", 0.0, 7.0, TRIMMING.RangeExceedsPeriod),
    ("circle2d", 3.0, 3.0, TRIMMING.InvertedRange),
    ("circle2d", inf, 3.0, TRIMMING.NonFiniteRange),
    ("line2d", -1e300, 1e300, None),
    ("line2d", 1.0, 1.0, TRIMMING.InvertedRange),
    ("line2d", nan, 1.0, TRIMMING.NonFiniteRange),
]


@pytest.mark.parametrize("basis, first, last, error", CONSTRUCTION_2D)
def test_construction_2d(basis, first, last, error):
    build = lambda: TrimmedCurve2D(BASES_2D[basis](), first, last)
    if error is None:
        assert build().bounds() == (first, last)
    else:
        value_error(error, build)


def test_keyword_construction():
    t = TrimmedCurve3D(last=2.0, first=1.0, basis=x_line())
    assert t.bounds() == (1.0, 2.0)
    t2 = TrimmedCurve2D(first=0.0, basis=unit_circle_2d(), last=1.0)
    assert t2.bounds() == (0.0, 1.0)


def trimmed_3d_instance():
    return TrimmedCurve3D(x_line(), 0.0, 1.0)


def trimmed_2d_instance():
    return TrimmedCurve2D(unit_circle_2d(), 0.0, 1.0)


# (class, arguments, exception type, exact text or prefix) in classification order:
# first and last are converted before basis is classified.
TYPE_ERRORS = [
    (TrimmedCurve3D, lambda: ("x", 1.0, 2.0), CURVE3D_TEXT, True),
    (TrimmedCurve3D, lambda: (None, 1.0, 2.0), CURVE3D_TEXT, True),
    (TrimmedCurve3D, lambda: (trimmed_3d_instance(), 0.0, 1.0), CURVE3D_TEXT, True),
    (TrimmedCurve3D, lambda: (Line2D(Point2D(0, 0), Vector2D(1, 0)), 0.0, 1.0), CURVE3D_TEXT, True),
    (TrimmedCurve3D, lambda: (Point3D(0, 0, 0), "x", 1.0), "argument 'first': ", False),
    (TrimmedCurve3D, lambda: ("basis", 0.0, "x"), "argument 'last': ", False),
    (TrimmedCurve3D, lambda: ("basis", nan, 0.0), CURVE3D_TEXT, True),  # classified before the range test
    (TrimmedCurve2D, lambda: (x_line(), 0.0, 1.0), CURVE2D_TEXT, True),
    (TrimmedCurve2D, lambda: (trimmed_2d_instance(), 0.0, 1.0), CURVE2D_TEXT, True),
    (TrimmedCurve2D, lambda: (None, 0.0, 1.0), CURVE2D_TEXT, True),
    (TrimmedCurve2D, lambda: (unit_circle_2d(), 0.0, "x"), "argument 'last': ", False),
    (TrimmedCurve2D, lambda: (unit_circle(), "x", 1.0), "argument 'first': ", False),
]


@pytest.mark.parametrize("cls, args, text, exact", TYPE_ERRORS)
def test_construction_type_errors(cls, args, text, exact):
    with pytest.raises(TypeError) as info:
        cls(*args())
    if exact:
        assert str(info.value) == text
        assert info.value.__cause__ is None
    else:
        assert str(info.value).startswith(text)


def test_binding_errors():
    with pytest.raises(TypeError) as info:
        TrimmedCurve3D()
    assert str(info.value) == (
        "TrimmedCurve3D.__new__() missing 3 required positional arguments: 'basis', 'first', and 'last'")
    with pytest.raises(TypeError) as info:
        TrimmedCurve2D(unit_circle_2d(), 0.0, last=1.0, first=0.0)
    assert str(info.value) == "TrimmedCurve2D.__new__() got multiple values for argument 'first'"


# ---- basis, evaluation and derivatives -------------------------------------------

@pytest.mark.parametrize("name", sorted(BASES_3D))
def test_basis_copy_3d(name):
    basis = BASES_3D[name]()
    t = TrimmedCurve3D(basis, 0.25, 0.5)
    assert type(t.basis()) is type(basis)
    assert t.basis() == basis
    assert t.basis() == t.basis()
    assert t.basis() is not t.basis()
    assert t.basis() is not basis
    assert t != basis and not (t == basis)
    us = [-3.0, 0.0, 0.25, 0.4, 0.5, 2.0]
    assert t.eval_points(us) == basis.eval_points(us)
    assert t.eval_points(tuple(us)) == basis.eval_points(us)
    assert t.eval_points([]) == []
    for u in us:
        assert t.eval_point(u) == basis.eval_point(u)  # no range test
        for order in (1, 2, 3, 7):
            d, e = t.eval_derivative(u, order), basis.eval_derivative(u, order)
            assert d.components() == e.components()
    assert t.start_point() == basis.eval_point(0.25) == t.eval_point(t.first())
    assert t.end_point() == basis.eval_point(0.5)


@pytest.mark.parametrize("name", sorted(BASES_2D))
def test_basis_copy_2d(name):
    basis = BASES_2D[name]()
    t = TrimmedCurve2D(basis, -1.0, 2.0)
    assert type(t.basis()) is type(basis)
    assert t.basis() == basis and t.basis() is not t.basis()
    assert t != basis
    us = [-5.0, -1.0, 0.3, 2.0, 9.0]
    assert t.eval_points(us) == basis.eval_points(us)
    for u in us:
        assert t.eval_point(u) == basis.eval_point(u)
        for order in (1, 2, 5, 1000):
            d, e = t.eval_derivative(u, order), basis.eval_derivative(u, order)
            assert (d.x, d.y) == (e.x, e.y)
    assert t.start_point() == basis.eval_point(-1.0)
    assert t.end_point() == basis.eval_point(2.0)


@pytest.mark.parametrize("t", [lambda: TrimmedCurve3D(unit_circle(), 0, 1), lambda: TrimmedCurve2D(unit_circle_2d(), 0, 1)])
def test_derivative_orders(t):
    curve = t()
    value_error("order must be >= 1 (use eval_point for order 0)", lambda: curve.eval_derivative(0.5, 0))
    curve.eval_derivative(0.5, 3)
    curve.eval_derivative(0.5, 4294967295)
    with pytest.raises(OverflowError) as info:
        curve.eval_derivative(0.5, -1)
    assert str(info.value) == "number too small to fit in target type"
    with pytest.raises(TypeError, match="^argument 'order': "):
        curve.eval_derivative(0.5, 2.0)


# ---- segments --------------------------------------------------------------------

def test_segment_3d():
    s = TrimmedCurve3D.segment(Point3D(0, 0, 0), Point3D(3, 4, 0))
    assert (s.first(), s.last()) == (0.0, 5.0)
    assert s.bounds() == (0.0, 5.0)
    basis = s.basis()
    assert type(basis) is Line3D
    assert basis.direction().components() == (0.6, 0.8, 0.0)
    assert s.end_point() == Point3D(3, 4, 0)
    assert s.start_point() == Point3D(0, 0, 0)
    assert s.extrema(Point3D(1.5, 2.0, 7.0)) == [(2.5, 7.0), (0.0, math.hypot(2.5, 7.0)), (5.0, math.hypot(2.5, 7.0))]


def test_segment_2d():
    s = TrimmedCurve2D.segment(start=Point2D(0, 0), end=Point2D(3, 4))
    assert (s.first(), s.last()) == (0.0, 5.0)
    assert type(s.basis()) is Line2D
    d = s.basis().direction()
    assert (d.x, d.y) == (0.6, 0.8)
    assert s.end_point() == Point2D(3.0, 4.0)


# (class, point type, start, end, expected message); finiteness before coincidence.
SEGMENT_ERRORS = [
    (TrimmedCurve3D, Point3D, (1, 2, 3), (1, 2, 3), LINE.ConfusedPoints),
    (TrimmedCurve3D, Point3D, (0, 0, 0), (inf, 0, 0), LINE.NonFinite),
    (TrimmedCurve3D, Point3D, (nan, 0, 0), (nan, 0, 0), LINE.NonFinite),
    (TrimmedCurve3D, Point3D, (-1.7e308, 0, 0), (1.7e308, 0, 0), LINE.NonFinite),
    (TrimmedCurve3D, Point3D, (-1e200, 0, 0), (1e200, 0, 0), LINE.NonFinite),
    (TrimmedCurve2D, Point2D, (0, -1e200), (0, 1e200), LINE.NonFinite),
    (TrimmedCurve2D, Point2D, (1, 2), (1, 2), LINE.ConfusedPoints),
    (TrimmedCurve2D, Point2D, (0, inf), (0, inf), LINE.NonFinite),
    (TrimmedCurve2D, Point2D, (nan, 0), (1, 0), LINE.NonFinite),
]


@pytest.mark.parametrize("cls, point, start, end, message", SEGMENT_ERRORS)
def test_segment_errors(cls, point, start, end, message):
    value_error(message, lambda: cls.segment(point(*start), point(*end)))


def test_segment_argument_errors():
    with pytest.raises(TypeError, match="^argument 'end': "):
        TrimmedCurve3D.segment(Point3D(0, 0, 0), Point2D(1, 1))
    with pytest.raises(TypeError, match="^argument 'start': "):
        TrimmedCurve2D.segment(Point3D(0, 0, 0), Point2D(1, 1))


# ---- extrema, projection and containment --------------------------------------------

def quarter_arc():
    return TrimmedCurve3D(unit_circle(), 0.0, HALF_PI)


def arc_at(r, angle):
    return Point3D(r * math.cos(angle), r * math.sin(angle), 0.0)


def approx_list(got, expected, eps=1e-12):
    assert len(got) == len(expected), (got, expected)
    for (t, d), (te, de) in zip(got, expected):
        assert abs(t - te) <= eps and abs(d - de) <= eps, (got, expected)


# (trimmed curve, point, expected extrema)
EXTREMA_CASES = [
    # The basis minimum (5π/4) is outside: both ends at √5, the first end first.
    ("outside_both_ends", quarter_arc, Point3D(-1, -1, 0), [(0.0, SQRT5), (HALF_PI, SQRT5)]),
    # The extremum at 0 suppresses the first end.
    ("extremum_at_first", quarter_arc, Point3D(2, 0, 0), [(0.0, 1.0), (HALF_PI, SQRT5)]),
    ("nearer_end_first", quarter_arc, Point3D(-2, 0, 0), [(HALF_PI, SQRT5), (0.0, 3.0)]),
    # Within (|first| + 1)·parametric of the first end: the end is not added.
    ("near_first_suppresses", lambda: TrimmedCurve3D(unit_circle(), 0.0, 1.0), arc_at(2.0, 1e-10),
     [(1e-10, 1.0), (1.0, math.sqrt(5.0 - 4.0 * math.cos(1.0 - 1e-10)))]),
    # Farther than that: the end is added, a hair farther than the extremum.
    ("beyond_reach_keeps_end", lambda: TrimmedCurve3D(unit_circle(), 0.0, 1.0), arc_at(2.0, 1e-8),
     [(1e-8, 1.0), (0.0, 1.0), (1.0, math.sqrt(5.0 - 4.0 * math.cos(1.0 - 1e-8)))]),
    # An extremum at angle 0.5 on a range across the seam is reported one turn up.
    ("seam_shift_up", lambda: TrimmedCurve3D(unit_circle(), 5.0, 8.0), arc_at(2.0, 0.5),
     [(0.5 + TWO_PI, 1.0), (8.0, math.sqrt(5.0 - 4.0 * math.cos(7.5))), (5.0, math.sqrt(5.0 - 4.0 * math.cos(4.5)))]),
    # ... and one turn down onto a range below 0.
    ("seam_shift_down", lambda: TrimmedCurve3D(unit_circle(), -8.0, -6.0), arc_at(2.0, 0.1),
     [(0.1 - TWO_PI, 1.0), (-6.0, math.sqrt(5.0 - 4.0 * math.cos(6.1))), (-8.0, math.sqrt(5.0 - 4.0 * math.cos(8.1)))]),
    # An extremum shifted past last is dropped.
    ("seam_shift_dropped", lambda: TrimmedCurve3D(unit_circle(), 5.0, 8.0), arc_at(2.0, 2.0),
     [(8.0, math.sqrt(5.0 - 4.0 * math.cos(6.0))), (5.0, math.sqrt(5.0 - 4.0 * math.cos(3.0)))]),
    # A range shorter than the end reach never lists the last end.
    ("tiny_range_foot_outside", lambda: TrimmedCurve3D(x_line(), 0.0, 1e-10), Point3D(5, 1, 0),
     [(0.0, math.sqrt(26.0))]),
    ("tiny_range_foot_inside", lambda: TrimmedCurve3D(x_line(), 0.0, 1e-10), Point3D(5e-11, 1, 0),
     [(5e-11, 1.0)]),
    # Equal distances: the extremum first, then the first and the last end.
    ("ties", lambda: TrimmedCurve3D(x_line(), -1.0, 1.0), Point3D(0, 1, 0),
     [(0.0, 1.0), (-1.0, math.sqrt(2.0)), (1.0, math.sqrt(2.0))]),
    # A point on the range: distance reported as exactly 0.
    ("on_curve", quarter_arc, arc_at(1.0, 0.7), [(0.7, 0.0), (0.0, math.sqrt(2 - 2 * math.cos(0.7))),
                                                (HALF_PI, math.sqrt(2 - 2 * math.cos(HALF_PI - 0.7)))]),
    # Ellipse: all stationary points inside the range are kept.
    ("ellipse_range", lambda: TrimmedCurve3D(Ellipse3D(O, Z, X, 2.0, 1.0), -0.5, 3.5), Point3D(0, 3, 0),
     [(HALF_PI, 2.0), (3.5, math.hypot(2 * math.cos(3.5), 3 - math.sin(3.5))),
      (-0.5, math.hypot(2 * math.cos(0.5), 3 + math.sin(0.5)))]),
]


@pytest.mark.parametrize("name, curve, point, expected", EXTREMA_CASES, ids=[c[0] for c in EXTREMA_CASES])
def test_extrema(name, curve, point, expected):
    t = curve()
    got = t.extrema(point)
    approx_list(got, expected)
    assert t.project_point(point) == got[0]
    assert t.extrema(point, None) == got


def test_extrema_2d():
    arc = TrimmedCurve2D(unit_circle_2d(), 0.0, HALF_PI)
    approx_list(arc.extrema(Point2D(-2, 0)), [(HALF_PI, SQRT5), (0.0, 3.0)])
    approx_list(arc.extrema(Point2D(-1, -1)), [(0.0, SQRT5), (HALF_PI, SQRT5)])
    assert arc.project_point(Point2D(-2, 0)) == (HALF_PI, arc.extrema(Point2D(-2, 0))[0][1])
    assert arc.contains(Point2D(-1, 0)) is False
    assert arc.contains(Point2D(math.cos(1.0), math.sin(1.0))) is True
    seam = TrimmedCurve2D(unit_circle_2d(), 5.0, 8.0)
    assert abs(seam.extrema(Point2D(2 * math.cos(0.5), 2 * math.sin(0.5)))[0][0] - (0.5 + TWO_PI)) < 1e-12
    tiny = TrimmedCurve2D(Line2D(Point2D(0, 0), Vector2D(1, 0)), 0.0, 1e-10)
    approx_list(tiny.extrema(Point2D(5, 1)), [(0.0, math.sqrt(26.0))])


def test_parametric_tolerance_decides_the_end_reach():
    t = TrimmedCurve3D(unit_circle(), 0.0, 1.0)
    p = arc_at(2.0, 1e-7)
    assert len(t.extrema(p)) == 3
    wide = Tolerance(1e-7, 1e-12, 1e-6)
    got = t.extrema(p, wide)
    assert [e[0] for e in got][0] == pytest.approx(1e-7, abs=1e-15)
    assert len(got) == 2 and got[1][0] == 1.0


@pytest.mark.parametrize("curve, point", [
    (quarter_arc, Point3D(nan, 0, 0)),
    (quarter_arc, Point3D(0, inf, 0)),
    (lambda: TrimmedCurve3D(x_line(), 0, 1), Point3D(0, 0, -inf)),
    (lambda: TrimmedCurve2D(unit_circle_2d(), 0, 1), Point2D(nan, 0)),
])
def test_non_finite_point(curve, point):
    t = curve()
    assert t.extrema(point) == []
    p = t.project_point(point)
    assert math.isnan(p[0]) and math.isnan(p[1])
    assert t.contains(point) is False


def test_containment_and_projection():
    arc = quarter_arc()
    assert arc.contains(Point3D(-1, 0, 0)) is False  # on the basis, outside the range
    assert arc.contains(arc_at(1.0, 1.0)) is True
    assert arc.contains(arc_at(1.0 + 5e-8, 1.0)) is True
    assert arc.contains(arc_at(1.0 + 2e-7, 1.0)) is False
    assert arc.contains(arc_at(1.0 + 2e-7, 1.0), Tolerance(1e-6, 1e-12, 1e-9)) is True
    t, d = arc.project_point(Point3D(-2, 0, 0))
    assert t == HALF_PI and abs(d - SQRT5) <= 1e-15
    points = [Point3D(-2, 0, 0), Point3D(nan, 0, 0), Point3D(2, 0, 0)]
    got = arc.project_points(points)
    assert got[0] == arc.project_point(points[0]) and got[2] == arc.project_point(points[2])
    assert all(math.isnan(x) for x in got[1])
    assert arc.project_points([]) == []
    assert arc.project_points((Point3D(2, 0, 0),), None) == [(0.0, 1.0)]
    with pytest.raises(TypeError) as info:
        arc.extrema(Point3D(0, 0, 0), 1.0)
    assert str(info.value) == "argument 'tol': 'float' object cannot be converted to 'Tolerance'"
    with pytest.raises(TypeError, match="^argument 'point': "):
        arc.contains(Point2D(0, 0))
    results = arc.extrema(Point3D(-1, -1, 0))
    assert all(type(e) is tuple and len(e) == 2 for e in results)


# ---- repr and equality ----------------------------------------------------------------

@pytest.mark.parametrize("curve, text", [
    (lambda: TrimmedCurve3D.segment(Point3D(0, 0, 0), Point3D(3, 4, 0)),
     "TrimmedCurve3D(first=0, last=5, start=(0, 0, 0), end=(3, 4, 0))"),
    (lambda: TrimmedCurve2D.segment(Point2D(0, 0), Point2D(3, 4)),
     "TrimmedCurve2D(first=0, last=5, start=(0, 0), end=(3, 4))"),
    (lambda: TrimmedCurve3D(Line3D(Point3D(0.5, -0.0, 1e21), X), -1e-7, 2.5),
     "TrimmedCurve3D(first=-0.0000001, last=2.5, start=(0.4999999, -0, 1000000000000000000000), "
     "end=(3, 0, 1000000000000000000000))"),
    (lambda: TrimmedCurve2D(unit_circle_2d(), 0.0, HALF_PI),
     "TrimmedCurve2D(first=0, last=1.5707963267948966, start=(1, 0), end=(0.00000000000000006123233995736766, 1))"),
])
def test_repr(curve, text):
    assert repr(curve()) == text


def test_equality():
    a = TrimmedCurve3D(unit_circle(), 0.0, 1.0)
    assert a == TrimmedCurve3D(unit_circle(), 0.0, 1.0)
    assert not (a != TrimmedCurve3D(unit_circle(), 0.0, 1.0))
    assert a != TrimmedCurve3D(unit_circle(), 0.0, 1.5)
    assert a != TrimmedCurve3D(unit_circle(), -0.5, 1.0)
    assert a != TrimmedCurve3D(Circle3D(O, Z, 2.0), 0.0, 1.0)
    assert a != TrimmedCurve3D(Ellipse3D(O, Z, X, 1.0, 1.0), 0.0, 1.0)  # same points, another kind
    assert a == TrimmedCurve3D(Circle3D(Point3D(-0.0, 0, 0), Z, 1.0), 0.0, 1.0)
    assert a != unit_circle() and a != 5
    assert TrimmedCurve3D.segment(O, Point3D(1, 0, 0)) == TrimmedCurve3D(x_line(), 0.0, 1.0)
    b = TrimmedCurve2D(unit_circle_2d(), 0.0, 1.0)
    assert b == TrimmedCurve2D(unit_circle_2d(), 0.0, 1.0)
    assert b != TrimmedCurve2D(Line2D(Point2D(0, 0), Vector2D(1, 0)), 0.0, 1.0)
    assert a != b
    with pytest.raises(TypeError):
        a < a
    with pytest.raises(TypeError):
        hash(b)
