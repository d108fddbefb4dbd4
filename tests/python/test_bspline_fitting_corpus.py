"""A seeded corpus of curve and surface fits of every shape the fits meet
(random clouds, smooth turns, tiny and huge scales, uneven steps, repeating
integer patterns), checked case by case: every fit succeeds, its poles are the
least-squares solution on its own knots (against a dense SVD solve of the
tests' own observation matrix), an interpolation passes through every point,
a fit within a bound keeps every point within it, and the pole counts the
fewest-poles searches choose are the stored ones."""
import math
import random

import numpy as np
import pytest

from tavrilon import Point3D
from tavrilon.curves import BSplineCurve3D
from tavrilon.surfaces import BSplineSurface

from bspline_dense_oracle import (
    as_array, assert_least_squares, flat_knots_of, grid_parameters, library_parameters, separable_least_squares)

SEEDS = range(150)


def point_runs(rng):
    """Point lists of every shape the corpus draws from."""
    m = rng.choice([2, 3, 5, 8, 13, 30, 60, 100])
    kind = rng.randrange(5)
    if kind == 0:
        return [Point3D(rng.uniform(-10, 10), rng.uniform(-10, 10), rng.uniform(-10, 10)) for _ in range(m)]
    if kind == 1:
        return [Point3D(math.cos(0.1 * i), math.sin(0.1 * i), 0.05 * i) for i in range(m)]
    if kind == 2:
        s = 10 ** rng.uniform(-3, 3)
        return [Point3D(s * i + rng.gauss(0, 0.01 * s), s * math.sin(i * 0.3), 0.0) for i in range(m)]
    if kind == 3:
        x, out = 0.0, []
        for i in range(m):
            x += rng.choice([0.001, 1.0, 5.0])
            out.append(Point3D(x, math.sin(x), math.cos(2 * x)))
        return out
    return [Point3D(i, (i * 7) % 5, (i * 3) % 4) for i in range(m)]


