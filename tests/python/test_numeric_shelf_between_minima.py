"""A circle against a rim that runs level round it across the circle's seam
(an arc concentric with it) and dips towards it at two corners of one depth,
one on either side: the level stretch falls into both dips, so it is no
minimum, and the two dips stay two minima however many points of the stretch
the search finds on either side of the seam. `curve_curve_extrema` reports
exactly the rim's minima that an oracle finds by dense sampling of the
distance to the circle (the distance of a point from a circle in closed form),
in both argument orders, scaled and moved off the origin with the confusion
alike."""
import math

import pytest

import tavrilon
from tavrilon import Point3D, Tolerance, Vector3D
from tavrilon.curves import BSplineCurve3D, Circle3D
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


def rim_distance(curve, centre, r):
    """The distance from the circle (centre, radius r, normal z) of the
    rim's point at t, in the curve's own poles taken about the centre (exact
    differences, so that rounding far from the origin does not enter), each
    piece a rational quadratic evaluated directly."""
    poles = [(p.x - centre.x, p.y - centre.y, p.z - centre.z) for p in curve.poles()]
    w = curve.weights()

    def at(t):
        i = min(int(t), 4)
        u = t - i
        b = ((1 - u) ** 2 * w[2 * i], 2 * u * (1 - u) * w[2 * i + 1], u * u * w[2 * i + 2])
        q = [sum(b[j] * poles[2 * i + j][c] for j in range(3)) / sum(b) for c in range(3)]
        return math.hypot(math.hypot(q[0], q[1]) - r, q[2])

    return at


def oracle_minima(f, slack):
    """(t, distance) of each minimum of the rim's distance over [0, 5]:
    samples with the knots among them, a sample lower than the one before
    and not above the one after (an end has none beyond it), kept where the
    distance rises beyond `slack` on each side before it falls below it
    again or the range ends (rounding makes dips of that size in a level
    stretch), each refined between its neighbours."""
    n = 5000
    ts = [5.0 * j / n for j in range(n + 1)]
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


@pytest.mark.parametrize("k, off", PLACEMENTS)
@pytest.mark.parametrize("shelf, dip", SHAPES)
@pytest.mark.parametrize("ring_first", [True, False])
def test_level_stretch_between_two_dips_keeps_both(shelf, dip, k, off, ring_first):
    tol = Tolerance(confusion=CONF * k)
    centre = Point3D(off, off, off)
    ring = Circle3D(centre, Vector3D(0, 0, 1), RING * k)
    curve = rim(shelf, dip, k, off)
    # What doubles resolve of a distance between points this far out.
    slack = tol.confusion + 64 * 2.0**-52 * (abs(off) + 8 * k)
    expected = oracle_minima(rim_distance(curve, centre, RING * k), slack)
    assert [t for t, _ in expected] == [1.0, 4.0]
    got = tavrilon.curve_curve_extrema(ring, curve, tol) if ring_first else [
        (s, t, d) for t, s, d in tavrilon.curve_curve_extrema(curve, ring, tol)]
    where = (shelf, dip, k, off, ring_first)
    assert len(got) == len(expected), (where, got)
    for t, d in expected:
        near = [g for g in got if abs(g[1] - t) <= 1e-3]
        assert len(near) == 1, (where, t, got)
        _, t_got, d_got = near[0]
        assert abs(d_got - d) <= slack, (where, t, d, got)
