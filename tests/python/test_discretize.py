"""The discretize methods: criteria checks, closed and open ends, the step
counts of the analytic curves and the B-spline cases."""

import math

import pytest

from tavrilon import Frame3D, Point2D, Point3D, Vector2D, Vector3D
from tavrilon.curves import (
    BSplineCurve3D,
    Circle2D,
    Circle3D,
    Ellipse3D,
    Hyperbola3D,
    Line2D,
    Line3D,
    Parabola3D,
    TrimmedCurve2D,
    TrimmedCurve3D,
)

import watchdog
from error_texts import ERRORS

TOO_MANY = "the discretization needs more than 67108864 segments"
TWO_PI = 6.283185307179586
CRITERIA = ERRORS.DiscretizationCriteriaError

O = Point3D(0.0, 0.0, 0.0)
Z = Vector3D(0.0, 0.0, 1.0)
X = Vector3D(1.0, 0.0, 0.0)


def unit_circle():
    return Circle3D(O, Z, 1.0)


def bspline():
    poles = [Point3D(0, 0, 0), Point3D(1, 2, 0), Point3D(3, 2, 1), Point3D(4, 0, 0), Point3D(5, 1, 1)]
    return BSplineCurve3D(3, poles, [0.0, 1.0, 2.0], [4, 1, 4], False)


def every_class():
    circle2d = Circle2D(Point2D(1.0, 2.0), 3.0)
    return [
        unit_circle(),
        Ellipse3D(O, Z, X, 2.0, 1.0),
        bspline(),
        circle2d,
        TrimmedCurve3D(unit_circle(), 0.5, 2.0),
        TrimmedCurve2D(circle2d, 0.5, 2.0),
    ]


CLASSES = every_class()


@pytest.mark.parametrize("curve", CLASSES, ids=lambda c: type(c).__name__)
class TestCriteria:
    @pytest.mark.parametrize("chord", [0.0, -0.0, -1.0, math.inf, -math.inf, math.nan])
    @pytest.mark.parametrize("angle", [None, 0.1, 0.0, math.nan])
    def test_bad_chord_is_reported_first(self, curve, chord, angle):
        with pytest.raises(ValueError, match=f"^{CRITERIA.InvalidChordDeviation}$"):
            curve.discretize(chord, angle)

    @pytest.mark.parametrize("angle", [0.0, -0.0, -1.0, math.inf, math.nan])
    def test_bad_angle(self, curve, angle):
        with pytest.raises(ValueError, match=f"^{CRITERIA.InvalidAngleDeviation}$"):
            curve.discretize(0.1, angle)
        with pytest.raises(ValueError, match=f"^{CRITERIA.InvalidAngleDeviation}$"):
            curve.discretize(max_chord_deviation=0.1, max_angle_deviation=angle)

    def test_conversion_comes_before_the_range_tests(self, curve):
        with pytest.raises(TypeError, match="^argument 'max_angle_deviation': "):
            curve.discretize(-1.0, "x")
        with pytest.raises(TypeError, match="^argument 'max_chord_deviation': "):
            curve.discretize("x", -1.0)

    def test_binding(self, curve):
        name = type(curve).__name__
        with pytest.raises(TypeError, match=rf"^{name}\.discretize\(\) missing 1 required positional argument: "
                                            r"'max_chord_deviation'$"):
            curve.discretize()
        with pytest.raises(TypeError, match=rf"^{name}\.discretize\(\) takes from 1 to 2 positional arguments"):
            curve.discretize(0.1, 0.1, 0.1)

    def test_no_angle_none_and_a_wide_angle_are_alike(self, curve):
        plain = curve.discretize(0.1)
        for other in (curve.discretize(0.1, None), curve.discretize(0.1, math.pi), curve.discretize(0.1, 10.0)):
            assert other.parameters == plain.parameters
            assert other.chord_deviations == plain.chord_deviations
            assert other.angle_deviations == plain.angle_deviations

    def test_subnormal_chord_is_accepted(self, curve):
        # Accepted by the checks, but no count that can be held meets it.
        with pytest.raises(MemoryError) as e:
            curve.discretize(5e-324)
        assert str(e.value) == TOO_MANY


def test_result_classes():
    d = unit_circle().discretize(0.01)
    assert type(d).__name__ == "Discretization3D"
    assert type(Circle2D(Point2D(0.0, 0.0), 1.0).discretize(0.01)).__name__ == "Discretization2D"
    assert type(TrimmedCurve2D(Circle2D(Point2D(0.0, 0.0), 1.0), 0.0, 1.0).discretize(0.01)).__name__ == (
        "Discretization2D"
    )


