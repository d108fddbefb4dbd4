"""Closed forms of the analytic curves for the numeric oracle, written for the
tests: lines, circles, ellipses, parabolas and hyperbolas, whole or trimmed,
in a placement frame (origin, x and y directions).

Each `Conic` answers the oracle's curve interface (`ders`, `point`,
`samples`, `size`, `lo`, `hi`, `breaks`, `clamp`, `period`) by its closed
form, so that `numeric_oracle` can search it like a B-spline. The oracle's
window [lo, hi] is the trimmed range, a whole period, or for an unbounded
curve a finite stretch chosen by the test that holds everything of interest;
`clamp` keeps a parameter in the curve's true domain only (none for whole
curves), so that a ring around a point is never cut short by the window.

`implicit` is a signed function of a point in the curve's plane that is zero
on the whole curve (one branch for the hyperbola) and `param_of` inverts a
point of the curve to its parameter: with them a curve lying in that plane is
cut by sign changes along it, independently of any search in two parameters.
`kernel` builds the tavrilon object; `moved` the same curve scaled by k about
the origin and then shifted.
"""
import math

import numpy as np

import tavrilon
from numeric_oracle import Sampled
from tavrilon import Point3D as P
from tavrilon import Vector3D as V
from tavrilon.curves import Circle3D, Ellipse3D, Hyperbola3D, Line3D, Parabola3D, TrimmedCurve3D

TWO_PI = 2.0 * math.pi


def frame_axes(normal, x_hint):
    """The x and y directions of the kernel's placement frame (a value type:
    read, not searched)."""
    f = tavrilon.Frame3D(P(0, 0, 0), V(*normal), V(*x_hint))
    return np.array(f.x_direction().components()), np.array(f.y_direction().components())


