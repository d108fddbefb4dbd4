"""Distance extrema, projection and containment of Ellipse3D, Parabola3D and Hyperbola3D."""
import math
import random

import pytest

from tavrilon import Point3D, Tolerance, Vector3D
from tavrilon.curves import Ellipse3D, Hyperbola3D, Parabola3D

nan, inf = float("nan"), float("inf")
TWO_PI = 6.283185307179586
O = Point3D(0, 0, 0)
X, Z = Vector3D(1, 0, 0), Vector3D(0, 0, 1)


def ellipse(a=2.0, b=1.0):
    return Ellipse3D(O, Z, X, a, b)


def parabola(f=0.5):
    return Parabola3D(O, Z, X, f)


def hyperbola(a=2.0, b=1.0):
    return Hyperbola3D(O, Z, X, a, b)


def sub(p, q):
    return Vector3D(p.x - q.x, p.y - q.y, p.z - q.z)


# ---- the ellipse -----------------------------------------------------------------

def test_ellipse_extrema_examples():
    found = ellipse().extrema(Point3D(3, 0.5, 0))
    assert len(found) == 2  # the stationary point both quartics find is listed once
    (t0, d0), (t1, d1) = found
    assert abs(t0 - 0.16303) < 1e-5 and abs(d0 - 1.08064) < 1e-5
    assert abs(t1 - 3.19712) < 1e-5 and abs(d1 - 5.02770) < 1e-5
    assert ellipse().project_point(Point3D(3, 0.5, 0)) == found[0]
    # both quartics vanish: the candidates 0 and π, each at distance 1
    assert Ellipse3D(O, Z, X, 1.0, 1.0).extrema(O) == [(0.0, 1.0), (math.pi, 1.0)]


def test_ellipse_axis_ends_are_kept_only_when_stationary():
    # Newton cannot move the candidate 0 here (g' = 0 there), and it is not stationary
    found = ellipse().extrema(Point3D(1.5, 0.5, 0))
    assert len(found) == 2 and all(t > 0.5 for t, _ in found)
    # on the major axis, 0 and π are stationary and come once each
    assert ellipse().extrema(Point3D(3, 0, 0)) == [(0.0, 1.0), (math.pi, 5.0)]
    # inside the evolute there are four
    inner = ellipse().extrema(Point3D(0.5, 0, 0))
    assert sorted(t for t, _ in inner) == pytest.approx([0.0, 2 * math.atan(math.sqrt(0.5)), math.pi,
                                                          TWO_PI - 2 * math.atan(math.sqrt(0.5))], abs=1e-12)
    assert [d for _, d in inner] == sorted(d for _, d in inner)


def test_ellipse_projection_rules():
    e = ellipse()
    t, d = e.project_point(e.eval_point(TWO_PI - 5e-8))
    assert (t, d) == (0.0, 0.0)
    t, d = e.project_point(e.eval_point(TWO_PI - 2e-7))
    assert t > 6.28 and d == 0.0
    on = e.eval_point(1.0)
    assert e.extrema(on)[0] == (pytest.approx(1.0, abs=1e-12), 0.0)
    assert e.extrema(Point3D(nan, 0, 0)) == [] and e.extrema(Point3D(0, inf, 0)) == []
    t, d = e.project_point(Point3D(nan, 0, 0))
    assert math.isnan(t) and math.isnan(d)
    pts = [Point3D(3, 0.5, 0), Point3D(nan, 1, 1)]
    first, second = e.project_points(pts)
    assert first == e.project_point(pts[0]) and math.isnan(second[0]) and math.isnan(second[1])
    assert e.project_points([]) == []
    # every reported parameter lies in [0, 2π)
    rng = random.Random(2)
    for _ in range(200):
        p = Point3D(rng.uniform(-3, 3), rng.uniform(-3, 3), rng.uniform(-1, 1))
        assert all(0.0 <= t < TWO_PI for t, _ in e.extrema(p))


