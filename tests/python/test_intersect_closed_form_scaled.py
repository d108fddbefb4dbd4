"""Every closed-form `intersect` pair of the kind tables answers alike at any
size: scaled by powers of two (the confusion scaled alike, and at confusions
of 1e-4 and 1e-2 of the size), its axes permuted and moved far from the
origin, each case gives the kind of its answer at unit size and the points
and curves of that answer carried along, within a millionth of the size.

CI runs a few placements; TAVRILON_CLOSED_FORM_PLACEMENTS=all runs every
scale from 2^-20 to 2^27, 1e-6 and 1e8 under every permutation, near and far.
"""
import math
import os

import pytest

from closed_form_placements import PERMUTATIONS, Map, check
from tavrilon import Point3D, Tolerance, Vector3D
from tavrilon.curves import Circle3D, Ellipse3D, Hyperbola3D, Line3D
from tavrilon.surfaces import Plane, Torus
from test_intersect_curves import KINDS as CURVE_KINDS
from test_intersect_surfaces import KINDS as SURFACE_KINDS

CASES = CURVE_KINDS + SURFACE_KINDS
# Confusions over the size: the default one scaled alike, and two coarse ones.
CONFUSIONS = [1e-7, 1e-4, 1e-2]


def placements():
    if os.environ.get("TAVRILON_CLOSED_FORM_PLACEMENTS") == "all":
        scales = [2.0**e for e in range(-20, 28)] + [1e-6, 1e8]
        return [Map(k, perm, far) for k in scales for perm in PERMUTATIONS for far in (False, True)]
    return [Map(2.0**-20), Map(2.0**26), Map(1e8, "yzx"), Map(2.0**-7, "yxz", True), Map(2.0**13, "yzx", True)]


def case_id(i, case):
    a, b, kind = case
    return f"{i}-{type(a).__name__}-{type(b).__name__}-{kind}"


@pytest.mark.parametrize("rel", CONFUSIONS)
@pytest.mark.parametrize("a, b, kind", CASES, ids=[case_id(i, c) for i, c in enumerate(CASES)])
def test_answers_scale_with_the_shapes(a, b, kind, rel):
    faults = [f"{m}: {d}" for m in placements() if (d := check(a, b, m, rel))]
    assert not faults, faults


def test_default_confusion_holds_while_doubles_resolve_it():
    """At the default confusion the answers keep their kind up to shapes of
    size 2^20 (a confusion of 1e-7 is then 2^-43 of the size)."""
    faults = [(i, e, d) for e in (4, 12, 20) for i, (a, b, _) in enumerate(CASES) if (d := check(a, b, Map(2.0**e), None))]
    assert not faults, faults


P, V = Point3D, Vector3D
X, Y, Z = V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)
O = P(0, 0, 0)


def test_a_line_meets_a_large_ellipse_and_touches_a_large_hyperbola():
    kind, hits = Line3D(O, X).intersect(Ellipse3D(O, Z, X, 1e6, 5e5))
    assert kind == "points" and [h[1] for h in hits] == [P(-1e6, 0, 0), P(1e6, 0, 0)]
    kind, hit = Line3D(P(1e6, -1e6, 0), Y).intersect(Hyperbola3D(O, Z, X, 1e6, 1e6))
    assert kind == "tangent" and hit[1] == P(1e6, 0, 0)


@pytest.mark.parametrize("r, confusion", [(1024.0, 0.5), (1000.0, 0.5), (2.0**30, 0.5), (2.0**-20, 2.0**-20 * 1e-2),
                                          (1.0, 1e-2), (2.0**30, 2.0**30 * 1e-2)])
def test_a_circle_crosses_a_plane_through_its_centre_at_a_coarse_confusion(r, confusion):
    kind, hits = Circle3D(O, Z, r).intersect(Plane(O, X), Tolerance(confusion=confusion))
    assert kind == "hits" and len(hits) == 2
    assert all(math.dist((p.x, abs(p.y), p.z), (0.0, r, 0.0)) <= 1e-12 * r for _, p, _ in hits)


def test_tori_a_tube_radius_apart_cross_in_two_circles_at_any_size():
    for s in (2.0**-20, 1.0, 2.0**24):
        tol = Tolerance(confusion=1e-7 * s)
        assert Torus(O, Z, 2 * s, s).intersect(Torus(P(0, 0, s), Z, 2 * s, s), tol)[0] == "two_circles"
