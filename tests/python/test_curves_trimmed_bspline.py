"""Trimmed curves over a B-spline basis."""
import math
import random

import pytest

from tavrilon import Point3D, Vector3D
from tavrilon.curves import BSplineCurve3D, TrimmedCurve3D

from error_texts import ERRORS

TRIMMING = ERRORS.TrimmedCurveConstructionError


def wavy_poles(n, seed=5):
    rng = random.Random(seed)
    return [Point3D(i, rng.uniform(-1, 1), rng.uniform(-1, 1)) for i in range(n)]


def open_cubic():
    # Clamped cubic on [0, 4].
    return BSplineCurve3D(3, wavy_poles(7), [0, 1, 2, 3, 4], [4, 1, 1, 1, 4], False)


def periodic_cubic():
    # Periodic cubic whose flat knots run from 0 to 1: period 1.
    return BSplineCurve3D(3, [Point3D(math.cos(a), math.sin(a), 0.1 * k) for k, a in
                              enumerate(2 * math.pi * i / 5 for i in range(5))],
                          [0, 0.2, 0.4, 0.6, 0.8, 1.0], [1] * 6, True)


def test_basis_is_extracted_and_returned():
    curve = open_cubic()
    trimmed = TrimmedCurve3D(curve, 0.5, 3.0)
    back = trimmed.basis()
    assert type(back) is BSplineCurve3D and back == curve and back is not curve
    assert trimmed.bounds() == (0.5, 3.0)
    for t in (0.5, 1.25, 3.0):
        assert trimmed.eval_point(t) == curve.eval_point(t)


@pytest.mark.parametrize(
    "make, first, last, message",
    [
        (open_cubic, -0.5, 2.0, TRIMMING.RangeOutOfBounds),
        (open_cubic, 1.0, 4.5, TRIMMING.RangeOutOfBounds),
        (periodic_cubic, 0.0, 1.5, TRIMMING.RangeExceedsPeriod),
    ],
)
def test_range_checks(make, first, last, message):
    with pytest.raises(ValueError) as info:
        TrimmedCurve3D(make(), first, last)
    assert str(info.value) == message


def test_periodic_basis_accepts_a_range_across_the_seam():
    curve = periodic_cubic()
    trimmed = TrimmedCurve3D(curve, -0.5, 0.4)
    assert trimmed.bounds() == (-0.5, 0.4)
    assert trimmed.eval_point(-0.25).distance(curve.eval_point(0.75)) < 1e-12


def test_derivative_orders_follow_the_basis():
    trimmed = TrimmedCurve3D(open_cubic(), 0.5, 3.0)
    assert trimmed.eval_derivative(1.0, 2) == open_cubic().eval_derivative(1.0, 2)
    with pytest.raises(ValueError) as info:
        trimmed.eval_derivative(1.0, 3)
    assert str(info.value) == "order 3 is not supported (at most 2)"


@pytest.mark.parametrize("seed", range(20))
def test_projection_against_sampling(seed):
    rng = random.Random(seed)
    curve = open_cubic()
    first, last = sorted((rng.uniform(0, 4), rng.uniform(0, 4)))
    if last - first < 0.1:
        last = min(4.0, first + 0.5)
    trimmed = TrimmedCurve3D(curve, first, last)
    p = Point3D(rng.uniform(-1, 7), rng.uniform(-2, 2), rng.uniform(-2, 2))
    t, d = trimmed.project_point(p)
    assert first <= t <= last
    assert abs(trimmed.eval_point(t).distance(p) - d) < 1e-12 or d == 0.0
    n = 4000
    best = min(p.distance(curve.eval_point(first + (last - first) * k / n)) for k in range(n + 1))
    assert d <= best + 1e-9
    # every extremum is an end of the range or a stationary point of the distance
    for u, dist in trimmed.extrema(p):
        if u in (first, last):
            continue
        q = trimmed.eval_point(u)
        tangent = trimmed.eval_derivative(u, 1)
        residual = Vector3D(p.x - q.x, p.y - q.y, p.z - q.z)
        assert abs(residual.dot(tangent)) <= 1e-7 * tangent.magnitude() * max(1.0, residual.magnitude())
