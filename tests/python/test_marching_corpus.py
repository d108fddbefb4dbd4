"""Surface-surface marching against oracles written for these tests.

The seeded corpus of random B-spline patch pairs, analytic pairs and mixed
pairs (marching_oracle.py): every curve must lie within 10 x confusion of
both surfaces at dense samples, every intersection point the oracle finds
must lie within 1e-3 of a curve, and no stretch may come back twice.

The hard cases (marching_cases.py), each with its curves known from a closed
form or from a contour of one surface's level on the other's parameter grid:
shallow intersections, a sweep of coarse tolerances, scaled and far-moved
inputs, unbounded surfaces against bounded ones, curves through the poles of
a parametrization, tangential contacts and patches of very different sizes.
There the answer must have one curve per branch (a closed one per loop),
every point within 2 x confusion of both surfaces, a total length within 2 %
of the branches' and every branch covered.

TAVRILON_MARCHING_SEEDS sets how many corpus seeds run (24 by default); the
random families of the hard cases run a share of it."""
import functools
import math
import os
import random

import numpy as np
import pytest

import tavrilon
from tavrilon import Point3D, Tolerance, Transform, Vector3D
from tavrilon.surfaces import BSplineSurface, Plane, Sphere

import marching_cases as mc
import watchdog as W
from marching_oracle import (Analytic, analytic, corpus_case, curve_samples, distance_to, distance_to_curves,
                             oracle_points, shape)

SEEDS = int(os.environ.get("TAVRILON_MARCHING_SEEDS", "24"))
O = Point3D(0, 0, 0)
Z = Vector3D(0, 0, 1)


def assert_on_both(curves, a, b, confusion):
    for c in curves:
        pts = curve_samples(c)
        assert float(np.max(distance_to(a, pts))) <= 10 * confusion
        assert float(np.max(distance_to(b, pts))) <= 10 * confusion


def assert_traced_once(curves, apart, scale=1.0):
    """No stretch of one curve runs along another: of 200 samples of each
    curve, at most two (where branches cross) lie within `apart` of another
    curve; and, sampled every 2e-3 x scale along its length, the stretches
    of a curve within `apart` of another add up to no more than a crossing
    at a small angle gives (so that a short overlap at the end of a long
    curve is caught too)."""
    for i, c in enumerate(curves):
        others = curves[:i] + curves[i + 1:]
        if not others:
            continue
        lo, hi = c.bounds()
        pts = np.array([(p.x, p.y, p.z) for p in c.eval_points([lo + (hi - lo) * k / 199 for k in range(200)])])
        # Samples of the others lie far closer together than 0.05.
        assert int(np.sum(distance_to_curves(pts, others, apart, 0.05, per_span=8) <= apart)) <= 2
        length = float(np.sum(np.linalg.norm(np.diff(pts, axis=0), axis=1)))
        count = int(min(4000, max(200, math.ceil(length / (2e-3 * scale)))))
        dense = np.array([(p.x, p.y, p.z) for p in c.eval_points([lo + (hi - lo) * k / (count - 1)
                                                                   for k in range(count)])])
        on = distance_to_curves(dense, others, apart, 0.05 * scale, per_span=8) <= apart
        steps = np.linalg.norm(np.diff(dense, axis=0), axis=1)
        assert float(np.sum(steps[on[:-1] & on[1:]])) <= 5e-3 * scale


UNBOUNDED = ("plane", "cylinder", "cone")


def within_searched_window(points, a, b):
    """The points inside the cube that the README says two unbounded
    surfaces are searched in: about the midpoint of their origins (a plane's
    point, an axis point), of half-side ten times the distance between the
    origins and 64 times the larger of their radii; all points for any other
    pair."""
    if not all(isinstance(s, Analytic) and s.kind in UNBOUNDED for s in (a, b)):
        return points
    radius = [0.0 if s.kind == "plane" else abs(s.sizes[-1]) for s in (a, b)]
    centre = 0.5 * (a.centre + b.centre)
    half = 10.0 * float(np.linalg.norm(a.centre - b.centre)) + 64.0 * max(radius)
    return points[np.max(np.abs(points - centre), axis=1) <= half]


