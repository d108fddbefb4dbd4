"""The exact-input corpus: the inputs a CAD program makes (directions along
the axes and at 45°, integer and zero coordinates, circles in coordinate
planes, answers at a seam, an apex, a vertex, a knot, a corner or an end,
overlaps and families, poles of B-spline spheres), each with its answer from
the closed form of the geometry, in unit lengths.

`Min(s, t, d)` is an isolated local minimum of the distance (a crossing or a
tangential contact when d = 0) at the parameters s on the first curve and t
on the second; `exact_s` / `exact_t` mark a parameter at a seam, an apex or
vertex, a knot or an end, which must come out exactly. A smooth tangential
contact is never marked: the distance is flat there, so its place is fixed
only to about the square root of the rounding (a contact at a C0 corner is). `Family(d, rep)` is a
continuous family of equal minima (an overlap when d = 0) with a pair on it.
`Hit(t, u, v)` is a crossing of a curve and a surface; `Lying(t)` a curve
lying on the surface. `doubt` says why a case's expectation may be argued.
"""
import math

import numpy as np

from analytic_oracle import TWO_PI
from exact_shapes import Analytic, Converted, Spline, bezier, circle, line, polyline, surface

PI = math.pi
HALF_PI = 0.5 * math.pi
SQRT2 = math.sqrt(2.0)


class Min:
    def __init__(self, s, t, d=0.0, exact_s=False, exact_t=False):
        self.s, self.t, self.d = float(s), float(t), float(d)
        self.exact_s, self.exact_t = exact_s, exact_t

    def pair(self):
        return (self.s, self.t)

    def swapped(self):
        return Min(self.t, self.s, self.d, self.exact_t, self.exact_s)


class Family:
    def __init__(self, d, rep):
        self.d, self.rep = float(d), (float(rep[0]), float(rep[1]))

    def pair(self):
        return self.rep

    def swapped(self):
        return Family(self.d, (self.rep[1], self.rep[0]))


class Hit:
    def __init__(self, t, u=None, v=None, exact_t=False, exact_u=False, exact_v=False, optional=False):
        self.t, self.u, self.v = float(t), u, v
        self.exact_t, self.exact_u, self.exact_v, self.optional = exact_t, exact_u, exact_v, optional


class Lying:
    def __init__(self, t):
        self.t = float(t)


class CurvePair:
    kind = "curves"

    def __init__(self, name, a, b, expect, size=2.0, doubt=None, deciding=()):
        self.name, self.a, self.b, self.expect, self.size, self.doubt = name, a, b, expect, size, doubt
        # Gaps between the curves that decide whether answers merge at a
        # confusion equal to them.
        self.deciding = deciding


class CurveSurface:
    kind = "surface"

    def __init__(self, name, curve, surf, expect, size=2.0, doubt=None):
        self.name, self.curve, self.surf, self.expect, self.size, self.doubt = name, curve, surf, expect, size, doubt


class OnSurface:
    """parametrize_numeric of a curve lying on a surface: n samples, each (u, v)
    at the curve's point; `exact` lists (sample, 'u' or 'v', value) that must
    come out exactly (a seam may give either end of its period)."""
    kind = "parametrize"

    def __init__(self, name, curve, surf, n, exact=(), size=2.0):
        self.name, self.curve, self.surf, self.n, self.exact, self.size = name, curve, surf, n, exact, size


class NearestOnCurve:
    """The method `extrema` of a closed curve towards a point: every local
    minimum of the distance as (parameter, distance)."""
    kind = "point"

    def __init__(self, name, curve, point, expect, size=2.0):
        self.name, self.curve, self.point, self.expect, self.size = name, curve, point, expect, size


class OddTolerance:
    """A call with a degenerate tolerance: it must end, and either raise
    ValueError or give the expected hits."""
    kind = "odd"

    def __init__(self, name, curve, surf, confusion, expect):
        self.name, self.curve, self.surf, self.confusion, self.expect = name, curve, surf, confusion, expect


