"""Ends, corners, knots and seams in the numeric curve functions, on exact
inputs whose answers are closed forms, in both argument orders, at several
scales, far from the origin and at several confusions:

- an end, a corner or a knot is a minimum only where the distance rises into
  the domain (to second order where it is flat there): the far end of a half
  circle, the ends of a half circle beside a line, a parabola's apex between
  two crossings and a circle's quarter point under a line are saddles or
  maxima, none of them a result; a segment ending at its foot, a polyline's
  corner and an arch's smooth double knot are minima;
- a parameter at a seam comes out as the seam (0, not a denormal nor a hair
  below 2π), and one contact at a seam is one result: on circles, ellipses,
  their periodic B-spline images, and trimmed pieces across the
  seam; a parabola's apex and a hyperbola's vertex come out at 0. A curve
  that closes on a range (a clamped closed B-spline, a whole turn trimmed)
  has two ends: an answer at both is one at each end.
- a run that slopes along a nearly parallel line has its minimum at the
  corner it slopes down to (no family), a curve standing still at a knot is
  no minimum there where it moves on towards the other curve, and each
  answer passes an oracle (the valley sampled densely), at scales 2^-20 to
  2^26, moved out, in both orders.

TAVRILON_SEAM_SWEEP=all runs every scale, placement and confusion (the
default runs a few)."""
import math
import os

import pytest

import tavrilon
from tavrilon import Frame3D, Point3D, Tolerance, Vector3D
from tavrilon.curves import (BSplineCurve3D, Circle3D, Ellipse3D, Hyperbola3D, Line3D, Parabola3D,
                             TrimmedCurve3D)
from numeric_oracle import golden_section

PI = math.pi
TWO_PI = 2.0 * math.pi
W = math.sqrt(0.5)
X = Vector3D(1, 0, 0)
Y = Vector3D(0, 1, 0)
Z = Vector3D(0, 0, 1)

ALL = os.environ.get("TAVRILON_SEAM_SWEEP", "") == "all"
SCALES = (1e-6, 1e-3, 1.0, 1e3, 1e8) if ALL else (1e-6, 1.0, 1e8)
CONFUSIONS = (1e-7, 1e-5, 1e-3, 1e-2) if ALL else (1e-7, 1e-2)
FAR = (5e5, 5e6, 100.0)


class Place:
    """Scale k and offset: points move, lengths and length parameters scale,
    angles and knots stay."""

    def __init__(self, k, far):
        self.k = k
        self.o = tuple(k * c for c in FAR) if far else (0.0, 0.0, 0.0)
        self.far = far

    def p(self, x, y, z):
        return Point3D(self.k * x + self.o[0], self.k * y + self.o[1], self.k * z + self.o[2])


def circle(at, radius=1.0):
    return Circle3D.from_frame(Frame3D(at.p(0, 0, 0), Z, X), radius * at.k)


def ellipse(at):
    return Ellipse3D.from_frame(Frame3D(at.p(0, 0, 0), Z, X), 2.0 * at.k, at.k)


def clamped_circle(at):
    """The unit circle as a clamped rational quadratic from its seam round to
    it, knots at the quarter points."""
    poles = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1), (1, 0)]
    return BSplineCurve3D.new_rational(2, [at.p(x, y, 0) for x, y in poles], [1.0, W] * 4 + [1.0],
                                       [0.0, PI / 2, PI, 1.5 * PI, TWO_PI], [3, 2, 2, 2, 3], False)


def lower_half(at):
    return BSplineCurve3D.new_rational(2, [at.p(1, 2, 0), at.p(1, 1, 0), at.p(0, 1, 0), at.p(-1, 1, 0),
                                           at.p(-1, 2, 0)], [1.0, W, 1.0, W, 1.0], [0.0, 0.5, 1.0], [3, 2, 3],
                                       False)


def parabola(at):
    return Parabola3D.from_frame(Frame3D(at.p(0, 0, 0), Z, Y), at.k)


def hyperbola(at):
    return Hyperbola3D.from_frame(Frame3D(at.p(0, 0, 0), Z, X), at.k, at.k)


