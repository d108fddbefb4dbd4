"""intersect_curve_surface for curves that share geometry with the surface:
circles on spheres, cylinders, cones and tori as B-spline forms and analytic
ones, rulings, surface edges on their surfaces, lines in planes and in
patches narrowed or collapsed to a segment, and a polyline with a leg in a
plane. Each such contact is one result, at the curve's base parameter when
the stretch on the surface reaches it, else at its lowest parameter; each is
answered within a watched time and memory, at several scales, far from the
origin and at confusions from 1e-7 to 1e-2 of the size. The same shapes moved
to cross lose no crossing. The oracle is independent of the kernel: the
analytic distance to the surface the B-spline form is exact for, sampled
densely along the curve.
"""
import math

import numpy as np
import pytest

import tavrilon
import watchdog as W
from tavrilon import Point3D as P, Tolerance, Vector3D as V
from tavrilon.curves import BSplineCurve3D, Circle3D, Line3D, TrimmedCurve3D
from tavrilon.surfaces import BSplineSurface, Cone, Cylinder, Plane, Sphere, Torus

TWO_PI = 2 * math.pi
X, Y, Z = V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)
TAN30 = math.tan(math.pi / 6)
# (scale, far from the origin, confusion as a share of the scale)
PLACES = [(1.0, False, 1e-7), (1.0, False, 1e-2), (1e-6, True, 1e-7), (1e-3, True, 1e-5), (1e8, True, 1e-7),
          (1e3, True, 1e-2)]
# Seconds a call may take in the watched child (generous: a loaded machine).
LIMIT = 60.0


class Place:
    def __init__(self, scale, far):
        self.s = scale
        self.o = np.array((5e5, -5e6, 100.0)) * scale if far else np.zeros(3)

    def p(self, x, y, z):
        return P(*(self.o + self.s * np.array((x, y, z))))


# Exact distance functions of the analytic surfaces (unit shapes about the
# placement's origin, scaled), for the oracle.
def sphere_gap(q, r=1.0):
    return lambda x: abs(np.linalg.norm(x - q.o, axis=-1) - r * q.s)


def cylinder_gap(q):
    return lambda x: abs(np.linalg.norm((x - q.o)[..., :2], axis=-1) - q.s)


def cone_gap(q):
    # Radius 1 + z·tan 30° about the z axis, measured normal to the cone.
    def gap(x):
        d = (x - q.o) / q.s
        return q.s * abs(np.linalg.norm(d[..., :2], axis=-1) - (1 + d[..., 2] * TAN30)) * math.cos(math.pi / 6)
    return gap


def torus_gap(q):
    def gap(x):
        d = x - q.o
        rho = np.linalg.norm(d[..., :2], axis=-1)
        return abs(np.hypot(rho - 2 * q.s, d[..., 2]) - q.s)
    return gap


def plane_gap(q):
    return lambda x: abs((x - q.o)[..., 2])


HEIGHTS = [[0.4 * math.sin(1.3 * i + 0.7 * j) + 0.2 * math.cos(2.1 * j) for j in range(5)] for i in range(5)]


def bicubic(q):
    poles = [[q.p(i, j, HEIGHTS[i][j]) for j in range(5)] for i in range(5)]
    return BSplineSurface(3, 3, poles, [0.0, 1.0, 2.0], [4, 1, 4], [0.0, 1.0, 2.0], [4, 1, 4], False, False)


def bicubic_edge(q, row, shift=(0, 0, 0)):
    if row:  # the v = 0 edge: the first pole of every row
        poles = [q.p(i + shift[0], 0 + shift[1], HEIGHTS[i][0] + shift[2]) for i in range(5)]
    else:  # the u = 0 edge: the first row of poles
        poles = [q.p(0 + shift[0], j + shift[1], HEIGHTS[0][j] + shift[2]) for j in range(5)]
    return BSplineCurve3D(3, poles, [0.0, 1.0, 2.0], [4, 1, 4], False)


def collapsed(q):
    a, b = q.p(-1, 0, 0), q.p(1, 0, 0)
    return BSplineSurface(1, 1, [[a, a], [b, b]], [0.0, 1.0], [2, 2], [0.0, 1.0], [2, 2], False, False)


def polyline(q, dz=0.0):
    poles = [q.p(0, 0, 1 + dz), q.p(1, 0, dz), q.p(2, 0, dz), q.p(3, 0, dz - 1)]
    return BSplineCurve3D(1, poles, [0.0, 1.0, 2.0, 3.0], [2, 1, 1, 2], False)


def bsphere(q):
    return Sphere(q.p(0, 0, 0), q.s).to_bspline()


