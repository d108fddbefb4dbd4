"""BSplineSurface editing in either direction: knot insertion and removal,
degree elevation, splitting, extraction, reversal and Bézier patches."""
import math
import random

import pytest

from tavrilon import Point3D
from tavrilon.surfaces import BSplineSurface

from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
INSERTION = ERRORS.KnotInsertionError
REMOVAL = ERRORS.KnotRemovalError
ELEVATION = ERRORS.DegreeElevationError
SPLIT = ERRORS.BSplineSplitError


def grid_poles(rows, cols, seed=3):
    rng = random.Random(seed)
    return [[Point3D(a + rng.uniform(-0.3, 0.3), b + rng.uniform(-0.3, 0.3), rng.uniform(-1, 1))
             for b in range(cols)] for a in range(rows)]


def grid_weights(rows, cols, seed=4):
    rng = random.Random(seed)
    return [[rng.uniform(0.5, 2.0) for _ in range(cols)] for _ in range(rows)]


def sheet():
    """Clamped bicubic: u on [0, 3] with knots 1 and 2, v on [0, 1] with knot 0.5."""
    return BSplineSurface(3, 3, grid_poles(6, 5), [0.0, 1.0, 2.0, 3.0], [4, 1, 1, 4], [0.0, 0.5, 1.0], [4, 1, 4],
                          False, False)


def rational_sheet():
    return BSplineSurface.new_rational(3, 3, grid_poles(6, 5), grid_weights(6, 5), [0.0, 1.0, 2.0, 3.0],
                                       [4, 1, 1, 4], [0.0, 0.5, 1.0], [4, 1, 4], False, False)


def periodic_sheet():
    """Periodic cubic u on [0, 1], quadratic open v on [0, 2]."""
    return BSplineSurface.new_rational(3, 2, grid_poles(6, 4), grid_weights(6, 4), [i / 6 for i in range(7)],
                                       [1] * 7, [0.0, 1.0, 2.0], [3, 1, 3], True, False)


def unclamped_sheet():
    """Unclamped quadratic u on [2, 5], clamped quadratic v on [0, 1]."""
    return BSplineSurface(2, 2, grid_poles(5, 3), [0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0], [1] * 8,
                          [0.0, 1.0], [3, 3], False, False)


def sphere(radius=2.0):
    """The exact rational sphere: periodic u around the axis (four quarter
    turns, knots 0..4), open v from the south to the north pole (knots 0..2)."""
    h = math.sqrt(0.5)
    ring = [(math.cos(a * math.pi / 4) * (1 if a % 2 == 0 else math.sqrt(2)),
             math.sin(a * math.pi / 4) * (1 if a % 2 == 0 else math.sqrt(2)), 1 if a % 2 == 0 else h)
            for a in range(8)]
    arc = [(math.cos(-math.pi / 2 + b * math.pi / 4) * (1 if b % 2 == 0 else math.sqrt(2)),
            math.sin(-math.pi / 2 + b * math.pi / 4) * (1 if b % 2 == 0 else math.sqrt(2)), 1 if b % 2 == 0 else h)
           for b in range(5)]
    poles = [[Point3D(radius * r * cx, radius * r * cy, radius * z) for (r, z, _) in arc] for (cx, cy, _) in ring]
    weights = [[wa * wb for (_, _, wb) in arc] for (_, _, wa) in ring]
    return BSplineSurface.new_rational(2, 2, poles, weights, [0.0, 1.0, 2.0, 3.0, 4.0], [2] * 5,
                                       [0.0, 1.0, 2.0], [3, 2, 3], True, False)


SURFACES = [sheet, rational_sheet, periodic_sheet, unclamped_sheet, sphere]


def distance(a, b):
    return math.sqrt((a.x - b.x) ** 2 + (a.y - b.y) ** 2 + (a.z - b.z) ** 2)


def scale_of(s):
    return max(1.0, max(max(abs(p.x), abs(p.y), abs(p.z)) for row in s.poles() for p in row))


def spread(lo, hi, n=40):
    return [lo + (hi - lo) * i / n for i in range(n + 1)]


