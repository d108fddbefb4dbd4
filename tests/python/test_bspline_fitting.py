"""BSplineCurve3D.interpolate, approximate and approximate_within."""
import math
import os
import random

import pytest

from tavrilon import Point3D, Vector3D
from tavrilon.curves import BSplineCurve3D

from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
BUILD = ERRORS.BSplineConstructionError

OPTION = "parametrization must be 'chordal' or 'centripetal'"


def helix(n):
    pts = []
    for i in range(n):
        t = i / (n - 1)
        pts.append(Point3D(math.cos(6 * t) * (1 + 0.3 * t), math.sin(6 * t), 2 * t + 0.2 * math.sin(17 * t)))
    return pts


def zigzag(n):
    return [Point3D(i, (i * 7) % 5, (i * 3) % 4) for i in range(n)]


def parameters(points, mode):
    steps = [a.distance(b) for a, b in zip(points, points[1:])]
    if mode == "centripetal":
        steps = [math.sqrt(s) for s in steps]
    total = sum(steps)
    t, s = [0.0], 0.0
    for step in steps:
        s += step
        t.append(s / total)
    t[-1] = 1.0
    return t


def value_error(message, call):
    with pytest.raises(ValueError) as info:
        call()
    assert str(info.value) == message


# ---- calling the static methods ----

def test_static_methods_by_position_keyword_and_instance():
    pts = helix(12)
    a = BSplineCurve3D.interpolate(pts, 3)
    b = BSplineCurve3D.interpolate(points=pts, degree=3, parametrization="centripetal")
    c = a.interpolate(tuple(pts), 3)
    assert a == b == c
    assert BSplineCurve3D.approximate(pts, degree=2, num_poles=5) == a.approximate(pts, 2, 5, "centripetal")
    assert BSplineCurve3D.approximate_within(pts, 3, max_deviation=0.1) == a.approximate_within(pts, 3, 0.1)


def test_binding_errors():
    with pytest.raises(TypeError) as info:
        BSplineCurve3D.interpolate(helix(4))
    assert str(info.value) == "BSplineCurve3D.interpolate() missing 1 required positional argument: 'degree'"
    with pytest.raises(TypeError) as info:
        BSplineCurve3D.approximate(helix(4), 1, 2, "chordal", 5)
    assert str(info.value) == "BSplineCurve3D.approximate() takes from 3 to 4 positional arguments but 5 were given"
    with pytest.raises(TypeError, match="^argument 'points': "):
        BSplineCurve3D.interpolate("abc", 1)
    with pytest.raises(TypeError, match="^argument 'points': "):
        BSplineCurve3D.interpolate([Point3D(0, 0, 0), (1, 1, 1)], 1)
    with pytest.raises(OverflowError):
        BSplineCurve3D.interpolate(helix(4), -1)
    with pytest.raises(OverflowError):
        BSplineCurve3D.approximate(helix(4), 1, -1)
    with pytest.raises(TypeError, match="^argument 'max_deviation': "):
        BSplineCurve3D.approximate_within(helix(4), 1, "x")


# ---- the option string ----

CALLS = {
    "interpolate": lambda pts, mode: BSplineCurve3D.interpolate(pts, 0, mode),
    "approximate": lambda pts, mode: BSplineCurve3D.approximate(pts, 0, 0, mode),
    "approximate_within": lambda pts, mode: BSplineCurve3D.approximate_within(pts, 0, 1.0, mode),
}


@pytest.mark.parametrize("name", sorted(CALLS))
@pytest.mark.parametrize("mode", ["CHORDAL", "Chordal", " chordal", "chordal ", "", "uniform", "centripetal\0",
                                  "chordl", "\udcff", "chordal\udcff", "\ud800centripetal"])
def test_refused_option_wins_over_every_library_error(name, mode):
    value_error(OPTION, lambda: CALLS[name]([], mode))


@pytest.mark.parametrize("name", sorted(CALLS))
def test_none_is_not_an_option(name):
    with pytest.raises(TypeError) as info:
        CALLS[name]([], None)
    assert str(info.value).startswith("argument 'parametrization': ")


