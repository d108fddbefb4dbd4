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

import numeric_oracle as O
import tavrilon
from tavrilon import Point3D, Tolerance, Vector3D
from tavrilon.curves import BSplineCurve3D, Circle3D, Ellipse3D, Line3D, TrimmedCurve3D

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

    return min(O.golden_section(f, a, b, 200), float(d[i]))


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


# Contacts that several crossings or minima make, each one result. name ->
# (k, off) -> (a, b, confusion in units of k, or a Tolerance maker).
def poly_corner(k, off):
    return BSplineCurve3D(1, [at(p, k, off) for p in [(-1, 1, 0), (1, 1, 0), (1, -1, 0)]], [0.0, 1.0, 2.0],
                          [2, 1, 2], False)


def square_seam_at_corner(k, off):
    w = math.sqrt(0.5)
    pts = [(1, 1, 0), (0, 1, 0), (-1, 1, 0), (-1, 0, 0), (-1, -1, 0), (0, -1, 0), (1, -1, 0), (1, 0, 0)]
    return BSplineCurve3D.new_rational(2, [at(p, k, off) for p in pts], [w, 1, w, 1, w, 1, w, 1],
                                       [0.0, 1.0, 2.0, 3.0, 4.0], [2, 2, 2, 2, 2], True)


def still_cubic(k, off):
    pts = [(-2, 1, 0), (-1, 0, 0), (0, 0, 0), (0, 0, 0), (1, 0, 0), (2, 1, 0)]
    return BSplineCurve3D(3, [at(p, k, off) for p in pts], [0.0, 0.5, 1.0], [4, 2, 4], False)


CONTACTS = {
    "corner in a circle": lambda k, off: (poly_corner(k, off), Circle3D(at((1, 1.5 - 5e-6, 0), k, off), Z, 0.5 * k),
                                          1e-5),
    "seam corner in a circle": lambda k, off: (square_seam_at_corner(k, off),
                                               Circle3D(at((1, 1.5 - 5e-5, 0), k, off), Z, 0.5 * k), 1e-4),
    "cubic standing still on a line": lambda k, off: (still_cubic(k, off), Line3D(at((0, 3e-8, 0), k, off), X),
                                                      1e-7),
    "line touching a circle": lambda k, off: (Line3D(at((0, 0, 0), k, off), X),
                                              Circle3D(at((0, 1, 0), k, off), Z, k), 1e-7),
}
# Confusions that name none: each is raised to what doubles resolve.
NO_CONFUSION = [0.0, 1e-15, float("nan"), -1.0]


def check_one_contact(a, b, tol, where):
    hits = tavrilon.intersect_curve_curve(a, b, tol)
    assert len(hits) == 1, (where, hits)
    near = [m for m in tavrilon.curve_curve_extrema(a, b, tol) if m[2] <= hits_reach(tol, a, b)]
    assert len(near) == 1, (where, near)
    s, t, d = near[0]
    p, q = a.eval_point(s), b.eval_point(t)
    assert math.dist((p.x, p.y, p.z), (q.x, q.y, q.z)) <= max(d, 0.0) * 1.01 + 1e-12 * reach(p), where


def reach(p):
    return max(abs(p.x), abs(p.y), abs(p.z), 1.0)


def hits_reach(tol, a, b):
    """The distance below which a minimum is a hit: the confusion, or what
    doubles resolve where it names none."""
    c = tol.confusion
    return c if math.isfinite(c) and c > 1e-12 else 1e-9


@pytest.mark.parametrize("name", sorted(CONTACTS))
@pytest.mark.parametrize("k,off", PLACEMENTS)
@pytest.mark.parametrize("swap", [False, True])
def test_one_contact_is_one_result(name, k, off, swap):
    a, b, f = CONTACTS[name](k, off)
    if swap:
        a, b = b, a
    check_one_contact(a, b, Tolerance(confusion=f * k), (name, k, off, swap))


@pytest.mark.parametrize("c", NO_CONFUSION)
@pytest.mark.parametrize("k,off", [(1.0, 0.0), (1e-6, 0.0), (1e8, 0.0)])
@pytest.mark.parametrize("swap", [False, True])
def test_a_touch_at_no_confusion_is_one_result(c, k, off, swap):
    a, b, _ = CONTACTS["line touching a circle"](k, off)
    if swap:
        a, b = b, a
    got = tavrilon.curve_curve_extrema(a, b, Tolerance(c * k if c > 0.0 else c))
    assert len(got) == 1 and got[0][2] <= 1e-12 * k, (c, k, off, swap, got)
    assert len(tavrilon.intersect_curve_curve(a, b, Tolerance(c * k if c > 0.0 else c))) == 1


