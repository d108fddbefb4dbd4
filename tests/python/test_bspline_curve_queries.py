"""BSplineCurve3D queries: evaluation against an independent evaluator, derivatives,
projection, extrema, containment, length, transforms and periodic curves."""
import math
import random

import pytest

from tavrilon import Axis3D, Point3D, Tolerance, Transform, Vector3D
from tavrilon.curves import BSplineCurve3D

from de_boor_oracle import Direction
from profile_minima import profile_minima

nan, inf = float("nan"), float("inf")
HALF_SQRT2 = math.sqrt(0.5)


# ---- a plain-Python reference evaluator ----------------------------------------

class Reference:
    """The curve evaluated by the tests' own evaluator, over one direction."""

    def __init__(self, degree, poles, weights, knots, mults, periodic):
        self.d = Direction(degree, knots, mults, periodic)
        self.a, self.b = self.d.a, self.d.b
        w = list(weights) if weights is not None else [1.0] * len(poles)
        self.h = [(q.x * wk, q.y * wk, q.z * wk, wk) for q, wk in zip(poles, w)]

    def point(self, u):
        """De Boor's algorithm on homogeneous poles."""
        x, y, z, w = self.d.de_boor(u, lambda k: self.h[k])
        return (x / w, y / w, z / w)

    def derivatives(self, u):
        """Point, first and second derivative from the Cox-de Boor recursion."""
        A = [[0.0, 0.0, 0.0] for _ in range(3)]
        W = [0.0, 0.0, 0.0]
        for k, ns in self.d.basis(u):
            for order in range(3):
                W[order] += ns[order] * self.h[k][3]
                for c in range(3):
                    A[order][c] += ns[order] * self.h[k][c]
        C0 = [a / W[0] for a in A[0]]
        C1 = [(a - W[1] * c) / W[0] for a, c in zip(A[1], C0)]
        C2 = [(a - 2 * W[1] * c1 - W[2] * c0) / W[0] for a, c1, c0 in zip(A[2], C1, C0)]
        return C0, C1, C2


def random_poles(rng, n, scale=10.0):
    return [Point3D(rng.uniform(-scale, scale), rng.uniform(-scale, scale), rng.uniform(-scale, scale))
            for _ in range(n)]


def catalogue():
    rng = random.Random(20261214)
    out = {}

    def add(name, degree, n, knots, mults, periodic, rational=False):
        poles = random_poles(rng, n)
        weights = [rng.uniform(0.3, 3.0) for _ in range(n)] if rational else None
        out[name] = (degree, poles, weights, knots, mults, periodic)

    add("clamped cubic", 3, 8, [0.0, 0.5, 1.25, 2.0, 3.0], [4, 1, 2, 1, 4], False)
    add("clamped cubic rational", 3, 8, [0.0, 0.5, 1.25, 2.0, 3.0], [4, 1, 2, 1, 4], False, True)
    add("unclamped quadratic", 2, 6, [0.0, 1.0, 2.5, 3.0, 4.0, 5.5, 6.0, 7.0, 8.0], [1] * 9, False)
    add("unclamped rational cubic", 3, 6, [-1.0, 0.0, 0.4, 1.0, 2.0, 2.1, 3.5, 4.0, 5.0, 6.0], [1] * 10, False,
        True)
    add("periodic cubic m0=1", 3, 6, [0.0, 1.0, 1.5, 3.0, 4.0, 5.0, 6.5], [1] * 7, True)
    add("periodic quadratic m0=2", 2, 6, [0.0, 1.0, 2.0, 3.0], [2, 2, 2, 2], True, True)
    add("periodic quartic rational", 4, 7, [-2.0, -1.0, 0.0, 0.5, 2.0, 3.0, 4.0, 5.0], [1] * 8, True, True)
    add("degree 1", 1, 5, [0.0, 1.0, 1.5, 3.0, 4.0], [2, 1, 1, 1, 2], False)
    add("degree 9 unclamped", 9, 12, [float(i) for i in range(22)], [1] * 22, False)
    add("degree 25 clamped rational", 25, 28, [0.0, 0.3, 1.0], [26, 2, 26], False, True)
    # Fewer poles than a span needs: pole indices wrap more than once.
    add("periodic cubic rational two poles", 3, 2, [0.0, 1.0, 2.5], [1, 1, 1], True, True)
    return out


CURVES = catalogue()


def build(args):
    degree, poles, weights, knots, mults, periodic = args
    if weights is None:
        return BSplineCurve3D(degree, poles, knots, mults, periodic)
    return BSplineCurve3D.new_rational(degree, poles, weights, knots, mults, periodic)


