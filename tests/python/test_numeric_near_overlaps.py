"""Curves that lie within the confusion distance of each other without being
the same curve: circles moved by less than the confusion, a circle and an
ellipse a little narrower, a B-spline and a copy with its poles nudged, and
the same shapes moved a few confusion distances apart, so that only stretches
of them lie that close. Each stretch within confusion is one contact run:
`intersect_curve_curve` reports it once, and so does `curve_curve_extrema`,
inside the stretch. Checked in both argument orders, at confusions from 1e-7
to 1e-2 of the size, at scales 2^-20, 1 and 2^26 with the confusion alike, and
moved far from the origin; and a circle touching a wider one from inside,
within confusion along a stretch about the touch.

The oracle is written for the test: the distance from dense samples of the
first curve to the second (the nearest of dense samples of the second, then
Newton's method on its foot), each curve evaluated by its own formula
(numpy), and the stretches where it stays within confusion."""
import math

import numpy as np
import pytest

import tavrilon
from numeric_oracle import Curve
from tavrilon import Point3D, Tolerance, Vector3D
from tavrilon.curves import BSplineCurve3D, Circle3D, Ellipse3D

Z = Vector3D(0, 0, 1)
X = Vector3D(1, 0, 0)
SAMPLES = 3000
# (scale, offset of every coordinate)
PLACEMENTS = [(1.0, 0.0), (2.0**-20, 0.0), (2.0**26, 0.0), (1.0, 1e6), (2.0**26, 1e6)]
CONFUSIONS = [1e-7, 1e-4, 1e-2]


class Conic:
    """An ellipse (x, y) = c + (a cos u, b sin u) in the z = c plane, closed."""

    lo = 0.0
    hi = 2 * math.pi

    def __init__(self, centre, a, b):
        self.c = np.asarray(centre, dtype=float)
        self.a = a
        self.b = b

    def ders(self, u, n=2):
        u = np.atleast_1d(np.asarray(u, dtype=float))
        out = np.zeros((n + 1, len(u), 3))
        for k in range(n + 1):
            cs = [np.cos, lambda x: -np.sin(x), lambda x: -np.cos(x)][k](u)
            sn = [np.sin, np.cos, lambda x: -np.sin(x)][k](u)
            out[k, :, 0] = self.a * cs
            out[k, :, 1] = self.b * sn
        out[0] += self.c
        return out

    def param_of(self, p, u):
        """The parameter of the point p of the kernel's curve (whose own
        parameter, u, may start elsewhere)."""
        return math.atan2((p[1] - self.c[1]) / self.b, (p[0] - self.c[0]) / self.a) % (2 * math.pi)

    def kernel(self):
        centre = Point3D(*self.c)
        if self.a == self.b:
            return Circle3D(centre, Z, self.a)
        return Ellipse3D(centre, Z, X, self.a, self.b)


class Spline:
    """A clamped cubic through the oracle's own evaluator."""

    def __init__(self, poles):
        n = len(poles)
        inner = [i / (n - 3) for i in range(1, n - 3)]
        self.knots = [0.0] * 4 + inner + [1.0] * 4
        self.curve = Curve(3, poles, self.knots)
        self.poles = np.asarray(poles, dtype=float)
        self.lo = 0.0
        self.hi = 1.0

    def ders(self, u, n=2):
        return self.curve.ders(u, n)

    def param_of(self, p, u):
        return u

    def kernel(self):
        inner = sorted(set(self.knots))
        mults = [self.knots.count(k) for k in inner]
        return BSplineCurve3D(3, [Point3D(*p) for p in self.poles], inner, mults, False)


def wave_poles(k, off, nudge):
    """A planar cubic waving across the x axis; pole i moved by nudge[i]."""
    return [
        (k * (i - 5.5) + off, k * (1.5 * math.sin(1.1 * i) + nudge[i]) + off, off)
        for i in range(12)
    ]


# A nudge of at most one unit per pole, the same every run.
NUDGE = [math.sin(3.7 * i + 0.4) for i in range(12)]


