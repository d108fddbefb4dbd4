"""Shapes of the exact-input corpus: each builds the kernel's object at a
scale k and a shift d (every point p becomes d + k·p, every length k times
longer) and the tests' own oracle of it at unit scale, from which the judge
reads points, derivatives and distances without the kernel's search code.

Curves answer `numeric_oracle`'s interface (`ders`, `point`, `lo`, `hi`,
`breaks`, `clamp`, `pdiff`, `period`); `pscale(k)` says how the parameter
scales with the shape (k for lines and parabolas, 1 for angles and knots).
Analytic curves come from `analytic_oracle.Conic`; B-splines from the
oracle's NURBS evaluator, a periodic one unrolled into its open equivalent.
Surfaces give a closed-form distance, a point at (u, v) and their domain.
"""
import math

import numpy as np

import numeric_oracle as O
from analytic_oracle import TWO_PI, Conic
from de_boor_oracle import Direction, flat_knots
from tavrilon import Point3D as P
from tavrilon import Vector3D as V
from tavrilon.curves import BSplineCurve3D, Circle3D, Line3D, TrimmedCurve3D
from tavrilon.surfaces import Cone, Cylinder, Plane, Sphere, Torus

# The oracle's stretch of a whole line or parabola, in unit lengths, and of
# a whole hyperbola, in its angle: every answer of the corpus lies well
# inside.
WINDOW = (-20.0, 20.0)
HYPERBOLA_WINDOW = (-3.0, 3.0)


def moved(p, k, d):
    return P(*(np.asarray(d, dtype=float) + k * np.asarray(p, dtype=float)))


def unit(v):
    v = np.asarray(v, dtype=float)
    return v / np.linalg.norm(v)


def any_normal(direction):
    """A direction perpendicular to the given one (a line's oracle needs one)."""
    d = unit(direction)
    other = np.array([0.0, 0.0, 1.0]) if abs(d[2]) < 0.9 else np.array([1.0, 0.0, 0.0])
    return unit(np.cross(d, other))


# ---------------------------------------------------------------------------
# Curves


class Analytic:
    """A line, circle, ellipse, parabola or hyperbola, whole or trimmed.
    `plain` builds a whole line as Line3D(o, dir) and a circle with normal Z
    as Circle3D(c, Z, r), as a CAD program would; others go through a frame
    (normal, x direction)."""

    def __init__(self, kind, origin, normal=(0, 0, 1), x=(1, 0, 0), r1=1.0, r2=1.0, trim=None, plain=False):
        self.kind, self.origin, self.normal, self.x = kind, tuple(origin), tuple(normal), tuple(x)
        self.r1, self.r2, self.trim, self.plain = float(r1), float(r2), trim, plain

    def trimmed(self, lo, hi):
        return Analytic(self.kind, self.origin, self.normal, self.x, self.r1, self.r2, (lo, hi), self.plain)

    def pscale(self, k):
        return self.oracle().param_scale(k)

    def oracle(self):
        normal = any_normal(self.x) if self.kind == "line" else self.normal
        window = HYPERBOLA_WINDOW if self.kind == "hyperbola" else WINDOW
        return Conic(self.kind, self.origin, normal, self.x, self.r1, self.r2, trim=self.trim, window=window)

    def basis(self, k, d):
        """The whole curve; a line and a circle about Z as given, others
        through their frame."""
        if self.kind == "line":
            return Line3D(moved(self.origin, k, d), V(*self.x))
        if self.kind == "circle" and self.plain:
            return Circle3D(moved(self.origin, k, d), V(*self.normal), k * self.r1)
        return self.oracle()._basis(k, d)

    def kernel(self, k=1.0, d=(0.0, 0.0, 0.0)):
        c = self.basis(k, d)
        if self.trim is None:
            return c
        m = self.pscale(k)
        return TrimmedCurve3D(c, self.trim[0] * m, self.trim[1] * m)