def test_ellipse_parametric_tolerance_merges():
    # a loose parametric tolerance folds neighbouring stationary points together
    p = Point3D(0.5, 1e-3, 0)
    assert len(ellipse().extrema(p)) == 4
    merged = ellipse().extrema(p, Tolerance(parametric=0.5))
    assert 1 <= len(merged) < 4


def merge_by_parameter(entries, parametric):
    """The merge rule: walk by ascending parameter, keep an entry farther than
    (|t| + 1)·parametric from the last kept one, then order by distance."""
    kept = []
    for t, d in sorted(entries, key=lambda e: e[0]):
        if not kept or abs(t - kept[-1][0]) > (abs(t) + 1) * parametric:
            kept.append((t, d))
    return sorted(kept, key=lambda e: e[1])


@pytest.mark.parametrize("parametric", [1e-3, 0.2, 0.5, 1.0, 3.0])
@pytest.mark.parametrize("point", [Point3D(0.5, 1e-3, 0), Point3D(0.3, -0.2, 0.1), O, Point3D(1.2, 0.01, 0)])
def test_ellipse_merge_keeps_the_first_of_each_cluster(point, parametric):
    # The parametric tolerance only merges: the stationary points themselves do
    # not depend on it, and of each cluster the smallest parameter stands.
    full = ellipse().extrema(point)
    assert len(full) == 4
    assert ellipse().extrema(point, Tolerance(parametric=parametric)) == merge_by_parameter(full, parametric)


def test_ellipse_equal_distances_stay_in_parameter_order():
    # From the center of a = 2, b = 1: the minor-axis ends at distance 1, then
    # the major-axis ends at distance 2, each pair by ascending parameter.
    assert ellipse().extrema(O) == [(math.pi / 2, 1.0), (3 * math.pi / 2, 1.0), (0.0, 2.0), (math.pi, 2.0)]


@pytest.mark.parametrize("curve, point", [
    (parabola(), Point3D(5, 0, 0)),
    (parabola(), Point3D(1.0001, 0, 0)),  # two of the three 0.0141 from the apex
    (hyperbola(1.0, 1.0), Point3D(5, 0, 0)),
    (hyperbola(1.0, 1.0), Point3D(2.01, 0, 0)),
])
def test_open_conics_keep_every_stationary_point(curve, point):
    # No merging, whatever the parametric tolerance: the vertex between the two
    # symmetric minima is listed last, as the maximum of the three.
    found = curve.extrema(point, Tolerance(parametric=10.0))
    assert found == curve.extrema(point)
    (ta, da), (tb, db), (tc, dc) = found
    assert ta < 0 < tb and abs(ta + tb) <= 1e-12 and abs(da - db) <= 1e-12 and db < dc and tc == 0.0


# ---- the parabola and the hyperbola ----------------------------------------------

def test_parabola_extrema():
    found = parabola().extrema(Point3D(3, 1, 0))
    assert [round(t, 5) for t, _ in found] == [2.21432, -1.67513, -0.53919]
    assert [d for _, d in found] == sorted(d for _, d in found)
    assert parabola().project_point(Point3D(3, 1, 0)) == found[0]
    (ta, da), (tb, db), (tc, dc) = parabola().extrema(Point3D(5, 0, 0))
    assert sorted([ta, tb]) == pytest.approx([-2 * math.sqrt(2), 2 * math.sqrt(2)], abs=1e-12)
    assert da == pytest.approx(3.0) and db == pytest.approx(3.0) and (tc, dc) == (0.0, 5.0)
    assert parabola().extrema(Point3D(nan, 0, 0)) == []
    t, d = parabola().project_point(Point3D(0, 0, inf))
    assert math.isnan(t) and math.isnan(d)
    # a point outside the parabola has one stationary point
    assert len(parabola().extrema(Point3D(-1, 2, 0))) == 1
    # coefficients that overflow: no stationary point can be found
    assert Parabola3D(O, Z, X, 1e200).extrema(Point3D(1, 1, 0)) == []
    t, d = Parabola3D(O, Z, X, 1e200).project_point(Point3D(1, 1, 0))
    assert math.isnan(t) and math.isnan(d)