def assert_same_shape(a, b, u_range=None, v_range=None, map_uv=lambda u, v: (u, v), tol=None):
    """a(u, v) equals b(map_uv(u, v)) on a 41 x 41 grid of the rectangle."""
    u_range = u_range or a.u_bounds()
    v_range = v_range or a.v_bounds()
    uvs = [(u, v) for u in spread(*u_range) for v in spread(*v_range)]
    pa = a.eval_points(uvs)
    pb = b.eval_points([map_uv(u, v) for u, v in uvs])
    tol = tol if tol is not None else 1e-12 * scale_of(b)
    worst = max(distance(p, q) for p, q in zip(pa, pb))
    assert worst <= tol, worst


def value_error(text, call):
    with pytest.raises(ValueError) as info:
        call()
    assert str(info.value) == text


def method(s, name, d):
    return getattr(s, name.replace("*", d))


def bounds(s, d):
    return s.u_bounds() if d == "u" else s.v_bounds()


def knots(s, d):
    return (s.u_knots(), s.u_multiplicities()) if d == "u" else (s.v_knots(), s.v_multiplicities())


def pole_count(s, d):
    return s.u_pole_count() if d == "u" else s.v_pole_count()


def other(s, d):
    return knots(s, "v" if d == "u" else "u"), (s.v_degree() if d == "u" else s.u_degree())


def rect(s, d, r):
    return (r, s.v_bounds()) if d == "u" else (s.u_bounds(), r)


# ---- the error table, in check order, for both directions ----------------------------

@pytest.mark.parametrize("d", ["u", "v"])
def test_insertion_failures_in_order(d):
    s = sheet()
    lo, hi = bounds(s, d)
    inside = lo + 0.3 * (hi - lo)
    assert method(s, "insert_*_knot", d)(nan, 0) == s
    value_error(INSERTION.NonFiniteKnot, lambda: method(s, "insert_*_knot", d)(nan, 1))
    value_error(INSERTION.KnotOutOfBounds, lambda: method(s, "insert_*_knot", d)(hi + 1.0, 1))
    value_error(INSERTION.MultiplicityOverflow, lambda: method(s, "insert_*_knot", d)(inside, 30))
    value_error(INSERTION.MultiplicityOverflow, lambda: method(s, "insert_*_knot", d)(inside, 4294967295))
    value_error(INSERTION.MultiplicityOverflow, lambda: method(s, "insert_*_knot", d)(lo, 1))
    assert method(s, "refine_*_knots", d)([]) == s
    value_error(INSERTION.NonFiniteKnot, lambda: method(s, "refine_*_knots", d)([nan, 7.0]))
    value_error(INSERTION.KnotsNotSorted, lambda: method(s, "refine_*_knots", d)([0.7, 0.3]))
    value_error(INSERTION.KnotOutOfBounds, lambda: method(s, "refine_*_knots", d)([lo - 1.0, inside]))
    value_error(INSERTION.MultiplicityOverflow, lambda: method(s, "refine_*_knots", d)([inside] * 4))
    with pytest.raises(OverflowError):
        method(s, "insert_*_knot", d)(inside, -1)
    # Up to the degree at an interior value, at a domain end nothing more.
    assert pole_count(method(s, "insert_*_knot", d)(inside, 3), d) == pole_count(s, d) + 3
    assert pole_count(method(s, "refine_*_knots", d)([0.3, 0.3]), d) == pole_count(s, d) + 2


