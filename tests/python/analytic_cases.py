"""Seeded cases with analytic partners: lines, segments, circles, ellipses,
parabolas, hyperbolas and their trimmed pieces (arcs across the seam and
whole turns included), B-spline waves that cross them many times, height
field patches (random and corrugated) and analytic surfaces with their
implicit equations.
"""
import math

import numpy as np

import numeric_oracle as O
from analytic_oracle import TWO_PI, Conic
from tavrilon import Point3D as P
from tavrilon import Vector3D as V
from tavrilon.curves import BSplineCurve3D
from tavrilon.surfaces import BSplineSurface, Cone, Cylinder, Plane, Sphere, Torus

PARTNERS = ["line", "segment", "circle", "ellipse", "parabola", "hyperbola", "arc", "arc_seam", "arc_turn",
            "ellipse_arc", "parabola_arc", "hyperbola_arc"]


def unit(v):
    v = np.asarray(v, dtype=float)
    return v / np.linalg.norm(v)


def random_frame(rng, tilt=True):
    """A normal and an x direction perpendicular to it."""
    n = unit([rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-1, 1)]) if tilt else np.array([0.0, 0.0, 1.0])
    x = np.cross(n, unit([rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-1, 1)]))
    return n, unit(x)


def partner(rng, kind, scale=1.0, origin=None, tilt=True, window=None):
    """An analytic curve of the kind, and the parameter stretch (lo, hi) a
    wave along it covers (beyond the ends of a trimmed piece)."""
    o = np.array([rng.uniform(-1, 1) for _ in range(3)]) * scale if origin is None else np.asarray(origin, float)
    n, x = random_frame(rng, tilt)
    if kind in ("line", "segment"):
        trim = (-2.0 * scale, 2.5 * scale) if kind == "segment" else None
        c = Conic("line", o, n, x, trim=trim, window=window or (-4.0 * scale, 4.0 * scale))
        return c, (-3.0 * scale, 3.0 * scale)
    if kind in ("circle", "arc", "arc_seam", "arc_turn"):
        r = rng.uniform(0.5, 2.0) * scale
        if kind == "circle":
            return Conic("circle", o, n, x, r), (0.0, TWO_PI * (1 - 1e-3))
        if kind == "arc":
            a = rng.uniform(0, TWO_PI)
            trim = (a, a + rng.uniform(1.0, 5.0))
        elif kind == "arc_seam":
            a = rng.uniform(TWO_PI - 2.0, TWO_PI - 0.3)
            trim = (a, a + rng.uniform(1.5, 4.0))
        else:
            a = rng.uniform(0, TWO_PI)
            trim = (a, a + TWO_PI)
        return Conic("circle", o, n, x, r, trim=trim), (trim[0] - 0.3, trim[1] + 0.3)
    if kind in ("ellipse", "ellipse_arc"):
        a = rng.uniform(1.0, 3.0) * scale
        b = rng.uniform(0.3, 1.0) * a
        if kind == "ellipse":
            return Conic("ellipse", o, n, x, a, b), (0.0, TWO_PI * (1 - 1e-3))
        s0 = rng.uniform(TWO_PI - 2.5, TWO_PI)
        trim = (s0, s0 + rng.uniform(1.5, 4.0))
        return Conic("ellipse", o, n, x, a, b, trim=trim), (trim[0] - 0.3, trim[1] + 0.3)
    if kind in ("parabola", "parabola_arc"):
        f = rng.uniform(0.2, 1.0) * scale
        if kind == "parabola":
            return Conic("parabola", o, n, x, f, window=window or (-3.5 * scale, 3.5 * scale)), \
                (-2.5 * scale, 2.5 * scale)
        trim = (-1.5 * scale, 2.0 * scale)
        return Conic("parabola", o, n, x, f, trim=trim), (-2.0 * scale, 2.5 * scale)
    a = rng.uniform(0.5, 2.0) * scale
    b = rng.uniform(0.5, 2.0) * scale
    if kind == "hyperbola":
        return Conic("hyperbola", o, n, x, a, b, window=window or (-2.5, 2.5)), (-2.0, 2.0)
    trim = (-1.0, 1.5)
    return Conic("hyperbola", o, n, x, a, b, trim=trim), (-1.4, 1.9)


