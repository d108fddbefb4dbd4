"""A whole line against seeded random bounded curves (open and closed
cubics, rational quadratics, circles and ellipses), judged by the profile of
the curve's distance from the line with no help from the kernel's search:
dense sampling, each dip narrowed by golden section. The lines run in random
directions and along the axes, through a knot's point, beside it, and so that
the far side of a closed curve (the distance's peak) lies on a knot. Both
argument orders, at scales 2^-20, 1 and 2^26 with the confusion alike, at
the origin and moved far from it."""
import math
import random

import pytest

import tavrilon
from tavrilon import Frame3D, Point3D, Tolerance, Vector3D
from tavrilon.curves import BSplineCurve3D, Circle3D, Ellipse3D, Line3D

from profile_minima import line_gap, line_profile_minima

EPS = 2.0 ** -52
SCALES = [2.0 ** -20, 1.0, 2.0 ** 26]
FAR = (3e5, -7e5, 1e6)
CONFUSION = 1e-7
SEEDS = range(40)


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def xyz(p):
    return (p.x, p.y, p.z)


def random_curve(rng):
    """(make(k, off) -> curve, lo, hi, closed, name): the shape at scale 1
    about the origin, of size about 2."""
    kind = rng.choice(["open cubic", "closed cubic", "rational quadratic", "circle", "ellipse"])
    if kind in ("open cubic", "closed cubic"):
        closed = kind == "closed cubic"
        n = rng.randint(5, 9)
        poles = [(rng.uniform(-2, 2), rng.uniform(-2, 2), rng.uniform(-0.5, 0.5)) for _ in range(n)]
        if closed:
            knots = [float(i) for i in range(n + 1)]
            mults = [1] * (n + 1)
        else:
            inner = n - 4
            knots = [0.0] + sorted(rng.uniform(0.05, 0.95) for _ in range(inner)) + [1.0]
            # Narrow spans now and then.
            if inner >= 2 and rng.random() < 0.3:
                knots[2] = knots[1] + 1e-3
            mults = [4] + [1] * inner + [4]

        def make(k, off):
            ps = [Point3D(*(k * p[i] + off[i] for i in range(3))) for p in poles]
            return BSplineCurve3D(3, ps, knots, mults, closed)
        return make, knots[0], knots[-1], closed, kind
    if kind == "rational quadratic":
        poles = [(rng.uniform(-2, 2), rng.uniform(-2, 2), rng.uniform(-0.5, 0.5)) for _ in range(5)]
        weights = [rng.uniform(0.3, 3.0) for _ in range(5)]
        knots, mults = [0.0, 0.4, 0.7, 1.0], [3, 1, 1, 3]

        def make(k, off):
            ps = [Point3D(*(k * p[i] + off[i] for i in range(3))) for p in poles]
            return BSplineCurve3D.new_rational(2, ps, weights, knots, mults, False)
        return make, 0.0, 1.0, False, kind
    c = (rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-1, 1))
    n = unit((rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-1, 1)))
    r1 = rng.uniform(0.5, 2.0)
    r2 = rng.uniform(0.3, 1.0) * r1

    def make(k, off):
        centre = Point3D(*(k * c[i] + off[i] for i in range(3)))
        if kind == "circle":
            return Circle3D(centre, Vector3D(*n), k * r1)
        return Ellipse3D.from_frame(Frame3D(centre, Vector3D(*n), Vector3D(*perpendicular(n))), k * r1, k * r2)
    return make, 0.0, 2 * math.pi, True, kind


def perpendicular(n):
    a = (1.0, 0.0, 0.0) if abs(n[0]) < 0.9 else (0.0, 1.0, 0.0)
    v = (a[1] * n[2] - a[2] * n[1], a[2] * n[0] - a[0] * n[2], a[0] * n[1] - a[1] * n[0])
    return unit(v)