@pytest.mark.parametrize("d", ["u", "v"])
def test_removal_failures_in_order(d):
    s = sheet()
    lo, hi = bounds(s, d)
    interior_knot = 1.0 if d == "u" else 0.5
    value_error(REMOVAL.InvalidDeviation, lambda: method(s, "remove_*_knot", d)(interior_knot, 0, -1.0))
    value_error(REMOVAL.InvalidDeviation, lambda: method(s, "remove_*_knot", d)(nan, 1, nan))
    value_error(REMOVAL.InvalidDeviation, lambda: method(s, "remove_*_knots", d)([], inf))
    value_error(REMOVAL.NonFiniteKnot, lambda: method(s, "remove_*_knot", d)(nan, 1, 0.0))
    value_error(REMOVAL.NonFiniteKnot, lambda: method(s, "remove_*_knots", d)([lo, inf], 0.0))
    value_error(REMOVAL.KnotNotInterior, lambda: method(s, "remove_*_knot", d)(lo, 1, 0.0))
    value_error(REMOVAL.KnotNotInterior, lambda: method(s, "remove_*_knot", d)(hi, 0, 0.0))
    value_error(REMOVAL.NotAKnot, lambda: method(s, "remove_*_knot", d)(0.25, 1, 0.0))
    value_error(REMOVAL.NotAKnot, lambda: method(s, "remove_*_knots", d)([0.25, lo], 0.0))
    value_error(REMOVAL.KnotNotInterior, lambda: method(s, "remove_*_knots", d)([lo, 0.25], 0.0))
    # times 0 after validation, an empty list, and a knot the shape needs.
    for result in (method(s, "remove_*_knot", d)(interior_knot, 0, 0.0), method(s, "remove_*_knots", d)([], -0.0),
                   method(s, "remove_*_knot", d)(interior_knot, 5, 0.0)):
        assert result == (s, 0)


@pytest.mark.parametrize("d", ["u", "v"])
def test_elevation_split_and_extraction_failures(d):
    s = sheet()
    lo, hi = bounds(s, d)
    assert method(s, "elevate_*_degree", d)(0) == s
    value_error(ELEVATION.DegreeTooHigh, lambda: method(s, "elevate_*_degree", d)(23))
    value_error(ELEVATION.DegreeTooHigh, lambda: method(s, "elevate_*_degree", d)(2 ** 64 - 1))
    with pytest.raises(OverflowError):
        method(s, "elevate_*_degree", d)(-1)
    up = method(s, "elevate_*_degree", d)(22)
    assert (up.u_degree() if d == "u" else up.v_degree()) == 25
    value_error(SPLIT.NonFiniteParameter, lambda: method(s, "split_*_at", d)(inf))
    value_error(SPLIT.ParameterOutOfBounds, lambda: method(s, "split_*_at", d)(lo - 1e-9))
    value_error(SPLIT.EmptyPiece, lambda: method(s, "split_*_at", d)(lo))
    value_error(SPLIT.EmptyPiece, lambda: method(s, "split_*_at", d)(hi))
    value_error(SPLIT.NonFiniteParameter, lambda: method(s, "extract_*", d)(nan, hi))
    value_error(SPLIT.EmptyPiece, lambda: method(s, "extract_*", d)(0.5, 0.5))
    value_error(SPLIT.ParameterOutOfBounds, lambda: method(s, "extract_*", d)(lo, hi + 0.5))


def test_extract_checks_u_before_v():
    s = sheet()
    value_error(SPLIT.ParameterOutOfBounds, lambda: s.extract((0.5, 1.0), (0.0, 2.0)))
    value_error(SPLIT.EmptyPiece, lambda: s.extract((1.0, 0.5), (nan, 2.0)))
    value_error(SPLIT.NonFiniteParameter, lambda: s.extract((0.0, 1.0), (inf, 0.5)))
    with pytest.raises(TypeError) as info:
        s.extract([0.0, 1.0], (0.0, 1.0))
    assert str(info.value).startswith("argument 'u_range': 'list' object cannot be converted to ")
    value_error("expected tuple of length 2, but got tuple of length 3", lambda: s.extract((0.0, 0.5, 1.0), (0, 1)))
    assert s.extract((0.0, 3.0), (0.0, 1.0)) == s


def test_periodic_direction_limits():
    s = periodic_sheet()
    assert not s.extract_u(0.75, 1.5).is_u_periodic()
    value_error(SPLIT.RangeExceedsPeriod, lambda: s.extract_u(0.0, 1.1))
    assert s.extract_u(0.0, 1.0 + 1e-13).u_bounds() == (0.0, 1.0 + 1e-13)
    # The closed period passes the removal checks.
    assert s.remove_u_knot(0.0, 0, 0.0) == (s, 0)
    value_error(REMOVAL.KnotNotInterior, lambda: s.remove_u_knot(-0.5, 1, 0.0))


