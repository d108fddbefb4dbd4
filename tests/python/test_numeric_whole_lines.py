"""Whole lines and the exact inputs a CAD program makes (axis directions,
integer coordinates, a line beside a circle's quarter point, a spline's
vertex above an axis, overlaps, families of equal minima), through
`curve_curve_extrema` and `intersect_curve_curve`, in both argument orders,
scaled, moved far from the origin and at confusions from 1e-7 to 1e-2 of
the size. Every expected answer is a closed form of the shapes.

A result's parameters are checked on the shapes placed at the origin: a
line's and a parabola's parameters scale with the shapes, an angle or a
B-spline parameter does not. A touching contact far from the origin is
known only to where the distance doubles cannot tell from zero: there any
point closer than that rounding is its nearest point."""
import math

import pytest

import tavrilon
from tavrilon import Frame3D, Point3D, Tolerance, Vector3D
from tavrilon.curves import BSplineCurve3D, Circle3D, Ellipse3D, Hyperbola3D, Line3D, Parabola3D, TrimmedCurve3D

from profile_minima import profile_minima

X = Vector3D(1, 0, 0)
Y = Vector3D(0, 1, 0)
Z = Vector3D(0, 0, 1)
PI = math.pi
EPS = 2.0 ** -52
SCALES = [1e-6, 1.0, 1e8]
FAR = (5e5, 5e6, 100.0)
CONFUSIONS = [1e-7, 1e-4, 1e-2]


def at(p, k, off):
    return Point3D(k * p[0] + off[0], k * p[1] + off[1], k * p[2] + off[2])


# Makers: (k, off) -> (curve, how its parameter scales with k).
def line(p, d):
    return lambda k, off: (Line3D(at(p, k, off), d), k)


def circle(c, r, n=Z):
    return lambda k, off: (Circle3D(at(c, k, off), n, k * r), 1.0)


def ellipse(c, r1, r2):
    return lambda k, off: (Ellipse3D.from_frame(Frame3D(at(c, k, off), Z, X), k * r1, k * r2), 1.0)


def parabola(c, f):
    # Opening along y, its parameter along -x: (-t, t^2 / 4f, 0).
    return lambda k, off: (Parabola3D.from_frame(Frame3D(at(c, k, off), Z, Y), k * f), k)


def hyperbola(c, a, b, n, x):
    return lambda k, off: (Hyperbola3D.from_frame(Frame3D(at(c, k, off), n, x), k * a, k * b), 1.0)


def spline(degree, poles, knots, mults):
    return lambda k, off: (BSplineCurve3D(degree, [at(p, k, off) for p in poles], knots, mults, False), 1.0)


def own_spline(maker):
    def make(k, off):
        c, _ = maker(k, off)
        return c.to_bspline(), 1.0
    return make


XAXIS = line((0, 0, 0), X)
UNIT = circle((0, 0, 0), 1.0)
ARCH = spline(2, [(-1, 1, 0), (0, -0.5, 0), (1, 1, 0)], [0.0, 1.0], [3, 3])
BOW = spline(2, [(-2, 0, 0), (-1, 2, 0), (0, 2, 0), (1, 2, 0), (2, 0, 0)], [0.0, 0.5, 1.0], [3, 2, 3])
ELLIPSE = ellipse((0, 0, 0), 2.0, 1.0)