@pytest.mark.parametrize("f", [1e-7, 1e-6, 1e-4, 1e-2])
@pytest.mark.parametrize("k,off", PLACEMENTS)
@pytest.mark.parametrize("swap", [False, True])
def test_equal_minima_sharing_a_point_are_two(f, k, off, swap):
    """The line along an ellipse's major axis meets its centre, from which
    both ends of the minor axis lie at distance 1: two minima, with one point
    on the line."""
    line = Line3D(at((-3, -3, 0), k, off), Vector3D(1, 1, 0))
    ell = Ellipse3D(at((0, 0, 0), k, off), Vector3D(1, 1, 0), Vector3D(1, -1, 0), 2.0 * k, k)
    a, b = (ell, line) if swap else (line, ell)
    got = tavrilon.curve_curve_extrema(a, b, Tolerance(confusion=f * k))
    ones = [m for m in got if abs(m[2] - k) <= 1e-9 * k + 1e-12 * abs(off)]
    angles = sorted(round((m[0] if swap else m[1]) / (math.pi / 2)) for m in ones)
    assert angles == [1, 3], (f, k, off, swap, got)


def vee(k, off):
    pts = [(-1, 0.6, 0), (0, 0.3, 0), (1, 0.6, 0)]
    return BSplineCurve3D(1, [at(p, k, off) for p in pts], [0.0, 0.5, 1.0], [2, 1, 2], False)


# A corner within confusion of a line it does not cross: the line as it is,
# as a segment and as that segment's B-spline image.
CORNER_PARTNERS = {
    "line": lambda k, off: Line3D(at((0, 0.3 - 5e-8, 0), k, off), X),
    "segment": lambda k, off: TrimmedCurve3D(Line3D(at((0, 0.3 - 5e-8, 0), k, off), X), -2.0 * k, 2.0 * k),
    "segment image": lambda k, off: TrimmedCurve3D(Line3D(at((0, 0.3 - 5e-8, 0), k, off), X), -2.0 * k,
                                                   2.0 * k).to_bspline(),
}


@pytest.mark.parametrize("partner", sorted(CORNER_PARTNERS))
@pytest.mark.parametrize("k,off", PLACEMENTS)
@pytest.mark.parametrize("swap", [False, True])
def test_a_corner_within_confusion_is_a_hit(partner, k, off, swap):
    a, b = vee(k, off), CORNER_PARTNERS[partner](k, off)
    if swap:
        a, b = b, a
    tol = Tolerance(confusion=1e-7 * k)
    hits = tavrilon.intersect_curve_curve(a, b, tol)
    where = (partner, k, off, swap, hits)
    assert len(hits) == 1, where
    corner = at((0, 0.3, 0), k, off)
    s = hits[0][2] if swap else hits[0][0]
    p = (b if swap else a).eval_point(s)
    assert math.dist((p.x, p.y, p.z), (corner.x, corner.y, corner.z)) <= 1e-9 * k + 1e-12 * abs(off), where


# Runs shared by two curves (overlaps, and equal minima along a stretch), each
# with its anchor worked out by hand from the rule: the first curve's base
# parameter when the run reaches it, else the second curve's, with the foot
# on the other curve there. Scaled by powers of two (a line's parameter
# scales with it, an angle or a B-spline's knots do not), with the
# confusion alike, and moved far from the origin.
RUN_PLACEMENTS = [(2.0**-20, 0.0), (2.0**-7, 0.0), (1.0, 0.0), (2.0**13, 0.0), (2.0**26, 0.0), (2.0**-4, 1e6),
                  (1.0, 1e6), (2.0**8, 1e6)]


def arc(r, lo, hi, k, off):
    return TrimmedCurve3D(Circle3D(at((0, 0, 0), k, off), Z, r * k), lo, hi)


def polyline(k, off, weights=None):
    """A zigzag of degree 1 with a corner at each knot 1, 2, 3."""
    pts = [at(p, k, off) for p in [(0, 0, 0), (1, 1, 0), (2, 0, 1), (3, 1, 1), (4, 0, 0)]]
    knots, mults = [0.0, 1.0, 2.0, 3.0, 4.0], [2, 1, 1, 1, 2]
    if weights is None:
        return BSplineCurve3D(1, pts, knots, mults, False)
    return BSplineCurve3D.new_rational(1, pts, weights, knots, mults, False)