X, Y, Z = (1, 0, 0), (0, 1, 0), (0, 0, 1)
O3 = (0, 0, 0)
C = circle(O3)
XAXIS = line(O3, X)
ELL = Analytic("ellipse", O3, Z, X, 2.0, 1.0)
# (−t, t²/4, 0): the parabola y = x²/4 of focal distance 1, apex at the origin.
PAR = Analytic("parabola", O3, Z, Y, 1.0)
# (cosh t, sinh t, 0): the right branch of x² − y² = 1, vertex (1, 0, 0).
HYP = Analytic("hyperbola", O3, Z, X, 1.0, 1.0)
ARCH = bezier([(-1, 1, 0), (0, -0.5, 0), (1, 1, 0)])
# Two quadratic pieces meeting smoothly at the top (0, 2, 0), u = 0.5.
DOUBLE = Spline(2, [(-2, 0, 0), (-1, 2, 0), (0, 2, 0), (1, 2, 0), (2, 0, 0)], [0.0, 0.5, 1.0], [3, 2, 3])
VEE = polyline([(-1, 1, 0), (0, 0, 0), (1, 1, 0)])
PEAK = polyline([(-1, 0, 0), (0, 1, 0), (1, 0, 0)])
# The lower half of the unit circle about (0, 2, 0), from (1, 2, 0) through (0, 1, 0), exact.
LOWER = Spline(2, [(1, 2, 0), (1, 1, 0), (0, 1, 0), (-1, 1, 0), (-1, 2, 0)], [0.0, 0.5, 1.0], [3, 2, 3],
               weights=[1.0, math.sqrt(0.5), 1.0, math.sqrt(0.5), 1.0])
HOOK = polyline([(0, 1, 0), (1, 0, 0), (2, 0, 0)])
CB = Converted(C)
EB = Converted(ELL)
ATAN3 = math.atan2(3.0, 1.0)
ACOSH2 = math.acosh(2.0)
R4 = math.sqrt(0.004)