# (name, call, a, b, expected [(s, t, distance)] with a first, or "one" for a
# single result within confusion, size of the shapes)
CASES = [
    ("line beside a circle's quarter point", "extrema", line((-5, 3, 0), X), UNIT, [(5.0, PI / 2, 2.0)], 1.0),
    ("circle above the x axis", "extrema", circle((0, 2, 0), 1.0), XAXIS, [(3 * PI / 2, 0.0, 1.0)], 1.0),
    ("arch above the x axis", "extrema", ARCH, XAXIS, [(0.5, 0.0, 0.25)], 2.0),
    ("polyline overlapping the x axis", "extrema",
     spline(1, [(0, 1, 0), (1, 0, 0), (2, 0, 0)], [0.0, 1.0, 2.0], [2, 1, 2]), XAXIS, "one", 2.0),
    ("polyline overlapping the x axis", "crossings",
     spline(1, [(0, 1, 0), (1, 0, 0), (2, 0, 0)], [0.0, 1.0, 2.0], [2, 1, 2]), XAXIS, "one", 2.0),
    ("parabola touching the x axis", "extrema", parabola((0, 0, 0), 1.0), XAXIS, [(0.0, 0.0, 0.0)], 1.0),
    ("parabola touching the x axis", "crossings", parabola((0, 0, 0), 1.0), XAXIS, [(0.0, 0.0, 0.0)], 1.0),
    ("bow touching a line at its double knot", "extrema", BOW, line((-5, 2, 0), X), [(0.5, 5.0, 0.0)], 4.0),
    ("bow touching a line at its double knot", "crossings", BOW, line((-5, 2, 0), X), [(0.5, 5.0, 0.0)], 4.0),
    ("line along the axis of a circle", "extrema", line((0, 0, -1), Z), circle((0, 0, 0), 2.0),
     [(1.0, 0.0, 2.0)], 2.0),
    ("ellipse and its own B-spline", "extrema", ELLIPSE, own_spline(ELLIPSE), [(0.0, 0.0, 0.0)], 2.0),
    ("circle and its own B-spline", "extrema", UNIT, own_spline(UNIT), [(0.0, 0.0, 0.0)], 1.0),
    ("line along a hyperbola's asymptote", "extrema", line((1.5, -0.5, -0.5), Vector3D(1, 0, 1)),
     hyperbola((1, 0.5, 1), 1.0, 1.0, Y, X), [(1.5 / math.sqrt(2), math.log(2.0), 1.0)], 1.0),
]


def xyz(p):
    return (p.x, p.y, p.z)


def run(call, a, b, tol):
    """(s, t, distance) triples; a crossing's distance is not reported."""
    if call == "extrema":
        return [tuple(r) for r in tavrilon.curve_curve_extrema(a, b, tol)]
    return [(r[0], r[2], 0.0) for r in tavrilon.intersect_curve_curve(a, b, tol)]


def same_param(got, want, scale, k):
    if scale == 1.0:
        d = abs(got - want) % (2 * PI)
        return min(d, 2 * PI - d) <= 1e-7 or abs(got - want) <= 1e-7
    return abs(got - want * k) <= 1e-7 * k


@pytest.mark.parametrize("case", CASES, ids=[c[1] + ": " + c[0] for c in CASES])
@pytest.mark.parametrize("k", SCALES)
@pytest.mark.parametrize("far", [False, True], ids=["origin", "far"])
def test_exact_inputs_in_both_orders(case, k, far):
    name, call, make_a, make_b, expected, size = case
    off = tuple(c * k for c in FAR) if far else (0.0, 0.0, 0.0)
    a, ka = make_a(k, off)
    b, kb = make_b(k, off)
    # The same shapes at the origin, on which the parameters are judged.
    a0, _ = make_a(k, (0.0, 0.0, 0.0))
    b0, _ = make_b(k, (0.0, 0.0, 0.0))
    rounding = 64 * EPS * (max(abs(c) for c in off) + k * size)
    for f in CONFUSIONS:
        conf = f * size * k
        tol = Tolerance(confusion=conf)
        for swap in (False, True):
            got = run(call, b, a, tol) if swap else run(call, a, b, tol)
            if swap:
                got = [(t, s, d) for s, t, d in got]
            where = (name, call, k, far, f, swap, got)
            if expected == "one":
                assert len(got) == 1, where
                s, t, _ = got[0]
                assert math.dist(xyz(a.eval_point(s)), xyz(b.eval_point(t))) <= conf, where
                continue
            assert len(got) == len(expected), where
            for (s, t, d), (es, et, ed) in zip(got, expected):
                if ed == 0.0:
                    # A touching contact: its point closer than what doubles
                    # resolve where the shapes lie, or the exact one.
                    gap = math.dist(xyz(a0.eval_point(s)), xyz(b0.eval_point(t)))
                    if gap <= rounding:
                        continue
                assert same_param(s, es, ka, k) and same_param(t, et, kb, k), where
                if call == "extrema":
                    assert abs(d - ed * k) <= max(1e-9 * k, rounding), where


