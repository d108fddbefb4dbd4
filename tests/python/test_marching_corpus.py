"""Surface-surface marching against an oracle written for these tests
(marching_oracle.py): a seeded corpus of random B-spline patch pairs,
analytic pairs and mixed pairs, and the cases that used to go wrong. Every
curve must lie within 10 x confusion of both surfaces at dense samples, every
intersection point the oracle finds must lie within 1e-3 of a curve, and no
stretch may come back twice.

TAVRILON_MARCHING_SEEDS sets how many corpus seeds run (24 by default)."""
import math
import os

import numpy as np
import pytest

import tavrilon
from tavrilon import Point3D, Tolerance, Transform, Vector3D
from tavrilon.surfaces import BSplineSurface, Plane, Sphere

from marching_oracle import (corpus_case, curve_samples, distance_to, distance_to_curves, oracle_points,
                             shape)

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


@pytest.mark.parametrize("seed", range(SEEDS))
def test_corpus_against_the_oracle(seed):
    a, b, tol, scale, label = corpus_case(seed)
    curves = tavrilon.intersect_marching(shape(a), shape(b), tol)
    assert_on_both(curves, a, b, tol.confusion)
    found = oracle_points(shape(a), shape(b), 64, scale)
    if len(found):
        assert curves, label
        assert float(np.max(distance_to_curves(found, curves, 1e-3 * scale))) <= 1e-3 * scale, label
    assert_traced_once(curves, 1e-4 * scale, scale)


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
    # Below what doubles resolve at this size: raised to that.
    (1e-300, 1e-14), (0.0, 1e-14),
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
    # From 48 x 48 poles on, stretches of this pair used to come back twice.
    a, b = wavy_pair(48)
    curves = tavrilon.intersect_marching(a, b)
    assert_traced_once(curves, 1e-4)
    found = oracle_points(a, b, 80)
    assert float(np.max(distance_to_curves(found, curves, 1e-3))) <= 1e-3