def curve_cases(seed):
    """(name, points, degree, pole count or None, bound or None, mode) of the
    curve fits of a seed."""
    rng = random.Random(seed)
    pts = point_runs(rng)
    m = len(pts)
    mode = rng.choice(["chordal", "centripetal"])
    for p in (1, 2, 3, 5):
        if p > m - 1:
            continue
        yield f"interpolate p={p}", pts, p, None, None, mode
        for n in sorted({p + 1, max(p + 1, m // 4), max(p + 1, m // 3)}):
            yield f"approximate p={p} n={n}", pts, p, n, None, mode
        for bound in (0.0, 1e-3, 0.1, 10.0):
            yield f"approximate_within p={p} bound={bound}", pts, p, None, bound, mode


def surface_cases(seed):
    """(name, grid, degrees, pole counts or None, bound or None, mode) of the
    surface fits of a seed."""
    rng = random.Random(1000 + seed)
    rows, cols = rng.choice([2, 3, 5, 8, 20]), rng.choice([2, 3, 5, 8, 20])
    scale = 10 ** rng.uniform(-2, 2)
    grid = [[Point3D(scale * (i + rng.uniform(-0.2, 0.2)), scale * (j + rng.uniform(-0.2, 0.2)),
                     scale * math.sin(i * 0.7 + j * 0.4)) for j in range(cols)] for i in range(rows)]
    mode = rng.choice(["chordal", "centripetal"])
    for pu, pv in ((1, 1), (2, 3), (3, 3)):
        if pu > rows - 1 or pv > cols - 1:
            continue
        nu, nv = max(pu + 1, rows // 2), max(pv + 1, cols // 2)
        yield f"surface approximate p={pu},{pv} n={nu},{nv}", grid, (pu, pv), (nu, nv), None, mode
        for bound in (0.0, 1e-3 * scale, 0.1 * scale):
            yield f"surface approximate_within p={pu},{pv} bound={bound!r}", grid, (pu, pv), None, bound, mode


def fit_curve(pts, p, n, bound, mode):
    if bound is not None:
        return BSplineCurve3D.approximate_within(pts, p, bound, mode)
    if n is not None:
        return BSplineCurve3D.approximate(pts, p, n, mode)
    return BSplineCurve3D.interpolate(pts, p, mode)


def fit_surface(grid, degrees, counts, bound, mode):
    if bound is not None:
        return BSplineSurface.approximate_within(grid, *degrees, bound, mode)
    return BSplineSurface.approximate(grid, *degrees, *counts, mode)


def deviation(points, at):
    """The largest distance between the points and the fit at their parameters."""
    return max(q.distance(at(i)) for i, q in enumerate(points))


def check_curve(pts, p, n, bound, mode):
    curve = fit_curve(pts, p, n, bound, mode)
    assert curve.degree() == p and not curve.is_rational() and not curve.is_periodic()
    assert curve.bounds() == (0.0, 1.0)
    assert_least_squares(curve, pts, mode)
    t = library_parameters(pts, mode)
    size = max(max(abs(q.x), abs(q.y), abs(q.z)) for q in pts)
    miss = deviation(pts, lambda i: curve.eval_point(t[i]))
    if n is not None:
        assert len(curve.poles()) == n
    elif bound is None or len(curve.poles()) == len(pts):
        # As many poles as points: the fit interpolates.
        assert len(curve.poles()) == len(pts)
        assert miss <= 1e-9 * size, miss
    else:
        assert miss <= bound, miss
    return len(curve.poles())


def check_surface(grid, degrees, counts, bound, mode):
    s = fit_surface(grid, degrees, counts, bound, mode)
    assert (s.u_degree(), s.v_degree()) == degrees and not s.is_rational()
    assert s.u_bounds() == (0.0, 1.0) and s.v_bounds() == (0.0, 1.0)
    shape = (s.u_pole_count(), s.v_pole_count())
    expected = separable_least_squares(grid, flat_knots_of(s.u_knots(), s.u_multiplicities()), degrees[0],
                                       flat_knots_of(s.v_knots(), s.v_multiplicities()), degrees[1], mode)
    got = np.array([as_array(row) for row in s.poles()])
    size = max(max(abs(q.x), abs(q.y), abs(q.z)) for row in grid for q in row)
    assert got.shape == expected.shape and np.abs(got - expected).max() <= 1e-6 * size
    us, vs = grid_parameters(grid, mode)
    flat = [q for row in grid for q in row]
    at = s.eval_points([(u, v) for u in us for v in vs])
    miss = deviation(flat, lambda i: at[i])
    if counts is not None:
        assert shape == counts
    elif bound == 0.0 or shape == (len(grid), len(grid[0])):
        assert shape == (len(grid), len(grid[0]))
        assert miss <= 1e-9 * size, miss
    else:
        assert miss <= bound, miss
    return shape


def checks(seed):
    """(what the case is, its check, whether a fewest-poles search chose its
    pole count) for every fit of a seed; a check returns the pole count as
    CHOSEN_POLE_COUNTS writes it."""
    for name, pts, p, n, bound, mode in curve_cases(seed):
        yield (f"{name}, {mode}, {len(pts)} points", lambda pts=pts, p=p, n=n, bound=bound, mode=mode:
               str(check_curve(pts, p, n, bound, mode)), bound is not None)
    for name, grid, degrees, counts, bound, mode in surface_cases(seed):
        yield (f"{name}, {mode}, {len(grid)}x{len(grid[0])} points",
               lambda grid=grid, degrees=degrees, counts=counts, bound=bound, mode=mode:
               "{}x{}".format(*check_surface(grid, degrees, counts, bound, mode)), bound is not None)


def pole_counts_of(seed):
    """The line of CHOSEN_POLE_COUNTS for a seed, as the fits choose them."""
    return " ".join(check() for _, check, chosen in checks(seed) if chosen)


@pytest.mark.parametrize("seed", SEEDS)
def test_every_fit_of_the_corpus(seed):
    stored = iter(CHOSEN_POLE_COUNTS[seed].split())
    for case, check, chosen in checks(seed):
        try:
            count = check()
        except AssertionError as e:
            raise AssertionError(f"seed {seed}, {case}: {e}") from e
        if chosen:
            want = next(stored, None)
            assert count == want, f"seed {seed}, {case}: {count} poles where {want} are stored"
    assert next(stored, None) is None, f"seed {seed}: fewer fits than stored pole counts"


# The pole counts chosen by approximate_within, seed by seed: the curve fits
# (degrees 1, 2, 3, 5, bounds 0, 1e-3, 0.1, 10), then the surface fits.
CHOSEN_POLE_COUNTS = {
    0: "60 59 48 2 60 59 46 3 60 56 44 4 60 53 49 6 8x2 8x2 7x2",
    1: "5 5 5 2 5 5 5 3 5 5 5 4 2x3 2x3 2x3",
    2: "2 2 2 2 20x20 20x20 19x20 20x20 20x20 20x20 20x20 20x20 20x20",
    3: "8 8 8 2 8 8 8 3 8 8 8 4 8 8 8 6 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20",
    4: "8 3 2 2 8 3 3 3 8 4 4 4 8 6 6 6 8x2 8x2 7x2",
    5: "13 13 10 3 13 13 10 3 13 13 10 4 13 13 10 6 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8",
    6: "3 2 2 2 3 3 3 3 5x2 5x2 5x2",
    7: "30 19 5 2 30 10 4 3 30 7 4 4 30 6 6 6 2x20 2x20 2x19",
    8: "8 8 8 5 8 8 8 4 8 8 8 4 8 8 8 6 20x8 20x8 20x8 20x8 20x8 20x8 20x8 20x8 20x8",
    9: "100 100 100 2 100 100 100 3 100 100 100 4 100 100 100 6 3x2 3x2 3x2",
    10: "2 2 2 2 20x3 20x3 18x3",
    11: "100 100 100 2 100 100 100 3 100 100 100 4 100 100 100 6 5x5 5x5 5x5 5x5 5x5 5x5 5x5 5x5 5x5",
    12: "100 99 75 2 100 100 40 3 100 100 37 4 100 100 33 6 5x3 5x3 5x3",
    13: "13 12 10 2 13 12 7 3 13 12 5 4 13 12 6 6 8x5 8x5 7x5 8x5 8x5 7x5 8x5 8x5 7x5",
    14: "3 3 3 2 3 3 3 3 20x2 20x2 18x2",
    15: "8 8 8 2 8 8 8 4 8 8 8 4 8 8 8 6 2x5 2x5 2x5",
    16: "30 26 19 2 30 25 21 3 30 24 20 4 30 30 20 6 5x8 5x8 5x8 5x8 5x8 5x8 5x8 5x8 5x8",
    17: "60 60 60 34 60 60 60 22 60 60 60 20 60 60 60 17 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8",
    18: "5 5 5 2 5 5 5 3 5 5 5 4 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8",
    19: "2 2 2 2 2x5 2x5 2x5",
    20: "5 5 4 2 5 5 3 3 5 5 4 4 2x2 2x2 2x2",
    21: "5 5 5 2 5 5 5 3 5 5 5 4 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20",
    22: "5 4 2 2 5 3 3 3 5 4 4 4 3x8 3x8 3x8 3x8 3x8 3x8",
    23: "13 13 13 7 13 13 13 6 13 13 13 7 13 13 13 6 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8",
    24: "60 60 60 2 60 60 60 3 60 60 60 4 60 60 60 6 2x8 2x8 2x8",
    25: "60 60 60 27 60 60 60 26 60 60 60 26 60 60 60 27 3x2 3x2 3x2",
    26: "8 5 2 2 8 4 3 3 8 4 4 4 8 6 6 6 2x8 2x8 2x7",
    27: "100 100 100 57 100 100 100 33 100 100 100 34 100 100 100 27 2x2 2x2 2x2",
    28: "3 3 2 2 3 3 3 3 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20",
    29: "3 3 2 2 3 3 3 3 20x5 20x5 19x5 20x5 20x5 19x5 20x5 20x5 20x5",
    30: "13 13 13 2 13 13 13 3 13 13 13 4 13 13 13 6 2x8 2x8 2x7",
    31: "2 2 2 2 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20",
    32: "3 3 2 2 3 3 3 3 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20",
    33: "5 4 2 2 5 3 3 3 5 4 4 4 3x5 3x5 3x5 3x5 3x5 3x5",
    34: "30 30 30 2 30 30 30 3 30 30 30 4 30 30 30 6 2x2 2x2 2x2",
    35: "30 19 5 2 30 10 4 3 30 7 4 4 30 6 6 6 8x3 8x3 8x3",
    36: "30 30 30 17 30 30 30 18 30 30 30 16 30 30 30 18 8x2 8x2 7x2",
    37: "3 3 3 2 3 3 3 3 2x8 2x8 2x8",
    38: "60 60 51 2 60 60 51 3 60 60 46 4 60 60 50 6 2x2 2x2 2x2",
    39: "8 7 2 2 8 5 3 3 8 6 4 4 8 6 6 6 3x3 3x3 3x3",
    40: "100 100 100 2 100 100 100 3 100 100 100 4 100 100 100 6 5x3 5x3 5x3",
    41: "60 26 2 2 60 18 3 3 60 17 4 4 60 15 6 6 8x3 8x3 8x3",
    42: "3 3 3 3 3 3 3 3 3x3 3x3 3x3",
    43: "2 2 2 2 20x5 20x5 17x5 20x5 20x5 20x5 20x5 20x5 20x5",
    44: "60 60 60 2 60 60 60 3 60 60 60 4 60 60 60 6 3x5 3x5 3x5 3x5 3x5 3x5",
    45: "13 10 8 2 13 9 7 3 13 9 7 4 13 8 6 6 2x8 2x8 2x8",
    46: "3 3 3 2 3 3 3 3 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20",
    47: "30 30 30 17 30 30 30 17 30 30 30 17 30 30 30 17 2x5 2x5 2x5",
    48: "30 19 5 2 30 10 4 3 30 7 4 4 30 6 6 6 5x5 5x5 5x5 5x5 5x5 5x5 5x5 5x5 5x5",
    49: "3 3 2 2 3 3 3 3 20x8 20x8 20x8 20x8 20x8 20x8 20x8 20x8 20x8",
    50: "100 86 16 2 100 60 14 3 100 66 14 4 100 68 15 6 5x20 5x20 5x20 5x20 5x20 5x19 5x20 5x20 5x19",
    51: "8 8 8 2 8 8 8 3 8 8 8 4 8 8 8 6 2x2 2x2 2x2",
    52: "13 13 13 7 13 13 13 6 13 13 13 7 13 13 13 7 3x2 3x2 3x2",
    53: "8 8 8 2 8 8 8 3 8 8 8 4 8 8 8 6 5x5 5x5 5x5 5x5 5x5 5x5 5x5 5x5 5x5",
    54: "5 5 5 2 5 5 5 3 5 5 5 4 2x20 2x20 2x20",
    55: "3 3 2 2 3 3 3 3 2x2 2x2 2x2",
    56: "2 2 2 2 2x3 2x3 2x3",
    57: "2 2 2 2 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20",
    58: "8 5 2 2 8 4 3 3 8 4 4 4 8 6 6 6 5x20 5x20 5x20 5x20 5x20 5x20 5x20 5x20 5x20",
    59: "8 8 8 5 8 8 8 5 8 8 8 6 8 8 8 6 2x2 2x2 2x2",
    60: "13 13 5 2 13 11 5 3 13 13 5 4 13 13 6 6 3x3 3x3 3x3",
    61: "100 96 14 2 100 34 10 3 100 19 11 4 100 13 9 6 20x5 20x5 19x5 20x5 20x5 19x5 20x5 20x5 20x5",
    62: "5 5 5 4 5 5 5 4 5 5 5 4 2x3 2x3 2x3",
    63: "100 100 69 2 100 98 73 3 100 100 85 4 100 99 71 6 3x3 3x3 3x3",
    64: "100 100 100 53 100 100 100 51 100 100 100 77 100 100 100 54 3x20 3x20 3x20 3x20 3x20 3x20",
    65: "60 33 2 2 60 20 3 3 60 19 4 4 60 19 6 6 2x5 2x5 2x5",
    66: "3 3 2 2 3 3 3 3 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20",
    67: "3 3 3 2 3 3 3 3 2x5 2x5 2x5",
    68: "100 100 100 2 100 100 100 3 100 100 100 4 100 100 100 6 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8",
    69: "2 2 2 2 5x3 5x3 4x3",
    70: "3 3 3 2 3 3 3 3 5x2 5x2 5x2",
    71: "30 30 30 2 30 30 30 3 30 30 30 4 30 30 30 6 2x8 2x8 2x8",
    72: "3 3 3 2 3 3 3 3 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8",
    73: "13 13 13 6 13 13 13 6 13 13 13 6 13 13 13 6 5x2 5x2 5x2",
    74: "3 2 2 2 3 3 3 3 8x5 8x5 7x5 8x5 8x5 8x5 8x5 8x5 8x5",
    75: "100 100 100 2 100 100 100 3 100 100 100 4 100 100 100 6 8x2 8x2 7x2",
    76: "30 25 23 2 30 29 21 3 30 28 22 4 30 26 21 6 5x3 5x3 5x3",
    77: "13 5 2 2 13 4 3 3 13 4 4 4 13 6 6 6 2x3 2x3 2x2",
    78: "8 8 8 5 8 8 8 5 8 8 8 5 8 8 8 6 2x3 2x3 2x3",
    79: "5 5 3 2 5 4 3 3 5 4 4 4 20x8 20x8 20x8 20x8 20x8 20x8 20x8 20x8 20x8",
    80: "13 12 11 2 13 13 12 3 13 12 11 4 13 12 11 6 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20",
    81: "100 99 39 2 100 98 29 3 100 98 21 4 100 95 22 6 8x5 8x5 8x5 8x5 8x5 8x5 8x5 8x5 8x5",
    82: "5 5 3 2 5 4 3 3 5 4 4 4 3x20 3x20 3x19 3x20 3x20 3x20",
    83: "100 100 75 2 100 100 78 3 100 100 90 4 100 100 71 6 3x5 3x5 3x5 3x5 3x5 3x5",
    84: "13 13 13 7 13 13 13 8 13 13 13 8 13 13 13 8 2x8 2x8 2x8",
    85: "8 8 8 2 8 8 8 3 8 8 8 4 8 8 8 6 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20",
    86: "2 2 2 2 20x8 20x8 20x8 20x8 20x8 20x8 20x8 20x8 20x8",
    87: "5 4 2 2 5 3 3 3 5 4 4 4 3x2 3x2 3x2",
    88: "60 39 9 2 60 18 6 3 60 11 7 4 60 9 6 6 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20",
    89: "3 3 3 2 3 3 3 3 5x8 5x8 5x8 5x8 5x8 5x8 5x8 5x8 5x8",
    90: "8 8 8 6 8 8 8 6 8 8 8 7 8 8 8 6 8x3 8x3 6x3",
    91: "3 3 3 2 3 3 3 3 5x2 5x2 5x2",
    92: "60 60 60 2 60 60 60 3 60 60 60 4 60 60 60 6 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20",
    93: "100 100 100 2 100 100 100 3 100 100 100 4 100 100 100 6 5x20 5x20 5x20 5x20 5x20 5x20 5x20 5x20 5x20",
    94: "5 5 5 2 5 5 5 3 5 5 5 4 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20",
    95: "5 5 2 2 5 5 3 3 5 5 4 4 3x3 3x3 3x3",
    96: "30 30 30 13 30 30 30 9 30 30 27 11 30 30 29 7 8x2 8x2 6x2",
    97: "8 8 5 2 8 8 4 3 8 8 4 4 8 8 6 6 20x2 20x2 19x2",
    98: "30 30 30 2 30 30 30 3 30 30 30 4 30 30 30 6 3x5 3x5 3x5 3x5 3x5 3x5",
    99: "60 53 45 2 60 45 41 3 60 46 41 4 60 46 42 6 8x3 8x3 7x3",
    100: "5 5 5 2 5 5 5 3 5 5 5 4 2x3 2x3 2x3",
    101: "8 8 8 2 8 8 8 3 8 8 8 4 8 8 8 6 5x8 5x8 5x8 5x8 5x8 5x8 5x8 5x8 5x8",
    102: "5 5 5 2 5 5 5 3 5 5 5 4 5x3 5x3 5x3",
    103: "100 96 14 2 100 34 10 3 100 19 11 4 100 13 9 6 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8",
    104: "2 2 2 2 5x5 5x5 5x5 5x5 5x5 5x5 5x5 5x5 5x5",
    105: "30 30 30 2 30 30 30 3 30 30 30 4 30 30 30 6 2x2 2x2 2x2",
    106: "100 100 100 49 100 100 100 48 100 100 100 51 100 100 100 53 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8",
    107: "8 8 8 2 8 8 8 3 8 8 8 4 8 8 8 6 3x8 3x8 3x8 3x8 3x8 3x8",
    108: "5 5 5 2 5 5 5 3 5 5 5 4 3x20 3x20 3x20 3x20 3x20 3x20",
    109: "13 10 3 2 13 6 3 3 13 4 4 4 13 6 6 6 8x2 8x2 7x2",
    110: "60 60 60 2 60 60 60 3 60 60 60 4 60 60 60 6 8x3 8x3 8x3",
    111: "8 8 3 2 8 8 3 3 8 8 4 4 8 8 6 6 3x3 3x3 3x3",
    112: "100 100 100 2 100 100 100 3 100 100 100 4 100 100 100 6 5x2 5x2 4x2",
    113: "2 2 2 2 2x2 2x2 2x2",
    114: "8 8 8 2 8 8 8 3 8 8 8 4 8 8 8 6 20x5 20x5 19x5 20x5 20x5 20x5 20x5 20x5 20x5",
    115: "13 10 3 2 13 6 3 3 13 4 4 4 13 6 6 6 5x5 5x5 5x5 5x5 5x5 5x5 5x5 5x5 5x5",
    116: "13 13 13 9 13 13 13 9 13 13 13 9 13 13 13 8 20x8 20x8 19x8 20x8 20x8 20x8 20x8 20x8 20x8",
    117: "8 5 2 2 8 4 3 3 8 4 4 4 8 6 6 6 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20",
    118: "5 2 2 2 5 3 3 3 5 4 4 4 3x20 3x20 3x19 3x20 3x20 3x20",
    119: "13 10 3 2 13 6 3 3 13 4 4 4 13 6 6 6 2x20 2x20 2x20",
    120: "8 5 2 2 8 4 3 3 8 4 4 4 8 6 6 6 20x2 20x2 18x2",
    121: "3 3 2 2 3 3 3 3 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20 20x20",
    122: "8 8 8 2 8 8 8 3 8 8 8 4 8 8 8 6 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20",
    123: "2 2 2 2 5x5 5x5 5x5 5x5 5x5 5x5 5x5 5x5 5x5",
    124: "13 13 13 2 13 13 13 3 13 13 13 4 13 13 13 6 2x5 2x5 2x5",
    125: "8 5 2 2 8 4 3 3 8 4 4 4 8 6 6 6 3x5 3x5 3x5 3x5 3x5 3x5",
    126: "2 2 2 2 5x2 5x2 5x2",
    127: "2 2 2 2 8x3 8x3 8x3",
    128: "8 8 6 2 8 8 6 3 8 8 5 4 8 8 6 6 2x20 2x20 2x19",
    129: "13 13 13 9 13 13 13 8 13 13 13 9 13 13 13 9 8x5 8x5 8x5 8x5 8x5 8x5 8x5 8x5 8x5",
    130: "60 60 57 13 60 60 40 12 60 60 58 11 60 60 44 12 20x5 20x5 20x5 20x5 20x5 20x5 20x5 20x5 20x5",
    131: "30 30 23 6 30 30 23 6 30 30 19 6 30 30 17 6 2x20 2x20 2x18",
    132: "60 39 9 2 60 18 6 3 60 11 7 4 60 9 6 6 20x3 20x3 19x3",
    133: "100 100 30 2 100 95 16 3 100 92 19 4 100 97 19 6 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8",
    134: "100 100 100 2 100 100 100 3 100 100 100 4 100 100 100 6 2x20 2x20 2x18",
    135: "30 30 30 2 30 30 30 3 30 30 30 4 30 30 30 6 20x8 20x8 19x8 20x8 20x8 20x8 20x8 20x8 20x8",
    136: "60 60 60 2 60 60 60 3 60 60 60 4 60 60 60 6 2x2 2x2 2x2",
    137: "3 3 2 2 3 3 3 3 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20 8x20",
    138: "8 6 6 2 8 6 5 3 8 6 5 4 8 6 6 6 5x20 5x20 5x20 5x20 5x20 5x20 5x20 5x20 5x20",
    139: "2 2 2 2 2x8 2x8 2x8",
    140: "3 3 3 2 3 3 3 3 5x3 5x3 4x3",
    141: "2 2 2 2 8x3 8x3 7x3",
    142: "100 96 14 2 100 34 10 3 100 19 11 4 100 13 9 6 2x3 2x3 2x3",
    143: "5 5 5 2 5 5 5 3 5 5 5 4 3x5 3x5 3x5 3x5 3x5 3x5",
    144: "100 100 100 48 100 100 100 42 100 100 100 49 100 100 100 57 20x8 20x8 20x8 20x8 20x8 20x8 20x8 20x8 20x8",
    145: "60 60 60 2 60 60 60 3 60 60 60 4 60 60 60 6 3x20 3x20 3x20 3x20 3x20 3x20",
    146: "5 4 2 2 5 3 3 3 5 4 4 4 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8 8x8",
    147: "5 5 4 2 5 5 4 3 5 5 4 4 3x8 3x8 3x8 3x8 3x8 3x8",
    148: "60 60 60 27 60 60 60 30 60 60 60 31 60 60 60 31 8x5 8x5 7x5 8x5 8x5 7x5 8x5 8x5 7x5",
    149: "3 3 3 2 3 3 3 3 20x3 20x3 20x3",
}