CURVE_PAIRS = [
    # Whole lines and segments against the unit circle.
    CurvePair("line over a quarter point", line((-5, 3, 0), X), C, [Min(5, HALF_PI, 2)]),
    CurvePair("line over the seam and its opposite", line((-5, 0, 1), X), C,
              [Min(6, 0, 1, exact_t=True), Min(4, PI, 1)]),
    CurvePair("line through the centre along x", line((-5, 0, 0), X), C, [Min(4, PI), Min(6, 0, exact_t=True)]),
    CurvePair("line along z through the seam", line((1, 0, -5), Z), C, [Min(5, 0, exact_t=True)]),
    CurvePair("line through the centre along y", line((0, -5, 0), Y), C, [Min(4, 1.5 * PI), Min(6, HALF_PI)]),
    CurvePair("line at 45 degrees through the centre", line((-5, -5, 0), (1, 1, 0)), C,
              [Min(5 * SQRT2 - 1, 1.25 * PI), Min(5 * SQRT2 + 1, 0.25 * PI)]),
    CurvePair("line at 45 degrees through the seam", line((0, -1, 0), (1, 1, 0)), C,
              [Min(0, 1.5 * PI), Min(SQRT2, 0, exact_t=True)]),
    CurvePair("line tangent at a quarter point", line((-5, 1, 0), X), C, [Min(5, HALF_PI)]),
    CurvePair("line tangent at the seam", line((1, -5, 0), Y), C, [Min(5, 0)]),
    CurvePair("line along the circle's axis", line((0, 0, -5), Z), C, [Family(1, (5, 0))]),
    CurvePair("line beside the seam", line((2, -5, 0), Y), C, [Min(5, 0, 1, exact_t=True)]),
    CurvePair("line under a quarter point", line((-5, -2, 0), X), C, [Min(5, 1.5 * PI, 1)]),
    CurvePair("circle over the x axis", circle((0, 2, 0)), XAXIS, [Min(1.5 * PI, 0, 1)]),
    CurvePair("segment over a quarter point", line((-5, 3, 0), X, (0, 10)), C, [Min(5, HALF_PI, 2)]),
    CurvePair("segment ending short of its foot", line((-5, 3, 0), X, (0, 4)), C,
              [Min(4, PI - ATAN3, math.sqrt(10) - 1, exact_s=True)]),
    CurvePair("segment ending on the seam", line((-5, 0, 0), X, (0, 6)), C,
              [Min(4, PI), Min(6, 0, exact_s=True, exact_t=True)]),
    CurvePair("segment along z ending on the seam", line((1, 0, -5), Z, (0, 5)), C,
              [Min(5, 0, exact_s=True, exact_t=True)]),
    CurvePair("segment along the circle's axis", line((0, 0, -5), Z, (0, 10)), C, [Family(1, (5, 0))]),
    # Circles and arcs.
    CurvePair("circles a unit apart", C, circle((3, 0, 0)), [Min(0, PI, 1, exact_s=True)]),
    CurvePair("circles touching at the seam", C, circle((2, 0, 0)), [Min(0, PI)]),
    CurvePair("circles crossing at 60 degrees", C, circle((1, 0, 0)),
              [Min(PI / 3, 2 * PI / 3), Min(5 * PI / 3, 4 * PI / 3)]),
    CurvePair("concentric circles", C, circle(O3, 2.0), [Family(1, (0, 0))]),
    CurvePair("coaxial circles of one radius", C, circle((0, 0, 1)), [Family(1, (0, 0))]),
    CurvePair("coaxial circles of two radii", C, circle((0, 0, 1), 2.0), [Family(SQRT2, (0, 0))]),
    CurvePair("great circles at right angles", C, circle(O3, 1.0, X, Y),
              [Min(HALF_PI, 0, exact_t=True), Min(1.5 * PI, PI)]),
    CurvePair("circles whose gap equals the confusion", C, circle((2 + 1e-7, 0, 0)),
              [Min(0, PI, 1e-7, exact_s=True)], size=1.0),
    CurvePair("circles a confusion apart", C, circle((1e-7, 0, 0)),
              [Min(math.atan2(math.sqrt(1 - 0.25e-14), 0.5e-7), math.atan2(math.sqrt(1 - 0.25e-14), -0.5e-7)),
               Min(TWO_PI - math.atan2(math.sqrt(1 - 0.25e-14), 0.5e-7),
                   TWO_PI - math.atan2(math.sqrt(1 - 0.25e-14), -0.5e-7))], size=1.0, deciding=(1e-7,)),
    CurvePair("circle and the near half of another", C, circle((3, 0, 0), trim=(HALF_PI, 1.5 * PI)),
              [Min(0, PI, 1, exact_s=True)]),
    CurvePair("upper half circle over a circle", C.trimmed(0, PI), circle((0, -3, 0)),
              [Min(0, ATAN3, math.sqrt(10) - 1, exact_s=True), Min(PI, PI - ATAN3, math.sqrt(10) - 1, exact_s=True)]),
    CurvePair("upper half circle across the y axis", C.trimmed(0, PI), line((0, -5, 0), Y), [Min(HALF_PI, 6)]),
    CurvePair("left half circle beside a line", C.trimmed(HALF_PI, 1.5 * PI), line((3, -5, 0), Y),
              [Min(HALF_PI, 6, 3, exact_s=True), Min(1.5 * PI, 4, 3, exact_s=True)]),
    CurvePair("right half circle across the seam beside a line", C.trimmed(1.5 * PI, 2.5 * PI), line((3, -5, 0), Y),
              [Min(TWO_PI, 5, 2, exact_s=True)]),
    CurvePair("upper half circle on the x axis", C.trimmed(0, PI), line((-5, 0, 0), X),
              [Min(0, 6, exact_s=True), Min(PI, 4, exact_s=True)]),
    CurvePair("arc and its whole circle", C.trimmed(0, PI), C, [Family(0, (HALF_PI, HALF_PI))]),
    # Ellipses.
    CurvePair("ellipse across the x axis", ELL, line((-5, 0, 0), X), [Min(0, 7, exact_s=True), Min(PI, 3)]),
    CurvePair("ellipse under a line", ELL, line((-5, 3, 0), X), [Min(HALF_PI, 5, 2)]),
    CurvePair("ellipse beside a line at its seam", ELL, line((3, -5, 0), Y), [Min(0, 5, 1, exact_s=True)]),
    CurvePair("ellipse about a line along its axis", ELL, line((0, 0, -5), Z),
              [Min(HALF_PI, 5, 1), Min(1.5 * PI, 5, 1)]),
    CurvePair("ellipse and its own B-spline", ELL, EB, [Family(0, (0, 0))]),
    CurvePair("ellipse round an inscribed circle", ELL, C, [Min(HALF_PI, HALF_PI), Min(1.5 * PI, 1.5 * PI)]),
    CurvePair("ellipse inside a circle", ELL, circle(O3, 3.0),
              [Min(0, 0, 1, exact_s=True, exact_t=True), Min(PI, PI, 1)]),
    CurvePair("upper half ellipse across the y axis", ELL.trimmed(0, PI), line((0, -5, 0), Y), [Min(HALF_PI, 6)]),
    # Parabolas.
    CurvePair("parabola on the x axis at its apex", PAR, XAXIS, [Min(0, 0)]),
    CurvePair("parabola across a line just over its apex", PAR, line((0, 0.001, 0), X), [Min(-R4, R4), Min(R4, -R4)]),
    CurvePair("parabola over a line", PAR, line((0, -1, 0), X), [Min(0, 0, 1, exact_s=True)]),
    CurvePair("parabola across a line", PAR, line((-5, 1, 0), X), [Min(-2, 7), Min(2, 3)]),
    CurvePair("parabola across its axis", PAR, line((0, -5, 0), Y), [Min(0, 5, exact_s=True)]),
    CurvePair("parabola on a circle under its apex", PAR, circle((0, -1, 0)), [Min(0, HALF_PI)]),
    CurvePair("parabola arc under a line", PAR.trimmed(-2, 2), line((-5, 2, 0), X),
              [Min(-2, 7, 1, exact_s=True), Min(2, 3, 1, exact_s=True)]),
    CurvePair("parabola arc from its apex on the x axis", PAR.trimmed(0, 2), XAXIS, [Min(0, 0)]),
    CurvePair("parabola arc and its own B-spline", PAR.trimmed(-2, 2), Converted(PAR.trimmed(-2, 2)),
              [Family(0, (0, 0))]),
    # Hyperbolas.
    CurvePair("hyperbola touching a line at its vertex", HYP, line((1, -5, 0), Y), [Min(0, 5)]),
    CurvePair("hyperbola across a line", HYP, line((2, -5, 0), Y),
              [Min(-ACOSH2, 5 - math.sqrt(3)), Min(ACOSH2, 5 + math.sqrt(3))]),
    CurvePair("hyperbola beside its conjugate axis", HYP, line((0, -5, 0), Y), [Min(0, 5, 1, exact_s=True)]),
    CurvePair("hyperbola across its transverse axis", HYP, XAXIS, [Min(0, 1, exact_s=True)]),
    CurvePair("hyperbola touching a circle at the seam", HYP, C, [Min(0, 0)]),
    CurvePair("hyperbola arc beside its conjugate axis", HYP.trimmed(-1, 1), line((0, -5, 0), Y),
              [Min(0, 5, 1, exact_s=True)]),
    # B-splines: a symmetric arch, a smooth double knot, C0 corners, a rational half circle.
    CurvePair("arch over the x axis", ARCH, XAXIS, [Min(0.5, 0, 0.25)]),
    CurvePair("arch over a stretch of the x axis", ARCH, line(O3, X, (-10, 10)), [Min(0.5, 0, 0.25)]),
    CurvePair("arch touching a line at its bottom", ARCH, line((-5, 0.25, 0), X), [Min(0.5, 5)]),
    CurvePair("arch across a line through its ends", ARCH, line((-5, 1, 0), X),
              [Min(0, 4, exact_s=True), Min(1, 6, exact_s=True)]),
    CurvePair("arch over a mirrored arch", ARCH, bezier([(-1, -1, 0), (0, 0.5, 0), (1, -1, 0)]),
              [Min(0.5, 0.5, 0.5)]),
    CurvePair("smooth double knot touching a line", DOUBLE, line((-5, 2, 0), X), [Min(0.5, 5)]),
    CurvePair("smooth double knot under a line", DOUBLE, line((-5, 3, 0), X), [Min(0.5, 5, 1, exact_s=True)]),
    CurvePair("double-knot spline on the x axis at its ends", DOUBLE, XAXIS,
              [Min(0, -2, exact_s=True), Min(1, 2, exact_s=True)]),
    CurvePair("corner touching the x axis", VEE, XAXIS, [Min(1, 0, exact_s=True)]),
    CurvePair("corner on the y axis", VEE, line((0, -5, 0), Y), [Min(1, 5, exact_s=True)]),
    CurvePair("corner over a line", VEE, line((-5, -1, 0), X), [Min(1, 5, 1, exact_s=True)]),
    CurvePair("corner under a line, ends nearest", VEE, line((-5, 2, 0), X),
              [Min(0, 4, 1, exact_s=True), Min(2, 6, 1, exact_s=True)]),
    CurvePair("peak under a line", PEAK, line((-5, 2, 0), X), [Min(1, 5, 1, exact_s=True)]),
    CurvePair("peak on the x axis at its ends", PEAK, XAXIS, [Min(0, -1, exact_s=True), Min(2, 1, exact_s=True)]),
    CurvePair("rational half circle beside a line", LOWER, line((3, 0, 0), Y), [Min(0, 2, 2, exact_s=True)]),
    CurvePair("rational half circle over the x axis", LOWER, XAXIS, [Min(0.5, 0, 1, exact_s=True)]),
    CurvePair("rational half circle across a line through its ends", LOWER, line((-5, 2, 0), X),
              [Min(0, 6, exact_s=True), Min(1, 4, exact_s=True)]),
    # Periodic B-splines: the exact images of the circle and the ellipse.
    CurvePair("periodic circle across the x axis", CB, line((-5, 0, 0), X),
              [Min(0, 6, exact_s=True), Min(PI, 4, exact_s=True)]),
    CurvePair("periodic circle beside a line at its seam", CB, line((2, -5, 0), Y), [Min(0, 5, 1, exact_s=True)]),
    CurvePair("periodic circle under a line", CB, line((-5, 3, 0), X), [Min(HALF_PI, 5, 2, exact_s=True)]),
    CurvePair("periodic circle across a line at 45 degrees", CB, line((-5, -5, 0), (1, 1, 0)),
              [Min(1.25 * PI, 5 * SQRT2 - 1), Min(0.25 * PI, 5 * SQRT2 + 1)]),
    CurvePair("periodic circle under the seam line", CB, line((-5, 0, 1), X),
              [Min(0, 6, 1, exact_s=True), Min(PI, 4, 1, exact_s=True)]),
    CurvePair("circle and its own B-spline", C, CB, [Family(0, (0, 0))]),
    CurvePair("periodic circle in a concentric circle", CB, circle(O3, 2.0), [Family(1, (0, 0))]),
    CurvePair("periodic ellipse across the x axis", EB, line((-5, 0, 0), X),
              [Min(0, 7, exact_s=True), Min(PI, 3, exact_s=True)]),
    CurvePair("periodic circle arc across the seam beside a line", CB.trimmed(1.5 * PI, 2.5 * PI),
              line((3, -5, 0), Y), [Min(TWO_PI, 5, 2, exact_s=True)]),
    # Overlaps and families along lines.
    CurvePair("polyline lying partly on the x axis", HOOK, XAXIS, [Family(0, (1.5, 1.5))]),
    CurvePair("polyline lying partly on a stretch of the x axis", HOOK, line(O3, X, (-10, 10)),
              [Family(0, (1.5, 1.5))]),
    CurvePair("polyline lying partly on a shorter stretch", HOOK, line(O3, X, (0, 1.5)), [Family(0, (1.25, 1.25))]),
    CurvePair("collinear segments overlapping", line(O3, X, (0, 2)), line((1, 0, 0), X, (0, 2)),
              [Family(0, (1.5, 0.5))]),
    CurvePair("parallel lines", XAXIS, line((0, 1, 0), X), [Family(1, (0, 0))]),
    CurvePair("axis lines crossing at the origin", XAXIS, line((0, -5, 0), Y), [Min(0, 5)]),
    CurvePair("skew axis lines", XAXIS, line((0, 0, 1), Y), [Min(0, 0, 1)]),
]