# ---- counts of the analytic step rules ----


def trimmed(curve, first, last):
    return TrimmedCurve3D(curve, first, last)


@pytest.mark.parametrize(
    "curve, first, last, chord, angle, count",
    [
        (unit_circle(), 0.0, TWO_PI, 0.01, None, 23),
        (unit_circle(), 0.0, TWO_PI, 10.0, math.pi / 8, 8),
        (Ellipse3D(O, Z, X, 1.0, 1.0), 0.0, TWO_PI, 0.01, None, 23),
        (Ellipse3D(O, Z, X, 2.0, 1.0), 0.0, TWO_PI, 0.01, None, 32),
        (Ellipse3D(O, Z, X, 2.0, 1.0), 0.0, TWO_PI, 10.0, None, 4),
        (Ellipse3D(O, Z, X, 2.0, 1.0), 0.0, TWO_PI, 10.0, math.pi / 8, 16),
        (Parabola3D(O, Z, X, 1.0), -2.0, 2.0, 100.0, None, 1),
        (Parabola3D(O, Z, X, 1.0), -2.0, 2.0, 0.005, None, 15),
        (Parabola3D(O, Z, X, 1.0), -2.0, 2.0, 100.0, 0.2, 5),
        (Hyperbola3D(O, Z, X, 2.0, 1.0), -1.0, 1.0, 0.01, None, 11),
        (Hyperbola3D(O, Z, X, 2.0, 1.0), -1.0, 1.0, 100.0, None, 1),
    ],
)
def test_counts_of_the_step_rules(curve, first, last, chord, angle, count):
    d = trimmed(curve, first, last).discretize(chord, angle)
    assert len(d.chord_deviations) == count
    if isinstance(curve, (Circle3D, Ellipse3D)):
        whole = curve.discretize(chord, angle)
        assert len(whole.chord_deviations) == max(count, 3)


def test_circle_deviations():
    d = unit_circle().discretize(0.01)
    assert d.chord_deviations == pytest.approx([2 * math.sin(TWO_PI / 92) ** 2] * 23, rel=1e-14)
    assert d.angle_deviations == pytest.approx([math.pi / 23] * 23, rel=1e-14)
    d = unit_circle().discretize(10.0, math.pi / 8)
    assert d.angle_deviations == [0.39269908169872414] * 8
    assert d.chord_deviations[0] == pytest.approx(0.076120, abs=1e-6)


def test_loose_circle_gets_three_segments():
    c = unit_circle()
    d = c.discretize(10.0)
    assert d.parameters == [0.0, TWO_PI / 3, 2 * (1.0 / 3) * TWO_PI, TWO_PI]
    assert d.chord_deviations == [0.4999999999999999] * 3
    assert d.angle_deviations == [math.pi / 3] * 3
    first, last = d.points[0], d.points[-1]
    assert (last.x, last.y, last.z) == (first.x, first.y, first.z)


def test_zero_radius_circle():
    c = Circle3D(Point3D(1.0, 2.0, 3.0), Z, 0.0)
    d = c.discretize(1e-9)
    assert len(d.chord_deviations) == 3
    assert d.chord_deviations == [0.0] * 3
    assert len(c.discretize(1e-9, 0.5).chord_deviations) == 7


def test_parabola_and_line_deviations():
    d = trimmed(Parabola3D(O, Z, X, 1.0), -2.0, 2.0).discretize(100.0)
    assert d.chord_deviations == [1.0]
    assert d.angle_deviations[0] == pytest.approx(math.atan2(1.0, 0.75), rel=1e-15)
    line = TrimmedCurve3D(Line3D(Point3D(1.0, 2.0, 3.0), Vector3D(0.0, 1.0, 0.0)), -2.0, 5.0)
    d = line.discretize(1e-12, 1e-6)
    assert d.parameters == [-2.0, 5.0]
    assert d.chord_deviations == [0.0] and d.angle_deviations == [0.0]
    line2d = TrimmedCurve2D(Line2D(Point2D(0.0, 0.0), Vector2D(3.0, 4.0)), 0.0, 5.0)
    d = line2d.discretize(1e-9)
    assert d.parameters == [0.0, 5.0]
    assert (d.points[1].x, d.points[1].y) == pytest.approx((3.0, 4.0), abs=1e-15)


# ---- ends of closed and open ranges ----


def same_point(a, b):
    return (a.x, a.y, getattr(a, "z", 0.0)) == (b.x, b.y, getattr(b, "z", 0.0))


