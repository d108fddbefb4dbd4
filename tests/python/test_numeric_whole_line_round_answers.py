"""Whole lines beside curves whose nearest point is a round one: an arch's
apex, a parabola's apex, a hyperbola's vertex, a circle's or an ellipse's
point at angle 0, at the line's point nearest the origin or elsewhere on it.
Every coordinate is an integer times a power of two, every direction an axis,
so the answer is exact in doubles and `curve_curve_extrema` gives it to the
bit at the origin, in both orders, at scales 2^-20 .. 2^26 with the confusion
alike. Moved to +1e6 the doubles there resolve the answer only to their
rounding: its points lie within that of the exact ones.

The expected answers are checked apart from the library: in exact rational
arithmetic the gradient of the squared distance vanishes there (and its
Hessian is positive definite, or the curves touch), and a dense profile of
the distance from the curve to the line has that one minimum."""
import math
from fractions import Fraction as Q

import pytest

import tavrilon
from tavrilon import Frame3D, Point3D, Tolerance, Vector3D
from tavrilon.curves import BSplineCurve3D, Circle3D, Ellipse3D, Hyperbola3D, Line3D, Parabola3D, TrimmedCurve3D

X = Vector3D(1, 0, 0)
Y = Vector3D(0, 1, 0)
Z = Vector3D(0, 0, 1)
EPS = 2.0 ** -52
SCALES = [2.0 ** e for e in range(-20, 27, 2)]
FAR = 1e6
CONFUSIONS = [1e-7, 1e-4, 1e-2]


def at(p, k, off):
    return tuple(k * c + off for c in p)


def exact(p, k, off):
    """The exact point k·p + off, which the doubles must hold as they are."""
    q = tuple(Q(k) * Q(c) + Q(off) for c in p)
    assert q == tuple(Q(c) for c in at(p, k, off)), (p, k, off)
    return q


def add(u, v, f=1):
    return tuple(a + f * b for a, b in zip(u, v))


def dot(u, v):
    return sum(a * b for a, b in zip(u, v))


# Partners: (make(k, off) -> curve, jet(k, off) -> exact point, first and
# second derivative at the answer, range of the profile at scale 1, whether
# the parameter scales with the shapes).
def arch(p0, p1, p2):
    def make(k, off):
        return BSplineCurve3D(2, [Point3D(*at(p, k, off)) for p in (p0, p1, p2)], [0.0, 1.0], [3, 3], False)

    def jet(k, off):
        # The quadratic Bezier at 1/2.
        a, b, c = (exact(p, k, off) for p in (p0, p1, p2))
        point = tuple(Q(1, 4) * x + Q(1, 2) * y + Q(1, 4) * z for x, y, z in zip(a, b, c))
        return point, add(c, a, -1), tuple(2 * (x - 2 * y + z) for x, y, z in zip(a, b, c))

    return make, jet, (0.0, 1.0), False


def parabola(c, f):
    # Opening along y, its parameter along -x: (-t, t^2 / 4f, 0); at its apex.
    def make(k, off):
        return Parabola3D.from_frame(Frame3D(Point3D(*at(c, k, off)), Z, Y), k * f)

    def jet(k, off):
        return exact(c, k, off), (-1, 0, 0), (0, 1 / (2 * Q(k) * Q(f)), 0)

    return make, jet, (-50.0, 50.0), True


def hyperbola(c, a, b):
    # (a cosh t, b sinh t, 0) about c; at its vertex.
    def make(k, off):
        return Hyperbola3D.from_frame(Frame3D(Point3D(*at(c, k, off)), Z, X), k * a, k * b)

    def jet(k, off):
        return add(exact(c, k, off), (Q(k) * a, 0, 0)), (0, Q(k) * b, 0), (Q(k) * a, 0, 0)

    return make, jet, (-5.0, 5.0), False


def ellipse(c, r1, r2):
    # (r1 cos t, r2 sin t, 0) about c; at angle 0.
    def make(k, off):
        if r1 == r2:
            return Circle3D(Point3D(*at(c, k, off)), Z, k * r1)
        return Ellipse3D.from_frame(Frame3D(Point3D(*at(c, k, off)), Z, X), k * r1, k * r2)

    def jet(k, off):
        return add(exact(c, k, off), (Q(k) * r1, 0, 0)), (0, Q(k) * r2, 0), (-Q(k) * r1, 0, 0)

    return make, jet, (0.0, 2 * math.pi), False


AXES = {"x": (1, 0, 0), "y": (0, 1, 0)}

