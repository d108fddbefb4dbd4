"""Curve x surface on the exact inputs a CAD program makes, checked against
closed forms: lines along the axes and at 45 degrees through the poles, seams
and apexes of analytic and B-spline spheres, cylinders, cones and tori,
circles in coordinate planes, and curves lying on a surface (a family of
contacts, reported at the curve's base parameter: a line's origin, a circle's
0, a trimmed curve's start). Each at several scales, far from the origin and at
confusions from 1e-7 to 1e-2 of the size. Odd tolerances (0, negative, NaN,
infinite, subnormal) on every numeric module function end at once, with the
answer at the smallest confusion doubles resolve, each call watched in a child
process.
"""
import math

import pytest

import tavrilon
import watchdog as W
from tavrilon import Point3D as P, Tolerance, Vector3D as V
from tavrilon.curves import Circle3D, Line3D, TrimmedCurve3D
from tavrilon.surfaces import Cone, Cylinder, Plane, Sphere, Torus

H = math.pi / 2
PI = math.pi
TWO_PI = 2 * math.pi
R2 = math.sqrt(0.5)
S2 = math.sqrt(2.0)
S3 = math.sqrt(3.0)
X, Y, Z = V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)
O = P(0, 0, 0)
# (scale, far from the origin, confusion as a share of the scale)
PLACES = [(1.0, False, 1e-7), (1e-3, True, 1e-5), (1e3, True, 1e-2), (1e-6, False, 1e-7), (1e8, True, 1e-7)]


class Place:
    def __init__(self, scale, far):
        self.s = scale
        self.o = (5e5 * scale, 5e6 * scale, 100 * scale) if far else (0.0, 0.0, 0.0)

    def p(self, x, y, z):
        return P(self.o[0] + self.s * x, self.o[1] + self.s * y, self.o[2] + self.s * z)


# Surfaces at a placement; B-spline forms of the unbounded ones over a patch
# holding every answer. (name, maker, whether their v is a length)
SURFACES = {
    "sphere": (lambda q: Sphere(q.p(0, 0, 0), q.s), False),
    "bspline sphere": (lambda q: Sphere(q.p(0, 0, 0), q.s).to_bspline(), False),
    "torus": (lambda q: Torus(q.p(0, 0, 0), Z, 2 * q.s, q.s), False),
    "bspline torus": (lambda q: Torus(q.p(0, 0, 0), Z, 2 * q.s, q.s).to_bspline(), False),
    "bspline horn torus": (lambda q: Torus(q.p(0, 0, 0), Z, q.s, q.s).to_bspline(), False),
    "cylinder": (lambda q: Cylinder(q.p(0, 0, 0), Z, q.s), True),
    "bspline cone": (lambda q: Cone(q.p(0, 0, 0), Z, PI / 6, q.s).to_bspline_patch((0.0, TWO_PI), (-2 * q.s, 8 * q.s)),
                     True),
    "plane": (lambda q: Plane(q.p(0, 0, 0), Z), True),
}

# (surface, line origin, direction, [(t, exact (u, v) or None)]) at unit size.
LINES = [
    ("sphere", (0, 0, -5), (0, 0, 1), [(4, (0.0, -H)), (6, (0.0, H))]),
    ("bspline sphere", (0, 0, -5), (0, 0, 1), [(4, (0.0, -H)), (6, (0.0, H))]),
    ("bspline sphere", (0, 0, 5), (0, 0, -1), [(4, (0.0, H)), (6, (0.0, -H))]),
    ("bspline sphere", (1, 0, -2), (-R2, 0, R2), [(S2, (0.0, -H)), (2 * S2, None)]),
    ("bspline sphere", (-5, 0, 0), (1, 0, 0), [(4, None), (6, (0.0, None))]),
    ("bspline sphere", (0.6, 0, -5), (0, 0, 1), [(4.2, (0.0, None)), (5.8, (0.0, None))]),
    ("bspline sphere", (1e-6, 1e-6, -5), (0, 0, 1), [(5 - math.sqrt(1 - 2e-12), None), (5 + math.sqrt(1 - 2e-12), None)]),
    ("torus", (2, 0, -5), (0, 0, 1), [(4, (0.0, None)), (6, (0.0, None))]),
    ("bspline torus", (2, 0, -5), (0, 0, 1), [(4, (0.0, None)), (6, (0.0, None))]),
    ("bspline torus", (-5, 0, 0), (1, 0, 0), [(2, (None, 0.0)), (4, None), (6, (0.0, None)), (8, (0.0, 0.0))]),
    ("bspline horn torus", (-5, 0, 0), (1, 0, 0), [(3, (None, 0.0)), (5, (0.0, PI)), (7, (0.0, 0.0))]),
    ("bspline cone", (0, 0, -5), (0, 0, 1), [(5 - S3, (0.0, -2.0))]),
    ("bspline cone", (1, 0, -S3 - 1), (-R2, 0, R2), [(S2, (0.0, -2.0))]),
    ("cylinder", (-5, 0, 0), (1, 0, 0), [(4, None), (6, (0.0, None))]),
    ("plane", (0, 0, -5), (0, 0, 1), [(5, None)]),
]


