"""One result per contact, every true local minimum, and calls that end.

`curve_curve_extrema` and `intersect_curve_curve` report each local minimum
or tangential contact once, at its best point, never a point that is not a
local minimum, and still every true one (two crossings or a crossing and a
tangency are two results when the distance rises above confusion between
them). Checked by an oracle written for the tests (`numeric_oracle`: its own
NURBS evaluator; here, the cells of a dense grid of both parameters where
both partial derivatives of the distance change sign, Newton's method from
each, and the minima along the curves' ends), over fixed touching shapes,
seeded random curves with a quadratic Bezier laid tangent on them, long
sine waves and overlapping curves. Odd tolerances and overlaps run in a
child process under a time and memory limit. TAVRILON_CORPUS_SEEDS=N runs N
cases of the seeded corpus.
"""
import math
import os
import random
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import analytic_cases as AC
import corpus_checks as C
import numeric_oracle as O
import tavrilon
from tavrilon import Point3D as P, Tolerance
from tavrilon.curves import BSplineCurve3D as B

CONF = 1e-7
SEEDS = int(os.environ.get("TAVRILON_CORPUS_SEEDS", "30"))


def bez(pts):
    return B(len(pts) - 1, [P(*p) for p in pts], [0.0, 1.0], [len(pts), len(pts)], False)


def kernel_curve(c):
    knots, mults = [], []
    for k in c.knots:
        if knots and k == knots[-1]:
            mults[-1] += 1
        else:
            knots.append(float(k))
            mults.append(1)
    pts = [P(*map(float, q)) for q in c.poles]
    if c.w is None:
        return B(c.p, pts, knots, mults, False)
    return B.new_rational(c.p, pts, [float(w) for w in c.w], knots, mults, False)


def gap(a, b, s, t):
    return float(np.linalg.norm(a.point([s])[0] - b.point([t])[0]))


def both_orders(fn, ka, kb, tol=None):
    """The results of fn on (a, b) and on (b, a), the latter with its
    parameters swapped back, as (s, t, distance or point) rows."""
    out = []
    for swap in (False, True):
        got = fn(kb, ka, tol) if swap else fn(ka, kb, tol)
        rows = []
        for r in got:
            s, t, x = (r[0], r[2], r[1]) if fn is tavrilon.intersect_curve_curve else r
            rows.append((t, s, x) if swap else (s, t, x))
        out.append((swap, rows))
    return out


# The oracle's local minima: stationary points from every grid cell where
# both partial derivatives change sign, and the minima along the ends.

def _jets(c, u):
    d = c.ders(u, 2)
    return d[0], d[1], d[2]


def _newton(a, b, s, t, step, iterations=80):
    for _ in range(iterations):
        pa, da, dda = _jets(a, s)
        pb, db, ddb = _jets(b, t)
        d = pa - pb
        gs = np.einsum("ij,ij->i", da, d)
        gt = -np.einsum("ij,ij->i", db, d)
        hss = np.einsum("ij,ij->i", da, da) + np.einsum("ij,ij->i", dda, d)
        htt = np.einsum("ij,ij->i", db, db) - np.einsum("ij,ij->i", ddb, d)
        hst = -np.einsum("ij,ij->i", da, db)
        det = hss * htt - hst * hst
        with np.errstate(all="ignore"):
            ds = np.nan_to_num(-(htt * gs - hst * gt) / det)
            dt = np.nan_to_num(-(hss * gt - hst * gs) / det)
        s = np.clip(s + np.clip(ds, -step, step), a.lo, a.hi)
        t = np.clip(t + np.clip(dt, -step, step), b.lo, b.hi)
    return s, t