def scale_of(args):
    return max(max(abs(q.x), abs(q.y), abs(q.z)) for q in args[1])


def sample_parameters(curve, count, rng, margin=0.0):
    a, b = curve.bounds()
    knots = [k for k in curve.knots() if a <= k <= b]
    us = [rng.uniform(a - margin, b + margin) for _ in range(count)]
    return us + knots + [a, b]


def coords(p):
    return (p.x, p.y, p.z)


def assert_near(got, want, eps):
    assert all(abs(g - w) <= eps for g, w in zip(got, want)), (got, want)


@pytest.mark.parametrize("name", list(CURVES))
def test_eval_point_matches_de_boor(name):
    args = CURVES[name]
    curve, ref = build(args), Reference(*args)
    eps = 1e-11 * scale_of(args) * (1 if args[0] < 9 else 1e3)
    rng = random.Random(7)
    for u in sample_parameters(curve, 60, rng, margin=2.0):
        assert_near(coords(curve.eval_point(u)), ref.point(u), eps)


@pytest.mark.parametrize("name", list(CURVES))
def test_derivatives_match_cox_de_boor(name):
    args = CURVES[name]
    curve, ref = build(args), Reference(*args)
    rng = random.Random(8)
    a, b = curve.bounds()
    breaks = set(curve.knots())
    for u in [rng.uniform(a, b) for _ in range(30)]:
        if any(abs(u - k) < 1e-6 for k in breaks):
            continue
        _, d1, d2 = ref.derivatives(u)
        size1 = max(1.0, max(map(abs, d1)))
        size2 = max(1.0, max(map(abs, d2)))
        factor = 1e-9 if args[0] < 9 else 1e-6
        assert_near(curve.eval_derivative(u, 1).components(), d1, factor * size1)
        assert_near(curve.eval_derivative(u, 2).components(), d2, factor * size2)


def test_reference_agrees_with_itself():
    # De Boor and Cox-de Boor agree, so the two halves of the oracle back each other up.
    for args in CURVES.values():
        ref = Reference(*args)
        for u in (ref.a + 0.1 * (ref.b - ref.a), ref.a + 0.77 * (ref.b - ref.a)):
            assert_near(ref.derivatives(u)[0], ref.point(u), 1e-9 * scale_of(args))


def test_eval_points_matches_eval_point():
    curve = build(CURVES["clamped cubic rational"])
    us = [0.1, 2.5, -4.0, 9.0, 1.25]
    points = curve.eval_points(us)
    assert points == [curve.eval_point(u) for u in us]
    assert curve.eval_points(tuple(us)) == points
    assert curve.eval_points([]) == []
    with pytest.raises(TypeError, match="^argument 'us': "):
        curve.eval_points("0.5")


def test_open_curve_clamps_and_periodic_curve_wraps():
    open_ = build(CURVES["clamped cubic"])
    a, b = open_.bounds()
    assert open_.eval_point(b + 5.0) == open_.eval_point(b)
    assert open_.eval_point(a - 1e9) == open_.eval_point(a)
    assert open_.eval_point(b) == open_.poles()[-1]
    assert open_.eval_point(a) == open_.poles()[0]
    unclamped = build(CURVES["unclamped quadratic"])
    a, b = unclamped.bounds()
    assert unclamped.eval_point(b + 3.0) == unclamped.eval_point(b)
    periodic = build(CURVES["periodic cubic m0=1"])
    a, b = periodic.bounds()
    for u in (a + 0.3, a + 2.0, b - 0.1):
        for turns in (-2, 1, 3):
            assert_near(coords(periodic.eval_point(u + turns * (b - a))), coords(periodic.eval_point(u)), 1e-9)
    assert_near(coords(periodic.eval_point(a)), coords(periodic.eval_point(b)), 1e-12)


def polyline():
    return BSplineCurve3D(1, [Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(1, 1, 0)], [0.0, 1.0, 2.0], [2, 1, 2],
                          False)


@pytest.mark.parametrize("u, expected", [
    (0.5, (0.5, 0.0, 0.0)),
    (1.0, (1.0, 0.0, 0.0)),  # an interior knot starts the next span
    (1.5, (1.0, 0.5, 0.0)),
    (-3.0, (0.0, 0.0, 0.0)),
    (9.0, (1.0, 1.0, 0.0)),
])
def test_polyline_points(u, expected):
    assert coords(polyline().eval_point(u)) == expected


def test_polyline_derivatives():
    curve = polyline()
    assert curve.eval_derivative(0.5, 1).components() == (1.0, 0.0, 0.0)
    assert curve.eval_derivative(0.5, 2).components() == (0.0, 0.0, 0.0)
    assert curve.eval_derivative(1.5, 1).components() == (0.0, 1.0, 0.0)


