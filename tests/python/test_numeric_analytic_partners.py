"""The numeric module functions with analytic curves (lines, circles,
ellipses, parabolas, hyperbolas and trimmed pieces of them) as either
argument, judged by an oracle written for the tests: the closed forms of the
analytic curves (below), `numeric_oracle`'s NURBS evaluator for the B-splines,
dense sampling and Newton's method; none of the kernel's seeding.

`intersect_curve_curve`, `curve_curve_extrema` and `intersect_curve_surface`
must miss no transversal crossing and no isolated local minimum, whatever the
partner, report parameters of the curve's own (angles for circles and
ellipses), list every hit of a long curve, and answer alike when everything is
scaled or moved far away. CI runs a few seeds of each kind; set
TAVRILON_ANALYTIC_SEEDS=N to run N of each.
"""
import math
import os
import random

import numpy as np
import pytest

import corpus_checks as C
import numeric_oracle as O
import tavrilon
from tavrilon import Frame3D, Tolerance
from tavrilon import Point3D as P
from tavrilon import Vector3D as V
from tavrilon.curves import BSplineCurve3D as B
from tavrilon.curves import Circle3D, Ellipse3D, Hyperbola3D, Line3D, Parabola3D, TrimmedCurve3D
from tavrilon.surfaces import BSplineSurface, Cone, Cylinder, Plane, Sphere, Torus

CONF = 1e-7
SEEDS = int(os.environ.get("TAVRILON_ANALYTIC_SEEDS", "6"))
TWO_PI = 2 * math.pi


def vec(v):
    """A point or a vector as an array."""
    return np.array(v.components() if isinstance(v, V) else (v.x, v.y, v.z), dtype=float)


class Analytic:
    """An analytic curve over [lo, hi] from its closed form: o + X·x(t) + Y·y(t)
    in a frame, with the kernel's parametrisation (arc length for a line,
    angle for a circle or an ellipse, t with x = t²/4f, y = t for a parabola,
    hyperbolic angle for a hyperbola). Sampled in `spans` equal spans."""

    def __init__(self, kind, frame, a, b, lo, hi, spans=16, periodic=False):
        self.kind, self.a, self.b = kind, float(a), float(b)
        self.o = vec(frame.origin())
        self.X = vec(frame.x_direction())
        self.Y = vec(frame.y_direction())
        self.lo, self.hi = float(lo), float(hi)
        self.periodic = periodic
        self.breaks = np.linspace(self.lo, self.hi, spans + 1)

    def ders(self, u, n=2, near=None):
        u = np.clip(np.atleast_1d(np.asarray(u, dtype=float)), self.lo, self.hi)
        a, b = self.a, self.b
        z = np.zeros_like(u)
        if self.kind == "line":
            comps = [(u, z), (np.ones_like(u), z), (z, z)]
        elif self.kind == "ellipse":
            c, s = np.cos(u), np.sin(u)
            comps = [(a * c, b * s), (-a * s, b * c), (-a * c, -b * s)]
        elif self.kind == "parabola":
            comps = [(u * u / (4 * a), u), (u / (2 * a), np.ones_like(u)), (np.full_like(u, 1 / (2 * a)), z)]
        else:
            c, s = np.cosh(u), np.sinh(u)
            comps = [(a * c, b * s), (a * s, b * c), (a * c, b * s)]
        out = np.zeros((n + 1, len(u), 3))
        for k in range(n + 1):
            x, y = comps[k]
            out[k] = x[:, None] * self.X + y[:, None] * self.Y + (self.o if k == 0 else 0.0)
        return out

    def point(self, u):
        return self.ders(u, 0)[0]

    # Sampling and size as for the oracle's B-splines (from breaks, lo, hi
    # and point).
    samples = O.Curve.samples
    size = O.Curve.size

    def corners(self):
        return []

    def clamp(self, u):
        return np.clip(u, self.lo, self.hi)

    @property
    def period(self):
        return self.hi - self.lo if self.periodic else None

    def pdiff(self, a, b):
        """a - b, the shorter way round a whole closed curve."""
        d = a - b
        if self.periodic:
            p = self.hi - self.lo
            d = (d + p / 2) % p - p / 2
        return d

    def kernel(self, frame, whole):
        """The kernel's curve: the whole curve, or trimmed to [lo, hi]."""
        if self.kind == "line":
            c = Line3D(frame.origin(), frame.x_direction())
        elif self.kind == "ellipse":
            c = Circle3D.from_frame(frame, self.a) if self.a == self.b else Ellipse3D.from_frame(frame, self.a, self.b)
        elif self.kind == "parabola":
            c = Parabola3D.from_frame(frame, self.a)
        else:
            c = Hyperbola3D.from_frame(frame, self.a, self.b)
        return c if whole else TrimmedCurve3D(c, self.lo, self.hi)


# ---------------------------------------------------------------------------
# Shapes


def distinct(flat):
    """The distinct knots of a flat knot vector and their multiplicities."""
    knots, mults = np.unique(np.asarray(flat, dtype=float), return_counts=True)
    return [float(k) for k in knots], [int(m) for m in mults]


def kernel_spline(c):
    """The kernel's B-spline of an oracle curve."""
    knots, mults = distinct(c.knots)
    pts = [P(*map(float, q)) for q in c.poles]
    weights = None if c.w is None else [float(w) for w in c.w]
    return B(c.p, pts, knots, mults, False) if weights is None else B.new_rational(c.p, pts, weights, knots, mults,
                                                                                    False)


def random_sizes(rng, base, scale, major, minor):
    """(a, b) of a random analytic curve of the kind: a radius twice for a
    circle, the focal distance first for a parabola, else a from `major` and
    b a fraction of it from `minor`, times scale."""
    a = rng.uniform(*major) * scale
    b = a if base in ("circle", "line") else rng.uniform(*minor) * a
    if base == "parabola":
        a = rng.uniform(0.2, 1.0) * scale
    return a, b


def natural_range(base, scale, reach, angle):
    """A parameter range of the kind: a closed curve's period, ±reach·scale
    for a line or a parabola, ±angle for a hyperbola."""
    return {"line": (-reach * scale, reach * scale), "circle": (0.0, TWO_PI), "ellipse": (0.0, TWO_PI),
            "parabola": (-reach * scale, reach * scale), "hyperbola": (-angle, angle)}[base]


