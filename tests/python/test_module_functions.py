"""The module functions: numeric curve-curve extrema and crossings,
curve-surface hits and surface-surface marching, checked against oracles
(every reported point on both inputs, traced curves on both surfaces, dense
sampling finding nothing the solvers missed) and the call protocol."""
import math
import random

import pytest

import tavrilon
from tavrilon import Point2D, Point3D, Tolerance, Vector2D, Vector3D
from tavrilon.curves import BSplineCurve3D, Circle3D, Line2D, Line3D, TrimmedCurve2D, TrimmedCurve3D
from tavrilon.surfaces import BSplineSurface, Cylinder, Plane, Sphere

CONF = 1e-7
TWO_PI = 6.283185307179586
CURVE_TEXT = ("expected a tavrilon 3D curve (Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D, "
              "BSplineCurve3D or TrimmedCurve3D)")
SURFACE_TEXT = "expected a tavrilon surface (Plane, Cylinder, Cone, Sphere, Torus or BSplineSurface)"
O = Point3D(0, 0, 0)
X = Vector3D(1, 0, 0)
Y = Vector3D(0, 1, 0)
Z = Vector3D(0, 0, 1)


def P(x, y, z):
    return Point3D(x, y, z)


def xyz(p):
    return (p.x, p.y, p.z)


def dist(p, q):
    return math.dist(xyz(p), xyz(q))


def clamped(n, degree):
    spans = n - degree
    return [i / spans for i in range(spans + 1)], [degree + 1] + [1] * (spans - 1) + [degree + 1]


def cubic(points, weights=None):
    knots, mults = clamped(len(points), 3)
    if weights is None:
        return BSplineCurve3D(3, points, knots, mults, False)
    return BSplineCurve3D.new_rational(3, points, weights, knots, mults, False)


def sheet(rows, degree=3, weights=None):
    ku, mu = clamped(len(rows), degree)
    kv, mv = clamped(len(rows[0]), degree)
    if weights is None:
        return BSplineSurface(degree, degree, rows, ku, mu, kv, mv, False, False)
    return BSplineSurface.new_rational(degree, degree, rows, weights, ku, mu, kv, mv, False, False)


def bilinear(p00, p01, p10, p11):
    return BSplineSurface(1, 1, [[p00, p01], [p10, p11]], [0.0, 1.0], [2, 2], [0.0, 1.0], [2, 2], False, False)


def in_plane(s, t):
    return P(s * 0.8 - t * 0.6, s * 0.36 + t * 0.48, s * 0.48 + t * 0.64)


def crossing_pair():
    """Two planar rational cubics crossing exactly five times, once at their
    shared start."""
    ts = [0.0, 1.5, 1.5, 1.5, -1.5, -1.5, -1.5, 1.5, 1.5, 1.5, -1.5, -1.5, -1.5, 1.5, 1.5]
    a = cubic([in_plane(10.0 * i / 14.0, ts[i]) for i in range(15)],
              [1.0 + 0.25 * math.sin(1.3 * i) for i in range(15)])
    b = cubic([in_plane(10.0 * k / 7.0, 0.3 * math.sin(0.7 * k)) for k in range(8)],
              [1.0 + 0.2 * math.cos(0.9 * k) for k in range(8)])
    return a, b


def wavy_sheet():
    rows = [[P(i, j, 1.4 * math.sin(0.7 * i) * math.cos(0.55 * j) + 0.08 * (i - j)) for j in range(12)]
            for i in range(12)]
    weights = [[1.0 + 0.2 * math.sin(1.3 * i) * math.cos(0.9 * j) for j in range(12)] for i in range(12)]
    return sheet(rows, 3, weights)


def second_wavy_sheet():
    rows = [[P(i + 0.3 * math.sin(0.5 * j), j, 0.9 * math.cos(0.45 * i + 0.35 * j) - 0.1 + 0.05 * i)
             for j in range(12)] for i in range(12)]
    weights = [[1.0 + 0.15 * math.cos(1.1 * i - 0.6 * j) for j in range(12)] for i in range(12)]
    return sheet(rows, 3, weights)


