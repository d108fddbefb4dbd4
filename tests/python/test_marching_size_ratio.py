"""Marching of B-spline surface pairs whose sizes differ by any ratio: a
tilted plane against a square up to a hundred million times smaller, the
exact rational unit sphere cut by squares down to 1e-7 across, and a patch
three billion units across meeting a small patch along the edge both share,
scaled and moved far from the origin. Each meeting set is known in closed
form (a segment, or the arc of a plane's circle on the sphere inside the
square), so every answer is checked against it: one curve, every sampled
point within 2 x confusion of both surfaces, and the length within 2 %."""
import math

import numpy as np
import pytest

import tavrilon
from tavrilon import Point3D, Tolerance, Transform, Vector3D
from tavrilon.surfaces import BSplineSurface, Sphere
from marching_oracle import Analytic, analytic, curve_samples, distance_to_curves

P = Point3D


def bilinear(p00, p01, p10, p11):
    return BSplineSurface(1, 1, [[p00, p01], [p10, p11]], [0.0, 1.0], [2, 2], [0.0, 1.0], [2, 2], False, False)


def samples(curve, count=400):
    lo, hi = curve.bounds()
    knots = curve.knots()
    ts = [lo + (hi - lo) * k / count for k in range(count + 1)]
    ts += [0.5 * (knots[i] + knots[i + 1]) for i in range(len(knots) - 1)]
    return np.array([(p.x, p.y, p.z) for p in curve.eval_points(ts)])


def length(curve, count=4000):
    lo, hi = curve.bounds()
    pts = np.array([(p.x, p.y, p.z) for p in curve.eval_points([lo + (hi - lo) * k / count
                                                                for k in range(count + 1)])])
    return float(np.sum(np.linalg.norm(np.diff(pts, axis=0), axis=1)))


@pytest.mark.parametrize("ratio, confusion", [
    (1e1, None), (4e2, None), (1e3, None), (1e4, None),
    (1e5, 1e-8), (1e6, 1e-9), (1e8, 1e-11),
])
def test_tilted_plane_across_a_tiny_square(ratio, confusion):
    # The plane z = x over [-1, 1]² against the square |x|, |y| <= e of z = 0:
    # they meet along x = 0, |y| <= e, parting by e / sqrt(2) at the
    # square's sides (hundreds of times the confusion).
    e = 1.0 / ratio
    tilted = bilinear(P(-1, -1, -1), P(-1, 1, -1), P(1, -1, 1), P(1, 1, 1))
    tiny = bilinear(P(-e, -e, 0), P(-e, e, 0), P(e, -e, 0), P(e, e, 0))
    tol = Tolerance() if confusion is None else Tolerance(confusion)
    c = tol.confusion
    curves = tavrilon.intersect_marching(tilted, tiny, tol)
    assert len(curves) == 1
    pts = samples(curves[0])
    assert float(np.max(np.abs(pts[:, 0] - pts[:, 2]))) / math.sqrt(2.0) <= 2 * c
    assert float(np.max(np.abs(pts[:, 2]))) <= 2 * c
    assert float(np.max(np.abs(pts[:, :2]))) <= e + 2 * c
    assert length(curves[0]) == pytest.approx(2 * e, rel=0.02)


def arc_in_square(center, du, dv, e):
    """Length of the circle where the plane through `center` spanned by the
    orthonormal du, dv cuts the unit sphere, inside the square |a|, |b| <= e
    of that plane around `center`: the circle's crossings with the square's
    sides split it into arcs, kept where their middles lie inside."""
    n = np.cross(du, dv)
    d = float(center @ n)
    rho = math.sqrt(1.0 - d * d)
    a0, b0, r = float((d * n - center) @ du) / e, float((d * n - center) @ dv) / e, rho / e
    cuts = [0.0, 2 * math.pi]
    for side in (-1.0, 1.0):
        if abs((side - a0) / r) <= 1:
            t = math.acos((side - a0) / r)
            cuts += [t % (2 * math.pi), -t % (2 * math.pi)]
        if abs((side - b0) / r) <= 1:
            t = math.asin((side - b0) / r)
            cuts += [t % (2 * math.pi), (math.pi - t) % (2 * math.pi)]
    cuts.sort()
    return sum((t1 - t0) * rho for t0, t1 in zip(cuts[:-1], cuts[1:])
               if abs(a0 + r * math.cos(0.5 * (t0 + t1))) <= 1 and abs(b0 + r * math.sin(0.5 * (t0 + t1))) <= 1)