def random_spline(rng, flat, scale=1.0, shift=(0.0, 0.0, 0.0)):
    """A B-spline of degree 1 to 4 over 1 to 6 spans, sometimes rational, with
    a C0 corner or a span 0.001 wide now and then."""
    degree = rng.randint(1, 4)
    spans = rng.randint(1, 6)
    inner = sorted(rng.uniform(0.05, 0.95) for _ in range(spans - 1))
    if inner and rng.random() < 0.2:
        inner = sorted(set(inner + [inner[0] + 0.001]))
    corner = rng.random() < 0.2
    flat_knots = [0.0] * (degree + 1)
    for i, k in enumerate(inner):
        flat_knots.extend([k] * (degree if corner and i == len(inner) // 2 else 1))
    flat_knots.extend([1.0] * (degree + 1))
    n = len(flat_knots) - degree - 1
    poles = [(shift[0] + rng.uniform(-3, 3) * scale, shift[1] + rng.uniform(-3, 3) * scale,
              shift[2] + (0.0 if flat else rng.uniform(-1, 1) * scale)) for _ in range(n)]
    weights = [rng.uniform(0.5, 2.0) for _ in range(n)] if rng.random() < 0.4 else None
    return O.Curve(degree, poles, flat_knots, weights)


KINDS = ["line", "circle", "ellipse", "parabola", "hyperbola",
         "trimmed circle", "trimmed ellipse", "trimmed parabola", "trimmed hyperbola", "trimmed line"]


def frame_in_plane(rng, scale, shift, flat):
    ang = rng.uniform(0, TWO_PI)
    normal = V(0, 0, 1) if flat else V(rng.uniform(-0.3, 0.3), rng.uniform(-0.3, 0.3), 1)
    centre = P(shift[0] + rng.uniform(-2, 2) * scale, shift[1] + rng.uniform(-2, 2) * scale, shift[2])
    return Frame3D(centre, normal, V(math.cos(ang), math.sin(ang), 0))


def box_range(kind, frame, a, b, pts, pad):
    """Parameters of the analytic curve holding every point of the box of
    `pts` (grown by pad) that lies on it: from the frame coordinates of the
    box's corners."""
    lo_c, hi_c = pts.min(axis=0) - pad, pts.max(axis=0) + pad
    corners = np.array([[x, y, z] for x in (lo_c[0], hi_c[0]) for y in (lo_c[1], hi_c[1]) for z in (lo_c[2], hi_c[2])])
    o, X, Y = vec(frame.origin()), vec(frame.x_direction()), vec(frame.y_direction())
    xs = (corners - o) @ X
    ys = (corners - o) @ Y
    if kind == "line":
        return float(xs.min()), float(xs.max())
    if kind == "parabola":
        return float(ys.min()), float(ys.max())
    return float(np.arcsinh(ys.min() / b)), float(np.arcsinh(ys.max() / b))


def analytic_partner(rng, kind, spline, scale=1.0, shift=(0.0, 0.0, 0.0), flat=True, spans=None):
    """An analytic curve of the kind near the spline, its oracle and whether
    it is whole. An unbounded one's oracle covers every parameter where it
    meets the box of the spline's poles."""
    frame = frame_in_plane(rng, scale, shift, flat)
    whole = not kind.startswith("trimmed")
    base = kind.split()[-1]
    a = rng.uniform(0.5, 3.0) * scale
    b = a if base == "circle" else rng.uniform(0.3, 2.0) * scale
    if base == "ellipse":
        a, b = max(a, b), min(a, b)
    if base == "parabola":
        a = rng.uniform(0.1, 1.0) * scale
    kind_ = {"circle": "ellipse"}.get(base, base)
    if base in ("circle", "ellipse"):
        if whole:
            lo, hi, periodic = 0.0, TWO_PI, True
        else:
            lo = rng.uniform(3.5, 6.0)
            lo, hi, periodic = lo, lo + rng.uniform(1.0, 5.0), False
    elif whole:
        pts = np.asarray(spline.poles)
        lo, hi = box_range(kind_, frame, a, b, pts, 0.05 * scale)
        lo, hi = lo - 0.01 * (hi - lo) - 1e-3, hi + 0.01 * (hi - lo) + 1e-3
        periodic = False
    else:
        lo = rng.uniform(-2.0, 0.0) * (scale if base != "hyperbola" else 1.0)
        hi = lo + rng.uniform(1.0, 4.0) * (scale if base != "hyperbola" else 1.0)
        periodic = False
    spans = spans or (24 if base in ("circle", "ellipse") else 32)
    oracle = Analytic(kind_, frame, a, b, lo, hi, spans=spans, periodic=periodic)
    return oracle, oracle.kernel(frame, whole), whole


# ---------------------------------------------------------------------------
# Checks


def periodic_gap(x, y, curve):
    if getattr(curve, "periodic", False):
        return abs(math.remainder(x - y, TWO_PI))
    return abs(x - y)


def crossings(a, b):
    """The oracle's crossings, with samples per span dense but the segment
    pairs kept below a million for long curves."""
    per_span = int(max(6, min(48, math.sqrt(6e5 / ((len(a.breaks) - 1) * (len(b.breaks) - 1))))))
    return O.curve_crossings(a, b, per_span=per_span)


def assert_crossings(a, b, hits, where, truth=None, conf=CONF):
    """Every hit on both curves; every transversal crossing of the oracle hit
    once (a hit within a crossing's parameters, parameters the curves' own)."""
    truth = crossings(a, b) if truth is None else truth
    size = max(a.size(), b.size())
    for s, _, t in hits:
        gap = float(np.linalg.norm(a.point([s])[0] - b.point([t])[0]))
        assert gap <= conf * (1 + 1e-6) + 1e-14 * size, (where, "spurious", s, t, gap)
    ra = (a.hi - a.lo) * 1e-6
    rb = (b.hi - b.lo) * 1e-6
    for s, t, sine, _ in truth:
        if sine < 1e-3:
            continue
        found = [h for h in hits if periodic_gap(h[0], s, a) <= ra + 1e-9 and periodic_gap(h[2], t, b) <= rb + 1e-9]
        assert len(found) == 1, (where, "missed" if not found else "repeated", s, t, sine, hits)


def assert_minima(a, b, minima, where, ends_a=True, ends_b=True):
    """Every isolated local minimum of the oracle found (an oracle minimum on
    the end of a stretch that is no end of the curve left out), and every
    reported minimum a local minimum under a small ring."""
    size = max(a.size(), b.size())
    truth = [r for r in O.curve_minima(a, b) if O.is_local_minimum(a, b, r[0], r[1], 1e-5, 1e-12 * size)]
    ra = (a.hi - a.lo) * 1e-5
    rb = (b.hi - b.lo) * 1e-5

    def on_cut(x, c, ends):
        return not ends and (x <= c.lo or x >= c.hi)

    for s, t, d, _ in truth:
        if on_cut(s, a, ends_a) or on_cut(t, b, ends_b):
            continue
        near = [m for m in minima if abs(m[2] - d) <= 1e-9 * size + 1e-12 and
                periodic_gap(m[0], s, a) <= ra + 1e-8 and periodic_gap(m[1], t, b) <= rb + 1e-8]
        assert near, (where, "missed", s, t, d, minima)
    for s, t, d in minima:
        assert a.lo - 1e-9 <= s <= a.hi + 1e-9 and b.lo - 1e-9 <= t <= b.hi + 1e-9, (where, "outside", s, t)
        gap = float(np.linalg.norm(a.point([s])[0] - b.point([t])[0]))
        assert abs(gap - d) <= 1e-12 * size + 1e-15, (where, "distance", s, t, d, gap)
        assert O.is_local_minimum(a, b, s, t, 1e-5, 1e-9 * size), (where, "not a minimum", s, t, d)


def crossing_case(seed):
    rng = random.Random(7000 + seed)
    kind = KINDS[seed % len(KINDS)]
    scale = [1.0, 1e-2, 1e3][(seed // len(KINDS)) % 3]
    spline = random_spline(rng, flat=True, scale=scale)
    oracle, curve, _ = analytic_partner(rng, kind, spline, scale)
    return spline, oracle, curve, kind


@pytest.mark.parametrize("seed", range(SEEDS * len(KINDS)))
def test_crossings_with_analytic_partners(seed):
    spline, oracle, curve, kind = crossing_case(seed)
    ks = kernel_spline(spline)
    truth = crossings(spline, oracle)
    assert_crossings(spline, oracle, tavrilon.intersect_curve_curve(ks, curve), (seed, kind), truth)
    swapped = [(t, pt, s) for s, pt, t in tavrilon.intersect_curve_curve(curve, ks)]
    assert_crossings(spline, oracle, swapped, (seed, kind, "swapped"), truth)


# A whole line in the plane of a planar spline, so that the spline's offsets
# from it are collinear: a quartic span whose offsets turn back along that
# line holds a local minimum and, 5e-4 of the range from its end, a crossing.
def test_a_line_in_the_plane_of_a_turning_span():
    test_crossings_with_analytic_partners(3260)


EXTREMA_KINDS = ["line", "circle", "ellipse", "parabola", "hyperbola", "trimmed circle", "trimmed ellipse",
                 "trimmed parabola", "trimmed hyperbola"]


def feet_range(oracle, spline):
    """The parameters of the feet on a whole parabola or hyperbola of dense
    samples of the spline: the real roots of the foot equation, a cubic in s
    for a parabola, a quartic in z = e^s for a hyperbola (numpy's roots)."""
    q = spline.point(spline.samples(24)) - oracle.o
    qx, qy = q @ oracle.X, q @ oracle.Y
    a, b = oracle.a, oracle.b
    roots = []
    for x, y in zip(qx, qy):
        if oracle.kind == "parabola":
            # s³ + (8a² − 4a·x)·s − 8a²·y = 0, a the focal distance.
            r = np.roots([1.0, 0.0, 8 * a * a - 4 * a * x, -8 * a * a * y])
            roots.extend(float(v.real) for v in r if abs(v.imag) <= 1e-9 * (1 + abs(v)))
        else:
            # (a² + b²)(z⁴ − 1) − 2a·x·(z³ − z) − 2b·y·(z³ + z) = 0.
            c = a * a + b * b
            r = np.roots([c, -2 * a * x - 2 * b * y, 0.0, 2 * a * x - 2 * b * y, -c])
            roots.extend(math.log(v.real) for v in r if abs(v.imag) <= 1e-9 * (1 + abs(v)) and v.real > 0)
    lo, hi = min(roots), max(roots)
    pad = 0.05 * (hi - lo) + 0.05
    return lo - pad, hi + pad


def extrema_case(seed, base):
    """A spline and an analytic partner of kind seed mod the kinds, at a
    scale of 1, 1e-2 or 1e3: (spline, oracle, kernel curve, whether whole,
    kind, scale). A whole line's oracle covers the projection of the spline's
    box, where every foot lies, a whole parabola's or hyperbola's the feet of
    the spline's points; a whole closed curve's seam is no end."""
    rng = random.Random(base + seed)
    kind = EXTREMA_KINDS[seed % len(EXTREMA_KINDS)]
    scale = [1.0, 1e-2, 1e3][(seed // len(EXTREMA_KINDS)) % 3]
    spline = random_spline(rng, flat=False, scale=scale)
    oracle, curve, whole = analytic_partner(rng, kind, spline, scale, flat=False)
    if kind in ("parabola", "hyperbola"):
        lo, hi = feet_range(oracle, spline)
        oracle.lo, oracle.hi = lo, hi
        oracle.breaks = np.linspace(lo, hi, 97)
    return spline, oracle, curve, whole, kind, scale


@pytest.mark.parametrize("seed", range(SEEDS * len(EXTREMA_KINDS)))
def test_extrema_with_analytic_partners(seed):
    spline, oracle, curve, whole, kind, _ = extrema_case(seed, 9000)
    ks = kernel_spline(spline)
    ends = not whole
    assert_minima(spline, oracle, tavrilon.curve_curve_extrema(ks, curve), (seed, kind), ends_b=ends)
    swapped = [(t, s, d) for s, t, d in tavrilon.curve_curve_extrema(curve, ks)]
    assert_minima(spline, oracle, swapped, (seed, kind, "swapped"), ends_b=ends)


# Every confusion from fine to coarse, each curve first: with the whole
# confusion as the first-order test's slack, an end of the spline whose
# distance to a line falls slowly into the domain passed for a minimum (522,
# 864, 1575 at 1e-3 and 1e-2 of the size), and a minimum held at a corner of
# the spline, within 256 confusions, was taken for the slope of a deeper one
# (2127, the parabola first). A whole curve's seam or cut end is no end.
@pytest.mark.parametrize("seed", sorted(set(range(SEEDS * len(EXTREMA_KINDS) // 3)) | {522, 864, 1575, 2127}))
def test_extrema_with_analytic_partners_at_any_confusion(seed):
    spline, oracle, curve, whole, kind, scale = extrema_case(seed, 19000)
    ks = kernel_spline(spline)
    truth = C.truth_minima(spline, oracle)
    if whole:
        truth = [r for r in truth if oracle.lo < r[1] < oracle.hi]
    size = C.size_of(spline, oracle)
    for rel in (1e-7, 1e-3, 1e-2):
        conf = rel * size
        first = list(tavrilon.curve_curve_extrema(ks, curve, Tolerance(conf)))
        second = [(t, s, d) for s, t, d in tavrilon.curve_curve_extrema(curve, ks, Tolerance(conf))]
        for minima, order in ((first, "spline first"), (second, "spline second")):
            if whole and not oracle.periodic:
                minima = [m for m in minima if oracle.lo <= m[1] <= oracle.hi]
            C.check_minima(spline, oracle, minima, truth, (seed, kind, scale, rel, order), conf=conf)


# Seeds whose case is hard beyond the CI seed count:
# 2451: a whole parabola at scale 1e3 against a spline whose minimum with it
#   lies in a narrow basin beside a knot, inside a piece pair that holds one
#   stationary point; Newton from the pair's seed and its quarters' centres
#   runs off to a side of the pair.
# 2962, 3536, 5018: a minimum with a circle, a hyperbola or a circle's arc
#   just inside a span that ends at a C0 corner; Newton's steps over the leaf
#   box run to the corner, where the derivatives of the span beyond point out.
# 5312: a minimum with an ellipse beside a narrow span, where the Hessian at
#   the leaf box's seed on its side is indefinite and Newton's steps stall.
# 5322: a minimum with a whole parabola beside a C0 corner inside a far pair's
#   box, whose valley sampled on the corner takes the slope of the span beyond.
# 1101: a minimum with a whole parabola inside a narrow span, the spline
#   second, inside a far pair's box.
@pytest.mark.parametrize("seed", [1101, 2451, 2962, 3536, 5018, 5312, 5322])
def test_extrema_with_analytic_partners_fixed_cases(seed):
    test_extrema_with_analytic_partners(seed)


def wavy_along(oracle, waves, amp, rng, samples_per_wave=8):
    """A cubic interpolating the analytic curve pushed off along its normal in
    the plane by amp·sin(2π·waves·f(u)), f a slightly chirped fraction of the
    range: 2·waves crossings or so, about 1 / (2·waves) of the range apart and
    unevenly, none missable by a grid of fixed size once waves is large."""
    lo, hi = oracle.lo, oracle.hi
    n = max(16, samples_per_wave * waves)
    us = np.linspace(lo, hi, n + 1)
    d = oracle.ders(us, 1)
    tangent = d[1] / np.linalg.norm(d[1], axis=1)[:, None]
    normal = np.cross(np.cross(oracle.X, oracle.Y), tangent)
    phase = rng.uniform(0.1, 0.9)
    f = (us - lo) / (hi - lo)
    f = f + rng.uniform(0.05, 0.15) * f * (1 - f)
    off = amp * np.sin(TWO_PI * waves * (f + phase / waves))
    pts = d[0] + off[:, None] * normal
    k = B.interpolate([P(*map(float, q)) for q in pts], 3)
    return O.Curve.from_kernel(k), k


WAVE_KINDS = ["line", "circle", "ellipse", "parabola", "hyperbola", "trimmed circle", "trimmed hyperbola"]


@pytest.mark.parametrize("seed", range(SEEDS * len(WAVE_KINDS)))
def test_wavy_splines_along_analytic_curves(seed):
    """Many close crossings of a spline waving about an analytic curve, the
    curve in either argument, the confusion scaled with the shapes; extrema
    find every crossing as a minimum."""
    rng = random.Random(11000 + seed)
    kind = WAVE_KINDS[seed % len(WAVE_KINDS)]
    scale = [1.0, 1e-3, 1e4][(seed // len(WAVE_KINDS)) % 3]
    frame = frame_in_plane(rng, scale, (0.0, 0.0, 0.0), True)
    base = kind.split()[-1]
    a, b = random_sizes(rng, base, scale, (0.5, 3.0), (0.3, 0.9))
    lo, hi = natural_range(base, scale, 3.0, 2.0)
    if kind == "trimmed circle":
        lo = rng.uniform(4.0, 6.0)
        hi = lo + rng.uniform(2.0, 4.0)
    oracle = Analytic({"circle": "ellipse"}.get(base, base), frame, a, b, lo, hi, spans=64,
                      periodic=base in ("circle", "ellipse") and kind == base)
    waves = rng.randint(6, 30)
    spline, ks = wavy_along(oracle, waves, 0.05 * scale, rng)
    whole = not kind.startswith("trimmed")
    curve = oracle.kernel(frame, whole)
    if whole and base in ("line", "parabola", "hyperbola"):
        # The whole curve's oracle: its stretch over the spline's box.
        r_lo, r_hi = box_range(oracle.kind, frame, a, b, np.asarray(spline.poles), 0.1 * scale)
        oracle = Analytic(oracle.kind, frame, a, b, r_lo, r_hi, spans=64)
    conf = CONF * scale
    tol = Tolerance(confusion=conf)
    hits = tavrilon.intersect_curve_curve(ks, curve, tol)
    assert len(hits) >= 2 * waves - 2, (seed, kind, waves, len(hits))
    truth = crossings(spline, oracle)
    assert_crossings(spline, oracle, hits, (seed, kind), truth, conf)
    swapped = [(t, pt, s) for s, pt, t in tavrilon.intersect_curve_curve(curve, ks, tol)]
    assert_crossings(spline, oracle, swapped, (seed, kind, "swapped"), truth, conf)
    # Each crossing is a minimum of the distance too (at the crossing within
    # the precision of the two-parameter refinement, 10·confusion).
    minima = tavrilon.curve_curve_extrema(curve, ks, tol)
    for s, _, t in hits:
        assert any(m[2] <= 10 * conf and periodic_gap(m[0], t, oracle) <= 1e-6 * (1 + abs(t)) and abs(m[1] - s) <= 1e-6
                   for m in minima), (seed, kind, "no minimum at", s, t)


def zigzag(n):
    return B(1, [P(i, i % 2, 0) for i in range(n)], [float(i) for i in range(n)], [2] + [1] * (n - 2) + [2], False)


@pytest.mark.parametrize("n", [10, 100000])
def test_zigzag_across_a_whole_line(n):
    line = Line3D(P(0, 0.5, 0), V(1, 0, 0))
    z = zigzag(n)
    hits = tavrilon.intersect_curve_curve(z, line)
    assert len(hits) == n - 1
    # Crossing k at the middle of span k, on both curves.
    assert all(abs(s - (k + 0.5)) <= 1e-12 and abs(t - (k + 0.5)) <= 1e-12 for k, (s, _, t) in enumerate(hits))
    if n <= 10:
        assert [(t, s) for s, _, t in hits] == [(s, t) for s, _, t in tavrilon.intersect_curve_curve(line, z)]
        assert len([m for m in tavrilon.curve_curve_extrema(line, z) if m[2] == 0.0]) == n - 1


def wavy_circle_spline():
    ts = [TWO_PI * i / 200 for i in range(201)]
    return B.interpolate([P((1 + 0.1 * math.cos(12 * t)) * math.cos(t), (1 + 0.1 * math.cos(12 * t)) * math.sin(t), 0)
                          for t in ts], 3)


@pytest.mark.parametrize("partner", ["circle", "ellipse", "trimmed circle across the seam", "bspline"])
def test_wavy_loop_meets_a_circle_24_times(partner):
    """The loop r = 1 + 0.1·cos 12θ crosses the unit circle where cos 12θ = 0:
    at θ = (2k + 1)·π/24, 24 times, found from either argument and as
    zero-distance minima, with the circle's own angles."""
    s = wavy_circle_spline()
    circle = Circle3D(P(0, 0, 0), V(0, 0, 1), 1.0)
    expected = [(2 * k + 1) * math.pi / 24 for k in range(24)]
    curve = {"circle": circle,
             "ellipse": Ellipse3D(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0, 1.0),
             "trimmed circle across the seam": TrimmedCurve3D(circle, 3.0, 3.0 + TWO_PI),
             "bspline": circle.to_bspline()}[partner]
    for hits in (tavrilon.intersect_curve_curve(s, curve),
                 [(t, p, x) for x, p, t in tavrilon.intersect_curve_curve(curve, s)]):
        assert len(hits) == 24, (partner, len(hits))
        for _, p, t in hits:
            assert abs(math.hypot(p.x, p.y) - 1.0) <= 1e-6
        if partner != "bspline":
            # Angles of the circle: the hit's polar angle, within the curve's bounds.
            lo, hi = curve.bounds()
            for _, p, t in hits:
                assert lo <= t <= hi
                assert abs(math.remainder(t - math.atan2(p.y, p.x), TWO_PI)) <= 1e-9
            got = sorted(x % TWO_PI for _, _, x in hits)
            assert max(abs(x - y) for x, y in zip(got, expected)) <= 2e-3
    zero = [m for m in tavrilon.curve_curve_extrema(s, curve) if m[2] <= CONF]
    assert len(zero) == 24


@pytest.mark.parametrize("scale", [1.0, 1e-3])
def test_a_wavy_loop_ends_at_its_crest_once_each(scale):
    """The loop's two ends lie on one crest, 0.1 from the circle: a minimum
    at each end, never both at the base, though the way from one end round
    the loop to the other meets that distance again at every crest and
    trough (evenly spaced probes along it can see nothing else)."""
    unit = wavy_circle_spline()
    loop = B(3, [P(scale * q.x, scale * q.y, scale * q.z) for q in unit.poles()], unit.knots(),
             unit.multiplicities(), False)
    circle = Circle3D(P(0, 0, 0), V(0, 0, 1), scale)
    far = sorted(m for m in tavrilon.curve_curve_extrema(loop, circle, Tolerance(confusion=CONF * scale))
                 if m[2] > 0.05 * scale)
    assert [(s, round(t, 9), round(d / scale, 9)) for s, t, d in far] == [(0.0, 0.0, 0.1), (1.0, 0.0, 0.1)]


# ---------------------------------------------------------------------------
# Curves against surfaces


class Implicit:
    """An analytic surface's implicit polynomial F in its frame (x, y, z):
    a plane z, a sphere x² + y² + z² − r², a cylinder x² + y² − r², a cone
    x² + y² − (r + z·tan α)², a torus (x² + y² + z² + R² − r²)² − 4R²(x² + y²);
    and the distance of a point to the surface, by its closed form."""

    def __init__(self, kind, frame, r=0.0, big=0.0, angle=0.0):
        self.kind, self.r, self.big, self.tan = kind, r, big, math.tan(angle)
        self.angle = angle
        self.o = vec(frame.origin())
        self.axes = np.array([vec(frame.x_direction()), vec(frame.y_direction()), vec(frame.z_direction())])

    def local(self, p):
        return (np.atleast_2d(p) - self.o) @ self.axes.T

    def value(self, x, y, z):
        """F of local coordinates (numbers, arrays or numpy polynomials)."""
        if self.kind == "plane":
            return z
        if self.kind == "sphere":
            return x * x + y * y + z * z - self.r ** 2
        if self.kind == "cylinder":
            return x * x + y * y - self.r ** 2
        if self.kind == "cone":
            q = self.r + z * self.tan
            return x * x + y * y - q * q
        s = x * x + y * y + z * z + (self.big ** 2 - self.r ** 2)
        return s * s - 4 * self.big ** 2 * (x * x + y * y)

    def distance(self, p):
        x, y, z = self.local(p).T
        rho = np.hypot(x, y)
        if self.kind == "plane":
            return np.abs(z)
        if self.kind == "sphere":
            return np.abs(np.sqrt(rho * rho + z * z) - self.r)
        if self.kind == "cylinder":
            return np.abs(rho - self.r)
        if self.kind == "cone":
            # Distance in the half-plane of the axis to the two generator lines.
            c, s = math.cos(self.angle), math.sin(self.angle)
            return np.minimum(np.abs((rho - self.r) * c - z * s), np.abs((-rho - self.r) * c - z * s))
        return np.abs(np.hypot(rho - self.big, z) - self.r)

    def kernel(self, frame):
        return {"plane": lambda: Plane.from_frame(frame), "sphere": lambda: Sphere.from_frame(frame, self.r),
                "cylinder": lambda: Cylinder.from_frame(frame, self.r),
                "cone": lambda: Cone.from_frame(frame, self.angle, self.r),
                "torus": lambda: Torus.from_frame(frame, self.big, self.r)}[self.kind]()


def composed_roots(curve, surf):
    """The parameters where an unbounded analytic curve meets an implicit
    surface where F changes sign: the real roots of odd multiplicity of F(C)
    as a polynomial (in t for a line or a parabola, in z = e^t, times z^4,
    for a hyperbola), composed with numpy's polynomials."""
    from numpy.polynomial import Polynomial as Poly
    o = surf.local(curve.o)[0]
    X = curve.X @ surf.axes.T
    Y = curve.Y @ surf.axes.T
    a, b = curve.a, curve.b
    if curve.kind == "line":
        coords = [Poly([o[k], X[k]]) for k in range(3)]
        f = surf.value(*coords)
    elif curve.kind == "parabola":
        coords = [Poly([o[k], Y[k], X[k] / (4 * a)]) for k in range(3)]
        f = surf.value(*coords)
    else:
        # z·C = z·o + a·(z² + 1)/2·X + b·(z² − 1)/2·Y, homogeneous with w = z.
        coords = [Poly([0.5 * a * X[k] - 0.5 * b * Y[k], o[k], 0.5 * a * X[k] + 0.5 * b * Y[k]]) for k in range(3)]
        w = Poly([0, 1])
        if surf.kind == "plane":
            f = coords[2]
        elif surf.kind == "torus":
            x, y, z = coords
            s = x * x + y * y + z * z + (surf.big ** 2 - surf.r ** 2) * w * w
            f = s * s - 4 * surf.big ** 2 * (x * x + y * y) * w * w
        elif surf.kind == "cone":
            x, y, z = coords
            q = surf.r * w + z * surf.tan
            f = x * x + y * y - q * q
        else:
            x, y, z = coords
            f = x * x + y * y + (z * z if surf.kind == "sphere" else 0) - surf.r ** 2 * w * w
    roots = f.roots()
    real = sorted(float(r.real) for r in roots if abs(r.imag) <= 1e-7 * (1 + abs(r)))
    if curve.kind == "hyperbola":
        real = [math.log(r) for r in real if r > 0]
    # Odd multiplicity: the sign of F changes across the root.
    out = []
    for t in real:
        h = 1e-6 * (1 + abs(t))
        fa = surf.value(*surf.local(curve.point([t - h])).T)
        fb = surf.value(*surf.local(curve.point([t + h])).T)
        if (fa[0] < 0) != (fb[0] < 0) and not any(abs(t - u) <= 1e-6 * (1 + abs(t)) for u in out):
            out.append(t)
    return out


def sign_change_params(curve, surf, n=20000):
    """Sign changes of F along dense samples of a bounded curve."""
    ts = np.linspace(curve.lo, curve.hi, n + 1)
    f = surf.value(*surf.local(curve.point(ts)).T)
    idx = np.nonzero(np.sign(f[:-1]) * np.sign(f[1:]) < 0)[0]
    return [0.5 * (ts[i] + ts[i + 1]) for i in idx]


SURFACES = ["plane", "sphere", "cylinder", "cone", "torus"]
CURVES = ["line", "circle", "ellipse", "parabola", "hyperbola", "trimmed circle", "trimmed parabola",
          "trimmed hyperbola"]


def surface_case(seed):
    rng = random.Random(13000 + seed)
    skind = SURFACES[seed % len(SURFACES)]
    ckind = CURVES[(seed // len(SURFACES)) % len(CURVES)]
    scale = [1.0, 1e-3, 1e5][(seed // (len(SURFACES) * len(CURVES))) % 3]
    sf = Frame3D(P(rng.uniform(-1, 1) * scale, rng.uniform(-1, 1) * scale, rng.uniform(-1, 1) * scale),
                 V(rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(0.2, 1)), V(1, 0.3, -0.2))
    surf = Implicit(skind, sf, r=rng.uniform(0.5, 1.5) * scale, big=rng.uniform(2.0, 3.0) * scale,
                    angle=rng.uniform(0.2, 1.0))
    cf = Frame3D(P(rng.uniform(-2, 2) * scale, rng.uniform(-2, 2) * scale, rng.uniform(-0.5, 0.5) * scale),
                 V(rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-1, 1)), V(rng.uniform(-1, 1), 1, 0.1))
    base = ckind.split()[-1]
    a, b = random_sizes(rng, base, scale, (1.0, 4.0), (0.3, 1.0))
    lo, hi = natural_range(base, scale, 50.0 if base == "line" else 10.0, 4.0)
    if ckind.startswith("trimmed"):
        lo = rng.uniform(0.0, 6.0) if base == "circle" else lo * rng.uniform(0.2, 0.5)
        hi = lo + rng.uniform(1.0, 5.0) if base == "circle" else hi * rng.uniform(0.2, 0.5)
    whole = not ckind.startswith("trimmed")
    unbounded = whole and base in ("line", "parabola", "hyperbola")
    if unbounded:
        # The whole curve: its closed form anywhere.
        lo, hi = -1e300, 1e300
    curve = Analytic({"circle": "ellipse"}.get(base, base), cf, a, b, lo, hi, spans=64)
    return curve, curve.kernel(cf, whole), surf, surf.kernel(sf), unbounded, (seed, ckind, skind, scale), scale


@pytest.mark.parametrize("seed", range(SEEDS * len(SURFACES) * len(CURVES) // 4))
def test_analytic_curves_against_analytic_surfaces(seed):
    """Every crossing where F changes sign (the roots of F(C) for a whole
    unbounded curve, wherever they lie; dense samples otherwise) has its hit
    with the curve's own parameter, and every hit lies on both."""
    curve, kcurve, surf, ksurf, unbounded, where, scale = surface_case(seed)
    conf = CONF * scale
    hits = tavrilon.intersect_curve_surface(kcurve, ksurf, Tolerance(confusion=conf))
    truth = composed_roots(curve, surf) if unbounded else sign_change_params(curve, surf)
    size = max(curve.size(), surf.r, surf.big) if not unbounded else scale
    for t, (u, v), p in hits:
        q = curve.point([t])[0]
        assert np.linalg.norm(vec(p) - q) <= 1e-9 * max(1.0, float(np.linalg.norm(q))), (where, "not the curve's", t)
        assert surf.distance(q)[0] <= conf * (1 + 1e-6) + 1e-12 * size, (where, "off the surface", t)
        assert np.linalg.norm(vec(ksurf.eval_point(u, v)) - q) <= conf * (1 + 1e-6) + 1e-12 * size, (where, "uv", t)
    step = (curve.hi - curve.lo) / 20000
    for t in truth:
        reach = 1e-6 * (1 + abs(t)) if unbounded else step
        near = [h for h in hits if abs(periodic_gap(h[0], t, curve)) <= reach]
        assert len(near) == 1, (where, "missed" if not near else "repeated", t, [h[0] for h in hits])
    assert len(hits) == len(truth), (where, truth, [h[0] for h in hits])


def corrugated_sheet(waves=15, length=40.0):
    """A bicubic sheet z = 0.6·sin(2π·waves·x / length) over [0, length] × [−6, 6]."""
    nu, nv = 6 * waves + 3, 4
    spans_u, spans_v = nu - 3, nv - 3
    ku = [0.0] * 4 + [i / spans_u for i in range(1, spans_u)] + [1.0] * 4
    kv = [0.0] * 4 + [1.0] * 4
    poles = [[(length * i / (nu - 1), -6.0 + 12.0 * j / (nv - 1), 0.9 * math.sin(TWO_PI * waves * i / (nu - 1)))
              for j in range(nv)] for i in range(nu)]
    oracle = O.Surface(3, 3, poles, ku, kv)
    knots, mults = distinct(ku)
    kvk, kvm = distinct(kv)
    rows = [[P(*q) for q in row] for row in poles]
    return oracle, BSplineSurface(3, 3, rows, knots, mults, kvk, kvm, False, False)


@pytest.mark.parametrize("kind", ["line", "ellipse", "trimmed parabola", "hyperbola"])
def test_every_hit_of_a_long_curve_on_a_corrugated_sheet(kind):
    """Far more than 24 crossings, every one listed with the curve's own
    parameter."""
    oracle_sheet, sheet = corrugated_sheet()
    flat = Frame3D(P(20.0, 0.3, 0.05), V(0.01, -0.02, 1), V(1, 0.05, 0))
    if kind == "line":
        curve = Analytic("line", flat, 0, 0, -21.0, 21.0, spans=200)
    elif kind == "ellipse":
        curve = Analytic("ellipse", flat, 19.0, 5.0, 0.0, TWO_PI, spans=200, periodic=True)
    elif kind == "trimmed parabola":
        # Opening along y, running along x over the sheet.
        apex = Frame3D(P(20.0, -5.0, 0.1), V(0.0, -0.02, 1), V(0, 1, 0))
        curve = Analytic("parabola", apex, 9.0, 0.0, -19.0, 19.0, spans=200)
        flat = apex
    else:
        centre = Frame3D(P(20.0, -8.0, 0.05), V(0.02, 0.0, 1), V(0, 1, 0))
        curve = Analytic("hyperbola", centre, 2.0, 8.0, -2.5, 2.5, spans=200)
        flat = centre
    kcurve = curve.kernel(flat, kind in ("line", "ellipse", "hyperbola"))
    if kind == "line":
        curve = Analytic("line", flat, 0, 0, -25.0, 25.0, spans=200)
    hits = tavrilon.intersect_curve_surface(kcurve, sheet)
    truth = O.curve_surface_crossings(curve, oracle_sheet, per_span=24, surf_per_span=8)
    transversal = [r for r in truth if r[3] > 1e-3]
    assert len(transversal) > 24
    for t, _, _, _ in transversal:
        assert len([h for h in hits if periodic_gap(h[0], t, curve) <= 1e-6 * (1 + abs(t))]) == 1, (kind, t)
    assert len(hits) == len(truth), (kind, len(hits), len(truth))
    for t, (u, v), p in hits:
        assert np.linalg.norm(vec(sheet.eval_point(u, v)) - curve.point([t])[0]) <= CONF


@pytest.mark.parametrize("case", ["line nearly along a plane", "parabola to a far plane", "hyperbola to a far plane",
                                  "line nearly along a cylinder", "line grazing far along a cone"])
@pytest.mark.parametrize("scale", [1e-6, 1.0, 1e8])
def test_far_crossings_of_unbounded_curves(case, scale):
    """Crossings far out along a whole line, parabola or hyperbola, against a
    surface without bounds, are found where they lie, at any scale."""
    z = V(0, 0, 1)
    if case == "line nearly along a plane":
        curve, surf = Line3D(P(0, 0, 1e-3 * scale), V(1, 0, -1e-9)), Plane(P(0, 0, 0), z)
        expected = [1e6 * scale]
    elif case == "parabola to a far plane":
        # (t²/4f, t) with f = 0.25: x = t², meeting x = 400 at t = ±20.
        curve = Parabola3D(P(0, 0, 0), z, V(1, 0, 0), 0.25 * scale)
        surf = Plane(P(400 * scale, 0, 0), V(1, 0, 0))
        expected = [-20 * scale, 20 * scale]
    elif case == "hyperbola to a far plane":
        curve = Hyperbola3D(P(0, 0, 0), z, V(1, 0, 0), scale, scale)
        surf = Plane(P(math.cosh(9.0) * scale, 0, 0), V(1, 0, 0))
        expected = [-9.0, 9.0]
    elif case == "line nearly along a cylinder":
        # Off the axis by 0.5 and tilted by 1e-6: leaves the unit cylinder
        # at ±√0.75 / 1e-6 along the line.
        curve = Line3D(P(0.5 * scale, 0, 0), V(0, 1e-6, 1))
        surf = Cylinder(P(0, 0, 0), z, scale)
        d = math.sqrt(0.75) / 1e-6 * math.sqrt(1 + 1e-12) * scale
        expected = [-d, d]
    else:
        # A cone of half angle 45° about z (apex at the origin): the line
        # (1, y, y + ε) nearly along a generator meets x² + y² = z² once, at
        # y = (1 − ε²) / 2ε, arc length √2·y from its origin.
        eps = 1e-4
        curve = Line3D(P(scale, 0, eps * scale), V(0, 1, 1))
        surf = Cone(P(0, 0, 0), z, math.pi / 4, 0.0)
        expected = [math.sqrt(2) * (1 - eps * eps) / (2 * eps) * scale]
    hits = tavrilon.intersect_curve_surface(curve, surf, Tolerance(confusion=CONF * scale))
    assert len(hits) == len(expected), (case, scale, [h[0] for h in hits])
    for (t, _, _), e in zip(hits, expected):
        assert abs(t - e) <= 1e-6 * abs(e) + 1e-9 * scale, (case, scale, t, e)


# ---------------------------------------------------------------------------
# Scale and placement


def sweep_cases(k, d):
    """Pairs with analytic partners, every length times k and every point
    moved by d: (name, first, second, how each parameter scales)."""
    def p(x, y, z=0.0):
        return P(d[0] + k * x, d[1] + k * y, d[2] + k * z)

    z, x = V(0, 0, 1), V(1, 0, 0)
    unit = wavy_circle_spline()
    loop = B(3, [p(q.x, q.y, q.z) for q in unit.poles()], unit.knots(), unit.multiplicities(), False)
    zig = B(1, [p(i, i % 2) for i in range(10)], [float(i) for i in range(10)], [2] + [1] * 8 + [2], False)
    wave = B(3, [p(i - 4.0, 1.5 * math.sin(1.7 * i), 0.2 * math.cos(i)) for i in range(9)],
             [0.0, 0.2, 0.4, 0.5, 0.6, 0.8, 1.0], [4, 1, 1, 1, 1, 1, 4], False)
    circle = Circle3D(p(0, 0), z, k)
    return [
        ("loop x circle", loop, circle, (1, 1)),
        ("zigzag x line", zig, Line3D(p(0, 0.5), x), (1, k)),
        ("wave x ellipse", wave, Ellipse3D(p(0.3, 0.1), z, V(1, 0.2, 0), 3.5 * k, 1.2 * k), (1, 1)),
        ("wave x parabola", wave, Parabola3D(p(-0.5, -1.0), V(0.1, 0, 1), V(0, 1, 0), 0.7 * k), (1, k)),
        ("wave x hyperbola", wave, Hyperbola3D(p(0.0, -3.0), z, V(0, 1, 0), 1.5 * k, 2.0 * k), (1, 1)),
        ("trimmed circle x wave", TrimmedCurve3D(Circle3D(p(0, 0), V(0, 0.1, 1), 2.0 * k), 4.0, 4.0 + 5.0), wave,
         (1, 1)),
        ("line x parabola", Line3D(p(-3, 1.5), V(1, 0.1, 0)), Parabola3D(p(0, 0), z, V(0, 1, 0), 0.5 * k), (k, k)),
    ]


def surface_sweep_cases(k, d):
    def p(x, y, z=0.0):
        return P(d[0] + k * x, d[1] + k * y, d[2] + k * z)

    z = V(0, 0, 1)
    return [
        ("ellipse x torus", Ellipse3D(p(0, 0, 0.2), V(0.1, 0, 1), V(1, 0, 0), 3.0 * k, 1.0 * k),
         Torus(p(0, 0), z, 2.0 * k, 0.6 * k), 1),
        ("parabola x sphere", Parabola3D(p(-1, 0), z, V(1, 0, 0), 0.3 * k), Sphere(p(0.5, 0.2), 1.5 * k), k),
        ("line x cylinder", Line3D(p(-3, 0.3, 0.2), V(1, 0.05, 0.4)), Cylinder(p(0, 0), V(0, 0.1, 1), 1.7 * k), k),
        ("hyperbola x plane", Hyperbola3D(p(0, 0), z, V(1, 0, 0), k, 2 * k), Plane(p(8, 0), V(1, 0.1, 0.05)), 1),
        ("trimmed ellipse x cone", TrimmedCurve3D(Ellipse3D(p(0, 0, 1.0), z, V(1, 0, 0), 3.0 * k, 0.5 * k), 5.0, 9.0),
         Cone(p(0, 0), z, 0.6, 0.5 * k), 1),
    ]


PLACEMENTS = [(1e-6, (0.0, 0.0, 0.0), 1e-7), (1e-3, (0.0, 0.0, 0.0), 1e-7), (1e3, (0.0, 0.0, 0.0), 1e-7),
              (1e8, (0.0, 0.0, 0.0), 1e-7), (1.0, (5e5, 5e6, 100.0), 1e-6)]


@pytest.mark.parametrize("k, d, conf", PLACEMENTS)
def test_analytic_partners_answer_alike_at_any_scale_and_place(k, d, conf):
    """Scaled by k with the confusion (or moved far away with a confusion of
    1e-6), every pair gives the hits and minima it gives at unit scale, with
    the parameters scaled as lengths (lines, parabolas) or kept (angles)."""
    base = [(n, tavrilon.intersect_curve_curve(a, b), tavrilon.curve_curve_extrema(a, b), f)
            for n, a, b, f in sweep_cases(1.0, (0.0, 0.0, 0.0))]
    tol = Tolerance(confusion=conf * k)
    for (n, a, b, (fa, fb)), (_, hits, minima, _) in zip(sweep_cases(k, d), base):
        got = tavrilon.intersect_curve_curve(a, b, tol)
        assert len(got) == len(hits), (n, k, d, len(got), len(hits))
        for (s, _, t), (s0, _, t0) in zip(got, hits):
            assert abs(s / fa - s0) <= 1e-6 * (1 + abs(s0)) and abs(t / fb - t0) <= 1e-6 * (1 + abs(t0)), (n, k, d)
        got_min = tavrilon.curve_curve_extrema(a, b, tol)
        assert len(got_min) == len(minima), (n, k, d, len(got_min), len(minima))
        for (s, t, dist), (s0, t0, d0) in zip(sorted(got_min), sorted(minima)):
            assert abs(dist / k - d0) <= 1e-6 * (1 + d0), (n, k, d, dist, d0)
    for (n, c, srf, f), (n0, c0, srf0, _) in zip(surface_sweep_cases(k, d),
                                                 surface_sweep_cases(1.0, (0.0, 0.0, 0.0))):
        got = tavrilon.intersect_curve_surface(c, srf, tol)
        want = tavrilon.intersect_curve_surface(c0, srf0)
        assert want and len(got) == len(want), (n, k, d, len(got), len(want))
        for (t, _, _), (t0, _, _) in zip(got, want):
            assert abs(t / f - t0) <= 1e-6 * (1 + abs(t0)), (n, k, d, t, t0)


def test_a_line_scaled_a_thousandfold_against_a_long_curve():
    """A window of fixed length would end far short of a curve 9000 units
    long: the line's window comes from the curve's box."""
    poles = [P(1000.0 * i, 300.0 * (1 if i % 2 else -1), 0.0) for i in range(10)]
    long = B(2, poles, [0.0] + [i / 8 for i in range(1, 8)] + [1.0], [3] + [1] * 7 + [3], False)
    line = Line3D(P(-500.0, 0.0, 0.0), V(1000.0, 0.0, 0.0))
    hits = tavrilon.intersect_curve_curve(line, long, Tolerance(confusion=1e-4))
    oracle = O.Curve.from_kernel(long)
    truth = O.curve_crossings(Analytic("line", Frame3D(P(-500.0, 0, 0), V(0, 0, 1), V(1, 0, 0)), 0, 0, -10.0, 1e4,
                                       spans=64), oracle)
    assert len(truth) == 9
    assert len(hits) == len(truth)
    for (s, _, t), (s0, t0, _, _) in zip(hits, truth):
        assert abs(s - s0) <= 1e-6 * abs(s0) and abs(t - t0) <= 1e-6


def test_two_unbounded_conics_meet_within_their_reach():
    """A parabola and a hyperbola, both whole: every crossing and minimum
    within the reach of the pair (the oracle samples far beyond it)."""
    par_frame = Frame3D(P(0.0, -1.0, 0.0), V(0, 0, 1), V(0, 1, 0))
    hyp_frame = Frame3D(P(0.0, 0.0, 0.0), V(0, 0, 1), V(1, 0, 0))
    par, hyp = Parabola3D.from_frame(par_frame, 0.4), Hyperbola3D.from_frame(hyp_frame, 1.0, 0.8)
    po = Analytic("parabola", par_frame, 0.4, 0.0, -30.0, 30.0, spans=100)
    ho = Analytic("hyperbola", hyp_frame, 1.0, 0.8, -5.0, 5.0, spans=100)
    hits = tavrilon.intersect_curve_curve(par, hyp)
    truth = O.curve_crossings(po, ho, per_span=12)
    assert len(truth) >= 2
    assert_crossings(po, ho, hits, "parabola x hyperbola", truth)
    assert len(hits) == len(truth)
    swapped = [(t, p, s) for s, p, t in tavrilon.intersect_curve_curve(hyp, par)]
    assert_crossings(po, ho, swapped, "hyperbola x parabola", truth)
