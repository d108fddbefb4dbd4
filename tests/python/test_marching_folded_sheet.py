"""intersect_marching on a B-spline sheet whose net crosses itself, cut by a
plane: the sheet folds back and passes through itself, so that branches on
different sheets run close together and cross, and the curve turns round
the narrow ends of ridges within a few thousandths.

At every confusion up to 1e-2, in both argument orders, scaled and moved far
from the origin, the answer is the same four open curves: each within twice
the confusion of the plane (its closed form), together covering the contour
oracle's branches and no longer than they are (a stretch
traced twice, a curve wandering off them, or one jumping to another sheet
and back, adds length)."""
import functools

import numpy as np
import pytest

import tavrilon
from tavrilon import Point3D as P, Tolerance, Transform, Vector3D as V
from tavrilon.surfaces import BSplineSurface, Plane

import marching_cases as mc
from marching_oracle import curve_samples, distance_to_curves, xyz

NORMAL = np.array([-0.25, 0.066, 0.96])
ORIGIN = np.array([0.0, 0.0, 0.1])


def folded_sheet():
    """A biquadratic-by-bicubic sheet whose poles jump about a 10-unit cube."""
    poles = [[P(float((i * 37 + j * 17) % 11 - 5), float((i * 13 + j * 29) % 11 - 5), float((i * 7 + j * 23) % 11 - 5))
              for j in range(8)] for i in range(6)]
    return BSplineSurface(2, 3, poles, [0.0, 1.0, 2.0, 3.0, 4.0], [3, 1, 1, 1, 3], [0.0, 1.0, 2.0, 3.0, 4.0, 5.0],
                          [4, 1, 1, 1, 1, 4], False, False)


def cutting_plane():
    return Plane(P(*ORIGIN), V(*NORMAL))


def plane_distance(points):
    return np.abs((points - ORIGIN) @ (NORMAL / np.linalg.norm(NORMAL)))


@functools.lru_cache(maxsize=None)
def oracle():
    """The zero set of the plane's signed distance over the sheet's
    parameters."""
    sheet = folded_sheet()
    unit = NORMAL / np.linalg.norm(NORMAL)

    def evaluate(uv):
        pts = xyz(sheet.eval_points([tuple(x) for x in uv.tolist()]))
        return (pts - ORIGIN) @ unit, pts

    return mc.contour(evaluate, (0.0, 4.0), (0.0, 5.0), 400, 500)


def along(curve, count=4000):
    """Points at even parameters, in order."""
    lo, hi = curve.bounds()
    return xyz(curve.eval_points(np.linspace(lo, hi, count + 1).tolist()))


def polyline_length(points):
    return float(np.sum(np.linalg.norm(np.diff(points, axis=0), axis=1)))


def placements():
    """(label, factor, offset): the pair scaled about the origin, or moved
    far from it."""
    yield "unit", 1.0, (0.0, 0.0, 0.0)
    yield "k=1e-6", 1e-6, (0.0, 0.0, 0.0)
    yield "k=1e8", 1e8, (0.0, 0.0, 0.0)
    yield "moved", 1.0, (5e5, 5e6, 100.0)


CASES = [(label, k, offset, confusion, swapped)
         for label, k, offset in placements()
         for confusion in (1e-7, 1e-3, 3e-3, 1e-2)
         for swapped in (False, True)]


@pytest.mark.parametrize("label, k, offset, confusion, swapped", CASES,
                         ids=[f"{c[0]}-{c[3]:g}-{'swapped' if c[4] else 'plane-first'}" for c in CASES])
def test_folded_sheet_gives_four_whole_curves(label, k, offset, confusion, swapped):
    branches = oracle()
    if confusion < 1e-6 and label == "moved":
        confusion = 1e-6
    t = Transform.scaling(P(0, 0, 0), k).then(Transform.translation(V(*offset)))
    plane, sheet = cutting_plane().transformed(t), folded_sheet().transformed(t)
    pair = (sheet, plane) if swapped else (plane, sheet)
    curves = tavrilon.intersect_marching(*pair, Tolerance(confusion * k))
    assert len(curves) == len(branches) == 4
    assert not any(c.is_periodic() for c in curves)
    # In the unit frame: on the plane.
    for c in curves:
        pts = (curve_samples(c, 400) - np.array(offset)) / k
        assert float(np.max(plane_distance(pts))) <= 2.0 * confusion
    # The oracle's branches covered within four confusions (the surfaces
    # cross at a sine above 0.3 everywhere), and no more length than theirs.
    expected = sum(b.length for b in branches)
    total = sum(polyline_length((along(c) - np.array(offset)) / k) for c in curves)
    # (The oracle's polylines fall short of the length by their sagittas.)
    assert total <= expected * (1.0 + 1e-4) + 20.0 * confusion
    # A stretch of the oracle's branches between two points both off the
    # curves is missing (one point alone may be the nearest-point search's
    # blind spot, where parts of the curves pass close by).
    missing = 0.0
    for b in branches:
        placed = b.points * k + np.array(offset)
        off = distance_to_curves(placed, curves, 4.0 * confusion * k, np.inf) > 4.0 * confusion * k
        steps = np.linalg.norm(np.diff(b.points, axis=0), axis=1)
        missing += float(np.sum(steps[off[:-1] & off[1:]]))
    assert missing <= 0.002 * expected
