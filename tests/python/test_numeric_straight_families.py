"""Families of equal minima along a straight run: a degree-1 B-spline
(plain or rational, its weights making the speed uneven along the run)
whose middle span runs parallel to a line, a segment or another polyline at
distance 1. Every pair of points facing each other across the run is a
minimum; `curve_curve_extrema` reports the family once, at a point of the
run, in both argument orders, scaled and moved far from the origin."""
import math

import pytest

import tavrilon
from tavrilon import Point3D, Tolerance, Vector3D
from tavrilon.curves import BSplineCurve3D, Line3D, TrimmedCurve3D

from profile_minima import profile_minima

X = Vector3D(1, 0, 0)
# (scale, offset): the shapes are k·p + off.
PLACEMENTS = [(1.0, 0.0), (1e3, 0.0), (1e-3, 0.0), (1.0, 1e4), (1e6, -3e7)]
CONFUSIONS = [1e-7, 1e-4]
# The run from (1, 1, 0) to (4, 1, 0), between two legs going up.
RUN = [(0, 3, 0), (1, 1, 0), (4, 1, 0), (5, 3, 0)]


def at(p, k, off):
    return Point3D(k * p[0] + off, k * p[1] + off, k * p[2] + off)


def polyline(points, k, off, weights=None):
    poles = [at(p, k, off) for p in points]
    knots = [float(i) for i in range(len(points))]
    mults = [2] + [1] * (len(points) - 2) + [2]
    if weights is None:
        return BSplineCurve3D(1, poles, knots, mults, False)
    return BSplineCurve3D.new_rational(1, poles, weights, knots, mults, False)


# name -> (k, off) -> (curve with the run, partner along y = 0)
CASES = {
    "rational run, line": lambda k, off: (polyline(RUN, k, off, [1.0, 2.0, 0.5, 1.0]), Line3D(at((0, 0, 0), k, off), X)),
    "rational run, heavy end": lambda k, off: (polyline(RUN, k, off, [1.0, 1.0, 3.0, 1.0]),
                                               Line3D(at((0, 0, 0), k, off), X)),
    "rational run, segment": lambda k, off: (polyline(RUN, k, off, [1.0, 2.0, 0.5, 1.0]),
                                             TrimmedCurve3D(Line3D(at((0, 0, 0), k, off), X), -k, 6.0 * k)),
    "rational run, polyline": lambda k, off: (polyline(RUN, k, off, [1.0, 2.0, 0.5, 1.0]),
                                              polyline([(-1, -2, 0), (0, 0, 0), (6, 0, 0), (7, -2, 0)], k, off)),
    "plain run, line": lambda k, off: (polyline(RUN, k, off), Line3D(at((0, 0, 0), k, off), X)),
}


@pytest.mark.parametrize("name", sorted(CASES))
@pytest.mark.parametrize("k,off", PLACEMENTS)
def test_a_family_along_a_straight_run_comes_back_once(name, k, off):
    run, partner = CASES[name](k, off)
    for f in CONFUSIONS:
        tol = Tolerance(confusion=f * k)
        for swap in (False, True):
            got = tavrilon.curve_curve_extrema(partner, run, tol) if swap else tavrilon.curve_curve_extrema(
                run, partner, tol)
            where = (name, k, off, f, swap, got)
            assert len(got) == 1, where
            s, t, d = got[0]
            if swap:
                s, t = t, s
            p = run.eval_point(s)
            q = partner.eval_point(t)
            rounding = 1e-12 * (k + abs(off))
            # On the run, facing its foot across the gap.
            assert k - rounding <= (p.x - off) <= 4 * k + rounding, where
            assert abs((p.y - off) - k) <= rounding, where
            assert abs(p.x - q.x) <= rounding and abs((q.y - off)) <= rounding, where
            assert abs(d - k) <= rounding + 1e-12 * k, where


# Level stretches (shelves) parallel to the x axis at height 5, x = 2 to 6.
# A shelf is a minimum only where the distance does not fall beyond either
# of its ends: rising beyond both, or rising beyond one where the curve ends
# at the other. Beside a fall it is the top of a slope, however level.
SHELVES = {
    "rising at both ends": [(0, 7, 0), (2, 5, 0), (6, 5, 0), (8, 7, 0)],
    "rising to the curve's end": [(0, 7, 0), (2, 5, 0), (6, 5, 0)],
    "falling to the curve's start": [(0, 1, 0), (2, 5, 0), (6, 5, 0)],
    "falling at both ends": [(0, 1, 0), (2, 5, 0), (6, 5, 0), (8, 2, 0)],
}


def height_on(points, t):
    """The height of a polyline with knots 0, 1, 2, ... at t."""
    i = min(int(t), len(points) - 2)
    return points[i][1] + (t - i) * (points[i + 1][1] - points[i][1])


@pytest.mark.parametrize("name", sorted(SHELVES))
@pytest.mark.parametrize("k,off", PLACEMENTS)
@pytest.mark.parametrize("whole", [True, False], ids=["line", "segment"])
def test_a_shelf_is_a_minimum_only_where_the_distance_rises_beyond_it(name, k, off, whole):
    points = SHELVES[name]
    n = len(points) - 1
    samples = 6000
    expected = profile_minima(lambda t: height_on(points, t), 0.0, float(n), samples)
    shelf = polyline(points, k, off)
    axis = Line3D(at((0, 0, 0), k, off), X)
    # The segment reaches far beyond the polyline, its ends no minima.
    partner = axis if whole else TrimmedCurve3D(axis, -10.0 * k, 20.0 * k)
    rounding = 1e-12 * (k + abs(off))
    slack = n / samples
    for f in CONFUSIONS:
        tol = Tolerance(confusion=f * k)
        for swap in (False, True):
            got = tavrilon.curve_curve_extrema(partner, shelf, tol) if swap else tavrilon.curve_curve_extrema(
                shelf, partner, tol)
            where = (name, k, off, f, swap, got, expected)
            assert len(got) == len(expected), where
            for (s, t, d), (lo, hi, height) in zip(got, sorted(expected, key=lambda m: m[2])):
                if swap:
                    s, t = t, s
                p = shelf.eval_point(s)
                q = partner.eval_point(t)
                assert abs(d - height * k) <= rounding + 1e-12 * k, where
                assert lo - slack <= s <= hi + slack, where
                assert abs(p.x - q.x) <= rounding and abs(q.y - off) <= rounding, where
