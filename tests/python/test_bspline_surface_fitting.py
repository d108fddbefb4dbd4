"""BSplineSurface.approximate and approximate_within over grids of points."""
import math

import pytest

from tavrilon import Point3D
from tavrilon.surfaces import BSplineSurface

from bspline_dense_oracle import grid_parameters
from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
BUILD = ERRORS.BSplineConstructionError

OPTION = "parametrization must be 'chordal' or 'centripetal'"


def value_error(text, call):
    with pytest.raises(ValueError) as info:
        call()
    assert str(info.value) == text


def wavy(rows, cols):
    out = []
    for i in range(rows):
        x = (i / (rows - 1)) ** 1.3 * 4.0
        out.append([Point3D(x, j * (1 + 0.1 * j), math.sin(x) * math.cos(0.7 * j * (1 + 0.1 * j)))
                    for j in range(cols)])
    return out


def dist(a, b):
    return math.sqrt((a.x - b.x) ** 2 + (a.y - b.y) ** 2 + (a.z - b.z) ** 2)


def worst(surface, points, mode="centripetal"):
    us, vs = grid_parameters(points, mode)
    got = surface.eval_points([(u, v) for u in us for v in vs])
    want = [p for row in points for p in row]
    return max(dist(a, b) for a, b in zip(got, want))


def assert_plain(surface, p, q):
    assert not surface.is_rational()
    assert not surface.is_u_periodic() and not surface.is_v_periodic()
    assert surface.u_bounds() == (0.0, 1.0) and surface.v_bounds() == (0.0, 1.0)
    assert (surface.u_degree(), surface.v_degree()) == (p, q)
    assert surface.u_multiplicities()[0] == p + 1 and surface.v_multiplicities()[-1] == q + 1


CALLS = {
    "approximate": lambda pts, mode="centripetal", deg=(3, 3), poles=(4, 4):
        BSplineSurface.approximate(pts, deg[0], deg[1], poles[0], poles[1], mode),
    "approximate_within": lambda pts, mode="centripetal", deg=(3, 3), poles=None:
        BSplineSurface.approximate_within(pts, deg[0], deg[1], 0.1, mode),
}


@pytest.mark.parametrize("name", sorted(CALLS))
def test_failures_in_check_order(name):
    call = CALLS[name]
    value_error(OPTION, lambda: call([], "Chordal"))
    value_error(OPTION, lambda: call([], "centripetal "))
    # Text that cannot be encoded is an unknown option like any other.
    value_error(OPTION, lambda: call([], "\udcff"))
    with pytest.raises(TypeError) as info:
        call([], None)
    assert str(info.value).startswith("argument 'parametrization': ")
    value_error(BUILD.DegreeOutOfRange, lambda: call([], deg=(0, 3)))
    value_error(BUILD.DegreeOutOfRange, lambda: call([], deg=(3, 26)))
    value_error(BUILD.TooFewPoints, lambda: call([]))
    value_error(BUILD.TooFewPoints, lambda: call(wavy(2, 5)[:1]))
    value_error(BUILD.TooFewPoints, lambda: call([[Point3D(0, 0, 0)], [Point3D(1, 0, 0), Point3D(2, 0, 0)]]))
    ragged = wavy(3, 4)
    ragged[1] = ragged[1][:3]
    value_error(BUILD.PoleCountMismatch, lambda: call(ragged))
    same = [[Point3D(1, 2, 3)] * 4 for _ in range(4)]
    value_error(BUILD.CoincidentPoints, lambda: call(same, "chordal"))
    # Every row one repeated point: no line along v counts, the u pass does.
    stacked = [[Point3D(0, 0, i)] * 4 for i in range(4)]
    value_error(BUILD.CoincidentPoints, lambda: call(stacked))