def weave_curve():
    zs = [2.5, 2.5, -2.5, -2.5, 2.5, 2.5, -2.5, -2.5, 2.5, 2.5]
    return cubic([P(0.5 + 10.0 * k / 9.0, 1.0 + 9.0 * k / 9.0, zs[k]) for k in range(10)],
                 [1.0 + 0.2 * math.sin(1.1 * k) for k in range(10)])


def point_of(curve, t):
    """The point of a curve argument at t (a trimmed curve at its basis)."""
    return curve.basis().eval_point(t) if isinstance(curve, TrimmedCurve3D) else curve.eval_point(t)


# ---- the call protocol ------------------------------------------------------------

def test_argument_errors_in_order():
    line = Line3D(O, X)
    with pytest.raises(TypeError, match="^argument 'tol': 'str' object cannot be converted to 'Tolerance'$"):
        tavrilon.curve_curve_extrema("a", line, "t")
    with pytest.raises(TypeError) as e:
        tavrilon.curve_curve_extrema("a", 3, None)
    assert str(e.value) == CURVE_TEXT
    with pytest.raises(TypeError) as e:
        tavrilon.intersect_curve_curve(line, TrimmedCurve2D(Line2D(Point2D(0, 0), Vector2D(1, 0)), 0.0, 1.0))
    assert str(e.value) == CURVE_TEXT
    with pytest.raises(TypeError) as e:
        tavrilon.intersect_curve_surface(line, line)
    assert str(e.value) == SURFACE_TEXT
    with pytest.raises(TypeError) as e:
        tavrilon.intersect_marching(TrimmedCurve3D(line, 0.0, 1.0), Plane(O, Z))
    assert str(e.value) == SURFACE_TEXT
    with pytest.raises(TypeError, match=r"intersect_marching\(\)"):
        tavrilon.intersect_marching(Plane(O, Z))
    with pytest.raises(TypeError, match=r"curve_curve_extrema\(\)"):
        tavrilon.curve_curve_extrema(line, line, None, None)


def test_keywords_and_tolerance_forms_agree():
    a, b = Line3D(O, X), Line3D(P(0, 0, 1), Y)
    got = tavrilon.curve_curve_extrema(a, b)
    assert got == tavrilon.curve_curve_extrema(curve_b=b, curve_a=a, tol=None)
    assert got == tavrilon.curve_curve_extrema(a, b, Tolerance())


# ---- curve-curve extrema -------------------------------------------------------------

def segment(origin, direction, first, last):
    return TrimmedCurve3D(Line3D(origin, direction), first, last)


EXTREMA = [
    # (name, curve_a, curve_b, expected [(s, t, d)])
    ("skew lines", lambda: Line3D(O, X), lambda: Line3D(P(0, 0, 1), Y), [(0.0, 0.0, 1.0)]),
    ("crossing lines", lambda: Line3D(P(-1, 0, 0), X), lambda: Line3D(P(0, -2, 0), Y), [(1.0, 2.0, 0.0)]),
    ("parallel lines", lambda: Line3D(P(1, 0, 0), X), lambda: Line3D(P(0, 2, 0), X), [(0.0, 1.0, 2.0)]),
    ("parallel lines swapped", lambda: Line3D(P(0, 2, 0), X), lambda: Line3D(P(1, 0, 0), X), [(0.0, -1.0, 2.0)]),
    ("collinear segments", lambda: segment(O, X, 0.0, 1.0), lambda: segment(O, X, 2.0, 3.0), [(1.0, 2.0, 1.0)]),
    ("concentric circles", lambda: Circle3D(O, Z, 1.0), lambda: Circle3D(O, Z, 2.0), [(0.0, 0.0, 1.0)]),
    ("line along an axis", lambda: Line3D(P(0, 0, -1), Z), lambda: Circle3D(O, Z, 2.0), [(1.0, 0.0, 2.0)]),
    ("circles 3 apart", lambda: Circle3D(O, Z, 1.0), lambda: Circle3D(P(3, 0, 0), Z, 1.0),
     [(0.0, math.pi, 1.0)]),
    ("segment end beyond the circle", lambda: segment(P(2, 0.5, 0), X, 0.0, 1.0), lambda: Circle3D(O, Z, 1.0),
     [(0.0, math.atan2(0.5, 2.0), math.hypot(2.0, 0.5) - 1.0)]),
]


