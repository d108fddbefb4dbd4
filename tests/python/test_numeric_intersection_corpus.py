"""A seeded random corpus for the numeric module functions, judged by an
oracle written for the tests (`numeric_oracle`: its own NURBS evaluator, dense
sampling of every span and Newton's method, none of the kernel's seeding;
`analytic_oracle`: closed forms of the analytic curves): `intersect_curve_curve`,
`curve_curve_extrema` and `intersect_curve_surface` must miss no isolated
crossing or local minimum, report nothing spurious and each contact once.

The corpus: B-spline pairs of degrees 1 to 5, rational or not, 1 to 5 spans,
with crossings 0.01 to 0.3 of the range apart, C0 corners, narrow spans (0.001
wide), tangent contacts, overlapping pieces, tiny and huge scales; analytic
partners (lines, segments, circles, ellipses, parabolas, hyperbolas, arcs
across the seam and trimmed conics) against B-spline waves that cross them
many times, and against patches and analytic surfaces; touching pairs; a
sweep of scales and a far placement; a sweep of tolerances and odd ones;
long curves; and a few fixed cases verbatim. CI runs a few dozen cases of
each kind; set TAVRILON_CORPUS_SEEDS=N to run N of each.
"""
import math
import os
import random

import numpy as np
import pytest

import analytic_cases as AC
import analytic_oracle as AO
import corpus_checks as C
import numeric_oracle as O
import watchdog as W
import tavrilon
from tavrilon import Point3D as P
from tavrilon import Tolerance
from tavrilon.curves import BSplineCurve3D as B
from tavrilon.curves import Circle3D, Line3D, TrimmedCurve3D
from tavrilon.surfaces import BSplineSurface, Sphere, Cylinder, Plane

CONF = 1e-7
SEEDS = int(os.environ.get("TAVRILON_CORPUS_SEEDS", "30"))
# The families whose oracle is slowest run a third as many by default, and
# as many as the others when a seed count is set.
FEW_SEEDS = int(os.environ.get("TAVRILON_CORPUS_SEEDS", "10"))


def mk(d, poles, knots, mults):
    return B(d, [P(*p) for p in poles], knots, mults, False)


def kernel_curve(c):
    knots, mults = O.grouped(list(c.knots))
    pts = [P(*map(float, q)) for q in c.poles]
    if c.w is None:
        return B(c.p, pts, knots, mults, False)
    return B.new_rational(c.p, pts, [float(w) for w in c.w], knots, mults, False)


def kernel_surface(s):
    ku, mu = O.grouped(list(s.u.knots))
    kv, mv = O.grouped(list(s.v.knots))
    rows = [[P(*map(float, q)) for q in row] for row in s.poles]
    if s.w is None:
        return BSplineSurface(s.u.p, s.v.p, rows, ku, mu, kv, mv, False, False)
    return BSplineSurface.new_rational(s.u.p, s.v.p, rows, [[float(w) for w in r] for r in s.w], ku, mu, kv, mv,
                                       False, False)