class Conic(Sampled):
    """kind: "line", "circle", "ellipse", "parabola" or "hyperbola"; r1, r2:
    radius, major and minor radii, or the focal distance (r1)."""

    def __init__(self, kind, origin, normal, x_hint, r1=1.0, r2=1.0, trim=None, window=None, pieces=32):
        self.kind = kind
        self.origin = np.asarray(origin, dtype=float)
        self.normal_hint = tuple(float(c) for c in normal)
        self.x_hint = tuple(float(c) for c in x_hint)
        if kind == "line":
            d = np.asarray(x_hint, dtype=float)
            self.x = d / np.linalg.norm(d)
            self.y = np.zeros(3)
        else:
            self.x, self.y = frame_axes(normal, x_hint)
        self.r1, self.r2 = float(r1), float(r2)
        self.trim = None if trim is None else (float(trim[0]), float(trim[1]))
        closed = kind in ("circle", "ellipse")
        self.period = TWO_PI if closed and trim is None else None
        if self.trim is not None:
            self.lo, self.hi = self.trim
        elif closed:
            self.lo, self.hi = 0.0, TWO_PI
        else:
            self.lo, self.hi = (float(window[0]), float(window[1]))
        self.p = 2
        self.breaks = np.linspace(self.lo, self.hi, pieces + 1)

    # The curve and its derivatives, by closed form.

    def _frame_coords(self, u, n):
        """x and y frame coordinates of the derivatives 0..n: (n + 1, len, 2)."""
        k, a, b = self.kind, self.r1, self.r2
        out = np.zeros((n + 1, len(u), 2))
        if k == "line":
            out[0, :, 0] = u
            if n >= 1:
                out[1, :, 0] = 1.0
        elif k in ("circle", "ellipse"):
            if k == "circle":
                b = a
            c, s = np.cos(u), np.sin(u)
            seq = [(a * c, b * s), (-a * s, b * c), (-a * c, -b * s)]
            for m in range(n + 1):
                out[m, :, 0], out[m, :, 1] = seq[m]
        elif k == "parabola":
            out[0, :, 0], out[0, :, 1] = u * u / (4.0 * a), u
            if n >= 1:
                out[1, :, 0], out[1, :, 1] = u / (2.0 * a), 1.0
            if n >= 2:
                out[2, :, 0] = 1.0 / (2.0 * a)
        else:
            c, s = np.cosh(u), np.sinh(u)
            seq = [(a * c, b * s), (a * s, b * c), (a * c, b * s)]
            for m in range(n + 1):
                out[m, :, 0], out[m, :, 1] = seq[m]
        return out

    def ders(self, u, n=2, near=None):
        u = np.atleast_1d(np.asarray(u, dtype=float))
        fc = self._frame_coords(u, n)
        out = fc[..., 0:1] * self.x + fc[..., 1:2] * self.y
        out[0] += self.origin
        return out

    def corners(self):
        return []

    def clamp(self, u):
        if self.trim is None:
            return np.asarray(u, dtype=float)
        return np.clip(u, self.trim[0], self.trim[1])

    def pdiff(self, a, b):
        """a - b, reduced into half a period each way on a whole closed curve."""
        d = a - b
        if self.period is not None:
            d = (d + 0.5 * self.period) % self.period - 0.5 * self.period
        return d

    # In-plane implicit function and inverse parameter.

    def _local(self, pts):
        w = np.atleast_2d(pts) - self.origin
        return w @ self.x, w @ self.y

    def implicit(self, pts):
        x, y = self._local(pts)
        k, a, b = self.kind, self.r1, self.r2
        if k == "line":
            w = np.atleast_2d(pts) - self.origin
            n = np.cross(np.asarray(self.normal_hint, dtype=float), self.x)
            return w @ (n / np.linalg.norm(n))
        if k == "circle":
            return np.hypot(x, y) - a
        if k == "ellipse":
            return np.hypot(x / a, y / b) - 1.0
        if k == "parabola":
            return x - y * y / (4.0 * a)
        return x / a - np.sqrt(1.0 + (y / b) ** 2)

    def param_of(self, pts):
        x, y = self._local(pts)
        k, a, b = self.kind, self.r1, self.r2
        if k == "line":
            return x
        if k == "parabola":
            return y
        if k == "hyperbola":
            return np.arcsinh(y / b)
        t = np.arctan2(y / (a if k == "circle" else b), x / a)
        if self.trim is None:
            return np.mod(t, TWO_PI)
        # The representative of the angle inside the trimmed range, if any.
        lo = self.trim[0]
        return lo + np.mod(t - lo, TWO_PI)

    def contains_param(self, t, margin=0.0):
        if self.trim is None:
            return np.ones_like(np.asarray(t, dtype=float), dtype=bool)
        return (t >= self.trim[0] + margin) & (t <= self.trim[1] - margin)

    # Kernel objects.

    def _basis(self, k=1.0, shift=(0.0, 0.0, 0.0)):
        o = P(*(k * self.origin + np.asarray(shift, dtype=float)))
        if self.kind == "line":
            return Line3D(o, V(*self.x))
        frame = tavrilon.Frame3D(o, V(*self.normal_hint), V(*self.x_hint))
        if self.kind == "circle":
            return Circle3D.from_frame(frame, k * self.r1)
        if self.kind == "ellipse":
            return Ellipse3D.from_frame(frame, k * self.r1, k * self.r2)
        if self.kind == "parabola":
            return Parabola3D.from_frame(frame, k * self.r1)
        return Hyperbola3D.from_frame(frame, k * self.r1, k * self.r2)

    def param_scale(self, k):
        """How the curve's parameter scales when the curve is scaled by k."""
        return k if self.kind in ("line", "parabola") else 1.0

    def kernel(self, k=1.0, shift=(0.0, 0.0, 0.0)):
        basis = self._basis(k, shift)
        if self.trim is None:
            return basis
        m = self.param_scale(k)
        return TrimmedCurve3D(basis, self.trim[0] * m, self.trim[1] * m)

    def normal(self):
        return np.cross(self.x, self.y) if self.kind != "line" else np.asarray(self.normal_hint, dtype=float)

    def in_plane_normal(self, u):
        """Unit normals in the curve's plane at the parameters u."""
        d = self.ders(u, 1)[1]
        n = np.cross(self.normal(), d)
        return n / np.linalg.norm(n, axis=1)[:, None]

    def __repr__(self):
        return f"Conic({self.kind}, o={self.origin.tolist()}, x={self.x.tolist()}, r=({self.r1}, {self.r2}), " \
               f"trim={self.trim}, window=({self.lo}, {self.hi}))"
