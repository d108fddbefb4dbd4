"""Minima of one depth with level stretches between them, each stretch
falling into the dips on both its sides: a stretch is no minimum, and the dips
stay apart however many points of a stretch the search finds on either side.
A circle against a rim that runs level round it across the circle's seam (an
arc concentric with it) and dips towards it at two corners, one on either
side; a line under a comb of equal dips with level stretches between them.
`curve_curve_extrema` reports exactly the minima that an oracle finds by dense
sampling of the distance along the second curve (the distance of a point from
a circle or a line in closed form), in both argument orders, scaled and moved
off the origin with the confusion alike."""
import math

import pytest

import tavrilon
from tavrilon import Point3D, Tolerance, Vector3D
from tavrilon.curves import BSplineCurve3D, Circle3D, Line3D
from numeric_oracle import golden_section

CONF = 1e-7
RING = 5.0
# (half the level arc's angle, the dips' angle) in degrees: the rim runs in
# straight pieces from radius 7 at ±(dip + 20) in to 5.5 at ±dip, out to 6 at
# ±shelf, and round the arc of radius 6 between those.
SHAPES = [(30, 50), (40, 60), (15, 35), (30, 45)]
PLACEMENTS = [(2.0**-20, 1e3), (2.0**-20, 0.0), (2.0**-10, 1e6), (1.0, 0.0), (1.0, 1e6), (2.0**26, 1e6)]


def polar(r, deg):
    a = math.radians(deg)
    return (r * math.cos(a), r * math.sin(a))


def rim(shelf, dip, k, off):
    """Rational quadratic pieces joined at corners (double knots at 1 .. 4):
    in to the dip at t = 1, out to the arc, the arc over t in [2, 3], in to
    the other dip at t = 4, out again."""
    h = math.cos(math.radians(shelf))
    ends = [polar(7.0, -dip - 20), polar(5.5, -dip), polar(6.0, -shelf), polar(6.0, shelf), polar(5.5, dip),
            polar(7.0, dip + 20)]
    poles = [ends[0]]
    for i in range(5):
        x0, y0 = ends[i]
        x1, y1 = ends[i + 1]
        poles += [(6.0 / h, 0.0) if i == 2 else (0.5 * (x0 + x1), 0.5 * (y0 + y1)), ends[i + 1]]
    weights = [1.0] * len(poles)
    weights[5] = h
    return BSplineCurve3D.new_rational(2, [Point3D(k * x + off, k * y + off, off) for x, y in poles], weights,
                                       [0.0, 1.0, 2.0, 3.0, 4.0, 5.0], [3, 2, 2, 2, 2, 3], False)


def comb(dips, k, off):
    """A polyline (knots 0, 1, 2, ...) from (-2, 4) down to the first dip at
    (0, 1); each further dip 5 on in x from the one before, the way to it
    rising to height 3 over 1 in x, level for 3, falling to 1 over the last 1;
    up to (2 beyond the last dip, 4) at the end. Dip i lies at t = 1 + 3i."""
    pts = [(-2.0, 4.0), (0.0, 1.0)]
    for i in range(1, dips):
        x = 5.0 * i
        pts += [(x - 4.0, 3.0), (x - 1.0, 3.0), (x, 1.0)]
    pts.append((pts[-1][0] + 2.0, 4.0))
    n = len(pts)
    return BSplineCurve3D(1, [Point3D(k * x + off, k * y + off, off) for x, y in pts], [float(i) for i in range(n)],
                          [2] + [1] * (n - 2) + [2], False)


def piece_point(curve, about):
    """The point at t of a curve of Bezier pieces (each inner knot of
    multiplicity the degree, at 1, 2, ...), taken about `about` in the
    curve's own poles (exact differences, so that rounding far from the
    origin does not enter), each piece evaluated directly."""
    d = curve.degree()
    poles = [(p.x - about.x, p.y - about.y, p.z - about.z) for p in curve.poles()]
    w = curve.weights() if curve.is_rational() else [1.0] * len(poles)
    last = (len(poles) - 1) // d - 1

    def at(t):
        i = min(int(t), last)
        u = t - i
        b = [math.comb(d, j) * u**j * (1 - u)**(d - j) * w[d * i + j] for j in range(d + 1)]
        return [sum(b[j] * poles[d * i + j][c] for j in range(d + 1)) / sum(b) for c in range(3)]

    return at


