"""A whole line against a whole parabola or hyperbola, judged by the profile
of the curve's distance from the line with no help from the kernel's search:
dense sampling over a window of the curve's parameter chosen here wide
enough to hold every dip, each dip narrowed by golden section. A parabola's
profile is sampled in u with s = f·sinh(u), so that both the apex and points
thousands of focal lengths out are sampled finely. A dip on an end of the
window is no minimum of the whole curve (its distance falls on beyond, as
beside an asymptote); a window too narrow would show as a result the oracle
lacks. Lines along and across the axis, through the vertex, tangent,
missing, parallel to an asymptote, normal to the curve's plane with two
feet, nearly along a parabola's axis (a crossing thousands of focal lengths
out), and seeded random ones; both argument orders, both calls, at scales
2^-20, 1 and 2^26 with the confusion alike, at the origin and moved far
from it."""
import math
import os
import random

import pytest

from tavrilon import Frame3D, Point3D, Tolerance, Vector3D
from tavrilon.curves import Hyperbola3D, Line3D, Parabola3D

from profile_minima import line_gap, line_profile_minima, line_results, resolved_hits

EPS = 2.0 ** -52
SCALES = [2.0 ** -20, 1.0, 2.0 ** 26]
FAR = (1e6, -1e6, 1e6)
CONFUSION = 1e-7
SEEDS = int(os.environ.get("TAVRILON_CORPUS_SEEDS", "30"))
# The profile's window: u (parabola) or t (hyperbola) in [-REACH, REACH],
# out to about 11000 focal lengths or e^12 radii.
REACH = 10.0
HYPERBOLA_REACH = 12.0
X = (1.0, 0.0, 0.0)
Y = (0.0, 1.0, 0.0)
Z = (0.0, 0.0, 1.0)


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def xyz(p):
    return (p.x, p.y, p.z)


class Conic:
    """A parabola or hyperbola in the frame (c, normal n, axis x) at scale 1,
    made at any scale and place; `profile_param` maps the profile's sampled
    parameter to the curve's (the curve's own for a hyperbola)."""

    def __init__(self, kind, c, n, x, r1, r2=None):
        self.kind, self.c, self.n, self.x, self.r1, self.r2 = kind, c, unit(n), unit(x), r1, r2

    def make(self, k, off):
        frame = Frame3D(Point3D(*(k * self.c[i] + off[i] for i in range(3))), Vector3D(*self.n), Vector3D(*self.x))
        if self.kind == "parabola":
            return Parabola3D.from_frame(frame, k * self.r1)
        return Hyperbola3D.from_frame(frame, k * self.r1, k * self.r2)

    def window(self):
        return (-REACH, REACH) if self.kind == "parabola" else (-HYPERBOLA_REACH, HYPERBOLA_REACH)

    def curve_param(self, u, k):
        return k * self.r1 * math.sinh(u) if self.kind == "parabola" else u

    def profile_param(self, s, k):
        return math.asinh(s / (k * self.r1)) if self.kind == "parabola" else s

    def point(self, s):
        """The point at s at scale 1 about the origin, and the tangent."""
        y = unit(cross(self.n, self.x))
        if self.kind == "parabola":
            a, b, da, db = s * s / (4 * self.r1), s, s / (2 * self.r1), 1.0
        else:
            a, b = self.r1 * math.cosh(s), self.r2 * math.sinh(s)
            da, db = self.r1 * math.sinh(s), self.r2 * math.cosh(s)
        p = tuple(self.c[i] + a * self.x[i] + b * y[i] for i in range(3))
        return p, unit(tuple(da * self.x[i] + db * y[i] for i in range(3)))


class Reparametrised:
    """The curve over the profile's parameter."""

    def __init__(self, conic, curve, k):
        self.conic, self.curve, self.k = conic, curve, k

    def eval_point(self, u):
        return self.curve.eval_point(self.conic.curve_param(u, self.k))


PARABOLA = Conic("parabola", (0, 0, 0), Z, X, 1.0)
HYPERBOLA = Conic("hyperbola", (0, 0, 0), Z, X, 1.0, 1.0)
FLAT_HYPERBOLA = Conic("hyperbola", (0, 0, 0), Z, X, 2.0, 1.0)
C1 = (math.cosh(1.0), math.sinh(1.0), 0.0)