def line(o, direction, trim=None):
    return Analytic("line", o, x=direction, trim=trim)


def circle(c, r=1.0, normal=(0, 0, 1), x=None, trim=None):
    if x is None:
        return Analytic("circle", c, normal, (1, 0, 0), r, r, trim, plain=True)
    return Analytic("circle", c, normal, x, r, r, trim)


class Periodic(O.Sampled):
    """A periodic NURBS curve whose knots all have the degree's multiplicity
    (the rational images of circles and ellipses): its open equivalent, one
    Bezier piece per span, the poles taken in the order the periodic
    convention of `de_boor_oracle.Direction` gives them; parameters wrap into
    the period. With `trim`, the range [lo, hi] of a trimmed piece, which
    may cross the seam."""

    def __init__(self, degree, poles, weights, knots, mults, trim=None):
        order = periodic_order(degree, knots, mults)
        w = None if weights is None else [weights[i] for i in order]
        flat = [knots[0]] * (degree + 1)
        for kn in knots[1:-1]:
            flat += [kn] * degree
        flat += [knots[-1]] * (degree + 1)
        self.open = O.Curve(degree, [poles[i] for i in order], flat, w)
        self.a, self.b = float(knots[0]), float(knots[-1])
        self.trim = trim
        self.period = None if trim else self.b - self.a
        self.lo, self.hi = (self.a, self.b) if trim is None else (float(trim[0]), float(trim[1]))
        base = np.unique(np.asarray(knots, dtype=float))
        if trim is None:
            self.breaks = base
        else:
            turns = [base + n * (self.b - self.a) for n in (-1, 0, 1, 2)]
            inner = [x for x in np.concatenate(turns) if self.lo < x < self.hi]
            self.breaks = np.array([self.lo] + sorted(inner) + [self.hi])

    def wrap(self, u):
        u = np.asarray(u, dtype=float)
        w = self.a + np.mod(u - self.a, self.b - self.a)
        # The upper end of the period stays where it is.
        return np.where(u == self.b, self.b, w)

    def ders(self, u, n=2, near=None):
        u = np.atleast_1d(np.asarray(self.clamp(u), dtype=float))
        nr = None if near is None else self.wrap(self.clamp(near))
        return self.open.ders(self.wrap(u), n, nr)

    def corners(self):
        return []

    def clamp(self, u):
        return np.asarray(u, dtype=float) if self.trim is None else np.clip(u, self.lo, self.hi)

    def pdiff(self, a, b):
        d = a - b
        if self.period is not None:
            d = (d + 0.5 * self.period) % self.period - 0.5 * self.period
        return d


def periodic_order(degree, knots, mults):
    """Indices of the periodic poles in the order of the open equivalent
    (the first pole again at the end)."""
    assert all(m == degree for m in mults), "only knots of the degree's multiplicity"
    direction = Direction(degree, knots, mults, True)
    order = []
    for a, b in zip(knots[:-1], knots[1:]):
        idx = [i for i, _ in direction.basis(0.5 * (a + b))]
        order += idx if not order else idx[1:]
    return order


def oracle_of_spline(c, trim=None):
    """The oracle of a kernel B-spline curve (read, not searched)."""
    poles = [(q.x, q.y, q.z) for q in c.poles()]
    w = c.weights() if c.is_rational() else None
    if c.is_periodic():
        return Periodic(c.degree(), poles, w, c.knots(), c.multiplicities(), trim)
    o = O.Curve(c.degree(), poles, flat_knots(c.knots(), c.multiplicities()), w)
    if trim is not None:
        o = TrimmedOpen(o, trim)
    return o