def test_omitted_option_is_centripetal():
    pts = zigzag(9)
    assert BSplineCurve3D.interpolate(pts, 3) == BSplineCurve3D.interpolate(pts, 3, "centripetal")
    assert BSplineCurve3D.interpolate(pts, 3) != BSplineCurve3D.interpolate(pts, 3, "chordal")
    assert BSplineCurve3D.approximate(pts, 2, 5) == BSplineCurve3D.approximate(pts, 2, 5, "centripetal")


# ---- errors in order ----

TWO = [Point3D(0, 0, 0), Point3D(1, 0, 0)]
REPEATED = [Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(1, 0, 0), Point3D(2, 0, 0), Point3D(3, 1, 0)]
CLOSE = [Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(1, 1e-8, 0), Point3D(2, 0, 0), Point3D(3, 1, 0)]


@pytest.mark.parametrize("message, args", [
    (BUILD.TooFewPoints, ([], 0)),
    (BUILD.TooFewPoints, ([Point3D(0, 0, 0)], 0)),
    (BUILD.TooFewPoints, ([Point3D(0, 0, 0)], 1)),
    (BUILD.DegreeOutOfRange, (REPEATED, 0)),
    (BUILD.DegreeOutOfRange, (REPEATED, 26)),
    (BUILD.DegreeTooHighForPoints, (REPEATED[:3], 3)),
    (BUILD.DegreeTooHighForPoints, (REPEATED, 5)),
    (BUILD.CoincidentPoints, (REPEATED, 4)),
    (BUILD.CoincidentPoints, (CLOSE, 1)),
    (BUILD.NonFinitePoint, (REPEATED + [Point3D(nan, 0, 0)], 4)),
    (BUILD.DegreeTooHighForPoints, (REPEATED + [Point3D(nan, 0, 0)], 6)),
])
def test_interpolate_errors(message, args):
    value_error(message, lambda: BSplineCurve3D.interpolate(*args))


@pytest.mark.parametrize("message, args", [
    (BUILD.TooFewPoints, ([], 0, 0)),
    (BUILD.TooFewPoints, ([Point3D(0, 0, 0)], 0, 5)),
    (BUILD.DegreeOutOfRange, (REPEATED, 0, 0)),
    (BUILD.DegreeOutOfRange, (REPEATED, 26, 100)),
    (BUILD.DegreeTooHighForPoints, (REPEATED, 1, 0)),
    (BUILD.DegreeTooHighForPoints, (REPEATED, 3, 3)),
    (BUILD.DegreeTooHighForPoints, (TWO, 3, 3)),
    (BUILD.TooManyPoles, (REPEATED, 1, 6)),
    (BUILD.TooManyPoles, (TWO, 1, 3)),
    (BUILD.CoincidentPoints, (REPEATED, 1, 5)),
    (BUILD.CoincidentPoints, (CLOSE, 3, 4)),
    (BUILD.NonFinitePoint, ([Point3D(0, 0, 0), Point3D(nan, 0, 0), Point3D(2, 0, 0), Point3D(3, 1, 0)], 1, 3)),
    (BUILD.NonFinitePoint, (REPEATED + [Point3D(0, inf, 0)], 1, 5)),
    (BUILD.TooManyPoles, (REPEATED + [Point3D(0, inf, 0)], 1, 7)),
    # A step of 2e-7 beside 1e10 vanishes: two equal parameters double a knot,
    # and the pole between the copies sees no data.
    (BUILD.PoleCountMismatch, ([Point3D(0, 0, 0), Point3D(5e9, 0, 0), Point3D(5e9, 2e-7, 0), Point3D(1e10, 0, 0)], 1, 4,
                "chordal")),
])
def test_approximate_errors(message, args):
    value_error(message, lambda: BSplineCurve3D.approximate(*args))


@pytest.mark.parametrize("message, args", [
    (BUILD.TooFewPoints, ([], 0, 1.0)),
    (BUILD.TooFewPoints, ([Point3D(0, 0, 0)], 0, -1.0)),
    (BUILD.DegreeOutOfRange, (REPEATED, 0, 1.0)),
    (BUILD.DegreeOutOfRange, (REPEATED, 26, 1.0)),
    (BUILD.DegreeTooHighForPoints, (REPEATED[:3], 3, 1.0)),
    (BUILD.CoincidentPoints, (REPEATED, 4, 1.0)),
    (BUILD.CoincidentPoints, (CLOSE, 1, 1.0)),
    (BUILD.NonFinitePoint, (REPEATED + [Point3D(0, 0, -inf)], 4, 1.0)),
])
def test_approximate_within_errors(message, args):
    value_error(message, lambda: BSplineCurve3D.approximate_within(*args))