@pytest.mark.parametrize("name, make_a, make_b, expected", EXTREMA, ids=[c[0] for c in EXTREMA])
def test_extrema_table(name, make_a, make_b, expected):
    a, b = make_a(), make_b()
    got = tavrilon.curve_curve_extrema(a, b)
    assert len(got) == len(expected), got
    for (s, t, d), (es, et, ed) in zip(got, expected):
        assert all(type(x) is float for x in (s, t, d))
        assert s == pytest.approx(es, abs=1e-6)
        assert t == pytest.approx(et, abs=1e-6)
        assert d == pytest.approx(ed, abs=1e-9)
        assert dist(point_of(a, s), point_of(b, t)) == pytest.approx(d, abs=1e-12)


def test_whole_and_trimmed_circle_differ_at_the_ends():
    # A segment touching nothing: the whole circle has no ends, the trimmed full
    # turn reports its ends as candidates when they are minima.
    whole = Circle3D(O, Z, 1.0)
    full_turn = TrimmedCurve3D(Circle3D(O, Z, 1.0), 0.0, TWO_PI)
    probe = segment(P(3, -0.1, 0), Y, 0.0, 0.2)
    on_whole = tavrilon.curve_curve_extrema(whole, probe)
    on_turn = tavrilon.curve_curve_extrema(full_turn, probe)
    assert on_whole[0][2] == pytest.approx(2.0, abs=1e-9)
    assert on_turn[0][2] == pytest.approx(2.0, abs=1e-9)
    assert any(abs(s - TWO_PI) < 1e-9 or abs(s) < 1e-9 for s, _, _ in on_turn)


def test_swapping_exchanges_isolated_minima():
    a, b = crossing_pair()
    direct = tavrilon.curve_curve_extrema(a, b)
    swapped = tavrilon.curve_curve_extrema(b, a)
    assert len(direct) == len(swapped)
    for s, t, d in direct:
        assert any(abs(s - t2) < 1e-7 and abs(t - s2) < 1e-7 and abs(d - d2) < 1e-9 for s2, t2, d2 in swapped)


# ---- curve-curve crossings -------------------------------------------------------------

def assert_hits_on_both(hits, a, b, tol=CONF):
    for s, p, t in hits:
        assert type(p) is Point3D
        assert dist(p, point_of(a, s)) <= tol
        assert dist(p, point_of(b, t)) <= tol


def test_crossing_pair_five_times_from_both_orders():
    a, b = crossing_pair()
    hits = tavrilon.intersect_curve_curve(a, b)
    assert len(hits) == 5
    assert [h[0] for h in hits] == sorted(h[0] for h in hits)
    assert hits[0][0] == pytest.approx(0.0, abs=1e-9) and hits[0][2] == pytest.approx(0.0, abs=1e-9)
    assert_hits_on_both(hits, a, b)
    back = tavrilon.intersect_curve_curve(b, a)
    assert len(back) == 5
    assert_hits_on_both(back, b, a)
    assert sorted(round(h[2], 6) for h in back) == sorted(round(h[0], 6) for h in hits)


def test_spline_across_a_line_from_both_orders():
    wave = cubic([P(i, 1.2 * (-1) ** i, 0.1 * i) for i in range(8)])
    # The x axis lifted to follow the wave's height: z = 0.1 x.
    line = Line3D(O, Vector3D(1, 0, 0.1))
    hits = tavrilon.intersect_curve_curve(wave, line)
    assert len(hits) == 7
    assert_hits_on_both(hits, wave, line)
    back = tavrilon.intersect_curve_curve(line, wave)
    assert len(back) == 7
    assert_hits_on_both(back, line, wave)
    assert [h[0] for h in back] == sorted(h[0] for h in back)