def line(at, x, y, z, d):
    return Line3D(at.p(x, y, z), d)


def segment(at, x, y, z, d, first, last):
    return TrimmedCurve3D(line(at, x, y, z, d), first * at.k, last * at.k)


def arch(at):
    """A symmetric quadratic arch with a smooth double knot at its bottom."""
    return BSplineCurve3D(2, [at.p(-2, 0, 0), at.p(-1, -2, 0), at.p(0, -2, 0), at.p(1, -2, 0), at.p(2, 0, 0)],
                          [0.0, 0.5, 1.0], [3, 2, 3], False)


def polyline(at):
    return BSplineCurve3D(1, [at.p(-1, 1, 0), at.p(0, 0, 0), at.p(1, 1, 0)], [0.0, 1.0, 2.0], [2, 1, 2], False)


S1 = 0.06324555320336758  # the parabola's crossings with y = 0.001: ±√0.004

# (name, make(at) -> (a, b), expected [(s, t, d)] with s, t and d as
# functions of the scale k, and whether s, t are lengths ("L") or stay ("A")).
EXTREMA = [
    ("lower half circle's far end is a maximum along it", lambda at: (lower_half(at), line(at, 3, 0, 0, Y)),
     [(0.0, 2.0, 2.0)], "AL"),
    ("half circle's ends beside a line are saddles", lambda at: (TrimmedCurve3D(circle(at), 0.0, PI),
                                                                 line(at, 0, -5, 0, Y)),
     [(PI / 2, 6.0, 0.0)], "AL"),
    ("parabola's apex between its crossings is no minimum", lambda at: (parabola(at), line(at, 0, 0.001, 0, X)),
     [(-S1, S1, 0.0), (S1, -S1, 0.0)], "LL"),
    ("line over a circle: the quarter point is a saddle", lambda at: (line(at, -5, 0, 1, X), circle(at)),
     [(4.0, PI, 1.0), (6.0, 0.0, 1.0)], "LA"),
    ("line over the circle's periodic B-spline", lambda at: (line(at, -5, 0, 1, X), circle(at).to_bspline()),
     [(4.0, PI, 1.0), (6.0, 0.0, 1.0)], "LA"),
    ("line over the circle's clamped B-spline: at each end", lambda at: (line(at, -5, 0, 1, X), clamped_circle(at)),
     [(4.0, PI, 1.0), (6.0, 0.0, 1.0), (6.0, TWO_PI, 1.0)], "LA"),
    ("line over an ellipse", lambda at: (line(at, -5, 0, 1, X), ellipse(at)), [(3.0, PI, 1.0), (7.0, 0.0, 1.0)],
     "LA"),
    ("line over the ellipse's B-spline", lambda at: (line(at, -5, 0, 1, X), ellipse(at).to_bspline()),
     [(3.0, PI, 1.0), (7.0, 0.0, 1.0)], "LA"),
    ("segment ending at its foot", lambda at: (segment(at, 0, 0, 0, X, -1.0, 0.0), line(at, 0, -5, 1, Y)),
     [(0.0, 5.0, 1.0)], "LL"),
    ("polyline's corner over a line", lambda at: (polyline(at), line(at, -5, -1, 0, X)), [(1.0, 5.0, 1.0)], "AL"),
    ("arch's smooth double knot over a line", lambda at: (arch(at), line(at, -5, -3, 0, X)), [(0.5, 5.0, 1.0)],
     "AL"),
    ("circle above a vertical line at its seam", lambda at: (circle(at), line(at, 1, 0, -5, Z)),
     [(0.0, 5.0, 0.0)], "AL"),
    ("trimmed circle across its seam under a line", lambda at: (TrimmedCurve3D(circle(at), -1.0, 1.0),
                                                                line(at, -5, 0, 1, X)),
     [(0.0, 6.0, 1.0)], "AL"),
    ("parabola's apex under a line", lambda at: (parabola(at), line(at, 0, -1, 0, X)), [(0.0, 0.0, 1.0)], "LL"),
    ("hyperbola's vertex on a vertical line", lambda at: (hyperbola(at), line(at, 1, 0, -5, Z)),
     [(0.0, 5.0, 0.0)], "AL"),
]

