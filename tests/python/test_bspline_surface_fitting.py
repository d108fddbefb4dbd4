"""BSplineSurface.approximate and approximate_within over grids of points."""
import math

import pytest

from tavrilon import Point3D
from tavrilon.surfaces import BSplineSurface

nan, inf = float("nan"), float("inf")

OPTION = "parametrization must be 'chordal' or 'centripetal'"
DEGREE = "degree must be between 1 and 25"
FEW = "interpolation needs at least two points"
RAGGED = "pole count is inconsistent with knots and multiplicities"
COINCIDE = "two consecutive interpolation points coincide"
DEGREE_HIGH = "interpolation degree exceeds pole count minus one"
TOO_MANY = "more poles requested than data points"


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


def params(lines, mode):
    """Shared parameters: the mean of the normalised cumulative (square roots
    of) chord lengths over the lines longer than 1e-7."""
    length = len(lines[0])
    mean = [0.0] * length
    used = 0
    for line in lines:
        steps = [dist(line[k - 1], line[k]) for k in range(1, length)]
        if sum(steps) <= 1e-7:
            continue
        used += 1
        run = [0.0]
        for c in steps:
            run.append(run[-1] + (math.sqrt(c) if mode == "centripetal" else c))
        mean = [m + r / run[-1] for m, r in zip(mean, run)]
    return [m / used for m in mean]


def grid_params(points, mode):
    columns = [list(col) for col in zip(*points)]
    return params(columns, mode), params(points, mode)


def worst(surface, points, mode="centripetal"):
    us, vs = grid_params(points, mode)
    got = surface.eval_points([(u, v) for u in us for v in vs])
    want = [p for row in points for p in row]
    return max(dist(a, b) for a, b in zip(got, want))


def assert_plain(surface, p, q):
    assert not surface.is_rational()
    assert not surface.is_u_periodic() and not surface.is_v_periodic()
    assert surface.u_bounds() == (0.0, 1.0) and surface.v_bounds() == (0.0, 1.0)
    assert (surface.u_degree(), surface.v_degree()) == (p, q)
    assert surface.u_multiplicities()[0] == p + 1 and surface.v_multiplicities()[-1] == q + 1


APPROX = "Least-squares B-spline fit through the grid `points[i][j]`."
WITHIN = ("Least-squares B-spline fit through the grid `points[i][j]` with as\n"
          "few poles as keep every point within `max_deviation` of the\nsurface.")
TAIL = "\n\n`parametrization` is `\"centripetal\"` (the default) or `\"chordal\"`."


def test_signatures_and_docstrings():
    assert BSplineSurface.approximate.__text_signature__ == (
        '(points, u_degree, v_degree, u_pole_count, v_pole_count, parametrization="centripetal")')
    assert BSplineSurface.approximate_within.__text_signature__ == (
        '(points, u_degree, v_degree, max_deviation, parametrization="centripetal")')
    assert BSplineSurface.approximate.__doc__ == APPROX + TAIL
    assert BSplineSurface.approximate_within.__doc__ == WITHIN + TAIL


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
    with pytest.raises(TypeError) as info:
        call([], None)
    assert str(info.value).startswith("argument 'parametrization': ")
    value_error(DEGREE, lambda: call([], deg=(0, 3)))
    value_error(DEGREE, lambda: call([], deg=(3, 26)))
    value_error(FEW, lambda: call([]))
    value_error(FEW, lambda: call(wavy(2, 5)[:1]))
    value_error(FEW, lambda: call([[Point3D(0, 0, 0)], [Point3D(1, 0, 0), Point3D(2, 0, 0)]]))
    ragged = wavy(3, 4)
    ragged[1] = ragged[1][:3]
    value_error(RAGGED, lambda: call(ragged))
    same = [[Point3D(1, 2, 3)] * 4 for _ in range(4)]
    value_error(COINCIDE, lambda: call(same, "chordal"))
    # Every row one repeated point: no line along v counts, the u pass does.
    stacked = [[Point3D(0, 0, i)] * 4 for i in range(4)]
    value_error(COINCIDE, lambda: call(stacked))


def test_pole_count_checks_u_before_v():
    g = wavy(4, 4)
    call = CALLS["approximate"]
    value_error(DEGREE_HIGH, lambda: call(g, poles=(3, 4)))
    value_error(DEGREE_HIGH, lambda: call(g, poles=(0, 4)))
    value_error(TOO_MANY, lambda: call(g, poles=(5, 0)))
    value_error(DEGREE_HIGH, lambda: call(g, poles=(4, 3)))
    value_error(TOO_MANY, lambda: call(g, poles=(4, 5)))
    value_error(DEGREE_HIGH, lambda: BSplineSurface.approximate_within(wavy(3, 3), 3, 3, 0.1))
    value_error(DEGREE_HIGH, lambda: BSplineSurface.approximate_within(wavy(5, 3), 1, 3, 0.1))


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