def oracle_minima(f, hi, slack):
    """(t, distance) of each minimum of the distance f over [0, hi]: samples
    with the knots among them, a sample lower than the one before and not
    above the one after (an end has none beyond it), kept where the distance
    rises beyond `slack` on each side before it falls below it again or the
    range ends (rounding makes dips of that size in a level stretch), each
    refined between its neighbours."""
    n = 1000 * int(hi)
    ts = [hi * j / n for j in range(n + 1)]
    vs = [f(t) for t in ts]

    def rise(i, step):
        top = vs[i]
        j = i + step
        while 0 <= j <= n and vs[j] >= vs[i]:
            top = max(top, vs[j])
            j += step
        return top - vs[i] if 0 <= j <= n else math.inf if top - vs[i] > slack else 0.0

    out = []
    for i in range(n + 1):
        lower = i == 0 or vs[i] < vs[i - 1]
        if lower and (i == n or vs[i] <= vs[i + 1]) and min(rise(i, -1), rise(i, 1)) > slack:
            a, b = ts[max(i - 1, 0)], ts[min(i + 1, n)]
            out.append((ts[i], min(vs[i], golden_section(f, a, b))))
    return out


def assert_minima(first, second, hi, distance, expected_at, k, off, where):
    """Both argument orders report the minima the oracle finds along the
    second curve (at parameters `expected_at`), each once at its distance;
    the shapes have size about `hi` times k, `off` from the origin."""
    tol = Tolerance(confusion=CONF * k)
    # What doubles resolve of a distance between points this far out.
    slack = tol.confusion + 64 * 2.0**-52 * (abs(off) + 8 * hi * k)
    expected = oracle_minima(distance, hi, slack)
    assert [t for t, _ in expected] == expected_at
    for swap in (False, True):
        got = tavrilon.curve_curve_extrema(first, second, tol) if not swap else [
            (s, t, d) for t, s, d in tavrilon.curve_curve_extrema(second, first, tol)]
        assert len(got) == len(expected), (where, swap, got)
        for t, d in expected:
            near = [g for g in got if abs(g[1] - t) <= 1e-3]
            assert len(near) == 1, (where, swap, t, got)
            assert abs(near[0][2] - d) <= slack, (where, swap, t, d, got)


@pytest.mark.parametrize("k, off", PLACEMENTS)
@pytest.mark.parametrize("shelf, dip", SHAPES)
def test_level_arc_across_a_seam_between_two_dips_keeps_both(shelf, dip, k, off):
    centre = Point3D(off, off, off)
    curve = rim(shelf, dip, k, off)
    at = piece_point(curve, centre)

    def distance(t):
        q = at(t)
        return math.hypot(math.hypot(q[0], q[1]) - RING * k, q[2])

    ring = Circle3D(centre, Vector3D(0, 0, 1), RING * k)
    assert_minima(ring, curve, 5.0, distance, [1.0, 4.0], k, off, (shelf, dip, k, off))


@pytest.mark.parametrize("k, off", PLACEMENTS)
@pytest.mark.parametrize("dips", [2, 3, 4, 5])
def test_level_stretches_between_equal_dips_keep_every_dip(dips, k, off):
    curve = comb(dips, k, off)
    at = piece_point(curve, Point3D(off, off, off))

    def distance(t):
        q = at(t)
        return math.hypot(q[1], q[2])

    line = Line3D(Point3D(off, off, off), Vector3D(1, 0, 0))
    expected_at = [1.0 + 3.0 * i for i in range(dips)]
    assert_minima(line, curve, 3.0 * dips - 1.0, distance, expected_at, k, off, (dips, k, off))