# name -> (scale, offset, confusion of unit size) -> (first, second, closed, stretches within confusion)
def shapes(k, off, c):
    o = (off, off, off)
    moved = (off + k * 0.5 * c, off, off)
    apart = (off + k * 4 * c, off, off)
    return {
        # Everywhere within half the confusion.
        "moved circle": (Conic(o, k, k), Conic(moved, k, k), True, 1),
        "narrower ellipse": (Conic(o, k, k), Conic(o, k, k * (1 - 0.5 * c)), True, 1),
        "nudged spline": (
            Spline(wave_poles(k, off, [0.0] * 12)),
            Spline(wave_poles(k, off, [0.4 * c * n for n in NUDGE])),
            False,
            1,
        ),
        # Within confusion about the two crossings only.
        "circle moved apart": (Conic(o, k, k), Conic(apart, k, k), True, 2),
        "ellipse narrower apart": (Conic(o, k, k), Conic(o, k, k * (1 - 4 * c)), True, 2),
        # Touching a wider circle from inside: within confusion along a
        # stretch about the touch, longer the coarser the confusion.
        "circle touching inside": (Conic(o, k, k), Conic((off - 0.05 * k, off, off), 1.05 * k, 1.05 * k), True, 1),
    }


def distance_profile(a, b):
    """Parameters along a and the distance from each to the curve b."""
    s = np.linspace(a.lo, a.hi, SAMPLES)
    pa = a.ders(s, 0)[0]
    tb = np.linspace(b.lo, b.hi, SAMPLES)
    pb = b.ders(tb, 0)[0]
    nearest = np.empty(SAMPLES, dtype=int)
    for i in range(0, SAMPLES, 500):
        d2 = ((pa[i : i + 500, None, :] - pb[None, :, :]) ** 2).sum(axis=2)
        nearest[i : i + 500] = d2.argmin(axis=1)
    t = tb[nearest]
    for _ in range(30):
        d = b.ders(t, 2)
        r = d[0] - pa
        g = (d[1] * r).sum(axis=1)
        h = (d[1] * d[1]).sum(axis=1) + (d[2] * r).sum(axis=1)
        step = np.where(h > 0, g / np.where(h > 0, h, 1.0), 0.0)
        t = np.clip(t - step, b.lo, b.hi)
    return s, np.linalg.norm(b.ders(t, 0)[0] - pa, axis=1)


def stretches(s, d, limit, closed):
    """The parameter ranges of a along which the distance stays within limit."""
    inside = d <= limit
    runs = []
    start = None
    for i, flag in enumerate(inside):
        if flag and start is None:
            start = i
        if not flag and start is not None:
            runs.append([s[start], s[i - 1]])
            start = None
    if start is not None:
        runs.append([s[start], s[-1]])
    if closed and len(runs) > 1 and inside[0] and inside[-1]:
        last = runs.pop()
        runs[0] = [last[0] - (s[-1] - s[0]), runs[0][1]]
    return runs


def in_stretch(u, runs, closed, slack):
    for lo, hi in runs:
        for shift in (0.0, 2 * math.pi, -2 * math.pi) if closed else (0.0,):
            if lo - slack <= u + shift <= hi + slack:
                return True
    return False


def point(curve, u):
    p = curve.eval_point(u)
    return np.array([p.x, p.y, p.z])


# Known faults, by case: the reason for a non-strict xfail mark (none known).
def known_fault(name, off, c):
    return None


def case(name, k, off, c):
    reason = known_fault(name, off, c)
    marks = [pytest.mark.xfail(strict=False, reason=reason)] if reason else []
    return pytest.param(name, k, off, c, marks=marks)


CASES = [case(name, k, off, c) for name in sorted(shapes(1.0, 0.0, 1e-7)) for k, off in PLACEMENTS for c in CONFUSIONS]