SPHERE = surface("sphere")
TORUS = surface("torus", r=2.0, small=1.0)
CYLINDER = surface("cylinder")
CONE = surface("cone", r=1.0, angle=0.25 * PI)
# The unit circle about (1, 0, 1) in the xz plane, (1 + cos t, 0, 1 + sin t):
# through the sphere's north pole at t = π and its seam point (1, 0, 0) at 3π/2.
POLE_CIRCLE = Analytic("circle", (1, 0, 1), (0, -1, 0), X, 1.0, 1.0)

CURVE_SURFACES = [
    CurveSurface("line through the poles of a B-spline sphere", line((0, 0, -5), Z), SPHERE.to_bspline(),
                 [Hit(4), Hit(6)]),
    CurveSurface("segment through the poles of a B-spline sphere", line((0, 0, -5), Z, (0, 10)), SPHERE.to_bspline(),
                 [Hit(4), Hit(6)]),
    CurveSurface("line through the poles of a sphere", line((0, 0, -5), Z), SPHERE, [Hit(4), Hit(6)]),
    CurveSurface("line through a B-spline sphere's seam", line((-5, 0, 0), X), SPHERE.to_bspline(),
                 [Hit(4, PI, 0, exact_u=True, exact_v=True), Hit(6, 0, 0, exact_u=True, exact_v=True)]),
    CurveSurface("line through a sphere's seam", line((-5, 0, 0), X), SPHERE, [Hit(4), Hit(6, 0, exact_u=True)]),
    CurveSurface("circle through a B-spline sphere's pole and seam", POLE_CIRCLE, SPHERE.to_bspline(),
                 [Hit(PI), Hit(1.5 * PI, 0, 0, exact_u=True, exact_v=True)]),
    CurveSurface("circle through a sphere's pole and seam", POLE_CIRCLE, SPHERE,
                 [Hit(PI), Hit(1.5 * PI, 0, exact_u=True)]),
    CurveSurface("line along z through a B-spline torus's seam", line((2, 0, -5), Z), TORUS.to_bspline(),
                 [Hit(4, 0, 1.5 * PI, exact_u=True, exact_v=True), Hit(6, 0, HALF_PI, exact_u=True, exact_v=True)],
                 size=6.0),
    CurveSurface("line along z through a torus's seam", line((2, 0, -5), Z), TORUS,
                 [Hit(4, 0, exact_u=True), Hit(6, 0, exact_u=True)], size=6.0),
    CurveSurface("line along a B-spline torus's axis", line((0, 0, -5), Z), TORUS.to_bspline(), [], size=6.0),
    CurveSurface("line along a torus's axis", line((0, 0, -5), Z), TORUS, [], size=6.0),
    CurveSurface("x axis through a B-spline torus", line((-5, 0, 0), X), TORUS.to_bspline(),
                 [Hit(2, PI, 0, exact_u=True, exact_v=True), Hit(4, PI, PI, exact_u=True, exact_v=True),
                  Hit(6, 0, PI, exact_u=True, exact_v=True), Hit(8, 0, 0, exact_u=True, exact_v=True)], size=6.0),
    CurveSurface("x axis through a torus", line((-5, 0, 0), X), TORUS,
                 [Hit(2), Hit(4), Hit(6, 0, exact_u=True), Hit(8, 0, exact_u=True)], size=6.0),
    CurveSurface("line along x through a plane", line((-5, 0, 0), X), surface("plane", axis=X), [Hit(5)]),
    CurveSurface("line along x through a cylinder", line((-5, 0, 0), X), CYLINDER, [Hit(4), Hit(6, 0, exact_u=True)]),
    CurveSurface("line along a cylinder's axis", line((0, 0, -5), Z), CYLINDER, []),
    CurveSurface("line along x through a cone", line((-5, 0, 0), X), CONE, [Hit(4), Hit(6, 0, exact_u=True)]),
    CurveSurface("circle through a plane", C, surface("plane", axis=X), [Hit(HALF_PI), Hit(1.5 * PI)]),
    CurveSurface("parabola through a plane", PAR, surface("plane", (0, 1, 0), Y), [Hit(-2), Hit(2)]),
    CurveSurface("hyperbola through a plane", HYP, surface("plane", (2, 0, 0), X), [Hit(-ACOSH2), Hit(ACOSH2)]),
    CurveSurface("line tangent to a B-spline sphere at its seam", line((1, -5, 0), Y), SPHERE.to_bspline(),
                 [Hit(5, optional=True)], doubt="a tangential touch of a surface may be reported or not"),
    CurveSurface("line lying in a plane through the origin", XAXIS, surface("plane"), [Lying(0)],
                 doubt="a curve lying on a surface is taken as one result anywhere on it"),
    CurveSurface("line lying on a cylinder at its seam", line((1, 0, -5), Z), CYLINDER, [Lying(5)],
                 doubt="a curve lying on a surface is taken as one result anywhere on it"),
]