def test_rational_quarter_circle_points():
    curve = quarter_circle()
    for i in range(101):
        p = curve.eval_point(i / 100)
        assert math.hypot(p.x, p.y) == pytest.approx(1.0, abs=1e-15) and p.z == 0.0
    assert_near(coords(curve.eval_point(0.5)), (HALF_SQRT2, HALF_SQRT2, 0.0), 1e-15)


def test_nan_weight_spoils_only_the_spans_it_supports():
    poles = [Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(1, 1, 0)]
    curve = BSplineCurve3D.new_rational(1, poles, [1.0, 1.0, nan], [0.0, 1.0, 2.0], [2, 1, 2], False)
    assert coords(curve.eval_point(0.5)) == (0.5, 0.0, 0.0)
    assert all(math.isnan(c) for c in coords(curve.eval_point(1.5)))


def test_nan_and_infinite_parameters():
    # No parameter of a curve is NaN or infinite: every coordinate comes out
    # NaN, open or periodic, for points, derivatives and runs of parameters.
    open_ = build(CURVES["clamped cubic rational"])
    assert all(math.isnan(c) for c in coords(open_.eval_point(nan)))
    for name in ("periodic cubic m0=1", "periodic quadratic m0=2"):
        periodic = build(CURVES[name])
        lo = periodic.bounds()[0]
        for u in (nan, inf, -inf):
            assert all(math.isnan(c) for c in coords(periodic.eval_point(u)))
            assert all(math.isnan(c) for c in periodic.eval_derivative(u, 1).components())
            assert all(math.isnan(c) for c in periodic.eval_derivative(u, 2).components())
            run = periodic.eval_points([lo, u, lo])
            assert run[0] == run[2] == periodic.eval_point(lo)
            assert all(math.isnan(c) for c in coords(run[1]))


def test_periodic_quadratic_repeats_after_its_period():
    curve = BSplineCurve3D(2, [Point3D(0, 0, 0), Point3D(2, 0, 1), Point3D(1, 3, -1)], [0.0, 1.0, 2.0, 3.0],
                           [1, 1, 1, 1], True)
    assert_near(coords(curve.eval_point(3.0)), coords(curve.eval_point(0.0)), 1e-15)
    assert_near(coords(curve.eval_point(4.0)), coords(curve.eval_point(1.0)), 1e-15)


def test_periodic_curve_is_smooth_across_the_seam():
    periodic = build(CURVES["periodic cubic m0=1"])
    a, b = periodic.bounds()
    for order in (1, 2):
        at_start = periodic.eval_derivative(a, order).components()
        at_end = periodic.eval_derivative(b - 1e-12, order).components()
        assert_near(at_start, at_end, 1e-6 * max(1.0, max(map(abs, at_start))))


@pytest.mark.parametrize("order, message", [
    (0, "order must be >= 1 (use eval_point for order 0)"),
    (3, "order 3 is not supported (at most 2)"),
    (4294967295, "order 4294967295 is not supported (at most 2)"),
])
def test_derivative_order_refused(order, message):
    curve = build(CURVES["clamped cubic"])
    with pytest.raises(ValueError) as info:
        curve.eval_derivative(0.5, order)
    assert str(info.value) == message


def test_derivative_order_conversion():
    curve = build(CURVES["clamped cubic"])
    with pytest.raises(OverflowError) as info:
        curve.eval_derivative(0.5, -1)
    assert str(info.value) == "number too small to fit in target type"
    with pytest.raises(TypeError, match="^argument 'order': "):
        curve.eval_derivative(0.5, 2.0)
    with pytest.raises(TypeError, match="^argument 'u': "):
        curve.eval_derivative("x", 0)  # u is converted before the order is checked
    assert curve.eval_derivative(0.5, True) == curve.eval_derivative(0.5, 1)


# ---- projection, extrema, containment -----------------------------------------

def dense_nearest(curve, point, count=20000):
    a, b = curve.bounds()
    best = (inf, a)
    for i in range(count + 1):
        u = a + (b - a) * i / count
        best = min(best, (curve.eval_point(u).distance(point), u))
    return best


def distance(curve, u, point):
    return curve.eval_point(u).distance(point)


@pytest.mark.parametrize("name", ["clamped cubic", "clamped cubic rational", "unclamped rational cubic",
                                  "periodic cubic m0=1", "periodic quadratic m0=2", "degree 1",
                                  "degree 9 unclamped", "degree 25 clamped rational"])
