"""A line tangent to an exact B-spline image of a cylinder, a sphere or a torus
is found at every size, with the confusion scaled alike and at the default
confusion, near the origin and far from it, with the axes permuted: one hit,
within confusion of the surface and inside the stretch where the line stays
within confusion of it, as on the analytic surface.

The oracle is the analytic surface's own distance formula sampled densely
along the line and refined by golden sections, never the kernel's search."""

import math

import pytest

import tavrilon
from tavrilon import Point3D as P
from tavrilon import Tolerance
from tavrilon import Vector3D as V
from tavrilon.curves import Line3D
from tavrilon.surfaces import Cylinder, Sphere, Torus

TWO_PI = 2.0 * math.pi


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def rotate(v, perm):
    return tuple(v[i] for i in perm)


# Each case at unit size: the surface as (kind, centre, axis, radii), the
# point of tangency and the line's direction in the tangent plane there.
def cylinder_case():
    return ("cylinder", (0.0, 0.0, 0.0), (0.0, 0.0, 1.0), (5.0,)), (3.0, 4.0, 0.0), (-4.0, 3.0, 5.0)


def sphere_case():
    c = (0.3, -0.2, 0.1)
    n = unit((1.0, 2.0, 2.0))
    touch = tuple(ci + 3.0 * ni for ci, ni in zip(c, n))
    return ("sphere", c, None, (3.0,)), touch, (2.0, 2.0, -3.0)


def torus_case():
    phi = 0.7
    touch = (5.0 * math.cos(phi), 5.0 * math.sin(phi), 0.0)
    return ("torus", (0.0, 0.0, 0.0), (0.0, 0.0, 1.0), (4.0, 1.0)), touch, (-math.sin(phi), math.cos(phi), 0.6)


CASES = {"cylinder": cylinder_case, "sphere": sphere_case, "torus": torus_case}


def placed(case, scale, offset, perm):
    (kind, centre, axis, radii), touch, direction = case
    move = lambda p: tuple(scale * c + o for c, o in zip(rotate(p, perm), offset))
    return ((kind, move(centre), rotate(axis, perm) if axis else None, tuple(scale * r for r in radii)),
            move(touch), rotate(direction, perm))


def analytic(surface):
    kind, centre, axis, radii = surface
    if kind == "cylinder":
        return Cylinder(P(*centre), V(*axis), radii[0])
    if kind == "sphere":
        return Sphere(P(*centre), radii[0])
    return Torus(P(*centre), V(*axis), radii[0], radii[1])


def bspline(surface):
    kind, _, _, radii = surface
    if kind == "cylinder":
        return analytic(surface).to_bspline_patch((0.0, TWO_PI), (-2.0 * radii[0], 2.0 * radii[0]))
    return analytic(surface).to_bspline()


def distance_to(surface, q):
    """The analytic distance from q to the surface, from differences to the
    centre (so that a far placement loses nothing to cancellation)."""
    kind, centre, axis, radii = surface
    d = [a - b for a, b in zip(q, centre)]
    if kind == "sphere":
        return abs(math.sqrt(sum(c * c for c in d)) - radii[0])
    h = sum(a * b for a, b in zip(d, axis))
    rho = math.sqrt(max(0.0, sum(c * c for c in d) - h * h))
    if kind == "cylinder":
        return abs(rho - radii[0])
    return abs(math.hypot(rho - radii[0], h) - radii[1])


def contact_stretch(surface, touch, direction, reach, confusion):
    """The parameters along touch + s·direction (unit) where the line stays
    within confusion of the surface around s = 0: dense samples over
    [-reach, reach], then each end refined by bisection."""
    d = unit(direction)
    at = lambda s: distance_to(surface, tuple(p + s * c for p, c in zip(touch, d)))
    n = 4001
    samples = [(-reach + 2.0 * reach * i / (n - 1)) for i in range(n)]
    inside = [s for s in samples if at(s) <= confusion]
    assert inside, "the oracle's tangent point is not within confusion"

    def edge(lo, hi):  # at(lo) within, at(hi) beyond
        for _ in range(100):
            mid = 0.5 * (lo + hi)
            lo, hi = (mid, hi) if at(mid) <= confusion else (lo, mid)
        return lo
    step = 2.0 * reach / (n - 1)
    return edge(min(inside), min(inside) - step), edge(max(inside), max(inside) + step)


SCALES = [-20, -8, 0, 8, 16, 24, 26]
FAR = (0.3, -0.7, 0.5)  # times 2^19 of the size
PERMS = [(0, 1, 2), (1, 2, 0), (2, 0, 1)]


def check_tangent(name, k, far, perm, confusion):
    s = 2.0 ** k
    offset = tuple(2.0 ** 19 * s * c for c in FAR) if far else (0.0, 0.0, 0.0)
    surface, touch, direction = placed(CASES[name](), s, offset, perm)
    d = unit(direction)
    start = tuple(p - 7.0 * s * c for p, c in zip(touch, d))
    line = Line3D(P(*start), V(*d))
    tol = Tolerance(confusion=confusion) if confusion is not None else None
    conf = confusion if confusion is not None else 1e-7
    lo, hi = contact_stretch(surface, touch, d, s, conf)
    for target in (bspline(surface), analytic(surface)):
        hits = tavrilon.intersect_curve_surface(line, target, tol) if tol else \
            tavrilon.intersect_curve_surface(line, target)
        assert len(hits) == 1, (type(target).__name__, hits)
        t, _, p = hits[0]
        q = (p.x, p.y, p.z)
        assert distance_to(surface, q) <= 1.01 * conf, (type(target).__name__, distance_to(surface, q))
        along = sum((a - b) * c for a, b, c in zip(q, touch, d))
        slack = 1e-3 * (hi - lo) + conf
        assert lo - slack <= along <= hi + slack, (type(target).__name__, along, lo, hi)


@pytest.mark.parametrize("perm", PERMS, ids=lambda p: "".join("xyz"[i] for i in p))
@pytest.mark.parametrize("far", [False, True], ids=["near", "far"])
@pytest.mark.parametrize("k", SCALES, ids=lambda k: f"2^{k}")
@pytest.mark.parametrize("name", list(CASES))
def test_tangent_line_with_scaled_confusion(name, k, far, perm):
    check_tangent(name, k, far, perm, 1e-7 * 2.0 ** k)


@pytest.mark.parametrize("far", [False, True], ids=["near", "far"])
@pytest.mark.parametrize("k", [0, 4, 8, 12, 16], ids=lambda k: f"2^{k}")
@pytest.mark.parametrize("name", list(CASES))
def test_tangent_line_at_default_confusion(name, k, far):
    if far and k > 8:
        pytest.skip("far out at this size the default confusion is below what doubles resolve")
    check_tangent(name, k, far, (0, 1, 2), None)
