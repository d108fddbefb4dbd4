"""The numeric curve functions at any size, anywhere and at any tolerance,
judged by oracles written for the tests (`numeric_oracle`: its own NURBS
evaluator, dense sampling and Newton's method; the surfaces' own distance
formulas), never by the kernel's search:

- a seeded sweep scales every input and the confusion distance together by
  1e-6 .. 1e8, or moves the inputs to (5e5, 5e6, 100) with a confusion of
  1e-6: `intersect_curve_surface` (B-spline patches and the five analytic
  surfaces), `intersect_curve_curve`, `curve_curve_extrema`, and a B-spline's
  `project_point` and `extrema` find what the oracle finds on the unmoved
  inputs (parameters do not change when the shapes are scaled or moved), and
  report nothing it does not;
- a second sweep runs every confusion from 1e-7 to 1e-2 of the size at each
  scale, here and far out: one extremum per minimum, and one crossing per
  contact (the curves, or the curve and a patch, within confusion all the
  way between), reported where the two meet;
- odd tolerances (NaN, negative, zero, a confusion below what doubles resolve)
  end promptly, each call in a subprocess with a watchdog, and answer as a
  confusion of zero raised to the rounding floor does;
- a periodic B-spline has no point at a NaN or infinite parameter;
- spheres that touch report a point within confusion of both.

Set TAVRILON_CORPUS_SEEDS=N to run N cases of each seeded family.
"""
import itertools
import json
import math
import os
import random
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import corpus_checks as C
import numeric_oracle as O
import tavrilon
from tavrilon import Point3D as P
from tavrilon import Tolerance
from tavrilon import Vector3D as V
from tavrilon.curves import BSplineCurve3D
from tavrilon.surfaces import BSplineSurface, Cone, Cylinder, Plane, Sphere, Torus

SEEDS = int(os.environ.get("TAVRILON_CORPUS_SEEDS", "30"))
CONF = 1e-7
# (scale, offset, confusion of the moved inputs): every input coordinate x
# becomes scale·x + offset.
MOVES = [(1e-6, (0.0, 0.0, 0.0), 1e-13), (1e-3, (0.0, 0.0, 0.0), 1e-10), (1e3, (0.0, 0.0, 0.0), 1e-4),
         (1e6, (0.0, 0.0, 0.0), 1e-1), (1e8, (0.0, 0.0, 0.0), 10.0), (1.0, (5e5, 5e6, 100.0), 1e-6)]


# ---------------------------------------------------------------------------
# Shapes: plain data for the oracle, the same moved for the kernel.

def clamped_knots(rng, degree, spans):
    inner = sorted(rng.uniform(0.05, 0.95) for _ in range(spans - 1))
    inner = [x for i, x in enumerate(inner) if i == 0 or x > inner[i - 1] + 1e-3]
    return [0.0] * (degree + 1) + inner + [1.0] * (degree + 1)


def random_curve(rng, flat=False):
    degree = rng.randint(1, 4)
    knots = clamped_knots(rng, degree, rng.randint(1, 4))
    n = len(knots) - degree - 1
    poles = [(rng.uniform(-3, 3), rng.uniform(-3, 3), 0.0 if flat else rng.uniform(-3, 3)) for _ in range(n)]
    weights = [rng.uniform(0.5, 2.0) for _ in range(n)] if rng.random() < 0.4 else None
    return O.Curve(degree, poles, knots, weights)


def random_patch(rng):
    du, dv = rng.randint(1, 3), rng.randint(1, 3)
    ku = clamped_knots(rng, du, rng.randint(1, 2))
    kv = clamped_knots(rng, dv, rng.randint(1, 2))
    nu, nv = len(ku) - du - 1, len(kv) - dv - 1
    poles = [[(-3 + 6 * i / (nu - 1), -3 + 6 * j / (nv - 1), rng.uniform(-1, 1)) for j in range(nv)]
             for i in range(nu)]
    weights = [[rng.uniform(0.5, 2) for _ in range(nv)] for _ in range(nu)] if rng.random() < 0.3 else None
    return O.Surface(du, dv, poles, ku, kv, weights)


def grouped(flat):
    """Distinct knots and their multiplicities."""
    runs = [(float(k), len(list(g))) for k, g in itertools.groupby(flat)]
    return [k for k, _ in runs], [m for _, m in runs]


def moved_point(x, move):
    k, off, _ = move
    return P(k * float(x[0]) + off[0], k * float(x[1]) + off[1], k * float(x[2]) + off[2])


def kernel_curve(c, move):
    knots, mults = grouped(c.knots)
    poles = [moved_point(q, move) for q in c.poles]
    if c.w is None:
        return BSplineCurve3D(c.p, poles, knots, mults, False)
    return BSplineCurve3D.new_rational(c.p, poles, [float(w) for w in c.w], knots, mults, False)