def test_pole_count_checks_u_before_v():
    g = wavy(4, 4)
    call = CALLS["approximate"]
    value_error(BUILD.DegreeTooHighForPoints, lambda: call(g, poles=(3, 4)))
    value_error(BUILD.DegreeTooHighForPoints, lambda: call(g, poles=(0, 4)))
    value_error(BUILD.TooManyPoles, lambda: call(g, poles=(5, 0)))
    value_error(BUILD.DegreeTooHighForPoints, lambda: call(g, poles=(4, 3)))
    value_error(BUILD.TooManyPoles, lambda: call(g, poles=(4, 5)))
    value_error(BUILD.DegreeTooHighForPoints, lambda: BSplineSurface.approximate_within(wavy(3, 3), 3, 3, 0.1))
    value_error(BUILD.DegreeTooHighForPoints, lambda: BSplineSurface.approximate_within(wavy(5, 3), 1, 3, 0.1))


@pytest.mark.parametrize("mode", ["centripetal", "chordal"])
def test_full_counts_interpolate_at_the_grid_parameters(mode):
    g = wavy(4, 4)
    s = BSplineSurface.approximate(g, 3, 3, 4, 4, mode)
    assert_plain(s, 3, 3)
    assert (s.u_pole_count(), s.v_pole_count()) == (4, 4)
    assert worst(s, g, mode) <= 1e-12
    assert worst(s, g, "chordal" if mode == "centripetal" else "centripetal") > 1e-6


def test_default_is_centripetal():
    g = wavy(5, 6)
    assert BSplineSurface.approximate(g, 2, 2, 4, 4) == BSplineSurface.approximate(g, 2, 2, 4, 4, "centripetal")
    assert BSplineSurface.approximate(g, 2, 2, 4, 4) != BSplineSurface.approximate(g, 2, 2, 4, 4, "chordal")
    assert BSplineSurface.approximate_within(g, 2, 2, 0.01) == \
        BSplineSurface.approximate_within(g, 2, 2, 0.01, parametrization="centripetal")


def test_knots_on_a_uniform_lattice():
    g = [[Point3D(i, j, 0.1 * i * j) for j in range(5)] for i in range(5)]
    s = BSplineSurface.approximate(g, 2, 1, 4, 3)
    assert s.u_knots() == [0.0, 0.5, 1.0] and s.u_multiplicities() == [3, 1, 3]
    assert s.v_knots() == [0.0, 0.5, 1.0] and s.v_multiplicities() == [2, 1, 2]


def test_within_on_bilinear_data_gives_two_by_two():
    g = [[Point3D(3 * i / 5, 2 * j / 6 + 0.5 * i / 5, (i / 5) * (j / 6)) for j in range(7)] for i in range(6)]
    s = BSplineSurface.approximate_within(g, 1, 1, 1e-6)
    assert_plain(s, 1, 1)
    assert (s.u_pole_count(), s.v_pole_count()) == (2, 2)
    assert worst(s, g) <= 1e-6


@pytest.mark.parametrize("bound", [-1.0, nan])
def test_within_an_impossible_bound_interpolates(bound):
    g = wavy(4, 5)
    s = BSplineSurface.approximate_within(g, 3, 3, bound)
    assert (s.u_pole_count(), s.v_pole_count()) == (4, 5)
    assert worst(s, g) <= 1e-12


def test_within_an_infinite_bound_is_one_bezier_patch():
    s = BSplineSurface.approximate_within(wavy(9, 11), 3, 2, inf)
    assert (s.u_pole_count(), s.v_pole_count()) == (4, 3)
    assert s.u_knots() == [0.0, 1.0] and s.v_knots() == [0.0, 1.0]


@pytest.mark.parametrize("mode", ["centripetal", "chordal"])
def test_within_keeps_the_bound(mode):
    g = wavy(9, 11)
    s = BSplineSurface.approximate_within(g, 3, 3, 0.05, mode)
    assert_plain(s, 3, 3)
    assert worst(s, g, mode) <= 0.05
    assert s.u_pole_count() < 9 or s.v_pole_count() < 11