def test_crossing_and_skew_lines():
    assert len(tavrilon.intersect_curve_curve(Line3D(O, X), Line3D(P(1, -1, 0), Y))) == 1
    assert tavrilon.intersect_curve_curve(Line3D(O, X), Line3D(P(0, 0, 1), Y)) == []


def test_tangency_is_a_hit_without_multiplicity():
    hits = tavrilon.intersect_curve_curve(Circle3D(O, Z, 1.0), Line3D(P(0, 1, 0), X))
    assert len(hits) == 1
    s, p, t = hits[0]
    assert s == pytest.approx(math.pi / 2, abs=1e-3)
    assert dist(p, P(0, 1, 0)) <= CONF and abs(t) < 1e-3


def test_whole_line_is_sampled_over_minus_ten_to_ten_and_a_trimmed_one_over_its_range():
    # Two crossings of the unit sphere: both found on the whole line, one on the
    # segment that ends between them.
    sphere = Sphere(O, 1.0)
    whole = Line3D(P(-5, 0.2, 0.1), X)
    hits = tavrilon.intersect_curve_surface(whole, sphere)
    assert len(hits) == 2
    assert_surface_hits(hits, whole, sphere)
    half = segment(P(-5, 0.2, 0.1), X, 0.0, 5.0)
    hits = tavrilon.intersect_curve_surface(half, sphere)
    assert len(hits) == 1 and hits[0][0] < 5.0
    assert_surface_hits(hits, half, sphere)


def random_planar_cubic(rng, n):
    xs = sorted(rng.uniform(0, 10) for _ in range(n))
    return cubic([P(x, rng.uniform(-2, 2), 0.0) for x in xs])


def polyline_crossings(a, b, n=600):
    pa = [a.eval_point(k / n) for k in range(n + 1)]
    pb = [b.eval_point(k / n) for k in range(n + 1)]
    found = []
    for i in range(n):
        p0, p1 = pa[i], pa[i + 1]
        for j in range(n):
            q0, q1 = pb[j], pb[j + 1]
            d1 = (p1.x - p0.x, p1.y - p0.y)
            d2 = (q1.x - q0.x, q1.y - q0.y)
            den = d1[0] * d2[1] - d1[1] * d2[0]
            if den == 0.0:
                continue
            w = (q0.x - p0.x, q0.y - p0.y)
            s = (w[0] * d2[1] - w[1] * d2[0]) / den
            t = (w[0] * d1[1] - w[1] * d1[0]) / den
            if 0.0 <= s < 1.0 and 0.0 <= t < 1.0:
                found.append(P(p0.x + s * d1[0], p0.y + s * d1[1], 0.0))
    return found


@pytest.mark.parametrize("seed", range(4))
def test_random_spline_pairs_miss_no_crossing(seed):
    rng = random.Random(seed)
    a = random_planar_cubic(rng, 9)
    b = random_planar_cubic(rng, 7)
    hits = tavrilon.intersect_curve_curve(a, b)
    assert_hits_on_both(hits, a, b)
    for p in polyline_crossings(a, b):
        assert min(dist(p, h[1]) for h in hits) < 1e-3, (p, hits)


@pytest.mark.parametrize("seed", range(3))
def test_random_spline_pairs_miss_no_minimum(seed):
    rng = random.Random(100 + seed)
    a = cubic([P(rng.uniform(-3, 3), rng.uniform(-3, 3), rng.uniform(-3, 3)) for _ in range(6)])
    b = cubic([P(rng.uniform(-3, 3), rng.uniform(-3, 3), rng.uniform(-3, 3)) for _ in range(6)])
    got = tavrilon.curve_curve_extrema(a, b)
    for s, t, d in got:
        assert dist(a.eval_point(s), b.eval_point(t)) == pytest.approx(d, abs=1e-12)
    n = 120
    pa = [a.eval_point(k / n) for k in range(n + 1)]
    pb = [b.eval_point(k / n) for k in range(n + 1)]
    grid = [[dist(p, q) for q in pb] for p in pa]
    for i in range(n + 1):
        for j in range(n + 1):
            g = grid[i][j]
            neighbours = [grid[i + di][j + dj] for di in (-1, 0, 1) for dj in (-1, 0, 1)
                          if (di or dj) and 0 <= i + di <= n and 0 <= j + dj <= n]
            if all(g < x for x in neighbours):
                # A sampled minimum: the solver reports one at least as close nearby.
                assert any(d <= g + 1e-12 and abs(s - i / n) <= 3 / n and abs(t - j / n) <= 3 / n
                           for s, t, d in got), (i / n, j / n, g, got)