def kernel_patch(s, move):
    ku, mu = grouped(s.u.knots)
    kv, mv = grouped(s.v.knots)
    rows = [[moved_point(q, move) for q in row] for row in s.poles]
    if s.w is None:
        return BSplineSurface(s.u.p, s.v.p, rows, ku, mu, kv, mv, False, False)
    return BSplineSurface.new_rational(s.u.p, s.v.p, rows, [[float(w) for w in r] for r in s.w], ku, mu, kv, mv,
                                       False, False)


def base_point(p, move):
    """A kernel point moved back to the oracle's coordinates."""
    k, off, _ = move
    return np.array([(p.x - off[0]) / k, (p.y - off[1]) / k, (p.z - off[2]) / k])


def slack(move):
    """The confusion of the moved inputs in the oracle's coordinates, with
    the rounding of the moved coordinates."""
    k, off, conf = move
    return conf / k * (1 + 1e-6) + 64 * 2.0 ** -52 * (max(map(abs, off)) / k + 8.0)


# ---------------------------------------------------------------------------
# Curve and surface.

def assert_curve_surface(c, gap, truth, hits, move, where):
    """Every hit within confusion of the surface (`gap` of the curve
    parameter, the surface parameters and the curve point, in the oracle's
    coordinates) and on the curve; every transversal crossing of the
    oracle's reported once."""
    allowed = slack(move)
    rt = (c.hi - c.lo) * 1e-6
    for t, (u, v), pt in hits:
        at = c.point([t])[0]
        assert gap(u, v, at) <= allowed, (where, "off the surface", t, u, v)
        assert np.linalg.norm(base_point(pt, move) - at) <= allowed, (where, "not the curve's point", t)
    for t, sine in truth:
        if sine < 1e-3:
            continue
        at = c.point([t])[0]
        found = [h for h in hits if abs(h[0] - t) <= rt + 1e-9 or
                 np.linalg.norm(base_point(h[2], move) - at) <= 4.0 * allowed / sine]
        assert len(found) == 1, (where, "missed" if not found else "repeated", t, sine, hits)


@pytest.mark.parametrize("seed", range(SEEDS))
def test_curve_patch_at_any_scale_and_place(seed):
    rng = random.Random(40000 + seed)
    c = random_curve(rng)
    s = random_patch(rng)
    truth = [(t, sine) for t, u, v, sine in O.curve_surface_crossings(c, s)]
    for move in MOVES:
        hits = tavrilon.intersect_curve_surface(kernel_curve(c, move), kernel_patch(s, move), Tolerance(move[2]))
        assert_curve_surface(c, lambda u, v, at: float(np.linalg.norm(at - s.ders([u], [v])[0][0])), truth, hits,
                             move, (seed, move))


class Analytic:
    """An analytic surface near the curves' box, as plain numbers: the
    kernel shape for a move, and its signed distance (negative inside; near
    the surface, the distance to it) in the oracle's coordinates."""

    def __init__(self, kind, rng):
        self.kind = kind
        self.centre = np.array([rng.uniform(-1, 1) for _ in range(3)])
        axis = np.array([rng.uniform(-1, 1) for _ in range(3)])
        self.axis = axis / np.linalg.norm(axis)
        self.r = rng.uniform(0.5, 2.5)
        self.big = rng.uniform(1.5, 3.0)
        self.alpha = rng.uniform(0.2, 1.0)

    def shape(self, move):
        k = move[0]
        c = moved_point(self.centre, move)
        a = V(*self.axis)
        if self.kind == "plane":
            return Plane(c, a)
        if self.kind == "sphere":
            return Sphere(c, k * self.r)
        if self.kind == "cylinder":
            return Cylinder(c, a, k * self.r)
        if self.kind == "cone":
            return Cone(c, a, self.alpha, k * self.r)
        return Torus(c, a, k * self.big, k * 0.4 * self.r)

    def signed(self, x):
        w = x - self.centre
        z = float(np.dot(w, self.axis))
        rho = float(np.linalg.norm(w - z * self.axis))
        if self.kind == "plane":
            return z
        if self.kind == "sphere":
            return float(np.linalg.norm(w)) - self.r
        if self.kind == "cylinder":
            return rho - self.r
        if self.kind == "cone":
            # Both nappes through the reference circle (radius r at z = 0):
            # the distance to the nearer generator in the axis half-plane.
            zz = z + self.r / math.tan(self.alpha)
            return rho * math.cos(self.alpha) - abs(zz) * math.sin(self.alpha)
        return math.hypot(rho - self.big, z) - 0.4 * self.r