def test_hyperbola_extrema():
    ((t, d),) = hyperbola().extrema(Point3D(3, 0.5, 0))
    assert abs(t - 0.81289) < 1e-5
    assert hyperbola().extrema(Point3D(nan, 0, 0)) == []
    t, d = hyperbola().project_point(Point3D(nan, 0, 0))
    assert math.isnan(t) and math.isnan(d)
    # radii whose squares vanish: the single entry at the vertex parameter
    assert Hyperbola3D(O, Z, X, 1e-170, 1e-170).extrema(Point3D(3, 4, 0)) == [(0.0, 5.0)]
    # the vertex as seen from the center
    assert hyperbola().extrema(O) == [(0.0, 2.0)]
    # a point inside the branch, on the axis: the vertex is a maximum between two minima
    found = hyperbola(1.0, 1.0).extrema(Point3D(5, 0, 0))
    assert len(found) == 3 and found[-1][0] == pytest.approx(0.0, abs=1e-12)


def test_containment():
    e, p, h = ellipse(), parabola(), hyperbola()
    assert not h.contains(O) and not h.contains(Point3D(-2, 0, 0))
    assert h.contains(Point3D(2, 0, 0)) and h.contains(h.eval_point(-1.5))
    assert e.contains(Point3D(2, 0, 0)) and not e.contains(Point3D(2, 0, 2e-7))
    assert e.contains(Point3D(2 + 5e-8, 0, 0)) and not e.contains(Point3D(2 + 2e-7, 0, 0))
    assert not e.contains(Point3D(nan, 0, 0)) and not p.contains(Point3D(0, nan, 0))
    assert p.contains(p.eval_point(3.0)) and not p.contains(Point3D(0, 0, 1))
    # a tolerance too coarse for the curvature goes to the exact distance
    thin = Ellipse3D(O, Z, X, 2.0, 1e-4)
    coarse = Tolerance(confusion=1e-3)
    assert thin.contains(Point3D(0, 5e-4, 0), coarse) and thin.contains(Point3D(1.0, 0.0, 0), coarse)
    assert not thin.contains(Point3D(0, 2e-3, 0), coarse)


# ---- properties against brute force -------------------------------------------------

def refine_minimum(curve, p, lo, hi):
    """Golden-section search of the distance over a small bracket."""
    for _ in range(100):
        m1, m2 = lo + (hi - lo) * 0.381966, lo + (hi - lo) * 0.618034
        if curve.eval_point(m1).distance(p) < curve.eval_point(m2).distance(p):
            hi = m2
        else:
            lo = m1
    return curve.eval_point(0.5 * (lo + hi)).distance(p)


def brute_force_distance(curve, p, lo, hi, n=4000):
    ts = [lo + (hi - lo) * i / n for i in range(n + 1)]
    pts = curve.eval_points(ts)
    i = min(range(n + 1), key=lambda k: pts[k].distance(p))
    return refine_minimum(curve, p, ts[max(i - 1, 0)], ts[min(i + 1, n)])


def random_frame(rng):
    center = Point3D(*(rng.uniform(-5, 5) for _ in range(3)))
    normal = Vector3D(*(rng.uniform(-1, 1) for _ in range(3)))
    hint = Vector3D(*(rng.uniform(-1, 1) for _ in range(3)))
    return center, normal, hint


def random_curves(rng, count):
    for _ in range(count):
        center, normal, hint = random_frame(rng)
        b = rng.uniform(0.2, 3)
        yield Ellipse3D(center, normal, hint, b + rng.uniform(0, 3), b)
        yield Parabola3D(center, normal, hint, rng.uniform(0.2, 3))
        yield Hyperbola3D(center, normal, hint, rng.uniform(0.2, 3), rng.uniform(0.2, 3))


def search_range(curve, p):
    if isinstance(curve, Ellipse3D):
        return 0.0, TWO_PI
    reach = p.distance(curve.eval_point(0.0))
    if isinstance(curve, Parabola3D):
        span = 2 * reach + 1
        return -span, span
    span = math.asinh(2 * reach / curve.minor_radius()) + 0.5
    return -span, span