# (name, line origin, line direction, conic): the parabola (s²/4, s, 0), the
# hyperbolas (a·cosh t, b·sinh t, 0).
CASES = [
    ("parabola, along the axis through the vertex", (0, 0, 0), X, PARABOLA),
    ("parabola, along the axis beside it", (0, 2, 0), X, PARABOLA),
    ("parabola, along the axis above its plane", (0, 0, 1), X, PARABOLA),
    ("parabola, nearly along the axis", (0, 0.5, 0), (1, 1e-3, 0), PARABOLA),
    ("parabola, nearly along the axis above its plane", (0, 0.5, 0.25), (1, 1e-3, 0), PARABOLA),
    ("parabola, across the axis crossing twice", (1, 0, 0), Y, PARABOLA),
    ("parabola, tangent at the vertex", (0, 0, 0), Y, PARABOLA),
    ("parabola, across the axis missing", (-1, 0, 0), Y, PARABOLA),
    ("parabola, tangent at s = 2", (1, 2, 0), (1, 1, 0), PARABOLA),
    ("parabola, slanted through the vertex", (0, 0, 0), (1, 1, 0), PARABOLA),
    ("parabola, normal to its plane through the focus", (1, 0, 0), Z, PARABOLA),
    ("parabola, normal to its plane with two feet", (3, 0, 0), Z, PARABOLA),
    ("parabola, skew line", (0.5, 0.3, 1), (0.3, 1, 0.2), PARABOLA),
    ("parabola, skew line far from the vertex", (-30, 5, 7), (0.2, 1, 0.1), PARABOLA),
    ("hyperbola, along the axis through the vertex", (0, 0, 0), X, HYPERBOLA),
    ("hyperbola, tangent at the vertex", (1, 0, 0), Y, HYPERBOLA),
    ("hyperbola, across the axis crossing twice", (2, 0, 0), Y, HYPERBOLA),
    ("hyperbola, across the axis missing", (0.5, 0, 0), Y, HYPERBOLA),
    ("hyperbola, parallel to an asymptote outside", (0, 1, 0), (1, 1, 0), HYPERBOLA),
    ("hyperbola, parallel to an asymptote crossing", (0, -1, 0), (1, 1, 0), HYPERBOLA),
    ("hyperbola, parallel to an asymptote above its plane", (0, 0, 1), (1, 1, 0), HYPERBOLA),
    ("hyperbola, normal to its plane with two feet", (3, 0, 0), Z, HYPERBOLA),
    ("hyperbola, normal to its plane through the centre", (0, 0, 0), Z, HYPERBOLA),
    ("hyperbola, tangent at t = 1", C1, (math.sinh(1.0), math.cosh(1.0), 0), HYPERBOLA),
    ("hyperbola, slanted through the centre", (0, 0, 0), (1, 0.5, 0), HYPERBOLA),
    ("hyperbola, skew line", (1.5, 0.3, 1), (0.2, 1, 0.3), FLAT_HYPERBOLA),
    ("hyperbola, skew line far out", (40, -9, 3), (0.3, 1, -0.2), FLAT_HYPERBOLA),
]


def wanted_minima(conic, curve0, k, o0, d):
    """The profile's dips inside the window, in the curve's parameter, each
    (s lo, s hi, distance)."""
    lo, hi = conic.window()
    found = line_profile_minima(Reparametrised(conic, curve0, k), lo, hi, False, o0, d)
    return [(conic.curve_param(a, k), conic.curve_param(b, k), v) for a, b, v in found if lo < a and b < hi]


def clear(wanted, conic, curve0, k, o0, d, rounding):
    """Whether the dips stand apart by more than the sampling blurs, and
    the profile rises between neighbours by more than the rounding where
    the shapes lie (else doubles there hold one dip)."""
    lo, hi = conic.window()
    h = 4 * (hi - lo) / 6000
    us = sorted((conic.profile_param(a, k), conic.profile_param(b, k), v) for a, b, v in wanted)
    if not all(min(abs(a[0] - b[1]), abs(b[0] - a[1])) >= h for i, a in enumerate(us) for b in us[i + 1:]):
        return False
    for a, b in zip(us, us[1:]):
        between = (conic.curve_param(a[1] + (b[0] - a[1]) * j / 64, k) for j in range(65))
        bump = max(line_gap(o0, d, xyz(curve0.eval_point(s))) for s in between)
        if bump - max(a[2], b[2]) <= rounding:
            return False
    return True