class TrimmedOpen(O.Sampled):
    """An open NURBS curve restricted to [lo, hi]."""

    period = None

    def __init__(self, curve, trim):
        self.c = curve
        self.lo, self.hi = float(trim[0]), float(trim[1])
        inner = [x for x in curve.breaks if self.lo < x < self.hi]
        self.breaks = np.array([self.lo] + inner + [self.hi])

    def ders(self, u, n=2, near=None):
        return self.c.ders(self.clamp(u), n, None if near is None else self.clamp(near))

    def corners(self):
        return [x for x in self.c.corners() if self.lo < x < self.hi]

    def clamp(self, u):
        return np.clip(u, self.lo, self.hi)

    def pdiff(self, a, b):
        return a - b


class Spline:
    """A B-spline curve given by its data (poles in unit lengths)."""

    def __init__(self, degree, poles, knots, mults, weights=None, periodic=False, trim=None):
        self.degree, self.poles, self.knots, self.mults = degree, poles, knots, mults
        self.weights, self.periodic, self.trim = weights, periodic, trim

    def trimmed(self, lo, hi):
        return Spline(self.degree, self.poles, self.knots, self.mults, self.weights, self.periodic, (lo, hi))

    def pscale(self, k):
        return 1.0

    def spline(self, k, d):
        pts = [moved(q, k, d) for q in self.poles]
        if self.weights is None:
            return BSplineCurve3D(self.degree, pts, self.knots, self.mults, self.periodic)
        return BSplineCurve3D.new_rational(self.degree, pts, self.weights, self.knots, self.mults, self.periodic)

    def kernel(self, k=1.0, d=(0.0, 0.0, 0.0)):
        c = self.spline(k, d)
        return c if self.trim is None else TrimmedCurve3D(c, self.trim[0], self.trim[1])

    def oracle(self):
        return oracle_of_spline(self.spline(1.0, (0.0, 0.0, 0.0)), self.trim)


class Converted:
    """The kernel's exact B-spline of an analytic shape (`to_bspline`), with
    its parameter scaling like the shape's."""

    def __init__(self, shape, trim=None):
        self.shape, self.trim = shape, trim

    def trimmed(self, lo, hi):
        return Converted(self.shape, (lo, hi))

    def pscale(self, k):
        return self.shape.pscale(k)

    def kernel(self, k=1.0, d=(0.0, 0.0, 0.0)):
        c = self.shape.kernel(k, d).to_bspline()
        if self.trim is None:
            return c
        m = self.pscale(k)
        return TrimmedCurve3D(c, self.trim[0] * m, self.trim[1] * m)

    def oracle(self):
        return oracle_of_spline(self.shape.kernel().to_bspline(), self.trim)


def polyline(points, trim=None):
    """A degree 1 B-spline through the points, knots 0, 1, 2, ..."""
    n = len(points)
    return Spline(1, points, [float(i) for i in range(n)], [2] + [1] * (n - 2) + [2], trim=trim)


def bezier(points, weights=None):
    n = len(points)
    return Spline(n - 1, points, [0.0, 1.0], [n, n], weights)


# ---------------------------------------------------------------------------
# Surfaces


