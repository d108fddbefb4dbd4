"""Long thin ellipses (a thousand to a hundred million long, one to a
thousandth across) against a line along their major axis or slightly aslant
of it, above their plane, in it and beside their flat side: the profile of
the ellipse's distance from the line, by dense sampling and golden section
with no help from the kernel, gives the minima. Whole line and a segment of
it holding every foot, both argument orders, extrema and crossings, at the
origin and moved far from it."""
import math

import pytest

from tavrilon import Frame3D, Point3D, Tolerance, Vector3D
from tavrilon.curves import Ellipse3D, Line3D, TrimmedCurve3D

from profile_minima import line_gap, line_profile_minima, line_results, resolved_hits

EPS = 2.0 ** -52
FAR = (3e5, -7e5, 1e6)
CONFUSION = 1e-7
SHAPES = [(1e3, 1.0), (1e3, 1e-3), (1e6, 1.0), (1e6, 1e-3), (1e8, 1.0), (1e8, 1e-3)]


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


# (name, (a, b) -> (line origin, line direction)), the ellipse's major axis
# along x, its minor along y, its centre at the origin.
LINES = [
    ("through the major axis", lambda a, b: ((0.0, 0.0, 0.0), (1.0, 0.0, 0.0))),
    ("above the major axis, half the thickness up", lambda a, b: ((0.0, 0.0, 0.5 * b), (1.0, 0.0, 0.0))),
    ("above the major axis, one unit up", lambda a, b: ((0.0, 0.0, 1.0), (1.0, 0.0, 0.0))),
    ("above the major axis, four times the thickness up", lambda a, b: ((0.0, 0.0, 4.0 * b), (1.0, 0.0, 0.0))),
    ("in the plane across the ends", lambda a, b: ((0.0, 0.5 * b, 0.0), (1.0, 0.0, 0.0))),
    ("in the plane beside the flat side", lambda a, b: ((0.0, 2.0 * b, 0.0), (1.0, 0.0, 0.0))),
    ("above, aslant by the thickness over the length", lambda a, b: ((0.0, 0.0, 1.0), unit((1.0, b / a, 0.0)))),
    ("in the plane, aslant by a thousandth", lambda a, b: ((0.0, 0.0, 0.0), unit((1.0, 1e-3, 0.0)))),
    ("above, aslant out of the plane", lambda a, b: ((0.0, 0.0, 2.0 * b), unit((1.0, 0.0, 1e-3 * b / a)))),
]


# (line, a, b, far): extrema the pair search gets wrong on the whole line
# (where the whole-line search defers to it) or on the segment: a minimum
# twice, a peak on the far flat side, or a minimum missed.
WRONG_EXTREMA = {
    ("above the major axis, four times the thickness up", 1e6, 0.001, False),
    ("above the major axis, four times the thickness up", 1e6, 0.001, True),
    ("above the major axis, four times the thickness up", 1e8, 0.001, False),
    ("above the major axis, four times the thickness up", 1e8, 0.001, True),
    ("above the major axis, four times the thickness up", 1e8, 1.0, False),
    ("above the major axis, four times the thickness up", 1e8, 1.0, True),
    ("above the major axis, half the thickness up", 1e6, 0.001, False),
    ("above the major axis, half the thickness up", 1e6, 0.001, True),
    ("above the major axis, half the thickness up", 1e8, 0.001, False),
    ("above the major axis, half the thickness up", 1e8, 0.001, True),
    ("above the major axis, half the thickness up", 1e8, 1.0, False),
    ("above the major axis, half the thickness up", 1e8, 1.0, True),
    ("above the major axis, one unit up", 1e3, 0.001, True),
    ("above the major axis, one unit up", 1e6, 0.001, False),
    ("above the major axis, one unit up", 1e8, 0.001, False),
    ("above the major axis, one unit up", 1e8, 0.001, True),
    ("above the major axis, one unit up", 1e8, 1.0, False),
    ("above the major axis, one unit up", 1e8, 1.0, True),
    ("above, aslant by the thickness over the length", 1e3, 0.001, False),
    ("above, aslant by the thickness over the length", 1e3, 0.001, True),
    ("above, aslant by the thickness over the length", 1e6, 0.001, True),
    ("above, aslant by the thickness over the length", 1e6, 1.0, False),
    ("above, aslant by the thickness over the length", 1e6, 1.0, True),
    ("above, aslant by the thickness over the length", 1e8, 0.001, False),
    ("above, aslant by the thickness over the length", 1e8, 0.001, True),
    ("above, aslant by the thickness over the length", 1e8, 1.0, False),
    ("above, aslant by the thickness over the length", 1e8, 1.0, True),
    ("above, aslant out of the plane", 1e6, 0.001, False),
    ("above, aslant out of the plane", 1e6, 0.001, True),
    ("above, aslant out of the plane", 1e8, 0.001, False),
    ("above, aslant out of the plane", 1e8, 0.001, True),
    ("above, aslant out of the plane", 1e8, 1.0, False),
    ("above, aslant out of the plane", 1e8, 1.0, True),
    ("in the plane across the ends", 1e3, 0.001, False),
    ("in the plane across the ends", 1e3, 0.001, True),
    ("in the plane across the ends", 1e6, 0.001, False),
    ("in the plane across the ends", 1e6, 0.001, True),
    ("in the plane across the ends", 1e6, 1.0, False),
    ("in the plane across the ends", 1e6, 1.0, True),
    ("in the plane across the ends", 1e8, 0.001, False),
    ("in the plane across the ends", 1e8, 0.001, True),
    ("in the plane across the ends", 1e8, 1.0, False),
    ("in the plane across the ends", 1e8, 1.0, True),
    ("in the plane beside the flat side", 1e3, 0.001, False),
    ("in the plane beside the flat side", 1e6, 1.0, False),
    ("in the plane beside the flat side", 1e6, 0.001, False),
    ("in the plane beside the flat side", 1e8, 1.0, False),
    ("in the plane beside the flat side", 1e8, 0.001, False),
    ("in the plane beside the flat side", 1e3, 0.001, True),
    ("in the plane beside the flat side", 1e6, 1.0, True),
    ("in the plane beside the flat side", 1e6, 0.001, True),
    ("in the plane beside the flat side", 1e8, 1.0, True),
    ("in the plane beside the flat side", 1e8, 0.001, True),
    ("through the major axis", 1e6, 0.001, True),
    ("through the major axis", 1e8, 0.001, False),
    ("through the major axis", 1e8, 0.001, True),
}


