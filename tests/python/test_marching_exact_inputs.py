"""intersect_marching on exact inputs, judged by closed forms.

The pairs: nodes, where two branches cross at a point where the surfaces
are tangent (equal crossing cylinders, Viviani's curve, torus sections
through a node); curves along the knot lines of B-spline surfaces (a flat
biquadratic patch, a roof with a C0 ridge, the exact rational sphere,
cylinder and torus, whose knot lines carry their equators, meridians and
generators, and their seams); planes through the axes of quadrics
(cylinder, cone, sphere, torus); and coinciding or symmetric pieces.

Each pair is given in a unit frame and placed by a signed permutation of
the axes, a scale and an offset, so that axis directions and integer and
zero coordinates stay exact. Every answer, in both argument orders, is
judged in the unit frame: every sampled point of every curve within
2 x confusion of both surfaces (their own distance functions); every point
of the exact branches within 10 x confusion of a curve, or within the band
c / sin where the surfaces cross at an angle of sine sin, but beside a node,
where that band takes in the other branch (a curve may end there) and
beside a cone's apex; no more length than the branches'; and the count and
closedness of the curves where they are fixed. The confusion judged by is
the one the curves answer to: the one asked for, raised far from the
origin to 128 units in the last place of the largest coordinate of the
placed branches, as marching raises it.

A fixed set runs every pair at confusions from 1e-7 to 1e-2 of its size at
unit scale; TAVRILON_MARCHING_SEEDS sets how many seeded placements (pair,
permutation, scale from 1e-6 to 1e8, an offset far from the origin,
confusion, order) run besides (24 by default)."""
import math
import os
import random
from dataclasses import dataclass, field

import numpy as np
import pytest

import tavrilon
from tavrilon import Point3D, Tolerance, Vector3D
from tavrilon.surfaces import BSplineSurface, Cone, Cylinder, Plane, Sphere, Torus

from marching_oracle import Analytic, curve_samples, distance_to_curves, golden_nearest, nearest_of, xyz

SEEDS = int(os.environ.get("TAVRILON_MARCHING_SEEDS", "24"))
TWO_PI = 2.0 * math.pi


# ---- placement -------------------------------------------------------------------------

@dataclass
class Place:
    """Unit frame to world: x -> k * S P x + offset, with P a permutation of
    the axes and S their signs."""
    k: float = 1.0
    perm: tuple = (0, 1, 2)
    signs: tuple = (1.0, 1.0, 1.0)
    offset: tuple = (0.0, 0.0, 0.0)

    def vec(self, v):
        return Vector3D(*(self.signs[i] * v[self.perm[i]] for i in range(3)))

    def point(self, p):
        return Point3D(*(self.k * self.signs[i] * p[self.perm[i]] + self.offset[i] for i in range(3)))

    def to_world(self, pts):
        out = np.empty_like(pts)
        for i in range(3):
            out[:, i] = self.k * self.signs[i] * pts[:, self.perm[i]] + self.offset[i]
        return out

    def to_unit(self, pts):
        out = np.empty_like(pts)
        for i in range(3):
            out[:, self.perm[i]] = (pts[:, i] - self.offset[i]) / (self.k * self.signs[i])
        return out


# ---- shapes ----------------------------------------------------------------------------

def unit(v):
    v = np.asarray(v, dtype=float)
    return v / np.linalg.norm(v)


@dataclass
class Shape:
    """A surface in the unit frame: `build(place)` makes it placed, `level`
    is a signed function that is zero on it and grows like the distance,
    `distance` its closed-form distance."""
    build: object
    level: object
    distance: object

    def normal(self, pts, h=1e-6):
        grad = np.column_stack([(self.level(pts + h * e) - self.level(pts - h * e)) / (2 * h) for e in np.eye(3)])
        return grad / np.linalg.norm(grad, axis=1)[:, None]


def analytic_shape(shape, make):
    return Shape(make, shape.level, shape.distance)