def stationary_minima(a, b, per_span=48):
    """Interior local minima: Newton on the gradient from the cells where both
    partial derivatives change sign; kept when the gradient vanishes there and
    the Hessian is positive definite."""
    sa, sb = a.samples(per_span), b.samples(per_span)
    pa, da, _ = _jets(a, sa)
    pb, db, _ = _jets(b, sb)
    S, T = [], []
    for i0 in range(0, len(sa) - 1, 256):
        rows = slice(i0, min(i0 + 257, len(sa)))
        d = pa[rows][:, None, :] - pb[None, :, :]
        gs = np.einsum("ic,ijc->ij", da[rows], d)
        gt = -np.einsum("jc,ijc->ij", db, d)

        def changes(g):
            c = np.stack([g[:-1, :-1], g[1:, :-1], g[:-1, 1:], g[1:, 1:]])
            return (c.min(0) <= 0) & (c.max(0) >= 0)
        ii, jj = np.nonzero(changes(gs) & changes(gt))
        S += list(0.5 * (sa[rows][ii] + sa[rows][ii + 1]))
        T += list(0.5 * (sb[jj] + sb[jj + 1]))
    if not S:
        return []
    step = 0.5 * min(np.min(np.diff(sa)), np.min(np.diff(sb))) * per_span
    s, t = _newton(a, b, np.array(S), np.array(T), step)
    pa, da, dda = _jets(a, s)
    pb, db, ddb = _jets(b, t)
    d = pa - pb
    dist = np.linalg.norm(d, axis=1)
    gs = np.einsum("ij,ij->i", da, d)
    gt = -np.einsum("ij,ij->i", db, d)
    hss = np.einsum("ij,ij->i", da, da) + np.einsum("ij,ij->i", dda, d)
    htt = np.einsum("ij,ij->i", db, db) - np.einsum("ij,ij->i", ddb, d)
    hst = -np.einsum("ij,ij->i", da, db)
    scale = np.linalg.norm(da, axis=1) * np.linalg.norm(db, axis=1) * (dist + 1e-300)
    ok = (np.abs(gs) * np.linalg.norm(db, axis=1) <= 1e-9 * scale) & \
         (np.abs(gt) * np.linalg.norm(da, axis=1) <= 1e-9 * scale) & (hss > 0) & (htt > 0) & (hss * htt > hst * hst)
    ok &= (s > a.lo) & (s < a.hi) & (t > b.lo) & (t < b.hi)
    return [(float(x), float(y), float(z)) for x, y, z in zip(s[ok], t[ok], dist[ok])]


def end_minima(a, b, per_span=400):
    """Minima with a parameter at an end of its curve: along the other curve
    the distance to that end point is a local minimum, and it grows into the
    domain at the end."""
    out = []
    for first in (True, False):
        x, y = (a, b) if first else (b, a)
        for e in (x.lo, x.hi):
            p, dp, _ = _jets(x, np.array([e]))
            ts = y.samples(per_span)
            g = np.linalg.norm(y.point(ts) - p[0], axis=1)
            for k in range(len(ts)):
                if (k > 0 and g[k - 1] < g[k]) or (k + 1 < len(ts) and g[k + 1] < g[k]):
                    continue
                t = np.array([ts[k]])
                for _ in range(60):
                    q, dq, ddq = _jets(y, t)
                    r = q[0] - p[0]
                    h = dq[0] @ dq[0] + ddq[0] @ r
                    t = np.clip(t - (dq[0] @ r) / h if h > 0 else t, y.lo, y.hi)
                q, dq, _ = _jets(y, t)
                r = p[0] - q[0]
                # The distance grows into x's domain, and is not falling along y.
                into = (dp[0] @ r) >= 0 if e == x.lo else (dp[0] @ r) <= 0
                if into:
                    s_, t_ = (e, float(t[0])) if first else (float(t[0]), e)
                    out.append((s_, t_, float(np.linalg.norm(r))))
    return out


def true_minima(a, b, per_span=48):
    size = max(a.size(), b.size())
    rows = stationary_minima(a, b, per_span) + end_minima(a, b)
    out = []
    ra, rb = (a.hi - a.lo) * 1e-7, (b.hi - b.lo) * 1e-7
    for r in sorted(rows, key=lambda r: r[2]):
        if not O.is_local_minimum(a, b, r[0], r[1], 1e-6, 1e-12 * size):
            continue
        if any(abs(r[0] - o[0]) <= ra and abs(r[1] - o[1]) <= rb for o in out):
            continue
        out.append(r)
    return out


def flat_between(a, b, x, y, slack):
    """Whether the distance stays within `slack` of x's distance along the
    valley from x to y (corpus_checks.valley_gaps)."""
    g = C.valley_gaps(a, b, x, y, np.linspace(0.0, 1.0, 129))
    return float(np.max(np.abs(g - x[2]))) <= slack