@pytest.mark.parametrize("seed", range(SEEDS))
def test_corpus_against_the_oracle(seed):
    a, b, tol, scale, label = corpus_case(seed)
    curves = tavrilon.intersect_marching(shape(a), shape(b), tol)
    assert_on_both(curves, a, b, tol.confusion)
    found = within_searched_window(oracle_points(shape(a), shape(b), 64, scale), a, b)
    if len(found):
        assert curves, label
        assert float(np.max(distance_to_curves(found, curves, 1e-3 * scale))) <= 1e-3 * scale, label
    assert_traced_once(curves, 1e-4 * scale, scale)


# Corpus pairs at coarse confusions where a walk bounced for ever between
# two creases it only touched, over a stretch of a few confusions: the call
# ran for minutes, or came back with a curve hundreds of times too long.
BOUNCING = [(222, 1e-3), (351, 3e-3), (401, 1e-3), (401, 3e-3)]


@pytest.mark.parametrize("seed, share", BOUNCING, ids=[f"{s}-{c:g}" for s, c in BOUNCING])
def test_a_walk_that_comes_back_on_itself_ends(seed, share):
    a, b, _, scale, label = corpus_case(seed)
    confusion = share * scale
    status, got = W.guarded(lambda: len(tavrilon.intersect_marching(shape(a), shape(b), Tolerance(confusion))), 20.0)
    assert status == "ok", (label, status, got)
    curves = tavrilon.intersect_marching(shape(a), shape(b), Tolerance(confusion))
    assert_on_both(curves, a, b, confusion)
    found = oracle_points(shape(a), shape(b), 64, scale)
    assert float(np.max(distance_to_curves(found, curves, 4 * confusion))) <= 4 * confusion, label
    fine = tavrilon.intersect_marching(shape(a), shape(b), Tolerance(1e-7 * scale))
    assert sum(mc.polyline_length(c, 8) for c in curves) <= 1.01 * sum(mc.polyline_length(c, 8) for c in fine)


def circle_of(curves):
    """The single curve of a result, a closed one."""
    assert len(curves) == 1
    c = curves[0]
    assert c.is_periodic()
    return c


def test_small_loop_near_the_pole_of_a_sphere():
    # The plane z = 0.999 cuts the unit sphere in a circle of radius 0.0447,
    # far smaller than the sampling grid's cells.
    curves = tavrilon.intersect_marching(Sphere(O, 1.0), Plane(Point3D(0, 0, 0.999), Z))
    c = circle_of(curves)
    pts = curve_samples(c)
    assert np.allclose(np.hypot(pts[:, 0], pts[:, 1]), math.sqrt(1 - 0.999 ** 2), atol=1e-6)
    assert np.allclose(pts[:, 2], 0.999, atol=1e-6)


@pytest.mark.parametrize("confusion, within", [
    (1e-11, 1e-10), (1e-13, 1e-12), (1e-15, 1e-14),
    # Below what the walk and the fit work to at this size: raised to that.
    (1e-300, 1e-14),
])
def test_small_confusion_gives_one_circle_within_it(confusion, within):
    c = circle_of(tavrilon.intersect_marching(Sphere(O, 1.0), Plane(Point3D(0, 0, 0.5), Z), Tolerance(confusion)))
    pts = curve_samples(c, 2000)
    assert float(np.max(np.abs(np.linalg.norm(pts, axis=1) - 1.0))) <= within
    assert float(np.max(np.abs(pts[:, 2] - 0.5))) <= within


def test_nearly_coincident_surfaces_give_nothing():
    w = BSplineSurface.approximate(
        [[Point3D(0.5 * i, 0.5 * j, 0.3 * math.sin(i) * math.cos(j)) for j in range(9)] for i in range(9)], 3, 3, 6, 6)
    assert tavrilon.intersect_marching(w, w.transformed(Transform.translation(Vector3D(0, 0, 1e-9)))) == []
    assert tavrilon.intersect_marching(w, w) == []