def check(conic, o, d, k, far, call, skip_blurred):
    """Each dip of the profile is one result at its point and distance, and
    nothing else, in both orders; a hit is a dip within confusion."""
    off = tuple(c * max(k, 1.0) for c in FAR) if far else (0.0, 0.0, 0.0)
    d = unit(d)
    curve0 = conic.make(k, (0.0, 0.0, 0.0))
    curve = conic.make(k, off)
    o0 = tuple(k * c for c in o)
    line = Line3D(Point3D(*(o0[i] + off[i] for i in range(3))), Vector3D(*d))
    conf = CONFUSION * k
    tol = Tolerance(confusion=conf)
    rounding = 256 * EPS * (max(abs(c) for c in off) + 8 * k)
    wanted = wanted_minima(conic, curve0, k, o0, d)
    touches = any(1e-9 * k < v <= 16 * conf for _, _, v in wanted)
    if skip_blurred and (touches or not clear(wanted, conic, curve0, k, o0, d, rounding)):
        # Dips the sampling cannot part, and near touches within the
        # confusion that do not cross (a contact the kernel may report as
        # one), judge nothing here.
        pytest.skip("dips closer than the oracle resolves")
    if call == "hits":
        wanted = resolved_hits(wanted, conf, rounding)
    for swap in (False, True):
        got = line_results(call, line, curve, tol, swap)
        where = (k, far, swap, got, wanted)
        assert len(got) == len(wanted), where
        for t, s, dist in got:
            # Each result is a curve point and its foot on the line; the
            # moved shapes share the parameters of those at the origin.
            p = xyz(curve0.eval_point(s))
            foot = sum((p[i] - o0[i]) * d[i] for i in range(3))
            assert abs(t - foot) <= 1e-6 * k + rounding * max(1.0, abs(foot) / k), where
            if call == "extrema":
                assert abs(dist - line_gap(o0, d, p)) <= conf + rounding, where
        for s_lo, s_hi, v in wanted:
            near = [r for r in got if s_lo <= r[1] <= s_hi]
            assert len(near) == 1, where
            if call == "extrema":
                assert abs(near[0][2] - v) <= conf + rounding, where


@pytest.mark.parametrize("case", CASES, ids=[c[0] for c in CASES])
@pytest.mark.parametrize("k", SCALES, ids=["2^-20", "1", "2^26"])
@pytest.mark.parametrize("far", [False, True], ids=["origin", "far"])
@pytest.mark.parametrize("call", ["extrema", "hits"])
def test_whole_line_and_conic_follow_the_profile(case, k, far, call):
    _, o, d, conic = case
    check(conic, o, d, k, far, call, False)


def random_conic(rng):
    c = tuple(rng.uniform(-1, 1) for _ in range(3))
    n = unit(tuple(rng.uniform(-1, 1) for _ in range(3)))
    x = unit(cross(n, unit(tuple(rng.uniform(-1, 1) for _ in range(3)))))
    if rng.random() < 0.5:
        return Conic("parabola", c, n, x, rng.uniform(0.2, 2.0))
    return Conic("hyperbola", c, n, x, rng.uniform(0.3, 2.0), rng.uniform(0.3, 2.0))


def random_line(rng, conic):
    """A line at scale 1 through or beside a curve point (often the
    vertex), along a world axis, the curve's axis, its tangent, its plane's
    normal, an asymptote or at random."""
    s = rng.choice([0.0, rng.uniform(-3, 3)])
    p, tangent = conic.point(s)
    choices = [X, Y, Z, conic.x, tangent, conic.n, None]
    if conic.kind == "hyperbola":
        y = unit(cross(conic.n, conic.x))
        side = rng.choice([1.0, -1.0])
        choices.append(tuple(conic.r1 * conic.x[i] + side * conic.r2 * y[i] for i in range(3)))
    d = rng.choice(choices) or tuple(rng.uniform(-1, 1) for _ in range(3))
    d = unit(d)
    a = (1.0, 0.0, 0.0) if abs(d[0]) < 0.9 else (0.0, 1.0, 0.0)
    side = unit(cross(d, a))
    shift = rng.choice([0.0, 0.0, 0.3, 1.5, 4.0])
    return tuple(p[i] + shift * side[i] - rng.uniform(-3, 3) * d[i] for i in range(3)), d


def along_asymptote(conic, d):
    if conic.kind != "hyperbola":
        return False
    y = unit(cross(conic.n, conic.x))
    for side in (1.0, -1.0):
        a = unit(tuple(conic.r1 * conic.x[i] + side * conic.r2 * y[i] for i in range(3)))
        if math.sqrt(sum(c * c for c in cross(unit(d), a))) <= 1e-12:
            return True
    return False


# Beside an asymptote (off the line through it) the distance approaches its
# limit falling by less than 1e-11 of its size per unit length, thousands of
# radii out: the search takes such points for minima.
FLAT_APPROACH = pytest.mark.xfail(reason="points of a flat approach to an asymptote taken for minima")


def corpus():
    out = []
    for seed in range(SEEDS):
        rng = random.Random(seed)
        conic = random_conic(rng)
        o, d = random_line(rng, conic)
        marks = [FLAT_APPROACH] if along_asymptote(conic, d) else []
        out.append(pytest.param(seed, conic, o, d, id=f"{seed}-{conic.kind}", marks=marks))
    return out


@pytest.mark.parametrize("seed, conic, o, d", corpus())
@pytest.mark.parametrize("k", SCALES, ids=["2^-20", "1", "2^26"])
@pytest.mark.parametrize("far", [False, True], ids=["origin", "far"])
def test_random_whole_line_and_conic_follow_the_profile(seed, conic, o, d, k, far):
    check(conic, o, d, k, far, "extrema", True)