HITS = [
    ("line through a circle's seam", lambda at: (line(at, -5, 0, 0, X), circle(at)), [(4.0, PI), (6.0, 0.0)], "LA"),
    ("line through the periodic B-spline's seam", lambda at: (line(at, -5, 0, 0, X), circle(at).to_bspline()),
     [(4.0, PI), (6.0, 0.0)], "LA"),
    ("line through the clamped B-spline's ends", lambda at: (line(at, -5, 0, 0, X), clamped_circle(at)),
     [(4.0, PI), (6.0, 0.0), (6.0, TWO_PI)], "LA"),
    ("line through an ellipse's seam", lambda at: (line(at, -5, 0, 0, X), ellipse(at)), [(3.0, PI), (7.0, 0.0)],
     "LA"),
    ("line through the ellipse's B-spline's seam", lambda at: (line(at, -5, 0, 0, X), ellipse(at).to_bspline()),
     [(3.0, PI), (7.0, 0.0)], "LA"),
    ("circle's seam on a vertical line", lambda at: (circle(at), line(at, 1, 0, -5, Z)), [(0.0, 5.0)], "AL"),
    ("ellipse's seam on a vertical line", lambda at: (ellipse(at), line(at, 2, 0, -5, Z)), [(0.0, 5.0)], "AL"),
    ("trimmed B-spline across its seam", lambda at: (TrimmedCurve3D(circle(at).to_bspline(), -1.0, 1.0),
                                                     line(at, -5, 0, 0, X)),
     [(0.0, 6.0)], "AL"),
    ("trimmed circle past the period's end", lambda at: (TrimmedCurve3D(circle(at), 5.0, 7.0),
                                                         line(at, -5, 0, 0, X)),
     [(TWO_PI, 6.0)], "AL"),
    ("parabola's apex on a vertical line", lambda at: (parabola(at), line(at, 0, 0, -5, Z)), [(0.0, 5.0)], "LL"),
    ("hyperbola's vertex on a vertical line", lambda at: (hyperbola(at), line(at, 1, 0, -5, Z)), [(0.0, 5.0)],
     "AL"),
]


def places():
    for k in SCALES:
        for far in (False, True):
            for c in CONFUSIONS:
                yield Place(k, far), c


def scaled(x, kind, k):
    return x * k if kind == "L" else x


def close(got, want, kind, at):
    """Parameters agree: angles and knots within the parametric tolerance and
    what doubles resolve at the placement (0 and 2π the same on a closed
    curve), lengths relative to the scale."""
    slack = 1e-9 + (1e-14 * 5e6 if at.far else 0.0)
    if kind == "L":
        return abs(got - want) <= slack * (abs(want) + at.k)
    gap = abs(got - want)
    if want in (0.0, TWO_PI):
        gap = min(abs(got), abs(got - TWO_PI))
    return gap <= slack


def check_parameter(x, name):
    """Never a denormal, never a hair below a seam's 2π."""
    assert not (x != 0.0 and abs(x) < 1e-300), (name, "denormal", x)
    assert not 0.0 < TWO_PI - x <= 1e-13, (name, "below the seam", x)


def matched(results, expected, kinds, at, confusion, name, ends):
    """Each expected answer once; nothing else. `ends(r)` gives (s, t, d)."""
    left = list(results)
    for s, t, d in expected:
        want = (scaled(s, kinds[0], at.k), scaled(t, kinds[1], at.k), d * at.k)
        hit = [r for r in left if close(ends(r)[0], want[0], kinds[0], at) and close(ends(r)[1], want[1], kinds[1], at)]
        assert hit, (name, "missed", want, results)
        # The nearest one (a closed range's ends at one point are two
        # answers); a second one near it is left over, an extra result.
        hit.sort(key=lambda r: abs(ends(r)[0] - want[0]) / (abs(want[0]) + 1) + abs(ends(r)[1] - want[1]) / (abs(want[1]) + 1))
        assert abs(ends(hit[0])[2] - want[2]) <= max(confusion, 1e-9 * at.k), (name, "distance", want, hit[0])
        left.remove(hit[0])
    assert not left, (name, "extra results", left, results)