class AnalyticSurface:
    """A plane, cylinder, cone, sphere or torus about an axis along a
    coordinate direction; `converted` takes the kernel's exact B-spline."""

    def __init__(self, kind, centre, axis=(0, 0, 1), r=1.0, small=0.0, angle=0.0, converted=False):
        self.kind, self.centre, self.axis = kind, np.asarray(centre, float), unit(axis)
        self.r, self.small, self.angle, self.converted = float(r), float(small), float(angle), converted

    def to_bspline(self):
        return AnalyticSurface(self.kind, self.centre, self.axis, self.r, self.small, self.angle, True)

    def analytic(self, k, d):
        c, a = moved(self.centre, k, d), V(*self.axis)
        if self.kind == "plane":
            return Plane(c, a)
        if self.kind == "cylinder":
            return Cylinder(c, a, k * self.r)
        if self.kind == "cone":
            return Cone(c, a, self.angle, k * self.r)
        if self.kind == "sphere":
            return Sphere(c, k * self.r)
        return Torus(c, a, k * self.r, k * self.small)

    def kernel(self, k=1.0, d=(0.0, 0.0, 0.0)):
        s = self.analytic(k, d)
        return s.to_bspline() if self.converted else s

    def distance(self, pts):
        """Distance of points (unit lengths) from the surface, closed form."""
        w = np.atleast_2d(pts) - self.centre
        h = w @ self.axis
        rho = np.linalg.norm(w - np.outer(h, self.axis), axis=1)
        if self.kind == "plane":
            return np.abs(h)
        if self.kind == "cylinder":
            return np.abs(rho - self.r)
        if self.kind == "sphere":
            return np.abs(np.linalg.norm(w, axis=1) - self.r)
        if self.kind == "torus":
            return np.abs(np.hypot(rho - self.r, h) - self.small)
        # Cone: in the half-plane (rho, h) its meridian is the line through
        # (r, 0) rising at the half angle; the other nappe is its mirror
        # image across the axis.
        g = np.array([math.sin(self.angle), math.cos(self.angle)])
        off = np.abs((rho - self.r) * g[1] - h * g[0])
        mirror = np.abs((-rho - self.r) * g[1] - h * g[0])
        return np.minimum(off, mirror)

    def domain(self):
        """(u range, v range), None for an unbounded direction."""
        if self.converted:
            s = self.kernel()
            return s.u_bounds(), s.v_bounds()
        if self.kind == "plane":
            return None, None
        if self.kind == "sphere":
            return (0.0, TWO_PI), (-math.pi / 2, math.pi / 2)
        if self.kind == "torus":
            return (0.0, TWO_PI), (0.0, TWO_PI)
        return (0.0, TWO_PI), None

    def periodic(self):
        """Whether u and v run round a seam."""
        if self.converted:
            s = self.kernel()
            return s.is_u_periodic(), s.is_v_periodic()
        return self.kind != "plane", self.kind == "torus"

    def point_fn(self, k, d):
        """(u, v) -> the surface point in unit lengths. A B-spline image is
        evaluated by the oracle (its parameters do not scale); an analytic
        surface by the closed form of the scaled kernel object."""
        if self.converted:
            if not hasattr(self, "_oracle"):
                self._oracle = surface_oracle(self.kernel())
            o = self._oracle
            return lambda u, v: o.ders([u], [v])[0][0]
        s = self.kernel(k, d)
        dd = np.asarray(d, dtype=float)
        return lambda u, v: (np.array(_xyz(s.eval_point(u, v))) - dd) / k


def _xyz(p):
    return (p.x, p.y, p.z)


def surface_oracle(s):
    """The oracle's open surface of a kernel B-spline surface, each periodic
    direction unrolled as `Periodic` does for curves."""
    poles = [[_xyz(q) for q in row] for row in s.poles()]
    w = s.weights() if s.is_rational() else None
    knots = []
    for degree, kn, mu, per, axis in ((s.u_degree(), s.u_knots(), s.u_multiplicities(), s.is_u_periodic(), 0),
                                      (s.v_degree(), s.v_knots(), s.v_multiplicities(), s.is_v_periodic(), 1)):
        if per:
            order = periodic_order(degree, kn, mu)
            poles = [poles[i] for i in order] if axis == 0 else [[row[i] for i in order] for row in poles]
            if w is not None:
                w = [w[i] for i in order] if axis == 0 else [[row[i] for i in order] for row in w]
            flat = [kn[0]] * (degree + 1) + [x for x in kn[1:-1] for _ in range(degree)] + [kn[-1]] * (degree + 1)
        else:
            flat = list(flat_knots(kn, mu))
        knots.append(flat)
    return O.Surface(s.u_degree(), s.v_degree(), poles, knots[0], knots[1], w)


def surface(kind, centre=(0, 0, 0), axis=(0, 0, 1), r=1.0, small=0.0, angle=0.0):
    return AnalyticSurface(kind, centre, axis, r, small, angle)


