"""Sampling oracle on every class with discretize and on a catalogue of B-spline
curves: each segment is sampled at 66 parameters; the curve's distance from the
segment never exceeds the reported chord deviation, the angle between the
curve's tangent and the segment never exceeds the reported angle deviation,
and the reported deviations stay within the criteria (π only where a piece has
no tangent)."""

import math
import random

import pytest

from tavrilon import Point2D, Point3D, Vector2D, Vector3D
from tavrilon.curves import (
    BSplineCurve3D,
    Circle2D,
    Circle3D,
    Ellipse3D,
    Hyperbola3D,
    Line2D,
    Parabola3D,
    TrimmedCurve2D,
    TrimmedCurve3D,
)


def _coords(p):
    """Coordinates of a 2D or 3D point or vector, padded to three."""
    values = tuple(p.components()) if hasattr(p, "components") else (p.x, p.y, getattr(p, "z", 0.0))
    return values + (0.0,) * (3 - len(values))


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _norm(a):
    return math.sqrt(_dot(a, a))


def _segment_distance(p, a, b):
    ab = _sub(b, a)
    len2 = _dot(ab, ab)
    t = _dot(_sub(p, a), ab) / len2 if len2 > 0.0 else 0.0
    t = min(1.0, max(0.0, t))
    return _norm(_sub(p, (a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2])))


def check_by_sampling(d, curve, max_chord, max_angle=None, scale=10.0):
    """Checks `d`, the discretization of `curve` (anything with eval_points and
    eval_derivative), and returns the worst ratios of sampled to reported
    deviation (chord, angle)."""
    points = [_coords(p) for p in d.points]
    params = d.parameters
    chords = d.chord_deviations
    angles = d.angle_deviations
    assert len(points) == len(params) == len(chords) + 1 == len(angles) + 1
    limit = max_angle if max_angle is not None and max_angle < math.pi else None
    worst_chord = worst_angle = 0.0
    for i, (chord, angle) in enumerate(zip(chords, angles)):
        assert chord <= max_chord, i
        assert 0.0 <= angle <= math.pi, i
        if limit is not None and angle != math.pi:
            assert angle <= limit, i
        t0, t1 = params[i], params[i + 1]
        assert t0 < t1, i
        a, b = points[i], points[i + 1]
        ab = _sub(b, a)
        ab_len = _norm(ab)
        ts = [t0 + (t1 - t0) * ((j + 0.5) / 66.0) for j in range(66)]
        for t, p in zip(ts, curve.eval_points(ts)):
            dist = _segment_distance(_coords(p), a, b)
            assert dist <= chord + 1e-12 * scale, (i, t, dist, chord)
            if chord > 0.0:
                worst_chord = max(worst_chord, dist / chord)
            tangent = _coords(curve.eval_derivative(t, 1))
            if ab_len > 1e-9 * scale and _norm(tangent) > 1e-9 * scale:
                sampled = math.atan2(_norm(_cross(tangent, ab)), _dot(tangent, ab))
                assert sampled <= angle + 1e-9, (i, t, sampled, angle)
                if angle > 0.0:
                    worst_angle = max(worst_angle, sampled / angle)
    return worst_chord, worst_angle


CRITERIA = [(1e-2, None), (1e-3, 0.1), (0.5, 0.3), (0.05, 1.2), (2.0, None)]

O = Point3D(0.0, 0.0, 0.0)
Z = Vector3D(0.0, 0.0, 1.0)
X = Vector3D(1.0, 0.0, 0.0)
N = Vector3D(1.0, -2.0, 0.5)
P = Point3D(1.0, 2.0, -1.0)


def analytic_curves():
    circle2d = Circle2D(Point2D(1.0, -2.0), 3.0)
    return [
        ("circle3d", Circle3D(P, N, 2.5)),
        ("ellipse3d", Ellipse3D(P, N, Vector3D(2.0, 1.0, 0.0), 4.0, 0.5)),
        ("circle2d", circle2d),
        ("trimmed_circle_across_seam", TrimmedCurve3D(Circle3D(P, N, 2.5), 4.0, 8.0)),
        ("trimmed_ellipse", TrimmedCurve3D(Ellipse3D(O, Z, X, 3.0, 1.0), -1.0, 2.5)),
        ("trimmed_parabola", TrimmedCurve3D(Parabola3D(P, N, Vector3D(2.0, 1.0, 0.0), 0.4), -3.0, 1.0)),
        ("trimmed_hyperbola", TrimmedCurve3D(Hyperbola3D(O, Z, X, 1.0, 2.0), -1.5, 0.5)),
        ("trimmed_circle2d", TrimmedCurve2D(circle2d, -1.0, 3.0)),
        ("trimmed_line2d", TrimmedCurve2D(Line2D(Point2D(1.0, 1.0), Vector2D(1.0, 2.0)), -1.0, 3.0)),
    ]