@pytest.mark.parametrize("name, make, expected, kinds", EXTREMA, ids=[c[0] for c in EXTREMA])
def test_extrema_at_ends_corners_knots_and_seams(name, make, expected, kinds):
    for at, relative in places():
        confusion = relative * at.k
        # The apex lies within a coarse confusion of the line: one contact.
        if name.startswith("parabola's apex between") and relative >= 1e-3:
            continue
        tol = Tolerance(confusion)
        a, b = make(at)
        where = (name, at.k, at.far, relative)
        ab = tavrilon.curve_curve_extrema(a, b, tol)
        ba = [(t, s, d) for s, t, d in tavrilon.curve_curve_extrema(b, a, tol)]
        for results in (ab, ba):
            matched(results, expected, kinds, at, confusion, where, lambda r: r)
            for s, t, _ in results:
                check_parameter(s, where)
                check_parameter(t, where)


@pytest.mark.parametrize("name, make, expected, kinds", HITS, ids=[c[0] for c in HITS])
def test_hits_at_seams_apexes_and_vertices(name, make, expected, kinds):
    for at, relative in places():
        confusion = relative * at.k
        tol = Tolerance(confusion)
        a, b = make(at)
        where = (name, at.k, at.far, relative)
        ab = [(s, t, 0.0) for s, _, t in tavrilon.intersect_curve_curve(a, b, tol)]
        ba = [(t, s, 0.0) for s, _, t in tavrilon.intersect_curve_curve(b, a, tol)]
        for results in (ab, ba):
            matched(results, [(s, t, 0.0) for s, t in expected], kinds, at, confusion, where, lambda r: r)
            for s, t, _ in results:
                check_parameter(s, where)
                check_parameter(t, where)


# At unit scale at the origin the seam, apex and vertex parameters are exact.
EXACT = [
    ("line through a circle's seam", lambda: (Line3D(Point3D(-5, 0, 0), X), Circle3D(Point3D(0, 0, 0), Z, 1.0)),
     (6.0, 0.0)),
    ("line over a circle's seam", lambda: (Line3D(Point3D(-5, 0, 1), X), Circle3D(Point3D(0, 0, 0), Z, 1.0)),
     (6.0, 0.0)),
    ("circle's seam on a vertical line", lambda: (Line3D(Point3D(1, 0, -5), Z), Circle3D(Point3D(0, 0, 0), Z, 1.0)),
     (5.0, 0.0)),
    ("periodic B-spline's seam", lambda: (Line3D(Point3D(-5, 0, 0), X),
                                          Circle3D(Point3D(0, 0, 0), Z, 1.0).to_bspline()), (6.0, 0.0)),
    ("ellipse's B-spline's seam", lambda: (Line3D(Point3D(-5, 0, 1), X), ellipse(Place(1.0, False)).to_bspline()),
     (7.0, 0.0)),
    ("trimmed B-spline across its seam", lambda: (Line3D(Point3D(-5, 0, 0), X),
                                                  TrimmedCurve3D(Circle3D(Point3D(0, 0, 0), Z, 1.0).to_bspline(),
                                                                 -1.0, 1.0)), (6.0, 0.0)),
    ("trimmed circle past the period's end", lambda: (Line3D(Point3D(-5, 0, 0), X),
                                                      TrimmedCurve3D(Circle3D(Point3D(0, 0, 0), Z, 1.0), 5.0, 7.0)),
     (6.0, TWO_PI)),
    ("parabola's apex", lambda: (Line3D(Point3D(0, 0, -5), Z), parabola(Place(1.0, False))), (5.0, 0.0)),
    ("hyperbola's vertex", lambda: (Line3D(Point3D(1, 0, -5), Z), hyperbola(Place(1.0, False))), (5.0, 0.0)),
]