@pytest.mark.parametrize("name,k,off,c", CASES)
def test_each_stretch_within_confusion_is_one_run(name, k, off, c):
    if off != 0.0 and k * c < 1e-12 * off:
        pytest.skip("doubles do not resolve this confusion that far out")
    a, b, closed, count = shapes(k, off, c)[name]
    conf = k * c
    s, d = distance_profile(a, b)
    runs = stretches(s, d, conf, closed)
    assert len(runs) == count, (name, runs)
    slack = 4 * (s[1] - s[0])
    ka, kb = a.kernel(), b.kernel()
    tol = Tolerance(confusion=conf)
    for first, second, swapped in ((ka, kb, False), (kb, ka, True)):
        hits = tavrilon.intersect_curve_curve(first, second, tol)
        assert len(hits) == count, (name, swapped, hits)
        minima = tavrilon.curve_curve_extrema(first, second, tol)
        assert len(minima) == count, (name, swapped, minima)
        for u, v, dist in minima:
            assert dist <= conf
            assert abs(np.linalg.norm(point(first, u) - point(second, v)) - dist) <= 1e-9 * conf + 1e-15 * (8 * k + abs(off))
            ua = v if swapped else u
            assert in_stretch(a.param_of(point(ka, ua), ua), runs, closed, slack), (name, swapped, u, v, runs)
        for u, p, v in hits:
            assert np.linalg.norm(point(first, u) - point(second, v)) <= conf
            ua = v if swapped else u
            assert in_stretch(a.param_of(point(ka, ua), ua), runs, closed, slack), (name, swapped, u, v, runs)


# The circles at more scales far from the origin, where doubles leave the
# valley between the crossings of circles moved apart so shallow that
# thousands of its points come out as minima: a level stretch halfway
# between the crossings drains into both and makes neither the other's.
MORE_PLACEMENTS = [(2.0**-10, 0.0), (2.0**8, 1e6), (2.0**16, 1e6), (2.0**20, 1e6)]


@pytest.mark.parametrize("c", CONFUSIONS + [1e-5])
@pytest.mark.parametrize("k,off", MORE_PLACEMENTS)
@pytest.mark.parametrize("name", ["moved circle", "circle moved apart"])
def test_circles_each_stretch_is_one_run_at_more_scales(name, k, off, c):
    test_each_stretch_within_confusion_is_one_run(name, k, off, c)


# Far from the origin (1e6 and 1e8) at scales 1 and 2^16: the near overlaps
# above beside shapes that cross at an angle, where each contact is a single
# crossing too narrow for the samples and is found by Newton's method on the
# distance between the curves from the samples' local minima.
FAR_PLACEMENTS = [(1.0, 1e6), (2.0**16, 1e6), (1.0, 1e8), (2.0**16, 1e8)]
FAR_CONFUSIONS = [1e-7, 1e-5, 1e-4, 1e-2]
# A wave crossing a copy of itself tilted about its middle.
TILT = [0.25 * (i - 5.5) for i in range(12)]


def far_shapes(k, off, c):
    o = (off, off, off)
    crossing = dict(shapes(k, off, c))
    del crossing["circle touching inside"]
    crossing.update(
        {
            "circles crossing": (Conic(o, k, k), Conic((off + 0.5 * k, off, off), k, k), True, 2),
            "ellipse crossing circle": (Conic(o, k, k), Conic(o, 1.5 * k, 0.5 * k), True, 4),
            "spline crossing tilted copy": (
                Spline(wave_poles(k, off, [0.0] * 12)),
                Spline(wave_poles(k, off, TILT)),
                False,
                1,
            ),
        }
    )
    return crossing


def newton_minimum(a, b, s, t, iterations=40):
    """Newton's method on half the squared distance between the curves from
    (s, t), each step halved until the distance falls."""

    def dist(x, y):
        return np.linalg.norm(a.ders(x, 0)[0][0] - b.ders(y, 0)[0][0])

    for _ in range(iterations):
        da, db = a.ders(s, 2)[:, 0], b.ders(t, 2)[:, 0]
        r = da[0] - db[0]
        g = np.array([da[1] @ r, -(db[1] @ r)])
        h = np.array([[da[1] @ da[1] + da[2] @ r, -(da[1] @ db[1])], [-(da[1] @ db[1]), db[1] @ db[1] - db[2] @ r]])
        try:
            step = np.linalg.solve(h, -g)
        except np.linalg.LinAlgError:
            break
        now = np.linalg.norm(r)
        lam = 1.0
        while lam > 1e-6:
            ns, nt = np.clip(s + lam * step[0], a.lo, a.hi), np.clip(t + lam * step[1], b.lo, b.hi)
            if dist(ns, nt) <= now:
                s, t = ns, nt
                break
            lam *= 0.5
        else:
            break
    return s, t, dist(s, t)