def bcylinder(q):
    return Cylinder(q.p(0, 0, 0), Z, q.s).to_bspline_patch((0.0, TWO_PI), (-q.s, q.s))


def bcone(q):
    return Cone(q.p(0, 0, 0), Z, math.pi / 6, q.s).to_bspline_patch((0.0, TWO_PI), (-q.s, 2 * q.s))


def btorus(q):
    return Torus(q.p(0, 0, 0), Z, 2 * q.s, q.s).to_bspline()


def bplane(q, half_u=2.0, half_v=2.0):
    return Plane(q.p(0, 0, 0), Z).to_bspline_patch((-half_u * q.s, half_u * q.s), (-half_v * q.s, half_v * q.s))


# (name, curve, surface, oracle distance or None (lies exactly by
# construction), reported parameter in units of the scale for straight
# curves, else as is)
LYING = [
    ("equator on a B-spline sphere", lambda q: Circle3D(q.p(0, 0, 0), Z, q.s), bsphere, sphere_gap, 0.0),
    ("tilted great circle on a B-spline sphere", lambda q: Circle3D(q.p(0, 0, 0), V(1, 1, 1), q.s), bsphere,
     sphere_gap, 0.0),
    ("latitude circle on a B-spline sphere", lambda q: Circle3D(q.p(0, 0, 0.6), Z, 0.8 * q.s), bsphere, sphere_gap,
     0.0),
    ("equator image on a B-spline sphere", lambda q: Circle3D(q.p(0, 0, 0), Z, q.s).to_bspline(), bsphere, sphere_gap,
     0.0),
    ("circle on a B-spline cylinder", lambda q: Circle3D(q.p(0, 0, 0.3), Z, q.s), bcylinder, cylinder_gap, 0.0),
    ("ruling of a B-spline cylinder", lambda q: TrimmedCurve3D(Line3D(q.p(0, 1, 0), Z), -0.5 * q.s, 0.5 * q.s),
     bcylinder, cylinder_gap, -0.5),
    ("circle on a B-spline cone", lambda q: Circle3D(q.p(0, 0, 1), Z, (1 + TAN30) * q.s), bcone, cone_gap, 0.0),
    ("top circle of a B-spline torus", lambda q: Circle3D(q.p(0, 0, 1), Z, 2 * q.s), btorus, torus_gap, 0.0),
    ("outer equator of a B-spline torus", lambda q: Circle3D(q.p(0, 0, 0), Z, 3 * q.s), btorus, torus_gap, 0.0),
    ("u = 0 edge of a bicubic", lambda q: bicubic_edge(q, False), bicubic, None, 0.0),
    ("v = 0 edge of a bicubic", lambda q: bicubic_edge(q, True), bicubic, None, 0.0),
    ("line in a B-spline plane", lambda q: Line3D(q.p(0, 0, 0), X), bplane, plane_gap, 0.0),
    ("diagonal line in a B-spline plane", lambda q: Line3D(q.p(0.5, 0.25, 0), V(3, 4, 0)), bplane, plane_gap, 0.0),
    ("segment in a B-spline plane", lambda q: TrimmedCurve3D(Line3D(q.p(0, 0, 0), X), -q.s, 1.5 * q.s), bplane,
     plane_gap, -1.0),
    ("line in a narrow B-spline plane", lambda q: Line3D(q.p(0, 0, 0), X), lambda q: bplane(q, 1.0, 1e-4),
     plane_gap, 0.0),
    ("line along a collapsed patch", lambda q: Line3D(q.p(0, 0, 0), X), collapsed, None, 0.0),
    ("polyline with a leg in a plane", polyline, lambda q: Plane(q.p(0, 0, 0), Z), plane_gap, 1.0),
    ("polyline with a leg in a B-spline plane", polyline, lambda q: bplane(q, 4.0, 2.0), plane_gap, 1.0),
    ("circle on a cylinder", lambda q: Circle3D(q.p(0, 0, 0.3), Z, q.s), lambda q: Cylinder(q.p(0, 0, 0), Z, q.s),
     cylinder_gap, 0.0),
]


def _straight(curve):
    return isinstance(curve, (Line3D, TrimmedCurve3D)) or (isinstance(curve, BSplineCurve3D) and curve.degree() == 1)


def _call(make_curve, make_surface, place):
    scale, far, share = place
    q = Place(scale, far)
    hits = tavrilon.intersect_curve_surface(make_curve(q), make_surface(q), Tolerance(share * scale))
    return [(t, u, v, (p.x, p.y, p.z)) for t, (u, v), p in hits]


def _dense(curve, lo, hi, n=4001):
    ts = np.linspace(lo, hi, n)
    return ts, np.array([(p.x, p.y, p.z) for p in (curve.eval_point(float(t)) for t in ts)])