def cubic(k, off):
    pts = [at(p, k, off) for p in [(0, 0, 0), (1, 2, 0), (2, -1, 1), (3, 2, -1), (4, 0, 1), (5, 1, 0)]]
    return BSplineCurve3D(3, pts, [0.0, 0.35, 0.7, 1.0], [4, 1, 1, 4], False)


# name -> (k, off) -> (a, b, distance / k, anchor of (a, b), anchor of (b, a),
# scale of a's parameter, scale of b's); an anchor is (s, t) in units of the
# parameters' scales.
RUNS = {
    # Run x in [2, 5]: a's base (x = 0) lies off it, b's (x = 2) on it.
    "segments sharing a run": lambda k, off: (segment((0, 0, 0), 0.0, 5.0, k, off),
                                              segment((2, 0, 0), 0.0, 5.0, k, off), 0.0, (2.0, 0.0), (0.0, 2.0),
                                              k, k),
    # Run x in [1, 3], b's base t = 2 at x = 1.
    "segment within a segment": lambda k, off: (segment((0, 0, 0), 0.0, 5.0, k, off),
                                                segment((-1, 0, 0), 2.0, 4.0, k, off), 0.0, (1.0, 2.0), (2.0, 1.0),
                                                k, k),
    "piece of a segment's image": lambda k, off: (segment((0, 0, 0), 0.0, 5.0, k, off),
                                                  image(segment((0, 0, 0), 0.0, 5.0, k, off)).extract(k, 3.0 * k),
                                                  0.0, (1.0, 1.0), (1.0, 1.0), k, k),
    "segment images, one raised": lambda k, off: (image(segment((0, 0, 0), 0.0, 5.0, k, off)),
                                                  image(segment((0, 0, 0), 1.0, 3.0, k, off)).elevate_degree(1),
                                                  0.0, (1.0, 1.0), (1.0, 1.0), k, k),
    "parallel segments sharing a run": lambda k, off: (segment((0, 0, 0), 0.0, 5.0, k, off),
                                                       segment((2, 1, 0), 0.0, 5.0, k, off), 1.0, (2.0, 0.0),
                                                       (0.0, 2.0), k, k),
    # Run over the angles [1, 2].
    "arcs sharing a run": lambda k, off: (arc(1.0, 0.0, 2.0, k, off), arc(1.0, 1.0, 3.0, k, off), 0.0, (1.0, 1.0),
                                          (1.0, 1.0), 1.0, 1.0),
    "arc and an image arc": lambda k, off: (arc(1.0, 0.0, 2.0, k, off), image(arc(1.0, 1.0, 3.0, k, off)), 0.0,
                                            (1.0, 1.0), (1.0, 1.0), 1.0, 1.0),
    "image arcs, one with a knot": lambda k, off: (image(arc(1.0, 0.0, 2.0, k, off)),
                                                   image(arc(1.0, 1.0, 3.0, k, off)).insert_knot(2.5, 1), 0.0,
                                                   (1.0, 1.0), (1.0, 1.0), 1.0, 1.0),
    "arc image and a piece of it": lambda k, off: (image(arc(1.0, 0.0, 3.0, k, off)),
                                                   image(arc(1.0, 0.0, 3.0, k, off)).extract(1.2, 2.5), 0.0,
                                                   (1.2, 1.2), (1.2, 1.2), 1.0, 1.0),
    "concentric arcs": lambda k, off: (arc(3.0, 0.0, 2.0, k, off), arc(1.0, 1.0, 3.0, k, off), 2.0, (1.0, 1.0),
                                       (1.0, 1.0), 1.0, 1.0),
    # The circle's base (angle 0) lies on the arc over [-1, 1]; the arc's
    # base, angle −1, is the circle's 2π − 1.
    "circle and an arc over its base": lambda k, off: (Circle3D(at((0, 0, 0), k, off), Z, k),
                                                       arc(1.0, -1.0, 1.0, k, off), 0.0, (0.0, 0.0),
                                                       (-1.0, 2.0 * math.pi - 1.0), 1.0, 1.0),
    "circle and an arc": lambda k, off: (Circle3D(at((0, 0, 0), k, off), Z, k), arc(1.0, 1.0, 3.0, k, off), 0.0,
                                         (1.0, 1.0), (1.0, 1.0), 1.0, 1.0),
    # Arcs running on across the circle's base, the long way round from
    # much of the run: the circle's angle 0 is the arc's 2π.
    "circle and an arc on across its base": lambda k, off: (Circle3D(at((0, 0, 0), k, off), Z, k),
                                                            arc(1.0, 2.0, 7.0, k, off), 0.0, (0.0, 2.0 * math.pi),
                                                            (2.0, 2.0), 1.0, 1.0),
    "circle and an arc from below its base": lambda k, off: (Circle3D(at((0, 0, 0), k, off), Z, k),
                                                             arc(1.0, -3.0, 2.5, k, off), 0.0, (0.0, 0.0),
                                                             (-3.0, 2.0 * math.pi - 3.0), 1.0, 1.0),
    # The arc stops short of angle 2π: the image's base, angle 0.5, is the
    # anchor, from whichever way round it is reached.
    "circle and an image arc short of its base": lambda k, off: (Circle3D(at((0, 0, 0), k, off), Z, k),
                                                                 image(arc(1.0, 0.5, 6.0, k, off)), 0.0,
                                                                 (0.5, 0.5), (0.5, 0.5), 1.0, 1.0),
    # Runs over corners of a polyline, a rational one, and a cubic.
    "polyline and a piece over corners": lambda k, off: (polyline(k, off), polyline(k, off).extract(0.5, 2.5), 0.0,
                                                         (0.5, 0.5), (0.5, 0.5), 1.0, 1.0),
    "rational polyline and a piece": lambda k, off: (polyline(k, off, [1.0, 2.0, 0.5, 1.0, 1.5]),
                                                     polyline(k, off, [1.0, 2.0, 0.5, 1.0, 1.5]).extract(0.6, 3.2),
                                                     0.0, (0.6, 0.6), (0.6, 0.6), 1.0, 1.0),
    "cubic and a raised piece": lambda k, off: (cubic(k, off), cubic(k, off).extract(0.3, 0.8).elevate_degree(1),
                                                0.0, (0.3, 0.3), (0.3, 0.3), 1.0, 1.0),
    "trimmed copies of a cubic": lambda k, off: (TrimmedCurve3D(cubic(k, off), 0.2, 0.6),
                                                 TrimmedCurve3D(cubic(k, off), 0.4, 0.9), 0.0, (0.4, 0.4), (0.4, 0.4),
                                                 1.0, 1.0),
}