def test_project_point_against_dense_sampling(name):
    curve = build(CURVES[name])
    rng = random.Random(11)
    a, b = curve.bounds()
    for _ in range(8):
        point = Point3D(rng.uniform(-12, 12), rng.uniform(-12, 12), rng.uniform(-12, 12))
        u, d = curve.project_point(point)
        sampled, _ = dense_nearest(curve, point, 4000)
        assert a <= u <= b
        assert d <= sampled + 1e-9
        assert d == pytest.approx(distance(curve, u, point), abs=1e-9)
        if curve.is_periodic():
            assert u < b


def arc():
    poles = [Point3D(0, 0, 0), Point3D(1, 2, 0), Point3D(3, 2, 0), Point3D(4, 0, 0), Point3D(6, -1, 0)]
    return BSplineCurve3D(3, poles, [0.0, 1.0, 2.0], [4, 1, 4], False)


@pytest.mark.parametrize("point, expected", [
    # Nearest at an end of an open curve: exactly the bound, with that end's distance.
    (Point3D(-1, -1, 0), (0.0, math.sqrt(2.0))),
    (Point3D(8, -2, 0), (2.0, math.sqrt(5.0))),
    # Non-finite points: the search ends at once, or visits everything and accepts nothing.
    (Point3D(inf, 0, 0), (0.0, inf)),
    (Point3D(0, -inf, 1), (0.0, inf)),
])
def test_project_point_special_results(point, expected):
    curve = arc()
    assert curve.project_point(point) == expected
    assert curve.contains(point) is False


def test_project_point_of_a_nan_point():
    curve = arc()
    u, d = curve.project_point(Point3D(1, nan, 0))
    assert u == 0.0 and math.isnan(d)
    assert curve.contains(Point3D(1, nan, 0)) is False


@pytest.mark.parametrize("degree, poles, knots, mults, expected", [
    # Both ends of a symmetric arch are nearest: the span start is offered first.
    (2, [Point3D(-1, 0, 0), Point3D(0, 2, 0), Point3D(1, 0, 0)], [0.0, 1.0], [3, 3], (0.0, math.sqrt(26.0))),
    # Both ends of a polyline are at distance 5 from the point, on the first and last spans; the last span's
    # box is nearer, so it is searched first and its end is kept.
    (1, [Point3D(3, 4, 0), Point3D(-20, 30, 0), Point3D(-5, -40, 0), Point3D(4, -3, 0)], [0.0, 1.0, 2.0, 3.0],
     [2, 1, 1, 2], (3.0, 5.0)),
])
def test_equal_distances_keep_the_first_offer(degree, poles, knots, mults, expected):
    curve = BSplineCurve3D(degree, poles, knots, mults, False)
    point = Point3D(0, -5, 0) if degree == 2 else Point3D(0, 0, 0)
    assert curve.project_point(point) == expected


def test_degree_one_projects_onto_the_foot_of_the_perpendicular():
    curve = BSplineCurve3D(1, [Point3D(0, 0, 0), Point3D(4, 0, 0), Point3D(4, 4, 0)], [0.0, 1.0, 2.0], [2, 1, 2],
                           False)
    u, d = curve.project_point(Point3D(1.5, 2, 1))
    assert u == pytest.approx(0.375, abs=1e-15) and d == pytest.approx(math.sqrt(5.0), abs=1e-15)


def test_project_point_residual_is_orthogonal_inside():
    curve = build(CURVES["clamped cubic rational"])
    rng = random.Random(12)
    a, b = curve.bounds()
    for _ in range(10):
        point = Point3D(rng.uniform(-12, 12), rng.uniform(-12, 12), rng.uniform(-12, 12))
        u, d = curve.project_point(point)
        if a < u < b and u not in curve.knots():
            residual = Vector3D(point.x - curve.eval_point(u).x, point.y - curve.eval_point(u).y,
                                point.z - curve.eval_point(u).z)
            tangent = curve.eval_derivative(u, 1)
            assert abs(residual.dot(tangent)) <= 1e-7 * max(1.0, d) * tangent.magnitude()


def test_project_points_and_tolerance():
    curve = build(CURVES["clamped cubic"])
    points = [Point3D(1, 2, 3), curve.eval_point(1.1), Point3D(-5, 0, 7)]
    results = curve.project_points(points)
    assert results == [curve.project_point(p) for p in points]
    assert curve.project_points(tuple(points), None) == results
    assert curve.project_points([]) == []
    assert curve.project_point(points[0], None) == curve.project_point(points[0], Tolerance())
    with pytest.raises(TypeError) as info:
        curve.project_point(points[0], 1e-7)
    assert str(info.value) == "argument 'tol': 'float' object cannot be converted to 'Tolerance'"
    with pytest.raises(TypeError, match="^argument 'point': "):
        curve.project_point(Vector3D(0, 0, 0), 5)