def plane(through, normal):
    a = Analytic("plane", None, through, unit(normal))
    return analytic_shape(a, lambda pl: Plane(pl.point(through), pl.vec(normal)))


def sphere(centre, r):
    a = Analytic("sphere", None, centre, (0.0, 0.0, 1.0), r)
    return analytic_shape(a, lambda pl: Sphere(pl.point(centre), pl.k * r))


def cylinder(centre, axis, r):
    a = Analytic("cylinder", None, centre, unit(axis), r)
    return analytic_shape(a, lambda pl: Cylinder(pl.point(centre), pl.vec(axis), pl.k * r))


def cone(centre, axis, angle, r):
    a = Analytic("cone", None, centre, unit(axis), angle, r)
    return analytic_shape(a, lambda pl: Cone(pl.point(centre), pl.vec(axis), angle, pl.k * r))


def torus(centre, axis, major, minor):
    a = Analytic("torus", None, centre, unit(axis), major, minor)
    return analytic_shape(a, lambda pl: Torus(pl.point(centre), pl.vec(axis), pl.k * major, pl.k * minor))


def placed_spline(spline, pl):
    """A B-spline surface given in the unit frame, its poles placed."""
    rows = [[pl.point((p.x, p.y, p.z)) for p in row] for row in spline.poles()]
    args = (spline.u_knots(), spline.u_multiplicities(), spline.v_knots(), spline.v_multiplicities(),
            spline.is_u_periodic(), spline.is_v_periodic())
    if spline.is_rational():
        return BSplineSurface.new_rational(spline.u_degree(), spline.v_degree(), rows, spline.weights(), *args)
    return BSplineSurface(spline.u_degree(), spline.v_degree(), rows, *args)


def as_spline(shape, spline):
    """The same geometry as an exact B-spline surface (given in the unit
    frame): its knot lines and seams carry the curves."""
    return Shape(lambda pl: placed_spline(spline, pl), shape.level, shape.distance)


def flat(corner, e1, e2, normal_axis=2):
    """The bilinear patch corner + s e1 + t e2, s, t in [0, 1]."""
    c, e1, e2 = (np.asarray(x, dtype=float) for x in (corner, e1, e2))
    rows = [[Point3D(*(c + i * e1 + j * e2)) for j in range(2)] for i in range(2)]
    spline = BSplineSurface(1, 1, rows, [0.0, 1.0], [2, 2], [0.0, 1.0], [2, 2], False, False)
    return as_spline(plane(tuple(c), tuple(np.cross(e1, e2))), spline)


def knotted_square():
    """z = 0 over [-1, 1]² as a biquadratic patch whose knot lines (C1,
    creases for marching) run along x = 0 and y = 0."""
    s = [-1.0, -0.5, 0.5, 1.0]
    spline = BSplineSurface(2, 2, [[Point3D(x, y, 0.0) for y in s] for x in s], [0.0, 0.5, 1.0], [3, 1, 3],
                            [0.0, 0.5, 1.0], [3, 1, 3], False, False)
    return as_spline(plane((0.0, 0.0, 0.0), (0.0, 0.0, 1.0)), spline)


def roof():
    """z = 1 - |x| over [-1, 1]²: a bicubic patch with a triple knot (a C0
    ridge) along x = 0, each side a plane."""
    xs = [-1.0, -2.0 / 3.0, -1.0 / 3.0, 0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0]
    ys = [-1.0, -1.0 / 3.0, 1.0 / 3.0, 1.0]
    spline = BSplineSurface(3, 3, [[Point3D(x, y, 1.0 - abs(x)) for y in ys] for x in xs], [0.0, 0.5, 1.0],
                            [4, 3, 4], [0.0, 1.0], [4, 4], False, False)

    def level(p):
        return (p[:, 2] - 1.0 + np.abs(p[:, 0])) / math.sqrt(2.0)

    def distance(p):
        # The nearer of the two half-planes, or the ridge line between.
        best = np.full(len(p), np.inf)
        for side in (-1.0, 1.0):
            n = np.array([side, 0.0, 1.0]) / math.sqrt(2.0)
            d = (p - np.array([0.0, 0.0, 1.0])) @ n
            foot = p - d[:, None] * n
            best = np.where(side * foot[:, 0] >= 0.0, np.minimum(best, np.abs(d)), best)
        return np.minimum(best, np.hypot(p[:, 0], p[:, 2] - 1.0))
    return Shape(lambda pl: placed_spline(spline, pl), level, distance)