def feature(c):
    """A length over which the partner bends noticeably, for wave amplitudes."""
    if c.kind == "line":
        return c.hi - c.lo
    if c.kind == "ellipse":
        return c.r2
    if c.kind == "hyperbola":
        return min(c.r1, c.r2)
    return c.r1


def wave(rng, c, stretch, amp, lift=0.0, n=None, degree=None):
    """A non-rational B-spline in the partner's plane (lifted along its normal
    by `lift`) interpolating points that alternate from side to side of it:
    it crosses the partner between every two of them."""
    n = rng.randint(8, 40) if n is None else n
    degree = rng.randint(2, 4) if degree is None else degree
    s = np.linspace(stretch[0], stretch[1], n)
    side = c.in_plane_normal(s)
    sign = np.array([1.0 if i % 2 else -1.0 for i in range(n)]) * np.array([rng.uniform(0.3, 1.0) for _ in range(n)])
    pts = c.point(s) + amp * sign[:, None] * side + lift * c.normal()
    return O.Curve.from_kernel(BSplineCurve3D.interpolate([P(*q) for q in pts], degree))


def partner_case(rng, kind, scale=1.0, lift=0.0, shallow=False):
    """An analytic partner and a B-spline wave across it (or lifted above
    it). A shallow wave crosses at small angles."""
    c, stretch = partner(rng, kind, scale)
    f = feature(c) if c.kind != "line" else scale
    amp = (rng.uniform(1e-3, 5e-3) if shallow else rng.uniform(0.03, 0.3)) * f
    return c, wave(rng, c, stretch, amp, lift * amp)


# Patches whose poles sit over the Greville abscissae of their knots: x and y
# are then linear in u and v, so the patch is the graph of a height function
# that the oracle evaluates directly.

def greville(flat, degree):
    n = len(flat) - degree - 1
    return np.array([np.mean(flat[i + 1:i + degree + 1]) for i in range(n)])


def uniform_knots(degree, spans):
    return [0.0] * (degree + 1) + [i / spans for i in range(1, spans)] + [1.0] * (degree + 1)


class HeightPatch:
    """A B-spline patch over [-half, half]² (plus a shift) with the given
    heights at its poles; `height` and `implicit` evaluate the graph."""

    def __init__(self, du, dv, ku, kv, heights, half, shift=(0.0, 0.0, 0.0)):
        self.half = float(half)
        self.shift = np.asarray(shift, dtype=float)
        xu = -half + 2 * half * greville(np.asarray(ku, float), du)
        yv = -half + 2 * half * greville(np.asarray(kv, float), dv)
        poles = [[(xu[i] + self.shift[0], yv[j] + self.shift[1], heights[i][j] + self.shift[2])
                  for j in range(len(yv))] for i in range(len(xu))]
        self.surf = O.Surface(du, dv, poles, ku, kv)

    def uv(self, x, y):
        return (x - self.shift[0] + self.half) / (2 * self.half), (y - self.shift[1] + self.half) / (2 * self.half)

    def implicit(self, pts):
        """z minus the height over (x, y); NaN off the patch."""
        pts = np.atleast_2d(pts)
        u, v = self.uv(pts[:, 0], pts[:, 1])
        inside = (u >= 0) & (u <= 1) & (v >= 0) & (v <= 1)
        out = np.full(len(pts), np.nan)
        if np.any(inside):
            out[inside] = pts[inside, 2] - self.surf.ders(u[inside], v[inside])[0][:, 2]
        return out

    def point(self, u, v):
        return self.surf.ders([u], [v])[0][0]

    def kernel(self, k=1.0, shift=(0.0, 0.0, 0.0)):
        s = self.surf
        rows = [[P(*(k * np.asarray(q) + np.asarray(shift, float))) for q in row] for row in s.poles]
        ku, mu = O.grouped(s.u.knots)
        kv, mv = O.grouped(s.v.knots)
        return BSplineSurface(s.u.p, s.v.p, rows, ku, mu, kv, mv, False, False)


