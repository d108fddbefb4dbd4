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
from tavrilon.curves import BSplineCurve3D, Circle3D, Ellipse3D, Hyperbola3D, Line3D, Parabola3D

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