def wavy_pair(n, weights=False):
    """Two wavy bicubic sheets of n x n poles over [0, n - 1]²."""
    knots = [i / (n - 3) for i in range(n - 2)]
    mults = [4] + [1] * (n - 4) + [4]
    rows_a = [[Point3D(i, j, 1.4 * math.sin(0.7 * i) * math.cos(0.55 * j) + 0.08 * (i - j)) for j in range(n)]
              for i in range(n)]
    rows_b = [[Point3D(i + 0.3 * math.sin(0.5 * j), j, 0.9 * math.cos(0.45 * i + 0.35 * j) - 0.1 + 0.05 * i)
               for j in range(n)] for i in range(n)]
    if not weights:
        return (BSplineSurface(3, 3, rows_a, knots, mults, knots, mults, False, False),
                BSplineSurface(3, 3, rows_b, knots, mults, knots, mults, False, False))
    wa = [[1.0 + 0.2 * math.sin(1.3 * i) * math.cos(0.9 * j) for j in range(n)] for i in range(n)]
    wb = [[1.0 + 0.15 * math.cos(1.1 * i - 0.6 * j) for j in range(n)] for i in range(n)]
    return (BSplineSurface.new_rational(3, 3, rows_a, wa, knots, mults, knots, mults, False, False),
            BSplineSurface.new_rational(3, 3, rows_b, wb, knots, mults, knots, mults, False, False))


def test_rational_sheets_within_the_confusion():
    # The sheets of the peer benchmarks: every curve within 1e-7 of both.
    a, b = wavy_pair(12, weights=True)
    curves = tavrilon.intersect_marching(a, b)
    assert len(curves) == 5
    for c in curves:
        pts = curve_samples(c, 400)
        assert float(np.max(distance_to(a, pts))) <= 1e-7
        assert float(np.max(distance_to(b, pts))) <= 1e-7


def test_large_wavy_pair_traces_each_stretch_once():
    # From 48 x 48 poles on, stretches of this pair are met from several seeds;
    # each must come back once.
    a, b = wavy_pair(48)
    curves = tavrilon.intersect_marching(a, b)
    assert_traced_once(curves, 1e-4)
    found = oracle_points(a, b, 80)
    assert float(np.max(distance_to_curves(found, curves, 1e-3))) <= 1e-3


# ---- the hard cases ----------------------------------------------------------------------