# ---- branches --------------------------------------------------------------------------

@dataclass
class Branch:
    points: np.ndarray
    closed: bool


def polyline_length(points, closed):
    pts = np.vstack([points, points[:1]]) if closed else points
    return float(np.sum(np.linalg.norm(np.diff(pts, axis=0), axis=1)))


def circle(centre, normal, r, n=3000):
    a = unit(normal)
    x = unit(np.cross(a, (1.0, 0.0, 0.0) if abs(a[0]) < 0.9 else (0.0, 1.0, 0.0)))
    t = np.linspace(0.0, TWO_PI, n, endpoint=False)[:, None]
    return Branch(np.asarray(centre, dtype=float) + r * (np.cos(t) * x + np.sin(t) * np.cross(a, x)), True)


def segment(p, q, n=1500):
    t = np.linspace(0.0, 1.0, n)[:, None]
    return Branch((1 - t) * np.asarray(p, dtype=float) + t * np.asarray(q, dtype=float), False)


def on_cylinder_in_plane(r, normal, n=3000):
    """The ellipse where the plane through the origin with `normal` cuts the
    cylinder of radius r about z."""
    nx, ny, nz = unit(normal)
    phi = np.linspace(0.0, TWO_PI, n, endpoint=False)
    return Branch(np.column_stack([r * np.cos(phi), r * np.sin(phi),
                                   -r * (nx * np.cos(phi) + ny * np.sin(phi)) / nz]), True)


def viviani(r, n=6000):
    """Sphere of radius 2r about the origin, cylinder of radius r about the
    line x = r along z: a figure eight through (2r, 0, 0)."""
    t = np.linspace(0.0, 2.0 * TWO_PI, n, endpoint=False)
    return Branch(np.column_stack([r * (1 + np.cos(t)), r * np.sin(t), 2 * r * np.sin(t / 2)]), True)


def torus_lobes(major, minor, n=3000):
    """The torus about z cut by the plane x = major - minor, tangent to its
    inner equator: two lobes through the node (major - minor, 0, 0)."""
    d = major - minor
    v = np.linspace(0.0, TWO_PI, n, endpoint=False)
    rho = major + minor * np.cos(v)
    y = np.sqrt(np.maximum(rho * rho - d * d, 0.0))
    return [Branch(np.column_stack([np.full(n, d), s * y, minor * np.sin(v)]), True) for s in (1.0, -1.0)]


# ---- pairs -----------------------------------------------------------------------------

@dataclass
class Pair:
    """Two shapes, the exact branches, the pair's size, the nodes (point
    and the sine of the angle between the branches there), the points
    beside which a curve may end within `stop` confusions (a cone's apex),
    and the count of curves where it is fixed (None where the branches may
    come back whole through a node or in pieces ending beside it)."""
    label: str
    a: Shape
    b: Shape
    branches: list
    size: float
    count: int = None
    nodes: list = field(default_factory=list)
    apexes: list = field(default_factory=list)
    stop: float = 0.0


def crossing_cylinders(axis_b):
    """Unit cylinders about z and about `axis_b` through the origin: the two
    ellipses in the planes bisecting their axes, crossing at (0, ±1, 0)."""
    e1, e2 = np.array([0.0, 0.0, 1.0]), unit(axis_b)
    branches = [on_cylinder_in_plane(1.0, e1 - e2), on_cylinder_in_plane(1.0, e1 + e2)]
    beta = float(np.linalg.norm(np.cross(unit(np.cross(e1 - e2, (0, 1, 0))), unit(np.cross(e1 + e2, (0, 1, 0))))))
    return Pair(f"unit cylinders about z and {tuple(axis_b)}", cylinder((0, 0, 0), (0, 0, 1), 1.0),
                cylinder((0, 0, 0), tuple(axis_b), 1.0), branches, 1.0,
                nodes=[((0.0, 1.0, 0.0), beta), ((0.0, -1.0, 0.0), beta)])


