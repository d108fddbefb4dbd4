"""Property tests of trimmed-curve projection and extrema over random curves,
ranges and points (fixed seeds).

- `project_point` agrees within 1e-9 with the nearest point of a dense
  sampling over [first, last], refined locally by golden-section search;
- every `extrema` entry is a range end or a stationary point of the distance
  inside the range, its distance is the distance to the basis point there, and
  the list is sorted."""
import math
import random

import pytest

from tavrilon import Point2D, Point3D, Vector2D, Vector3D
from tavrilon.curves import (
    Circle2D, Circle3D, Ellipse3D, Hyperbola3D, Line2D, Line3D, Parabola3D, TrimmedCurve2D, TrimmedCurve3D)

TWO_PI = 6.283185307179586
SAMPLES = 4000
CASES = 40


def coords(p):
    return (p.x, p.y, p.z) if isinstance(p, Point3D) else (p.x, p.y)


def vec(v):
    return v.components() if isinstance(v, Vector3D) else (v.x, v.y)


def dist(curve, point, t):
    return math.dist(coords(curve.eval_point(t)), coords(point))


def random_direction(rng):
    while True:
        v = [rng.uniform(-1, 1) for _ in range(3)]
        if sum(c * c for c in v) > 0.05:
            return Vector3D(*v)


def random_point3(rng, r=3.0):
    return Point3D(*(rng.uniform(-r, r) for _ in range(3)))


def random_perpendicular_pair(rng):
    n = random_direction(rng)
    while True:
        x = random_direction(rng)
        a, b = n.components(), x.components()
        if abs(sum(p * q for p, q in zip(a, b))) < 0.9 * math.sqrt(sum(p * p for p in a) * sum(q * q for q in b)):
            return n, x


def random_range(rng, lo, hi, longest):
    first = rng.uniform(lo, hi)
    return first, first + rng.uniform(0.05, longest)


def make_3d(kind, rng):
    c = random_point3(rng, 1.0)
    n, x = random_perpendicular_pair(rng)
    if kind == "line":
        return TrimmedCurve3D(Line3D(c, x), *random_range(rng, -3, 3, 6))
    if kind == "circle":
        return TrimmedCurve3D(Circle3D(c, n, rng.uniform(0.5, 2)), *random_range(rng, -10, 10, TWO_PI))
    if kind == "ellipse":
        a = rng.uniform(0.5, 2.5)
        return TrimmedCurve3D(Ellipse3D(c, n, x, a, a * rng.uniform(0.2, 1.0)), *random_range(rng, -10, 10, TWO_PI))
    if kind == "parabola":
        return TrimmedCurve3D(Parabola3D(c, n, x, rng.uniform(0.2, 2)), *random_range(rng, -3, 2, 4))
    if kind == "hyperbola":
        a = rng.uniform(0.5, 2)
        return TrimmedCurve3D(Hyperbola3D(c, n, x, a, rng.uniform(0.3, 2)), *random_range(rng, -2, 1, 3))
    if kind == "segment":
        return TrimmedCurve3D.segment(random_point3(rng), random_point3(rng))
    raise AssertionError(kind)


def make_2d(kind, rng):
    c = Point2D(rng.uniform(-1, 1), rng.uniform(-1, 1))
    if kind == "line2d":
        a = rng.uniform(0, TWO_PI)
        return TrimmedCurve2D(Line2D(c, Vector2D(math.cos(a), math.sin(a))), *random_range(rng, -3, 3, 6))
    if kind == "circle2d":
        return TrimmedCurve2D(Circle2D(c, rng.uniform(0.5, 2)), *random_range(rng, -10, 10, TWO_PI))
    raise AssertionError(kind)


KINDS = [("line", make_3d), ("circle", make_3d), ("ellipse", make_3d), ("parabola", make_3d), ("hyperbola", make_3d),
         ("segment", make_3d), ("line2d", make_2d), ("circle2d", make_2d)]


def random_query(curve, rng):
    if isinstance(curve, TrimmedCurve3D):
        return random_point3(rng)
    return Point2D(rng.uniform(-3, 3), rng.uniform(-3, 3))


def cases(seed):
    for index, (kind, make) in enumerate(KINDS):
        rng = random.Random(seed * 100 + index)
        for _ in range(CASES):
            curve = make(kind, rng)
            yield kind, curve, random_query(curve, rng)


def golden_min(f, a, b, iterations=100):
    g = (math.sqrt(5.0) - 1.0) / 2.0
    c, d = b - g * (b - a), a + g * (b - a)
    fc, fd = f(c), f(d)
    for _ in range(iterations):
        if fc < fd:
            b, d, fd = d, c, fc
            c = b - g * (b - a)
            fc = f(c)
        else:
            a, c, fc = c, d, fd
            d = a + g * (b - a)
            fd = f(d)
    return min(fc, fd, f(a), f(b))


def sampled_minimum(curve, point):
    first, last = curve.bounds()
    ts = [first + (last - first) * i / SAMPLES for i in range(SAMPLES + 1)]
    ts[-1] = last
    ds = [math.dist(coords(q), coords(point)) for q in curve.eval_points(ts)]
    best = min(ds)
    # Refine around every sample within reach of the best one.
    for i, d in enumerate(ds):
        if d <= best + 1e-3:
            lo, hi = ts[max(i - 1, 0)], ts[min(i + 1, SAMPLES)]
            best = min(best, golden_min(lambda t: dist(curve, point, t), lo, hi))
    return best


@pytest.mark.parametrize("kind", [k for k, _ in KINDS])
def test_project_point_matches_dense_sampling(kind):
    for k, curve, point in cases(1):
        if k != kind:
            continue
        t, d = curve.project_point(point)
        first, last = curve.bounds()
        expected = sampled_minimum(curve, point)
        if d == 0.0:
            assert expected <= 1e-7 + 1e-9, (curve, point, t, expected)
        else:
            assert abs(d - expected) <= 1e-9, (curve, point, t, d, expected)
            assert abs(dist(curve, point, t) - d) <= 1e-12 * max(1.0, d)
        assert first <= t <= last, (t, first, last)
        assert curve.contains(point) == (d == 0.0)


@pytest.mark.parametrize("kind", [k for k, _ in KINDS])
def test_extrema_are_ends_or_stationary_points(kind):
    for k, curve, point in cases(2):
        if k != kind:
            continue
        first, last = curve.bounds()
        entries = curve.extrema(point)
        assert entries, (curve, point)
        distances = [d for _, d in entries]
        assert distances == sorted(distances)
        assert entries[0] == curve.project_point(point)
        p = coords(point)
        for t, d in entries:
            assert first <= t <= last, (t, first, last)
            c = coords(curve.eval_point(t))
            true_distance = math.dist(c, p)
            if d == 0.0:
                assert true_distance <= 1e-7 + 1e-15
            else:
                assert abs(d - true_distance) <= 1e-14 * max(1.0, d)
            if t in (first, last):
                continue
            # (C(t) - P) . C'(t) vanishes at a stationary point of the distance.
            tangent = vec(curve.eval_derivative(t, 1))
            residual = [ci - pi for ci, pi in zip(c, p)]
            g = sum(r * v for r, v in zip(residual, tangent))
            scale = math.sqrt(sum(r * r for r in residual)) * math.sqrt(sum(v * v for v in tangent))
            assert abs(g) <= 1e-9 * max(scale, 1.0), (curve, point, t, g, scale)
        # Each end is listed unless an entry lies within its reach.
        for end in (first, last):
            reach = (abs(end) + 1.0) * 1e-9
            assert any(abs(t - end) <= reach for t, _ in entries)
