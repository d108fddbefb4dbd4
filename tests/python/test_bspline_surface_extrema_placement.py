"""Extrema of exact B-spline images of a sphere, a torus and a cylinder give
one result per minimum wherever the shapes are placed and at any size: far
from the origin the distance is flat within rounding around a minimum, and
the points a search stops at in that flat bottom are one minimum, not several.

The oracle is the analytic surface sampled densely over its parameters, its
distance measured from differences to the centre: the grid's local minima,
grouped where they lie within a few grid steps of each other."""

import math

import pytest

from tavrilon import Point3D as P
from tavrilon import Tolerance
from tavrilon import Vector3D as V
from tavrilon.surfaces import Cylinder, Sphere, Torus

TWO_PI = 2.0 * math.pi
ROWS, COLS = 160, 80


def sphere_point(r, u, v):
    return (r * math.cos(v) * math.cos(u), r * math.cos(v) * math.sin(u), r * math.sin(v))


def torus_point(big, r, u, v):
    rho = big + r * math.cos(v)
    return (rho * math.cos(u), rho * math.sin(u), r * math.sin(v))


# name: (kernel surface at centre c and size s, point of the unit shape at
# (u, v) on the oracle's grid, v range, query points of the unit shape)
SHAPES = {
    "sphere": (lambda c, s: Sphere(c, s).to_bspline(), lambda u, v: sphere_point(1.0, u, v),
               (-math.pi / 2, math.pi / 2), [(0.0, 0.0, 2.0), (0.0, 0.0, -1.5), (0.7, -0.4, 1.3), (0.2, 0.1, 0.3)]),
    "torus": (lambda c, s: Torus(c, V(0, 0, 1), 3.0 * s, s).to_bspline(), lambda u, v: torus_point(3.0, 1.0, u, v),
              (-math.pi, math.pi), [(5.0, 0.0, 0.0), (2.2, -3.1, 1.7), (0.0, 4.0, 2.0)]),
    "cylinder": (lambda c, s: Cylinder(c, V(0, 0, 1), s).to_bspline_patch((0.0, TWO_PI), (-2.0 * s, 2.0 * s)),
                 lambda u, v: (math.cos(u), math.sin(u), v), (-2.0, 2.0), [(2.0, 0.0, 0.0), (-1.2, 1.9, 0.7)]),
}


def oracle_minima(surface_point, v_range, q, v_periodic):
    """Points of the unit shape where the grid's distance to q is a local
    minimum, one per group of neighbouring grid minima."""
    v0, v1 = v_range
    cols = COLS if v_periodic else COLS - 1
    grid = [[surface_point(TWO_PI * i / ROWS, v0 + (v1 - v0) * j / cols) for j in range(COLS)] for i in range(ROWS)]
    dist = [[math.dist(p, q) for p in row] for row in grid]
    # A column whose points all coincide (a pole) neighbours the whole next one.
    pole = [max(math.dist(grid[0][j], grid[i][j]) for i in range(ROWS)) < 1e-12 for j in range(COLS)]
    minima = []
    for i in range(ROWS):
        for j in range(COLS):
            d = dist[i][j]
            around = [dist[(i + di) % ROWS][(j + dj) % COLS] for di in (-1, 0, 1) for dj in (-1, 0, 1)
                      if (di or dj) and (v_periodic or 0 <= j + dj < COLS)]
            around += [dist[m][j + dj] for dj in (-1, 1) if 0 <= j + dj < COLS and pole[j] for m in range(ROWS)]
            if all(d <= a for a in around):
                minima.append((grid[i][j], d))
    # Three grid steps: neighbouring grid minima around one true minimum.
    step = 3.0 * max(max(math.dist(grid[i][j], grid[(i + 1) % ROWS][j]) for i in range(ROWS) for j in range(COLS)),
                     max(math.dist(grid[i][j], grid[i][j + 1]) for i in range(ROWS) for j in range(COLS - 1)))
    groups = []
    for p, d in minima:
        if not any(math.dist(p, g) <= step for g, _ in groups):
            groups.append((p, d))
    return groups, step


PLACES = [(0.0, 0.0, 0.0), (1e6, -3e6, 7e5), (-2.5e7, 4e6, 9e6)]


def cases():
    for name in SHAPES:
        for k in (-20, 0, 16, 26):
            for place, where in zip(PLACES, ("origin", "far", "farther")):
                yield pytest.param(name, k, place, id=f"{name}-2^{k}-{where}")


@pytest.mark.parametrize("name,k,place", list(cases()))
def test_one_result_per_minimum(name, k, place):
    make, surface_point, v_range, queries = SHAPES[name]
    s = 2.0 ** k
    # Placements scale with the shape, so that each keeps its share of the
    # coordinates' resolution.
    c = tuple(s * x for x in place)
    surface = make(P(*c), s)
    for q in queries:
        groups, step = oracle_minima(surface_point, v_range, q, name == "torus")
        found = surface.extrema(P(*(ci + s * qi for ci, qi in zip(c, q))), Tolerance(confusion=1e-7 * s))
        assert len(found) == len(groups), (q, found, groups)
        for u, v, d in found:
            p = surface.eval_point(u, v)
            unit = tuple((a - b) / s for a, b in zip((p.x, p.y, p.z), c))
            near = min(groups, key=lambda g: math.dist(g[0], unit))
            assert math.dist(near[0], unit) <= step, (q, unit, near)
            assert d / s == pytest.approx(math.dist(unit, q), abs=1e-6)


def analytic_distance(name, q):
    """The unit shape's distance from q (sphere and cylinder of radius 1,
    torus of radii 3 and 1, all about the z axis)."""
    rho = math.hypot(q[0], q[1])
    if name == "sphere":
        return abs(math.sqrt(rho * rho + q[2] * q[2]) - 1.0)
    if name == "cylinder":
        return abs(rho - 1.0)
    return abs(math.hypot(rho - 3.0, q[2]) - 1.0)


@pytest.mark.parametrize("place", PLACES, ids=["origin", "far", "farther"])
@pytest.mark.parametrize("k", [-20, 0, 18, 20, 26], ids=lambda k: f"2^{k}")
@pytest.mark.parametrize("name", list(SHAPES))
def test_projection_at_any_size(name, k, place):
    # The closest point at the analytic distance: a search whose steps weigh
    # an angle and a length alike at one size must not stall at another.
    make, _, _, queries = SHAPES[name]
    s = 2.0 ** k
    c = tuple(s * x for x in place)
    surface = make(P(*c), s)
    for q in queries + [(0.9 * math.cos(2.9), 0.9 * math.sin(2.9), 1.06), (1.2, -0.3, -1.7)]:
        u, v, d = surface.project_point(P(*(ci + s * qi for ci, qi in zip(c, q))), Tolerance(confusion=1e-7 * s))
        p = surface.eval_point(u, v)
        unit = tuple((a - b) / s for a, b in zip((p.x, p.y, p.z), c))
        want = analytic_distance(name, q)
        if name == "cylinder" and abs(q[2]) > 2.0:
            continue
        assert math.dist(unit, q) == pytest.approx(want, abs=1e-6), (q, unit)
        assert d / s == pytest.approx(want, abs=1e-6)