def random_line(rng, curve0, lo, hi):
    """A line at scale 1: through or beside a curve point (often a knot's or
    an end's), in a random or an axis direction."""
    s = rng.choice([lo, hi, lo + (hi - lo) * rng.randint(0, 4) / 4, rng.uniform(lo, hi)])
    p = xyz(curve0.eval_point(s))
    d = rng.choice([(1, 0, 0), (0, 1, 0), (0, 0, 1), None])
    d = unit(d if d else (rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-1, 1)))
    shift = rng.choice([0.0, 0.0, 0.3, 1.5, 4.0])
    side = unit(perpendicular(d))
    return tuple(p[i] + shift * side[i] - rng.uniform(-3, 3) * d[i] for i in range(3)), d


def within(s, s_lo, s_hi, lo, hi, closed):
    if closed:
        s = s_lo + (s - s_lo) % (hi - lo)
    return s_lo <= s <= s_hi


def clear(wanted, lo, hi):
    """Whether the profile's dips stand apart from each other and from
    their neighbours by more than what the sampling and the confusion blur."""
    for i, (a_lo, a_hi, _) in enumerate(wanted):
        for b_lo, b_hi, _ in wanted[i + 1:]:
            if min(abs(a_lo - b_hi), abs(b_lo - a_hi)) < 4 * (hi - lo) / 6000:
                return False
    return True


def cases():
    out = []
    for seed in SEEDS:
        rng = random.Random(seed)
        make, lo, hi, closed, kind = random_curve(rng)
        o, d = random_line(rng, make(1.0, (0.0, 0.0, 0.0)), lo, hi)
        out.append(pytest.param(seed, make, lo, hi, closed, o, d, id=f"{seed}-{kind}"))
    return out


@pytest.mark.parametrize("seed, make, lo, hi, closed, o, d", cases())
@pytest.mark.parametrize("k", SCALES, ids=["2^-20", "1", "2^26"])
@pytest.mark.parametrize("far", [False, True], ids=["origin", "far"])
def test_whole_line_extrema_follow_the_dense_profile(seed, make, lo, hi, closed, o, d, k, far):
    """Each minimum of the profile is one result at its point and distance,
    and nothing else, in both orders."""
    off = tuple(c * max(k, 1.0) for c in FAR) if far else (0.0, 0.0, 0.0)
    curve0 = make(k, (0.0, 0.0, 0.0))
    curve = make(k, off)
    o0 = tuple(k * c for c in o)
    line = Line3D(Point3D(*(o0[i] + off[i] for i in range(3))), Vector3D(*d))
    conf = CONFUSION * k
    tol = Tolerance(confusion=conf)
    rounding = 256 * EPS * (max(abs(c) for c in off) + 8 * k)
    wanted = line_profile_minima(curve0, lo, hi, closed, o0, d)
    if not clear(wanted, lo, hi) or any(1e-9 * k < v <= 16 * conf for _, _, v in wanted):
        # Dips the sampling cannot part, and near touches within the
        # confusion that do not cross (where the kernel may report a contact
        # as one), judge nothing here.
        pytest.skip("dips closer than the oracle resolves")
    for swap in (False, True):
        got = tavrilon.curve_curve_extrema(curve, line, tol) if swap else tavrilon.curve_curve_extrema(line, curve, tol)
        got = [(r[1], r[0], r[2]) if swap else tuple(r) for r in got]
        where = (seed, k, far, swap, got, wanted)
        assert len(got) == len(wanted), where
        for t, s, dist in got:
            p = xyz(curve0.eval_point(s))
            foot = sum((p[i] - o0[i]) * d[i] for i in range(3))
            assert abs(t - foot) <= 1e-6 * k + rounding, where
            assert abs(dist - line_gap(o0, d, p)) <= conf + rounding, where
        for s_lo, s_hi, v in wanted:
            near = [r for r in got if within(r[1], s_lo, s_hi, lo, hi, closed)]
            assert len(near) == 1, where
            assert abs(near[0][2] - v) <= conf + rounding, where