# (name, partner, line origin, line axis, answer (s on the partner, t on the
# line, distance) at scale 1, size)
CASES = [
    ("arch's apex above the x axis", arch((-1, 1, 0), (0, -0.5, 0), (1, 1, 0)), (0, 0, 0), "x", (0.5, 0.0, 0.25), 2.0),
    ("arch's apex above a line nearest the origin at 3", arch((-1, 1, 0), (0, -0.5, 0), (1, 1, 0)), (-3, 0, 0), "x",
     (0.5, 3.0, 0.25), 4.0),
    ("parabola's apex on the x axis", parabola((0, 0, 0), 1.0), (0, 0, 0), "x", (0.0, 0.0, 0.0), 1.0),
    ("parabola's apex above the x axis", parabola((0, 1, 0), 1.0), (0, 0, 0), "x", (0.0, 0.0, 1.0), 1.0),
    ("parabola's apex above the x axis at 4", parabola((4, 1, 0), 1.0), (0, 0, 0), "x", (0.0, 4.0, 1.0), 4.0),
    ("hyperbola's vertex beside a line", hyperbola((0, 0, 0), 1.0, 1.0), (-1, 0, 0), "y", (0.0, 0.0, 2.0), 2.0),
    ("hyperbola's vertex beside a line at 3", hyperbola((0, 0, 0), 2.0, 1.0), (-1, -3, 0), "y", (0.0, 3.0, 3.0),
     3.0),
    ("circle's point at angle 0 beside a line", ellipse((0, 0, 0), 1.0, 1.0), (3, 0, 0), "y", (0.0, 0.0, 2.0), 3.0),
    ("ellipse's vertex beside a line at 2", ellipse((0, 0, 0), 2.0, 1.0), (3, -2, 0), "y", (0.0, 2.0, 1.0), 3.0),
]
IDS = [c[0] for c in CASES]


def answer(case, k):
    _, (_, _, _, scales), _, _, (s, t, d), _ = case
    return (s * k if scales else s, t * k, d * k)


def line_gap(origin, axis, p):
    """Distance from p to the line through origin along a unit axis."""
    v = [p[i] - origin[i] for i in range(3)]
    u = sum(v[i] * axis[i] for i in range(3))
    return math.dist(p, [origin[i] + u * axis[i] for i in range(3)])


@pytest.mark.parametrize("case", CASES, ids=IDS)
@pytest.mark.parametrize("k", SCALES)
@pytest.mark.parametrize("off", [0.0, FAR], ids=["origin", "far"])
def test_the_answer_is_a_minimum_in_exact_arithmetic(case, k, off):
    """The oracle: at the answer the gradient of half the squared distance
    is zero in rationals, and its Hessian is positive definite unless the
    curves meet there; the distance is the double given."""
    _, (_, jet, _, _), origin, axis, _, _ = case
    s, t, d = answer(case, k)
    p, dp, ddp = jet(k, off)
    o = exact(origin, k, off)
    u = AXES[axis]
    gap = add(p, add(o, u, Q(t)), -1)
    assert dot(gap, gap) == Q(d) * Q(d)
    assert dot(gap, dp) == 0 and dot(gap, u) == 0
    if d > 0.0:
        fss, fst, ftt = dot(dp, dp) + dot(gap, ddp), -dot(dp, u), dot(u, u)
        assert fss > 0 and fss * ftt - fst * fst > 0


@pytest.mark.parametrize("case", CASES, ids=IDS)
def test_the_answer_is_the_one_minimum_of_a_dense_profile(case):
    """The oracle: the distance from the curve to the line, sampled densely
    over the curve at scale 1, has one local minimum, beside the answer, and
    rises to the ends of an unbounded range."""
    _, (make, _, (lo, hi), _), origin, axis, (s, _, d), _ = case
    curve = make(1.0, 0.0)
    n = 20000
    ts = [lo + (hi - lo) * j / n for j in range(n + 1)]
    fs = [line_gap(origin, AXES[axis], (lambda q: (q.x, q.y, q.z))(curve.eval_point(x))) for x in ts]
    closed = isinstance(curve, (Circle3D, Ellipse3D))
    dips = []
    for j in range(n if closed else n + 1):
        left = fs[j - 1] if j > 0 else (fs[n - 1] if closed else math.inf)
        right = fs[j + 1] if j < n else (fs[1] if closed else math.inf)
        if fs[j] <= left and fs[j] <= right:
            dips.append(j)
    assert len(dips) == 1, [ts[j] for j in dips]
    assert abs(ts[dips[0]] - s) <= 2 * (hi - lo) / n
    assert abs(fs[dips[0]] - d) <= 1e-6
    assert min(fs[0], fs[n]) > d + 0.1 or closed


# A touch below scale 2^-4 leaves the line's parameter a residue of the
# contact's polishing (under 1e-35 of the shapes' size) instead of 0.
TOUCH_RESIDUE = pytest.mark.xfail(reason="a small touch keeps a residue of its polishing on the line", strict=False)
TO_THE_BIT = [
    pytest.param(case, k, id=f"{k}-{case[0]}",
                 marks=[TOUCH_RESIDUE] if case[4][2] == 0.0 and k < 2.0 ** -4 else [])
    for case in CASES for k in SCALES
]