def offset_point(curve, u, offset):
    """A point at `offset` from the curve along a normal at u."""
    p = curve.eval_point(u)
    t = curve.eval_derivative(u, 1)
    helper = Vector3D(0, 0, 1) if abs(t.components()[2]) < 0.9 * t.magnitude() else Vector3D(1, 0, 0)
    n = t.cross(helper)
    k = offset / n.magnitude()
    nx, ny, nz = n.components()
    return Point3D(p.x + k * nx, p.y + k * ny, p.z + k * nz)


def test_contains_and_zero_distance():
    curve = build(CURVES["clamped cubic rational"])
    u = 1.7
    on = curve.eval_point(u)
    assert curve.contains(on)
    assert curve.project_point(on)[1] == 0.0
    near = offset_point(curve, u, 5e-8)
    assert curve.contains(near) and curve.project_point(near)[1] == 0.0
    far = offset_point(curve, u, 1e-5)
    assert not curve.contains(far)
    assert curve.project_point(far)[1] == pytest.approx(1e-5, rel=1e-3)
    assert curve.contains(far, Tolerance(1e-4, 1e-12, 1e-9))
    assert curve.contains(Point3D(nan, 0, 0)) is False


@pytest.mark.parametrize("name", ["clamped cubic", "clamped cubic rational", "unclamped quadratic",
                                  "periodic cubic m0=1", "periodic quartic rational", "degree 1"])
def test_extrema_are_local_minima_or_domain_ends(name):
    curve = build(CURVES[name])
    a, b = curve.bounds()
    h = 1e-4 * (b - a)
    rng = random.Random(13)
    for _ in range(6):
        point = Point3D(rng.uniform(-12, 12), rng.uniform(-12, 12), rng.uniform(-12, 12))
        entries = curve.extrema(point)
        assert entries, "never empty"
        distances = [d for _, d in entries]
        assert distances == sorted(distances)
        assert entries[0] == curve.project_point(point)
        for u, d in entries:
            assert a <= u <= b
            assert d == pytest.approx(distance(curve, u, point), abs=1e-9)
            end = not curve.is_periodic() and u in (a, b)
            if end:
                continue
            before = curve.eval_point(u - h).distance(point)
            after = curve.eval_point(u + h).distance(point)
            assert d <= before + 1e-9 and d <= after + 1e-9, (u, d, before, after)
        if not curve.is_periodic():
            params = [u for u, _ in entries]
            assert a in params and b in params
        # Kept points are more than confusion apart.
        kept = [curve.eval_point(u) for u, _ in entries]
        for i in range(len(kept)):
            for j in range(i):
                assert kept[i].distance(kept[j]) > 1e-7


# Polylines with two equal poles (a segment of zero length, over which the
# curve stands still) first, in the middle and last.
STILL_POLYLINES = {
    "zero-length first segment": [(0, 1, 0), (0, 1, 0), (1, 0.5, 0), (2, 0.2, 0)],
    "zero-length middle segment": [(0, 1, 0), (1, 0.5, 0), (1, 0.5, 0), (2, 0.2, 0)],
    "zero-length last segment": [(2, 0.2, 0), (1, 0.5, 0), (0, 1, 0), (0, 1, 0)],
}


@pytest.mark.parametrize("name", list(STILL_POLYLINES))
@pytest.mark.parametrize("k", [1e-6, 1.0, 1e8])
@pytest.mark.parametrize("far", [False, True], ids=["origin", "far"])
def test_extrema_where_the_curve_stands_still_are_minima_of_the_profile(name, k, far):
    """A break next to a segment of zero length is a minimum only where the
    distance rises where the curve moves on beyond it: the extrema are the
    ends and the minima of a dense profile of the distance, each once."""
    off = (5e5 * k, 5e6 * k, 100.0 * k) if far else (0.0, 0.0, 0.0)
    at = lambda p: Point3D(*(k * p[i] + off[i] for i in range(3)))  # noqa: E731
    poles = STILL_POLYLINES[name]
    curve = BSplineCurve3D(1, [at(p) for p in poles], [0.0, 1.0, 2.0, 3.0], [2, 1, 1, 2], False)
    plain = BSplineCurve3D(1, [Point3D(*p) for p in poles], [0.0, 1.0, 2.0, 3.0], [2, 1, 1, 2], False)
    for q in [(5, -1, 0), (0.5, 2, 0), (-3, 0, 0), (1, 0.5, 1)]:
        want = profile_minima(lambda t: plain.eval_point(t).distance(Point3D(*q)), 0.0, 3.0)
        # The ends are listed whatever the distance does there.
        runs = want + [(t, t, None) for t in (0.0, 3.0) if not any(t0 <= t <= t1 for t0, t1, _ in want)]
        got = curve.extrema(at(q))
        where = (name, k, far, q, got, want)
        assert len(got) == len(runs), where
        for t0, t1, _ in runs:
            assert any(t0 - 1e-9 <= u <= t1 + 1e-9 for u, _ in got), where