# ---- curve-surface hits ------------------------------------------------------------

def assert_surface_hits(hits, curve, surface, tol=CONF):
    assert [h[0] for h in hits] == sorted(h[0] for h in hits)
    for t, (u, v), p in hits:
        assert type(t) is float and type(u) is float and type(v) is float
        assert dist(p, point_of(curve, t)) <= tol
        assert dist(p, surface.eval_point(u, v)) <= tol


def test_line_through_a_plane():
    plane = Plane(P(0, 0, 2), Vector3D(0.2, 0.1, 1.0))
    line = Line3D(P(1, 1, -3), Vector3D(0.1, -0.2, 1.0))
    hits = tavrilon.intersect_curve_surface(line, plane)
    assert len(hits) == 1
    assert_surface_hits(hits, line, plane)


def test_circle_through_a_sphere_twice_in_angle_order():
    sphere = Sphere(P(1, 0, 0), 1.0)
    circle = Circle3D(O, Vector3D(0, 0.3, 1), 1.5)
    hits = tavrilon.intersect_curve_surface(circle, sphere)
    assert len(hits) == 2
    assert hits[0][0] < hits[1][0]
    assert_surface_hits(hits, circle, sphere)


def test_weaving_curve_through_the_wavy_sheet():
    curve, surface = weave_curve(), wavy_sheet()
    hits = tavrilon.intersect_curve_surface(curve, surface)
    assert len(hits) == 4
    assert_surface_hits(hits, curve, surface)
    # Between hits the curve changes side: the signed height against the sheet
    # sampled densely changes sign exactly four times.
    changes = 0
    last = None
    for k in range(2001):
        p = curve.eval_point(k / 2000)
        u, v, d = surface.project_point(p)
        side = p.z - surface.eval_point(u, v).z
        if last is not None and (side > 0) != (last > 0):
            changes += 1
        last = side
    assert changes == 4


def test_crossing_at_a_trimmed_start_and_none_beyond_the_end():
    plane = Plane(O, Z)
    rising = segment(P(0.3, 0.2, -1), Z, 1.0, 3.0)
    hits = tavrilon.intersect_curve_surface(rising, plane)
    assert len(hits) == 1
    assert hits[0][0] == pytest.approx(1.0, abs=1e-9)
    assert_surface_hits(hits, rising, plane)
    # A segment ending at x = 1 does not meet the plane x = 5.
    assert tavrilon.intersect_curve_surface(segment(O, X, 0.0, 1.0), Plane(P(5, 0, 0), X)) == []


def test_curve_away_from_the_surface_gives_nothing():
    assert tavrilon.intersect_curve_surface(Circle3D(P(0, 0, 3), Z, 1.0), Sphere(O, 1.0)) == []


# ---- marching ------------------------------------------------------------------------

def assert_traced(curves, a, b, tol=CONF):
    """Each curve on both surfaces at 41 samples within 10·confusion, never
    doubling back."""
    for c in curves:
        assert type(c) is BSplineCurve3D
        lo, hi = c.bounds()
        pts = [c.eval_point(lo + (hi - lo) * k / 40) for k in range(41)]
        for p in pts:
            assert a.project_point(p)[2] <= 10 * tol
            assert b.project_point(p)[2] <= 10 * tol
        for k in range(2, 41):
            d0 = [x - y for x, y in zip(xyz(pts[k - 1]), xyz(pts[k - 2]))]
            d1 = [x - y for x, y in zip(xyz(pts[k]), xyz(pts[k - 1]))]
            assert sum(x * y for x, y in zip(d0, d1)) > 0.0