@pytest.mark.parametrize("k", SCALES)
def test_circles_the_confusion_apart_are_one_family_at_the_bases(k):
    """Coplanar concentric circles whose gap is the confusion distance: the
    rounding of the distance puts some members within confusion and some
    beyond it; one result all the same, at both circles' parameter 0."""
    for f in CONFUSIONS:
        conf = f * k
        a = Circle3D(Point3D(0, 0, 0), Z, k)
        b = Circle3D(Point3D(0, 0, 0), Z, k + conf)
        for x, y in ((a, b), (b, a)):
            got = tavrilon.curve_curve_extrema(x, y, Tolerance(confusion=conf))
            assert len(got) == 1, (k, f, got)
            s, t, d = got[0]
            assert s == 0.0 and min(t, 2 * PI - t) <= 1e-9, (k, f, got)
            assert abs(d - conf) <= 1e-9 * conf, (k, f, got)


def wavy_arc():
    """A piece of a closed quartic spline a few thousandths across."""
    poles = [(-0.0013763388756454205, 0.0026797380065100864, -0.0005154095805089845),
             (-0.002242856726367693, -0.0018826000699973605, 0.0),
             (0.0021517841483160985, -0.002762921335931823, 0.00099457364465712),
             (0.00026360967366506307, -3.450997805921663e-05, -0.000758215136774036),
             (-0.0015257042856703178, -0.00022184903079861584, 0.0),
             (0.002967613419967422, -0.001079891613277709, 0.0),
             (-0.000508909579851157, -0.0009829392153451978, -0.0006636970238514725),
             (-0.0006448138689253673, 0.0012641501828163815, 0.0)]
    closed = BSplineCurve3D(4, [Point3D(*p) for p in poles], [float(i) for i in range(9)], [1] * 9, True)
    return TrimmedCurve3D(closed, 3.438542957469333, 4.954641255494062)


# (name, line, curve, size): whole lines whose search window lies within the
# innermost spans around their point nearest the origin, beside a curve they
# do not cross.
NEAR_ORIGIN = [
    ("line grazing a trimmed closed spline",
     lambda: Line3D(Point3D(0.0007894665358937017, -0.0008430096182511776, -0.00034651120104404196),
                    Vector3D(-0.9506417167736472, 0.27726489687016637, -0.1393000477143812)), wavy_arc, 4e-3),
    ("line over a circle's plane, its shadow tangent to it",
     lambda: Line3D(Point3D(1e8, -96049629.8100463, -27829276.191684637),
                    Vector3D(0.0, 0.2782927602529526, -0.960496298968792)),
     lambda: Circle3D(Point3D(0, 0, 0), X, 1e8), 4e8),
    ("axis line over a circle's plane, its shadow tangent to it",
     lambda: Line3D(Point3D(1e8, 0, 1e8), Y), lambda: Circle3D(Point3D(0, 0, 0), X, 1e8), 4e8),
]


def line_gap(line, p):
    """Distance from p to the whole line, in closed form."""
    o = xyz(line.eval_point(0.0))
    d = [x - y for x, y in zip(xyz(line.eval_point(1.0)), o)]
    v = [x - y for x, y in zip(p, o)]
    u = sum(x * y for x, y in zip(v, d)) / sum(x * x for x in d)
    return math.dist(p, [o[j] + u * d[j] for j in range(3)])


def sampled_contacts(line, curve, lo, hi, conf, n=4000):
    """The minima of the distance from the curve to the line over [lo, hi]
    (an end of an open curve only where the distance rises into the range),
    by dense sampling and golden-section search, as (t lo, t hi, distance)
    per contact, and the sampling step: minima within confusion with the
    distance staying within it between them are one."""
    f = lambda t: line_gap(line, xyz(curve.eval_point(t)))  # noqa: E731
    h = (hi - lo) / n
    ts = [lo + h * j for j in range(n + 1)]
    fs = [f(t) for t in ts]
    closed = math.dist(xyz(curve.eval_point(lo)), xyz(curve.eval_point(hi))) <= 1e-12 * max(fs)
    found = []
    for j in range(n if closed else n + 1):
        left = fs[j - 1] if j > 0 else (fs[n - 1] if closed else math.inf)
        right = fs[j + 1] if j < n else math.inf
        if fs[j] <= left and fs[j] <= right:
            a, c = ts[j] - h if closed else max(lo, ts[j] - h), min(hi, ts[j] + h)
            for _ in range(100):
                m1, m2 = a + 0.381966 * (c - a), a + 0.618034 * (c - a)
                if f(m1) < f(m2):
                    c = m2
                else:
                    a = m1
            found.append((0.5 * (a + c), f(0.5 * (a + c)), j))
    contacts = []
    for t, d, j in found:
        if contacts:
            t0, t1, d0, j0 = contacts[-1]
            if d <= conf and d0 <= conf and max(fs[j0:j + 1]) <= conf:
                contacts[-1] = (t0, t, min(d, d0), j)
                continue
        contacts.append((t, t, d, j))
    return [(t0, t1, d) for t0, t1, d, _ in contacts], h