def same_parameter(c, got, want, scale, slack):
    """Whether parameter `got` of curve c is `want`, modulo a whole
    circle's period."""
    lo, hi = c.bounds()
    period = 2.0 * math.pi if isinstance(c, Circle3D) else None
    gap = got - want
    if period is not None:
        gap = math.remainder(gap, period)
    return abs(gap) <= slack * scale


@pytest.mark.parametrize("name", sorted(RUNS))
@pytest.mark.parametrize("k,off", RUN_PLACEMENTS)
@pytest.mark.parametrize("swap", [False, True])
def test_a_shared_run_is_reported_at_the_base_it_reaches(name, k, off, swap):
    a, b, d, ab, ba, ka, kb = RUNS[name](k, off)
    if swap:
        a, b, ka, kb = b, a, kb, ka
    s0, t0 = ba if swap else ab
    want = (s0 * ka, t0 * kb)
    tol = Tolerance(confusion=1e-7 * k)
    # What doubles resolve of a parameter far from the origin, in units of
    # the scale.
    slack = 1e-9 + 1e-14 * off / k
    # The run is one result at its distance (other minima, such as a
    # polyline's corner against the end of a piece, are the corpus's to
    # judge).
    got = tavrilon.curve_curve_extrema(a, b, tol)
    where = (name, k, off, swap, got, want)
    run = [m for m in got if abs(m[2] - d * k) <= slack * k]
    assert len(run) == 1, where
    s, t, _ = run[0]
    assert same_parameter(a, s, want[0], ka, slack) and same_parameter(b, t, want[1], kb, slack), where
    if d == 0.0:
        hits = tavrilon.intersect_curve_curve(a, b, tol)
        where = (name, k, off, swap, hits, want)
        assert len(hits) == 1, where
        assert same_parameter(a, hits[0][0], want[0], ka, slack), where
        assert same_parameter(b, hits[0][2], want[1], kb, slack), where