# ---- edits keep the shape ------------------------------------------------------------

@pytest.mark.parametrize("make", SURFACES)
@pytest.mark.parametrize("d", ["u", "v"])
def test_insertion_then_removal_restores_knots_and_poles(make, d):
    s = make()
    lo, hi = bounds(s, d)
    k = lo + 0.43 * (hi - lo)
    more = method(s, "insert_*_knot", d)(k, 2)
    assert pole_count(more, d) == pole_count(s, d) + 2
    assert other(more, d) == other(s, d)
    assert_same_shape(more, s)
    back, count = method(more, "remove_*_knot", d)(k, 2, 1e-9)
    assert count == 2
    assert knots(back, d) == knots(s, d)
    assert other(back, d) == other(s, d)
    tol = 1e-9 * scale_of(s)
    for row_b, row_s in zip(back.poles(), s.poles(), strict=True):
        for p, q in zip(row_b, row_s, strict=True):
            assert distance(p, q) <= tol
    if s.is_rational():
        for row_b, row_s in zip(back.weights(), s.weights(), strict=True):
            assert row_b == pytest.approx(row_s, abs=1e-9)
    else:
        assert back.weights() is None
    refined, total = method(more, "remove_*_knots", d)([k, k], 1e-9)
    assert total == 2 and knots(refined, d) == knots(s, d)


@pytest.mark.parametrize("make", [sheet, rational_sheet])
@pytest.mark.parametrize("d", ["u", "v"])
def test_elevation_keeps_the_outer_rows_exactly(make, d):
    s = make()
    up = method(s, "elevate_*_degree", d)(2)
    assert_same_shape(up, s)
    assert other(up, d) == other(s, d)
    ks, ms = knots(up, d)
    p = 5
    assert ms[0] == p + 1 and ms[-1] == p + 1 and all(m == 3 for m in ms[1:-1])
    if d == "u":
        # First and last rows.
        assert up.poles()[0] == s.poles()[0] and up.poles()[-1] == s.poles()[-1]
        if s.is_rational():
            assert up.weights()[0] == s.weights()[0] and up.weights()[-1] == s.weights()[-1]
    else:
        # First and last columns.
        assert [r[0] for r in up.poles()] == [r[0] for r in s.poles()]
        assert [r[-1] for r in up.poles()] == [r[-1] for r in s.poles()]
        if s.is_rational():
            assert [r[0] for r in up.weights()] == [r[0] for r in s.weights()]
            assert [r[-1] for r in up.weights()] == [r[-1] for r in s.weights()]


@pytest.mark.parametrize("make", SURFACES)
@pytest.mark.parametrize("d", ["u", "v"])
def test_split_extract_and_reverse_keep_the_shape(make, d):
    s = make()
    lo, hi = bounds(s, d)
    t = lo + 0.37 * (hi - lo)
    a, b = method(s, "split_*_at", d)(t)
    assert bounds(a, d) == (lo, t) and bounds(b, d) == (t, hi)
    for piece, r in ((a, (lo, t)), (b, (t, hi))):
        assert other(piece, d) == other(s, d)
        assert not (piece.is_u_periodic() if d == "u" else piece.is_v_periodic())
        assert_same_shape(piece, s, *rect(s, d, r))
    periodic = s.is_u_periodic() if d == "u" else s.is_v_periodic()
    r = (lo + 0.6 * (hi - lo), lo + 1.3 * (hi - lo)) if periodic else (lo + 0.2 * (hi - lo), lo + 0.9 * (hi - lo))
    piece = method(s, "extract_*", d)(*r)
    assert bounds(piece, d) == r
    assert_same_shape(piece, s, *rect(s, d, r))
    rev = method(s, "reversed_*", d)()
    assert (rev.is_u_periodic(), rev.is_v_periodic()) == (s.is_u_periodic(), s.is_v_periodic())
    mirror = (lambda u, v: (lo + hi - u, v)) if d == "u" else (lambda u, v: (u, lo + hi - v))
    assert_same_shape(rev, s, map_uv=mirror)