@pytest.mark.parametrize("case", NEAR_ORIGIN, ids=[c[0] for c in NEAR_ORIGIN])
def test_whole_line_within_its_innermost_spans_finds_each_contact_once(case):
    """One result per minimum (or per contact within confusion) that a dense
    sampling of the distance to the line finds, in both orders, at the
    distance found there: a minimum is neither repeated nor joined by a point
    on a slope."""
    name, make_line, make_curve, size = case
    line, curve = make_line(), make_curve()
    lo, hi = curve.bounds()
    for f in CONFUSIONS:
        conf = f * size
        want, step = sampled_contacts(line, curve, lo, hi, conf)
        for swap in (False, True):
            x, y = (curve, line) if swap else (line, curve)
            got = tavrilon.curve_curve_extrema(x, y, Tolerance(confusion=conf))
            ts = sorted(r[0] if swap else r[1] for r in got)
            where = (name, f, swap, got, want)
            assert len(ts) == len(want), where
            # Where the distance is flat to fourth order the samples place a
            # minimum only to within a few steps.
            slack = 3 * step
            for t, (t0, t1, d) in zip(ts, want):
                assert t0 - slack <= t <= t1 + slack, where
                gap = line_gap(line, xyz(curve.eval_point(t)))
                assert gap <= d + max(1e-9 * size, conf if d <= conf else 0.0), where


# (name, poles, degree, knots, multiplicities): curves that stand still over a
# piece (two equal poles of a polyline: a piece of zero length) or at a tip
# (a quadratic that runs in and back along itself), beside the x axis.
STILL = [
    ("zero-length first segment", 1, [(0, 1, 0), (0, 1, 0), (1, 0.5, 0), (2, 0.2, 0)], [0.0, 1.0, 2.0, 3.0],
     [2, 1, 1, 2]),
    ("zero-length last segment", 1, [(2, 0.2, 0), (1, 0.5, 0), (0, 1, 0), (0, 1, 0)], [0.0, 1.0, 2.0, 3.0],
     [2, 1, 1, 2]),
    ("zero-length segment on a slope", 1, [(0, 1, 0), (1, 0.5, 0), (1, 0.5, 0), (2, 0.2, 0)], [0.0, 1.0, 2.0, 3.0],
     [2, 1, 1, 2]),
    ("zero-length segment at the bottom", 1, [(0, 1, 0), (1, 0.5, 0), (1, 0.5, 0), (2, 1, 0)], [0.0, 1.0, 2.0, 3.0],
     [2, 1, 1, 2]),
    ("zero-length last segment, rising", 1, [(0, 0.2, 0), (1, 0.5, 0), (2, 1, 0), (2, 1, 0)], [0.0, 1.0, 2.0, 3.0],
     [2, 1, 1, 2]),
    ("quadratic running to a tip and back", 2,
     [(-3, 3, 0.5), (0.25, 2, 0.5), (0.25, 0.6, 0.5), (0.25, 2, 0.5), (3, 3, 0.5)], [0.0, 1 / 3, 2 / 3, 1.0],
     [3, 1, 1, 3]),
    # Cubics with three equal poles: the curve stands still to second order
    # there and leaves as h³·D3, a different D3 on each side.
    ("cubic, three equal poles on a slope", 3, [(0, 1, 0), (1, 0.5, 0), (1, 0.5, 0), (1, 0.5, 0), (2, 0.2, 0)],
     [0.0, 1.0, 2.0], [4, 1, 4]),
    ("cubic, three equal poles at the bottom", 3, [(0, 1, 0), (1, 0.5, 0), (1, 0.5, 0), (1, 0.5, 0), (2, 1, 0)],
     [0.0, 1.0, 2.0], [4, 1, 4]),
    ("closed cubic, three equal poles on a slope", 3,
     [(0, 1, 0), (1, 0.5, 0), (1, 0.5, 0), (1, 0.5, 0), (2, 0.2, 0), (1, 2, 0)], [float(i) for i in range(7)],
     [1] * 7),
    ("closed cubic, three equal poles at the bottom", 3,
     [(0, 1, 0), (1, 0.5, 0), (1, 0.5, 0), (1, 0.5, 0), (2, 1, 0), (1, 2, 0)], [float(i) for i in range(7)],
     [1] * 7),
    # Closed polylines whose last pole repeats the first: a segment of zero
    # length at the seam, on a slope and at the bottom.
    ("closed, zero-length segment at the seam", 1, [(0, 1, 0), (1, 0.5, 0), (2, 1, 0), (1, 2, 0), (0, 1, 0)],
     [0.0, 1.0, 2.0, 3.0, 4.0, 5.0], [1] * 6),
    ("closed, zero-length segment at the seam, at the bottom", 1,
     [(1, 0.5, 0), (2, 1, 0), (1, 2, 0), (0, 1, 0), (1, 0.5, 0)], [0.0, 1.0, 2.0, 3.0, 4.0, 5.0], [1] * 6),
]