def test_repeated_point_with_another_between_is_accepted():
    pts = [Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(0, 0, 0), Point3D(1, 1, 0)]
    assert BSplineCurve3D.interpolate(pts, 2).poles()[0] == pts[0]
    assert BSplineCurve3D.approximate(pts, 1, 3).degree() == 1
    assert BSplineCurve3D.approximate_within(pts, 1, 0.1).bounds() == (0.0, 1.0)


def test_vanishing_parameter_step_is_refused_before_interpolating():
    # Points 1e-3 apart beside a length of 2e20: their normalised parameters coincide.
    pts = [Point3D(0, 0, 0), Point3D(1e20, 0, 0), Point3D(1e20, 1e-3, 0), Point3D(2e20, 1e-3, 0)]
    value_error(BUILD.CoincidentPoints, lambda: BSplineCurve3D.interpolate(pts, 3, "chordal"))
    value_error(BUILD.CoincidentPoints, lambda: BSplineCurve3D.approximate_within(pts, 1, -1.0, "chordal"))
    assert BSplineCurve3D.approximate(pts, 1, 3, "chordal").poles()


# ---- results ----

def assert_fit_shape(curve, degree, poles):
    assert curve.degree() == degree
    assert len(curve.poles()) == poles
    assert curve.bounds() == (0.0, 1.0)
    assert not curve.is_periodic()
    assert not curve.is_rational()
    assert curve.weights() is None
    multiplicities = curve.multiplicities()
    assert multiplicities[0] == multiplicities[-1] == degree + 1
    assert sum(multiplicities) == poles + degree + 1


@pytest.mark.parametrize("mode", ["chordal", "centripetal"])
@pytest.mark.parametrize("degree", [1, 2, 3, 5])
def test_interpolate_passes_through_every_point_at_its_parameter(mode, degree):
    pts = zigzag(17)
    curve = BSplineCurve3D.interpolate(pts, degree, mode)
    assert_fit_shape(curve, degree, len(pts))
    for t, p in zip(parameters(pts, mode), pts):
        assert curve.eval_point(t).distance(p) < 1e-12
    assert curve.poles()[0] == pts[0] and curve.poles()[-1] == pts[-1]
    assert curve.eval_point(0.0) == pts[0]


def test_interpolate_four_points_cubic_is_one_bezier_span():
    pts = zigzag(4)
    curve = BSplineCurve3D.interpolate(pts, 3)
    assert curve.knots() == [0.0, 1.0]
    assert curve.multiplicities() == [4, 4]
    assert curve.eval_point(0.0) == pts[0]
    assert curve.eval_point(1.0).distance(pts[-1]) < 1e-15


def test_interpolate_two_points_degree_one():
    pts = [Point3D(1, 2, 3), Point3D(4, 6, 3)]
    curve = BSplineCurve3D.interpolate(pts, 1)
    assert curve.poles() == pts
    assert curve.knots() == [0.0, 1.0] and curve.multiplicities() == [2, 2]


def test_non_finite_points_are_refused_by_every_fit():
    # Their parameters, and the knots among them, would be NaN; the curve
    # would then fail its own queries.
    pts = [Point3D(-3, -1.95, -2.946), Point3D(-1.0, 0.76, -5.28), Point3D(6.0, -4.01, nan)]
    value_error(BUILD.NonFinitePoint, lambda: BSplineCurve3D.interpolate(pts, True))
    value_error(BUILD.NonFinitePoint, lambda: BSplineCurve3D.approximate(pts, 1, 3))
    value_error(BUILD.NonFinitePoint, lambda: BSplineCurve3D.approximate_within(pts, 1, 0.5))
    value_error(BUILD.NonFinitePoint, lambda: BSplineCurve3D.interpolate(pts[:2] + [Point3D(inf, 0, 0)], 2))


def test_huge_finite_points_are_fitted_on_finite_parameters():
    big = 1.7e308
    pts = [Point3D(-big, 0, 0), Point3D(big, 0, 0), Point3D(big, big, 0), Point3D(0, big, 0)]
    for curve in (BSplineCurve3D.interpolate(pts, 1, "chordal"),
                  BSplineCurve3D.approximate_within(pts, 1, 1e300, "chordal")):
        assert all(math.isfinite(k) for k in curve.knots())
        assert curve.contains(pts[2]) in (True, False)