@pytest.mark.parametrize("curve", CLASSES[:4], ids=lambda c: type(c).__name__)
def test_whole_closed_curves(curve):
    for chord, angle in [(0.01, None), (100.0, None), (0.5, 0.2)]:
        d = curve.discretize(chord, angle)
        lo, hi = curve.bounds() if hasattr(curve, "bounds") else (0.0, TWO_PI)
        assert d.parameters[0] == lo and d.parameters[-1] == hi
        assert same_point(d.points[0], curve.eval_point(lo))
        if isinstance(curve, BSplineCurve3D):
            assert same_point(d.points[-1], curve.eval_point(hi))
        else:
            assert len(d.chord_deviations) >= 3
            assert same_point(d.points[-1], d.points[0])


@pytest.mark.parametrize(
    "first, last, closed",
    [
        (0.0, TWO_PI, True),
        (0.0, TWO_PI * 0.999999999999, True),
        (1.0, 1.0 + TWO_PI * 0.999999999999, True),
        (0.0, 6.2831853, False),
        (0.0, math.pi, False),
        (-2.0, 3.0, False),
    ],
)
def test_trimmed_circle_ranges(first, last, closed):
    for curve in (
        TrimmedCurve3D(Circle3D(Point3D(1.0, 2.0, 3.0), Vector3D(1.0, 1.0, 0.0), 2.0), first, last),
        TrimmedCurve2D(Circle2D(Point2D(1.0, 2.0), 2.0), first, last),
    ):
        d = curve.discretize(100.0)
        assert d.parameters[0] == first and d.parameters[-1] == last
        assert same_point(d.points[0], curve.eval_point(first))
        if closed:
            assert len(d.chord_deviations) == 3
            assert same_point(d.points[-1], d.points[0])
        else:
            assert len(d.chord_deviations) == 1
            assert same_point(d.points[-1], curve.eval_point(last))


def test_trimmed_2d_closed_threshold():
    c = Circle2D(Point2D(0.0, 0.0), 1.0)
    assert len(TrimmedCurve2D(c, 0.0, 6.283185307173303).discretize(100.0).chord_deviations) == 3
    assert len(TrimmedCurve2D(c, 0.0, 6.283185307173302).discretize(100.0).chord_deviations) == 1


# ---- B-spline cases ----


def test_degree_one_bspline():
    poles = [Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(1, 0, 0), Point3D(1, 2, 0)]
    c = BSplineCurve3D(1, poles, [0.0, 1.0, 2.0, 3.0], [2, 1, 1, 2], False)
    d = c.discretize(1e-6)
    assert d.parameters == [0.0, 1.0, 2.0, 3.0]
    assert d.chord_deviations == [0.0, 0.0, 0.0]
    assert d.angle_deviations == [0.0, math.pi, 0.0]
    bounded = c.discretize(1e-6, 0.1)
    assert len(bounded.chord_deviations) == 258
    assert bounded.angle_deviations[1:257] == [math.pi] * 256


def test_quadratic_bspline_piece():
    c = BSplineCurve3D(2, [Point3D(0, 0, 0), Point3D(1, 1, 0), Point3D(2, 0, 0)], [0.0, 1.0], [3, 3], False)
    d = c.discretize(0.1)
    # Chord bound 0.5 for the whole piece: three segments of 0.5 / 9.
    assert len(d.chord_deviations) == 3
    assert d.chord_deviations == pytest.approx([0.5 / 9] * 3, rel=1e-15)


def test_closed_bspline_gets_three_segments():
    c = BSplineCurve3D(2, [Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(0, 1, 0)], [0.0, 1.0, 2.0, 3.0],
                       [1, 1, 1, 1], True)
    d = c.discretize(100.0)
    assert len(d.chord_deviations) == 3
    assert same_point(d.points[-1], d.points[0])
    assert d.parameters[0] == 0.0 and d.parameters[-1] == 3.0


def test_periodic_bspline_trimmed_across_its_seam():
    poles = [Point3D(math.cos(k), math.sin(k), 0.1 * k) for k in range(6)]
    c = BSplineCurve3D(3, poles, [float(k) for k in range(7)], [1] * 7, True)
    t = TrimmedCurve3D(c, -1.5, 2.5)
    d = t.discretize(1e-3)
    assert d.parameters[0] == -1.5 and d.parameters[-1] == 2.5
    assert -1.0 in d.parameters and 0.0 in d.parameters and 1.0 in d.parameters
    assert same_point(d.points[-1], c.eval_point(2.5))
    whole = TrimmedCurve3D(c, 0.5, 6.5).discretize(1e-3)
    assert same_point(whole.points[-1], whole.points[0])