@pytest.mark.parametrize("name, make, want", EXACT, ids=[c[0] for c in EXACT])
def test_parameters_at_seams_apexes_and_vertices_are_exact(name, make, want):
    line_, curve = make()
    t, s = want
    found = [(u, v) for u, v, _ in tavrilon.curve_curve_extrema(line_, curve)]
    found += [(u, v) for u, _, v in tavrilon.intersect_curve_curve(line_, curve)]
    found += [(v, u) for u, v, _ in tavrilon.curve_curve_extrema(curve, line_)]
    found += [(v, u) for u, _, v in tavrilon.intersect_curve_curve(curve, line_)]
    at_seam = [(u, v) for u, v in found if abs(u - t) <= 1e-9]
    assert at_seam and all(v == s for _, v in at_seam), (name, found)


# The circle's B-spline images from (3, 0, 0): the farthest point, at the
# knot π, is no minimum; from (−3, 0, 0) it is the nearest (and a clamped
# image lists its ends, at one point, once).
@pytest.mark.parametrize("image", ["periodic", "clamped"])
def test_point_extrema_list_a_knot_only_where_the_distance_rises(image):
    for at in (Place(k, far) for k in SCALES for far in (False, True)):
        curve = circle(at).to_bspline() if image == "periodic" else clamped_circle(at)
        tol = Tolerance(1e-7 * at.k)
        found = curve.extrema(at.p(3, 0, 0), tol)
        assert [u for u, _ in found] == [0.0], (at.k, at.far, found)
        assert found[0][1] == pytest.approx(2.0 * at.k, rel=1e-12)
        nearest = curve.extrema(at.p(-3, 0, 0), tol)
        assert [u for u, _ in nearest] == pytest.approx([PI] if image == "periodic" else [PI, 0.0],
                                                        abs=1e-12 * (1 + 5e6 * at.far)), (at.k, at.far, nearest)


# One rule decides whether an end, a corner or a point where a curve stands
# still is a minimum: the distance may not fall into any side of it. Each case
# at scales 2^-20 .. 2^26 (confusion alike), near the origin and moved out
# by 2^10 of the scale, in both orders; each answer checked against an
# oracle (the valley sampled densely and narrowed by golden sections).
SIDE_SCALES = (2.0 ** -20, 1.0, 2.0 ** 26)
SIDE_FAR = (1024.0, -3072.0, 512.0)


class SidePlace(Place):
    def __init__(self, k, far):
        super().__init__(k, far)
        self.o = tuple(k * c for c in SIDE_FAR) if far else (0.0, 0.0, 0.0)


def side_places():
    for k in SIDE_SCALES:
        for far in (False, True):
            yield SidePlace(k, far)


def run(at):
    """A polyline whose middle leg runs along the x axis from 0 to 10."""
    return BSplineCurve3D(1, [at.p(-3, 2, 0), at.p(0, 0, 0), at.p(10, 0, 0), at.p(13, 2, 0)],
                          [0.0, 1.0, 2.0, 3.0], [2, 1, 1, 2], False)


def still_rational(at):
    """A rational cubic standing still at its double knot 0.5 (two equal
    poles there)."""
    poles = [(0.68, -0.194, 0), (-0.898, 0.295, -0.109), (-0.461, 0.436, 0), (-0.461, 0.436, 0),
             (0.804, 0.114, 0.239), (0.601, 0.318, 0)]
    return BSplineCurve3D.new_rational(3, [at.p(*p) for p in poles], [1.878, 0.705, 1.347, 1.048, 1.242, 1.634],
                                       [0.0, 0.5, 1.0], [4, 2, 4], False)


def still_cubic(at):
    """A cubic standing still at its double knot 0.5, at (0, 0, 0)."""
    poles = [(-2, 1, 0), (-1, 0, 0), (0, 0, 0), (0, 0, 0), (1, 0, 0), (2, 1, 0)]
    return BSplineCurve3D(3, [at.p(*p) for p in poles], [0.0, 0.5, 1.0], [4, 2, 4], False)


def vee(at):
    return BSplineCurve3D(1, [at.p(-1, 0.6, 0), at.p(0, 0.3, 0), at.p(1, 0.6, 0)], [0.0, 0.5, 1.0], [2, 1, 2],
                          False)


