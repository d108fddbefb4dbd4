"""intersect_marching where its searched region and its confusion are not
given by the shapes alone: two unbounded surfaces, searched over the window
the README describes, and confusions of 0, NaN or below 0 (none named) or
finer than the walk and the fit work to.

Two unbounded surfaces, exact inputs: a plane, cylinders and cones through
or along each other's axes, whose curves are circles, ellipses, lines and
hyperbola branches in closed form, the lines and branches running out to the
window's edge; and a plane cutting a cone in two hyperbola branches, whose
points with parameters within ten of the origins the contour oracle of
marching_oracle.py finds; and two cones whose small loop by their origins the
window's own grids would step over. Each in both argument orders, at
confusions up to 1e-2 of the pair's size, scaled and moved far from the
origin.

No confusion named: the default's share of the pair's size, so a unit pair
answers as the default does and a scaled one as the default scaled; a random
B-spline sheet across a plane comes back whole then, and at confusions down
to 1e-14, its points checked by the oracle. The watchdog catches a call that
stalls (tens of seconds once) without timing anything.

TAVRILON_MARCHING_SEEDS sets how many placements and confusion shares run
beyond the few CI runs (a twelfth of it: 2 by default)."""
import math
import os

import numpy as np
import pytest

import marching_cases as mc
import watchdog as W
import tavrilon
from marching_oracle import Sampled, analytic, corpus_case, curve_samples, distance_to_curves, oracle_points
from tavrilon import Point3D as P
from tavrilon import Tolerance, Transform
from tavrilon import Vector3D as V
from tavrilon.surfaces import BSplineSurface, Plane, Sphere