def contacts_of(a, b, conf, closed):
    """The stretches of a within confusion of b: runs of the dense profile,
    and crossings between samples that Newton's method finds from the
    profile's local minima."""
    s, d = distance_profile(a, b)
    runs = stretches(s, d, conf, closed)
    tb = np.linspace(b.lo, b.hi, SAMPLES)
    pb = b.ders(tb, 0)[0]
    n = len(s)
    for i in range(n):
        lo, hi = (i - 1) % n if closed else max(i - 1, 0), (i + 1) % n if closed else min(i + 1, n - 1)
        if not (d[i] <= d[lo] and d[i] <= d[hi]) or in_stretch(s[i], runs, closed, 0.0):
            continue
        t0 = tb[np.linalg.norm(pb - a.ders(s[i], 0)[0][0], axis=1).argmin()]
        u, _, gap = newton_minimum(a, b, s[i], t0)
        if gap <= conf and not in_stretch(u, runs, closed, 4 * (s[1] - s[0])):
            runs.append([u, u])
    return s, runs


def is_ring_minimum(a, b, s, t, k, off):
    """Whether no point of small rings around (s, t), kept in the domains, is
    nearer than the distance there less what doubles resolve of it."""
    d0 = np.linalg.norm(a.ders(s, 0)[0][0] - b.ders(t, 0)[0][0])
    slack = 1e-9 * k + 256 * np.spacing(abs(off) + 8 * k)
    ang = np.linspace(0, 2 * math.pi, 24, endpoint=False)
    for r in (1e-3, 1e-5):
        ss = np.clip(s + r * (a.hi - a.lo) * np.cos(ang), a.lo, a.hi)
        tt = np.clip(t + r * (b.hi - b.lo) * np.sin(ang), b.lo, b.hi)
        if np.min(np.linalg.norm(a.ders(ss, 0)[0] - b.ders(tt, 0)[0], axis=1)) < d0 - slack:
            return False
    return True


@pytest.mark.parametrize("c", FAR_CONFUSIONS)
@pytest.mark.parametrize("k,off", FAR_PLACEMENTS)
@pytest.mark.parametrize("name", sorted(far_shapes(1.0, 0.0, 1e-7)))
def test_far_near_overlaps_and_crossings_give_one_answer_per_contact(name, k, off, c):
    if k * c < 1e-12 * off:
        pytest.skip("doubles do not resolve this confusion that far out")
    a, b, closed, count = far_shapes(k, off, c)[name]
    conf = k * c
    s, runs = contacts_of(a, b, conf, closed)
    assert len(runs) == count, (name, runs)
    ka = a.kernel()
    orders = ((ka, b.kernel(), False), (b.kernel(), ka, True))

    def runs_holding(u, v, swapped):
        """The oracle's runs that hold the answer's point on a."""
        ua = v if swapped else u
        at = a.param_of(point(ka, ua), ua)
        return [j for j, run in enumerate(runs) if in_stretch(at, [run], closed, 4 * (s[1] - s[0]))]

    for first, second, swapped in orders:
        hits = tavrilon.intersect_curve_curve(first, second, Tolerance(confusion=conf))
        minima = tavrilon.curve_curve_extrema(first, second, Tolerance(confusion=conf))
        assert len(hits) == count, (name, swapped, hits)
        for u, p, v in hits:
            assert np.linalg.norm(point(first, u) - point(second, v)) <= conf
            assert runs_holding(u, v, swapped), (name, swapped, u, v, runs)
        # Minima beyond confusion (against the ends of an open curve) must
        # be minima all the same.
        near = [m for m in minima if m[2] <= conf]
        for u, v, dist in minima:
            if dist > conf:
                pa, pb = (b, a) if swapped else (a, b)
                assert is_ring_minimum(pa, pb, pa.param_of(point(first, u), u), pb.param_of(point(second, v), v), k, off)
        assert len(near) == count, (name, swapped, minima)
        found = set()
        for u, v, dist in near:
            assert abs(np.linalg.norm(point(first, u) - point(second, v)) - dist) <= 1e-9 * conf + 1e-15 * (8 * k + abs(off))
            held = runs_holding(u, v, swapped)
            assert held, (name, swapped, u, v, runs)
            found.update(held)
        assert len(found) == count, (name, swapped, minima, runs)