def bend(at):
    return BSplineCurve3D(1, [at.p(-1, 1, 0), at.p(1, 1, 0), at.p(1, -1, 0)], [0.0, 1.0, 2.0], [2, 1, 2], False)


def long_ellipse(at):
    return Ellipse3D.from_frame(Frame3D(at.p(0, 0, 0), Z, X), 1e6 * at.k, at.k)


def domain(c, around):
    """A curve's parameter range for the oracle: its bounds, or 4 about
    `around` on a line (in the line's own parameter, scaled)."""
    lo, hi = c.bounds()
    if math.isinf(lo) or math.isinf(hi):
        return around - 4.0, around + 4.0
    return lo, hi


def gap(p, q):
    return math.dist((p.x, p.y, p.z), (q.x, q.y, q.z))


def valley(x, y, s, lo, hi, n=400):
    """The least distance from x(s) to y over [lo, hi]: dense samples, then
    golden sections between the best one's neighbours."""
    p = x.eval_point(s)
    h = (hi - lo) / n
    f = lambda t: gap(p, y.eval_point(min(hi, max(lo, t))))
    j = min(range(n + 1), key=lambda i: f(lo + h * i))
    return golden_section(f, max(lo, lo + h * (j - 1)), min(hi, lo + h * (j + 1)), 80)


def falls_beside(x, y, s, t, d, slack):
    """Whether the distance falls below d − slack beside (s, t) along x, the
    point on y settling into the valley near t."""
    lo, hi = domain(x, s)
    ylo, yhi = domain(y, t)
    width = hi - lo
    for h in (1e-2, 1e-3, 1e-4):
        for u in (s - h * width, s + h * width):
            if lo <= u <= hi:
                w = 0.05 * (yhi - ylo)
                if valley(x, y, u, max(ylo, t - w), min(yhi, t + w)) < d - slack:
                    return True
    return False


def oracle_minimum(a, b, s, t, d, at):
    """No lower distance beside (s, t) along either curve, beyond what
    doubles resolve at the placement."""
    slack = 1e-12 * at.k * (1.0 + 1024.0 * at.far)
    return not falls_beside(a, b, s, t, d, slack) and not falls_beside(b, a, t, s, d, slack)


def line_gap(at, p, origin, d):
    """The distance from at.p(*p) to the line through at.p(*origin) along
    the direction d = (x, y, z)."""
    q = at.p(*p)
    o = at.p(*origin)
    w = (q.x - o.x, q.y - o.y, q.z - o.z)
    u = d
    n = math.sqrt(sum(c * c for c in u))
    along = sum(w[i] * u[i] for i in range(3)) / n
    return math.sqrt(max(0.0, sum(c * c for c in w) - along * along))


SLANT = Vector3D(1, 1e-9, 0)

# (name, make(at) -> (a, b), expected [(point on a as at-coordinates, distance(at))]; None: a family of equal
# minima, reported once; "oracle": whatever the oracle confirms)
SIDE_EXTREMA = [
    ("run beside a slanting line: its corner", lambda at: (run(at), line(at, 5, -1, 0, SLANT)),
     [((10, 0, 0), lambda at: line_gap(at, (10, 0, 0), (5, -1, 0), (1, 1e-9, 0)))]),
    ("run beside a parallel line: one family", lambda at: (run(at), line(at, 5, -1, 0, X)), None),
    ("rational cubic standing still: not at its knot",
     lambda at: (still_rational(at), segment(at, -0.5662, -0.0086, 0, Vector3D(0.1992, 0.2356, 0), 0.0,
                                             math.hypot(0.1992, 0.2356))), "oracle"),
    # Two equal vertices, one at the ellipse's seam, in either order.
    ("line over a long ellipse: both vertices", lambda at: (line(at, 0, 0, 1, X), long_ellipse(at)),
     [((-1e6, 0, 1), lambda at: at.k), ((1e6, 0, 1), lambda at: at.k)]),
]


@pytest.mark.parametrize("name, make, expected", SIDE_EXTREMA,
                         ids=[c[0] if isinstance(c, tuple) else c.id for c in SIDE_EXTREMA])