def check_hits(hits, surface, q, expected, conf, length_v):
    assert len(hits) == len(expected), [h[0] for h in hits]
    lo_u, hi_u = surface.u_bounds()
    lo_v, hi_v = surface.v_bounds()
    for (t, (u, v), p), (te, uv) in zip(hits, expected):
        assert t == pytest.approx(te * q.s, abs=4 * conf + 1e-12 * q.s)
        s = surface.eval_point(u, v)
        assert math.dist((p.x, p.y, p.z), (s.x, s.y, s.z)) <= conf
        assert lo_u <= u <= hi_u and lo_v <= v <= hi_v
        if uv is None:
            continue
        if uv[0] is not None:
            assert u == uv[0], (t, u, v)
        if uv[1] is not None:
            assert v == uv[1] * (q.s if length_v else 1.0), (t, u, v)


@pytest.mark.parametrize("place", PLACES, ids=[f"{s:g}{' far' if f else ''} {c:g}" for s, f, c in PLACES])
@pytest.mark.parametrize("name,origin,direction,expected", LINES,
                         ids=[f"{n} {o} {d}" for n, o, d, _ in LINES])
def test_lines_through_poles_seams_and_apexes(name, origin, direction, expected, place):
    scale, far, share = place
    q = Place(scale, far)
    maker, length_v = SURFACES[name]
    surface = maker(q)
    hits = tavrilon.intersect_curve_surface(Line3D(q.p(*origin), V(*direction)), surface, Tolerance(share * scale))
    check_hits(hits, surface, q, expected, share * scale, length_v)


# Curves lying on a surface, or keeping one distance from it within
# confusion: one result, at the curve's base parameter.
FAMILIES = [
    ("line in a plane at the origin", lambda q: Line3D(q.p(0, 0, 0), X), "plane", 0.0),
    ("line in a plane", lambda q: Line3D(q.p(1, 2, 0), X), "plane", 0.0),
    ("line in a plane at 45 degrees", lambda q: Line3D(q.p(1, 2, 0), V(R2, R2, 0)), "plane", 0.0),
    ("line above a plane within confusion", lambda q: Line3D(q.p(1, 2, 1e-9), X), "plane", 0.0),
    ("segment in a plane", lambda q: TrimmedCurve3D(Line3D(q.p(1, 2, 0), X), 2 * q.s, 5 * q.s), "plane", 2.0),
    ("circle in a plane", lambda q: Circle3D(q.p(0, 0, 0), Z, q.s), "plane", 0.0),
    ("generator of a cylinder", lambda q: Line3D(q.p(1, 0, 0), Z), "cylinder", 0.0),
    ("circle on a cylinder", lambda q: Circle3D(q.p(0, 0, 3), Z, q.s), "cylinder", 0.0),
    ("equator of a sphere", lambda q: Circle3D(q.p(0, 0, 0), Z, q.s), "sphere", 0.0),
    ("top circle of a torus", lambda q: Circle3D(q.p(0, 0, 1), Z, 2 * q.s), "torus", 0.0),
]


@pytest.mark.parametrize("place", PLACES, ids=[f"{s:g}{' far' if f else ''} {c:g}" for s, f, c in PLACES])
@pytest.mark.parametrize("name,make,surface,t", FAMILIES, ids=[f[0] for f in FAMILIES])
def test_a_curve_on_a_surface_is_reported_at_its_base(name, make, surface, t, place):
    scale, far, share = place
    q = Place(scale, far)
    curve, surf = make(q), SURFACES[surface][0](q)
    hits = tavrilon.intersect_curve_surface(curve, surf, Tolerance(share * scale))
    lines = isinstance(curve, (Line3D, TrimmedCurve3D))
    assert [h[0] for h in hits] == [t * (scale if lines else 1.0)]
    (_, (u, v), p), = hits
    s = surf.eval_point(u, v)
    assert math.dist((p.x, p.y, p.z), (s.x, s.y, s.z)) <= share * scale