@pytest.mark.parametrize("make", [sheet, rational_sheet, unclamped_sheet])
def test_double_reversal_of_integer_knots_is_equal(make):
    s = make()
    for d in "uv":
        rev = method(s, "reversed_*", d)()
        if d == "u":
            assert rev.poles()[0] == s.poles()[-1]
        else:
            assert [r[0] for r in rev.poles()] == [r[-1] for r in s.poles()]
        assert method(rev, "reversed_*", d)() == s
    (u0, u1), (v0, v1) = s.u_bounds(), s.v_bounds()
    both = s.reversed_u().reversed_v()
    p, q = both.eval_point(u0 + 0.2, v0 + 0.3), s.eval_point(u1 - 0.2, v1 - 0.3)
    assert distance(p, q) <= 1e-12 * scale_of(s)


def on_sphere(s, radius=2.0, n=24):
    (u0, u1), (v0, v1) = s.u_bounds(), s.v_bounds()
    pts = s.eval_points([(u, v) for u in spread(u0, u1, n) for v in spread(v0, v1, n)])
    return max(abs(math.sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - radius) for p in pts)


def test_periodic_sphere_elevated_and_split_across_its_seam():
    s = sphere()
    assert on_sphere(s) <= 1e-14 * 4
    up = s.elevate_u_degree(2)
    assert up.is_u_periodic() and up.u_degree() == 4
    assert up.u_bounds() == s.u_bounds()
    assert on_sphere(up) <= 1e-13
    assert_same_shape(up, s)
    both = up.elevate_v_degree(1)
    assert on_sphere(both) <= 1e-13
    # Across the seam u = 0 (= 4), then split there.
    piece = up.extract_u(3.0, 5.0)
    assert not piece.is_u_periodic() and piece.u_bounds() == (3.0, 5.0)
    assert on_sphere(piece) <= 1e-13
    assert_same_shape(piece, s)
    left, right = piece.split_u_at(4.0)
    assert left.u_bounds() == (3.0, 4.0) and right.u_bounds() == (4.0, 5.0)
    assert on_sphere(left) <= 1e-13 and on_sphere(right) <= 1e-13
    a, b = up.split_u_at(1.5)
    assert on_sphere(a) <= 1e-13 and on_sphere(b) <= 1e-13
    assert_same_shape(b, s, (1.5, 4.0), s.v_bounds())


def test_bezier_patches_as_a_grid():
    for s in (sheet(), rational_sheet()):
        patches = s.to_bezier_patches()
        u_breaks, v_breaks = [0.0, 1.0, 2.0, 3.0], [0.0, 0.5, 1.0]
        assert len(patches) == 3 and all(len(row) == 2 for row in patches)
        for i, row in enumerate(patches):
            for j, patch in enumerate(row):
                assert patch.u_pole_count() == 4 and patch.v_pole_count() == 4
                assert patch.u_bounds() == (u_breaks[i], u_breaks[i + 1])
                assert patch.v_bounds() == (v_breaks[j], v_breaks[j + 1])
                assert patch.u_knots() == [u_breaks[i], u_breaks[i + 1]] and patch.u_multiplicities() == [4, 4]
                assert not patch.is_u_periodic() and not patch.is_v_periodic()
                assert patch.is_rational() == s.is_rational()
                assert_same_shape(patch, s)


def test_bezier_patches_of_periodic_and_unclamped_surfaces():
    s = sphere()
    patches = s.to_bezier_patches()
    assert len(patches) == 4 and all(len(row) == 2 for row in patches)
    assert patches[0][0].u_bounds() == (0.0, 1.0) and patches[3][1].u_bounds() == (3.0, 4.0)
    for row in patches:
        for patch in row:
            assert on_sphere(patch) <= 1e-13
    s = unclamped_sheet()
    patches = s.to_bezier_patches()
    assert [len(row) for row in patches] == [1, 1, 1]
    for i, row in enumerate(patches):
        assert row[0].u_bounds() == (2.0 + i, 3.0 + i)
        assert_same_shape(row[0], s)