def torus_through_node(major, minor):
    slope = math.sqrt(minor / (major - minor))
    return Pair(f"torus R {major} r {minor} x plane x = {major - minor}", torus((0, 0, 0), (0, 0, 1), major, minor),
                plane((major - minor, 0.0, 0.0), (1, 0, 0)), torus_lobes(major, minor), minor,
                nodes=[((major - minor, 0.0, 0.0), math.sin(2.0 * math.atan(slope)))])


SPHERE = Sphere(Point3D(0, 0, 0), 1.0).to_bspline()
TORUS = Torus(Point3D(0, 0, 0), Vector3D(0, 0, 1), 1.0, 0.25).to_bspline()
TUBE = Cylinder(Point3D(0, 0, 0), Vector3D(0, 0, 1), 1.0).to_bspline_patch((0.0, TWO_PI), (-2.0, 2.0))


def pairs():
    out = [
        # Nodes of tangent surfaces.
        crossing_cylinders((1.0, 0.0, 0.0)),
        crossing_cylinders((1.0, 0.0, 1.0)),
        Pair("Viviani: sphere r 2 x cylinder r 1 through its centre", sphere((0, 0, 0), 2.0),
             cylinder((1.0, 0.0, 0.0), (0, 0, 1), 1.0), [viviani(1.0)], 1.0, nodes=[((2.0, 0.0, 0.0), 1.0)]),
        torus_through_node(1.0, 0.3),
        torus_through_node(1.0, 0.25),
        torus_through_node(2.0, 0.25),
        torus_through_node(4.0, 0.25),
        torus_through_node(16.0, 0.25),
        Pair("exact rational cylinders about z and x", as_spline(cylinder((0, 0, 0), (0, 0, 1), 1.0), TUBE),
             cylinder((0, 0, 0), (1, 0, 0), 1.0),
             [on_cylinder_in_plane(1.0, (-1, 0, 1)), on_cylinder_in_plane(1.0, (1, 0, 1))], 1.0,
             nodes=[((0.0, 1.0, 0.0), 1.0), ((0.0, -1.0, 0.0), 1.0)]),
        # Curves along knot lines.
        Pair("knotted square x wall x = 0", knotted_square(), flat((0, -1, -1), (0, 2, 0), (0, 0, 2)),
             [segment((0, -1, 0), (0, 1, 0))], 1.0, count=1),
        Pair("knotted square x plane x = 0", knotted_square(), plane((0, 0, 0), (1, 0, 0)),
             [segment((0, -1, 0), (0, 1, 0))], 1.0, count=1),
        Pair("knotted square x plane y = 0", knotted_square(), plane((0, 0, 0), (0, 1, 0)),
             [segment((-1, 0, 0), (1, 0, 0))], 1.0, count=1),
        Pair("knotted square x plane x = y through the knots' crossing", knotted_square(),
             plane((0, 0, 0), (1, -1, 0)), [segment((-1, -1, 0), (1, 1, 0))], 1.0, count=1),
        Pair("knotted square x plane x = 0.5", knotted_square(), plane((0.5, 0, 0), (1, 0, 0)),
             [segment((0.5, -1, 0), (0.5, 1, 0))], 1.0, count=1),
        Pair("roof x plane x = 0 along its ridge", roof(), plane((0, 0, 0), (1, 0, 0)),
             [segment((0, -1, 1), (0, 1, 1))], 1.0, count=1),
        Pair("roof x plane z = 0.5 across its ridge", roof(), plane((0, 0, 0.5), (0, 0, 1)),
             [segment((-0.5, -1, 0.5), (-0.5, 1, 0.5)), segment((0.5, -1, 0.5), (0.5, 1, 0.5))], 1.0, count=2),
        Pair("exact sphere x its equator (a double knot)", as_spline(sphere((0, 0, 0), 1.0), SPHERE),
             plane((0, 0, 0), (0, 0, 1)), [circle((0, 0, 0), (0, 0, 1), 1.0)], 1.0, count=1),
        Pair("exact sphere x plane x = 0 (through its poles)", as_spline(sphere((0, 0, 0), 1.0), SPHERE),
             plane((0, 0, 0), (1, 0, 0)), [circle((0, 0, 0), (1, 0, 0), 1.0)], 1.0, count=1),
        Pair("exact sphere x plane y = 0 (along its seam)", as_spline(sphere((0, 0, 0), 1.0), SPHERE),
             plane((0, 0, 0), (0, 1, 0)), [circle((0, 0, 0), (0, 1, 0), 1.0)], 1.0, count=1),
        Pair("exact cylinder x plane x = 0 (generators on knot lines)",
             as_spline(cylinder((0, 0, 0), (0, 0, 1), 1.0), TUBE), plane((0, 0, 0), (1, 0, 0)),
             [segment((0, 1, -2), (0, 1, 2)), segment((0, -1, -2), (0, -1, 2))], 1.0, count=2),
        Pair("exact cylinder x plane y = 0 (a generator on its seam)",
             as_spline(cylinder((0, 0, 0), (0, 0, 1), 1.0), TUBE), plane((0, 0, 0), (0, 1, 0)),
             [segment((1, 0, -2), (1, 0, 2)), segment((-1, 0, -2), (-1, 0, 2))], 1.0, count=2),
        Pair("exact torus x its equatorial plane", as_spline(torus((0, 0, 0), (0, 0, 1), 1.0, 0.25), TORUS),
             plane((0, 0, 0), (0, 0, 1)), [circle((0, 0, 0), (0, 0, 1), 0.75), circle((0, 0, 0), (0, 0, 1), 1.25)],
             0.25, count=2),
        Pair("exact torus x plane y = 0 (meridians on its seam)",
             as_spline(torus((0, 0, 0), (0, 0, 1), 1.0, 0.25), TORUS), plane((0, 0, 0), (0, 1, 0)),
             [circle((1, 0, 0), (0, 1, 0), 0.25), circle((-1, 0, 0), (0, 1, 0), 0.25)], 0.25, count=2),
        # Planes through the axes of quadrics (bounded by a square where
        # both surfaces would be unbounded).
        Pair("cylinder x square through its axis", cylinder((0, 0, 0), (0, 0, 1), 1.0),
             flat((0, -3, -3), (0, 6, 0), (0, 0, 6)), [segment((0, 1, -3), (0, 1, 3)), segment((0, -1, -3), (0, -1, 3))],
             1.0, count=2),
        Pair("cylinder x square through its axis and seam", cylinder((0, 0, 0), (0, 0, 1), 1.0),
             flat((-3, 0, -3), (6, 0, 0), (0, 0, 6)), [segment((1, 0, -3), (1, 0, 3)), segment((-1, 0, -3), (-1, 0, 3))],
             1.0, count=2),
        Pair("cone x square through its axis and apex", cone((0, 0, 1), (0, 0, 1), math.pi / 4, 1.0),
             flat((-2, 0, -2), (4, 0, 0), (0, 0, 4)), [segment((-2, 0, -2), (2, 0, 2)), segment((-2, 0, 2), (2, 0, -2))],
             1.0, apexes=[(0.0, 0.0, 0.0)], stop=40.0),
        Pair("sphere x plane through its centre and poles", sphere((0, 0, 0), 1.0), plane((0, 0, 0), (0, 1, 0)),
             [circle((0, 0, 0), (0, 1, 0), 1.0)], 1.0, count=1),
        Pair("torus x plane through its axis", torus((0, 0, 0), (0, 0, 1), 1.0, 0.25), plane((0, 0, 0), (1, 0, 0)),
             [circle((0, 1, 0), (1, 0, 0), 0.25), circle((0, -1, 0), (1, 0, 0), 0.25)], 0.25, count=2),
        Pair("torus x its equatorial plane", torus((0, 0, 0), (0, 0, 1), 1.0, 0.25), plane((0, 0, 0), (0, 0, 1)),
             [circle((0, 0, 0), (0, 0, 1), 0.75), circle((0, 0, 0), (0, 0, 1), 1.25)], 0.25, count=2),
        # Symmetric pieces and overlaps.
        Pair("equal spheres about (±1/2, 0, 0)", sphere((-0.5, 0, 0), 1.0), sphere((0.5, 0, 0), 1.0),
             [circle((0, 0, 0), (1, 0, 0), math.sqrt(0.75))], 1.0, count=1),
        Pair("overlapping coplanar squares", flat((0, 0, 0), (2, 0, 0), (0, 2, 0)), flat((1, 1, 0), (2, 0, 0), (0, 2, 0)),
             [], 1.0, count=0),
        Pair("exact sphere x the sphere itself", as_spline(sphere((0, 0, 0), 1.0), SPHERE), sphere((0, 0, 0), 1.0),
             [], 1.0, count=0),
    ]
    return {p.label: p for p in out}