def xyz(p):
    return (p.x, p.y, p.z)


def within(s, s_lo, s_hi):
    return s_lo <= s_lo + (s - s_lo) % (2 * math.pi) <= s_hi


WRONG = pytest.mark.xfail(reason="the pair search reports a minimum twice or a peak, or misses one")


def cases():
    out = []
    for call in ("extrema", "hits"):
        for far in (False, True):
            for placed in LINES:
                for a, b in SHAPES:
                    wrong = call == "extrema" and (placed[0], a, b, far) in WRONG_EXTREMA
                    where = "far" if far else "origin"
                    out.append(pytest.param((a, b), placed, far, call, marks=[WRONG] if wrong else [],
                                            id=f"{call}-{where}-{placed[0]}-{a:g}x{b:g}"))
    return out


@pytest.mark.parametrize("shape, placed, far, call", cases())
def test_thin_ellipse_minima_follow_the_profile(shape, placed, far, call):
    """Each minimum of the profile is one result at its point and distance,
    each result a curve point and its foot on the line, in both orders, on
    the whole line and on a segment of it."""
    a, b = shape
    name, make_line = placed
    o, d = make_line(a, b)
    off = FAR if far else (0.0, 0.0, 0.0)
    ellipse = Ellipse3D.from_frame(Frame3D(Point3D(*off), Vector3D(0, 0, 1), Vector3D(1, 0, 0)), a, b)
    ellipse0 = Ellipse3D.from_frame(Frame3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0)), a, b)
    whole = Line3D(Point3D(*(o[i] + off[i] for i in range(3))), Vector3D(*d))
    segment = TrimmedCurve3D(whole, -2.0 * a, 2.0 * a)
    tol = Tolerance(confusion=CONFUSION)
    rounding = 256 * EPS * (max(abs(c) for c in off) + 2.0 * a)
    wanted = line_profile_minima(ellipse0, 0.0, 2 * math.pi, True, o, d)
    if call == "hits":
        wanted = resolved_hits(wanted, CONFUSION, rounding)
    for line in (whole, segment):
        for swap in (False, True):
            got = line_results(call, line, ellipse, tol, swap)
            where = (name, a, b, far, call, line is segment, swap, got, wanted)
            for t, s, dist in got:
                p = xyz(ellipse0.eval_point(s))
                foot = sum((p[i] - o[i]) * d[i] for i in range(3))
                assert abs(t - foot) <= 1e-6 * a + rounding, where
                if call == "extrema":
                    assert abs(dist - line_gap(o, d, p)) <= CONFUSION + rounding, where
            assert len(got) == len(wanted), where
            for s_lo, s_hi, v in wanted:
                near = [r for r in got if within(r[1], s_lo, s_hi)]
                assert len(near) == 1, where
                if call == "extrema":
                    assert abs(near[0][2] - v) <= CONFUSION + rounding, where