def check_minima(a, b, minima, truth, where, conf=CONF):
    """Every reported minimum is a local minimum at its distance; none is
    reported twice; every true minimum is reported, or a reported one lies in
    the same flat valley (its distance and the path to it equal within
    rounding, or within confusion when both are contacts)."""
    size = max(a.size(), b.size())
    ra, rb = (a.hi - a.lo) * 1e-5, (b.hi - b.lo) * 1e-5
    for s, t, d in minima:
        assert abs(gap(a, b, s, t) - d) <= 1e-9 * size, (where, "wrong distance", s, t, d)
        assert O.is_local_minimum(a, b, s, t, 1e-5, 1e-9 * size), (where, "not a minimum", s, t, d)
    for i, m in enumerate(minima):
        for n in minima[:i]:
            assert not (abs(m[0] - n[0]) <= ra and abs(m[1] - n[1]) <= rb), (where, "reported twice", m, n)
            if m[2] <= conf and n[2] <= conf:
                assert not flat_between(a, b, n, m, conf), (where, "one contact reported twice", m, n)
    for s, t, d in truth:
        if any(abs(m[2] - d) <= 1e-9 * size and abs(m[0] - s) <= ra + 1e-8 and abs(m[1] - t) <= rb + 1e-8
               for m in minima):
            continue
        slack = conf if d <= conf else 1e-9 * size
        assert any(abs(m[2] - d) <= slack and flat_between(a, b, m, (s, t, d), slack) for m in minima), \
            (where, "missed", s, t, d, minima)


def check_hits(a, b, hits, where, conf=CONF):
    """Every hit lies on both curves; no two hits are one contact (the curves
    within confusion all the way between them); every transversal crossing
    has its hit."""
    size = max(a.size(), b.size())
    for s, t, _ in hits:
        assert gap(a, b, s, t) <= conf * (1 + 1e-6) + 1e-15 * size, (where, "spurious", s, t)
    for i, h in enumerate(hits):
        for k in hits[:i]:
            x = (k[0], k[1], 0.0)
            assert not flat_between(a, b, x, (h[0], h[1], 0.0), conf), (where, "one contact twice", k, h)
    ra, rb = (a.hi - a.lo) * 1e-6, (b.hi - b.lo) * 1e-6
    for s, t, sine, _ in O.curve_crossings(a, b):
        if sine < 1e-3:
            continue
        near = [h for h in hits if abs(h[0] - s) <= ra + 4 * conf / sine and abs(h[1] - t) <= rb + 4 * conf / sine]
        assert near or any(flat_between(a, b, (h[0], h[1], 0.0), (s, t, 0.0), conf) for h in hits), \
            (where, "missed crossing", s, t, hits)


# Fixed touching shapes.

PARABOLA = [(-1, 1, 0), (0, -1, 0), (1, 1, 0)]


def test_nested_parabolas_touch_once():
    # y = x^2 and y = 1.01 x^2 touch only at the origin, at s = t = 1/2.
    a, b = bez(PARABOLA), bez([(-1, 1.01, 0), (0, -1.01, 0), (1, 1.01, 0)])
    oa, ob = O.Curve.from_kernel(a), O.Curve.from_kernel(b)
    for swap, minima in both_orders(tavrilon.curve_curve_extrema, a, b):
        assert len(minima) == 1, (swap, minima)
        s, t, d = minima[0]
        assert abs(s - 0.5) <= 1e-4 and abs(t - 0.5) <= 1e-4 and d <= CONF, (swap, minima)
        check_minima(oa, ob, minima, true_minima(oa, ob), swap)
    for swap, hits in both_orders(tavrilon.intersect_curve_curve, a, b):
        assert len(hits) == 1, (swap, hits)
        check_hits(oa, ob, hits, swap)


@pytest.mark.parametrize("tol", [None, Tolerance(parametric=0.0), Tolerance(confusion=1e-3), Tolerance(angular=1.0)],
                         ids=["default", "parametric 0", "confusion 1e-3", "angular 1"])
def test_apex_over_a_segment_is_one_minimum(tol):
    # The parabola's apex (1, 1) over the vertical segment through (1, 0.5).
    a = bez([(0, 0, 0), (1, 2, 0), (2, 0, 0)])
    seg = B(1, [P(1, 0.5, -1), P(1, 0.5, 1)], [0.0, 1.0], [2, 2], False)
    oa, ob = O.Curve.from_kernel(a), O.Curve.from_kernel(seg)
    truth = true_minima(oa, ob)
    assert len(truth) == 1
    for swap, minima in both_orders(tavrilon.curve_curve_extrema, a, seg, tol):
        assert len(minima) == 1, (swap, minima)
        s, t, d = minima[0]
        assert abs(s - 0.5) <= 1e-5 and abs(t - 0.5) <= 1e-12 and abs(d - 0.5) <= 1e-12, (swap, minima)
        check_minima(oa, ob, minima, truth, swap)