PAIRS = pairs()


# ---- the judge -------------------------------------------------------------------------

def nearest_on(curve, target, lo, hi):
    """The least distance from target to the curve over [lo, hi], by golden
    section, the ends of its last bracket included."""
    d, lo, hi = golden_nearest(curve, np.asarray(target, dtype=float), lo, hi)
    ends = xyz([curve.eval_point(lo), curve.eval_point(hi)]) - target
    return min(d, float(np.linalg.norm(ends[0])), float(np.linalg.norm(ends[1])))


def distance_beside_crossings(points, curves, candidates=6, per_span=64):
    """Distance from each point to the curves where a curve passes by more
    than once (through a node): searched beside each of the nearest few of
    dense samples of every curve, not only the nearest, whose stretch may
    be the other passage."""
    best = np.full(len(points), np.inf)
    for c in curves:
        knots = c.knots()
        ts = np.concatenate([np.linspace(knots[i], knots[i + 1], per_span, endpoint=False)
                             for i in range(len(knots) - 1)] + [np.array([knots[-1]])])
        index, _ = nearest_of(points, xyz(c.eval_points(ts.tolist())), candidates)
        for i, target in enumerate(points):
            for k in index[i]:
                lo, hi = float(ts[max(k - 1, 0)]), float(ts[min(k + 1, len(ts) - 1)])
                best[i] = min(best[i], nearest_on(c, target, lo, hi))
    return best