@pytest.mark.parametrize("name, curve", analytic_curves(), ids=[n for n, _ in analytic_curves()])
@pytest.mark.parametrize("chord, angle", CRITERIA)
def test_analytic_curves(name, curve, chord, angle):
    d = curve.discretize(chord, angle)
    check_by_sampling(d, curve, chord, angle)


def _catalogue():
    """(name, degree, knots, multiplicities, periodic, rational)."""
    cases = []
    for degree in range(1, 10):
        inner = [1.0, 1.7, 3.0, 3.5]
        cases.append((f"clamped_{degree}", degree, [0.0] + inner + [4.0], [degree + 1, 1, min(2, degree), 1, 1, degree + 1],
                      False, False))
        cases.append((f"clamped_rational_{degree}", degree, [0.0, 1.2, 2.0, 3.3], [degree + 1, 1, degree, degree + 1],
                      False, True))
        count = degree + 4
        cases.append((f"periodic_{degree}", degree, [0.5 * k for k in range(count + 1)], [1] * (count + 1),
                      True, False))
        cases.append((f"periodic_rational_{degree}", degree, [0.0, 0.4, 1.0, 1.5, 2.5, 3.0, 3.2, 4.0],
                      [min(2, degree), 1, 1, min(2, degree), 1, 1, 1, min(2, degree)], True, True))
    return cases


def _build(case, seed):
    name, degree, knots, mults, periodic, rational = case
    rng = random.Random(seed)
    count = sum(mults) - mults[0] if periodic else sum(mults) - degree - 1
    poles = [Point3D(rng.uniform(-5, 5), rng.uniform(-5, 5), rng.uniform(-5, 5)) for _ in range(count)]
    if rational:
        weights = [rng.uniform(0.3, 3.0) for _ in range(count)]
        return BSplineCurve3D.new_rational(degree, poles, weights, knots, mults, periodic)
    return BSplineCurve3D(degree, poles, knots, mults, periodic)


CATALOGUE = _catalogue()


@pytest.mark.parametrize("case", CATALOGUE, ids=[c[0] for c in CATALOGUE])
@pytest.mark.parametrize("chord, angle", CRITERIA)
def test_bspline_catalogue(case, chord, angle):
    curve = _build(case, 17)
    d = curve.discretize(chord, angle)
    lo, hi = curve.bounds()
    assert d.parameters[0] == lo and d.parameters[-1] == hi
    if curve.is_periodic():
        assert len(d.chord_deviations) >= 3
        a, b = d.points[0], d.points[-1]
        assert (a.x, a.y, a.z) == (b.x, b.y, b.z)
    check_by_sampling(d, curve, chord, angle)


@pytest.mark.parametrize("case", [c for c in CATALOGUE if c[4]][::3], ids=lambda c: c[0])
def test_trimmed_periodic_bspline_across_its_seam(case):
    curve = _build(case, 5)
    lo, hi = curve.bounds()
    period = hi - lo
    trimmed = TrimmedCurve3D(curve, lo - 0.3 * period, lo + 0.45 * period)
    d = trimmed.discretize(1e-3, 0.2)
    assert d.parameters[0] == lo - 0.3 * period
    check_by_sampling(d, trimmed, 1e-3, 0.2)


def test_rational_cubic_reports_its_whole_turning():
    # Its chords are not parallel to the tangent at their middles: the sampled
    # angle exceeds half the turning, so the whole turning is reported.
    poles = [Point3D(-0.97, -1.87, -3.22), Point3D(-3.43, -1.15, 2.72), Point3D(0.77, -1.79, 4.15),
             Point3D(2.89, 2.97, 3.01)]
    curve = BSplineCurve3D.new_rational(3, poles, [1.29, 1.84, 1.33, 0.55], [0.0, 1.0], [4, 4], False)
    d = curve.discretize(100.0, 0.8)
    _, worst_angle = check_by_sampling(d, curve, 100.0, 0.8)
    assert worst_angle > 0.5