def still_curve(case, points):
    _, degree, poles, knots, mults = case
    return BSplineCurve3D(degree, [points(p) for p in poles], knots, mults, len(knots) == len(poles) + 1)
# The line of a tilted frame, and where a point (x, y, z) of the frame lies:
# at distance √(y² + z²) from the line.
FRAME = ((1.0, -1.0, 2.0), (0.6, 0.8, 0.0), (-0.8, 0.6, 0.0), (0.0, 0.0, 1.0))


def in_frame(p, frame):
    if frame is None:
        return p
    o, a, c, u = frame
    return tuple(o[i] + p[0] * a[i] + p[1] * c[i] + p[2] * u[i] for i in range(3))


@pytest.mark.parametrize("case", STILL, ids=[c[0] for c in STILL])
@pytest.mark.parametrize("frame", [None, FRAME], ids=["axes", "tilted"])
@pytest.mark.parametrize("k", SCALES)
@pytest.mark.parametrize("far", [False, True], ids=["origin", "far"])
def test_a_curve_that_stands_still_is_judged_where_it_moves(case, frame, k, far):
    """A point where the curve stands still is a minimum only where the
    distance rises on each side where the curve starts to move again: the
    minima of a dense profile of the distance to the line (the end of a
    piece of zero length, a tip), each found once, whole line and segment,
    both orders."""
    name, degree, poles, knots, mults = case
    off = tuple(c * k for c in FAR) if far else (0.0, 0.0, 0.0)
    o, a = (frame[0], frame[1]) if frame else ((0.0, 0.0, 0.0), (1.0, 0.0, 0.0))
    curve = still_curve(case, lambda p: at(in_frame(p, frame), k, off))
    whole = Line3D(at(o, k, off), Vector3D(*a))
    lo, hi = curve.bounds()
    # The profile on the shapes at the origin, in the frame's own terms.
    closed = curve.is_periodic()
    want = profile_minima(lambda t: math.hypot(*curve_point_in_frame(t, case, frame)[1:]), lo, hi, closed=closed)
    rounding = 64 * EPS * (max(abs(c) for c in off) + 4 * k)
    for line in (whole, TrimmedCurve3D(whole, -10 * k, 10 * k)):
        for f in CONFUSIONS:
            tol = Tolerance(confusion=f * 4 * k)
            for swap in (False, True):
                got = tavrilon.curve_curve_extrema(curve, line, tol) if swap else tavrilon.curve_curve_extrema(
                    line, curve, tol)
                ts = sorted(r[0] if swap else r[1] for r in got)
                where = (name, k, far, f, swap, got, want)
                assert len(ts) == len(want), where
                shifts = (0.0, hi - lo) if closed else (0.0,)
                for t0, t1, _ in want:
                    assert any(t0 - 1e-3 <= u - p <= t1 + 1e-3 for u in ts for p in shifts), where
                for r in got:
                    assert abs(r[2] - k * math.hypot(*curve_point_in_frame(r[0] if swap else r[1], case,
                                                                           frame)[1:])) <= rounding, where


def curve_point_in_frame(t, case, frame):
    """The point of the case's curve at t, built at the origin at scale 1, in
    the frame's coordinates (along the line, across it, up)."""
    p = still_curve(case, lambda q: Point3D(*in_frame(q, frame))).eval_point(t)
    o, a, c, u = frame if frame else ((0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0))
    w = [p.x - o[0], p.y - o[1], p.z - o[2]]
    return tuple(sum(w[i] * e[i] for i in range(3)) for e in (a, c, u))