O3, Z3, X3 = (0.0, 0.0, 0.0), (0.0, 0.0, 1.0), (1.0, 0.0, 0.0)
SHARE = {"shallow": max(2, SEEDS // 6), "sweep": max(3, SEEDS // 8), "placed": max(1, SEEDS // 24)}


def sphere_through_cylinder():
    """The unit sphere and the cylinder of radius 0.6 on the axis x = 0.5,
    which pokes 0.1 out of it: one loop, from the sphere's level on the
    cylinder's angle and height."""
    sphere, cylinder = mc.sphere(O3, 1.0), analytic("cylinder", (0.5, 0.0, 0.0), Z3, 0.6)

    def on_cylinder(uv):
        p = np.column_stack([0.5 + 0.6 * np.cos(uv[:, 0]), 0.6 * np.sin(uv[:, 0]), uv[:, 1]])
        return sphere.level(p), p
    return mc.Case("unit sphere x cylinder r 0.6 at x = 0.5", sphere, cylinder,
                   mc.contour(on_cylinder, (0.0, 2 * math.pi), (-1.2, 1.2), 480, 240), 2.0)


def torus_cut_by_tilted_plane():
    """A torus (R = 1, r = 0.3) and the plane through (0, 0, 0.1) with normal
    (0, sin 0.4, cos 0.4): one loop, from the torus's level on the plane's
    own coordinates. It pinches to a neck where the surfaces part by 2.7e-3
    only (a saddle of the plane's height on the torus)."""
    torus = analytic("torus", O3, Z3, 1.0, 0.3)
    e1, e2 = np.array(X3), np.array([0.0, math.cos(0.4), -math.sin(0.4)])

    def on_plane(uv):
        p = np.array([0.0, 0.0, 0.1]) + uv[:, :1] * e1 + uv[:, 1:] * e2
        return torus.level(p), p
    return mc.Case("torus R 1 r 0.3 x tilted plane", torus, mc.plane((0.0, 0.0, 0.1), (0.0, math.sin(0.4), math.cos(0.4))),
                   mc.contour(on_plane, (-1.6, 1.6), (-1.6, 1.6), 400), 2.6)


def flat_squares_at(angle):
    return mc.Case(f"flat squares crossing at {angle:g} rad", mc.flat_square(O3, 4.0),
                   mc.flat_square(O3, 4.0, tilt=angle, pivot_y=2.0), [mc.segment((0.0, 2.0, 0.0), (4.0, 2.0, 0.0))], 4.0)


def sphere_on_sphere(r):
    """The unit sphere and a sphere of radius r centred on it at (1, 0, 0)."""
    return mc.Case(f"unit sphere x sphere of radius {r:g} on it", mc.sphere(O3, 1.0), mc.sphere(X3, r),
                   [mc.circle((1.0 - 0.5 * r * r, 0.0, 0.0), X3, r * math.sqrt(1.0 - 0.25 * r * r))], 2.0)


def paraboloid_cut(d):
    return mc.Case(f"paraboloid x plane z = 1 - {d:g}", mc.paraboloid(), mc.plane((0.0, 0.0, 1.0 - d), Z3),
                   [mc.circle((0.0, 0.0, 1.0 - d), Z3, math.sqrt(d))], 2.0)


def coaxial_cone_sphere():
    """Cone (axis z, semi-angle 0.3, reference radius 1 at z = 0) x sphere of
    radius 150 at (0, 0, 400): circles where the generator (1 + v sin a,
    v cos a) meets the sphere's meridian, v² + 2 v (sin a - 400 cos a) +
    1 + 400² - 150² = 0."""
    a = 0.3
    p, q = math.sin(a) - 400 * math.cos(a), 1 + 400.0 ** 2 - 150.0 ** 2
    roots = [-p - math.sqrt(p * p - q), -p + math.sqrt(p * p - q)]
    return mc.Case("cone x sphere of radius 150 at z = 400", analytic("cone", O3, Z3, a, 1.0),
                   mc.sphere((0.0, 0.0, 400.0), 150.0),
                   [mc.circle((0.0, 0.0, v * math.cos(a)), Z3, 1.0 + v * math.sin(a)) for v in roots], 300.0)


def far_patch(which):
    """Bounded patches far from the origin of the unbounded surface they
    meet: a wavy sheet around x = 300 across a cylinder along x, a wall
    around (200, 41.5, 0) across a cone along x, and a sheet around
    (700, -300, 0) through the plane z = 0."""
    rng = random.Random(5)
    if which == "cylinder":
        sheet = mc.graph_patch(rng, mc.waves(rng, 0.5), (297.0, -2.0), (303.0, 2.0))
        cylinder = analytic("cylinder", O3, X3, 1.0)
        return mc.Case("cylinder along x x sheet at x = 300", cylinder, sheet,
                       mc.contour(mc.level_on(sheet, cylinder), (0.0, 1.0), (0.0, 1.0), 300), 6.0)
    if which == "cone":
        cone = analytic("cone", O3, X3, 0.2, 1.0)
        rho = 1.0 + 200.0 * math.tan(0.2)
        wall = mc.graph_patch(rng, lambda x, z: rho + 0.3 * np.sin(0.5 * x + z), (197.0, -4.0), (203.0, 4.0),
                              axes=(0, 2, 1))
        return mc.Case("cone along x x wall at x = 200", cone, wall,
                       mc.contour(mc.level_on(wall, cone), (0.0, 1.0), (0.0, 1.0), 300), 8.0)
    ground = mc.graph_patch(rng, lambda x, y: 0.4 * np.sin(x - 700.0) + 0.3 * np.cos(0.7 * (y + 300.0)),
                            (697.0, -303.0), (703.0, -297.0))
    z0 = mc.plane(O3, Z3)
    return mc.Case("plane z = 0 x sheet at (700, -300)", z0, ground,
                   mc.contour(mc.level_on(ground, z0), (0.0, 1.0), (0.0, 1.0), 300), 6.0)


def cone_near_apex(d, tilt):
    """The cone (axis z, semi-angle 0.5, reference radius 1) cut by a plane
    d above its apex, tilted by `tilt` about y: a small loop around the axis."""
    apex = np.array([0.0, 0.0, -1.0 / math.tan(0.5)])
    n, through = (math.sin(tilt), 0.0, math.cos(tilt)), apex + (0.0, 0.0, d)
    return mc.Case(f"cone x plane {d:g} above its apex, tilted {tilt:g}", analytic("cone", O3, Z3, 0.5, 1.0),
                   mc.plane(through, n), [mc.cone_section(apex, Z3, 0.5, n, through)], 2.0)


SQRT3 = math.sqrt(3.0)
CASES = {
    # Shallow: the surfaces part by 20 to 1000 x the default confusion
    # beside the branch, meet at 1e-5 rad, or one of them is tiny.
    **{f"sphere x plane z = {h}": functools.partial(mc.sphere_plane, 1.0, O3, (0.0, 0.0, h), Z3, f"unit sphere x plane z = {h}")
       for h in (0.2, 0.3, 0.5, 0.9999, 0.99997, 0.99999, 0.999995, 0.999998)},
    **{f"paraboloid x plane z = 1 - {d:g}": functools.partial(paraboloid_cut, d) for d in (1e-5, 1e-6)},
    "flat squares at 1e-5 rad": functools.partial(flat_squares_at, 1e-5),
    **{f"sphere of radius {r:g} on the unit sphere": functools.partial(sphere_on_sphere, r) for r in (1e-4, 1e-5)},
    # Coarse tolerances.
    "sphere x cylinder": sphere_through_cylinder,
    "torus x tilted plane": torus_cut_by_tilted_plane,
    # Unbounded surfaces against bounded ones, far from the unbounded one's origin.
    "sphere of radius 150 x plane z = 0": functools.partial(
        mc.sphere_plane, 150.0, O3, O3, Z3, "sphere of radius 150 x plane z = 0"),
    "plane through (1000, 0, 0) x sphere of radius 50": lambda: mc.Case(
        "plane through (1000, 0, 0) x sphere of radius 50", mc.plane((1000.0, 0.0, 0.0), Z3), mc.sphere(O3, 50.0),
        [mc.circle(O3, Z3, 50.0)], 100.0),
    "sphere of radius 50 at (100, 0, 0) x plane z = 0": functools.partial(
        mc.sphere_plane, 50.0, (100.0, 0.0, 0.0), O3, Z3, "sphere of radius 50 at (100, 0, 0) x plane z = 0"),
    "sphere of radius 1000 x plane z = 990": functools.partial(
        mc.sphere_plane, 1000.0, O3, (0.0, 0.0, 990.0), Z3, "sphere of radius 1000 x plane z = 990"),
    "torus R 100 r 25 x its equatorial plane": lambda: mc.Case(
        "torus R 100 r 25 x its equatorial plane", analytic("torus", O3, Z3, 100.0, 25.0), mc.plane(O3, Z3),
        [mc.circle(O3, Z3, 75.0), mc.circle(O3, Z3, 125.0)], 250.0),
    "cylinder r 1 x sphere of radius 2 at z = 500": lambda: mc.Case(
        "cylinder r 1 x sphere of radius 2 at z = 500", analytic("cylinder", O3, Z3, 1.0),
        mc.sphere((0.0, 0.0, 500.0), 2.0),
        [mc.circle((0.0, 0.0, 500.0 - SQRT3), Z3, 1.0), mc.circle((0.0, 0.0, 500.0 + SQRT3), Z3, 1.0)], 4.0),
    "cone x sphere of radius 150 at z = 400": coaxial_cone_sphere,
    **{f"far {which} x patch": functools.partial(far_patch, which) for which in ("cylinder", "cone", "plane")},
    # Through singular points of a parametrization: a sphere's poles, a cone's apex.
    **{f"great circle through the poles, normal {n}": functools.partial(
        mc.sphere_plane, 1.0, O3, O3, n, f"unit sphere x plane through both poles, normal {n}")
       for n in ((1.0, 0.0, 0.0), (1.0, 1.0, 0.0), (0.6, 0.8, 0.0))},
    "circle through the north pole": functools.partial(
        mc.sphere_plane, 1.0, O3, Z3, (1.0, 0.0, 1.0), "unit sphere x plane through the north pole"),
    **{f"cone x plane {d:g} above its apex, tilted {tilt:g}": functools.partial(cone_near_apex, d, tilt)
       for d in (1e-2, 1e-4) for tilt in (0.0, 0.3)},
    # Patches of very different sizes (no assertion on time: a hang shows).
    **{f"flat squares of size ratio {ratio:g}": functools.partial(mc.tilted_and_small_square, ratio)
       for ratio in (1e3, 1e4)},
    **{f"crossing seed {seed}": functools.partial(mc.random_crossing_case, seed) for seed in range(SHARE["sweep"])},
}


@functools.lru_cache(maxsize=None)
def named_case(name):
    return CASES[name]()


def names(*prefixes):
    return [n for n in CASES if n.startswith(prefixes)]


SHALLOW = names("sphere x plane z = 0.9999", "paraboloid", "flat squares at", "sphere of radius 0.0001 on",
                "sphere of radius 1e-05 on")


@pytest.mark.parametrize("name", SHALLOW)
def test_shallow_intersections(name):
    case = named_case(name)
    mc.assert_curves(tavrilon.intersect_marching(*case.placed()), case, 1e-7)


@pytest.mark.parametrize("seed", range(SHARE["shallow"]))
def test_random_shallow_pairs(seed):
    # Random graphs that part by 15 to 1000 x confusion beside their branch.
    case = mc.random_shallow_case(seed)
    mc.assert_curves(tavrilon.intersect_marching(*case.placed()), case, 1e-7)


# The tolerance sweep: (case, scale k, largest confusion relative to the
# case's size at which the surfaces still part by 10 x confusion or more
# beside, and between, the branches).
SWEEP_PAIRS = [("sphere x plane z = 0.3", 1.0, 1e-2),
               ("sphere x plane z = 0.2", 1.0, 1e-2),
               ("sphere x cylinder", 1.0, 3e-3),  # the cylinder pokes out by 0.1
               ("torus x tilted plane", 1.0, 1e-4),  # its neck parts them by 2.7e-3
               ("torus x tilted plane", 100.0, 1e-4),
               ("great circle through the poles, normal (1.0, 0.0, 0.0)", 1.0, 1e-2)] + [
              (f"crossing seed {seed}", 1.0, 1e-2) for seed in range(SHARE["sweep"])]
SWEEP = [(name, k, rel, 1e-12) for name, k, top in SWEEP_PAIRS
         for rel in (1e-7, 1e-5, 1e-4, 1e-3, 3e-3, 1e-2) if rel <= top] + [
        (name, k, 1e-7, 1.0) for name, k, _ in SWEEP_PAIRS]


@pytest.mark.parametrize("name, k, rel, angular", SWEEP,
                         ids=[f"{n} x{k:g} at {r:g}, angular {a:g}" for n, k, r, a in SWEEP])
def test_tolerance_sweep(name, k, rel, angular):
    # A coarse confusion (relative to the shapes' size) or a coarse angular
    # tolerance: the same curves as at the default, within 2 x confusion.
    case = named_case(name)
    confusion = rel * case.size * k
    curves = tavrilon.intersect_marching(*case.placed(k), Tolerance(confusion, angular))
    mc.assert_curves(curves, case, confusion, k)


PLACEMENTS = [(k, O3, 1e-7 * k) for k in (1e-6, 1e-3, 1e3, 1e6, 1e8)] + [(1.0, (5e5, 5e6, 100.0), 1e-6)]


@pytest.mark.parametrize("name", ["sphere x plane z = 0.5", "sphere x cylinder", "torus x tilted plane",
                                  "flat squares at 1e-5 rad"] + [f"crossing seed {s}" for s in range(SHARE["placed"])])
@pytest.mark.parametrize("k, offset, confusion", PLACEMENTS,
                         ids=[f"x{k:g}" if o == O3 else "moved far" for k, o, _ in PLACEMENTS])
def test_scale_and_placement(name, k, offset, confusion):
    # Inputs and confusion scaled together, or inputs moved far from the
    # origin: the same curves, scaled and moved.
    case = named_case(name)
    mc.assert_curves(tavrilon.intersect_marching(*case.placed(k, offset), Tolerance(confusion)), case, confusion, k, offset)


@pytest.mark.parametrize("name", names("sphere of radius 150", "plane through (1000", "sphere of radius 50 at",
                                       "sphere of radius 1000", "torus R 100", "cylinder r 1 x", "cone x sphere", "far "))
def test_unbounded_against_bounded(name):
    # The bounded surface is searched wherever it lies.
    case = named_case(name)
    mc.assert_curves(tavrilon.intersect_marching(*case.placed()), case, 1e-7)


@pytest.mark.parametrize("name", names("great circle", "circle through the north pole", "cone x plane"))
def test_through_singular_points(name):
    # Curves through the poles of a sphere's parametrization or around the
    # apex of a cone: whole loops, no gap.
    case = named_case(name)
    mc.assert_curves(tavrilon.intersect_marching(*case.placed()), case, 1e-7)


# Tangential contacts: (label, surface a, surface b, distance to the contact,
# radius of curvature near it).
TANGENT = [
    ("cylinder x tangent plane", analytic("cylinder", O3, Z3, 1.0), mc.plane(X3, X3),
     lambda p: np.hypot(p[:, 0] - 1.0, p[:, 1]), 1.0),
    ("sphere x tangent plane", mc.sphere(O3, 1.0), mc.plane(Z3, Z3),
     lambda p: np.linalg.norm(p - Z3, axis=1), 1.0),
    ("two spheres touching outside", mc.sphere(O3, 1.0), mc.sphere((2.0, 0.0, 0.0), 1.0),
     lambda p: np.linalg.norm(p - X3, axis=1), 1.0),
    ("two spheres touching inside", mc.sphere(O3, 1.0), mc.sphere((0.5, 0.0, 0.0), 0.5),
     lambda p: np.linalg.norm(p - X3, axis=1), 1.0),
    ("two parallel cylinders touching", analytic("cylinder", O3, Z3, 1.0),
     analytic("cylinder", (2.0, 0.0, 0.0), Z3, 1.0), lambda p: np.hypot(p[:, 0] - 1.0, p[:, 1]), 1.0),
    ("torus x plane on its top", analytic("torus", O3, Z3, 1.0, 0.3), mc.plane((0.0, 0.0, 0.3), Z3),
     lambda p: np.hypot(np.hypot(p[:, 0], p[:, 1]) - 1.0, p[:, 2] - 0.3), 0.3),
]


@pytest.mark.parametrize("label, a, b, contact, radius", TANGENT, ids=[t[0] for t in TANGENT])
def test_tangential_contact_gives_at_most_one_curve(label, a, b, contact, radius):
    confusion = 1e-7
    curves = tavrilon.intersect_marching(a.surface, b.surface)
    assert len(curves) <= 1, f"{label}: {len(curves)} curves"
    # Points within 2 x confusion of both lie within sqrt(16 c R) of the contact.
    for c in curves:
        pts = curve_samples(c, 400)
        assert float(np.max(a.distance(pts))) <= 2 * confusion
        assert float(np.max(b.distance(pts))) <= 2 * confusion
        assert float(np.max(contact(pts))) <= math.sqrt(16 * confusion * radius)


@pytest.mark.parametrize("name", names("flat squares of size ratio"))
def test_patches_of_very_different_sizes(name):
    # No assertion on time; a call that does not return shows as a hang.
    case = named_case(name)
    mc.assert_curves(tavrilon.intersect_marching(*case.placed()), case, 1e-7)


def test_huge_rational_patch_against_a_small_one():
    # A 3e9-unit rational patch whose edge runs along the x axis in z = 0,
    # against the flat patch [0, 3] x [0, 1] at z = 0 whose edge lies on that
    # axis too: they share the segment [0, 3] of the axis and nothing else,
    # so any curve lies along it. No assertion on time; a hang shows.
    a = BSplineSurface.new_rational(
        1, 2,
        [[Point3D(0, 0, 0), Point3D(0, 1e9, 1e9), Point3D(0, 2e9, 1e9)],
         [Point3D(1e9, 0, 0), Point3D(1e9, 1e9, 0), Point3D(1e9, 2e9, 1e9)],
         [Point3D(2e9, 0, 1e9), Point3D(2e9, 1e9, 0), Point3D(2e9, 2e9, 0)],
         [Point3D(3e9, 0, 0), Point3D(3e9, 1e9, 0), Point3D(3e9, 2e9, 1e9)]],
        [[2.15, 0.57, 3.05], [3.02, 4.27, 1.81], [4.71, 4.29, 4.49], [0.42, 0.47, 1.22]],
        [5.52, 500005.52, 1000005.52, 1500005.52], [2, 1, 1, 2], [0.0, 2.6], [3, 3], False, False)
    b = BSplineSurface(2, 1, [[Point3D(i, j, 0) for j in range(2)] for i in range(4)], [5.55, 6.05, 7.05], [3, 1, 3],
                       [0.0, 2e6], [2, 2], False, False).elevate_v_degree(4).reversed_u()
    curves = tavrilon.intersect_marching(a, b)
    assert len(curves) <= 1
    for c in curves:
        pts = curve_samples(c, 400)
        assert float(np.max(np.hypot(pts[:, 1], pts[:, 2]))) <= 1e-5
        assert float(np.min(pts[:, 0])) >= -1e-5 and float(np.max(pts[:, 0])) <= 3.0 + 1e-5