@pytest.mark.parametrize("e, slope", [(e, s) for e in (1e-1, 1e-3, 1e-5, 1e-7) for s in (0.0, 1.0)]
                         + [(e, 20.0) for e in (1e-2, 1e-4, 1e-7)])
@pytest.mark.parametrize("square_first", [False, True])
def test_unit_sphere_cut_by_a_tiny_square(e, slope, square_first):
    # The square of half width e around a point of the sphere, in the plane
    # spanned by the parallel there and a direction tilted from the meridian
    # towards the normal (slope 0: across the sphere; 20: nearly tangent).
    sphere = Sphere(P(0, 0, 0), 1.0).to_bspline()
    th = 0.7
    center = np.array([math.sin(th), 0.0, math.cos(th)])
    normal, meridian, parallel = center, np.array([math.cos(th), 0.0, -math.sin(th)]), np.array([0.0, 1.0, 0.0])
    du = normal + slope * meridian
    du = du / np.linalg.norm(du)
    corner = lambda a, b: P(*(center + a * e * du + b * e * parallel))
    square = bilinear(corner(-1, -1), corner(-1, 1), corner(1, -1), corner(1, 1))
    c = 1e-4 * e
    pair = (square, sphere) if square_first else (sphere, square)
    curves = tavrilon.intersect_marching(*pair, Tolerance(c))
    assert len(curves) == 1
    pts = samples(curves[0])
    assert float(np.max(np.abs(np.linalg.norm(pts, axis=1) - 1.0))) <= 2 * c
    assert float(np.max(np.abs((pts - center) @ np.cross(du, parallel)))) <= 2 * c
    assert length(curves[0]) == pytest.approx(arc_in_square(center, du, parallel, e), rel=0.02)


def giant_and_small():
    """A rational patch three billion units across whose edge v = 0 runs
    along the x axis from its corner at the origin, rising at 45 degrees from
    it, and the square [0, 3] x [0, 1] of z = 0 (quadratic over uneven knots,
    raised in v and reversed in u): they meet along the edge both share, from
    (0, 0, 0) to (3, 0, 0)."""
    g = 1e9
    giant = BSplineSurface.new_rational(
        1, 2,
        [[P(0, 0, 0), P(0, g, g), P(0, 2 * g, g)], [P(g, 0, 0), P(g, g, 0), P(g, 2 * g, g)],
         [P(2 * g, 0, g), P(2 * g, g, 0), P(2 * g, 2 * g, 0)], [P(3 * g, 0, 0), P(3 * g, g, 0), P(3 * g, 2 * g, g)]],
        [[2.15, 0.57, 3.05], [3.02, 4.27, 1.81], [4.71, 4.29, 4.49], [0.42, 0.47, 1.22]],
        [5.52, 500005.52, 1000005.52, 1500005.52], [2, 1, 1, 2], [0.0, 2.6], [3, 3], False, False)
    small = BSplineSurface(
        2, 1, [[P(0, 0, 0), P(0, 1, 0)], [P(1, 0, 0), P(1, 1, 0)], [P(2, 0, 0), P(2, 1, 0)], [P(3, 0, 0), P(3, 1, 0)]],
        [5.55, 6.05, 7.05], [3, 1, 3], [0.0, 2e6], [2, 2], False, False).elevate_v_degree(4).reversed_u()
    return giant, small


@pytest.mark.parametrize("k, shift, confusion", [
    (1.0, None, None),
    (1e-6, None, 1e-13), (1e-3, None, 1e-10), (1e3, None, 1e-4), (1e5, None, 1e-2),
    (1.0, (5e5, 5e6, 100.0), 1e-6),
])
def test_giant_patch_meeting_a_small_one_along_their_shared_edge(k, shift, confusion):
    giant, small = giant_and_small()
    move = Transform.scaling(P(0, 0, 0), k)
    if shift is not None:
        move = move.then(Transform.translation(Vector3D(*shift)))
    tol = Tolerance() if confusion is None else Tolerance(confusion)
    c = tol.confusion
    curves = tavrilon.intersect_marching(giant.transformed(move), small.transformed(move), tol)
    assert len(curves) == 1
    pts = samples(curves[0])
    if shift is not None:
        pts = pts - np.array(shift)
    # Within 2 x confusion of the shared edge, which lies on both surfaces.
    assert float(np.max(np.hypot(pts[:, 1], pts[:, 2]))) <= 2 * c
    assert float(np.min(pts[:, 0])) >= -2 * c
    assert float(np.max(pts[:, 0])) <= 3 * k + 2 * c
    assert length(curves[0]) == pytest.approx(3 * k, rel=0.02)