def test_edits_leave_the_receiver_alone():
    s = rational_sheet()
    before = (s.poles(), s.weights(), s.u_knots(), s.v_knots())
    s.insert_u_knot(1.5, 2)
    s.elevate_v_degree(1)
    s.split_u_at(1.2)
    s.reversed_v()
    s.to_bezier_patches()
    s.remove_u_knots([1.0, 2.0], 1.0)
    assert (s.poles(), s.weights(), s.u_knots(), s.v_knots()) == before


# ---- the seam of a periodic direction, through either end of the period ----

def periodic_both_ways(rational):
    """Periodic cubic in u (knots 0..6), periodic quadratic in v (knots 0..4),
    each with one seam copy to spare."""
    args = [3, 2, grid_poles(6, 4)] + ([grid_weights(6, 4)] if rational else []) + \
        [[float(i) for i in range(7)], [1] * 7, [0.0, 1.0, 2.0, 3.0, 4.0], [1] * 5, True, True]
    s = BSplineSurface.new_rational(*args) if rational else BSplineSurface(*args)
    return s.insert_u_knot(0.0, 1).insert_v_knot(4.0, 1)


@pytest.mark.parametrize("rational", [False, True])
@pytest.mark.parametrize("d", ["u", "v"])
def test_seam_removal_through_the_end_of_the_period(rational, d):
    s = periodic_both_ways(rational)
    first, last = bounds(s, d)
    through_start = method(s, "remove_*_knot", d)(first, 5, 1e-9)
    through_end = method(s, "remove_*_knot", d)(last, 5, 1e-9)
    assert through_start[1] == through_end[1] == 1
    assert through_end == through_start
    r = through_end[0]
    assert knots(r, d)[1][0] == knots(r, d)[1][-1] == 1
    assert knots(r, "v" if d == "u" else "u") == knots(s, "v" if d == "u" else "u")
    assert_same_shape(r, s, tol=1e-9 * scale_of(s))
    assert method(s, "remove_*_knots", d)([last, last], 1e-9) == method(s, "remove_*_knots", d)([first, first], 1e-9)


# ---- knots that reversal cannot mirror exactly ----

@pytest.mark.parametrize("d", ["u", "v"])
def test_reversal_after_a_knot_beside_the_seam(d):
    from tavrilon.surfaces import Sphere
    s = Sphere(Point3D(0, 0, 0), 1.0).to_bspline()
    first, last = bounds(s, d)
    near = first + 1e-17 if d == "u" else math.nextafter(last, 0.0)
    s = method(s, "insert_*_knot", d)(near, 1)
    r = method(s, "reversed_*", d)()
    assert knots(r, d)[1] == knots(s, d)[1][::-1]
    assert bounds(r, d) == (first, last)
    mirror = (lambda u, v: (first + last - u, v)) if d == "u" else (lambda u, v: (u, first + last - v))
    assert_same_shape(r, s, map_uv=mirror, tol=1e-9)


def test_edits_of_a_surface_with_an_infinite_knot_answer():
    inf = float("inf")
    s = BSplineSurface(2, 1, grid_poles(5, 3), [0.0, 4.5, 5.5, inf], [2, 1, 2, 2], [0.0, 1.0, 2.0], [2, 1, 2],
                       True, False)
    calls = [lambda: s.reversed_u(), lambda: s.insert_u_knot(1.0, 1), lambda: s.refine_u_knots([1.0, 5.0]),
             lambda: s.remove_u_knot(4.5, 1, 1.0), lambda: s.elevate_u_degree(1), lambda: s.split_u_at(1.0),
             lambda: s.extract_u(1.0, 2.0), lambda: s.to_bezier_patches(), lambda: s.insert_v_knot(0.5, 1),
             lambda: s.reversed_v()]
    for call in calls:
        try:
            call()
        except ValueError:
            pass
    r = s.reversed_u()
    assert r.u_multiplicities() == [2, 2, 1, 2] and r.u_bounds() == (0.0, inf)
    e = s.insert_u_knot(1.0, 1)
    assert e.u_knots() == [0.0, 1.0, 4.5, 5.5, inf] and e.u_pole_count() == 6
