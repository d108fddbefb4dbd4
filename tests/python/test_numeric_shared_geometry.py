"""Curves that share geometry: families of equal minima and overlaps, and
contacts that several minima or crossings make.

A family of equal minima or an overlap comes back once, at the first curve's
base parameter (the start of its range or period, 0 for a whole line) when
the family reaches it, else at the second curve's, else at its lowest
member; where the first curve's base point faces the whole family (a circle
about it), at the second curve's base parameter too. Whether a family
reaches a base point is judged here by an oracle of its own: the distance
from that point to the other curve (dense samples of the other curve, then
a golden-section search about the nearest) equals the family's distance.

Every case runs in both argument orders, scaled and moved far from the
origin, at a fine and a coarse confusion, with segments also as their
B-spline images.
"""
import math

import numpy as np
import pytest

import tavrilon
from tavrilon import Point3D, Tolerance, Vector3D
from tavrilon.curves import Circle3D, Line3D, TrimmedCurve3D

X = Vector3D(1, 0, 0)
Z = Vector3D(0, 0, 1)
# (scale, offset): the shapes are k·p + off.
PLACEMENTS = [(1.0, 0.0), (1e-6, 0.0), (1e8, 0.0), (1.0, 1e4), (1e3, -3e6)]
CONFUSIONS = [1e-7, 1e-2]
# The search window of a whole line in the oracle, in units of the scale.
LINE_REACH = 50.0


def at(p, k, off):
    return Point3D(k * p[0] + off, k * p[1] + off, k * p[2] + off)


def segment(p, lo, hi, k, off):
    return TrimmedCurve3D(Line3D(at(p, k, off), X), k * lo, k * hi)


def image(c):
    return c.to_bspline()


def base_of(c):
    """The base parameter: the start of a range or a period, 0 for a whole
    line."""
    lo, hi = c.bounds()
    return lo if math.isfinite(lo) else 0.0


def dense(c, k):
    lo, hi = c.bounds()
    if not math.isfinite(lo):
        lo, hi = -LINE_REACH * k, LINE_REACH * k
    return lo, hi


def gap_to(c, p, k, n=4001):
    """The distance from point p to curve c: dense samples, then a
    golden-section search between the neighbours of the nearest."""
    lo, hi = dense(c, k)
    us = np.linspace(lo, hi, n)
    q = np.array([[v.x, v.y, v.z] for v in c.eval_points(list(us))])
    d = np.linalg.norm(q - np.array([p.x, p.y, p.z]), axis=1)
    i = int(np.argmin(d))
    a, b = us[max(i - 1, 0)], us[min(i + 1, n - 1)]

    def f(u):
        v = c.eval_point(float(u))
        return math.dist((v.x, v.y, v.z), (p.x, p.y, p.z))

    g = (math.sqrt(5.0) - 1.0) / 2.0
    for _ in range(200):
        x1, x2 = b - g * (b - a), a + g * (b - a)
        if f(x1) <= f(x2):
            b = x2
        else:
            a = x1
    return min(f(0.5 * (a + b)), float(d[i]))


# name -> (k, off) -> (a, b, family distance in units of k)
FAMILIES = {
    "parallel segments": lambda k, off: (segment((0, 0, 0), 0.0, 5.0, k, off), segment((1, 1, 0), 0.0, 5.0, k, off),
                                         1.0),
    "overlapping segments": lambda k, off: (segment((0, 0, 0), 0.0, 5.0, k, off),
                                            segment((1, 0, 0), 0.0, 5.0, k, off), 0.0),
    "segment within a segment": lambda k, off: (segment((0, 0, 0), 0.0, 5.0, k, off),
                                                segment((1, 2, 0), 0.0, 2.0, k, off), 2.0),
    "parallel segment images": lambda k, off: (image(segment((0, 0, 0), 0.0, 5.0, k, off)),
                                               image(segment((1, 1, 0), 0.0, 5.0, k, off)), 1.0),
    "overlapping segment images": lambda k, off: (image(segment((0, 0, 0), 0.0, 5.0, k, off)),
                                                  image(segment((1, 0, 0), 0.0, 5.0, k, off)), 0.0),
    "whole line beside a segment": lambda k, off: (Line3D(at((-2, 1, 0), k, off), X),
                                                   segment((0, 0, 0), 0.0, 5.0, k, off), 1.0),
    "axis through a circle": lambda k, off: (Line3D(at((0, 0, 0), k, off), Z),
                                             Circle3D(at((0, 0, 0), k, off), Z, k), 1.0),
    "concentric circles": lambda k, off: (Circle3D(at((0, 0, 0), k, off), Z, 3.0 * k),
                                          Circle3D(at((0, 0, 0), k, off), Z, k), 2.0),
}


def expected_bases(a, b, d, k, slack):
    """Which parameters the report must sit on: [(0, a's base)] when the
    family reaches a's base point (with (1, b's base) too when b's base
    point faces a's at the family's distance), else [(1, b's base)]."""
    pa = a.eval_point(base_of(a))
    pb = b.eval_point(base_of(b))
    if abs(gap_to(b, pa, k) - d) <= slack:
        both = abs(math.dist((pa.x, pa.y, pa.z), (pb.x, pb.y, pb.z)) - d) <= slack
        return [(0, base_of(a))] + ([(1, base_of(b))] if both else [])
    assert abs(gap_to(a, pb, k) - d) <= slack, "the case's family reaches neither base"
    return [(1, base_of(b))]


@pytest.mark.parametrize("name", sorted(FAMILIES))
@pytest.mark.parametrize("k,off", PLACEMENTS)
@pytest.mark.parametrize("f", CONFUSIONS)
@pytest.mark.parametrize("swap", [False, True])
def test_a_family_is_reported_once_at_the_base_it_reaches(name, k, off, f, swap):
    a, b, d = FAMILIES[name](k, off)
    if swap:
        a, b = b, a
    tol = Tolerance(confusion=f * k)
    slack = 1e-9 * k + 1e-12 * abs(off)
    bases = expected_bases(a, b, d * k, k, slack)
    got = tavrilon.curve_curve_extrema(a, b, tol)
    where = (name, k, off, f, swap, got)
    assert len(got) == 1, where
    s, t, dist = got[0]
    assert abs(dist - d * k) <= slack, where
    p, q = a.eval_point(s), b.eval_point(t)
    assert abs(math.dist((p.x, p.y, p.z), (q.x, q.y, q.z)) - dist) <= slack, where
    for side, base in bases:
        x = (s, t)[side]
        assert abs(x - base) <= 1e-9 * (abs(base) + k), (where, "not at the base", side, base)
    if d == 0.0:
        hits = tavrilon.intersect_curve_curve(a, b, tol)
        assert len(hits) == 1, (where, hits)
        assert abs(hits[0][0] - s) <= 1e-9 * (abs(s) + k) and abs(hits[0][2] - t) <= 1e-9 * (abs(t) + k), (
            where, hits)