# ---- tori whose radii differ greatly ---------------------------------------------------

AXES = {"x": (1.0, 0.0, 0.0), "y": (0.0, 1.0, 0.0), "z": (0.0, 0.0, 1.0)}


def frame_of(axis):
    """Two unit vectors across the axis and the axis itself."""
    a = np.array(AXES[axis])
    e1 = np.roll(a, 1)
    return e1, np.cross(a, e1), a


def torus_points(centre, axis, major, rho, height, count):
    """Points of the circle about the axis at distance rho from it and
    `height` along it, or where rho and height are arrays over the angles."""
    e1, e2, a = frame_of(axis)
    u = np.linspace(0.0, 2 * math.pi, count, endpoint=False)
    rho, height = np.broadcast_to(rho, u.shape), np.broadcast_to(height, u.shape)
    return (np.asarray(centre)[None, :] + rho[:, None] * (np.cos(u)[:, None] * e1 + np.sin(u)[:, None] * e2)
            + height[:, None] * a[None, :])


class TorusDistance:
    """The distance to a torus whose tube may pass through its axis (a
    spindle): to the nearer of the tube's circles in the plane through the
    axis, on either side of it (the closed form of the oracle takes the
    circle on the point's own side only)."""

    def __init__(self, torus):
        self.sides = (torus, Analytic("torus", None, torus.centre, torus.axis, -torus.sizes[0], torus.sizes[1]))

    def distance(self, points):
        return np.minimum(*(s.distance(points) for s in self.sides))


def check_curves(curves, shapes, exact, c, lengths):
    """Every curve lies within 2 x confusion of both surfaces (their closed
    form distance), every exact point lies within 2 x confusion of a curve,
    and the lengths match the exact curves' within 1 %."""
    assert len(curves) == len(lengths)
    for curve in curves:
        pts = curve_samples(curve, 2000)
        for s in shapes:
            assert float(np.max(s.distance(pts))) <= 2 * c
    assert float(np.max(distance_to_curves(exact, curves, polish_above=c))) <= 2 * c
    assert sorted(length(k) for k in curves) == pytest.approx(sorted(lengths), rel=0.01)


@pytest.mark.parametrize("major, minor, offset", [
    (2.0, 1.0, 0.5), (1000.0, 1.0, 0.5), (3000.0, 1.0, 0.5), (1e4, 1.0, 0.5), (1e6, 1.0, 0.25),
    (1.0, 1000.0, 5.0), (1.0, 1e4, 5.0), (1.0, 1e6, 300.0),
])
@pytest.mark.parametrize("axis, k, shift", [("x", 1.0, (0.0, 0.0, 0.0)), ("z", 2.0 ** -12, (3.0, -1.0, 0.5)),
                                            ("y", 2.0 ** 12, (-7.0, 2.0, 1.0))])
def test_torus_across_a_plane_square_to_its_axis(major, minor, offset, axis, k, shift):
    # The plane `offset` along the axis cuts the tube (a thin ring's, or a
    # spindle's outer and inner sheet) in two circles about the axis, of
    # radii |major ± sqrt(minor² − offset²)|. Scaled by k and moved by
    # `shift` times the torus's outer radius; the confusion is 1e-7 of the
    # smaller radius, or what doubles resolve at the coordinates, if more.
    centre = np.array(shift) * k * (major + minor)
    a = np.array(AXES[axis])
    torus = analytic("torus", centre, a, k * major, k * minor)
    plane = analytic("plane", centre + k * offset * a, a)
    c = max(1e-7 * k * min(major, minor), 1e-13 * (float(np.max(np.abs(centre))) + k * (major + minor)))
    curves = tavrilon.intersect_marching(torus.surface, plane.surface, Tolerance(c))
    s = k * math.sqrt(minor * minor - offset * offset)
    radii = [abs(k * major + s), abs(k * major - s)]
    exact = np.concatenate([torus_points(centre, axis, k * major, rho, k * offset, 150) for rho in radii])
    check_curves(curves, (TorusDistance(torus), plane), exact, c, [2 * math.pi * rho for rho in radii])


