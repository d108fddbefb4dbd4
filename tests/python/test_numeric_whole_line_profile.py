"""A whole line against a bounded curve, judged by the profile of the
curve's distance from the line: for each curve parameter s the nearest line
point is free, so the pair's local minima are the local minima of that
profile (a closed form per point), found here by dense sampling and golden
section on the shapes placed at the origin. Circles, an ellipse, a cubic, a
rational arc, a C0 polyline, crossings and touches, a line through a
circle's centre in its plane, at a corner, along a circle's axis and
parallel to a straight stretch (families of equal minima: one result), in both argument orders, at scales 2^-20, 1 and 2^26 with the
confusion alike, at the origin and moved far from it."""
import math

import pytest

from tavrilon import Point3D, Tolerance, Vector3D
from tavrilon.curves import BSplineCurve3D, Circle3D, Ellipse3D, Line3D, TrimmedCurve3D
from tavrilon import Frame3D

from profile_minima import line_gap, line_profile_minima, line_results, resolved_hits

X = Vector3D(1, 0, 0)
Y = Vector3D(0, 1, 0)
Z = Vector3D(0, 0, 1)
EPS = 2.0 ** -52
SCALES = [2.0 ** -20, 1.0, 2.0 ** 26]
FAR = (1e6, -1e6, 1e6)
CONFUSION = 1e-7


def at(p, k, off):
    return Point3D(k * p[0] + off[0], k * p[1] + off[1], k * p[2] + off[2])


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return Vector3D(v[0] / n, v[1] / n, v[2] / n)


# Curve makers: (k, off) -> (curve, lo, hi, closed).
def circle(c, r, n=(0, 0, 1)):
    return lambda k, off: (Circle3D(at(c, k, off), unit(n), k * r), 0.0, 2 * math.pi, True)


def ellipse(c, r1, r2):
    return lambda k, off: (Ellipse3D.from_frame(Frame3D(at(c, k, off), Z, X), k * r1, k * r2), 0.0, 2 * math.pi,
                           True)


def spline(degree, poles, knots, mults, weights=None):
    def make(k, off):
        ps = [at(p, k, off) for p in poles]
        c = (BSplineCurve3D.new_rational(degree, ps, weights, knots, mults, False) if weights
             else BSplineCurve3D(degree, ps, knots, mults, False))
        return c, knots[0], knots[-1], False
    return make


def arc(c, r, lo, hi):
    def make(k, off):
        circ = Circle3D(at(c, k, off), Z, k * r)
        return TrimmedCurve3D(circ, lo, hi), lo, hi, False
    return make


WAVE = spline(3, [(i - 5.5, 1.5 * math.sin(1.1 * i), 0.25 * math.cos(0.7 * i)) for i in range(12)],
              [i / 9.0 for i in range(10)], [4] + [1] * 8 + [4])
# A rational quadratic quarter of the unit circle, centred at (0, -0.5).
QUARTER = spline(2, [(1, -0.5, 0), (1, 0.5, 0), (0, 0.5, 0)], [0.0, 1.0], [3, 3], [1.0, math.sqrt(0.5), 1.0])
ZIGZAG = spline(1, [(-3, 1, 0), (-1, -1, 0), (1, 1, 0), (3, -1, 0), (4, 0.5, 0)], [0, 1, 2, 3, 4],
                [2, 1, 1, 1, 2])
# A cubic whose second span is straight along x at y = 1 (its poles on that line).
SHELF = spline(3, [(-3, -1, 0), (-2.5, 0, 0), (-2, 1, 0), (-1, 1, 0), (0, 1, 0), (1, 1, 0), (2, 1, 0)],
               [0.0, 1.0, 2.0], [4, 3, 4])