@pytest.mark.parametrize("mode", ["chordal", "centripetal"])
def test_approximate_has_the_requested_poles(mode):
    pts = helix(60)
    for poles in (4, 9, 30, 60):
        curve = BSplineCurve3D.approximate(pts, 3, poles, mode)
        assert_fit_shape(curve, 3, poles)
    bezier = BSplineCurve3D.approximate(pts, 3, 4, mode)
    assert bezier.knots() == [0.0, 1.0]
    # Least squares does not pin the ends.
    assert bezier.eval_point(0.0) != pts[0]


def test_approximate_with_as_many_poles_as_points_interpolates():
    pts = zigzag(12)
    curve = BSplineCurve3D.approximate(pts, 3, 12, "chordal")
    for t, p in zip(parameters(pts, "chordal"), pts):
        assert curve.eval_point(t).distance(p) < 1e-9


def test_approximate_collinear_points_give_collinear_poles():
    pts = [Point3D(1 + 2 * s, -1 + s, 3 - 0.5 * s) for s in (i + 0.3 * math.sin(i) for i in range(25))]
    curve = BSplineCurve3D.approximate(pts, 3, 7)
    a, b = pts[0], pts[-1]
    direction = Vector3D(b.x - a.x, b.y - a.y, b.z - a.z)
    for q in curve.poles():
        d = Vector3D(q.x - a.x, q.y - a.y, q.z - a.z)
        assert d.cross(direction).magnitude() < 1e-9 * (1 + d.magnitude()) * direction.magnitude()


def test_approximate_within_straight_line_degree_one_has_two_poles():
    pts = [Point3D(1 + i * i, 2 - 0.5 * i * i, 0.25 * i * i) for i in range(20)]
    curve = BSplineCurve3D.approximate_within(pts, 1, 1e-6, "chordal")
    assert_fit_shape(curve, 1, 2)


@pytest.mark.parametrize("bound", [-1.0, 0.0, nan])
def test_approximate_within_unreachable_bound_interpolates(bound):
    pts = zigzag(15)
    curve = BSplineCurve3D.approximate_within(pts, 3, bound)
    assert curve == BSplineCurve3D.interpolate(pts, 3)
    assert len(curve.poles()) == 15


@pytest.mark.parametrize("count, degree, bound, mode, poles", [
    (40, 3, 1e-2, "chordal", 16),
    (40, 3, 1e-2, "centripetal", 13),
    (100, 3, 1e-3, "chordal", 29),
    (100, 3, 1e-3, "centripetal", 22),
    (1000, 3, 1e-3, "chordal", 30),
    (1000, 3, 1e-3, "centripetal", 23),
    (300, 1, 1e-3, "chordal", 74),
    (300, 5, 1e-5, "centripetal", 42),
])
def test_approximate_within_pole_counts_and_bound(count, degree, bound, mode, poles):
    pts = helix(count)
    curve = BSplineCurve3D.approximate_within(pts, degree, bound, mode)
    assert_fit_shape(curve, degree, poles)
    for t, p in zip(parameters(pts, mode), pts):
        assert curve.eval_point(t).distance(p) <= bound * (1 + 1e-9)


def test_approximate_within_bezier_when_one_span_fits():
    pts = [Point3D(s, 2 * s, 1 - s) for s in (i * i / 24 for i in range(25))]
    curve = BSplineCurve3D.approximate_within(pts, 3, 1e-6, "chordal")
    assert_fit_shape(curve, 3, 4)
    assert curve.knots() == [0.0, 1.0]


# ---- least squares checked against an independent dense solve ----

np = pytest.importorskip("numpy")
from bspline_dense_oracle import (  # noqa: E402
    assert_least_squares, design_matrix, evenly_averaged_knots, flat_knots_of, library_parameters)


FIT_SEEDS = int(os.environ.get("TAVRILON_FIT_SEEDS", "16"))


def helix_turns(count):
    return [Point3D(math.cos(0.1 * i), math.sin(0.1 * i), 0.05 * i) for i in range(count)]