def test_a_crossing_beside_the_base_stays_where_it_is():
    # Within confusion of the line's origin, but a crossing, not a family.
    hits = tavrilon.intersect_curve_surface(Line3D(P(-1e-9, 0, -1e-9 * S3), V(0.5, 0, S3 / 2)), Plane(O, Z))
    assert len(hits) == 1 and hits[0][0] == pytest.approx(2e-9, rel=1e-6)


# Odd tolerances: each call in a forked child with a time and memory limit.

WATCH = 60.0
ODD = [0.0, -1.0, -10.0, math.nan, -math.inf, math.inf, 5e-324, 1e-310]


def flat(x):
    """Every number of a result, in order: points as their coordinates."""
    if hasattr(x, "z"):
        return [x.x, x.y, x.z]
    if hasattr(x, "x"):
        return [x.x, x.y]
    if isinstance(x, (list, tuple)):
        return [y for item in x for y in flat(item)]
    return [x]


CIRCLE = Circle3D(O, Z, 1.0)
ODD_CALLS = {
    "line across a plane": (lambda tol: tavrilon.intersect_curve_surface(Line3D(O, X), Plane(O, X), tol),
                            [(0.0, (0.0, 0.0), (0.0, 0.0, 0.0))]),
    "line in a plane": (lambda tol: tavrilon.intersect_curve_surface(Line3D(O, X), Plane(O, Z), tol),
                        [(0.0, (0.0, 0.0), (0.0, 0.0, 0.0))]),
    "line through a B-spline sphere's poles": (
        lambda tol: tavrilon.intersect_curve_surface(Line3D(P(0, 0, -5), Z), Sphere(O, 1.0).to_bspline(), tol),
        [(4.0, (0.0, -H), (0.0, 0.0, -1.0)), (6.0, (0.0, H), (0.0, 0.0, 1.0))]),
    "line across a circle": (lambda tol: tavrilon.intersect_curve_curve(Line3D(P(-5, 0.5, 0), X), CIRCLE, tol), None),
    "segment and circle minima": (
        lambda tol: tavrilon.curve_curve_extrema(TrimmedCurve3D(Line3D(P(-5, 3, 0), X), 0.0, 10.0), CIRCLE, tol), None),
    "circle onto a B-spline sphere": (
        lambda tol: tavrilon.parametrize_numeric(CIRCLE, Sphere(O, 1.0).to_bspline(), 5, tol), None),
}


@pytest.mark.parametrize("confusion", ODD, ids=[repr(c) for c in ODD])
@pytest.mark.parametrize("call", sorted(ODD_CALLS))
def test_odd_confusions_end_with_the_finest_answer(call, confusion):
    fn, expected = ODD_CALLS[call]
    status, got = W.guarded(lambda: (len(r := fn(Tolerance(confusion))), flat(r)), WATCH)
    assert status == "ok", (call, confusion, status, got)
    if expected is None:
        # A confusion far below what doubles resolve here reads as the same
        # floor: the same answer to the bit.
        status, finest = W.guarded(lambda: (len(r := fn(Tolerance(1e-300))), flat(r)), WATCH)
        assert status == "ok" and finest[0] > 0
        assert got == finest, (call, confusion)
    else:
        assert got[0] == len(expected) and got[1] == pytest.approx(flat(expected), abs=1e-12), (call, confusion, got)


# The angular and parametric fields at odd values leave every answer as it is
# at the defaults.
ODD_FIELDS = [0.0, -1.0, math.nan, -math.inf, 5e-324]


@pytest.mark.parametrize("value", ODD_FIELDS, ids=[repr(v) for v in ODD_FIELDS])
@pytest.mark.parametrize("field", ["angular", "parametric"])
@pytest.mark.parametrize("call", sorted(ODD_CALLS))
def test_odd_angular_and_parametric_fields_change_nothing(call, field, value):
    fn, _ = ODD_CALLS[call]
    status, got = W.guarded(lambda: flat(fn(Tolerance(confusion=1e-7, **{field: value}))), WATCH)
    assert status == "ok", (call, field, value, status, got)
    assert got == flat(fn(Tolerance(confusion=1e-7))), (call, field, value)