def random_knots(rng, degree, spans, lo=0.0, hi=1.0, corner=False, narrow=False):
    """Clamped knots with `spans` spans; optionally a C0 corner (a knot of
    multiplicity `degree`) and a span 0.001 wide."""
    inner = sorted(rng.uniform(lo + 0.05 * (hi - lo), hi - 0.05 * (hi - lo)) for _ in range(spans - 1))
    if narrow and inner:
        k = rng.randrange(len(inner))
        inner = sorted(set(inner + [inner[k] + 0.001 * (hi - lo)]))
    inner = [x for i, x in enumerate(inner) if i == 0 or x > inner[i - 1]]
    flat = [lo] * (degree + 1)
    for i, k in enumerate(inner):
        flat.extend([k] * (degree if corner and i == len(inner) // 2 else 1))
    flat.extend([hi] * (degree + 1))
    return flat


def random_curve(rng, flat=False, max_spans=5, scale=1.0, corner=None, narrow=None):
    degree = rng.randint(1, 5)
    spans = rng.randint(1, max_spans)
    corner = rng.random() < 0.2 if corner is None else corner
    narrow = rng.random() < 0.2 if narrow is None else narrow
    knots = random_knots(rng, degree, max(spans, 2 if narrow else 1), corner=corner, narrow=narrow)
    n = len(knots) - degree - 1
    poles = [(rng.uniform(-3, 3) * scale, rng.uniform(-3, 3) * scale, 0.0 if flat else rng.uniform(-3, 3) * scale)
             for _ in range(n)]
    weights = [rng.uniform(0.5, 2.0) for _ in range(n)] if rng.random() < 0.4 else None
    return O.Curve(degree, poles, knots, weights)


def wave_pair(rng, scale=1.0):
    """A near-straight curve and a wave across it whose crossings lie 0.01 to
    0.3 of the range apart."""
    degree = rng.randint(2, 4)
    n = rng.randint(5, 60)
    spans = n - degree
    knots = [0.0] * (degree + 1) + [i / spans for i in range(1, spans)] + [1.0] * (degree + 1)
    amp = rng.uniform(0.05, 1.0)
    wave = [(10.0 * i / (n - 1) * scale, amp * (1 if i % 2 else -1) * rng.uniform(0.3, 1.0) * scale, 0.0)
            for i in range(n)]
    m = rng.randint(2, 6)
    line_knots = [0.0] * (min(degree, m - 1) + 1) + [1.0] * (min(degree, m - 1) + 1)
    dl = min(degree, m - 1)
    line_knots = [0.0] * (dl + 1) + [i / (m - dl) for i in range(1, m - dl)] + [1.0] * (dl + 1)
    line = [(10.0 * i / (m - 1) * scale, rng.uniform(-0.05, 0.05) * amp * scale, 0.0) for i in range(m)]
    return O.Curve(degree, wave, knots), O.Curve(dl, line, line_knots)


def tangent_pair(rng, scale=1.0):
    """A parabolic arc touching a segment at its vertex, moved and turned."""
    c, s = math.cos(rng.uniform(0, 6.3)), math.sin(rng.uniform(0, 6.3))
    ox, oy = rng.uniform(-1, 1), rng.uniform(-1, 1)

    def place(x, y):
        return ((ox + c * x - s * y) * scale, (oy + s * x + c * y) * scale, 0.0)

    w = rng.uniform(0.5, 2)
    arc = O.Curve(2, [place(-1, 1), place(0, -1), place(1, 1)], [0, 0, 0, 1, 1, 1])
    seg = O.Curve(1, [place(-w, 0), place(w * 1.1, 0)], [0, 0, 1, 1])
    return arc, seg


def crossing_case(seed):
    rng = random.Random(seed)
    kind = seed % 4
    scale = [1.0, 1.0, 1e-2, 1e3][(seed // 4) % 4]
    if kind == 0:
        a, b = wave_pair(rng, scale)
        if rng.random() < 0.5:
            a, b = b, a
        return a, b
    a = random_curve(rng, flat=True, scale=scale, corner=kind == 2 or None, narrow=kind == 3 or None)
    b = random_curve(rng, flat=True, scale=scale)
    return a, b


def assert_crossings(a, b, hits, where, truth=None, conf=CONF):
    """hits as the kernel gives them: (s, point, t)."""
    truth = O.curve_crossings(a, b) if truth is None else truth
    C.check_crossings(a, b, [(h[0], h[2]) for h in hits], truth, conf, where)


@pytest.mark.parametrize("seed", range(SEEDS * 4))
def test_curve_curve_crossings_corpus(seed):
    a, b = crossing_case(seed)
    ka, kb = kernel_curve(a), kernel_curve(b)
    truth = O.curve_crossings(a, b)
    assert_crossings(a, b, tavrilon.intersect_curve_curve(ka, kb), seed, truth)
    swapped = [(t, pt, s) for s, pt, t in tavrilon.intersect_curve_curve(kb, ka)]
    assert_crossings(a, b, swapped, ("swapped", seed), truth)


@pytest.mark.parametrize("seed", range(SEEDS))
def test_tangent_contacts_are_found_once(seed):
    rng = random.Random(1000 + seed)
    scale = [1.0, 1e-2, 1e2][seed % 3]
    a, b = tangent_pair(rng, scale)
    hits = tavrilon.intersect_curve_curve(kernel_curve(a), kernel_curve(b))
    assert len(hits) == 1, hits
    s, _, t = hits[0]
    assert abs(s - 0.5) <= 1e-3
    assert float(np.linalg.norm(a.point([s])[0] - b.point([t])[0])) <= CONF


@pytest.mark.parametrize("seed", range(SEEDS))
def test_overlapping_pieces_give_hits_on_both(seed):
    rng = random.Random(2000 + seed)
    a = random_curve(rng, corner=False, narrow=False)
    ka = kernel_curve(a)
    lo, hi = sorted(rng.uniform(a.lo + 0.1, a.hi - 0.1) for _ in range(2))
    if hi - lo < 0.05:
        hi = lo + 0.05
    piece = ka.extract(lo, hi)
    pb = O.Curve.from_kernel(piece)
    hits = tavrilon.intersect_curve_curve(ka, piece)
    assert hits
    for s, _, t in hits:
        assert float(np.linalg.norm(a.point([s])[0] - pb.point([t])[0])) <= CONF
    # The overlap a[lo..hi] is one hit at the piece's base, lo on both: a's
    # base (a.lo, at least 0.1 below lo) lies off the run; in the other order
    # the run starts at the first curve's base.
    for x, y in ((ka, piece), (piece, ka)):
        hits = tavrilon.intersect_curve_curve(x, y)
        assert len(hits) == 1, (seed, lo, hits)
        assert abs(hits[0][0] - lo) <= 1e-9 and abs(hits[0][2] - lo) <= 1e-9, (seed, lo, hits)


def extrema_case(seed):
    rng = random.Random(5000 + seed)
    scale = [1.0, 1.0, 1e-2, 1e3][seed % 4]
    kind = (seed // 4) % 3
    a = random_curve(rng, scale=scale, corner=kind == 1 or None, narrow=kind == 2 or None)
    b = random_curve(rng, scale=scale, corner=kind == 1 or None, narrow=kind == 2 or None)
    return a, b


def assert_minima(a, b, minima, where, per_span=40):
    C.check_minima(a, b, minima, C.truth_minima(a, b, per_span), where)


@pytest.mark.parametrize("seed", range(SEEDS))
def test_curve_curve_extrema_corpus(seed):
    a, b = extrema_case(seed)
    ka, kb = kernel_curve(a), kernel_curve(b)
    assert_minima(a, b, tavrilon.curve_curve_extrema(ka, kb), seed)


def random_patch(rng, scale=1.0):
    du, dv = rng.randint(1, 3), rng.randint(1, 3)
    su, sv = rng.randint(1, 2), rng.randint(1, 2)
    ku = random_knots(rng, du, su)
    kv = random_knots(rng, dv, sv)
    nu, nv = len(ku) - du - 1, len(kv) - dv - 1
    poles = [[((-3 + 6 * i / (nu - 1)) * scale, (-3 + 6 * j / (nv - 1)) * scale, rng.uniform(-1, 1) * scale)
              for j in range(nv)] for i in range(nu)]
    w = [[rng.uniform(0.5, 2) for _ in range(nv)] for _ in range(nu)] if rng.random() < 0.3 else None
    return O.Surface(du, dv, poles, ku, kv, w)


def assert_surface_hits(c, surf, hits, where):
    truth = O.curve_surface_crossings(c, surf)
    rt = (c.hi - c.lo) * 1e-6
    for t, (u, v), pt in hits:
        S = surf.ders([u], [v])[0][0]
        gap = float(np.linalg.norm(c.point([t])[0] - S))
        assert gap <= CONF * (1 + 1e-6), (where, "spurious", t, u, v, gap)
    for t, u, v, sine in truth:
        if sine < 1e-3:
            continue
        # A hit within confusion of the surface lies within about
        # confusion / sine of the crossing along the curve.
        at = c.point([t])[0]
        found = [h for h in hits if abs(h[0] - t) <= rt + 1e-9 or
                 math.dist((h[2].x, h[2].y, h[2].z), tuple(at)) <= 4.0 * CONF / sine]
        assert len(found) == 1, (where, "missed" if not found else "repeated", t, u, v, sine, hits)


@pytest.mark.parametrize("seed", range(SEEDS))
def test_curve_surface_corpus(seed):
    rng = random.Random(9000 + seed)
    scale = [1.0, 1.0, 1e-2, 1e2][seed % 4]
    c = random_curve(rng, scale=scale)
    surf = random_patch(rng, scale)
    hits = tavrilon.intersect_curve_surface(kernel_curve(c), kernel_surface(surf))
    assert_surface_hits(c, surf, hits, seed)


def implicit_roots(c, f, samples=4000):
    """Parameters where f(C(t)) changes sign, refined by bisection."""
    ts = np.concatenate([np.linspace(a, b, samples // len(c.breaks) + 2)[:-1]
                         for a, b in zip(c.breaks[:-1], c.breaks[1:])] + [[c.hi]])
    vals = f(c.point(ts))
    roots = []
    for k in np.nonzero(np.sign(vals[:-1]) * np.sign(vals[1:]) < 0)[0]:
        lo, hi = ts[k], ts[k + 1]
        for _ in range(200):
            mid = 0.5 * (lo + hi)
            if np.sign(f(c.point([mid]))[0]) == np.sign(vals[k]):
                lo = mid
            else:
                hi = mid
        roots.append(0.5 * (lo + hi))
    return roots


@pytest.mark.parametrize("seed", range(SEEDS))
def test_curve_analytic_surface_corpus(seed):
    rng = random.Random(12000 + seed)
    c = random_curve(rng)
    kind = seed % 3
    if kind == 0:
        ctr, r = [rng.uniform(-1, 1) for _ in range(3)], rng.uniform(0.5, 3)
        surf = Sphere(P(*ctr), r)
        f = lambda x: np.linalg.norm(x - np.array(ctr), axis=1) - r  # noqa: E731
    elif kind == 1:
        ctr, r = [rng.uniform(-1, 1) for _ in range(3)], rng.uniform(0.3, 2)
        surf = Cylinder(P(*ctr), tavrilon.Vector3D(0, 0, 1), r)
        f = lambda x: np.hypot(x[:, 0] - ctr[0], x[:, 1] - ctr[1]) - r  # noqa: E731
    else:
        z = rng.uniform(-1, 1)
        surf = Plane(P(0, 0, z), tavrilon.Vector3D(0, 0, 1))
        f = lambda x: x[:, 2] - z  # noqa: E731
    roots = implicit_roots(c, f)
    hits = tavrilon.intersect_curve_surface(kernel_curve(c), surf)
    rt = (c.hi - c.lo) * 1e-6
    for t, (u, v), pt in hits:
        assert abs(f(c.point([t]))[0]) <= CONF * 1.01, (seed, "spurious", t)
        q = surf.eval_point(u, v)
        assert math.dist((q.x, q.y, q.z), tuple(c.point([t])[0])) <= CONF * 1.01, (seed, "off the surface", t)
    for t in roots:
        assert [h for h in hits if abs(h[0] - t) <= rt + 1e-9], (seed, "missed", t, hits)


# Closed curves: a periodic B-spline has no ends, so its seam is a minimum
# only where the distance rises on both sides of it, and one minimum is
# reported once however many seeds reach it.

def periodic_case(seed):
    """A periodic B-spline (kernel) around the origin, its open twin for the
    oracle (the poles repeated over the first `degree` spans of the next
    period), and an open curve to measure against."""
    rng = random.Random(18000 + seed)
    scale = [1.0, 1e-2, 1e3][seed % 3]
    degree = rng.randint(1, 5)
    inner = sorted(rng.uniform(0.02, 0.98) for _ in range(rng.randint(degree, degree + 7)))
    knots = [0.0]
    for k in inner + [1.0]:
        if k - knots[-1] > 1e-3:
            knots.append(k)
    if len(knots) - 1 < degree + 1:
        knots = [i / (degree + 1) for i in range(degree + 2)]
    n = len(knots) - 1
    r = rng.uniform(0.5, 3) * scale
    poles = [(r * math.cos(2 * math.pi * i / n) + rng.uniform(-.3, .3) * scale,
              r * math.sin(2 * math.pi * i / n) + rng.uniform(-.3, .3) * scale,
              rng.uniform(-.5, .5) * scale) for i in range(n)]
    weights = [rng.uniform(0.5, 2) for _ in range(n)] if rng.random() < 0.4 else None
    kp = [P(*q) for q in poles]
    if weights is None:
        closed = B(degree, kp, knots, [1] * len(knots), True)
    else:
        closed = B.new_rational(degree, kp, weights, knots, [1] * len(knots), True)
    flat = [knots[n - degree + i] - 1.0 for i in range(degree)] + knots + [knots[1 + i] + 1.0 for i in range(degree)]
    wrap = [i % n for i in range(n + degree)]
    twin = O.Curve(degree, [poles[i] for i in wrap], flat, None if weights is None else [weights[i] for i in wrap])
    other = random_curve(rng, scale=scale)
    return closed, twin, other


def periodic_ring_minimum(a, b, s, t, h, slack):
    """is_local_minimum with s taken around the period of the closed curve a
    (whose knots are its breaks), each radius kept clear of the breaks."""
    d0 = float(np.linalg.norm(a.point([s])[0] - b.point([t])[0]))
    ang = np.linspace(0, 2 * math.pi, 24, endpoint=False)
    rs, rt = O.ring_radius(s, a, h), O.ring_radius(t, b, h)
    for f in (1, 1 / 8):
        ss = a.lo + np.mod(s + f * rs * np.cos(ang) - a.lo, a.hi - a.lo)
        tt = np.clip(t + f * rt * np.sin(ang), b.lo, b.hi)
        if np.min(np.linalg.norm(a.point(ss) - b.point(tt), axis=1)) < d0 - slack:
            return False
    return True


@pytest.mark.parametrize("seed", range(SEEDS))
def test_periodic_extrema_corpus(seed):
    closed, twin, other = periodic_case(seed)
    us = np.linspace(0.0, 1.0, 17)
    pts = [closed.eval_point(float(u)) for u in us]
    assert np.allclose([[q.x, q.y, q.z] for q in pts], twin.point(us), rtol=0, atol=1e-12 * twin.size())
    minima = tavrilon.curve_curve_extrema(closed, kernel_curve(other))
    size = max(twin.size(), other.size())
    for s, t, d in minima:
        assert 0.0 <= s < 1.0, (seed, s)
        assert periodic_ring_minimum(twin, other, s, t, 1e-7, 1e-9 * size), (seed, "not a minimum", s, t, d)
    for i, (s, t, d) in enumerate(minima):
        for s2, t2, d2 in minima[:i]:
            ds = abs((s - s2 + 0.5) % 1.0 - 0.5)
            assert not (ds <= 1e-5 and abs(t - t2) <= 1e-5 * (other.hi - other.lo) and abs(d - d2) <= 1e-9 * size), \
                (seed, "reported twice", (s2, t2, d2), (s, t, d))
    truth = [r for r in O.curve_minima(twin, other)
             if periodic_ring_minimum(twin, other, r[0], r[1], 1e-7, 1e-12 * size)]
    for s, t, d, _ in truth:
        near = [m for m in minima if abs(m[2] - d) <= 1e-9 * size + 1e-12 and
                abs((m[0] - s + 0.5) % 1.0 - 0.5) <= 1e-5 + 1e-8 and abs(m[1] - t) <= (other.hi - other.lo) * 1e-5 + 1e-8]
        assert near, (seed, "missed", s, t, d, minima)


# A whole line against a curve: the distance from the line is a function of
# the curve's parameter alone, so the oracle is a dense scan of it with a
# golden-section search in the bracket around each sampled minimum.

def line_case(seed):
    rng = random.Random(15000 + seed)
    scale = [1.0, 1e-2, 1e3][seed % 3]
    kind = (seed // 3) % 3
    curve = random_curve(rng, scale=scale, corner=kind == 1 or None, narrow=kind == 2 or None)
    origin = np.array([rng.uniform(-3, 3) * scale for _ in range(3)])
    direction = np.array([rng.uniform(-1, 1) for _ in range(3)])
    return curve, origin, direction / np.linalg.norm(direction)


def line_gap(curve, origin, axis, t):
    w = curve.point(np.atleast_1d(t)) - origin
    return np.linalg.norm(w - np.outer(w @ axis, axis), axis=1)


def line_minima(curve, origin, axis, per_span=400):
    ts = curve.samples(per_span)
    f = line_gap(curve, origin, axis, ts)
    out = []
    for i in range(len(ts)):
        if (i > 0 and f[i - 1] < f[i]) or (i + 1 < len(ts) and f[i + 1] < f[i]):
            continue
        lo, hi = ts[max(i - 1, 0)], ts[min(i + 1, len(ts) - 1)]
        g = (math.sqrt(5) - 1) / 2
        for _ in range(200):
            x1, x2 = hi - g * (hi - lo), lo + g * (hi - lo)
            if line_gap(curve, origin, axis, x1)[0] <= line_gap(curve, origin, axis, x2)[0]:
                hi = x2
            else:
                lo = x1
        t = min((lo, hi, ts[i]), key=lambda x: line_gap(curve, origin, axis, x)[0])
        out.append((t, float(line_gap(curve, origin, axis, t)[0])))
    return out


def line_ring_minimum(curve, origin, axis, t, h, slack):
    d0 = line_gap(curve, origin, axis, t)[0]
    r = O.ring_radius(t, curve, h)
    tt = np.clip(t + r * np.array([-1, 1, -1 / 8, 1 / 8]), curve.lo, curve.hi)
    return bool(np.min(line_gap(curve, origin, axis, tt)) >= d0 - slack)


@pytest.mark.parametrize("seed", range(SEEDS))
def test_line_extrema_corpus(seed):
    curve, origin, axis = line_case(seed)
    line = tavrilon.curves.Line3D(P(*origin), tavrilon.Vector3D(*axis))
    size = curve.size() + float(line_gap(curve, origin, axis, curve.lo)[0])
    span = curve.hi - curve.lo
    for swap in (False, True):
        got = tavrilon.curve_curve_extrema(kernel_curve(curve), line) if swap else \
            tavrilon.curve_curve_extrema(line, kernel_curve(curve))
        minima = [(m[1], m[0], m[2]) for m in got] if swap else list(got)
        for s, t, d in minima:
            assert abs(d - line_gap(curve, origin, axis, t)[0]) <= 1e-12 * size, (seed, swap, s, t, d)
            assert line_ring_minimum(curve, origin, axis, t, 1e-7, 1e-9 * size), (seed, swap, "not a minimum", t, d)
        for i, (_, t, d) in enumerate(minima):
            assert not any(abs(t - t2) <= 1e-5 * span and abs(d - d2) <= 1e-9 * size for _, t2, d2 in minima[:i]), \
                (seed, swap, "reported twice", t, d, minima)
        for t, d in line_minima(curve, origin, axis):
            if not line_ring_minimum(curve, origin, axis, t, 1e-7, 1e-12 * size):
                continue
            assert [m for m in minima if abs(m[1] - t) <= 1e-5 * span + 1e-8 and abs(m[2] - d) <= 1e-9 * size + 1e-12], \
                (seed, swap, "missed", t, d, minima)


# Cases where Newton alone stops short of the zero slope: a minimum whose
# offset from the line is small beside the coordinates (rounding of the squared
# offset hides the last decrease), one inside a narrow span (the last step falls
# below Newton's threshold).
@pytest.mark.parametrize("seed", [323, 386])
def test_line_extrema_past_newton_stops(seed):
    test_line_extrema_corpus(seed)


# A bounded straight partner over the same line, long enough to hold the feet
# of the whole curve, so that its minima are the whole line's: a B-spline of
# two poles or a trimmed line, `factor` times that stretch long (at least 1.1
# times), its middle moved by `shift` of its slack. The general pair search
# finds them, not the line's own.

def straight_partner(curve, origin, axis, factor, trimmed, shift=0.0):
    feet = (curve.point(curve.samples(48)) - origin) @ axis
    lo, hi = float(feet.min()), float(feet.max())
    stretch = (hi - lo) + 0.01 * curve.size()
    length = max(factor, 1.1) * stretch
    middle = 0.5 * (lo + hi) + shift * 0.5 * (length - stretch)
    if trimmed:
        line = Line3D(P(*(origin + middle * axis)), tavrilon.Vector3D(*axis))
        return TrimmedCurve3D(line, -0.5 * length, 0.5 * length), length
    ends = [P(*(origin + (middle + f * length) * axis)) for f in (-0.5, 0.5)]
    return B(1, ends, [0.0, 1.0], [2, 2], False), length


def assert_straight_partner_minima(seed, factor, trimmed, shift=0.0):
    curve, origin, axis = line_case(seed)
    partner, length = straight_partner(curve, origin, axis, factor, trimmed, shift)
    size = curve.size() + float(line_gap(curve, origin, axis, curve.lo)[0])
    # The partner's points carry the rounding of its far ends' coordinates.
    rounding = 64 * np.finfo(float).eps * (float(np.max(np.abs(origin))) + length)
    span = curve.hi - curve.lo
    where = (seed, factor, trimmed, shift)
    for swap in (False, True):
        got = tavrilon.curve_curve_extrema(kernel_curve(curve), partner) if swap else \
            tavrilon.curve_curve_extrema(partner, kernel_curve(curve))
        minima = [(m[1], m[0], m[2]) for m in got] if swap else list(got)
        for s, t, d in minima:
            assert abs(d - line_gap(curve, origin, axis, t)[0]) <= 1e-12 * size + rounding, (where, swap, s, t, d)
            assert line_ring_minimum(curve, origin, axis, t, 1e-7, 1e-9 * size + rounding), \
                (where, swap, "not a minimum", t, d)
        for i, (_, t, d) in enumerate(minima):
            assert not any(abs(t - t2) <= 1e-5 * span and abs(d - d2) <= 1e-9 * size + rounding
                           for _, t2, d2 in minima[:i]), (where, swap, "reported twice", t, d, minima)
        for t, d in line_minima(curve, origin, axis):
            if not line_ring_minimum(curve, origin, axis, t, 1e-7, 1e-12 * size):
                continue
            assert [m for m in minima if abs(m[1] - t) <= 1e-5 * span + 1e-8 and
                    abs(m[2] - d) <= 1e-9 * size + 1e-12 + rounding], (where, swap, "missed", t, d, minima)


# Minima inside a 0.001-wide span on scale-1e3 curves (a rational one for
# 386): Newton's steps there fall below its threshold, and against a long
# partner the rounding of the distance hides its last decrease.
@pytest.mark.parametrize("trimmed", [False, True])
@pytest.mark.parametrize("factor", [1.0, 10.0, 1e3, 1e5])
@pytest.mark.parametrize("seed", [323, 386])
def test_straight_partner_past_newton_stops(seed, factor, trimmed):
    assert_straight_partner_minima(seed, factor, trimmed)


# Straight partners 1 to 1e5 times the stretch of the curve's feet, either
# kind, anywhere along the line that still covers the feet: no minimum of the
# whole line may be lost however long the partner is beside the curve.
def long_partner_case(seed):
    rng = random.Random(31000 + seed)
    return 10.0 ** rng.uniform(0.0, 5.0), rng.random() < 0.5, rng.uniform(-1.0, 1.0)


@pytest.mark.parametrize("seed", range(SEEDS))
def test_long_straight_partner_corpus(seed):
    assert_straight_partner_minima(seed, *long_partner_case(seed))


# Minima in a valley along both parameters, against partners 264 to 31,153
# times the feet (t = 0.99636, 0.65230, and 0.94773 inside a span 0.001
# wide): the rounding of the distance hides its last decrease, and the
# minimisation stops short of them by 4e-4 to 6 along the partner.
@pytest.mark.parametrize("seed", [398, 701, 1439])
def test_long_straight_partner_valley_minima(seed):
    assert_straight_partner_minima(seed, *long_partner_case(seed))


# Minima a quarter to two thirds of the curve's size apart, against partners
# 1.3e3 to 9.1e4 times the feet, whose thousandth is longer than the curve:
# each pair of pieces there must still be searched down to a fraction of the
# curve's own size.
@pytest.mark.parametrize("seed", [214, 66, 545, 49, 327, 128, 294, 1, 457, 518])
def test_long_straight_partner_close_minima(seed):
    assert_straight_partner_minima(seed, *long_partner_case(seed))


# Three fixed cases: a minimum at a corner, an isolated crossing, a curve across a patch.

def test_fixed_corner_minimum():
    a = mk(1, [(0, 0, 0), (1, 1, 0), (2, 0, 0)], [0, .5, 1], [2, 1, 2])
    b = mk(1, [(0, 2, 0), (2, 2, 0)], [0, 1], [2, 2])
    got = tavrilon.curve_curve_extrema(a, b)
    assert len(got) == 1
    assert got[0] == pytest.approx((0.5, 0.5, 1.0), abs=1e-12)


def test_fixed_isolated_crossing():
    a = mk(5, [(2.4399053257504217, 0.00153855366706779, 0), (0.14347966809571577, 2.603864910358382, 0),
               (-1.449797500344772, 1.0588909932959778, 0), (-2.143807419446456, 0.15518563537191854, 0),
               (2.7740370145430786, 1.5204454653657011, 0), (-2.201355335761172, 0.32244373729648057, 0),
               (1.1920614745123155, -1.800623311762677, 0)], [0, .5, 1], [6, 1, 6])
    b = mk(3, [(-1.2649013413283963, 2.2156602842556703, 0), (1.0388533235836812, -2.598877235502127, 0),
               (-0.6336488131420372, -0.10959324854203167, 0), (2.981443368300509, -0.9430108971348692, 0),
               (1.5156358485657018, 0.6354585351568591, 0), (0.90362050617225, 1.2611620032209565, 0),
               (-0.9918941760034192, -0.9466462838167442, 0)],
           [0, 0.39749207987662827, 0.49915739925761676, 0.6228612006305424, 1], [4, 1, 1, 1, 4])
    for first, second, swap in ((a, b, False), (b, a, True)):
        hits = tavrilon.intersect_curve_curve(first, second)
        assert len(hits) == 4
        pairs = [(h[2], h[0]) if swap else (h[0], h[2]) for h in hits]
        assert any(abs(s - 0.48867216) < 1e-7 and abs(t - 0.04239633) < 1e-7 for s, t in pairs), pairs


# Two loops far from the origin whose valley of near points holds a minimum
# 2.7 confusions below a saddle, between the valley's samples across a far
# pair of pieces, beside the valley's deeper minimum.
SHALLOW_SHIFT = (5e5 * 0.11241318653161571, 5e6 * 0.11241318653161571, 100 * 0.11241318653161571)
SHALLOW_A = (3, [(56206.83896654306, 562065.9634720222, 11.217069354699719),
                 (56206.80769379527, 562066.0690470494, 11.236002664357432),
                 (56206.723965981175, 562066.1405573583, 11.199169520679295),
                 (56206.61479862218, 562066.1549295138, 11.21083365494525),
                 (56206.51541553431, 562066.1075262125, 11.239260915480502),
                 (56206.45788355183, 562066.0136425499, 11.22892193663629),
                 (56206.46076587885, 562065.9035709217, 11.210322106815648),
                 (56206.52313250701, 562065.8128269146, 11.21866540278849),
                 (56206.62486029091, 562065.7706898869, 11.214545549023818),
                 (56206.73312585934, 562065.790755724, 11.207924706524865),
                 (56206.81299636698, 562065.8665500056, 11.229948182971057),
                 (56206.83870088655, 562065.9736170351, 11.205043235792072),
                 (56206.80194562697, 562066.0774106862, 11.22010912042191)],
             [0.0, 0.24860896034484237, 0.26476881022730275, 0.3271303446367228, 0.4285930614053216,
              0.44574112970608465, 0.5690783461199038, 0.6278225200285255, 0.6802700452169308,
              0.8371618319967012, 1.0], [4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4])
SHALLOW_B = (3, [(56206.494122530676, 562066.0455654153, 11.314619532266258),
                 (56206.39967132671, 562065.9712936031, 11.308480922873368),
                 (56206.65651622983, 562065.8766377226, 11.297367461374607),
                 (56206.47592176621, 562066.0893618849, 11.215926332388305),
                 (56206.40666367108, 562066.0109453935, 11.349977558506657),
                 (56206.54886536198, 562065.749540926, 11.277859138793193),
                 (56206.443484607036, 562065.7975302775, 11.159454495500755),
                 (56206.49208537567, 562065.9471358303, 11.17980820571417),
                 (56206.57371964407, 562066.0873142541, 11.250856042086768)],
             [0.0, 0.262930660987373, 0.33839637485263363, 0.4870270541948683, 0.656158621722028,
              0.7915563583164761, 1.0], [4, 1, 1, 1, 1, 1, 4])


@pytest.mark.parametrize("far", [True, False])
def test_fixed_shallow_minimum_beside_a_saddle(far):
    shift = (0.0, 0.0, 0.0) if far else SHALLOW_SHIFT
    a, b = (mk(d, [tuple(x - o for x, o in zip(q, shift)) for q in poles], knots, mults)
            for d, poles, knots, mults in (SHALLOW_A, SHALLOW_B))
    conf = 1.124131865316157e-08
    got = [tuple(m) for m in tavrilon.curve_curve_extrema(a, b, Tolerance(confusion=conf))]
    assert any(abs(s - 0.3981363849) < 1e-6 and abs(t - 0.0427861407) < 1e-6 and abs(d - 0.0834167467) < 1e-9
               for s, t, d in got), got
    oa, ob = O.Curve.from_kernel(a), O.Curve.from_kernel(b)
    C.check_minima(oa, ob, got, C.truth_minima(oa, ob), far, slack=64 * 2.2e-16 * 6e5, conf=conf)


def fixed_curve_and_patch():
    c = mk(4, [(-1.5471326140454673, 1.5925814368607796, 1.7768705045163902),
               (0.08894752606998635, 1.249469134376377, -0.688770316228493),
               (2.1347909539334697, 1.9408301445378617, 0.454595883435859),
               (-0.7374563385314401, 2.277783086453293, 0.10942066975648501),
               (2.0918378218152727, -0.5380602038684108, -0.5513655198423184),
               (-1.1062086321553677, 0.6402670204952998, -1.4011230388463691),
               (-1.6627134889900024, -2.123116403875372, 0.6127094379824438),
               (-2.0170131473177872, 1.9903807500347792, 2.350907890044466),
               (-0.9990162481496987, -1.3019559586007672, -1.7334184101782502)],
           [0, .2, .4, .6, .8, 1], [5, 1, 1, 1, 1, 5])
    rows = [[(-2.8648642338243286, -2.934496905296341, -0.07378737149790093),
             (-2.817882988291254, -0.16553342119526349, -0.1402814936817518),
             (-3.122185188691696, 3.087141143340942, 0.3218784703614901)],
            [(-0.9217128215087689, -2.8967926106867106, -0.5462461509901402),
             (-0.8176288618815701, -0.08589831093668288, 0.692765592484951),
             (-0.8442607812907912, 3.018840770849182, -0.0630778348625538)],
            [(1.1299671859100742, -3.0834176493637946, -0.9928217573312303),
             (1.0822968503742625, -0.17017347516189618, -0.9570106530762721),
             (0.9628671749444624, 3.1546828797460362, -0.020584512224926854)],
            [(2.903745030958092, -3.1793498127170485, -0.10956096515019365),
             (2.9130915520678426, -0.13124672818018457, 0.6899189322466082),
             (2.831774848883032, 3.157390866079467, 0.07174441111022478)]]
    s = BSplineSurface(3, 2, [[P(*p) for p in r] for r in rows], [0, 1], [4, 4], [0, 1], [3, 3], False, False)
    return c, s


def test_fixed_curve_surface_crossing():
    c, s = fixed_curve_and_patch()
    hits = tavrilon.intersect_curve_surface(c, s)
    assert len(hits) == 5
    assert any(abs(t - 0.97289171) < 1e-7 and abs(u - 0.24312809) < 1e-7 and abs(v - 0.49891557) < 1e-7
               for t, (u, v), _ in hits), hits
    assert_surface_hits(O.Curve.from_kernel(c), O.Surface.from_kernel(s), hits, "fixed case")


# Analytic partners against B-splines: a wave whose poles alternate from side
# to side of a line, segment, circle, ellipse, parabola, hyperbola or trimmed
# piece (arcs across the seam and whole turns included) crosses it many
# times. The crossings come from sign changes of the partner's implicit
# equation along the wave, the minima from the grid oracle over the partner's
# closed form; both argument orders.

def partner_seed(seed, base):
    rng = random.Random(base + seed)
    kind = AC.PARTNERS[seed % len(AC.PARTNERS)]
    scale = [1.0, 1e-2, 1e3][(seed // len(AC.PARTNERS)) % 3]
    return rng, kind, scale


def both_orders_hits(first, second):
    """intersect_curve_curve in both orders, as (s, t) pairs on (first, second),
    each list checked for its order along the first argument."""
    out = []
    for swap in (False, True):
        got = tavrilon.intersect_curve_curve(second, first) if swap else tavrilon.intersect_curve_curve(first, second)
        assert [h[0] for h in got] == sorted(h[0] for h in got), ("not ordered", swap, got)
        out.append((swap, [(h[2], h[0]) if swap else (h[0], h[2]) for h in got]))
    return out


def both_orders_minima(first, second):
    out = []
    for swap in (False, True):
        got = tavrilon.curve_curve_extrema(second, first) if swap else tavrilon.curve_curve_extrema(first, second)
        assert [m[2] for m in got] == sorted(m[2] for m in got), ("not ordered", swap, got)
        out.append((swap, [(m[1], m[0], m[2]) if swap else tuple(m) for m in got]))
    return out


@pytest.mark.parametrize("seed", range(SEEDS))
def test_analytic_partner_crossings(seed):
    rng, kind, scale = partner_seed(seed, 30000)
    c, w = AC.partner_case(rng, kind, scale, shallow=seed % 5 == 4)
    truth = O.planar_crossings(w, c)
    assert truth, (kind, "the wave misses its partner")
    for swap, hits in both_orders_hits(c.kernel(), kernel_curve(w)):
        C.check_crossings(c, w, hits, truth, CONF, (seed, kind, swap))


@pytest.mark.parametrize("seed", range(FEW_SEEDS))
def test_analytic_partner_extrema(seed):
    rng, kind, scale = partner_seed(seed, 31000)
    c, w = AC.partner_case(rng, kind, scale, lift=1.0 if seed % 2 else 0.0)
    truth = C.truth_minima(c, w, (24, 40))
    for swap, minima in both_orders_minima(c.kernel(), kernel_curve(w)):
        C.check_minima(c, w, minima, truth, (seed, kind, swap))


SURFACE_PARTNERS = ["height", "corrugated", "sphere", "cylinder", "torus", "plane", "cone"]
REACH = 10.0  # unbounded curves are searched over [-REACH, REACH]


def surface_partner_case(seed):
    """An analytic curve (its window the searched range of an unbounded one)
    and a surface it crosses: (curve, kernel surface builder, implicit, surface
    point from (u, v))."""
    rng = random.Random(32000 + seed)
    kind = AC.PARTNERS[seed % len(AC.PARTNERS)]
    surface = SURFACE_PARTNERS[(seed + seed // len(AC.PARTNERS)) % len(SURFACE_PARTNERS)]
    flat = surface == "corrugated"
    origin = [rng.uniform(-0.5, 0.5), rng.uniform(-0.5, 0.5), 0.0 if flat else rng.uniform(-0.3, 0.3)]
    c, _ = AC.partner(rng, kind, 1.0, origin=origin, tilt=not flat, window=(-REACH, REACH))
    if kind == "hyperbola":
        c = AC.Conic("hyperbola", c.origin, c.normal(), c.x, c.r1, c.r2, window=(-REACH, REACH))
    if surface in ("height", "corrugated"):
        hp = AC.random_height_patch(rng) if surface == "height" else AC.corrugated_patch(rng)
        return c, hp.kernel, hp.implicit, hp.point
    build, f = AC.analytic_surface(rng, surface)
    kernel = build()

    def at(u, v):
        q = kernel.eval_point(u, v)
        return np.array([q.x, q.y, q.z])
    return c, build, f, at


@pytest.mark.parametrize("seed", range(SEEDS))
def test_analytic_curve_surface_corpus(seed):
    c, build, f, at = surface_partner_case(seed)
    truth = C.implicit_crossings(c, f)
    hits = tavrilon.intersect_curve_surface(c.kernel(), build())
    assert [h[0] for h in hits] == sorted(h[0] for h in hits), hits
    C.check_surface_hits(c, at, [(h[0], *h[1]) for h in hits], truth, CONF, (seed, c.kind, c.trim))


def zigzag(n):
    return B(1, [P(i, i % 2, 0) for i in range(n)], [float(i) for i in range(n)], [2] + [1] * (n - 2) + [2], False)


def test_zigzag_meets_a_whole_line_at_every_tooth():
    line = AO.Conic("line", (0, 0.5, 0), (0, 0, 1), (1, 0, 0), window=(-1.0, 11.0))
    z = O.Curve.from_kernel(zigzag(10))
    truth = O.planar_crossings(z, line)
    assert len(truth) == 9
    for swap, hits in both_orders_hits(line.kernel(), zigzag(10)):
        C.check_crossings(line, z, hits, truth, CONF, ("zigzag", swap))
    for swap, minima in both_orders_minima(line.kernel(), zigzag(10)):
        C.check_minima(line, z, minima, [(s, t, 0.0, "") for s, t, _, _ in truth], ("zigzag", swap))


def wavy_loop(waves=12, amp=0.1):
    pts = []
    for i in range(201):
        t = 2 * math.pi * i / 200
        r = 1 + amp * math.cos(waves * t)
        pts.append(P(r * math.cos(t), r * math.sin(t), 0))
    return B.interpolate(pts, 3)


@pytest.mark.parametrize("partner", ["circle", "bspline circle", "arc", "ellipse"])
def test_wavy_loop_meets_a_circle_24_times(partner):
    s = wavy_loop()
    w = O.Curve.from_kernel(s)
    if partner == "ellipse":
        c = AO.Conic("ellipse", (0, 0, 0), (0, 0, 1), (1, 0, 0), 1.05, 0.95)
    else:
        c = AO.Conic("circle", (0, 0, 0), (0, 0, 1), (1, 0, 0), 1.0, trim=(2.0, 5.0) if partner == "arc" else None)
    truth = O.planar_crossings(w, c)
    assert len(truth) == 24 or partner in ("arc", "ellipse")
    kc = c.kernel()
    if partner == "bspline circle":
        kc = TrimmedCurve3D(kc, 0.0, 2 * math.pi).to_bspline()
        c = O.Curve.from_kernel(kc)
        truth = O.curve_crossings(c, w)
    for swap, hits in both_orders_hits(kc, s):
        C.check_crossings(c, w, hits, truth, CONF, (partner, swap))
    zero = [(r[0], r[1], 0.0, "") for r in truth]
    for swap, minima in both_orders_minima(kc, s):
        C.check_minima(c, w, [m for m in minima if m[2] <= CONF], zero, (partner, swap))


# Touching pairs: one contact gives one result, at its best point (a local
# minimum of the distance), and a crossing next to a contact gives its own.

def bez(pts):
    n = len(pts)
    return B(n - 1, [P(*q) for q in pts], [0.0, 1.0], [n, n], False)


def contact_window(a, b, s0, t0, conf, reach=1.0):
    """Parameter intervals around the contact near (s0, t0) over which the
    curves stay within reach x conf of each other (offsets from s0 on a): the nearest points on a
    (sampled, then Newton's method) of dense samples of b, walked outwards
    from the nearest pair until the gap grows past that. The sampled window
    widens while the walk reaches its edge: a contact zone may run on to a
    crossing far from the contact."""
    for width in (0.05, 0.1, 0.2, 0.4, 0.8):
        window = _contact_window(a, b, s0, t0, conf, reach, width)
        if window is not None:
            return window
    return _contact_window(a, b, s0, t0, conf, reach, 1.0, last=True)


def _contact_window(a, b, s0, t0, conf, reach, width, last=False):
    span = b.hi - b.lo
    ts = b.clamp(t0 + np.linspace(-width, width, 4001) * span)
    pts = b.point(ts)
    ss = a.clamp(s0 + np.linspace(-width, width, 4001) * (a.hi - a.lo))
    pa = a.point(ss)
    s = ss[[int(np.argmin(np.linalg.norm(pa - q, axis=1))) for q in pts]]
    for _ in range(30):
        d = a.ders(s, 2)
        w = d[0] - pts
        g = np.einsum("ij,ij->i", d[1], w)
        h = np.einsum("ij,ij->i", d[1], d[1]) + np.einsum("ij,ij->i", d[2], w)
        s = a.clamp(s - np.where(h > 0, g / np.where(h > 0, h, 1.0), 0.0))
    gaps = np.linalg.norm(a.point(s) - pts, axis=1)
    lo = hi = int(np.argmin(gaps))
    while lo > 0 and gaps[lo - 1] <= reach * conf:
        lo -= 1
    while hi + 1 < len(ts) and gaps[hi + 1] <= reach * conf:
        hi += 1
    if not last and ((lo == 0 and ts[0] > b.lo) or (hi + 1 == len(ts) and ts[-1] < b.hi)):
        return None
    grow_t = 2 * (ts[1] - ts[0])
    grow_s = grow_t * (a.hi - a.lo) / span
    band = a.pdiff(s[lo:hi + 1], s0)
    return (ts[lo] - grow_t, ts[hi] + grow_t), (float(np.min(band)) - grow_s, float(np.max(band)) + grow_s)


def assert_one_contact(a, b, s0, t0, hits, minima, where, conf=CONF):
    """hits: (s, t); minima: (s, t, d). One of each inside the contact, each a
    local minimum of the distance."""
    (t_lo, t_hi), (s_lo, s_hi) = contact_window(a, b, s0, t0, conf)
    size = C.size_of(a, b)
    inside = [h for h in hits if t_lo <= h[1] <= t_hi and s_lo <= a.pdiff(h[0], s0) <= s_hi]
    assert len(inside) == 1, (where, "hits in one contact", inside, hits)
    assert O.is_local_minimum(a, b, inside[0][0], inside[0][1], 1e-5, 1e-9 * size), (where, "not its best point",
                                                                                     inside[0])
    inside = [m for m in minima if t_lo <= m[1] <= t_hi and s_lo <= a.pdiff(m[0], s0) <= s_hi]
    assert len(inside) == 1, (where, "minima in one contact", inside, minima)


def laid_tangent(rng, scale=1.0):
    """A random planar curve and a quadratic Bezier touching it at its middle
    (parameter 1/2), curving away from it by a random relative curvature
    (sometimes nearly osculating)."""
    a = random_curve(rng, flat=True, max_spans=3, scale=scale, corner=False, narrow=False)
    s0 = rng.uniform(a.lo + 0.2 * (a.hi - a.lo), a.hi - 0.2 * (a.hi - a.lo))
    d = a.ders([s0], 2)
    p, d1, d2 = d[0][0], d[1][0], d[2][0]
    tangent = d1 / np.linalg.norm(d1)
    normal = np.array([-tangent[1], tangent[0], 0.0])
    kappa = float(np.cross(d1, d2)[2] / np.linalg.norm(d1) ** 3)
    rel = rng.choice([-1, 1]) * (rng.uniform(0.3, 3.0) if rng.random() < 0.8 else rng.uniform(1e-3, 1e-2)) / scale
    half = rng.uniform(0.2, 0.6) * scale
    # Curvature of the Bezier at 1/2 with these poles: 2 h / half^2 along the normal.
    h = (kappa + rel) * half * half / 2
    poles = [p - half * tangent + h * normal, p - h * normal, p + half * tangent + h * normal]
    return a, O.Curve(2, poles, [0, 0, 0, 1, 1, 1]), s0


# Laid contacts whose neighbourhood is hard on the oracle: a slope point of a
# valley too narrow for a ring of samples, next to the contact (371, 437, 440,
# 521, 551, 591), and a long partner that lets the oracle's crossing rows stand
# 1e-5 apart (479).
HARD_LAID = [371, 437, 440, 479, 521, 551, 591]


@pytest.mark.parametrize("seed", sorted(set(range(FEW_SEEDS)) | set(HARD_LAID)))
def test_laid_tangent_contacts_give_one_result(seed):
    rng = random.Random(40000 + seed)
    scale = [1.0, 1e-2, 1e3][seed % 3]
    a, b, s0 = laid_tangent(rng, scale)
    conf = CONF
    ka, kb = kernel_curve(a), kernel_curve(b)
    truth = O.curve_crossings(a, b)
    for swap, hits in both_orders_hits(ka, kb):
        C.check_crossings(a, b, hits, truth, conf, (seed, swap))
        minima = dict(both_orders_minima(ka, kb))[swap]
        assert_one_contact(a, b, s0, 0.5, hits, minima, (seed, swap), conf)
    for swap, minima in both_orders_minima(ka, kb):
        C.check_minima(a, b, minima, C.truth_minima(a, b), (seed, swap), conf=conf)


@pytest.mark.parametrize("seed,s,t", [(371, 0.7915999653072114, 0.4982606244506576),
                                      (437, 0.22780917484568936, 0.42500000759521256),
                                      (440, 0.6785536953765744, 0.4500000000041517),
                                      (591, 0.3674645365003198, 0.6468078928562587)])
def test_slope_beside_a_laid_contact_is_no_minimum(seed, s, t):
    # The valley of nearest points falls from (s, t) to the contact, yet runs
    # so narrow that no point of a ring around (s, t) is nearer: the oracle's
    # truth leaves the point out, and the valley test passes the kernel's
    # minima, the contact among them. Independently, the foot of a(s) on the
    # quadratic b solves a cubic, and that distance falls along s towards the
    # contact.
    rng = random.Random(40000 + seed)
    a, b, s0 = laid_tangent(rng, [1.0, 1e-2, 1e3][seed % 3])
    size = C.size_of(a, b)
    assert O.is_local_minimum(a, b, s, t, 1e-5, 1e-12 * size, angles=360)
    assert O.falls_along_valley(a, b, s, t, 1e-5, 1e-12 * size)
    truth = C.truth_minima(a, b)
    assert not [r for r in truth if abs(r[0] - s) <= 1e-4], truth
    minima = tavrilon.curve_curve_extrema(kernel_curve(a), kernel_curve(b))
    assert [m for m in minima if abs(m[0] - s0) <= 0.02 and abs(m[1] - 0.5) <= 0.05 and m[2] <= CONF], minima
    for m in minima:
        assert not O.falls_along_valley(a, b, m[0], m[1], 1e-5, 1e-12 * size), m

    def foot_gap(u):
        p = a.point([u])[0]
        q0, q1, q2 = b.poles
        lin, quad = 2 * (q1 - q0), q0 - 2 * q1 + q2
        w = q0 - p
        roots = np.roots([2 * quad @ quad, 3 * lin @ quad, lin @ lin + 2 * w @ quad, w @ lin])
        ts = [r.real for r in roots if abs(r.imag) <= 1e-9 and 0 <= r.real <= 1] + [0.0, 1.0]
        return min(float(np.linalg.norm(w + lin * x + quad * x * x)) for x in ts)
    towards = 1e-6 if s0 > s else -1e-6
    assert foot_gap(s + towards) < foot_gap(s) < foot_gap(s - towards)


def test_laid_tangent_next_to_a_crossing():
    a = mk(3, [(0.6800192746626017, 2.0220774335189384, 0), (-2.3235110818902314, -2.2613777046669314, 0),
               (1.6129739555331488, 1.719167876403219, 0), (2.711776454707681, -1.6441671297665856, 0),
               (1.7273157612266479, -0.4767726592162984, 0), (-1.389702745023576, 0.5862533219791608, 0)],
           [0, 0.4763413798171069, 0.5171252712458917, 1], [4, 1, 1, 4])
    b = mk(2, [(2.181586527841917, -0.2138246383103067, 0), (2.4337209728771168, -0.6006119029016995, 0),
               (2.199898339618306, -0.998736434423202, 0)], [0, 1], [3, 3])
    oa, ob = O.Curve.from_kernel(a), O.Curve.from_kernel(b)
    truth = O.curve_crossings(oa, ob)
    contact = min(truth, key=lambda r: r[2])
    for swap, hits in both_orders_hits(a, b):
        assert len(hits) == 2, (swap, hits)
        C.check_crossings(oa, ob, hits, truth, CONF, swap)
        minima = dict(both_orders_minima(a, b))[swap]
        assert_one_contact(oa, ob, contact[0], contact[1], hits, minima, swap)


PARABOLA = [(-1, 1, 0), (0, -1, 0), (1, 1, 0)]
TOUCHING = {
    # y = x^2 against y = 1.01 x^2, touching only at the origin.
    "nested parabolas": lambda: (bez(PARABOLA), bez([(-1, 1.01, 0), (0, -1.01, 0), (1, 1.01, 0)]), (0.5, 0.5)),
    # Circles touching from outside and from inside, and a tangent line.
    "outer circles": lambda: (AO.Conic("circle", (0, 0, 0), (0, 0, 1), (1, 0, 0), 1.0),
                              AO.Conic("circle", (1.5, 0, 0), (0, 0, 1), (1, 0, 0), 0.5), (0.0, math.pi)),
    "inner circles": lambda: (AO.Conic("circle", (0, 0, 0), (0, 0, 1), (1, 0, 0), 1.0),
                              AO.Conic("circle", (0.6, 0, 0), (0, 0, 1), (1, 0, 0), 0.4), (0.0, 0.0)),
    "tangent line": lambda: (AO.Conic("circle", (0, 0, 0), (0, 0, 1), (1, 0, 0), 1.0),
                             AO.Conic("line", (-2, 1, 0), (0, 0, 1), (1, 0, 0), window=(-1, 5)),
                             (math.pi / 2, 2.0)),
    "arc and segment": lambda: (AO.Conic("circle", (0, 0, 0), (0, 0, 1), (1, 0, 0), 1.0, trim=(0.5, 2.5)),
                                AO.Conic("line", (-2, 1, 0), (0, 0, 1), (1, 0, 0), trim=(0.0, 4.0)),
                                (math.pi / 2, 2.0)),
    "circle and its B-spline twin": lambda: (AO.Conic("circle", (0, 0, 0), (0, 0, 1), (1, 0, 0), 1.0),
                                             O.Curve.from_kernel(TrimmedCurve3D(
                                                 AO.Conic("circle", (1.5, 0, 0), (0, 0, 1), (1, 0, 0), 0.5).kernel(),
                                                 0.5, 5.5).to_bspline()), None),
}


def as_kernel(c):
    return c.kernel() if isinstance(c, AO.Conic) else kernel_curve(c)


@pytest.mark.parametrize("name", sorted(TOUCHING))
def test_touching_pairs_give_one_result(name):
    a, b, at = TOUCHING[name]()
    if isinstance(a, B):
        a, b = O.Curve.from_kernel(a), O.Curve.from_kernel(b)
    if at is None:
        # The twin's parameter of the contact: the point (1, 0, 0) of the circle.
        ts = b.samples(400)
        at = (0.0, float(ts[np.argmin(np.linalg.norm(b.point(ts) - [1, 0, 0], axis=1))]))
    ka, kb = as_kernel(a), as_kernel(b)
    truth = C.truth_minima(a, b)
    for swap, minima in both_orders_minima(ka, kb):
        C.check_minima(a, b, minima, truth, (name, swap), conf=CONF)
        hits = dict(both_orders_hits(ka, kb))[swap]
        for s, t in hits:
            assert C.gap(a, b, s, t) <= CONF, (name, swap, "spurious", s, t)
        assert_one_contact(a, b, at[0], at[1], hits, minima, (name, swap))


def test_parabola_apex_over_a_vertical_segment():
    a = bez([(0, 0, 0), (1, 2, 0), (2, 0, 0)])
    seg = B(1, [P(1, 0.5, -1), P(1, 0.5, 1)], [0.0, 1.0], [2, 2], False)
    oa, ob = O.Curve.from_kernel(a), O.Curve.from_kernel(seg)
    truth = C.truth_minima(oa, ob)
    assert len(truth) == 1
    for tol in (None, Tolerance(parametric=0.0), Tolerance(confusion=1e-3), Tolerance(angular=1.0)):
        for swap in (False, True):
            got = tavrilon.curve_curve_extrema(seg, a, tol) if swap else tavrilon.curve_curve_extrema(a, seg, tol)
            minima = [(m[1], m[0], m[2]) if swap else tuple(m) for m in got]
            C.check_minima(oa, ob, minima, truth, (tol, swap))
            assert len(minima) == 1, (tol, swap, minima)


# Scale and placement: every input and the confusion scaled together by k, or
# everything moved far from the origin with a confusion of 1e-6, gives the
# same results: the same counts, parameters equal within the parametric
# tolerance (and within what rounding of the moved coordinates allows), and
# every result still right against the oracle in the unscaled frame. Line and
# parabola parameters scale with k; all others do not.

SCALES = [1e-6, 1e-3, 1e3, 1e6, 1e8]
FAR = (5e5, 5e6, 100.0)
PLACEMENTS = [(k, (0.0, 0.0, 0.0), CONF * k) for k in SCALES] + [(1.0, FAR, 1e-6)]
EPS = 2.0 ** -52


def scaled_curve(c, k, shift):
    if isinstance(c, AO.Conic):
        return c.kernel(k, shift)
    return kernel_curve(O.Curve(c.p, c.poles * k + np.asarray(shift), c.knots, c.w))


def param_scale(c, k):
    return c.param_scale(k) if isinstance(c, AO.Conic) else 1.0


def sweep_pair(name):
    """(first curve, second curve or None, surface builder or None, implicit
    and surface point for a surface case)."""
    rng = random.Random(sum(map(ord, name)))
    if name == "bspline pair":
        a, b = wave_pair(rng)
        return a, b, None
    if name.startswith("wave "):
        kind = name[5:]
        c, w = AC.partner_case(rng, kind, lift=0.0)
        return c, w, None
    if name == "lifted wave segment":
        c, w = AC.partner_case(rng, "segment", lift=1.0)
        return c, w, None
    hp = AC.random_height_patch(rng)
    if name == "curve patch":
        c = random_curve(rng, max_spans=3)
    elif name == "line patch":
        c = AO.Conic("line", (0.3, -0.2, 0.1), AC.unit((1, 0, 3)), AC.unit((3, 1, -1)), window=(-REACH, REACH))
    else:
        c = AO.Conic("circle", (0.2, 0.1, 0.0), AC.unit((0.2, 0.1, 1)), (1, 0, 0), 1.7)
    return c, None, hp


SWEEP_PAIRS = ["bspline pair", "wave circle", "wave line", "wave parabola", "wave ellipse_arc", "wave hyperbola",
               "wave arc_seam", "lifted wave segment", "curve patch", "line patch", "circle patch"]


def sweep_results(a, b, hp, k, shift, conf):
    """The three functions' results at one placement, mapped back to the
    unscaled parameters: hits (s, t), minima (s, t, d / k) or surface hits
    (t, u, v)."""
    tol = Tolerance(confusion=conf)
    ka = scaled_curve(a, k, shift)
    ma = param_scale(a, k)
    if hp is not None:
        hits = tavrilon.intersect_curve_surface(ka, hp.kernel(k, shift), tol)
        return {"surface": [(h[0] / ma, h[1][0], h[1][1]) for h in hits]}
    kb = scaled_curve(b, k, shift)
    mb = param_scale(b, k)
    return {"hits": [(h[0] / ma, h[2] / mb) for h in tavrilon.intersect_curve_curve(ka, kb, tol)],
            "minima": [(m[0] / ma, m[1] / mb, m[2] / k) for m in tavrilon.curve_curve_extrema(ka, kb, tol)]}


_SWEEP_TRUTH = {}


def sweep_truth(name):
    if name not in _SWEEP_TRUTH:
        a, b, hp = sweep_pair(name)
        if hp is not None:
            truth = {"surface": C.implicit_crossings(a, hp.implicit)}
        else:
            truth = {"hits": O.planar_crossings(b, a) if isinstance(a, AO.Conic) else O.curve_crossings(a, b),
                     "minima": C.truth_minima(a, b, (24, 40))}
        _SWEEP_TRUTH[name] = (a, b, hp, truth, sweep_results(a, b, hp, 1.0, (0.0, 0.0, 0.0), CONF))
    return _SWEEP_TRUTH[name]


def same_params(x, y, tol):
    return all(abs(p - q) <= t for p, q, t in zip(x, y, tol))


PLACEMENT_IDS = ["k=%g" % p[0] for p in PLACEMENTS[:-1]] + ["far"]
SWEEP_FAULTS = {}


def sweep_param(name, placement):
    fault = SWEEP_FAULTS.get((name, placement))
    marks = [pytest.mark.xfail(strict=True, reason=fault)] if fault else []
    return pytest.param(name, placement, marks=marks, id=f"{name}-{PLACEMENT_IDS[placement]}")


@pytest.mark.parametrize("name,placement", [sweep_param(n, p) for n in SWEEP_PAIRS for p in range(len(PLACEMENTS))])
def test_scale_and_placement_sweep(name, placement):
    k, shift, conf = PLACEMENTS[placement]
    a, b, hp, truth, base = sweep_truth(name)
    got = sweep_results(a, b, hp, k, shift, conf)
    # What rounding of the coordinates may move a point, in unscaled units.
    slack = 8 * EPS * (max(abs(x) for x in shift) + k * a.size()) / k
    conf = conf / k
    where = (name, k, shift)
    if hp is not None:
        C.check_surface_hits(a, hp.point, got["surface"], truth["surface"], conf, where, slack)
    else:
        C.check_crossings(a, b, got["hits"], truth["hits"], conf, where, slack)
        C.check_minima(a, b, got["minima"], truth["minima"], where, slack)
    ra, rb = a.hi - a.lo, (b.hi - b.lo if b is not None else 1.0)
    for key, rows in got.items():
        assert len(rows) == len(base[key]), (where, key, "count", rows, base[key])
        for row in base[key]:
            speed = np.linalg.norm(a.ders([row[0]], 1)[1][0])
            tol = [1e-9 * ra + 1e3 * slack / speed, 1e-9 * rb + 1e3 * slack, 1e-9 + 1e3 * slack]
            if key == "minima":
                tol = [1e-6 * ra, 1e-6 * rb, 1e-9 * a.size() + slack]
            assert any(same_params(row, r, tol) for r in rows), (where, key, "moved", row, rows)


# Tolerances: a sweep of the confusion from 1e-9 to 1e-2 of the shapes' size,
# a zero parametric tolerance, angular tolerances of 0 and 1: every result
# right for its tolerance. Odd tolerances (NaN, negative, all zero) read as
# zero: every call ends (watched in a child process, so that a call that
# never returns or grows without bound fails) and answers as with the field 0.

TOLERANCE_SWEEP = [dict(confusion=f) for f in (1e-9, 1e-7, 1e-5, 1e-3, 1e-2)] + [
    dict(confusion=1e-7, parametric=0.0), dict(confusion=1e-3, parametric=0.0),
    dict(confusion=1e-7, angular=0.0), dict(confusion=1e-7, angular=1.0)]
TOLERANCE_PAIRS = ["bspline pair", "wave circle", "wave line", "curve patch"]


TOLERANCE_FAULTS = {}


def tolerance_param(name, fields):
    fault = TOLERANCE_FAULTS.get((name, fields))
    marks = [pytest.mark.xfail(strict=True, reason=fault)] if fault else []
    return pytest.param(name, fields, marks=marks, id=f"{name}-{fields}")


@pytest.mark.parametrize("name,fields",
                         [tolerance_param(n, f) for n in TOLERANCE_PAIRS for f in range(len(TOLERANCE_SWEEP))])
def test_tolerance_sweep(name, fields):
    a, b, hp, truth, _ = sweep_truth(name)
    size = max(a.size(), b.size()) if b is not None else a.size()
    spec = dict(TOLERANCE_SWEEP[fields])
    spec["confusion"] *= size
    tol = Tolerance(**spec)
    where = (name, spec)
    if hp is not None:
        hits = tavrilon.intersect_curve_surface(scaled_curve(a, 1.0, (0, 0, 0)), hp.kernel(), tol)
        C.check_surface_hits(a, hp.point, [(h[0], *h[1]) for h in hits], truth["surface"], tol.confusion, where)
        return
    ka, kb = scaled_curve(a, 1.0, (0, 0, 0)), scaled_curve(b, 1.0, (0, 0, 0))
    hits = [(h[0], h[2]) for h in tavrilon.intersect_curve_curve(ka, kb, tol)]
    C.check_crossings(a, b, hits, truth["hits"], tol.confusion, where)
    C.check_minima(a, b, [tuple(m) for m in tavrilon.curve_curve_extrema(ka, kb, tol)], truth["minima"], where,
                   conf=tol.confusion)


def odd_inputs():
    c = mk(3, [(0, 0, 0), (1, 2, 0), (2, -1, 1), (3, 1, 0), (4, 0, 2)], [0.0, 0.5, 1.0], [4, 1, 4])
    c2 = mk(3, [(0, 1, 0), (1, -2, 0), (2, 1, 1), (3, -1, 0), (4, 1, -1)], [0.0, 0.5, 1.0], [4, 1, 4])
    s = BSplineSurface(3, 3, [[P(i, j, ((i * 7 + j * 3) % 5) * 0.3) for j in range(5)] for i in range(5)],
                       [0.0, 0.5, 1.0], [4, 1, 4], [0.0, 0.5, 1.0], [4, 1, 4], False, False)
    return c, c2, s


def plain(rows):
    """Results as plain floats (they cross a process boundary)."""
    out = []
    for r in rows:
        out.append(tuple(float(x) if isinstance(x, float) else
                         (tuple(x) if isinstance(x, tuple) else (x.x, x.y, x.z)) for x in r))
    return out


ODD_CALLS = {
    "curve-curve": lambda tol: plain(tavrilon.intersect_curve_curve(odd_inputs()[0], odd_inputs()[1], tol)),
    "same curve twice": lambda tol: plain(tavrilon.intersect_curve_curve(odd_inputs()[0], odd_inputs()[0], tol)),
    "extrema": lambda tol: plain(tavrilon.curve_curve_extrema(odd_inputs()[0], odd_inputs()[1], tol)),
    "curve-surface": lambda tol: plain(tavrilon.intersect_curve_surface(odd_inputs()[0], odd_inputs()[2], tol)),
    "circle-curve": lambda tol: plain(tavrilon.intersect_curve_curve(
        Circle3D(P(2, 0, 0), tavrilon.Vector3D(0, 0, 1), 1.0), odd_inputs()[0], tol)),
}
NAN = float("nan")
ODD_TOLERANCES = [("confusion", NAN), ("confusion", -1.0), ("parametric", NAN), ("parametric", -1.0),
                  ("angular", NAN), ("angular", -1.0), ("all", 0.0)]
WATCH = 60.0  # seconds before a call counts as never ending


@pytest.mark.parametrize("field,value", ODD_TOLERANCES, ids=[f"{f}={v}" for f, v in ODD_TOLERANCES])
@pytest.mark.parametrize("call", sorted(ODD_CALLS))
def test_odd_tolerances_end_and_read_as_zero(call, field, value):
    if field == "all":
        odd, zero = Tolerance(0.0, 0.0, 0.0), None
    else:
        odd, zero = Tolerance(**{field: value}), Tolerance(**{field: 0.0})
    fn = ODD_CALLS[call]
    status, got = W.guarded(lambda: fn(odd), WATCH)
    assert status == "ok", (call, field, value, status, got)
    if zero is not None:
        status, want = W.guarded(lambda: fn(zero), WATCH)
        assert status == "ok", (call, field, 0.0, status, want)
        assert got == want, (call, field, value, got, want)
    if call in ("curve-curve", "same curve twice") and field in ("confusion", "all"):
        c, c2, _ = odd_inputs()
        a = O.Curve.from_kernel(c)
        b = a if call == "same curve twice" else O.Curve.from_kernel(c2)
        for s, _, t in got:
            assert C.gap(a, b, s, t) <= 1e-9 * a.size(), (call, "hit off a curve at zero confusion", s, t)
        if call == "same curve twice":
            assert got, "a curve meets itself"


def test_huge_coordinates_end():
    c = B(1, [P(0, 0, 0), P(4e200, 0, 2e200)], [0.0, 1.0], [2, 2], False)
    s = BSplineSurface(1, 1, [[P(0, 0, 0), P(0, 4e200, 0.3e200)], [P(4e200, 0, 0.6e200), P(4e200, 4e200, 0)]],
                       [0.0, 1.0], [2, 2], [0.0, 1.0], [2, 2], False, False)
    status, got = W.guarded(lambda: plain(tavrilon.intersect_curve_surface(c, s)), WATCH)
    assert status == "ok", (status, got)
    assert got, "the curve starts on the patch's corner"
    for t, (u, v), pt in got:
        assert t <= 1e-12 and u <= 1e-12 and v <= 1e-12, got


# Long curves: a zigzag of 100,000 poles against a line (99,999 crossings, at
# the middle of every tooth), and the sine-wave pair of 1,000 poles for the
# minima, each watched so that a call that never ends fails.

LONG_WATCH = 600.0


@pytest.mark.parametrize("swap", [False, True])
def test_long_zigzag_against_a_line(swap):
    n = 100_000

    def run():
        z, line = zigzag(n), Line3D(P(0, 0.5, 0), tavrilon.Vector3D(1, 0, 0))
        hits = tavrilon.intersect_curve_curve(line, z) if swap else tavrilon.intersect_curve_curve(z, line)
        return [(h[2], h[0]) if swap else (h[0], h[2]) for h in hits]
    status, hits = W.guarded(run, LONG_WATCH)
    assert status == "ok", (status, hits)
    assert len(hits) == n - 1, len(hits)
    at = np.sort(np.array(hits), axis=0)
    teeth = np.arange(n - 1) + 0.5
    assert np.max(np.abs(at[:, 0] - teeth)) <= 1e-9 * n and np.max(np.abs(at[:, 1] - teeth)) <= 1e-9 * n


def sine_curve(n, f, z):
    return B(3, [P(i * 0.01, f(i), z) for i in range(n)], [float(i) for i in range(n - 2)],
             [4] + [1] * (n - 4) + [4], False)


def test_long_sine_pair_minima():
    # Full length on larger seed counts; the oracle's own cost grows with n.
    n = 1000 if SEEDS >= 100 else 100
    a = sine_curve(n, lambda i: math.sin(0.3 * i), 0.0)
    b = sine_curve(n, lambda i: math.sin(0.3 * i + 0.1), 0.5)
    status, minima = W.guarded(lambda: plain(tavrilon.curve_curve_extrema(a, b)), LONG_WATCH)
    assert status == "ok", (status, minima)
    oa, ob = O.Curve.from_kernel(a), O.Curve.from_kernel(b)
    C.check_minima(oa, ob, minima, C.truth_minima(oa, ob, 4), "sine pair")