def is_closed(curve):
    lo, hi = curve.bounds()
    return dist(curve.eval_point(lo), curve.eval_point(hi)) <= CONF


def test_plane_through_sphere_is_one_closed_curve():
    plane, sphere = Plane(O, Z), Sphere(O, 1.0)
    curves = tavrilon.intersect_marching(plane, sphere)
    assert len(curves) == 1 and is_closed(curves[0])
    assert_traced(curves, plane, sphere)


def test_crossing_cylinders_give_two_loops():
    thin, thick = Cylinder(O, X, 1.0), Cylinder(O, Z, 2.0)
    curves = tavrilon.intersect_marching(thin, thick)
    assert len(curves) == 2
    assert all(is_closed(c) for c in curves)
    assert_traced(curves, thin, thick)


def test_plane_across_a_spline_wall_edge_to_edge():
    rows = [[P(i, 0.6 * math.sin(1.1 * i), -1.0 + 2.0 * j / 3.0) for j in range(4)] for i in range(4)]
    wall, cut = sheet(rows), Plane(P(0, 0, 0.2), Z)
    curves = tavrilon.intersect_marching(cut, wall)
    assert len(curves) == 1
    assert_traced(curves, cut, wall)
    lo, hi = curves[0].bounds()
    ends = sorted([curves[0].eval_point(lo).x, curves[0].eval_point(hi).x])
    assert ends == pytest.approx([0.0, 3.0], abs=CONF)


def test_crossing_bilinear_patches_edge_to_edge():
    a = bilinear(P(0, -1, 0), P(0, 1, 0), P(1, -1, 0), P(1, 1, 0))
    b = bilinear(P(0, 0, -1), P(0, 0, 1), P(1, 0, -1), P(1, 0, 1))
    curves = tavrilon.intersect_marching(a, b)
    assert len(curves) == 1
    assert_traced(curves, a, b)
    lo, hi = curves[0].bounds()
    assert sorted([curves[0].eval_point(lo).x, curves[0].eval_point(hi).x]) == pytest.approx([0.0, 1.0], abs=CONF)


def test_wavy_sheets():
    a, b = wavy_sheet(), second_wavy_sheet()
    curves = tavrilon.intersect_marching(a, b)
    assert curves
    assert_traced(curves, a, b)


@pytest.mark.parametrize("a, b", [
    (Sphere(O, 1.0), Sphere(P(5, 0, 0), 1.0)),
    (Plane(O, Z), Plane(P(0, 0, 1), Z)),
    (Plane(O, Z), Sphere(P(0, 0, 1), 1.0)),  # touching at one point
    (bilinear(P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0)),
     bilinear(P(0, 0, 1), P(0, 1, 1), P(1, 0, 1), P(1, 1, 1))),
    (bilinear(P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0)),
     bilinear(P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0))),  # coincident
], ids=["spheres apart", "parallel planes", "touching", "squares apart", "coincident squares"])
def test_missing_touching_and_coincident_pairs_give_nothing(a, b):
    assert tavrilon.intersect_marching(a, b) == []


def test_two_planes_give_a_straight_line_of_four_poles_ending_at_the_traced_reach():
    # An unbounded direction is traced to ±100; a straight line needs no
    # more than one cubic span.
    a, b = Plane(O, Z), Plane(O, Vector3D(0, 1, 1))
    curves = tavrilon.intersect_marching(a, b)
    assert len(curves) == 1
    assert len(curves[0].poles()) == 4
    assert_traced(curves, a, b)
    lo, hi = curves[0].bounds()
    assert sorted([curves[0].eval_point(lo).x, curves[0].eval_point(hi).x]) == pytest.approx([-100.0, 100.0])


def test_large_confusion_gives_nothing():
    assert tavrilon.intersect_marching(Plane(O, Z), Sphere(O, 1.0), Tolerance(0.2)) == []