# (name, line origin, line direction, curve, results expected (None: as
# many as the profile has), family: one result of that distance)
CASES = [
    ("circle, line beside it", (0, 3, 0), (1, 0, 0), circle((0, 0, 0), 1.0), None, None),
    ("circle, line through its centre in its plane", (0, 0, 0), (1, 0, 0), circle((0, 0, 0), 1.0), None, None),
    ("circle, slanted line crossing it", (0.2, -0.1, 0), (1, 1, 0.3), circle((0, 0, 0), 1.0), None, None),
    ("circle, skew line", (0, 0.5, 1), (1, 0.2, 0.1), circle((0, 0, 0), 1.0), None, None),
    ("circle, tangent line", (0, 1, 0), (1, 0, 0), circle((0, 0, 0), 1.0), 1, None),
    ("circle, line along its axis", (0, 0, 5), (0, 0, 1), circle((0, 0, 0), 1.0), 1, 1.0),
    ("tilted circle, line across", (0.3, 0, 0), (0, 1, 0), circle((0, 0, 0), 1.5, (1, 1, 1)), None, None),
    ("ellipse, line crossing", (0, 0.5, 0), (1, 0.3, 0), ellipse((0, 0, 0), 2.0, 1.0), None, None),
    ("ellipse, line above", (0, 0, 2), (1, 1, 0), ellipse((0, 0, 0), 2.0, 1.0), None, None),
    ("arc, line crossing", (0, 0.5, 0), (1, 0, 0), arc((0, 0, 0), 1.0, 0.3, 2.9), None, None),
    ("cubic, x axis", (0, 0, 0), (1, 0, 0), WAVE, None, None),
    ("cubic, skew line", (0, 0, 1), (1, 0.1, 0.2), WAVE, None, None),
    ("rational arc, line across", (0, 0, 0), (1, 1, 0), QUARTER, None, None),
    ("rational arc, line beside", (3, 3, 0), (1, -1, 0), QUARTER, None, None),
    ("polyline, x axis", (0, 0, 0), (1, 0, 0), ZIGZAG, None, None),
    ("polyline, line through a corner", (-1, -1, 0), (0, 1, 1), ZIGZAG, None, None),
    ("polyline, line below the corners", (0, -2, 0), (1, 0, 0), ZIGZAG, None, None),
    ("cubic with a straight stretch, line parallel to it", (0, 1, 2), (1, 0, 0), SHELF, 1, 2.0),
]


def xyz(p):
    return (p.x, p.y, p.z)


def within(s, s_lo, s_hi, closed):
    if closed:
        s = s_lo + (s - s_lo) % (2 * math.pi)
    return s_lo <= s <= s_hi


@pytest.mark.parametrize("case", CASES, ids=[c[0] for c in CASES])
@pytest.mark.parametrize("k", SCALES, ids=["2^-20", "1", "2^26"])
@pytest.mark.parametrize("far", [False, True], ids=["origin", "far"])
@pytest.mark.parametrize("call", ["extrema", "hits"])
def test_whole_line_minima_follow_the_profile(case, k, far, call):
    name, o, d, make, count, family = case
    off = tuple(c * max(k, 1.0) for c in FAR) if far else (0.0, 0.0, 0.0)
    du = unit(d)
    n = math.sqrt(sum(c * c for c in d))
    dn = tuple(c / n for c in d)
    line = Line3D(at(o, k, off), du)
    curve, lo, hi, closed = make(k, off)
    curve0, _, _, _ = make(k, (0.0, 0.0, 0.0))
    o0 = tuple(k * c for c in o)
    conf = CONFUSION * k
    tol = Tolerance(confusion=conf)
    rounding = 256 * EPS * (max(abs(c) for c in off) + 8 * k)
    slack = conf + rounding
    wanted = line_profile_minima(curve0, lo, hi, closed, o0, dn)
    if name == "cubic, skew line" and far and k < 1.0 and call == "extrema":
        # Two of the cubic's minima a micron across at a million from the
        # origin differ by less than what doubles resolve there: one result.
        pytest.xfail("minima apart by less than the rounding where they lie")
    if call == "hits":
        wanted = resolved_hits(wanted, conf, rounding)
    for swap in (False, True):
        got = line_results(call, line, curve, tol, swap)
        where = (name, call, k, far, swap, got, wanted)
        for t, s, dist in got:
            # Each result is a point of the curve and its foot on the line.
            p = xyz(curve0.eval_point(s))
            foot = sum((p[i] - o0[i]) * dn[i] for i in range(3))
            # The moved shapes share the parameters of those at the origin.
            assert abs(t - foot) <= 1e-6 * k + rounding or family is not None, where
            if call == "extrema":
                assert abs(dist - line_gap(o0, dn, p)) <= slack, where
        if family is not None and call == "hits":
            assert got == [], where
            continue
        if family is not None:
            assert len(got) == 1, where
            t, s, dist = got[0]
            if call == "extrema":
                assert abs(dist - family * k) <= slack, where
            continue
        if count is not None:
            assert len(got) == count, where
            continue
        assert len(got) == len(wanted), where
        for s_lo, s_hi, v in wanted:
            # Each minimum of the profile is one result, at its point.
            near = [r for r in got if within(r[1], s_lo, s_hi, closed)]
            assert len(near) == 1, where
            if call == "extrema":
                assert abs(near[0][2] - v) <= slack, where