def test_extrema_of_a_wavy_curve_lists_every_valley():
    # Poles alternate around the x axis: a point far above the middle sees each bump.
    poles = [Point3D(i, (-1) ** i * 1.0, 0) for i in range(8)]
    knots = [0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0]
    curve = BSplineCurve3D(2, poles, knots, [3, 1, 1, 1, 1, 1, 3], False)
    entries = curve.extrema(Point3D(4.0, -100.0, 0.0))
    interior = [u for u, _ in entries if 0.0 < u < 6.0]
    assert len(interior) >= 3
    assert curve.extrema(Point3D(4, -100, 0), None) == entries


def test_extrema_of_an_open_curve_list_both_ends_once():
    line = BSplineCurve3D(1, [Point3D(0, 0, 0), Point3D(10, 0, 0)], [0.0, 1.0], [2, 2], False)
    (u, d), start, end = line.extrema(Point3D(3, 4, 0))
    assert u == pytest.approx(0.3, abs=1e-15) and d == 4.0
    assert start == (0.0, 5.0) and end == (1.0, math.sqrt(65.0))
    # The projection is the start: the start is not listed a second time.
    assert line.extrema(Point3D(-3, 4, 0)) == [(0.0, 5.0), (1.0, math.sqrt(185.0))]
    # The end lies within confusion of the projected point: dropped as the same point.
    (u, d), start = line.extrema(Point3D(10 - 5e-8, 1, 0))
    assert 1.0 - 1e-8 < u < 1.0 and d == pytest.approx(1.0, abs=1e-12)
    assert start == (0.0, math.hypot(10 - 5e-8, 1))


def test_extrema_with_equal_distances_keep_the_candidate_order():
    # The projection (the last end) comes first, then the first end at the same distance.
    poles = [Point3D(3, 4, 0), Point3D(-20, 30, 0), Point3D(-5, -40, 0), Point3D(4, -3, 0)]
    curve = BSplineCurve3D(1, poles, [0.0, 1.0, 2.0, 3.0], [2, 1, 1, 2], False)
    entries = curve.extrema(Point3D(0, 0, 0))
    assert entries[:2] == [(3.0, 5.0), (0.0, 5.0)]
    assert len(entries) == 3 and 1.0 < entries[2][0] < 2.0


def tall_ellipse():
    """x^2 + (y / 4)^2 = 1 as a periodic rational quadratic, its seam at (1, 0, 0)."""
    poles = [Point3D(1, 0, 0), Point3D(1, 4, 0), Point3D(0, 4, 0), Point3D(-1, 4, 0), Point3D(-1, 0, 0),
             Point3D(-1, -4, 0), Point3D(0, -4, 0), Point3D(1, -4, 0)]
    knots = [0.0, 0.5 * math.pi, math.pi, 1.5 * math.pi, 2 * math.pi]
    return BSplineCurve3D.new_rational(2, poles, [1.0, HALF_SQRT2] * 4, knots, [2] * 5, True)


@pytest.mark.parametrize("point, expected", [
    # The seam is a local minimum that no span scan finds inside a span.
    (Point3D(-0.5, 0, 0), [(math.pi, 0.5), (0.0, 1.5)]),
    # The seam is the nearest point: listed once, as the first bound.
    (Point3D(0.5, 0, 0), [(0.0, 0.5), (math.pi, 1.5)]),
])
def test_extrema_at_the_seam_of_a_periodic_curve(point, expected):
    entries = tall_ellipse().extrema(point)
    assert [u for u, _ in entries] == [u for u, _ in expected]
    assert_near([d for _, d in entries], [d for _, d in expected], 1e-15)


def test_extrema_of_a_periodic_curve_never_list_the_last_bound():
    curve = tall_ellipse()
    # The distance rises through the seam: the seam is no candidate.
    entries = curve.extrema(Point3D(0, -0.5, 0))
    assert all(0.0 < u < 2 * math.pi for u, _ in entries)
    rng = random.Random(14)
    for _ in range(20):
        point = Point3D(rng.uniform(-3, 3), rng.uniform(-6, 6), rng.uniform(-1, 1))
        assert all(0.0 <= u < 2 * math.pi for u, _ in curve.extrema(point))


