"""intersect_marching away from the default tolerance, size and placement:
shallow crossings, coarse tolerances, unbounded surfaces against bounded
ones, curves over the poles of a sphere's parametrisation, tangential
contacts, and the same answer with everything scaled or moved.

Every curve is checked against the surfaces' own closed forms (every sample
within 2 x confusion of both), its count and whether it is closed, and its
length against the exact one (a circle's circumference) or, where none is
at hand, against the answer at the default tolerance, whose points the
independent oracle of marching_oracle.py finds on it.

TAVRILON_MARCHING_SEEDS sets how many seeded analytic and mixed pairs the
tolerance sweep runs (a third of that count: 8 by default)."""
import math
import os

import numpy as np
import pytest

import tavrilon
from tavrilon import Axis3D, Point3D as P, Tolerance, Transform, Vector3D as V
from tavrilon.surfaces import BSplineSurface, Cylinder, Plane, Sphere, Torus

import marching_cases as mc
from marching_oracle import (Analytic, Sampled, analytic, corpus_case, curve_samples, distance_to, distance_to_curves,
                             nearest_of, oracle_points, shape, xyz)

SEEDS = max(1, int(os.environ.get("TAVRILON_MARCHING_SEEDS", "24")) // 3)


# ---- closed forms ----------------------------------------------------------------------

def to_sphere(c, r):
    c = np.array(c, dtype=float)
    return lambda p: np.abs(np.linalg.norm(p - c, axis=1) - r)


def to_plane(o, n):
    o, n = np.array(o, dtype=float), np.array(n, dtype=float)
    n = n / np.linalg.norm(n)
    return lambda p: np.abs((p - o) @ n)


def to_cylinder(c, r):
    """About an axis along z through c."""
    c = np.array(c, dtype=float)
    return lambda p: np.abs(np.hypot(p[:, 0] - c[0], p[:, 1] - c[1]) - r)


def to_torus(c, major, minor):
    """About an axis along z through c."""
    c = np.array(c, dtype=float)
    return lambda p: np.abs(np.hypot(np.hypot(p[:, 0] - c[0], p[:, 1] - c[1]) - major, p[:, 2] - c[2]) - minor)


def to_paraboloid(p):
    """z = 1 - x² - y², by the height over it (no less than the distance)."""
    return np.abs(p[:, 2] - (1.0 - p[:, 0] ** 2 - p[:, 1] ** 2))


def z_plane(h):
    return Plane(P(0, 0, h), V(0, 0, 1))


def paraboloid():
    """The biquadratic Bézier patch over [-1, 1]² that is z = 1 - x² - y²."""
    xs, bumps = (-1.0, 0.0, 1.0), (-1.0, 1.0, -1.0)
    poles = [[P(xs[i], xs[j], 1.0 + bumps[i] + bumps[j]) for j in range(3)] for i in range(3)]
    return BSplineSurface(2, 2, poles, [-1.0, 1.0], [3, 3], [-1.0, 1.0], [3, 3], False, False)


def flat(size=4.0):
    return BSplineSurface(1, 1, [[P(0, 0, 0), P(0, size, 0)], [P(size, 0, 0), P(size, size, 0)]],
                          [0.0, 1.0], [2, 2], [0.0, 1.0], [2, 2], False, False)


def turned(surface, angle):
    """Turned by `angle` about the line through (0, 2, 0) along x."""
    return surface.transformed(Transform.rotation(Axis3D(P(0, 2, 0), V(1, 0, 0)), angle))


def samples(curve, n=3001):
    lo, hi = curve.bounds()
    return np.array([(q.x, q.y, q.z) for q in curve.eval_points([lo + (hi - lo) * k / (n - 1) for k in range(n)])])


def length(curves):
    return sum(float(np.sum(np.linalg.norm(np.diff(samples(c), axis=0), axis=1))) for c in curves)


def check(curves, count, closed, confusion, distances, exact=None):
    """The count, closedness, every sample within 2 x confusion of both
    surfaces, and the length within 2 % of `exact` when given."""
    assert len(curves) == count
    for c in curves:
        assert c.is_periodic() == closed
        pts = samples(c)
        for d in distances:
            assert float(np.max(d(pts))) <= 2.0 * confusion
    if exact is not None:
        assert length(curves) == pytest.approx(exact, rel=0.02)


def circumference(radius):
    return 2.0 * math.pi * radius


S = Sphere(P(0, 0, 0), 1.0)
UNIT = to_sphere((0, 0, 0), 1.0)
TILT = (0.0, math.sin(0.4), math.cos(0.4))

# (name, a, b, tolerance, curves, closed, length, closed-form distances)
CASES = [
    # Shallow: the surfaces part by 10 to 100 confusions beside the curve.
    *[(f"sphere cut at z = {z}", S, z_plane(z), None, 1, True, circumference(math.sqrt(1 - z * z)),
       [UNIT, to_plane((0, 0, z), (0, 0, 1))]) for z in (0.99997, 0.99999, 0.999995, 0.999998)],
    *[(f"paraboloid cut {d} below its top", paraboloid(), z_plane(1 - d), None, 1, True,
       circumference(math.sqrt(d)), [to_paraboloid, to_plane((0, 0, 1 - d), (0, 0, 1))]) for d in (1e-5, 1e-6)],
    ("flat patches at 1e-5 radians", flat(), turned(flat(), 1e-5), None, 1, False, 4.0,
     [to_plane((0, 0, 0), (0, 0, 1)), to_plane((0, 2, 0), (0, -math.sin(1e-5), math.cos(1e-5)))]),
    *[(f"sphere of radius {r} on the unit sphere", S, Sphere(P(1, 0, 0), r), None, 1, True,
       circumference(r * math.sqrt(1 - r * r / 4)), [UNIT, to_sphere((1, 0, 0), r)]) for r in (1e-4, 1e-5)],
    # Coarse tolerances.
    ("sphere cut at z = 0.3, confusion 3e-3", S, z_plane(0.3), Tolerance(0.003), 1, True,
     circumference(math.sqrt(0.91)), [UNIT, to_plane((0, 0, 0.3), (0, 0, 1))]),
    ("sphere cut at z = 0.2, angular 1", S, z_plane(0.2), Tolerance(1e-7, 1.0), 1, True,
     circumference(math.sqrt(0.96)), [UNIT, to_plane((0, 0, 0.2), (0, 0, 1))]),
    # Unbounded against bounded, wherever the bounded one lies.
    ("sphere of radius 150 across z = 0", Sphere(P(0, 0, 0), 150.0), z_plane(0), None, 1, True,
     circumference(150), [to_sphere((0, 0, 0), 150), to_plane((0, 0, 0), (0, 0, 1))]),
    ("plane placed 1000 away across a sphere", Plane(P(1000, 0, 0), V(0, 0, 1)), Sphere(P(0, 0, 0), 50.0), None, 1,
     True, circumference(50), [to_plane((0, 0, 0), (0, 0, 1)), to_sphere((0, 0, 0), 50)]),
    ("sphere at x = 100 across z = 0", Sphere(P(100, 0, 0), 50.0), z_plane(0), None, 1, True, circumference(50),
     [to_sphere((100, 0, 0), 50), to_plane((0, 0, 0), (0, 0, 1))]),
    ("sphere of radius 1000 cut at z = 990", Sphere(P(0, 0, 0), 1000.0), z_plane(990), None, 1, True,
     circumference(math.sqrt(1000 ** 2 - 990 ** 2)), [to_sphere((0, 0, 0), 1000), to_plane((0, 0, 990), (0, 0, 1))]),
    ("torus R = 100, r = 25 across its equator", Torus(P(0, 0, 0), V(0, 0, 1), 100.0, 25.0), z_plane(0), None, 2,
     True, circumference(75) + circumference(125), [to_torus((0, 0, 0), 100, 25), to_plane((0, 0, 0), (0, 0, 1))]),
    # A parametrisation's poles.
    ("great circle through both poles", S, Plane(P(0, 0, 0), V(1, 0, 0)), None, 1, True, 2 * math.pi,
     [UNIT, to_plane((0, 0, 0), (1, 0, 0))]),
]


@pytest.mark.parametrize("name, a, b, tol, count, closed, exact, distances", CASES, ids=[c[0] for c in CASES])
def test_every_branch_is_found(name, a, b, tol, count, closed, exact, distances):
    curves = tavrilon.intersect_marching(a, b, tol)
    check(curves, count, closed, tol.confusion if tol else 1e-7, distances, exact)


# Pairs without a closed-form length: the answer at a coarse tolerance
# against the one at the default, whose curves carry every point the oracle
# finds.
COARSE = [
    ("sphere and an off-centre cylinder", S, Cylinder(P(0.5, 0, 0), V(0, 0, 1), 0.6), 1e-3, True,
     [UNIT, to_cylinder((0.5, 0, 0), 0.6)]),
    ("torus and a tilted plane", Torus(P(0, 0, 0), V(0, 0, 1), 1.0, 0.3), Plane(P(0, 0, 0.1), V(*TILT)), 1e-3, True,
     [to_torus((0, 0, 0), 1.0, 0.3), to_plane((0, 0, 0.1), TILT)]),
    ("the same 100 times larger", Torus(P(0, 0, 0), V(0, 0, 1), 100.0, 30.0), Plane(P(0, 0, 10), V(*TILT)), 0.1,
     True, [to_torus((0, 0, 0), 100.0, 30.0), to_plane((0, 0, 10), TILT)]),
]
# The oracle samples an unbounded surface over [-10, 10] only: the larger
# torus is checked by its closed forms and against the smaller one scaled.


@pytest.mark.parametrize("name, a, b, confusion, closed, distances", COARSE, ids=[c[0] for c in COARSE])
def test_coarse_tolerance_keeps_the_curves(name, a, b, confusion, closed, distances):
    reference = tavrilon.intersect_marching(a, b)
    if confusion < 1e-2:
        found = oracle_points(a, b, 64)
        assert len(found) and float(np.max(distance_to_curves(found, reference, 1e-3))) <= 1e-3
    else:
        smaller = tavrilon.intersect_marching(COARSE[1][1], COARSE[1][2])
        assert len(reference) == len(smaller)
        assert length(reference) == pytest.approx(100.0 * length(smaller), rel=1e-4)
    check(reference, len(reference), closed, 1e-7, distances)
    coarse = tavrilon.intersect_marching(a, b, Tolerance(confusion))
    check(coarse, len(reference), closed, confusion, distances, length(reference))


# ---- branches beside a cone's apex -----------------------------------------------------

def cone_from_origin(angle):
    """The double cone about z with its apex at the origin."""
    return analytic("cone", (0, 0, 1), (0, 0, 1), angle, math.tan(angle))


def plane_off_origin(distance, normal):
    n = np.array(normal, dtype=float) / np.linalg.norm(normal)
    return analytic("plane", tuple(distance * n), tuple(n))


# A plane passing a few confusions from the apex cuts both nappes in
# hyperbola branches whose vertices lie a few confusions apart, at a steep
# crossing; the last pair's vertices turn within two confusions.
APEX = [
    ("wide cone, plane 4 confusions off", cone_from_origin(1.0), plane_off_origin(0.04, (1, 0, 0.3))),
    ("narrow cone, plane 3 confusions off", cone_from_origin(0.5), plane_off_origin(0.03, (1, 0.2, -0.3))),
    ("plane nearly along a generator 6 confusions off", cone_from_origin(0.27),
     plane_off_origin(0.06, (math.cos(0.24), 0, math.sin(0.24)))),
]


@pytest.mark.parametrize("name, a, b", APEX, ids=[c[0] for c in APEX])
def test_branches_beside_a_cone_apex_stay_whole_and_apart(name, a, b):
    confusion = 1e-2
    reference = tavrilon.intersect_marching(a.surface, b.surface)
    check(reference, 2, False, 1e-7, [a.distance, b.distance])
    curves = tavrilon.intersect_marching(a.surface, b.surface, Tolerance(confusion))
    check(curves, 2, False, confusion, [a.distance, b.distance], length(reference))
    for c in curves:
        # One branch each: all of it on one nappe.
        z = samples(c, 1000)[:, 2]
        assert np.all(z > 0) or np.all(z < 0)
    assert missing_share(reference, curves, 3.0 * confusion) <= 0.02


# ---- tangential contacts ---------------------------------------------------------------

@pytest.mark.parametrize("a, b", [
    (Cylinder(P(0, 0, 0), V(0, 0, 1), 1.0), Plane(P(1, 0, 0), V(1, 0, 0))),
    (z_plane(0), Sphere(P(0.3, -0.2, 2.0), 2.0)),
    (S, Sphere(P(0, 0, 3), 2.0)),
    (S, Sphere(P(0, 0, 0.5), 0.5)),
], ids=["plane along a cylinder", "sphere on a plane", "spheres outside", "sphere inside a sphere"])
def test_a_tangential_contact_gives_at_most_one_curve(a, b):
    assert len(tavrilon.intersect_marching(a, b)) <= 1


# ---- scale and placement ---------------------------------------------------------------

SCALED = [
    ("sphere cut at z = 0.5", S, z_plane(0.5), [UNIT, to_plane((0, 0, 0.5), (0, 0, 1))]),
    ("sphere and an off-centre cylinder", S, Cylinder(P(0.5, 0, 0), V(0, 0, 1), 0.6),
     [UNIT, to_cylinder((0.5, 0, 0), 0.6)]),
    ("torus and a tilted plane", Torus(P(0, 0, 0), V(0, 0, 1), 1.0, 0.3), Plane(P(0, 0, 0.1), V(*TILT)),
     [to_torus((0, 0, 0), 1.0, 0.3), to_plane((0, 0, 0.1), TILT)]),
    ("sphere of radius 1e-4 on the unit sphere", S, Sphere(P(1, 0, 0), 1e-4), [UNIT, to_sphere((1, 0, 0), 1e-4)]),
    ("sphere cut at z = 0.99999", S, z_plane(0.99999), [UNIT, to_plane((0, 0, 0.99999), (0, 0, 1))]),
    ("great circle", S, Plane(P(0, 0, 0), V(1, 0, 0)), [UNIT, to_plane((0, 0, 0), (1, 0, 0))]),
    ("flat patches at 1e-5 radians", flat(), turned(flat(), 1e-5),
     [to_plane((0, 0, 0), (0, 0, 1)), to_plane((0, 2, 0), (0, -math.sin(1e-5), math.cos(1e-5)))]),
    ("paraboloid cut 1e-5 below its top", paraboloid(), z_plane(1 - 1e-5),
     [to_paraboloid, to_plane((0, 0, 1 - 1e-5), (0, 0, 1))]),
]


def moves():
    """(label, factor, offset, confusion): inputs and confusion scaled
    together by k, and moved far from the origin with a confusion of 1e-6."""
    for k in (1e-6, 1e-3, 1e3, 1e6, 1e8):
        yield f"k={k:g}", k, (0.0, 0.0, 0.0), 1e-7 * k
    yield "moved", 1.0, (5e5, 5e6, 100.0), 1e-6


@pytest.mark.parametrize("name, a, b, distances", SCALED, ids=[c[0] for c in SCALED])
def test_the_same_curves_at_any_scale_and_place(name, a, b, distances):
    reference = tavrilon.intersect_marching(a, b)
    base = length(reference)
    for label, k, offset, confusion in moves():
        t = Transform.scaling(P(0, 0, 0), k).then(Transform.translation(V(*offset)))
        curves = tavrilon.intersect_marching(a.transformed(t), b.transformed(t), Tolerance(confusion))
        assert len(curves) == len(reference), label
        assert [c.is_periodic() for c in curves] == [c.is_periodic() for c in reference], label
        assert length(curves) == pytest.approx(k * base, rel=0.02), label
        # The closed forms of the unmoved surfaces, at the points mapped back.
        for c in curves:
            back = (samples(c, 600) - np.array(offset)) / k
            for d in distances:
                assert float(np.max(d(back))) * k <= 2.0 * confusion, label


# ---- a tolerance sweep over seeded analytic and mixed pairs ------------------------------

def missing_share(reference, curves, far, widen=None):
    """The share of the reference curves' length lying farther than `far`
    from the curves; with `widen`, farther than the larger of `far` and
    widen(points) at each point."""
    total = missed = 0.0
    for c in reference:
        pts = samples(c, 1500)
        steps = np.linalg.norm(np.diff(pts, axis=0), axis=1)
        total += float(np.sum(steps))
        reach = far if widen is None else np.maximum(far, widen(pts))
        off = (distance_to_curves(pts, curves, far, np.inf, per_span=48) > reach if curves
               else np.ones(len(pts), bool))
        missed += float(np.sum(steps[off[:-1] | off[1:]]))
    return missed / total if total > 0 else 0.0


def parting_inside_apex_loop(a, b, loop):
    """How far the surfaces part at most over a cone's tip that `loop`
    winds round (an upper bound: every generator from the apex out to the
    loop's farthest point), or None where no cone's apex lies inside it."""
    for cone, other in ((a, b), (b, a)):
        if not (isinstance(cone, Analytic) and cone.kind == "cone"):
            continue
        angle, ref = cone.sizes
        axis = cone.axis / np.linalg.norm(cone.axis)
        apex = cone.centre - ref / math.tan(angle) * axis
        d = loop - apex
        along = d @ axis
        if not (np.all(along > 0) or np.all(along < 0)):
            continue
        e1 = np.cross(axis, (1.0, 0.0, 0.0) if abs(axis[0]) < 0.9 else (0.0, 1.0, 0.0))
        e1 /= np.linalg.norm(e1)
        e2 = np.cross(axis, e1)
        turn = np.unwrap(np.arctan2(d @ e2, d @ e1))
        if abs(turn[-1] - turn[0]) < math.pi:
            continue
        s = np.linspace(0.0, float(np.max(np.linalg.norm(d, axis=1))), 120)[:, None, None]
        u = np.linspace(0.0, 2.0 * math.pi, 240)[None, :, None]
        ray = math.cos(angle) * axis * np.sign(along[0]) + math.sin(angle) * (np.cos(u) * e1 + np.sin(u) * e2)
        return float(np.max(distance_to(other, (apex + s * ray).reshape(-1, 3))))
    return None


def parting_beside_arc(a, b, arc):
    """How far the surfaces part at most over the piece of a patch that an
    open `arc` cuts off from the rest (the patch's level against an analytic
    partner by its closed form, on a dense grid of the arc's neighbourhood),
    or None where the arc cuts off no such piece there."""
    patch, other = (a, b) if isinstance(a, BSplineSurface) else (b, a)
    if not (isinstance(patch, BSplineSurface) and isinstance(other, Analytic)):
        return None
    uv = np.array([q[:2] for q in patch.project_points([P(*p) for p in arc])])
    domain = np.array([patch.u_bounds(), patch.v_bounds()])
    lo, hi = uv.min(axis=0), uv.max(axis=0)
    pad = np.maximum(hi - lo, 0.02 * (domain[:, 1] - domain[:, 0]))
    lo, hi = np.maximum(lo - pad, domain[:, 0]), np.minimum(hi + pad, domain[:, 1])
    n = 121
    us, vs = np.linspace(lo[0], hi[0], n), np.linspace(lo[1], hi[1], n)
    grid = np.array([(q.x, q.y, q.z) for q in patch.eval_points([(u, v) for u in us for v in vs])])
    level = other.level(grid).reshape(n, n)
    # Sides of the neighbourhood inside the patch: a piece reaching one goes on beyond.
    open_side = np.zeros((n, n), bool)
    open_side[0, :], open_side[-1, :] = lo[0] > domain[0, 0], hi[0] < domain[0, 1]
    open_side[:, 0] |= lo[1] > domain[1, 0]
    open_side[:, -1] |= hi[1] < domain[1, 1]
    label = -np.ones((n, n), int)
    worst = None
    for i in range(n):
        for j in range(n):
            if label[i, j] >= 0:
                continue
            label[i, j] = i * n + j
            stack, cells, reaches = [(i, j)], [], False
            while stack:
                x, y = stack.pop()
                cells.append((x, y))
                reaches |= bool(open_side[x, y])
                for X, Y in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if 0 <= X < n and 0 <= Y < n and label[X, Y] < 0 and (level[X, Y] > 0) == (level[x, y] > 0):
                        label[X, Y] = i * n + j
                        stack.append((X, Y))
            if not reaches:
                part = float(np.max(np.abs(level[tuple(np.array(cells).T)])))
                worst = part if worst is None else max(worst, part)
    return worst


def band_widths(a, b, points, confusion):
    """How far a curve within the confusion of both surfaces may lie from
    their meeting curve at each of its points: the confusion over the sine
    at which the surfaces cross there (normals by the closed form of an
    analytic surface, by difference quotients at the projection on a
    patch)."""
    def normals(surface):
        if isinstance(surface, Analytic):
            h = 1e-6 * max(1.0, float(np.max(np.abs(points))))
            grad = np.column_stack([(surface.level(points + h * e) - surface.level(points - h * e)) / (2 * h)
                                    for e in np.eye(3)])
        else:
            uv = np.array([q[:2] for q in surface.project_points([P(*p) for p in points])])
            _, du, dv = Sampled(surface, 2).jacobian(uv)
            grad = np.cross(du, dv)
        return grad / np.linalg.norm(grad, axis=1)[:, None]
    sine = np.linalg.norm(np.cross(normals(a), normals(b)), axis=1)
    return confusion / np.maximum(sine, 1e-12)


SWEPT = [s for s in range(3 * SEEDS) if s % 3][:SEEDS]


@pytest.mark.parametrize("share", [1e-4, 1e-3, 1e-2])
@pytest.mark.parametrize("seed", SWEPT)
def test_tolerance_sweep_of_seeded_pairs(seed, share):
    # The corpus' analytic and mixed pairs (shapes about its scale across)
    # at a confusion of a share of that scale: as many curves as at the
    # default, every point within twice the confusion of both surfaces, and
    # no more than 2 % of the default answer's length farther than three
    # confusions from the curves, or farther than the band where the
    # surfaces stay within the confusion of each other where they cross at a
    # small angle. A loop round a cone's apex over whose tip the surfaces
    # part by less than ten confusions, or an arc cutting off a piece of a
    # patch over which they part by less, is no crossing at that confusion:
    # it may be missing.
    a, b, tol, scale, label = corpus_case(seed)
    reference = tavrilon.intersect_marching(shape(a), shape(b), tol)
    confusion = share * scale
    curves = tavrilon.intersect_marching(shape(a), shape(b), Tolerance(confusion))
    if len(curves) < len(reference):
        partings = [parting_inside_apex_loop(a, b, samples(c, 400)) if c.is_periodic()
                    else parting_beside_arc(a, b, samples(c, 50)) for c in reference]
        reference = [c for c, p in zip(reference, partings) if p is None or p >= 10.0 * confusion]
    assert len(curves) == len(reference), label
    for c in curves:
        pts = samples(c, 200)
        assert float(np.max(distance_to(a, pts))) <= 2.0 * confusion, label
        assert float(np.max(distance_to(b, pts))) <= 2.0 * confusion, label
    band = lambda pts: band_widths(a, b, pts, confusion)
    assert missing_share(reference, curves, 3.0 * confusion, band) <= 0.02, label


# ---- an arc leaving a patch over an edge that stays near the partner --------------------

def grazed_patch():
    """A cubic-by-linear patch whose edge u = 0 runs within a few thousandths
    of the sphere below for a tenth of a unit past where the curve leaves it."""
    rows = [[(-1.449375, 0.875735, -0.117226), (-0.858176, 1.003259, -0.276866), (-0.438358, 0.82223, -0.775573),
             (0.201028, 1.036508, -0.839881), (0.641752, 0.893119, -1.297226)],
            [(-1.066729, -0.046798, 0.548126), (-0.554138, -0.060799, 0.232964), (-0.056823, -0.102303, -0.11242),
             (0.549455, 0.052368, -0.242229), (1.11801, 0.139122, -0.446671)],
            [(-0.665918, -0.936626, 1.249416), (-0.12371, -0.897307, 0.992849), (0.380611, -0.926197, 0.661326),
             (0.91558, -0.89991, 0.390436), (1.407406, -0.951297, 0.034191)]]
    return BSplineSurface(1, 3, [[P(*p) for p in row] for row in rows], [0.0, 0.5, 1.0], [2, 1, 2],
                          [0.0, 0.5, 1.0], [4, 1, 4], False, False)


GRAZED_CENTRE, GRAZED_RADIUS = (0.203515, -0.257421, -0.154206), 1.401494


@pytest.mark.parametrize("confusion", [1e-3, 3e-3, 1e-2])
def test_an_arc_ends_where_it_leaves_the_patch(confusion):
    # Where the walk's points or its seed would slide along the edge while
    # the surfaces stay within the confusion there, the arc grows past the
    # crossing: the length would exceed the default answer's, and the arc's
    # end would lie off the sphere by a good share of the confusion.
    patch, sphere = grazed_patch(), Sphere(P(*GRAZED_CENTRE), GRAZED_RADIUS)
    to_ball = to_sphere(GRAZED_CENTRE, GRAZED_RADIUS)
    reference = tavrilon.intersect_marching(patch, sphere)
    curves = tavrilon.intersect_marching(patch, sphere, Tolerance(confusion))
    # A third arc cuts a corner over which the surfaces part by less than a
    # confusion: it may be missing.
    longer = lambda cs: [c for c in cs if length([c]) > 10.0 * confusion]
    assert len(longer(curves)) == len(longer(reference)) == 2
    assert length(curves) == pytest.approx(length(reference), rel=0.02)
    for c in curves:
        pts = samples(c, 200)
        assert float(np.max(to_ball(pts))) <= 2.0 * confusion
        assert float(np.max(distance_to(patch, pts))) <= 2.0 * confusion
        assert float(np.max(to_ball(pts[[0, -1]]))) <= 0.25 * confusion


# ---- shallow crossings over a crease -----------------------------------------------------

@pytest.mark.parametrize("seed", [59, 71, 95, 107, 113])
def test_a_shallow_branch_over_a_shared_crease_is_one_curve(seed):
    # Two graph patches with the same C0 crease that part by 20-34 x confusion
    # beside one branch: a walk from a seed on the crease stops at once on one
    # side, and the walk from the far edge reaches that seed inside the wide
    # band of the shallow crossing; it must join it, not end beside it.
    case = mc.random_shallow_case(seed)
    (branch,) = case.branches
    curves = tavrilon.intersect_marching(*case.placed())
    assert len(curves) == 1
    pts = curve_samples(curves[0], 400)
    for surface in (case.a, case.b):
        assert float(np.max(surface.distance(pts))) <= 2e-7
    assert float(np.max(nearest_of(branch.points, pts)[1])) <= 0.02 * branch.length
    lo, hi = curves[0].bounds()
    along = xyz(curves[0].eval_points(np.linspace(lo, hi, 4001).tolist()))
    got = float(np.sum(np.linalg.norm(np.diff(along, axis=0), axis=1)))
    assert got == pytest.approx(branch.length, rel=0.02)