def signed_roots(c, signed, samples=3000):
    """Curve parameters where a signed distance changes sign, bisected, with
    the sine of the crossing angle from its slope."""
    ts = np.concatenate([np.linspace(a, b, samples // len(c.breaks) + 2)[:-1]
                         for a, b in zip(c.breaks[:-1], c.breaks[1:])] + [[c.hi]])
    vals = np.array([signed(x) for x in c.point(ts)])
    out = []
    for k in np.nonzero(np.sign(vals[:-1]) * np.sign(vals[1:]) < 0)[0]:
        lo, hi = ts[k], ts[k + 1]
        for _ in range(200):
            mid = 0.5 * (lo + hi)
            if np.sign(signed(c.point([mid])[0])) == np.sign(vals[k]):
                lo = mid
            else:
                hi = mid
        t = 0.5 * (lo + hi)
        h = 1e-7 * (c.hi - c.lo)
        slope = (signed(c.point([min(t + h, c.hi)])[0]) - signed(c.point([max(t - h, c.lo)])[0])) / (2 * h)
        speed = float(np.linalg.norm(c.ders([t], 1)[1][0]))
        out.append((t, min(1.0, abs(slope) / max(speed, 1e-300))))
    return out


ANALYTIC = ["plane", "sphere", "cylinder", "cone", "torus"]


@pytest.mark.parametrize("seed", range(SEEDS))
def test_curve_analytic_surface_at_any_scale_and_place(seed):
    rng = random.Random(41000 + seed)
    c = random_curve(rng)
    surface = Analytic(ANALYTIC[seed % len(ANALYTIC)], rng)
    truth = signed_roots(c, surface.signed)
    for move in MOVES:
        hits = tavrilon.intersect_curve_surface(kernel_curve(c, move), surface.shape(move), Tolerance(move[2]))
        assert_curve_surface(c, lambda u, v, at: abs(surface.signed(at)), truth, hits, move,
                             (seed, surface.kind, move))


# ---------------------------------------------------------------------------
# Curve and curve, extrema, projection.

@pytest.mark.parametrize("seed", range(SEEDS))
def test_curve_curve_at_any_scale_and_place(seed):
    rng = random.Random(42000 + seed)
    a = random_curve(rng, flat=True)
    b = random_curve(rng, flat=True)
    truth = [(s, t, sine) for s, t, sine, _ in O.curve_crossings(a, b) if sine >= 1e-3]
    ra = (a.hi - a.lo) * 1e-6
    rb = (b.hi - b.lo) * 1e-6
    for move in MOVES:
        hits = tavrilon.intersect_curve_curve(kernel_curve(a, move), kernel_curve(b, move), Tolerance(move[2]))
        allowed = slack(move)
        for s, pt, t in hits:
            gap = np.linalg.norm(a.point([s])[0] - b.point([t])[0])
            assert gap <= allowed, ((seed, move), "spurious", s, t, gap)
            assert np.linalg.norm(base_point(pt, move) - a.point([s])[0]) <= allowed
        for s, t, sine in truth:
            found = [h for h in hits if abs(h[0] - s) <= ra + 1e-9 and abs(h[2] - t) <= rb + 1e-9]
            assert len(found) == 1, ((seed, move), "missed" if not found else "repeated", s, t, sine, hits)


# The oracle's minima cost seconds a pair: a third as many pairs.
@pytest.mark.parametrize("seed", range(max(SEEDS // 3, 1)))
def test_curve_curve_extrema_at_any_scale_and_place(seed):
    rng = random.Random(43000 + seed)
    a = random_curve(rng)
    b = random_curve(rng)
    assert_extrema_at_any_scale_and_place(a, b, seed)


def test_corner_minimum_far_from_origin():
    """A polyline's corner nearest to a cubic, moved far: the search along
    the cubic reaches the minimum although the distance's rounding there
    exceeds what the last steps lower it by."""
    a = O.Curve(1, [(2.8655642761627584, -0.3610371103442196, -1.2058145913908873),
                    (0.5989181697569363, -2.74954192273694, 0.7845832012000642),
                    (1.5919848203999374, 1.1324706668582216, -1.9931776766786942),
                    (-1.6709492149570881, 1.2755439981932968, 0.5240152110713767)],
                [0.0, 0.0, 0.6298816129230103, 0.7363480905025499, 1.0, 1.0])
    b = O.Curve(3, [(2.007210210826469, 2.768802668597533, -2.4271521357738344),
                    (2.718092412009838, -0.2204804814160699, 2.6670987120369967),
                    (1.7473873430757134, -1.689223805186019, -1.191427851754045),
                    (-2.324926735945198, 0.021334311995126143, -1.8966191623316337),
                    (-1.220491750159528, -0.6754276849396366, -2.9007483726625676),
                    (-0.9456800830133298, -2.6183029396938426, -0.15495463097768702)],
                [0.0] * 4 + [0.26086432719129077, 0.7875605895012144] + [1.0] * 4)
    assert_extrema_at_any_scale_and_place(a, b, "corner")


def assert_extrema_at_any_scale_and_place(a, b, where):
    size = max(a.size(), b.size())
    truth = [r for r in O.curve_minima(a, b) if O.is_local_minimum(a, b, r[0], r[1], 1e-5, 1e-12 * size)]
    ra = (a.hi - a.lo) * 1e-5
    rb = (b.hi - b.lo) * 1e-5
    checked = {}
    for move in MOVES:
        k = move[0]
        minima = tavrilon.curve_curve_extrema(kernel_curve(a, move), kernel_curve(b, move), Tolerance(move[2]))
        allowed = slack(move)
        for s, t, d, _ in truth:
            near = [m for m in minima if abs(m[2] / k - d) <= 1e-9 * size + allowed and
                    abs(m[0] - s) <= ra + 1e-8 and abs(m[1] - t) <= rb + 1e-8]
            assert near, ((where, move), "missed", s, t, d, minima)
        for s, t, d in minima:
            true_d = float(np.linalg.norm(a.point([s])[0] - b.point([t])[0]))
            assert abs(d / k - true_d) <= allowed + 1e-9 * size, ((where, move), "distance", s, t, d)
            key = (round(s, 9), round(t, 9))
            if key not in checked:
                checked[key] = O.is_local_minimum(a, b, s, t, 1e-5, 1e-9 * size + allowed)
            assert checked[key], ((where, move), "not a minimum", s, t)


# Far from the origin the foot of a minimum whose distance is flat to within
# rounding lands anywhere on that stretch, and a coarse confusion makes valleys
# flat within it: still one result per minimum, each at its lowest point.
# Seeds 23 and 249 find one minimum twice at a curve's end; 1909 and 2298 have
# a minimum at a corner or end of one curve whose foot on the other lies on a
# straight rational piece ending in a corner.
@pytest.mark.parametrize("seed", sorted(set(range(max(SEEDS // 3, 1))) | {23, 249, 1909, 2298}))
def test_curve_curve_extrema_far_away_once_per_minimum(seed):
    rng = random.Random(44000 + seed)
    a = random_curve(rng)
    b = random_curve(rng)
    k = 10 ** rng.uniform(-5, 6)
    move = (k, (5e5 * k, 5e6 * k, 100.0 * k), (1e-7 if rng.random() < 0.7 else 1e-3) * k)
    found = tavrilon.curve_curve_extrema(kernel_curve(a, move), kernel_curve(b, move), Tolerance(move[2]))
    minima = [(s, t, d / k) for s, t, d in found]
    C.check_minima(a, b, minima, C.truth_minima(a, b), (seed, move), slack=slack(move), conf=move[2] / k)


# Every confusion from fine to coarse, at every scale, here and far out. A
# coarse confusion must not take an end minimum for the slope of a deeper one
# (5171 lost one from 1e-2 of the size); far out the direction of a short
# span's tangent is known only to rounding, which may exceed a fine confusion
# (3791 lost an end minimum at 1e-7, moved far at scales 1e-6 and 1e-3).
@pytest.mark.parametrize("seed", sorted(set(range(max(SEEDS // 3, 1))) | {3791, 5171}))
def test_curve_curve_extrema_at_any_confusion(seed):
    rng = random.Random(77000 + seed)
    a = random_curve(rng)
    b = random_curve(rng)
    truth = C.truth_minima(a, b)
    for k in (1e-6, 1e-3, 1.0, 1e8):
        for off in ((0.0, 0.0, 0.0), (5e5 * k, 5e6 * k, 100.0 * k)):
            for rel in (1e-7, 1e-3, 1e-2):
                move = (k, off, rel * k)
                found = tavrilon.curve_curve_extrema(kernel_curve(a, move), kernel_curve(b, move), Tolerance(move[2]))
                minima = [(s, t, d / k) for s, t, d in found]
                C.check_minima(a, b, minima, truth, (seed, move), slack=slack(move), conf=rel)


def patch_gaps(s, points, per_span=12, steps=30):
    """The distance from each point to the patch: the nearest of a grid of
    samples, then Gauss-Newton on the foot, clamped to the domain."""
    points = np.asarray(points, dtype=float)
    gu, gv = s.grid(per_span)
    grid = s.ders(gu, gv)[0]
    near = np.argmin(np.linalg.norm(grid[None, :, :] - points[:, None, :], axis=2), axis=1)
    u, v = gu[near], gv[near]
    best = np.linalg.norm(grid[near] - points, axis=1)
    for _ in range(steps):
        q, su, sv = s.ders(u, v)
        r = q - points
        best = np.minimum(best, np.linalg.norm(r, axis=1))
        a, b, c = (np.einsum("ij,ij->i", su, su), np.einsum("ij,ij->i", su, sv), np.einsum("ij,ij->i", sv, sv))
        gu_, gv_ = np.einsum("ij,ij->i", su, r), np.einsum("ij,ij->i", sv, r)
        det = a * c - b * b
        ok = det > 1e-300
        du = np.where(ok, -(c * gu_ - b * gv_) / np.where(ok, det, 1.0), 0.0)
        dv = np.where(ok, -(a * gv_ - b * gu_) / np.where(ok, det, 1.0), 0.0)
        u = np.clip(u + du, s.u.lo, s.u.hi)
        v = np.clip(v + dv, s.v.lo, s.v.hi)
    return np.minimum(best, np.linalg.norm(s.ders(u, v)[0] - points, axis=1))


def assert_patch_contacts(c, s, hits, truth, conf, slack, where):
    """At any confusion: every hit (t, u, v) within confusion of the surface;
    every transversal crossing in the contact of a hit (the curve within
    confusion of the surface all the way between), no two hits in one
    contact, and a hit whose contact holds a crossing lies on the surface
    (one result per contact, at its best point)."""
    size = c.size()
    allowed = conf * (1 + 1e-6) + slack + 1e-12 * size
    for t, u, v in hits:
        g = float(np.linalg.norm(c.point([t])[0] - s.ders([u], [v])[0][0]))
        assert g <= allowed, (where, "off the surface", t, g)

    def one(t1, t2):
        return float(np.max(patch_gaps(s, c.point(np.linspace(t1, t2, 65))))) <= allowed

    for i in range(len(hits) - 1):
        assert not one(hits[i][0], hits[i + 1][0]), (where, "one contact twice", hits[i], hits[i + 1])
    for t, sine in truth:
        if sine < C.TRANSVERSAL:
            continue
        mine = [h for h in hits if one(h[0], t)]
        assert mine, (where, "missed", t, sine, hits)
        for h in mine:
            g = float(np.linalg.norm(c.point([h[0]])[0] - s.ders([h[1]], [h[2]])[0][0]))
            assert g <= 1e-6 * conf + slack + 1e-12 * size, (where, "not at its best point", h, g, t)


def assert_curve_contacts(a, b, hits, truth, conf, slack, where):
    """The same for two curves, hits (s, t): a contact holds the pairs the
    curves stay within confusion of each other between, each curve near the
    other (a curve through both legs of the other's narrow wedge meets it
    twice)."""
    size = C.size_of(a, b)
    allowed = conf * (1 + 1e-6) + slack + 1e-12 * size
    C.check_in_range(a, [h[0] for h in hits], (where, "first"))
    C.check_in_range(b, [h[1] for h in hits], (where, "second"))
    for s, t in hits:
        assert C.gap(a, b, s, t) <= allowed, (where, "spurious", s, t)

    def one(x, y):
        return C.one_contact(a, b, x, y, allowed) and C.one_contact(b, a, x[::-1], y[::-1], allowed)

    for i, x in enumerate(hits):
        for y in hits[i + 1:]:
            assert not one(x, y), (where, "one contact twice", x, y)
    for r in truth:
        if r[2] < C.TRANSVERSAL or r[3] > allowed:
            continue
        mine = [h for h in hits if one(h, r[:2])]
        assert mine, (where, "missed", r[:3], hits)
        for h in mine:
            assert C.gap(a, b, *h) <= 1e-6 * conf + slack + 1e-12 * size, (where, "not at its best point", h, r[:3])


# Crossings at every confusion from fine to coarse, at every scale, here and
# far out: a coarse confusion makes a crossing a contact run, which gives one
# result at the crossing (the curve and patch of 477, 17 and 32 gave two or
# a point of the run off the crossing, 167 one at the curve's end), and two
# crossings in a narrow wedge of the other curve stay two (729, 838).
@pytest.mark.parametrize("seed", sorted(set(range(max(SEEDS // 3, 1))) | {17, 32, 167, 477, 729, 838}))
def test_crossings_at_any_confusion(seed):
    rng = random.Random(88000 + seed)
    a = random_curve(rng, flat=True)
    b = random_curve(rng, flat=True)
    c = random_curve(rng)
    s = random_patch(rng)
    truth = O.curve_crossings(a, b)
    surface_truth = [(t, sine) for t, u, v, sine in O.curve_surface_crossings(c, s)]
    for k in (1e-6, 1.0, 1e8):
        for off in ((0.0, 0.0, 0.0), (5e5 * k, 5e6 * k, 100.0 * k)):
            rounding = 64 * 2.0 ** -52 * (max(map(abs, off)) / k + 8.0)
            for rel in (1e-7, 1e-3, 1e-2):
                move = (k, off, rel * k)
                where = (seed, move)
                hits = tavrilon.intersect_curve_curve(kernel_curve(a, move), kernel_curve(b, move), Tolerance(move[2]))
                assert_curve_contacts(a, b, [(h[0], h[2]) for h in hits], truth, rel, rounding, where)
                found = tavrilon.intersect_curve_surface(kernel_curve(c, move), kernel_patch(s, move), Tolerance(move[2]))
                assert_patch_contacts(c, s, [(h[0], h[1][0], h[1][1]) for h in found], surface_truth, rel, rounding,
                                      where)


def nearest_on(c, q, per_span=400):
    """The oracle's distance from q to the curve: dense samples, then golden
    sections around the best."""
    ts = c.samples(per_span)
    d = np.linalg.norm(c.point(ts) - q, axis=1)
    i = int(np.argmin(d))
    a, b = ts[max(i - 1, 0)], ts[min(i + 1, len(ts) - 1)]

    def f(t):
        return float(np.linalg.norm(c.point([t])[0] - q))

    return min(O.golden_section(f, a, b), float(d[i]))


@pytest.mark.parametrize("seed", range(SEEDS))
def test_projection_at_any_scale_and_place(seed):
    rng = random.Random(44000 + seed)
    c = random_curve(rng)
    for j in range(6):
        t = rng.uniform(c.lo, c.hi)
        # On the curve, just off it, and far from it.
        reach = [0.0, 1e-3, 1e-3, 1.0, 1.0, 5.0][j]
        q = c.point([t])[0] + reach * np.array([rng.uniform(-1, 1) for _ in range(3)])
        want = nearest_on(c, q)
        for move in MOVES:
            kc = kernel_curve(c, move)
            tol = Tolerance(move[2])
            allowed = slack(move)
            got_t, _ = kc.project_point(moved_point(q, move), tol)
            got = float(np.linalg.norm(c.point([got_t])[0] - q))
            assert got <= want + allowed + 1e-9, ((seed, move), "missed the nearest point", j, got, want)
            ex = kc.extrema(moved_point(q, move), tol)
            assert min(float(np.linalg.norm(c.point([e[0]])[0] - q)) for e in ex) <= want + allowed + 1e-9


def test_projection_onto_a_small_span_far_from_the_origin():
    # A fit through points near 0 and near 1e6: the spans by 1e6 are 0.01
    # long, and each holds stationary points of the distance.
    pts = [P(i * 0.01, 0, 0) for i in range(50)] + [P(1e6 + i * 0.01, 0, 0) for i in range(50)]
    c = BSplineCurve3D.approximate_within(pts, 3, 1e-3)
    oc = O.Curve.from_kernel(c)
    for q in (pts[62], pts[75], P(1e6 + 0.3, 0.02, -0.01)):
        x = np.array([q.x, q.y, q.z])
        want = nearest_on(oc, x, per_span=200)
        t, d = c.project_point(q)
        assert d <= want + 1e-7, (q, d, want)
        assert float(np.linalg.norm(oc.point([t])[0] - x)) <= want + 1e-7
        best = min(e[1] for e in c.extrema(q))
        assert best <= want + 1e-7, (q, best, want)


# ---------------------------------------------------------------------------
# Odd tolerances, each call watched: a hang fails instead of blocking.

SHAPES = """
from tavrilon import Point3D as P, Vector3D as V, Tolerance
from tavrilon.curves import BSplineCurve3D
from tavrilon.surfaces import BSplineSurface, Sphere
import tavrilon
c = BSplineCurve3D(3, [P(0,0,0), P(1,2,0), P(2,-1,1), P(3,1,0), P(4,0,2)], [0.0,0.5,1.0], [4,1,4], False)
c2 = BSplineCurve3D(3, [P(0,1,0), P(1,-2,0), P(2,1,1), P(3,-1,0), P(4,1,-1)], [0.0,0.5,1.0], [4,1,4], False)
s = BSplineSurface(3, 3, [[P(i, j, ((i*7 + j*3) % 5)*0.3) for j in range(5)] for i in range(5)],
                   [0.0,0.5,1.0], [4,1,4], [0.0,0.5,1.0], [4,1,4], False, False)
sphere = Sphere(P(2, 0, 0.5), 1.5)
"""


def watched(calls, timeout=60):
    """Runs `calls` (an expression per name, over SHAPES) in a fresh
    interpreter and returns their results as JSON; fails on a hang."""
    lines = [SHAPES, "import json, math", "out = {}"]
    for name, expr in calls.items():
        lines.append(f"out[{name!r}] = {expr}")
    lines.append("print(json.dumps(out, default=lambda x: [x.x, x.y, x.z]))")
    run = subprocess.run([sys.executable, "-c", "\n".join(lines)], capture_output=True, text=True,
                         timeout=timeout, env=os.environ.copy())
    assert run.returncode == 0, run.stderr
    return json.loads(run.stdout.replace("NaN", "null"))


ODD = {"nan": "Tolerance(confusion=float('nan'))", "negative": "Tolerance(-1.0, -1.0, -1.0)",
       "zero": "Tolerance(0.0, 0.0, 0.0)", "tiny": "Tolerance(1e-300)",
       "nan_all": "Tolerance(float('nan'), float('nan'), float('nan'))"}


def test_odd_tolerances_end_and_read_as_zero():
    calls = {}
    for name, tol in ODD.items():
        calls[f"cs {name}"] = f"tavrilon.intersect_curve_surface(c, s, {tol})"
        calls[f"csph {name}"] = f"tavrilon.intersect_curve_surface(c, sphere, {tol})"
        calls[f"cc {name}"] = f"tavrilon.intersect_curve_curve(c, c2, {tol})"
        calls[f"ex {name}"] = f"tavrilon.curve_curve_extrema(c, c2, {tol})"
    calls["cs default"] = "tavrilon.intersect_curve_surface(c, s)"
    calls["csph default"] = "tavrilon.intersect_curve_surface(c, sphere)"
    calls["cc default"] = "tavrilon.intersect_curve_curve(c, c2)"
    got = watched(calls)
    oc = O.Curve(3, [(0, 0, 0), (1, 2, 0), (2, -1, 1), (3, 1, 0), (4, 0, 2)], [0, 0, 0, 0, .5, 1, 1, 1, 1])
    oc2 = O.Curve(3, [(0, 1, 0), (1, -2, 0), (2, 1, 1), (3, -1, 0), (4, 1, -1)], [0, 0, 0, 0, .5, 1, 1, 1, 1])
    os_ = O.Surface(3, 3, [[(i, j, ((i * 7 + j * 3) % 5) * 0.3) for j in range(5)] for i in range(5)],
                    [0, 0, 0, 0, .5, 1, 1, 1, 1], [0, 0, 0, 0, .5, 1, 1, 1, 1])
    # NaN, negative, zero and below-resolution confusions all read as the
    # rounding floor (4 ulps of the coordinates, about 4e-15 here): the same
    # crossings as the default finds, each met to the floor.
    floor = 4 * 2.0 ** -52 * 4.0 * 8
    truth_s = [r[0] for r in O.curve_surface_crossings(oc, os_) if r[3] > 1e-3]
    truth_c = [(r[0], r[1]) for r in O.curve_crossings(oc, oc2) if r[2] > 1e-3]
    assert truth_s and truth_c
    for name in ODD:
        hits = got[f"cs {name}"]
        assert sorted(round(h[0], 6) for h in hits) == sorted(round(t, 6) for t in truth_s), (name, hits)
        for t, (u, v), _ in hits:
            assert np.linalg.norm(oc.point([t])[0] - os_.ders([u], [v])[0][0]) <= floor, (name, t)
        sph = got[f"csph {name}"]
        assert len(sph) == len(got["csph default"]) == 2, (name, sph)
        for t, _, _ in sph:
            assert abs(math.dist(tuple(oc.point([t])[0]), (2, 0, 0.5)) - 1.5) <= floor, (name, t)
        cc = got[f"cc {name}"]
        assert len(cc) == len(truth_c) == len(got["cc default"]), (name, cc)
        for (s, _, t), (ts, tt) in zip(cc, truth_c):
            assert abs(s - ts) <= 1e-9 and abs(t - tt) <= 1e-9, (name, s, t)
        # Extrema at the floor: the crossing is a minimum at distance 0.
        ex = got[f"ex {name}"]
        assert any(d <= floor for _, _, d in ex), (name, ex)


def test_odd_parametric_and_angular_read_as_zero():
    calls = {}
    for name, tol in {"nan": "Tolerance(1e-7, float('nan'), float('nan'))",
                      "negative": "Tolerance(1e-7, -1.0, -1.0)", "zero": "Tolerance(1e-7, 0.0, 0.0)"}.items():
        calls[f"cs {name}"] = f"tavrilon.intersect_curve_surface(c, s, {tol})"
        calls[f"cc {name}"] = f"tavrilon.intersect_curve_curve(c, c2, {tol})"
    got = watched(calls)
    for kind in ("cs", "cc"):
        assert got[f"{kind} nan"] == got[f"{kind} negative"] == got[f"{kind} zero"]
    # The curve starts on the patch's corner and crosses it once more; it
    # crosses the other curve once.
    assert [round(h[0], 9) for h in got["cs zero"]] == [0.0, 0.826584489]
    assert len(got["cc zero"]) == 1


def test_huge_and_tiny_coordinates_end_with_the_crossing():
    # A segment from a corner of a bilinear patch, at coordinates of 1e200 and
    # of 1e-100, with the default tolerance (raised to the rounding floor for
    # the huge pair, and covering the whole tiny pair); and through a sphere.
    calls = {}
    for k in ("1e200", "1e150", "1e-100"):
        calls[k] = (f"tavrilon.intersect_curve_surface(BSplineCurve3D(1, [P(0,0,0), P(4*{k},0,2*{k})], [0.0,1.0], "
                    f"[2,2], False), BSplineSurface(1, 1, [[P(0,0,0), P(0,4*{k},0.3*{k})], "
                    f"[P(4*{k},0,0.6*{k}), P(4*{k},4*{k},0)]], [0.0,1.0], [2,2], [0.0,1.0], [2,2], False, False))")
        calls[f"sphere {k}"] = (f"tavrilon.intersect_curve_surface(BSplineCurve3D(1, [P(0,0,0), P(4*{k},0,2*{k})], "
                                f"[0.0,1.0], [2,2], False), Sphere(P(2*{k}, 0, {k}), 1.5*{k}), Tolerance(1e-7*{k}))")
    got = watched(calls)
    for k in ("1e200", "1e150"):
        assert len(got[k]) == 1 and got[k][0][0] == pytest.approx(0.0, abs=1e-12), got[k]
        assert got[k][0][1] == pytest.approx([0.0, 0.0], abs=1e-12)
    # Everything of the tiny pair lies within the default confusion: one hit.
    assert len(got["1e-100"]) == 1
    # A segment through a sphere at its centre: 0.5 ± 1.5 / |(4, 0, 2)|.
    half = 1.5 / math.hypot(4, 2)
    for k in ("1e200", "1e150", "1e-100"):
        ts = [h[0] for h in got[f"sphere {k}"]]
        assert ts == pytest.approx([0.5 - half, 0.5 + half], abs=1e-12), (k, ts)


# ---------------------------------------------------------------------------
# Periodic B-splines at NaN and infinite parameters.

def coords(p):
    return (p.x, p.y, p.z)


def test_periodic_bspline_has_no_point_at_nan_or_infinity():
    c = BSplineCurve3D(2, [P(1, 0, 0), P(-0.5, 0.87, 0), P(-0.5, -0.87, 0)], [0.0, 1.0, 2.0, 3.0], [1, 1, 1, 1], True)
    s = Sphere(P(0, 0, 0), 1.0).to_bspline()
    assert s.is_u_periodic()
    for u in (math.nan, math.inf, -math.inf):
        assert all(math.isnan(x) for x in coords(c.eval_point(u)))
        assert all(math.isnan(x) for x in c.eval_derivative(u, 1).components())
        assert all(math.isnan(x) for x in c.eval_derivative(u, 2).components())
        assert all(math.isnan(x) for x in coords(c.eval_points([0.5, u])[1]))
        assert all(math.isnan(x) for x in coords(s.eval_point(u, 0.0)))
        assert all(math.isnan(x) for x in s.eval_derivative(u, 0.3, 1, 0).components())
    # Finite parameters wrap: a parameter a period on is the same point.
    assert c.eval_point(3.5) == c.eval_point(0.5)
    assert coords(c.eval_point(0.5)) == pytest.approx((-0.3125, 0.54375, 0.0), abs=1e-15)


# ---------------------------------------------------------------------------
# Touching spheres.

def sphere_gap(p, centre, radius):
    return abs(math.dist((p.x, p.y, p.z), centre) - radius)


@pytest.mark.parametrize("seed", range(SEEDS))
def test_touching_spheres_report_a_point_on_both(seed):
    rng = random.Random(45000 + seed)
    k = 10.0 ** rng.uniform(-3, 6)
    conf = 1e-7 * k
    off = [rng.uniform(-1, 1) * 1e4 * k for _ in range(3)]
    u = np.array([rng.uniform(-1, 1) for _ in range(3)])
    u /= np.linalg.norm(u)
    r1, r2 = k * rng.uniform(0.2, 2.0), k * rng.uniform(0.2, 2.0)
    inside = seed % 2 == 1
    for f in (-0.99, -0.5, 0.0, 0.5, 0.99):
        gap = (abs(r1 - r2) if inside else r1 + r2) + f * conf
        c1 = tuple(off)
        c2 = tuple(o + gap * x for o, x in zip(off, u))
        kind, point = Sphere(P(*c1), r1).intersect(Sphere(P(*c2), r2), Tolerance(conf))
        assert kind == "tangent_point", (seed, f, kind)
        allowed = conf + 1e-15 * (max(map(abs, off)) + r1 + r2)
        assert sphere_gap(point, c1, r1) <= allowed and sphere_gap(point, c2, r2) <= allowed, (seed, f)


def test_nested_spheres_just_apart_touch_within_confusion():
    kind, point = Sphere(P(0, 0, 0), 1.0).intersect(Sphere(P(0.6 - 9.9e-8, 0, 0), 1.6))
    assert kind == "tangent_point"
    assert sphere_gap(point, (0, 0, 0), 1.0) <= 1e-7
    assert sphere_gap(point, (0.6 - 9.9e-8, 0, 0), 1.6) <= 1e-7