@pytest.mark.parametrize("degree", [1, 2, 3])
def test_periodic_bspline_whose_period_overflows(degree):
    # The period (2.7e308) is no double: the polyline still runs over every
    # span once, closed, instead of failing inside the kernel.
    knots = [-1e308, 0.0, 1e308, 1.7e308] if degree < 3 else [-1e308, -5e307, 0.0, 1e308, 1.7e308]
    poles = [Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(1, 1, 0), Point3D(0, 1, 1)][: len(knots) - 1]
    c = BSplineCurve3D(degree, poles, knots, [1] * len(knots), True)
    d = c.discretize(0.01)
    assert d.parameters[0] == -1e308 and d.parameters[-1] == 1.7e308
    assert all(a < b for a, b in zip(d.parameters, d.parameters[1:]))
    assert len(d.points) == len(d.parameters) == len(d.chord_deviations) + 1


# ---- counts too large to hold ----


@pytest.mark.parametrize(
    "curve, chord",
    [
        (unit_circle(), 1e-15),
        (Circle3D(O, Z, 1e300), 1e-300),
        (Circle2D(Point2D(0.0, 0.0), 1.0), 1e-15),
        (TrimmedCurve3D(Ellipse3D(O, Z, X, 2.0, 1.0), 0.0, 1.0), 1e-300),
    ],
)
def test_absurd_counts_raise_memory_error(curve, chord):
    with pytest.raises(MemoryError) as e:
        curve.discretize(chord)
    assert str(e.value) == TOO_MANY


def zigzag(count):
    """A quadratic B-spline with a span per pole, swinging between y = 1 and -1."""
    poles = [Point3D(float(i), (-1.0) ** i, 0.1 * (i % 3)) for i in range(count)]
    return BSplineCurve3D(2, poles, [float(i) for i in range(count - 1)], [3] + [1] * (count - 3) + [3], False)


def refusal_text(curve, chord, angle):
    try:
        curve.discretize(chord, angle)
    except MemoryError as e:
        return str(e)
    return "no refusal"


# A long wiggly B-spline whose spans each need a moderate count, adding up past
# the cap, is refused like an analytic curve, within a few hundred megabytes
# (the full count would take gigabytes).
@pytest.mark.parametrize("count, chord, angle", [(1000, 1e-12, None), (1000, 1e-12, 0.1), (1000, 1e-3, 1e-7),
                                                 (20, 1e-15, None)])
def test_bspline_past_the_cap_is_refused_in_bounded_memory(count, chord, angle):
    curve = zigzag(count)
    assert watchdog.guarded(lambda: refusal_text(curve, chord, angle), 120, 400 << 20) == ("ok", TOO_MANY)


def test_bspline_past_the_storage_budget_keeps_its_bounds():
    # About 1.4 million segments: more than the collector stores before it
    # only counts, so the curve is cut twice.
    curve = zigzag(1000)
    d = curve.discretize(1.5e-7)
    t, points, chords = d.parameters, d.points, d.chord_deviations
    n = len(chords)
    assert n > 1 << 20
    assert len(t) == len(points) == n + 1
    assert t[0] == 0.0 and t[-1] == 998.0
    assert all(a < b for a, b in zip(t, t[1:]))
    assert max(chords) <= 1.5e-7
    # Every 997th segment sampled against its stated bound.
    for i in range(0, n, 997):
        a, b = points[i], points[i + 1]
        ab = Vector3D(b.x - a.x, b.y - a.y, b.z - a.z)
        for p in curve.eval_points([t[i] + (t[i + 1] - t[i]) * k / 8 for k in range(9)]):
            ap = Vector3D(p.x - a.x, p.y - a.y, p.z - a.z)
            assert ap.cross(ab).magnitude() / ab.magnitude() <= chords[i] * (1 + 1e-9) + 1e-15


def test_bspline_span_one_ulp_wide():
    k = math.nextafter(1.0, 2.0)
    k_next = math.nextafter(k, 2.0)
    poles = [Point3D(0, 0, 0), Point3D(1, 2, 0), Point3D(2, -1, 1), Point3D(3, 0, 0), Point3D(4, 2, 2),
             Point3D(5, 0, 1)]
    c = BSplineCurve3D(3, poles, [0.0, k, k_next, 2.0], [4, 1, 1, 4], False)
    for angle in (None, 0.2):
        d = c.discretize(1e-3, angle)
        assert all(a < b for a, b in zip(d.parameters, d.parameters[1:]))
        assert k in d.parameters and k_next in d.parameters