@pytest.mark.parametrize("major, tilt", [(1000.0, 5e-4), (1e4, 5e-5), (2.0, 0.2)])
def test_thin_ring_across_a_slightly_tilted_plane(major, tilt):
    # The plane through the centre whose normal leans `tilt` from the axis
    # z: at each angle u about the axis it rises across the tube, which it
    # cuts all round in two wavy loops, where (rho − R)² + z² = 1 and
    # z = −a·rho with a = tilt·cos u.
    torus = analytic("torus", (0.0, 0.0, 0.0), (0.0, 0.0, 1.0), major, 1.0)
    n = np.array([tilt, 0.0, 1.0]) / math.hypot(tilt, 1.0)
    plane = analytic("plane", (0.0, 0.0, 0.0), n)
    c = 1e-7
    curves = tavrilon.intersect_marching(torus.surface, plane.surface, Tolerance(c))
    u = np.linspace(0.0, 2 * math.pi, 300, endpoint=False)
    slope = tilt * np.cos(u)
    root = np.sqrt(1.0 - slope * slope * (major * major - 1.0))
    exact, lengths = [], []
    for sign in (1.0, -1.0):
        rho = (major + sign * root) / (1.0 + slope * slope)
        pts = np.column_stack([rho * np.cos(u), rho * np.sin(u), -slope * rho])
        exact.append(pts)
        lengths.append(float(np.sum(np.linalg.norm(np.diff(np.vstack([pts, pts[:1]]), axis=0), axis=1))))
    check_curves(curves, (torus, plane), np.concatenate(exact), c, lengths)


def cone_crossings(cone, torus, count=100):
    """Points where the generators of a cone about an axis parallel to the
    torus's cross its sheets: on each nappe, for each of `count` angles
    about the cone's axis, the root of the distance to each side's tube
    circle, by bisection along the generator (where that crosses the
    sheet once, as on a spindle far larger than the cone's offset)."""
    angle, ref = cone.sizes
    e1, e2, a = frame_of("x")
    phi = np.linspace(0.0, 2 * math.pi, count, endpoint=False)
    across = np.cos(phi)[:, None] * e1 + np.sin(phi)[:, None] * e2
    apex = -ref / math.tan(angle)
    far = 4.0 * (torus.sizes[0] + torus.sizes[1])
    at = lambda z: cone.centre + z[:, None] * a + ((ref + z * math.tan(angle))[:, None] * across)
    found = []
    for side in TorusDistance(torus).sides:
        for end in (far, -far):
            lo, hi = np.full(count, apex), np.full(count, end)
            for _ in range(200):
                mid = 0.5 * (lo + hi)
                inside = side.level(at(mid)) < 0.0
                lo, hi = np.where(inside, mid, lo), np.where(inside, hi, mid)
            found.append(at(0.5 * (lo + hi)))
    return np.concatenate(found)


@pytest.mark.parametrize("minor", [1e3, 1e5, 1e8])
def test_spindle_across_a_cone_about_a_parallel_axis(minor):
    # A spindle about the x axis and a cone about a parallel axis beside
    # it, each nappe crossing both sheets of the spindle: four loops.
    torus = analytic("torus", (0.0, 0.0, 0.0), (1.0, 0.0, 0.0), 1.0, minor)
    cone = analytic("cone", (1.0, -1.0, 2.0), (1.0, 0.0, 0.0), 1.0, 4.0)
    c = max(1e-7, 1e-13 * minor)
    curves = tavrilon.intersect_marching(torus.surface, cone.surface, Tolerance(c))
    assert len(curves) == 4
    for curve in curves:
        pts = curve_samples(curve, 2000)
        assert float(np.max(TorusDistance(torus).distance(pts))) <= 2 * c
        assert float(np.max(cone.distance(pts))) <= 2 * c
    exact = cone_crossings(cone, torus)
    assert float(np.max(TorusDistance(torus).distance(exact))) <= 1e-15 * minor + 1e-12
    assert float(np.max(distance_to_curves(exact, curves, polish_above=c))) <= 2 * c