def test_degenerate_first_row_is_fitted():
    g = []
    for i in range(7):
        lat = -math.pi / 2 + math.pi * 0.9 * i / 6
        g.append([Point3D(math.cos(lat) * math.cos(1.5 * math.pi * j / 7),
                          math.cos(lat) * math.sin(1.5 * math.pi * j / 7), math.sin(lat)) for j in range(8)])
    g[0] = [Point3D(0, 0, -1)] * 8
    s = BSplineSurface.approximate_within(g, 3, 3, 1e-3)
    assert worst(s, g) <= 1e-3
    s = BSplineSurface.approximate(g, 3, 3, 7, 8)
    assert worst(s, g) <= 1e-12


# ---- least squares past the reach of the normal equations ----


def test_non_finite_points_are_refused():
    for bad in (Point3D(nan, 0, 0), Point3D(0, inf, 0), Point3D(0, 0, -inf)):
        g = wavy(4, 5)
        g[2][3] = bad
        value_error(BUILD.NonFinitePoint, lambda: BSplineSurface.approximate(g, 2, 2, 3, 3))
        value_error(BUILD.NonFinitePoint, lambda: BSplineSurface.approximate_within(g, 2, 2, 0.1))
        # The grid's shape is judged first, the pole counts after.
        value_error(BUILD.PoleCountMismatch, lambda: BSplineSurface.approximate(g + [g[0][:4]], 2, 2, 3, 3))
        value_error(BUILD.NonFinitePoint, lambda: BSplineSurface.approximate(g, 2, 2, 9, 9))


def test_huge_finite_points_are_fitted_on_finite_parameters():
    big = 1.7e308
    g = [[Point3D(big * (-1) ** (i + j), big * (j - 1) / 2, big * (i - 1) / 2) for j in range(3)] for i in range(3)]
    for s in (BSplineSurface.approximate_within(g, 1, 1, 1e300, "chordal"),
              BSplineSurface.approximate_within(g, 2, 2, -1.0)):
        assert all(math.isfinite(k) for k in s.u_knots() + s.v_knots())


np = pytest.importorskip("numpy")
from bspline_dense_oracle import flat_knots_of, separable_least_squares  # noqa: E402


@pytest.mark.parametrize("shape, degrees, poles", [
    # A hundred rows with a pole each: the normal equations along u square a
    # condition of 1e7 past their pivot test.
    ((100, 5), (3, 3), (100, 5)),
    ((100, 5), (3, 2), (99, 4)),
    ((5, 100), (3, 3), (5, 100)),
    # Hundreds of rows or columns with a pole each, or nearly.
    ((224, 4), (3, 2), (224, 4)),
    ((224, 4), (3, 2), (222, 3)),
    ((4, 300), (2, 5), (4, 300)),
    ((4, 300), (2, 3), (3, 297)),
])
@pytest.mark.parametrize("mode", ["centripetal", "chordal"])
def test_separable_least_squares_against_a_dense_solve(shape, degrees, poles, mode):
    rows, cols = shape
    g = [[Point3D(float(i), float(j), 0.01 * math.sin(i + 2 * j)) for j in range(cols)] for i in range(rows)]
    if poles == shape:
        g = [[Point3D(float(i), float(j), 0.0) for j in range(cols)] for i in range(rows)]
    s = BSplineSurface.approximate(g, degrees[0], degrees[1], poles[0], poles[1], mode)
    assert_plain(s, *degrees)
    assert (s.u_pole_count(), s.v_pole_count()) == poles
    # On the knots the surface has: with a pole per row or column the spread
    # knots fail the pivot test of the normal equations, and others are placed.
    expected = separable_least_squares(g, flat_knots_of(s.u_knots(), s.u_multiplicities()), degrees[0],
                                       flat_knots_of(s.v_knots(), s.v_multiplicities()), degrees[1], mode)
    got = np.array([[[q.x, q.y, q.z] for q in row] for row in s.poles()])
    data = np.array([[[q.x, q.y, q.z] for q in row] for row in g])
    assert np.abs(got - expected).max() <= 1e-6 * np.abs(data).max()