def test_coarse_confusion_keeps_only_the_crossings():
    # A parabolic arc crossing a segment twice; with a confusion of 1e-3 the
    # points near each crossing within confusion are not minima.
    a, b = bez([(0, 0, 0), (1, 2, 0), (2, 0, 0)]), bez([(0, 1, 0), (2, 0.2, 0)])
    tol = Tolerance(confusion=1e-3)
    oa, ob = O.Curve.from_kernel(a), O.Curve.from_kernel(b)
    truth = true_minima(oa, ob)
    for swap, minima in both_orders(tavrilon.curve_curve_extrema, a, b, tol):
        assert sorted(round(m[0], 9) for m in minima) == sorted(round(r[0], 9) for r in truth), (swap, minima, truth)
        check_minima(oa, ob, minima, truth, swap, 1e-3)
    for swap, hits in both_orders(tavrilon.intersect_curve_curve, a, b, tol):
        assert len(hits) == 2, (swap, hits)
        check_hits(oa, ob, hits, swap, 1e-3)


def test_tangency_next_to_a_crossing_gives_two_hits():
    # The Bezier touches the cubic at s = 0.5868 and crosses it at 0.5819;
    # the distance rises to a few 1e-6 between them.
    a = B(3, [P(*p) for p in [(0.6800192746626017, 2.0220774335189384, 0), (-2.3235110818902314, -2.2613777046669314, 0),
                              (1.6129739555331488, 1.719167876403219, 0), (2.711776454707681, -1.6441671297665856, 0),
                              (1.7273157612266479, -0.4767726592162984, 0), (-1.389702745023576, 0.5862533219791608, 0)]],
          [0, 0.4763413798171069, 0.5171252712458917, 1], [4, 1, 1, 4], False)
    b = bez([(2.181586527841917, -0.2138246383103067, 0), (2.4337209728771168, -0.6006119029016995, 0),
             (2.199898339618306, -0.998736434423202, 0)])
    oa, ob = O.Curve.from_kernel(a), O.Curve.from_kernel(b)
    for swap, hits in both_orders(tavrilon.intersect_curve_curve, a, b):
        assert len(hits) == 2, (swap, hits)
        assert sorted(round(h[0], 3) for h in hits) == [0.582, 0.587], (swap, hits)
        check_hits(oa, ob, hits, swap)
    truth = true_minima(oa, ob)
    for swap, minima in both_orders(tavrilon.curve_curve_extrema, a, b):
        near = [m for m in minima if 0.57 <= m[0] <= 0.6]
        assert len(near) == 2, (swap, minima)
        check_minima(oa, ob, minima, truth, swap)


# Random curves with a quadratic Bezier laid tangent on them.

def random_planar_curve(rng):
    degree = rng.randint(2, 5)
    spans = rng.randint(1, 3)
    inner = sorted(rng.uniform(0.1, 0.9) for _ in range(spans - 1))
    knots = [0.0] * (degree + 1) + inner + [1.0] * (degree + 1)
    n = len(knots) - degree - 1
    poles = [(rng.uniform(-3, 3), rng.uniform(-3, 3), 0.0) for _ in range(n)]
    weights = [rng.uniform(0.5, 2.0) for _ in range(n)] if rng.random() < 0.3 else None
    return O.Curve(degree, poles, knots, weights)


def laid_tangent(rng, scale):
    """A planar curve and a quadratic Bezier touching it at its middle,
    curving away by a random relative curvature (now and then nearly
    osculating), both scaled by `scale`."""
    a = random_planar_curve(rng)
    s0 = rng.uniform(0.2, 0.8)
    d = a.ders([s0], 2)
    p, d1, d2 = d[0][0], d[1][0], d[2][0]
    tangent = d1 / np.linalg.norm(d1)
    normal = np.array([-tangent[1], tangent[0], 0.0])
    kappa = float(np.cross(d1, d2)[2] / np.linalg.norm(d1) ** 3)
    rel = rng.choice([-1, 1]) * (rng.uniform(0.3, 3.0) if rng.random() < 0.8 else rng.uniform(1e-3, 1e-2))
    half = rng.uniform(0.2, 0.6)
    h = (kappa + rel) * half * half / 2
    poles = [p - half * tangent + h * normal, p - h * normal, p + half * tangent + h * normal]
    a = O.Curve(a.p, a.poles * scale, a.knots, a.w)
    b = O.Curve(2, [q * scale for q in poles], [0, 0, 0, 1, 1, 1])
    return a, b, s0


