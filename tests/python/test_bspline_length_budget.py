"""BSplineCurve3D.length with budgets below what the speed's rounding allows:
every call ends at once (a hang shows as the run's time-out) with about the
best value the rounding leaves."""
import math
from functools import lru_cache

import pytest

from tavrilon import Point3D
from tavrilon.curves import BSplineCurve3D

nan = float("nan")
UNATTAINABLE = [0.0, -1.0, nan, 1e-30]


def polyline_length(curve, steps):
    """Chords through many points of each span, refined once by Richardson
    extrapolation: a reference that shares nothing with the quadrature."""
    knots = curve.knots()
    a, b = curve.bounds()
    breaks = [a] + [k for k in knots if a < k < b] + [b]

    def chords(n):
        total = 0.0
        for s, e in zip(breaks, breaks[1:]):
            points = [curve.eval_point(s + (e - s) * i / n) for i in range(n)]
            points.append(curve.eval_point(math.nextafter(e, -math.inf)))
            total += sum(p.distance(q) for p, q in zip(points, points[1:]))
        return total

    return (4.0 * chords(2 * steps) - chords(steps)) / 3.0


def cubic_bezier_length(points, steps=2000):
    """Composite Simpson rule on the speed of a cubic Bezier given by tuples."""
    d = [[3.0 * (q - p) for p, q in zip(points[i], points[i + 1])] for i in range(3)]

    def speed(t):
        u = 1.0 - t
        v = [u * u * a + 2.0 * u * t * b + t * t * c for a, b, c in zip(*d)]
        return math.hypot(*v)

    h = 1.0 / steps
    total = speed(0.0) + speed(1.0)
    total += sum((4.0 if i % 2 else 2.0) * speed(i * h) for i in range(1, steps))
    return total * h / 3.0


@pytest.mark.parametrize("max_error", UNATTAINABLE)
def test_rational_segment_with_far_apart_weights(max_error):
    segment = BSplineCurve3D.new_rational(1, [Point3D(1, 2, 3), Point3D(4, 6, 3)], [8.73, 0.001], [0.0, 1.0],
                                          [2, 2], False)
    assert segment.length(max_error) == pytest.approx(5.0, abs=1e-10)


@pytest.mark.parametrize("max_error", UNATTAINABLE + [1e-9])
def test_rational_curve_of_zero_length(max_error):
    point = BSplineCurve3D.new_rational(1, [Point3D(3, 0, 0)] * 2, [1.0, 2.0], [0.0, 1.0], [2, 2], False)
    assert 0.0 <= point.length(max_error) <= 1e-14


@pytest.mark.parametrize("max_error", [1e-12] + UNATTAINABLE)
def test_small_cubic_far_from_the_origin(max_error):
    shape = [(0.0, 0.0, 0.0), (1e-3, 1e-3, 0.0), (2e-3, -1e-3, 1e-3), (3e-3, 0.0, 0.0)]
    far = [tuple(c + 1e6 for c in p) for p in shape]
    back = [tuple(c - 1e6 for c in p) for p in far]  # exact: the far curve's own shape
    curve = BSplineCurve3D(3, [Point3D(*p) for p in far], [0.0, 1.0], [4, 4], False)
    expected = cubic_bezier_length(back)
    assert curve.length(max_error) == pytest.approx(expected, rel=1e-7)


@lru_cache(maxsize=None)
def narrow_span_curve():
    """Degree 11 with a span 1e-9 wide between two ordinary ones, and its
    polyline length."""
    heights = (2, 1, 3, 0, 2, -1, 1, 3, 0, 2, -1, 1, 0, 0)
    poles = [Point3D(i, heights[i], i * 7 % 3) for i in range(14)]
    curve = BSplineCurve3D(11, poles, [0.0, 0.5, 0.5 + 1e-9, 1.0], [12, 1, 1, 12], False)
    return curve, polyline_length(curve, 2000)


@pytest.mark.parametrize("max_error", [1e-9, 1e-12] + UNATTAINABLE)
def test_degree_11_curve_with_a_narrow_span(max_error):
    curve, expected = narrow_span_curve()
    assert curve.length(max_error) == pytest.approx(expected, rel=1e-9)
