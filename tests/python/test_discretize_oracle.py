"""Sampling oracle on every class with discretize and on a catalogue of B-spline
curves: each segment is sampled at 66 parameters; the curve's distance from the
segment never exceeds the reported chord deviation, the angle between the
curve's tangent and the segment never exceeds the reported angle deviation,
and the reported deviations stay within the criteria (π only where a piece has
no tangent)."""

import math
import os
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


SHORT_SPAN_QUINTIC = dict(
    poles=[(-2.5548783602290968, -2.458987500971421, -0.8411079290049712),
           (1.9325986749457282, 1.638228837718919, 1.23679900787765),
           (-2.294551302967967, -2.9214388043720065, -0.0779287550692005),
           (-1.4260698211205307, -0.11427157459204862, 2.745846865495494),
           (-2.953709119383464, 2.818164994456838, -1.9496261662016625),
           (2.5999991260304895, -2.5730716802697056, -0.4314899459244721),
           (-0.26767204817983803, -2.6784375458416836, -0.07055887431268548),
           (-2.430102569979984, -0.3329199694354199, 1.1491343952601536),
           (1.4650193434311172, -1.429680454836169, -0.22170316442477667),
           (0.9472853835442203, -1.0883379347957027, 1.136618294412238),
           (-0.4582423455147504, 1.0908831603965936, 2.3902513540596235)],
    weights=[1.5917963743645582, 1.3396546861446526, 1.3031264205380766, 1.0110756819651665, 1.7716135164745568,
             1.184955725628918, 1.1091900020945158, 1.1105852189450407, 0.6412586496959736, 0.8940220817407749,
             0.6774196392853631],
    knots=[0.0, 0.07945139364008483, 0.09691012216593684, 0.22061650981826142, 0.4924534481246965,
           0.8415117581449731, 1.0],
)


@pytest.mark.parametrize("angle, most", [(0.01, 2 * 2023), (0.05, 1000)])
def test_rational_quintic_with_a_short_span_gets_what_it_needs(angle, most):
    # Its first span has a half whose hodograph gives no turning bound of its
    # own: halving must not stop there (it gave 995,091 and 199,049 points).
    q = SHORT_SPAN_QUINTIC
    curve = BSplineCurve3D.new_rational(5, [Point3D(*p) for p in q["poles"]], q["weights"], q["knots"],
                                        [6, 1, 1, 1, 1, 1, 6], False)
    chord = 0.12109185669824635
    d = curve.discretize(chord, angle)
    assert len(d.points) <= most
    check_by_sampling(d, curve, chord, angle)


def hard_curve(seed):
    """A seeded B-spline with hard features: narrow spans, weights far from 1,
    tiny or huge scales, high degrees, repeated knots, periodic or open."""
    rng = random.Random(seed)
    degree = rng.choice([2, 3, 3, 4, 5, 5, 7])
    periodic = rng.random() < 0.25
    spans = rng.randint(1, 5)
    knots = [0.0]
    for _ in range(spans):
        knots.append(knots[-1] + rng.choice([1.0, 0.3, 0.02, 1e-3]) * rng.uniform(0.5, 1.5))
    if periodic:
        if spans <= degree:  # a periodic curve needs more poles than its degree
            knots = knots + [knots[-1] + 0.25 * (k + 1) for k in range(degree + 1 - spans)]
        mults = [1] * len(knots)
        count = len(knots) - 1
    else:
        mults = [degree + 1] + [rng.choice([1, 1, 2]) for _ in range(spans - 1)] + [degree + 1]
        count = sum(mults) - degree - 1
    scale = rng.choice([1.0, 1e-6, 1e6])
    poles = [Point3D(*(scale * rng.uniform(-3, 3) for _ in range(3))) for _ in range(count)]
    low, high = rng.choice([(0.5, 2.0), (0.05, 20.0)])
    weights = [math.exp(rng.uniform(math.log(low), math.log(high))) for _ in range(count)]
    if rng.random() < 0.3:
        curve = BSplineCurve3D(degree, poles, knots, mults, periodic)
    else:
        curve = BSplineCurve3D.new_rational(degree, poles, weights, knots, mults, periodic)
    chord = scale * rng.choice([1e-3, 1e-2, 0.1])
    angle = rng.choice([0.01, 0.05, 0.2, 1.0])
    return curve, chord, angle, scale


# CI runs a few seeds; set TAVRILON_DISCRETIZE_SEEDS to run many more.
HARD_SEEDS = range(int(os.environ.get("TAVRILON_DISCRETIZE_SEEDS", "24")))


@pytest.mark.parametrize("seed", HARD_SEEDS)
def test_hard_curves_keep_their_reported_bounds(seed):
    curve, chord, angle, scale = hard_curve(seed)
    d = curve.discretize(chord, angle)
    check_by_sampling(d, curve, chord, angle, scale=10.0 * scale)