@pytest.mark.parametrize("place", PLACES, ids=[f"{s:g}{' far' if f else ''} {c:g}" for s, f, c in PLACES])
@pytest.mark.parametrize("name,make_curve,make_surface,gap,t", LYING, ids=[c[0] for c in LYING])
def test_a_curve_on_a_surface_is_one_result_at_its_base(name, make_curve, make_surface, gap, t, place):
    scale, far, share = place
    status, hits = W.guarded(lambda: _call(make_curve, make_surface, place), LIMIT)
    assert status == "ok", hits
    q = Place(scale, far)
    curve, surface = make_curve(q), make_surface(q)
    confusion = share * scale
    assert len(hits) == 1, hits
    (ht, u, v, p), = hits
    expected = t * scale if _straight(curve) and not isinstance(curve, BSplineCurve3D) else t
    assert ht == pytest.approx(expected, abs=1e-9 * max(1.0, abs(expected)))
    s = surface.eval_point(u, v)
    assert math.dist(p, (s.x, s.y, s.z)) <= confusion
    c = curve.eval_point(ht)
    assert math.dist(p, (c.x, c.y, c.z)) <= 1e-12 * (scale + float(np.max(np.abs(q.o))))
    if gap is not None:
        # The oracle: the stretch the hit stands for lies within confusion.
        lo, hi = (1.0, 2.0) if "polyline" in name else (-0.5 * scale, 0.5 * scale)
        if isinstance(curve, Circle3D):
            lo, hi = 0.0, TWO_PI
        ts, pts = _dense(curve, lo, hi)
        assert np.max(gap(q)(pts)) <= confusion


# The same shapes moved to cross: (name, curve, surface, oracle distance).
CROSSING = [
    ("circle across a B-spline sphere", lambda q: Circle3D(q.p(0.5, 0, 0), Z, q.s), bsphere, sphere_gap),
    ("tilted circle across a B-spline sphere", lambda q: Circle3D(q.p(0.3, 0, 0), V(1, 1, 1), q.s), bsphere,
     sphere_gap),
    ("circle across a B-spline cylinder", lambda q: Circle3D(q.p(0.5, 0, 0), Z, q.s), bcylinder, cylinder_gap),
    ("circle across a B-spline cone", lambda q: Circle3D(q.p(0.4, 0, 1), Z, (1 + TAN30) * q.s), bcone, cone_gap),
    ("circle across a B-spline torus", lambda q: Circle3D(q.p(2.5, 0, 0), Y, q.s), btorus, torus_gap),
    ("line across a B-spline plane", lambda q: Line3D(q.p(0, 0, 0), V(1, 0, 0.5)), bplane, plane_gap),
    ("line across a narrow B-spline plane", lambda q: Line3D(q.p(0, 0, 0), V(1, 0, 0.5)),
     lambda q: bplane(q, 1.0, 1e-4), plane_gap),
    ("polyline across a plane", lambda q: polyline(q, 0.5), lambda q: Plane(q.p(0, 0, 0), Z), plane_gap),
]


def _crossings(curve, gap, q, confusion):
    """Parameters where the sampled distance has a local minimum below a
    share of the confusion (every crossing of these transversal pairs)."""
    lo, hi = (0.0, TWO_PI) if isinstance(curve, Circle3D) else (-3 * q.s, 3 * q.s)
    if isinstance(curve, BSplineCurve3D):
        lo, hi = 0.0, 3.0
    ts, pts = _dense(curve, lo, hi, 20001)
    d = gap(q)(pts)
    step = ts[1] - ts[0]
    mins = [ts[i] for i in range(1, len(d) - 1) if d[i] <= d[i - 1] and d[i] <= d[i + 1] and d[i] <= 0.01 * q.s]
    return mins, step


@pytest.mark.parametrize("place", PLACES[:3], ids=[f"{s:g}{' far' if f else ''} {c:g}" for s, f, c in PLACES[:3]])
@pytest.mark.parametrize("name,make_curve,make_surface,gap", CROSSING, ids=[c[0] for c in CROSSING])
def test_the_same_shapes_moved_to_cross_lose_no_crossing(name, make_curve, make_surface, gap, place):
    scale, far, share = place
    status, hits = W.guarded(lambda: _call(make_curve, make_surface, place), LIMIT)
    assert status == "ok", hits
    q = Place(scale, far)
    curve = make_curve(q)
    mins, step = _crossings(curve, gap, q, share * scale)
    assert mins, "the oracle finds the crossings"
    assert len(hits) == len(mins), (hits, mins)
    for (t, _, _, p), m in zip(hits, mins):
        assert abs(t - m) <= 2 * step
        assert gap(q)(np.array(p)) <= share * scale