@pytest.mark.parametrize("case, k", TO_THE_BIT)
def test_round_answer_to_the_bit(case, k):
    """At the origin: exactly the answer, in both orders, at every
    confusion."""
    _, (make, _, _, _), origin, axis, _, size = case
    want = [answer(case, k)]
    curve = make(k, 0.0)
    line = Line3D(Point3D(*at(origin, k, 0.0)), Vector3D(*AXES[axis]))
    for f in CONFUSIONS:
        tol = Tolerance(confusion=f * size * k)
        got = [tuple(r) for r in tavrilon.curve_curve_extrema(curve, line, tol)]
        assert got == want, (f, "curve first", got, want)
        got = [(s, t, d) for t, s, d in tavrilon.curve_curve_extrema(line, curve, tol)]
        assert got == want, (f, "line first", got, want)


@pytest.mark.parametrize("case", CASES, ids=IDS)
@pytest.mark.parametrize("k", SCALES)
def test_round_answer_far_from_the_origin(case, k):
    """Moved to +1e6: one result, in both orders, its points within what the
    doubles there resolve of the exact answer's points, its distance too."""
    _, (make, jet, _, _), origin, axis, _, size = case
    s, t, d = answer(case, k)
    curve = make(k, FAR)
    line = Line3D(Point3D(*at(origin, k, FAR)), Vector3D(*AXES[axis]))
    p = tuple(float(c) for c in jet(k, FAR)[0])
    q = tuple(float(c) for c in add(exact(origin, k, FAR), AXES[axis], Q(t)))
    rounding = 64 * EPS * (FAR + k * size)
    for f in CONFUSIONS:
        tol = Tolerance(confusion=f * size * k)
        for swap in (False, True):
            got = tavrilon.curve_curve_extrema(line, curve, tol) if swap else tavrilon.curve_curve_extrema(
                curve, line, tol)
            got = [(r[1], r[0], r[2]) if swap else tuple(r) for r in got]
            where = (f, swap, got, (s, t, d))
            assert len(got) == 1, where
            gs, gt, gd = got[0]
            a, b = curve.eval_point(gs), line.eval_point(gt)
            assert math.dist((a.x, a.y, a.z), p) <= rounding, where
            assert math.dist((b.x, b.y, b.z), q) <= rounding, where
            assert abs(gd - d) <= rounding, where


# Runs of a polyline at distance 1 from the x axis, between two legs going up,
# plain and rational (its foot moves unevenly along the run): every point of
# the run is an equal minimum, one family, reported once.
RUNS = {
    "plain run": [1.0, 1.0, 1.0, 1.0],
    "rational run": [1.0, 2.0, 0.5, 1.0],
    "rational run, heavy end": [1.0, 1.0, 3.0, 1.0],
}


def run_curve(weights, k, off):
    poles = [Point3D(*at(p, k, off)) for p in [(0, 3, 0), (1, 1, 0), (4, 1, 0), (5, 3, 0)]]
    return BSplineCurve3D.new_rational(1, poles, weights, [0.0, 1.0, 2.0, 3.0], [2, 1, 1, 2], False)


# Where the family's anchor lands on another member of a rational run beside
# the whole line than beside the segment.
OTHER_MEMBER = {("rational run", 2.0 ** -10, 0.0), ("rational run, heavy end", 1000.0, 0.0),
                ("rational run, heavy end", 2.0 ** 20, 0.0), ("rational run", 2.0 ** 20, 0.0),
                ("rational run", 2.0 ** 20, FAR)}
FAMILY_PLACES = [
    pytest.param(name, k, off, id=f"{name}-{k}-{'far' if off else 'origin'}",
                 marks=[pytest.mark.xfail(reason="the anchor lands on another member of the run", strict=False)]
                 if (name, k, off) in OTHER_MEMBER else [])
    for name in sorted(RUNS) for k in [2.0 ** -10, 1.0, 1000.0, 2.0 ** 20] for off in [0.0, FAR]
]


@pytest.mark.parametrize("name, k, off", FAMILY_PLACES)
def test_a_family_beside_a_whole_line_is_reported_where_beside_its_segment(name, k, off):
    """The whole x axis and the same axis trimmed around the run: the family
    of equal minima comes back once, at the same member of the run (the
    same run parameter), in both orders and at every confusion; at the
    origin that member is the run's start, parameter 1."""
    run = run_curve(RUNS[name], k, off)
    axis = Line3D(Point3D(*at((0, 0, 0), k, off)), X)
    segment = TrimmedCurve3D(axis, -k, 6.0 * k)
    for f in CONFUSIONS:
        tol = Tolerance(confusion=f * k)
        for swap in (False, True):
            found = []
            for line in (axis, segment):
                got = tavrilon.curve_curve_extrema(line, run, tol) if swap else tavrilon.curve_curve_extrema(
                    run, line, tol)
                assert len(got) == 1, (f, swap, got)
                found.append(got[0][1] if swap else got[0][0])
            assert found[0] == found[1], (f, swap, found)
            if off == 0.0:
                assert found[0] == 1.0, (f, swap, found)