def test_minima_at_ends_corners_and_still_points_follow_the_sides(name, make, expected):
    for at in side_places():
        a, b = make(at)
        tol = Tolerance(1e-7 * at.k)
        where = (name, at.k, at.far)
        ab = tavrilon.curve_curve_extrema(a, b, tol)
        ba = [(t, s, d) for s, t, d in tavrilon.curve_curve_extrema(b, a, tol)]
        for results in (ab, ba):
            for s, t, d in results:
                assert oracle_minimum(a, b, s, t, d, at), (where, "no minimum", (s, t, d), results)
            if expected is None:
                assert len(results) == 1 and results[0][2] == pytest.approx(at.k, rel=1e-12), (where, results)
            elif expected != "oracle":
                assert len(results) == len(expected), (where, results)
                for p, d in expected:
                    hit = [r for r in results if gap(a.eval_point(r[0]), at.p(*p)) <= 1e-9 * at.k * 1e6]
                    assert hit and hit[0][2] == pytest.approx(d(at), rel=1e-12, abs=1e-15 * at.k), (where, p, results)
        assert sorted(round(d / at.k, 9) for _, _, d in ab) == sorted(round(d / at.k, 9) for _, _, d in ba), where


# (name, make(at) -> (a, b, confusion relative to the scale), the points of a where it meets b, as at-coordinates)
SIDE_HITS = [
    ("vee's corner just above a line", lambda at: (vee(at), line(at, 0, 0.3 - 5e-8, 0, X), 1e-7), [(0, 0.3, 0)]),
    ("cubic standing still just below a line", lambda at: (still_cubic(at), line(at, 0, 3e-8, 0, X), 1e-7),
     [(0, 0, 0)]),
    ("bent polyline touching a circle", lambda at: (bend(at), circle_at(at, (1, 1.5 - 5e-6, 0), 0.5), 1e-5),
     [(0.9988819688063206, 1, 0)]),
]


def circle_at(at, centre, radius):
    return Circle3D.from_frame(Frame3D(at.p(*centre), Z, X), radius * at.k)


@pytest.mark.parametrize("name, make, expected", SIDE_HITS, ids=[c[0] for c in SIDE_HITS])
def test_hits_at_corners_and_still_points(name, make, expected):
    for at in side_places():
        a, b, relative = make(at)
        tol = Tolerance(relative * at.k)
        where = (name, at.k, at.far)
        ab = [s for s, _, _ in tavrilon.intersect_curve_curve(a, b, tol)]
        ba = [s for _, _, s in tavrilon.intersect_curve_curve(b, a, tol)]
        for results in (ab, ba):
            assert len(results) == len(expected), (where, results)
            for s, p in zip(results, expected):
                assert gap(a.eval_point(s), at.p(*p)) <= 1e-2 * at.k, (where, s, p)


# An interior corner, the ends and a point where a cubic stands still, each a
# minimum or not by its sides alone: against lines, circles and points placed
# so that the distance rises into every side (the corner, end or still point
# is the answer) or falls into one (the answer lies down it). The answers'
# points are closed forms; every answer also passes the oracle. Scales 2^-20
# to 2^26 with confusion alike, near the origin and moved out by millions of
# the scale, in both orders.
def corner_places():
    for k in SIDE_SCALES:
        for far in (False, True):
            yield Place(k, far)


def oracle_at(at):
    """What doubles resolve of a distance at the placement: the oracle's
    slack."""
    return 1e-12 * at.k + (8.0 * 2.0 ** -52 * 5e6 * at.k if at.far else 0.0)