@pytest.mark.parametrize("seed", range(SEEDS))
def test_laid_tangent_contacts_give_one_result(seed):
    rng = random.Random(77000 + seed)
    scale = [1.0, 1e-2, 1e3][seed % 3]
    a, b, s0 = laid_tangent(rng, scale)
    conf = CONF * scale
    tol = Tolerance(confusion=conf)
    ka, kb = kernel_curve(a), kernel_curve(b)
    truth = true_minima(a, b)
    for swap, minima in both_orders(tavrilon.curve_curve_extrema, ka, kb, tol):
        check_minima(a, b, minima, truth, (seed, swap), conf)
        # The contact itself: one minimum near the tangent point.
        at = [m for m in minima if abs(m[0] - s0) <= 0.02 and abs(m[1] - 0.5) <= 0.05 and m[2] <= conf]
        assert len(at) >= 1, (seed, swap, "contact missed", minima)
    for swap, hits in both_orders(tavrilon.intersect_curve_curve, ka, kb, tol):
        check_hits(a, b, hits, (seed, swap), conf)
        assert [h for h in hits if abs(h[0] - s0) <= 0.02 and abs(h[1] - 0.5) <= 0.05], (seed, swap, hits)


# Long sine waves: the same every local minimum on small ones as the oracle.

def sine_curve(n, phase, z):
    return B(3, [P(i * 0.01, math.sin(0.3 * i + phase), z) for i in range(n)], [float(i) for i in range(n - 2)],
             [4] + [1] * (n - 4) + [4], False)


@pytest.mark.parametrize("n,phase", [(24, 0.1), (40, 0.1), (40, 0.7), (60, 0.03)])
def test_sine_wave_pairs_give_every_minimum(n, phase):
    a, b = sine_curve(n, 0.0, 0.0), sine_curve(n, phase, 0.5)
    oa, ob = O.Curve.from_kernel(a), O.Curve.from_kernel(b)
    truth = true_minima(oa, ob, 32)
    for swap, minima in both_orders(tavrilon.curve_curve_extrema, a, b):
        check_minima(oa, ob, minima, truth, (n, phase, swap))


# Minima the refinement must not lose or invent: the common perpendicular of
# two segments of rational polylines (uneven weights make the distance far from
# convex over the pair); the end of a wave near the centre of curvature of a
# hyperbolic arc, beside a break of the arc's image (one minimum, not one at
# the break too); the end of a parabolic arc on the slope of the valley to the
# wave's last crossing (no minimum there).

RATIONAL_POLYLINES = (
    O.Curve(1, [(-0.00395295835592725, -0.01135094255289296, -0.00750178149583761),
                (0.00250748585057297, 0.01162006987634545, 0.02628688984305097),
                (0.01576569540421148, 0.01331472003867084, -0.02688940677821553),
                (-0.02627993667180062, -0.00527218434467229, -0.01097006915895517),
                (0.00028711915497072, 0.00341014268488292, 0.02028491933053425),
                (-0.01067332034449152, -0.00039853858875054, -0.00883144062099384)],
            [0.0, 0.0, 0.42869363396838894, 0.4365245381722597, 0.7424494035860816, 0.936304958614948, 1.0, 1.0],
            [1.1655039357572663, 1.0216576369901134, 0.8118760688084439, 1.9429214109544082, 0.6068632659407804,
             1.0372712774389579]),
    O.Curve(1, [(0.00513254140796761, 0.02120385990598201, -0.01073499462762465),
                (0.00949612816216337, -0.01280347133574188, 0.00410647793987342),
                (-0.02838216388694724, -0.02984856865890395, 0.00974337610404604),
                (0.0093059358092056, 0.0090477754478741, 0.02062515086733597),
                (0.01610622505123121, 0.0187470503342254, 0.01482553442895955),
                (0.00529685641820473, -0.02328458793484812, -0.00069006301680087)],
            [0.0, 0.0, 0.25699331222702215, 0.26186668543283037, 0.28841095809374945, 0.5494880223869121, 1.0, 1.0],
            [1.3471974052592643, 1.567991108369797, 0.715802849121951, 0.5577526017204866, 1.3830959710904767,
             1.2465471874175056]),
)