@pytest.mark.parametrize("points, degree, poles", [
    # Collinear, one pole per point: the normal equations square a condition
    # of 1e7 past their pivot test.
    ([Point3D(float(i), 0.0, 0.0) for i in range(100)], 3, 100),
    (helix_turns(200), 3, 198),
    (helix_turns(200), 3, 199),
    (helix_turns(200), 3, 200),
    (helix(200), 3, 200),
    (zigzag(60), 5, 58),
])
@pytest.mark.parametrize("mode", ["chordal", "centripetal"])
def test_well_posed_fits_that_defeat_the_normal_equations(points, degree, poles, mode):
    curve = BSplineCurve3D.approximate(points, degree, poles, mode)
    assert_fit_shape(curve, degree, poles)
    assert_least_squares(curve, points, mode)
    if poles == len(points):
        # A square system: the fit interpolates.
        t = library_parameters(points, mode)
        for i in range(0, len(points), 7):
            assert curve.eval_point(t[i]).distance(points[i]) < 1e-6 * (1 + abs(points[i].x))


def test_collinear_points_with_a_pole_each_give_collinear_poles():
    curve = BSplineCurve3D.approximate([Point3D(float(i), 0.0, 0.0) for i in range(100)], 3, 100)
    assert all(abs(q.y) < 1e-12 and abs(q.z) < 1e-12 for q in curve.poles())
    assert abs(curve.poles()[0].x) < 1e-9 and abs(curve.poles()[-1].x - 99.0) < 1e-9


def fit_corpus(seed):
    """Pole counts at and just below the number of points, where the normal
    equations fail most often, over a seeded shape."""
    rng = random.Random(seed)
    m = rng.choice([6, 10, 25, 60, 120])
    kind = rng.randrange(4)
    if kind == 0:
        pts = [Point3D(rng.uniform(-10, 10), rng.uniform(-10, 10), rng.uniform(-10, 10)) for _ in range(m)]
    elif kind == 1:
        pts = helix_turns(m)
    elif kind == 2:
        x, pts = 0.0, []
        for _ in range(m):
            x += rng.choice([0.001, 1.0, 5.0])
            pts.append(Point3D(x, math.sin(x), math.cos(2 * x)))
    else:
        pts = [Point3D(i, (i * 7) % 5, (i * 3) % 4) for i in range(m)]
    degree = rng.randint(1, min(5, m - 1))
    mode = rng.choice(["chordal", "centripetal"])
    for poles in sorted({m, m - 1, m - 2, max(degree + 1, m - 5)}):
        if poles > degree:
            yield pts, degree, poles, mode


@pytest.mark.parametrize("seed", range(FIT_SEEDS))
def test_fits_near_the_point_count_are_least_squares_or_singular(seed):
    for pts, degree, poles, mode in fit_corpus(seed):
        try:
            curve = BSplineCurve3D.approximate(pts, degree, poles, mode)
        except ValueError as e:
            # Refused only when the observation matrix is singular to working
            # precision even on the knots averaged over evenly chosen
            # parameters, which are placed where spread knots fail.
            assert str(e) == BUILD.PoleCountMismatch
            t = library_parameters(pts, mode)
            assert np.linalg.cond(design_matrix(evenly_averaged_knots(t, poles, degree), degree, t)) > 1e13
            continue
        assert_least_squares(curve, pts, mode)


# ---- a pole per point, or nearly, over hundreds and thousands of points ----


def slow_helix(count):
    """0.1 rad and 0.02 along the axis per point."""
    return [Point3D(math.cos(0.1 * i), math.sin(0.1 * i), 0.02 * i) for i in range(count)]


def clustered(count):
    """Steps of 0.01, 1 and 3 in turn along a wave."""
    x, pts = 0.0, []
    for i in range(count):
        x += (0.01, 1.0, 3.0)[i % 3]
        pts.append(Point3D(x, math.sin(x), math.cos(2 * x)))
    return pts


def seeded_cloud(count):
    rng = random.Random(count)
    return [Point3D(rng.uniform(-10, 10), rng.uniform(-10, 10), rng.uniform(-10, 10)) for _ in range(count)]


def helix_distance(points):
    """The largest distance of the points from the slow helix, measured as the
    larger of the radial gap and the axial gap at the unwrapped angle."""
    worst, turn, last = 0.0, 0.0, 0.0
    for q in points:
        a = math.atan2(q.y, q.x)
        if a + turn < last - math.pi:
            turn += 2 * math.pi
        last = a + turn
        worst = max(worst, abs(math.hypot(q.x, q.y) - 1.0), abs(q.z - 0.2 * last))
    return worst