# A branch's point within this many bands (c / sin) of another branch lies
# where a curve within the confusion of both surfaces may take either.
NODE_BANDS = 4.0


def sines(pair, pts):
    return np.linalg.norm(np.cross(pair.a.normal(pts), pair.b.normal(pts)), axis=1)


def free_to_miss(pair, pts, c):
    """The points of a branch beside which a curve may end: by a node, where
    the band across this branch (c / sin) reaches the other branch (about
    the distance to the node times the sine of the angle between the
    branches), or within `stop` confusions of an apex."""
    free = np.zeros(len(pts), dtype=bool)
    if pair.nodes:
        band = NODE_BANDS * c / np.maximum(sines(pair, pts), 1e-300)
        for node, beta in pair.nodes:
            free |= np.linalg.norm(pts - np.asarray(node), axis=1) * beta <= band
    for apex in pair.apexes:
        free |= np.linalg.norm(pts - np.asarray(apex), axis=1) <= pair.stop * c
    return free


def is_closed(curve, confusion):
    """Periodic, or (a loop over a crease, from a corner round to it) with
    its ends within twice the confusion."""
    if curve.is_periodic():
        return True
    lo, hi = curve.bounds()
    ends = xyz([curve.eval_point(lo), curve.eval_point(hi)])
    return float(np.linalg.norm(ends[1] - ends[0])) <= 2 * confusion