# (name, make(at) -> (a, b), expected [(point on a as at-coordinates, distance / scale)])
CORNER_EXTREMA = [
    ("corner under a diagonal line: the corner", lambda at: (bend(at), line(at, 3, 0, 0, Vector3D(1, -1, 0))),
     [((1, 1, 0), 1.0 / math.sqrt(2.0))]),
    ("corner beside a line its second leg runs to: that leg's end",
     lambda at: (bend(at), line(at, 3, 0, 0, Vector3D(0.3, 1, 0))), [((1, -1, 0), 1.7 / math.hypot(0.3, 1.0))]),
    ("corner above a line both legs run to: both ends",
     lambda at: (bend(at), line(at, 0, -0.5, 0, Vector3D(1, -1, 0))),
     [((-1, 1, 0), 0.5 / math.sqrt(2.0)), ((1, -1, 0), 0.5 / math.sqrt(2.0))]),
    ("corner outside a circle: the corner", lambda at: (bend(at), circle_at(at, (3, 3, 0), 1.0)),
     [((1, 1, 0), 2.0 * math.sqrt(2.0) - 1.0)]),
    ("corner around a circle inside it: a foot on each leg", lambda at: (bend(at), circle_at(at, (0, 0, 0), 0.3)),
     [((0, 1, 0), 0.7), ((1, 0, 0), 0.7)]),
    ("corner beside a circle by its second leg: the foot", lambda at: (bend(at), circle_at(at, (3, 0.5, 0), 1.0)),
     [((1, 0.5, 0), 1.0)]),
    ("cubic standing still over a line: the still point", lambda at: (still_cubic(at), line(at, 0, -1, 0, X)),
     [((0, 0, 0), 1.0)]),
]


def corner_check(a, b, results, expected, at, where):
    slack = oracle_at(at)
    for s, t, d in results:
        assert not falls_beside(a, b, s, t, d, slack) and not falls_beside(b, a, t, s, d, slack), (where, s, t, d)
    assert len(results) == len(expected), (where, results)
    for p, d in expected:
        hit = [r for r in results if gap(a.eval_point(r[0]), at.p(*p)) <= 1e-6 * at.k]
        assert hit and abs(hit[0][2] - d * at.k) <= 1e-12 * d * at.k + slack, (where, p, results)


@pytest.mark.parametrize("name, make, expected", CORNER_EXTREMA, ids=[c[0] for c in CORNER_EXTREMA])
def test_corners_ends_and_still_points_by_their_sides(name, make, expected):
    for at in corner_places():
        a, b = make(at)
        tol = Tolerance(1e-7 * at.k)
        where = (name, at.k, at.far)
        corner_check(a, b, tavrilon.curve_curve_extrema(a, b, tol), expected, at, where)
        corner_check(a, b, [(t, s, d) for s, t, d in tavrilon.curve_curve_extrema(b, a, tol)], expected, at, where)


# (name, make(at) -> curve, the point, whether the corner or still point at
# parameter `knot` is a minimum of the distance from it)
POINT_SIDES = [
    ("outside the corner", bend, (2, 2, 0), 1.0, True),
    ("just outside the corner", bend, (1.2, 1.2, 0), 1.0, True),
    ("above the corner's plane", bend, (3, 3, 1), 1.0, True),
    ("inside the corner", bend, (0.5, 0.5, 0), 1.0, False),
    ("just inside the corner", bend, (0.9, 0.95, 0), 1.0, False),
    ("beside the second leg", bend, (2, 0.5, 0), 1.0, False),
    ("below the still point", still_cubic, (0, -1, 0), 0.5, True),
    ("below and aside of the still point", still_cubic, (0.3, -1, 0), 0.5, False),
]


@pytest.mark.parametrize("name, make, point, knot, minimum", POINT_SIDES, ids=[c[0] for c in POINT_SIDES])
def test_point_extrema_at_a_corner_or_still_point_by_its_sides(name, make, point, knot, minimum):
    for at in corner_places():
        curve = make(at)
        q = at.p(*point)
        where = (name, at.k, at.far)
        found = curve.extrema(q, Tolerance(1e-7 * at.k))
        assert any(t == knot for t, _ in found) == minimum, (where, found)
        lo, hi = curve.bounds()
        for t, d in found:
            assert d == pytest.approx(gap(q, curve.eval_point(t)), rel=1e-12, abs=oracle_at(at)), (where, t, d)
            # Inside the domain each answer is a local minimum: the
            # distance rises beside it, beyond what doubles resolve.
            if lo < t < hi:
                for h in (1e-2, 1e-3, 1e-4):
                    for u in (max(lo, t - h), min(hi, t + h)):
                        assert gap(q, curve.eval_point(u)) >= d - oracle_at(at), (where, t, u)