def rms_residual(curve, points, mode):
    t = library_parameters(points, mode)
    return math.sqrt(sum(p.distance(q) ** 2 for p, q in zip(curve.eval_points(t), points)) / len(points))


def assert_valid_knots(curve, degree, poles):
    """Distinct increasing knots on [0, 1] that the validating constructor
    accepts, giving back the same curve."""
    assert_fit_shape(curve, degree, poles)
    knots, mults = curve.knots(), curve.multiplicities()
    assert knots[0] == 0.0 and knots[-1] == 1.0
    assert all(a < b for a, b in zip(knots, knots[1:]))
    assert all(1 <= m <= degree for m in mults[1:-1])
    rebuilt = BSplineCurve3D(degree, curve.poles(), knots, mults, False)
    t = [i / 97 for i in range(98)]
    assert rebuilt.eval_points(t) == curve.eval_points(t)


@pytest.mark.parametrize("shape, count, degree, poles", [
    ("helix", 224, 3, 224),
    ("helix", 224, 3, 223),
    ("helix", 224, 3, 222),
    ("helix", 224, 3, 200),
    ("helix", 224, 3, 150),
    ("helix", 500, 3, 500),
    ("helix", 500, 5, 497),
    ("helix", 500, 7, 500),
    ("helix", 2000, 3, 2000),
    ("helix", 2000, 3, 1999),
    ("helix", 3000, 5, 2990),
    ("cloud", 300, 3, 300),
    ("cloud", 300, 3, 298),
    ("zigzag", 400, 3, 400),
    ("zigzag", 400, 2, 396),
    ("clustered", 240, 3, 240),
    ("clustered", 240, 3, 237),
    ("line", 300, 3, 300),
])
@pytest.mark.parametrize("mode", ["chordal", "centripetal"])
def test_many_poles_fit_whatever_their_count(shape, count, degree, poles, mode):
    pts = {"helix": slow_helix, "cloud": seeded_cloud, "zigzag": zigzag, "clustered": clustered,
           "line": lambda n: [Point3D(float(i), 0.0, 0.0) for i in range(n)]}[shape](count)
    size = max(max(abs(q.x), abs(q.y), abs(q.z)) for q in pts)
    curve = BSplineCurve3D.approximate(pts, degree, poles, mode)
    assert_valid_knots(curve, degree, poles)
    # No pole flies off: the system behind them is well conditioned.
    assert max(max(abs(q.x), abs(q.y), abs(q.z)) for q in curve.poles()) <= 3 * size
    if count <= 300:
        assert_least_squares(curve, pts, mode)
    # A known-good fit: the interpolating curve for a pole per point, else
    # the fit with half as many poles, whose spread knots are well
    # conditioned.
    if poles == count:
        known = BSplineCurve3D.interpolate(pts, degree, mode)
        # The fit interpolates too, ends included.
        t = library_parameters(pts, mode)
        for p, q in zip(curve.eval_points(t), pts):
            assert p.distance(q) <= 1e-9 * size
    else:
        known = BSplineCurve3D.approximate(pts, degree, (count + degree) // 2, mode)
        assert rms_residual(curve, pts, mode) <= rms_residual(known, pts, mode) * (1 + 1e-9) + 1e-12 * size
    if shape == "helix":
        # Between the points the fit stays as close to the helix.
        dense = [i / (8 * count) for i in range(8 * count + 1)]
        assert helix_distance(curve.eval_points(dense)) <= 2 * helix_distance(known.eval_points(dense)) + 1e-9
    if shape == "line":
        assert all(q.y == 0.0 and q.z == 0.0 for q in curve.poles())


def test_the_issue_helix_with_a_pole_per_point():
    pts = slow_helix(224)
    curve = BSplineCurve3D.approximate(pts, 3, 224)
    reference = BSplineCurve3D.interpolate(pts, 3)
    # The least-squares fit with a pole per point is the interpolating curve.
    assert curve.knots() == reference.knots()
    assert curve.multiplicities() == reference.multiplicities()
    for p, q in zip(curve.poles(), reference.poles()):
        assert p.distance(q) <= 1e-12