def test_extrema_argument_order():
    curve = build(CURVES["clamped cubic"])
    with pytest.raises(TypeError, match="^argument 'point': "):
        curve.extrema(Vector3D(0, 0, 0), 5)
    with pytest.raises(TypeError) as info:
        curve.extrema(Point3D(0, 0, 0), 1e-7)
    assert str(info.value) == "argument 'tol': 'float' object cannot be converted to 'Tolerance'"
    entries = curve.extrema(point=Point3D(1, 2, 3), tol=Tolerance(1e-3, 1e-12, 1e-9))
    assert all(type(e) is tuple and len(e) == 2 and all(type(x) is float for x in e) for e in entries)


def test_extrema_of_an_empty_argument_list_is_a_type_error():
    curve = build(CURVES["clamped cubic"])
    with pytest.raises(TypeError) as info:
        curve.extrema()
    assert str(info.value) == "BSplineCurve3D.extrema() missing 1 required positional argument: 'point'"


def test_periodic_projection_at_the_seam_reports_the_first_bound():
    curve = build(CURVES["periodic quadratic m0=2"])
    a, b = curve.bounds()
    seam = curve.eval_point(b)
    u, d = curve.project_point(seam)
    assert (u, d) == (a, 0.0)
    assert curve.contains(seam)
    just_before = curve.eval_point(b - 1e-3)
    u, d = curve.project_point(just_before)
    assert b - 2e-3 < u < b and d == 0.0


# ---- length --------------------------------------------------------------------

def quarter_circle():
    poles = [Point3D(1, 0, 0), Point3D(1, 1, 0), Point3D(0, 1, 0)]
    return BSplineCurve3D.new_rational(2, poles, [1.0, HALF_SQRT2, 1.0], [0.0, 1.0], [3, 3], False)


def full_circle(radius=2.0):
    r = radius
    poles = [Point3D(r, 0, 0), Point3D(r, r, 0), Point3D(0, r, 0), Point3D(-r, r, 0), Point3D(-r, 0, 0),
             Point3D(-r, -r, 0), Point3D(0, -r, 0), Point3D(r, -r, 0)]
    weights = [1.0, HALF_SQRT2] * 4
    knots = [0.0, 0.5 * math.pi, math.pi, 1.5 * math.pi, 2 * math.pi]
    return BSplineCurve3D.new_rational(2, poles, weights, knots, [2] * 5, True)


@pytest.mark.parametrize("max_error", [1e-3, 1e-6, 1e-10])
def test_length_of_a_rational_quarter_circle(max_error):
    assert abs(quarter_circle().length(max_error) - math.pi / 2) <= max_error


def test_length_of_a_periodic_circle_and_a_polyline():
    assert abs(full_circle(2.0).length(1e-9) - 4 * math.pi) <= 1e-9
    circle = full_circle(2.0)
    for u in (0.0, 0.4, 2.0, 5.5):
        assert circle.eval_point(u).distance(Point3D(0, 0, 0)) == pytest.approx(2.0, abs=1e-12)
    poles = [Point3D(0, 0, 0), Point3D(3, 4, 0), Point3D(3, 4, 12)]
    assert BSplineCurve3D(1, poles, [0.0, 1.0, 2.0], [2, 1, 2], False).length(1e-12) == pytest.approx(17.0,
                                                                                                       abs=1e-12)


def test_length_tracks_the_reference_curve():
    args = CURVES["clamped cubic rational"]
    curve, ref = build(args), Reference(*args)
    a, b = curve.bounds()
    # Chord sums of a fine polyline approach the length from below.
    count = 20000
    points = [ref.point(a + (b - a) * i / count) for i in range(count + 1)]
    chords = sum(math.dist(p, q) for p, q in zip(points, points[1:]))
    length = curve.length(1e-9)
    assert chords <= length + 1e-9
    assert length - chords < 1e-4 * length


@pytest.mark.parametrize("max_error", [0.0, -1.0, nan])
def test_length_does_not_validate_max_error(max_error):
    # The quadrature falls back on its relative accuracy.
    assert quarter_circle().length(max_error) == pytest.approx(math.pi / 2, abs=1e-13)


@pytest.mark.parametrize("max_error", [1.0, 1e-12, 0.0, -1.0, nan, inf])
def test_length_of_a_segment_is_exact_for_any_budget(max_error):
    segment = BSplineCurve3D(1, [Point3D(0, 0, 0), Point3D(3, 4, 0)], [0.0, 1.0], [2, 2], False)
    assert segment.length(max_error) == 5.0