def judge(pair, curves, pl, c):
    """c is the confusion in the unit frame."""
    where = f"{pair.label} (confusion {c:g} of the unit frame, placed {pl})"
    if pair.count is not None:
        assert len(curves) == pair.count, f"{where}: {len(curves)} curves for {pair.count}"
    got = 0.0
    for curve in curves:
        pts = pl.to_unit(curve_samples(curve, 400))
        for shape in (pair.a, pair.b):
            worst = float(np.max(shape.distance(pts)))
            assert worst <= 2 * c, f"{where}: a curve strays {worst:.3g} from a surface"
        lo, hi = curve.bounds()
        along = pl.to_unit(xyz(curve.eval_points(np.linspace(lo, hi, 4001).tolist())))
        got += float(np.sum(np.linalg.norm(np.diff(along, axis=0), axis=1)))
    want = sum(polyline_length(br.points, br.closed) for br in pair.branches)
    assert got <= 1.02 * want + 20 * c, f"{where}: total length {got:.7g} for {want:.7g}"
    special = [np.asarray(p) for p, _ in pair.nodes] + [np.asarray(p) for p in pair.apexes]
    for i, br in enumerate(pair.branches):
        # 400 points along the branch, and every point near a node or apex.
        keep = np.zeros(len(br.points), dtype=bool)
        keep[np.linspace(0, len(br.points) - 1, 400).astype(int)] = True
        for s in special:
            keep |= np.linalg.norm(br.points - s, axis=1) <= 0.1 * pair.size
        pts = br.points[keep]
        reach = np.maximum(10 * c, 2 * c / np.maximum(sines(pair, pts), 1e-300))
        missed = np.ones(len(pts), dtype=bool)
        if curves:
            world = pl.to_world(pts)
            d = distance_to_curves(world, curves, pl.k * 10 * c) / pl.k
            missed = d > reach
            if missed.any():
                d[missed] = distance_beside_crossings(world[missed], curves) / pl.k
                missed = d > reach
        missed &= ~free_to_miss(pair, pts, c)
        assert not missed.any(), (f"{where}: branch {i} has points {pts[missed][:3].tolist()} "
                                  f"off the curves ({int(missed.sum())} of {len(pts)})")
        if br.closed and pair.count is not None:
            owner = int(np.argmin([np.median(nearest_of(pl.to_unit(curve_samples(cv, 100)), pts)[1]) for cv in curves]))
            assert is_closed(curves[owner], pl.k * c), f"{where}: loop {i} comes back open"


# A confusion below this many units in the last place of the largest
# coordinate where the surfaces meet is raised to that: the finest the walk
# and the fit work to.
WORKABLE_ULPS = 128.0


def working_confusion(pair, pl, c):
    """The confusion the curves answer to, in the unit frame: c, or, where
    the pair is placed so far from the origin that c is finer than
    WORKABLE_ULPS units in the last place of the largest coordinate of its
    placed branches, that."""
    if not pair.branches:
        return c
    largest = max(float(np.max(np.abs(pl.to_world(br.points)))) for br in pair.branches)
    return max(c, WORKABLE_ULPS * np.finfo(float).eps * largest / pl.k)


def run(pair, rel, pl, order):
    a, b = pair.a.build(pl), pair.b.build(pl)
    if order:
        a, b = b, a
    c = rel * pair.size
    curves = tavrilon.intersect_marching(a, b, Tolerance(c * pl.k))
    judge(pair, curves, pl, working_confusion(pair, pl, c))


RELATIVE = (1e-7, 1e-5, 1e-3, 1e-2)


@pytest.mark.parametrize("rel", RELATIVE)
@pytest.mark.parametrize("label", list(PAIRS))
def test_exact_pairs_in_both_orders(label, rel):
    for order in (0, 1):
        run(PAIRS[label], rel, Place(), order)