def test_projection_against_dense_sampling():
    rng = random.Random(20261214)
    for curve in random_curves(rng, 12):
        for _ in range(4):
            p = Point3D(*(rng.uniform(-8, 8) for _ in range(3)))
            t, d = curve.project_point(p)
            lo, hi = search_range(curve, p)
            assert abs(d - brute_force_distance(curve, p, lo, hi)) <= 1e-9, (curve, p)
            assert abs(curve.eval_point(t).distance(p) - d) <= 1e-12 * (1 + d)


def test_hyperbola_vertex_under_a_wide_confusion():
    # The quartic's roots u = ±1 lay within a root tolerance of 1 of each
    # other, merged into u = 0 and vanished: (nan, nan) and no extrema.
    h = hyperbola(2.0, 1.0)
    assert h.project_point(O, Tolerance(1.0)) == (0.0, 2.0)
    assert h.extrema(O, Tolerance(1.0)) == [(0.0, 2.0)]


@pytest.mark.parametrize("confusion", [0.3, 1.0, 3.0, 10.0, 1e300, inf])
def test_wide_confusions_keep_the_nearest_point(confusion):
    # The point at the reported parameter is never farther than the nearest
    # point plus the confusion: distant stationary points are not merged into
    # their mean, and an ellipse's seam snap does not carry a parameter across
    # the ellipse.
    rng = random.Random(2027)
    tol = Tolerance(confusion)
    for curve in random_curves(rng, 10):
        for _ in range(4):
            p = Point3D(*(rng.uniform(-8, 8) for _ in range(3)))
            t, d = curve.project_point(p, tol)
            lo, hi = search_range(curve, p)
            nearest = brute_force_distance(curve, p, lo, hi)
            at_t = curve.eval_point(t).distance(p)
            assert at_t <= nearest + confusion + 1e-9, (curve, p, t)
            # The distance is within confusion of the nearest one (candidates
            # snapped onto one seam parameter keep one distance), and 0 only
            # within confusion.
            if d == 0.0:
                assert nearest <= confusion + 1e-9
            else:
                assert nearest - 1e-9 <= d <= nearest + confusion + 1e-9


def test_every_extremum_is_stationary():
    rng = random.Random(99)
    for curve in random_curves(rng, 25):
        for _ in range(6):
            p = Point3D(*(rng.uniform(-8, 8) for _ in range(3)))
            found = curve.extrema(p)
            assert found and [d for _, d in found] == sorted(d for _, d in found)
            for t, d in found:
                foot = curve.eval_point(t)
                tangent = curve.eval_derivative(t, 1)
                residual = sub(p, foot)
                assert abs(residual.dot(tangent)) <= 1e-9 * (1 + residual.magnitude()) * tangent.magnitude(), (curve, p, t)
                assert abs(residual.magnitude() - d) <= 1e-12 * (1 + d)


@pytest.mark.parametrize("offset, inside", [(0.0, True), (5e-8, True), (9e-8, True), (1.1e-7, False), (1e-3, False)])
def test_contains_agrees_with_projection(offset, inside):
    rng = random.Random(int(offset * 1e9) + 1)
    for curve in random_curves(rng, 15):
        t = rng.uniform(0, TWO_PI) if isinstance(curve, Ellipse3D) else rng.uniform(-2, 2)
        foot = curve.eval_point(t)
        tangent = curve.eval_derivative(t, 1)
        # step off along a unit normal, in or out of the curve's plane
        side = Vector3D(*(rng.uniform(-1, 1) for _ in range(3)))
        n = side.cross(tangent).cross(tangent)
        n = Vector3D(*(c / n.magnitude() for c in n.components()))
        p = Point3D(foot.x + offset * n.components()[0], foot.y + offset * n.components()[1],
                    foot.z + offset * n.components()[2])
        _, d = curve.project_point(p)
        assert curve.contains(p) == inside == (d == 0.0), (curve, t, offset)