def test_length_of_weights_all_two_is_the_plain_length():
    poles = [Point3D(0, 0, 0), Point3D(1, 2, 0), Point3D(3, 2, 1), Point3D(4, 0, 0), Point3D(6, -1, 2)]
    plain = BSplineCurve3D(3, poles, [0.0, 0.5, 2.0], [4, 1, 4], False)
    doubled = BSplineCurve3D.new_rational(3, poles, [2.0] * 5, [0.0, 0.5, 2.0], [4, 1, 4], False)
    assert doubled.length(1e-12) == pytest.approx(plain.length(1e-12), abs=1e-11)


@pytest.mark.parametrize("max_error", [1e-4, 1e-8, 1e-12])
def test_length_budget_is_shared_by_spans_of_unequal_width(max_error):
    # Four quarter arcs over knot spans of widths 0.1, 5, 0.4 and 1.5.
    r = 3.0
    poles = [Point3D(r, 0, 0), Point3D(r, r, 0), Point3D(0, r, 0), Point3D(-r, r, 0), Point3D(-r, 0, 0),
             Point3D(-r, -r, 0), Point3D(0, -r, 0), Point3D(r, -r, 0)]
    curve = BSplineCurve3D.new_rational(2, poles, [1.0, HALF_SQRT2] * 4, [0.0, 0.1, 5.1, 5.5, 7.0], [2] * 5, True)
    assert abs(curve.length(max_error) - 2 * math.pi * r) <= max_error


@pytest.mark.parametrize("bad", [[Point3D(nan, 0, 0)], [Point3D(inf, 0, 0)],
                                 [Point3D(1e308, 0, 0), Point3D(-1e308, 0, 0)]])  # a length beyond the doubles
def test_length_with_a_non_finite_pole_is_not_finite(bad):
    poles = ([Point3D(0, 0, 0)] + bad + [Point3D(2, 0, 0), Point3D(3, 1, 0)])[:4]
    curve = BSplineCurve3D(3, poles, [0.0, 1.0], [4, 4], False)
    assert not math.isfinite(curve.length(1e-9))
    rational = BSplineCurve3D.new_rational(3, poles, [1.0, 2.0, 1.0, 1.0], [0.0, 1.0], [4, 4], False)
    assert not math.isfinite(rational.length(1e-9))


def test_length_with_a_non_finite_weight_is_not_finite():
    poles = [Point3D(0, 0, 0), Point3D(1, 1, 0), Point3D(2, 0, 0)]
    curve = BSplineCurve3D.new_rational(2, poles, [1.0, nan, 1.0], [0.0, 1.0], [3, 3], False)
    assert not math.isfinite(curve.length(1e-9))


def test_length_argument_conversion():
    with pytest.raises(TypeError, match="^argument 'max_error': "):
        quarter_circle().length("0.1")
    assert quarter_circle().length(True) == pytest.approx(math.pi / 2, abs=1.0)


# ---- transformed ---------------------------------------------------------------

@pytest.mark.parametrize("transform", [
    Transform.translation(Vector3D(1.5, -2.0, 0.25)),
    Transform.rotation(Axis3D(Point3D(1, 0, 0), Vector3D(0, 1, 1)), 0.7),
    Transform.scaling(Point3D(1, 2, 3), -2.5),
    Transform.mirror_point(Point3D(0.5, 0.5, 0.5)),
])
@pytest.mark.parametrize("name", ["clamped cubic rational", "periodic cubic m0=1", "unclamped quadratic"])
def test_transformed(name, transform):
    curve = build(CURVES[name])
    image = curve.transformed(transform)
    assert type(image) is BSplineCurve3D and image is not curve
    assert image.poles() == [transform.apply_point(p) for p in curve.poles()]
    assert image.knots() == curve.knots() and image.multiplicities() == curve.multiplicities()
    assert image.weights() == curve.weights() and image.degree() == curve.degree()
    assert image.is_periodic() == curve.is_periodic() and image.bounds() == curve.bounds()
    for u in (0.3, 1.7, 2.9):
        mapped = transform.apply_point(curve.eval_point(u))
        assert image.eval_point(u).distance(mapped) <= 1e-12 * 100


def test_transformed_keeps_the_receiver_and_refuses_other_types():
    curve = build(CURVES["clamped cubic"])
    before = curve.poles()
    curve.transformed(Transform.translation(Vector3D(1, 0, 0)))
    assert curve.poles() == before
    with pytest.raises(TypeError) as info:
        curve.transformed(Vector3D(1, 0, 0))
    assert str(info.value) == "argument 'transform': 'Vector3D' object cannot be converted to 'Transform'"


def test_returned_points_are_new_objects():
    curve = build(CURVES["clamped cubic"])
    p, q = curve.eval_point(0.5), curve.eval_point(0.5)
    assert p == q and p is not q
    assert curve.eval_derivative(0.5, 1) is not curve.eval_derivative(0.5, 1)