def arc_and_wave(kind, seed):
    """An arc of the partner kind at scale 1e-2 and a wave across it, as the
    analytic partner corpus draws them."""
    return AC.partner_case(random.Random(31000 + seed), kind, 1e-2, lift=1.0 if seed % 2 else 0.0)


@pytest.mark.parametrize("case", ["rational polylines", "hyperbola arc", "parabola arc"])
def test_hard_minima_of_fixed_pairs(case):
    if case == "rational polylines":
        a, b = RATIONAL_POLYLINES
        ka, kb = kernel_curve(a), kernel_curve(b)
        truth = C.truth_minima(a, b, 40)
        # The one at distance 0.0198 lies inside one pair of segments.
        assert any(abs(r[0] - 0.90218382) <= 1e-6 and abs(r[1] - 0.25946268) <= 1e-6 for r in truth)
    else:
        a, b = arc_and_wave(case.replace(" ", "_"), 59 if case == "hyperbola arc" else 166)
        ka, kb = a.kernel(), kernel_curve(b)
        truth = C.truth_minima(a, b, (24, 40))
    for swap, minima in both_orders(tavrilon.curve_curve_extrema, ka, kb):
        C.check_minima(a, b, [m[:3] for m in minima], truth, (case, swap))


# Overlaps and odd tolerances: calls end, and an overlap is one result.

CURVES = """
from tavrilon import Point3D as P, Tolerance
from tavrilon.curves import BSplineCurve3D as B
c = B(3, [P(0, 0, 0), P(1, 2, 0), P(2, -1, 1), P(3, 1, 0), P(4, 0, 2)], [0.0, 0.5, 1.0], [4, 1, 4], False)
c2 = B(3, [P(0, 1, 0), P(1, -2, 0), P(2, 1, 1), P(3, -1, 0), P(4, 1, -1)], [0.0, 0.5, 1.0], [4, 1, 4], False)
"""


def run_guarded(body, seconds=120):
    """Runs `body` (with the curves above) in a child interpreter limited to
    2 GB and `seconds`; the repr of the value of `result`, or a failure."""
    code = textwrap.dedent("""
        import resource, sys
        resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))
        import tavrilon
        """) + CURVES + textwrap.dedent(body) + "\nprint(repr(result))\n"
    try:
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=seconds,
                              env=dict(os.environ))
    except subprocess.TimeoutExpired:
        return "timeout", None
    if done.returncode != 0:
        return "failed", done.stderr[-2000:]
    return "ok", done.stdout


@pytest.mark.parametrize("call", ["intersect_curve_curve", "curve_curve_extrema"])
@pytest.mark.parametrize("pair", ["c, c2", "c, c", "c, c.extract(0.2, 0.7)", "c, c.reversed()"])
@pytest.mark.parametrize("tol", ["Tolerance(confusion=float('nan'))", "Tolerance(0.0, 0.0, 0.0)",
                                 "Tolerance(confusion=-1.0)", "Tolerance(confusion=1e-15)"])
def test_odd_tolerances_end(call, pair, tol):
    status, out = run_guarded(f"result = len(tavrilon.{call}({pair}, {tol}))")
    assert status == "ok", (status, out)


@pytest.mark.parametrize("pair", [(lambda c: c), (lambda c: c.extract(0.2, 0.7)), (lambda c: c.reversed())],
                         ids=["itself", "a piece of it", "reversed"])
def test_an_overlap_is_one_result(pair):
    c = B(3, [P(0, 0, 0), P(1, 2, 0), P(2, -1, 1), P(3, 1, 0), P(4, 0, 2)], [0.0, 0.5, 1.0], [4, 1, 4], False)
    other = pair(c)
    oc, oo = O.Curve.from_kernel(c), O.Curve.from_kernel(other)
    for swap, hits in both_orders(tavrilon.intersect_curve_curve, c, other):
        assert len(hits) == 1, (swap, hits)
        assert gap(oc, oo, hits[0][0], hits[0][1]) <= CONF
    for swap, minima in both_orders(tavrilon.curve_curve_extrema, c, other):
        assert len(minima) == 1, (swap, minima)
        assert minima[0][2] <= CONF and gap(oc, oo, minima[0][0], minima[0][1]) <= CONF