def random_height_patch(rng, scale=1.0):
    du, dv = rng.randint(1, 3), rng.randint(1, 3)
    su, sv = rng.randint(1, 4), rng.randint(1, 4)
    ku, kv = uniform_knots(du, su), uniform_knots(dv, sv)
    heights = [[rng.uniform(-0.8, 0.8) * scale for _ in range(sv + dv)] for _ in range(su + du)]
    return HeightPatch(du, dv, ku, kv, heights, 3.0 * scale)


def corrugated_patch(rng, scale=1.0, waves=30):
    """Heights alternating in sign along u: a curve in the plane z = 0 that
    runs across the corrugation meets it about twice per wave."""
    du, dv = rng.randint(2, 3), rng.randint(1, 2)
    nu = waves + 1
    ku, kv = uniform_knots(du, nu - du), uniform_knots(dv, 2)
    heights = [[(1 if i % 2 else -1) * rng.uniform(0.2, 0.4) * scale for _ in range(dv + 2)] for i in range(nu)]
    return HeightPatch(du, dv, ku, kv, heights, 2.0 * scale)


# Analytic surfaces: the kernel object and an implicit function, zero on the
# surface and changing sign across it.

def analytic_surface(rng, kind, scale=1.0, center=None):
    c = np.array([rng.uniform(-0.5, 0.5) for _ in range(3)]) * scale if center is None else np.asarray(center, float)
    axis = unit([rng.uniform(-0.5, 0.5), rng.uniform(-0.5, 0.5), 1.0])
    if kind == "sphere":
        r = rng.uniform(0.5, 2.0) * scale
        return (lambda k=1.0, sh=(0, 0, 0): Sphere(P(*(k * c + np.asarray(sh, float))), k * r)), \
            (lambda x: np.linalg.norm(np.atleast_2d(x) - c, axis=1) - r)
    if kind == "cylinder":
        r = rng.uniform(0.3, 1.5) * scale

        def f(x):
            w = np.atleast_2d(x) - c
            return np.linalg.norm(w - np.outer(w @ axis, axis), axis=1) - r
        return (lambda k=1.0, sh=(0, 0, 0): Cylinder(P(*(k * c + np.asarray(sh, float))), V(*axis), k * r)), f
    if kind == "cone":
        half, r0 = rng.uniform(0.2, 0.8), rng.uniform(0.3, 1.0) * scale

        def f(x):
            w = np.atleast_2d(x) - c
            h = w @ axis
            rho = np.linalg.norm(w - np.outer(h, axis), axis=1)
            return rho * rho - (r0 + h * math.tan(half)) ** 2
        return (lambda k=1.0, sh=(0, 0, 0): Cone(P(*(k * c + np.asarray(sh, float))), V(*axis), half, k * r0)), f
    if kind == "torus":
        big = rng.uniform(1.0, 2.0) * scale
        small = rng.uniform(0.2, 0.8) * big

        def f(x):
            w = np.atleast_2d(x) - c
            h = w @ axis
            rho = np.linalg.norm(w - np.outer(h, axis), axis=1)
            return np.hypot(rho - big, h) - small
        return (lambda k=1.0, sh=(0, 0, 0): Torus(P(*(k * c + np.asarray(sh, float))), V(*axis), k * big,
                                                 k * small)), f
    return (lambda k=1.0, sh=(0, 0, 0): Plane(P(*(k * c + np.asarray(sh, float))), V(*axis))), \
        (lambda x: (np.atleast_2d(x) - c) @ axis)