ON_SURFACES = [
    OnSurface("equator on a sphere", C, SPHERE, 9, exact=[(0, "u", 0.0), (0, "v", 0.0)]),
    OnSurface("equator on a B-spline sphere", C, SPHERE.to_bspline(), 9, exact=[(0, "u", 0.0), (0, "v", 0.0)]),
    OnSurface("circle on a cylinder", C, CYLINDER, 9, exact=[(0, "u", 0.0), (0, "v", 0.0)]),
    OnSurface("segment on a plane", line(O3, X, (0, 1)), surface("plane"), 5),
    OnSurface("tube circle on a B-spline torus's seam", Analytic("circle", (2, 0, 0), (0, -1, 0), X, 1.0, 1.0),
              TORUS.to_bspline(), 9, exact=[(i, "u", 0.0) for i in range(9)], size=6.0),
]

# Min(u, 0, d): the parameter u on the curve and the distance d.
NEAREST = [
    NearestOnCurve("periodic circle towards a point beyond its seam", CB, (3, 0, 0), [Min(0, 0, 2, exact_s=True)]),
    NearestOnCurve("periodic ellipse towards a point beyond its seam", EB, (3, 0, 0), [Min(0, 0, 1, exact_s=True)]),
    NearestOnCurve("periodic circle towards a point over a quarter point", CB, (0, 3, 0),
                   [Min(HALF_PI, 0, 2, exact_s=True)]),
]

# A line through the origin across the plane x = 0 meets it at t = 0.
ODD_TOLERANCES = [
    OddTolerance(f"confusion {c!r}", XAXIS, surface("plane", axis=X), c, [Hit(0)])
    for c in (0.0, 5e-324, 1e-310, -1.0, float("nan"), -math.inf)
] + [OddTolerance("confusion -10.0, line lying in the plane", XAXIS, surface("plane"), -10.0, [Lying(0)])]

ALL = CURVE_PAIRS + CURVE_SURFACES + ON_SURFACES + NEAREST + ODD_TOLERANCES


def by_name(name):
    return next(c for c in ALL if c.name == name)


def distances(expect):
    return np.array([e.d for e in expect if isinstance(e, (Min, Family))])