EXTRA = max(0, int(os.environ.get("TAVRILON_MARCHING_SEEDS", "24")) // 12 - 2)
O3 = (0.0, 0.0, 0.0)
X3, Y3, Z3 = (1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)
WATCH = 20.0  # seconds before a call counts as stalled


def window_half(a, b):
    """The half-side of the cube two unbounded surfaces are searched in:
    ten times the distance between their origins and 64 times the larger
    radius (a cone's at its origin)."""
    radius = max(0.0 if s.kind == "plane" else abs(s.sizes[-1]) for s in (a, b))
    return 10.0 * float(np.linalg.norm(a.centre - b.centre)) + 64.0 * radius


def polyline(points, closed=False):
    return mc.Branch(np.asarray(points, dtype=float), closed)


def lines_along_cylinder_axis():
    """The plane z = 0 through the axis of the unit cylinder along x: the
    lines y = ±1 across the window."""
    a, b = analytic("cylinder", O3, X3, 1.0), mc.plane(O3, Z3)
    h = window_half(a, b)
    return mc.Case("plane through the axis of a cylinder", a, b,
                   [mc.segment((-h, y, 0.0), (h, y, 0.0)) for y in (-1.0, 1.0)], 1.0)


def ellipse_on_cylinder():
    """The unit cylinder along z cut by the plane through (0, 0, 0.5) with
    normal (0, sin 0.4, cos 0.4): the ellipse z = 0.5 - tan 0.4 sin t."""
    t = np.linspace(0.0, 2.0 * math.pi, 4096, endpoint=False)
    points = np.column_stack([np.cos(t), np.sin(t), 0.5 - math.tan(0.4) * np.sin(t)])
    return mc.Case("plane across a cylinder at a slant", analytic("cylinder", O3, Z3, 1.0),
                   mc.plane((0.0, 0.0, 0.5), (0.0, math.sin(0.4), math.cos(0.4))), [polyline(points, True)], 1.0)


def circle_on_cone():
    """The cone about z (semi-angle 0.5, radius 1 at z = 0) cut by z = 2:
    the circle of radius 1 + 2 tan 0.5."""
    return mc.Case("plane across a cone", analytic("cone", O3, Z3, 0.5, 1.0), mc.plane((0.0, 0.0, 2.0), Z3),
                   [mc.circle((0.0, 0.0, 2.0), Z3, 1.0 + 2.0 * math.tan(0.5))], 1.0)


def hyperbolas_on_cone():
    """The same cone cut by the plane x = 1.5, parallel to its axis: a
    hyperbola branch on each nappe, out to z = ±(window's half-side), where
    the cone's range along its axis ends."""
    a, b = analytic("cone", O3, Z3, 0.5, 1.0), mc.plane((1.5, 0.0, 0.0), X3)
    h, t = window_half(a, b), math.tan(0.5)
    branches = []
    for side in (1.0, -1.0):
        # 1 + z tan 0.5 = side * sqrt(y² + 1.5²), |z| <= h.
        reach = math.sqrt((h * t + side) ** 2 - 2.25)
        y = np.linspace(-reach, reach, 8192)
        z = (side * np.sqrt(y * y + 2.25) - 1.0) / t
        branches.append(polyline(np.column_stack([np.full_like(y, 1.5), y, z])))
    return mc.Case("plane along a cone's axis", a, b, branches, 1.0)


def circles_of_cylinder_round_cone():
    """A cylinder of radius 2 round the cone's axis: a circle on each nappe,
    where 1 + z tan 0.5 = ±2."""
    t = math.tan(0.5)
    return mc.Case("cylinder round a cone on its axis", analytic("cone", O3, Z3, 0.5, 1.0),
                   analytic("cylinder", O3, Z3, 2.0),
                   [mc.circle((0.0, 0.0, 1.0 / t), Z3, 2.0), mc.circle((0.0, 0.0, -3.0 / t), Z3, 2.0)], 1.0)


def loops_of_crossing_cylinders():
    """The unit cylinder along z pierced by a cylinder of radius 0.5 along
    x: a loop on either side, x = ±sqrt(1 - (0.5 cos t)²)."""
    t = np.linspace(0.0, 2.0 * math.pi, 4096, endpoint=False)
    y, z = 0.5 * np.cos(t), 0.5 * np.sin(t)
    x = np.sqrt(1.0 - y * y)
    return mc.Case("two cylinders crossing", analytic("cylinder", O3, Z3, 1.0), analytic("cylinder", O3, X3, 0.5),
                   [polyline(np.column_stack([s * x, y, z]), True) for s in (1.0, -1.0)], 0.5)


def lines_of_parallel_cylinders():
    """Unit cylinders along z about x = 0 and x = 1: the lines x = 0.5,
    y = ±sqrt(0.75) across the window."""
    a, b = analytic("cylinder", O3, Z3, 1.0), analytic("cylinder", X3, Z3, 1.0)
    h, y = window_half(a, b), math.sqrt(0.75)
    return mc.Case("two parallel cylinders", a, b,
                   [mc.segment((0.5, s * y, -h), (0.5, s * y, h)) for s in (1.0, -1.0)], 1.0)


def line_of_two_planes(confusion=1e-7):
    """The planes z = 0 and y = 0 placed 3 apart: the x axis across their
    window, whose half-side is 10^9 confusions (100 at the default) or ten
    times the distance between their points, whichever is more."""
    h = max(1e9 * confusion, 30.0)
    return mc.Case("two planes", mc.plane(O3, Z3), mc.plane((3.0, 0.0, 0.0), Y3),
                   [mc.segment((1.5 - h, 0.0, 0.0), (1.5 + h, 0.0, 0.0))], 1.0)


CASES = {c.label: c for c in (lines_along_cylinder_axis(), ellipse_on_cylinder(), circle_on_cone(),
                              hyperbolas_on_cone(), circles_of_cylinder_round_cone(), loops_of_crossing_cylinders(),
                              lines_of_parallel_cylinders(), line_of_two_planes())}
SIZED = [name for name in CASES if name != "two planes"]  # whose window does not follow the confusion


def swapped(case):
    return mc.Case(case.label + ", swapped", case.b, case.a, case.branches, case.size)


@pytest.mark.parametrize("order", ["as given", "swapped"])
@pytest.mark.parametrize("name", list(CASES))
def test_two_unbounded_surfaces_in_closed_form(name, order):
    case = CASES[name] if order == "as given" else swapped(CASES[name])
    mc.assert_curves(tavrilon.intersect_marching(*case.placed()), case, 1e-7)


SHARES = [1e-7, 1e-2] + [1e-5, 1e-3, 3e-3][:EXTRA + 1]


@pytest.mark.parametrize("share", SHARES)
@pytest.mark.parametrize("name", SIZED)
def test_two_unbounded_surfaces_at_coarser_confusions(name, share):
    for case in (CASES[name], swapped(CASES[name])):
        confusion = share * case.size
        mc.assert_curves(tavrilon.intersect_marching(*case.placed(), Tolerance(confusion)), case, confusion)


PLACEMENTS = [(1e-6, O3), (1e8, O3), (1.0, (5e5, 5e6, 100.0))] + [(1e-3, O3), (1e3, O3), (1e6, O3)][:EXTRA + 1]


@pytest.mark.parametrize("k, offset", PLACEMENTS, ids=[f"x{k:g}" if o == O3 else "moved far" for k, o in PLACEMENTS])
@pytest.mark.parametrize("name", list(CASES))
def test_the_window_scales_and_moves_with_the_surfaces(name, k, offset):
    # Inputs scaled by k with a confusion of 1e-7 k, or moved far with one of
    # 1e-6: the same curves, out to the same window scaled and moved.
    confusion = 1e-7 * k if offset == O3 else 1e-6
    given = line_of_two_planes(confusion / k) if name == "two planes" else CASES[name]
    for case in (given, swapped(given)):
        curves = tavrilon.intersect_marching(*case.placed(k, offset), Tolerance(confusion))
        mc.assert_curves(curves, case, confusion, k, offset)


# A plane cutting both nappes of a cone, each in a hyperbola branch.
NAPPES_PLANE = analytic("plane", (0.3040925533566259, 0.32350473925875045, -0.32407669612557266),
                       (-0.3080464615675808, -0.9507233565872368, -0.03510664830471004))
NAPPES_CONE = analytic("cone", (-0.136379716291542, 0.15384854272981685, -0.4768063242005809),
                      (0.8770005318842751, -0.1393694028903257, 0.45983283550948467),
                      0.8885879554279736, 0.30807006812684945)


@pytest.mark.parametrize("order", ["plane first", "cone first"])
def test_the_window_holds_what_the_grids_reach_about_unit_shapes(order):
    # Every point where the plane and the cone meet with their unbounded
    # parameters within ten of their origins (the oracle's reach) lies on the
    # answer: the branches run on past (7.26, -1.80, -3.97), where they once
    # ended short.
    a, b = (NAPPES_PLANE, NAPPES_CONE) if order == "plane first" else (NAPPES_CONE, NAPPES_PLANE)
    curves = tavrilon.intersect_marching(a.surface, b.surface)
    assert len(curves) == 2
    for c in curves:
        pts = curve_samples(c, 2000)
        for s in (a, b):
            assert float(np.max(s.distance(pts))) <= 2e-7
    found = oracle_points(a.surface, b.surface, 64)
    assert len(found) and float(np.max(distance_to_curves(found, curves, 1e-4))) <= 1e-4
    assert float(distance_to_curves(np.array([(7.2622, -1.7962, -3.9742)]), curves, 0.0)[0]) <= 1e-4
    # And on to the window's edge: more than 24 from the midpoint of the origins.
    mid = 0.5 * (a.centre + b.centre)
    ends = np.array([[getattr(c.eval_point(t), x) for x in "xyz"] for c in curves for t in c.bounds()])
    assert float(np.min(np.max(np.abs(ends - mid), axis=1))) > 24.0


@pytest.mark.parametrize("order", [0, 1])
def test_a_loop_about_the_origins_is_seeded_as_densely_as_before(order):
    # Two cones of the corpus (seed 154) meet in a loop about 1 across near
    # their origins and in two branches out to a window 130 wide, whose grids
    # step 10 or more: the cube ten times their radii wide is seeded too.
    a, b, tol, scale, label = corpus_case(154)
    x, y = (a, b) if order == 0 else (b, a)
    curves = tavrilon.intersect_marching(x.surface, y.surface, tol)
    assert sorted(c.is_periodic() for c in curves) == [False, False, True]
    found = oracle_points(x.surface, y.surface, 64)
    assert len(found) and float(np.max(distance_to_curves(found, curves, 1e-3))) <= 1e-3


# ---- no confusion named, or one finer than the walk works to -------------------------

UNSET = [0.0, -0.0, -1.0, float("nan")]


def poles_of(curves):
    return [([(p.x, p.y, p.z) for p in c.poles()], c.knots(), c.is_periodic()) for c in curves]


@pytest.mark.parametrize("confusion", UNSET, ids=repr)
@pytest.mark.parametrize("k", [1.0, 1e-3, 1e6])
def test_no_confusion_named_is_the_default_at_the_pairs_size(k, confusion):
    # A sphere of radius k cut by a plane: 0, NaN or below 0 answer as a
    # confusion of 1e-7 k does, to the bit (the default itself at k = 1).
    s, p = Sphere(P(0, 0, 0), k), Plane(P(0, 0, 0.3 * k), V(0.2, 0.1, 1.0))
    want = poles_of(tavrilon.intersect_marching(s, p, Tolerance(1e-7 * k)))
    assert len(want) == 1
    assert poles_of(tavrilon.intersect_marching(s, p, Tolerance(confusion))) == want
    assert poles_of(tavrilon.intersect_marching(p, s, Tolerance(confusion))) == poles_of(
        tavrilon.intersect_marching(p, s, Tolerance(1e-7 * k)))


@pytest.mark.parametrize("confusion", UNSET, ids=repr)
@pytest.mark.parametrize("at", [(0.0, 0.0, 0.0), (1.0, 2.0, 3.0)])
def test_no_confusion_named_for_two_planes_through_one_point_is_the_default(at, confusion):
    # They have no size to take a share of, and their window follows the
    # confusion: the default's line, 100 each way.
    a, b = Plane(P(*at), V(0, 0, 1)), Plane(P(*at), V(0, 1, 0))
    for x, y in ((a, b), (b, a)):
        want = poles_of(tavrilon.intersect_marching(x, y))
        assert len(want) == 1
        assert poles_of(tavrilon.intersect_marching(x, y, Tolerance(confusion))) == want
        ends = sorted(p[0] for p in want[0][0][::len(want[0][0]) - 1])
        assert ends == pytest.approx([at[0] - 100.0, at[0] + 100.0], abs=1e-6)


def tangled_sheet():
    """A biquadratic-by-cubic sheet whose poles jump about a 10-wide box."""
    poles = [[P(float((i * 37 + j * 17) % 11 - 5), float((i * 13 + j * 29) % 11 - 5),
                float((i * 7 + j * 23) % 11 - 5)) for j in range(8)] for i in range(6)]
    return BSplineSurface(2, 3, poles, [0.0, 1.0, 2.0, 3.0, 4.0], [3, 1, 1, 1, 3], [0.0, 1.0, 2.0, 3.0, 4.0, 5.0],
                          [4, 1, 1, 1, 1, 4], False, False)


SHEET = tangled_sheet()
SHEET_SIZE = math.sqrt(300.0) / 5.0  # the pole box's diagonal over the span count
CUT = analytic("plane", (0.0, 0.0, 0.1), (-0.25, 0.066, 0.96))
# Below 128 units in the last place of the coordinates (up to 5) it is raised.
FINEST = 128.0 * 2.0 ** -52 * 5.0


def off_sheet(points):
    """Distance from each point to the sheet: Gauss-Newton from the oracle's
    nearest samples, or from the parameters of the kernel's projection where
    that gets nearer (the sheet folds, so that samples nearest a point may lie
    on another fold). The residual is evaluated exactly either way: a bad
    start only overstates the distance."""
    sampled = Sampled(SHEET, 48)
    start = np.array([SHEET.project_point(P(*p))[:2] for p in points])
    return np.minimum(sampled.distance(points), sampled.distance_from(points, start))


def measured(curves):
    """(count, total length, the curves' samples) of an answer: some 40000
    points of each for its length, at least two a span."""
    length = sum(mc.polyline_length(c, max(2, 40000 // len(c.knots()))) for c in curves)
    return len(curves), length, [curve_samples(c, 2000) for c in curves]


@pytest.fixture(scope="module")
def sheet_reference():
    # The default's answer, every point the oracle finds on it.
    curves = tavrilon.intersect_marching(CUT.surface, SHEET)
    found = oracle_points(CUT.surface, SHEET, 64)
    assert len(found) and float(np.max(distance_to_curves(found, curves, 1e-3))) <= 1e-3
    return measured(curves)


TINY = [1e-12, 1e-14, 1e-300] + [3e-12, 3e-13][:EXTRA]


@pytest.mark.parametrize("order", ["plane first", "sheet first"])
@pytest.mark.parametrize("confusion", UNSET + TINY, ids=repr)
def test_a_tangled_sheet_comes_back_whole_at_any_confusion_it_names(sheet_reference, confusion, order):
    # 0, NaN and -1 take 1e-7 of the size (3.5e-7); 1e-12 is kept, 1e-14
    # and 1e-300 raised to the finest confusion (1.4e-13). Either way: as
    # many curves as at the default, as long, within 10 x the working
    # confusion of both surfaces.
    a, b = (CUT.surface, SHEET) if order == "plane first" else (SHEET, CUT.surface)
    status, got = W.guarded(lambda: poles_of(tavrilon.intersect_marching(a, b, Tolerance(confusion))), WATCH)
    assert status == "ok", (status, got)
    curves = tavrilon.intersect_marching(a, b, Tolerance(confusion))
    count, length, pts = measured(curves)
    want_count, want_length, _ = sheet_reference
    assert count == want_count
    assert length == pytest.approx(want_length, rel=1e-5)
    working = 1e-7 * SHEET_SIZE if not confusion > 0.0 else max(confusion, FINEST)
    for p in pts:
        assert float(np.max(CUT.distance(p))) <= 10 * working
        # Some 500 of the samples (a fine fit has tens of thousands of spans).
        assert float(np.max(off_sheet(p[::max(1, len(p) // 500)]))) <= 10 * working


# Shares of the sheet's size, with the argument order. At 1e-2 (0.035) the
# same-curve distance (0.35) spans whole hairpins of a curve and walks stall
# at turns sharper than the shortest step allows: the walks from either side
# of such a tip join through the point where the curve turns back.
COARSE = [(share, order) for share in (1e-3, 3e-3, 1e-2) for order in ("plane first", "sheet first")]


@pytest.mark.parametrize(("share", "order"), COARSE, ids=lambda x: repr(x) if isinstance(x, float) else x)
def test_a_tangled_sheet_comes_back_whole_at_coarse_confusions(sheet_reference, share, order):
    # The sheet folds and passes through itself: at a coarse confusion two
    # of its folds lie within a few confusions of each other where the
    # plane cuts both, and a curve's hairpins are a few confusions wide.
    # Still as many curves as at the default, as long (to the coarser fit),
    # each stretch once, within 10 x the confusion of both surfaces.
    confusion = share * SHEET_SIZE
    a, b = (CUT.surface, SHEET) if order == "plane first" else (SHEET, CUT.surface)
    status, got = W.guarded(lambda: poles_of(tavrilon.intersect_marching(a, b, Tolerance(confusion))), WATCH)
    assert status == "ok", (status, got)
    count, length, pts = measured(tavrilon.intersect_marching(a, b, Tolerance(confusion)))
    want_count, want_length, _ = sheet_reference
    assert count == want_count
    assert length == pytest.approx(want_length, rel=1e-3)
    for p in pts:
        assert float(np.max(CUT.distance(p))) <= 10 * confusion
        assert float(np.max(off_sheet(p[::max(1, len(p) // 500)]))) <= 10 * confusion