# Placed so far from the origin that the finest confusion is raised (to
# 4.5 to 5.7 times it): the torus sections through a node, whose lobes turn
# sharply at their tips, in the placements of seeds that found it.
FAR = [Place(1.0, (0, 2, 1), (1.0, -1.0, 1.0), (-5e6, 5e5, 100.0)),
       Place(1e-6, (2, 1, 0), (-1.0, 1.0, 1.0), (0.0, 1e-4, -5.0)),
       Place(1e8, (0, 1, 2), (1.0, 1.0, 1.0), (-5e14, 1e10, 1e10))]


@pytest.mark.parametrize("pl", FAR, ids=["1e0", "1e-6", "1e8"])
@pytest.mark.parametrize("label", ["torus R 1.0 r 0.25 x plane x = 0.75", "torus R 16.0 r 0.25 x plane x = 15.75"])
def test_exact_pairs_far_from_origin(label, pl):
    for order in (0, 1):
        run(PAIRS[label], 1e-7, pl, order)


def seeded_placement(seed):
    rng = random.Random(7907 * seed + 11)
    label = rng.choice(sorted(PAIRS))
    perm = tuple(rng.sample(range(3), 3))
    signs = tuple(rng.choice((-1.0, 1.0)) for _ in range(3))
    k = rng.choice([1e-6, 1e-3, 0.5, 1.0, 2.0, 1e3, 1e8])
    offset = (0.0, 0.0, 0.0) if rng.random() < 0.5 else tuple(k * rng.choice([5e5, -5e6, 100.0, 0.0]) for _ in range(3))
    return label, Place(k, perm, signs, offset), rng.choice(RELATIVE), rng.randrange(2)


@pytest.mark.parametrize("seed", range(SEEDS))
def test_exact_pairs_placed(seed):
    label, pl, rel, order = seeded_placement(seed)
    run(PAIRS[label], rel, pl, order)


# ---- closed clamped surfaces -------------------------------------------------------------

def clamped_tube(turn):
    """The unit cylinder about z, z in [-2, 2], as a rational quadratic
    surface closed in u but clamped there (not periodic), as a CAD program
    writes a surface of revolution: its seam, an edge of its parameters, lies
    where the circle starts, `turn` radians round from the x axis."""
    w = math.sqrt(0.5)
    square = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1), (1, 0)]
    c, s = math.cos(turn), math.sin(turn)
    rows = [[Point3D(c * x - s * y, s * x + c * y, z) for z in (-2.0, 2.0)] for x, y in square]
    weights = [[1.0 if i % 2 == 0 else w] * 2 for i in range(len(square))]
    return BSplineSurface.new_rational(2, 1, rows, weights, [0.0, 0.25, 0.5, 0.75, 1.0], [3, 2, 2, 2, 3],
                                       [0.0, 1.0], [2, 2], False, False)


CLAMPED = {p.label: p for p in [
    Pair(f"clamped closed cylinder turned {turn} x plane normal {normal}",
         as_spline(cylinder((0, 0, 0), (0, 0, 1), 1.0), clamped_tube(turn)), plane((0, 0, 0), normal),
         [on_cylinder_in_plane(1.0, normal)], 1.0, count=1)
    for turn, normal in [(0.0, (0.3, 0.1, 1.0)), (0.3, (0.5, -0.2, 1.0)), (0.0, (1.0, 0.0, 1.0))]]}


@pytest.mark.parametrize("rel", RELATIVE)
@pytest.mark.parametrize("label", list(CLAMPED))
def test_a_closed_clamped_surface_is_cut_across_its_seam_once(label, rel):
    # The ellipse crosses the seam: one curve from the seam round to it, its
    # ends together, traced once (the walks from either side of the seam
    # lie on the surface's two edges there, near in space and a whole turn
    # apart in its parameters), in both orders at every confusion.
    for order in (0, 1):
        run(CLAMPED[label], rel, Place(), order)
        run(CLAMPED[label], rel, Place(1e3, (1, 2, 0), (1.0, -1.0, 1.0), (1e5, 0.0, -3e4)), order)
