"""BSplineSurface: construction and its refusals, accessors, evaluation against an
independent tensor-product evaluator, derivative orders, projection, containment,
extrema, transforms and equality."""
import math
import random

import pytest

from tavrilon import Point3D, Tolerance, Transform, Vector3D
from tavrilon.surfaces import BSplineSurface, Plane

from de_boor_oracle import Direction
from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
HALF_SQRT2 = math.sqrt(0.5)
BUILD = ERRORS.BSplineConstructionError


def grid(rows, cols):
    return [[Point3D(a, b, a * b) for b in range(cols)] for a in range(rows)]


def ones(rows, cols, w=1.0):
    return [[w] * cols for _ in range(rows)]


def coords(p):
    return (p.x, p.y, p.z)


def bilinear():
    return BSplineSurface(1, 1, [[Point3D(0, 0, 0), Point3D(0, 1, 0)], [Point3D(1, 0, 0), Point3D(1, 1, 1)]],
                          [0.0, 1.0], [2, 2], [0.0, 1.0], [2, 2], False, False)


# ---- the class and its members ------------------------------------------------------

MEMBERS = [
    "new_rational", "poles", "weights", "u_knots", "v_knots", "u_multiplicities", "v_multiplicities",
    "u_degree", "v_degree", "u_pole_count", "v_pole_count", "is_u_periodic", "is_v_periodic", "is_rational",
    "eval_point", "eval_points", "eval_derivative", "contains", "project_point", "project_points",
    "u_bounds", "v_bounds", "bounding_box", "transformed", "extrema",
    "insert_u_knot", "insert_v_knot", "refine_u_knots", "refine_v_knots", "remove_u_knot", "remove_v_knot",
    "remove_u_knots", "remove_v_knots", "elevate_u_degree", "elevate_v_degree", "split_u_at", "split_v_at",
    "extract", "extract_u", "extract_v", "reversed_u", "reversed_v", "to_bezier_patches",
    "approximate", "approximate_within",
]


def test_class_traits_and_member_order():
    assert BSplineSurface.__module__ == "tavrilon.surfaces"
    assert [m for m in vars(BSplineSurface) if not m.startswith("__")] == MEMBERS
    with pytest.raises(TypeError):
        type("Sub", (BSplineSurface,), {})


# ---- construction -------------------------------------------------------------------

def surface_args(**changes):
    args = dict(u_degree=1, v_degree=1, poles=grid(2, 2), u_knots=[0.0, 1.0], u_multiplicities=[2, 2],
                v_knots=[0.0, 1.0], v_multiplicities=[2, 2], u_periodic=False, v_periodic=False)
    args.update(changes)
    return args


def rational_args(weights, **changes):
    args = surface_args(**changes)
    return [args["u_degree"], args["v_degree"], args["poles"], weights, args["u_knots"], args["u_multiplicities"],
            args["v_knots"], args["v_multiplicities"], args["u_periodic"], args["v_periodic"]]


def weights_with(rows, cols, a, b, w):
    ws = ones(rows, cols)
    ws[a][b] = w
    return ws


RAGGED = [[Point3D(0, 0, 0), Point3D(0, 1, 0)], [Point3D(1, 0, 0)]]

CONSTRUCTION_FAILURES = [
    # The pole grid comes before everything else.
    (BUILD.PoleCountMismatch, None, dict(u_degree=0, v_degree=0, poles=[], u_knots=[], u_multiplicities=[], v_knots=[],
                            v_multiplicities=[])),
    (BUILD.PoleCountMismatch, None, dict(poles=[[]])),
    (BUILD.PoleCountMismatch, None, dict(u_degree=0, poles=RAGGED)),
    (BUILD.PoleCountMismatch, ones(5, 5, 0.0), dict(poles=RAGGED)),
    # Then the weights: every row length before any value.
    (BUILD.WeightCountMismatch, ones(1, 2), dict()),
    (BUILD.WeightCountMismatch, [[-1.0, 1.0], [1.0]], dict()),
    (BUILD.WeightCountMismatch, ones(2, 3), dict(u_degree=0, v_degree=0)),
    (BUILD.NonPositiveWeight, weights_with(2, 2, 1, 0, 0.0), dict()),
    (BUILD.NonPositiveWeight, weights_with(2, 2, 0, 1, -0.0), dict()),
    (BUILD.NonPositiveWeight, weights_with(2, 2, 1, 1, -1.0), dict(u_knots=[0.0, nan], u_degree=0)),
    # Then u, then v.
    (BUILD.DegreeOutOfRange, None, dict(u_degree=0)),
    (BUILD.DegreeOutOfRange, None, dict(v_degree=26)),
    (BUILD.DegreeOutOfRange, None, dict(u_degree=0, v_knots=[1.0, 0.0])),
    (BUILD.TooFewKnots, None, dict(u_knots=[0.0], u_multiplicities=[4])),
    (BUILD.TooFewKnots, None, dict(v_knots=[0.0, 1.0], v_multiplicities=[2, 1, 1])),
    (BUILD.KnotsNotIncreasing, None, dict(u_knots=[0.0, nan], v_degree=0)),
    (BUILD.KnotsNotIncreasing, None, dict(v_knots=[1.0, 0.0])),
    (BUILD.KnotsNotIncreasing, None, dict(poles=grid(2, 3), v_knots=[0.0, nan, 2.0], v_multiplicities=[2, 1, 2])),
    (BUILD.KnotsNotIncreasing, None, dict(u_knots=[0.0, 0.0])),
    (BUILD.PeriodicEndsDiffer, None,
     dict(v_degree=2, poles=grid(2, 4), v_knots=[0.0, 1.0, 2.0], v_multiplicities=[1, 2, 2], v_periodic=True)),
    (BUILD.MultiplicityTooLarge, None, dict(v_knots=[0.0, 0.5, 1.0], v_multiplicities=[2, 2, 2])),
    (BUILD.MultiplicityTooLarge, None, dict(u_multiplicities=[3, 3])),
    (BUILD.PoleCountMismatch, None, dict(u_knots=[0.0, 0.5, 1.0], u_multiplicities=[2, 0, 2])),
    (BUILD.PoleCountMismatch, None, dict(poles=grid(3, 2))),
    (BUILD.PoleCountMismatch, None, dict(poles=grid(2, 3))),
    (BUILD.PoleCountMismatch, None,
     dict(u_degree=2, poles=grid(4, 2), u_knots=[0.0, 1.0, 2.0, 3.0], u_multiplicities=[1] * 4, u_periodic=True)),
]


@pytest.mark.parametrize("message, weights, changes", CONSTRUCTION_FAILURES)
def test_construction_failures_in_check_order(message, weights, changes):
    with pytest.raises(ValueError) as info:
        if weights is None:
            BSplineSurface(**surface_args(**changes))
        else:
            BSplineSurface.new_rational(*rational_args(weights, **changes))
    assert str(info.value) == message
    if weights is None:
        # new_rational with valid weights reaches the same check.
        args = surface_args(**changes)
        rows = args["poles"]
        if rows and rows[0] and all(len(r) == len(rows[0]) for r in rows):
            with pytest.raises(ValueError, match="^" + message + "$"):
                BSplineSurface.new_rational(*rational_args(ones(len(rows), len(rows[0])), **changes))


@pytest.mark.parametrize("weights, changes", [
    (None, dict()),
    (weights_with(2, 2, 1, 1, 4.9e-324), dict()),
    ([[nan, inf], [1.0, 1.0]], dict()),
    (None, dict(poles=[[Point3D(nan, inf, 0), Point3D(0, 1, 0)], [Point3D(1, 0, 0), Point3D(1, 1, 1)]])),
    (None, dict(u_degree=2, poles=grid(3, 2), u_knots=[0.0, 1.0, 2.0, 3.0], u_multiplicities=[1] * 4,
                u_periodic=True)),
    (None, dict(u_degree=2, poles=grid(5, 2), u_knots=[0.0, 1.0, 2.0, 3.0], u_multiplicities=[3, 1, 1, 3])),
])
def test_accepted_shapes(weights, changes):
    if weights is None:
        s = BSplineSurface(**surface_args(**changes))
    else:
        s = BSplineSurface.new_rational(*rational_args(weights, **changes))
    assert isinstance(s, BSplineSurface)


def test_conversion_errors_come_first_and_name_their_argument():
    with pytest.raises(OverflowError):
        BSplineSurface(**surface_args(u_degree=-1, poles=[]))
    with pytest.raises(TypeError, match="^argument 'poles': "):
        BSplineSurface(**surface_args(poles=[Point3D(0, 0, 0)], u_degree=0))
    with pytest.raises(TypeError, match="^argument 'u_periodic': 'int' object cannot be converted to 'bool'$"):
        BSplineSurface(**surface_args(u_periodic=1, poles=[]))
    with pytest.raises(TypeError, match="^argument 'weights': "):
        BSplineSurface.new_rational(*rational_args([1.0, 1.0]))
    with pytest.raises(TypeError, match="^argument 'poles': "):
        BSplineSurface(**surface_args(poles="rows"))
    with pytest.raises(OverflowError, match="^number too small to fit in target type$"):
        BSplineSurface(**surface_args(v_multiplicities=[2, -1]))


def test_binding_messages():
    with pytest.raises(TypeError) as info:
        BSplineSurface(1, 1, grid(2, 2), [0.0, 1.0], [2, 2], [0.0, 1.0], [2, 2])
    assert str(info.value) == ("BSplineSurface.__new__() missing 2 required positional arguments: "
                               "'u_periodic' and 'v_periodic'")
    with pytest.raises(TypeError) as info:
        BSplineSurface.new_rational(1, 1, grid(2, 2), ones(2, 2), [0.0, 1.0], [2, 2], [0.0, 1.0], [2, 2], False)
    assert str(info.value) == ("BSplineSurface.new_rational() missing 1 required positional argument: "
                               "'v_periodic'")
    s = bilinear()
    with pytest.raises(TypeError) as info:
        s.eval_point(0.5, 0.5, 0.5)
    assert str(info.value) == "BSplineSurface.eval_point() takes 2 positional arguments but 3 were given"
    with pytest.raises(TypeError, match="^argument 'tol': 'float' object cannot be converted to 'Tolerance'$"):
        s.project_point(Point3D(0, 0, 0), 0.5)


def test_keyword_construction_matches_positional():
    a = BSplineSurface(**surface_args())
    b = BSplineSurface(*surface_args().values())
    assert a == b


# ---- accessors ----------------------------------------------------------------------

def test_accessors_of_a_two_by_three_grid():
    rows = [[Point3D(i, j, i + 10 * j) for j in range(3)] for i in range(2)]
    s = BSplineSurface(1, 2, rows, [0.0, 1.0], [2, 2], [0.0, 1.0], [3, 3], False, False)
    poles = s.poles()
    assert len(poles) == 2 and all(len(r) == 3 for r in poles)
    assert all(poles[i][j] == rows[i][j] for i in range(2) for j in range(3))
    assert poles[0][0] is not rows[0][0] and s.poles()[0][0] is not poles[0][0]
    assert (s.u_pole_count(), s.v_pole_count()) == (2, 3)
    assert (s.u_degree(), s.v_degree()) == (1, 2)
    assert s.u_knots() == [0.0, 1.0] and s.v_multiplicities() == [3, 3]
    assert s.weights() is None and s.is_rational() is False
    assert s.is_u_periodic() is False and s.is_v_periodic() is False
    assert s.u_bounds() == (0.0, 1.0) and s.v_bounds() == (0.0, 1.0)


def test_rational_with_unit_weights_stays_rational():
    ws = [[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]]
    s = BSplineSurface.new_rational(1, 2, grid(2, 3), ws, [0.0, 1.0], [2, 2], [0.0, 1.0], [3, 3], False, False)
    assert s.weights() == ws
    unit = BSplineSurface.new_rational(*rational_args(ones(2, 2)))
    assert unit.is_rational() is True and unit.weights() == [[1.0, 1.0], [1.0, 1.0]]
    assert unit != BSplineSurface(**surface_args())


def test_bounds_of_unclamped_and_periodic_directions():
    s = BSplineSurface(2, 1, grid(3, 2), [0.0, 1.0, 2.0, 3.0, 4.0, 5.0], [1] * 6, [0.0, 1.0], [2, 2], False, False)
    assert s.u_bounds() == (2.0, 3.0)
    p = BSplineSurface(1, 2, grid(2, 3), [0.0, 1.0], [2, 2], [0.5, 1.0, 2.0, 3.5], [1, 1, 1, 1], False, True)
    assert p.v_bounds() == (0.5, 3.5) and p.is_v_periodic() is True
    assert p.v_knots() == [0.5, 1.0, 2.0, 3.5] and p.v_multiplicities() == [1, 1, 1, 1]


# ---- evaluation -----------------------------------------------------------------------

def test_bilinear_patch_and_clamping():
    s = bilinear()
    assert s.eval_point(0.5, 0.5) == Point3D(0.5, 0.5, 0.25)
    assert s.eval_point(-3.0, 0.25) == s.eval_point(0.0, 0.25)
    assert s.eval_point(0.25, 7.0) == s.eval_point(0.25, 1.0)
    assert s.eval_point(inf, -inf) == s.eval_point(1.0, 0.0) == Point3D(1, 0, 0)
    assert all(math.isnan(c) for c in coords(s.eval_point(nan, 0.5)))
    assert s.eval_points([]) == []
    assert s.eval_points(((0.5, 0.5), (1.0, 1.0))) == [Point3D(0.5, 0.5, 0.25), Point3D(1, 1, 1)]
    with pytest.raises(TypeError, match="^argument 'uvs': "):
        s.eval_points("uv")
    with pytest.raises(TypeError, match="^argument 'uvs': "):
        s.eval_points([[0.5, 0.5]])
    assert s.eval_derivative(0.5, 0.5, 1, 0) == Vector3D(1, 0, 0.5)
    assert s.eval_derivative(0.5, 0.5, 1, 1) == Vector3D(0, 0, 1)
    assert s.eval_derivative(0.5, 0.5, 2, 0) == Vector3D(0, 0, 0)


@pytest.mark.parametrize("du, dv, message", [
    (0, 0, "du + dv must be >= 1 (use eval_point for the (0, 0) order)"),
    (2, 1, "order du=2, dv=1 is not supported (du + dv must be <= 2)"),
    (0, 3, "order du=0, dv=3 is not supported (du + dv must be <= 2)"),
    (4294967295, 1, "order du=4294967295, dv=1 is not supported (du + dv must be <= 2)"),
    (4294967295, 4294967295, "order du=4294967295, dv=4294967295 is not supported (du + dv must be <= 2)"),
])
def test_derivative_order_errors(du, dv, message):
    with pytest.raises(ValueError) as info:
        bilinear().eval_derivative(0.5, 0.5, du, dv)
    assert str(info.value) == message


def test_derivative_order_conversions():
    s = bilinear()
    with pytest.raises(OverflowError, match="^number too small to fit in target type$"):
        s.eval_derivative(0.5, 0.5, -1, 0)
    with pytest.raises(OverflowError, match="^number too large to fit in target type$"):
        s.eval_derivative(0.5, 0.5, 0, 4294967296)
    with pytest.raises(TypeError, match="^argument 'du': "):
        s.eval_derivative(0.5, 0.5, 2.0, 0)
    for du, dv in ((1, 0), (0, 1), (2, 0), (1, 1), (0, 2), (True, False)):
        assert isinstance(s.eval_derivative(0.5, 0.5, du, dv), Vector3D)


# ---- a plain-Python tensor-product evaluator ----------------------------------------

class Reference:
    def __init__(self, spec):
        (up, uk, um, uper), (vp, vk, vm, vper), poles, weights = spec
        self.u = Direction(up, uk, um, uper)
        self.v = Direction(vp, vk, vm, vper)
        self.poles = [[coords(q) for q in row] for row in poles]
        self.w = weights if weights is not None else [[1.0] * len(row) for row in poles]

    def homogeneous(self, i, j):
        w = self.w[i][j]
        return [c * w for c in self.poles[i][j]] + [w]

    def point(self, u, v):
        rows = {}

        def row(i):
            if i not in rows:
                rows[i] = self.v.de_boor(v, lambda j: self.homogeneous(i, j))
            return rows[i]

        x, y, z, w = self.u.de_boor(u, row)
        return (x / w, y / w, z / w)

    def derivatives(self, u, v):
        """{(du, dv): vector} for 0 <= du + dv <= 2, by the quotient rule."""
        bu, bv = self.u.basis(u), self.v.basis(v)
        orders = [(0, 0), (1, 0), (0, 1), (2, 0), (1, 1), (0, 2)]
        A = {o: [0.0, 0.0, 0.0] for o in orders}
        W = {o: 0.0 for o in orders}
        for i, nu in bu:
            for j, nv in bv:
                h = self.homogeneous(i, j)
                for du, dv in orders:
                    f = nu[du] * nv[dv]
                    W[(du, dv)] += f * h[3]
                    for c in range(3):
                        A[(du, dv)][c] += f * h[c]
        w = W[(0, 0)]
        S = [a / w for a in A[(0, 0)]]
        Su = [(a - W[(1, 0)] * s) / w for a, s in zip(A[(1, 0)], S)]
        Sv = [(a - W[(0, 1)] * s) / w for a, s in zip(A[(0, 1)], S)]
        Suu = [(a - 2 * W[(1, 0)] * su - W[(2, 0)] * s) / w for a, su, s in zip(A[(2, 0)], Su, S)]
        Svv = [(a - 2 * W[(0, 1)] * sv - W[(0, 2)] * s) / w for a, sv, s in zip(A[(0, 2)], Sv, S)]
        Suv = [(a - W[(1, 0)] * sv - W[(0, 1)] * su - W[(1, 1)] * s) / w
               for a, su, sv, s in zip(A[(1, 1)], Su, Sv, S)]
        return {(0, 0): S, (1, 0): Su, (0, 1): Sv, (2, 0): Suu, (1, 1): Suv, (0, 2): Svv}


# Directions: (degree, distinct knots, multiplicities, periodic).
LIN = (1, [0.0, 1.0, 2.5, 3.0], [2, 1, 1, 2], False)
QUAD = (2, [0.0, 0.5, 1.5, 2.0], [3, 1, 2, 3], False)
CUB = (3, [-1.0, 0.0, 1.0, 2.0], [4, 1, 1, 4], False)
CUB_UNCLAMPED = (3, [float(i) for i in range(9)], [1] * 9, False)
QUAD_UNCLAMPED = (2, [0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0], [2, 1, 1, 2, 1, 1, 2], False)
QUART = (4, [0.0, 1.0, 2.0], [5, 2, 5], False)
QUINT = (5, [0.0, 0.25, 1.0], [6, 1, 6], False)
SEVEN = (7, [0.0, 0.5, 1.0], [8, 3, 8], False)
NINE = (9, [0.0, 1.0], [10, 10], False)
PER_QUAD = (2, [0.0, 0.5, 1.25, 2.0, 3.0], [1, 1, 2, 1, 1], True)
PER_CUB = (3, [float(i) for i in range(7)], [1] * 7, True)
PER_CUB_M2 = (3, [0.0, 1.0, 2.0, 3.0, 4.0, 5.0], [2, 1, 2, 1, 1, 2], True)
PER_NINE = (9, [float(i) for i in range(11)], [1] * 11, True)
PER_SHORT = (3, [0.0, 1.0, 2.0], [1, 1, 1], True)

CATALOGUE = {
    "bilinear": (LIN, LIN, False),
    "quadratic_cubic_rational": (QUAD, CUB, True),
    "unclamped_rational": (CUB_UNCLAMPED, QUAD_UNCLAMPED, True),
    "quintic_linear_rational": (QUINT, LIN, True),
    "quartic_quintic": (QUART, QUINT, False),
    "septic_quadratic_rational": (SEVEN, QUAD_UNCLAMPED, True),
    "nine_cubic_rational": (NINE, CUB, True),
    "periodic_u": (PER_CUB, QUAD, False),
    "periodic_v_rational": (CUB, PER_QUAD, True),
    "periodic_both_rational": (PER_CUB_M2, PER_QUAD, True),
    "periodic_short_u": (PER_SHORT, LIN, False),
    "periodic_nine_v_rational": (LIN, PER_NINE, True),
}


def pole_count(direction):
    degree, _, mults, periodic = direction
    return sum(mults) - (mults[0] if periodic else degree + 1)


def catalogue_spec(name, seed, weight_range=(0.3, 3.0)):
    """A wavy sheet over the direction pair, so that projections have a clear foot."""
    u, v, rational = CATALOGUE[name]
    rng = random.Random(seed)
    nu, nv = pole_count(u), pole_count(v)
    poles = [[Point3D(a + rng.uniform(-0.6, 0.6), b + rng.uniform(-0.6, 0.6), 2 * rng.uniform(-0.6, 0.6))
              for b in range(nv)] for a in range(nu)]
    weights = [[rng.uniform(*weight_range) for _ in range(nv)] for _ in range(nu)] if rational else None
    return (u, v, poles, weights)


def build(spec):
    u, v, poles, weights = spec
    if weights is None:
        return BSplineSurface(u[0], v[0], poles, u[1], u[2], v[1], v[2], u[3], v[3])
    return BSplineSurface.new_rational(u[0], v[0], poles, weights, u[1], u[2], v[1], v[2], u[3], v[3])


def sample_parameters(direction, rng, interior):
    """Every knot, interior points and, for open directions, points outside the domain."""
    d = Direction(*direction)
    out = sorted(set(t for t in d.flat if d.a <= t <= d.b)) + [rng.uniform(d.a, d.b) for _ in range(interior)]
    span = d.b - d.a
    out += [d.a - 0.3 * span, d.b + 0.3 * span]
    return out


def assert_near(got, want, eps):
    scale = max(1.0, max(abs(c) for c in want))
    assert all(abs(g - w) <= eps * scale for g, w in zip(got, want)), (got, want)


@pytest.mark.parametrize("name", CATALOGUE)
def test_points_and_derivatives_match_the_tensor_evaluator(name):
    spec = catalogue_spec(name, 11)
    s, ref = build(spec), Reference(spec)
    rng = random.Random(5)
    us = sample_parameters(spec[0], rng, 4)
    vs = sample_parameters(spec[1], rng, 4)
    for u in us:
        for v in vs:
            assert_near(coords(s.eval_point(u, v)), ref.point(u, v), 1e-12)
            d = ref.derivatives(u, v)
            assert_near(coords(s.eval_point(u, v)), d[(0, 0)], 1e-12)
            for du, dv in ((1, 0), (0, 1), (2, 0), (1, 1), (0, 2)):
                assert_near(s.eval_derivative(u, v, du, dv).components(), d[(du, dv)], 1e-9)
    assert s.eval_points([(u, v) for u in us[:3] for v in vs[:3]]) == [
        s.eval_point(u, v) for u in us[:3] for v in vs[:3]]


def test_periodic_directions_wrap():
    s = build(catalogue_spec("periodic_both_rational", 4))
    (a, b), (c, d) = s.u_bounds(), s.v_bounds()
    for u, v in ((0.3, 0.7), (1.9, 2.2)):
        assert_near(coords(s.eval_point(u + 2 * (b - a), v - (d - c))), coords(s.eval_point(u, v)), 1e-12)
    assert_near(coords(s.eval_point(b, 0.3)), coords(s.eval_point(a, 0.3)), 1e-12)


@pytest.mark.parametrize("name", ["bilinear", "quadratic_cubic_rational", "periodic_both_rational",
                                  "nine_cubic_rational"])
def test_equal_weights_give_the_polynomial_surface(name):
    u, v, poles, _ = catalogue_spec(name, 3)
    poly = build((u, v, poles, None))
    rational = build((u, v, poles, [[2.5] * len(row) for row in poles]))
    assert rational.is_rational() and not poly.is_rational()
    rng = random.Random(2)
    for _ in range(10):
        uu, vv = rng.uniform(*poly.u_bounds()), rng.uniform(*poly.v_bounds())
        assert_near(coords(rational.eval_point(uu, vv)), coords(poly.eval_point(uu, vv)), 1e-12)
        for du, dv in ((1, 0), (0, 1), (1, 1), (0, 2)):
            assert_near(rational.eval_derivative(uu, vv, du, dv).components(),
                        poly.eval_derivative(uu, vv, du, dv).components(), 1e-9)


# ---- projection ---------------------------------------------------------------------

def rectangle():
    """The plane z = 0 over x in [0, 2], y in [0, 1], u along x, v along y."""
    return BSplineSurface(1, 1, [[Point3D(0, 0, 0), Point3D(0, 1, 0)], [Point3D(2, 0, 0), Point3D(2, 1, 0)]],
                          [0.0, 1.0], [2, 2], [0.0, 1.0], [2, 2], False, False)


@pytest.mark.parametrize("query, u, v, distance, exact", [
    ((0.5, 0.625, -3.0), 0.25, 0.625, 3.0, False),   # foot inside
    ((1.5, 0.25, 2.0), 0.75, 0.25, 2.0, False),
    ((-1.0, -2.0, 0.0), 0.0, 0.0, math.sqrt(5.0), True),   # beyond a corner: the corner exactly
    ((3.0, 1.5, 1.0), 1.0, 1.0, math.sqrt(2.25), True),
    ((1.0, -1.0, 0.5), 0.5, 0.0, math.sqrt(1.25), False),  # beyond an edge
    ((-0.5, 0.5, 0.0), 0.0, 0.5, 0.5, False),
    ((0.4, 0.3, 0.0), 0.2, 0.3, 0.0, False),               # on the surface
])
def test_projection_on_the_planar_rectangle(query, u, v, distance, exact):
    s = rectangle()
    got = s.project_point(Point3D(*query))
    assert type(got) is tuple and len(got) == 3
    if exact:
        assert got == (u, v, distance)
    else:
        assert got[0] == pytest.approx(u, abs=1e-12)
        assert got[1] == pytest.approx(v, abs=1e-12)
        assert got[2] == pytest.approx(distance, abs=1e-14)
    assert s.project_point(Point3D(*query), None) == got == s.project_point(Point3D(*query), Tolerance())
    assert s.project_points([Point3D(*query)]) == [got]


def test_edge_projection_holds_the_parameter_at_the_domain_end():
    got = rectangle().project_point(Point3D(1.0, -1.0, 0.5))
    assert got[1] == 0.0
    got = rectangle().project_point(Point3D(2.5, 0.5, 0.0))
    assert got[0] == 1.0 and got[2] == pytest.approx(0.5, abs=1e-14)


def test_contains_and_distance_within_confusion():
    s = build(catalogue_spec("quadratic_cubic_rational", 3))
    on = s.eval_point(0.3, 0.9)
    assert s.project_point(on)[2] == 0.0
    assert s.contains(on) is True and s.contains(on, None) is True
    off = Point3D(on.x, on.y, on.z + 1e-3)
    assert s.contains(off) is False
    loose = Tolerance(1e-2, 1e-12, 1e-9)
    assert s.project_point(off, loose)[2] == 0.0 and s.contains(off, loose) is True
    assert s.project_points([]) == []
    assert s.project_points((on, off)) == [s.project_point(on), s.project_point(off)]
    with pytest.raises(TypeError, match="^argument 'points': "):
        s.project_points("xy")


def normal_at(s, u, v):
    n = s.eval_derivative(u, v, 1, 0).cross(s.eval_derivative(u, v, 0, 1))
    m = n.magnitude()
    return tuple(c / m for c in n.components())


def test_feet_recovered_from_normal_offsets_on_a_two_by_two_span_surface():
    u = (3, [0.0, 0.5, 1.0], [4, 1, 4], False)
    v = (2, [0.0, 0.4, 1.0], [3, 1, 3], False)
    rng = random.Random(77)
    poles = [[Point3D(a + rng.uniform(-0.2, 0.2), b + rng.uniform(-0.2, 0.2), rng.uniform(-0.5, 0.5))
              for b in range(4)] for a in range(5)]
    weights = [[rng.uniform(0.5, 2.0) for _ in range(4)] for _ in range(5)]
    s = build((u, v, poles, weights))
    for k in range(40):
        u0, v0 = rng.uniform(0.05, 0.95), rng.uniform(0.05, 0.95)
        p = s.eval_point(u0, v0)
        n = normal_at(s, u0, v0)
        side = 0.02 if k % 2 == 0 else -0.02
        q = Point3D(p.x + side * n[0], p.y + side * n[1], p.z + side * n[2])
        got_u, got_v, got_d = s.project_point(q)
        assert got_u == pytest.approx(u0, abs=1e-9)
        assert got_v == pytest.approx(v0, abs=1e-9)
        assert got_d == pytest.approx(0.02, abs=1e-12)


def dense_nearest(s, p, per_direction=60):
    """The nearest sample of a dense grid, polished by a shrinking pattern search."""
    (u0, u1), (v0, v1) = s.u_bounds(), s.v_bounds()
    uvs = [(u0 + (u1 - u0) * i / per_direction, v0 + (v1 - v0) * j / per_direction)
           for i in range(per_direction + 1) for j in range(per_direction + 1)]
    best = min(zip(map(p.distance, s.eval_points(uvs)), uvs))
    d, (u, v) = best
    hu, hv = (u1 - u0) / per_direction, (v1 - v0) / per_direction
    while hu > 1e-13 * (1 + abs(u1 - u0)) or hv > 1e-13 * (1 + abs(v1 - v0)):
        moved = False
        for a, b in ((1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (-1, -1), (1, -1), (-1, 1)):
            uu = min(max(u + a * hu, u0), u1)
            vv = min(max(v + b * hv, v0), v1)
            dd = p.distance(s.eval_point(uu, vv))
            if dd < d:
                d, u, v, moved = dd, uu, vv, True
        if not moved:
            hu, hv = hu * 0.5, hv * 0.5
    return u, v, d


def on_crease(direction, t):
    degree, knots, mults, _ = direction
    return any(k == t and m >= degree for k, m in zip(knots, mults))


def assert_orthogonal(s, spec, p, u, v, rel):
    """The residual is orthogonal to each tangent whose parameter is not held at an
    open domain end or on a possible kink."""
    q = s.eval_point(u, v)
    r = (p.x - q.x, p.y - q.y, p.z - q.z)
    size = math.sqrt(sum(c * c for c in r))
    if size < 1e-9:
        return
    for direction, t, bounds, d in ((spec[0], u, s.u_bounds(), (1, 0)), (spec[1], v, s.v_bounds(), (0, 1))):
        held = (not direction[3] and t in bounds) or on_crease(direction, t)
        if held:
            continue
        tangent = s.eval_derivative(u, v, *d).components()
        dot = sum(a * b for a, b in zip(r, tangent))
        assert abs(dot) <= rel * size * math.sqrt(sum(c * c for c in tangent)), (u, v, d)


def pole_box(spec, margin_xy, margin_z):
    pts = [q for row in spec[2] for q in row]
    lo = [min(getattr(q, c) for q in pts) for c in "xyz"]
    hi = [max(getattr(q, c) for q in pts) for c in "xyz"]
    margins = (margin_xy, margin_xy, margin_z)
    return [(l - m, h + m) for l, h, m in zip(lo, hi, margins)]


@pytest.mark.parametrize("name", ["bilinear", "quadratic_cubic_rational", "unclamped_rational",
                                  "nine_cubic_rational", "periodic_u", "periodic_both_rational"])
def test_projection_agrees_with_dense_sampling_and_is_orthogonal(name):
    spec = catalogue_spec(name, 91)
    s = build(spec)
    rng = random.Random(14)
    box = pole_box(spec, 1.0, 1.5)
    for _ in range(4):
        p = Point3D(*(rng.uniform(lo, hi) for lo, hi in box))
        u, v, d = s.project_point(p)
        _, _, want = dense_nearest(s, p)
        assert d <= want + 1e-9
        assert d == pytest.approx(p.distance(s.eval_point(u, v)), abs=1e-12)
        assert s.u_bounds()[0] <= u <= s.u_bounds()[1] and s.v_bounds()[0] <= v <= s.v_bounds()[1]
        assert_orthogonal(s, spec, p, u, v, 1e-6)


def test_non_finite_poles_end_promptly():
    u, v, poles, weights = catalogue_spec("quadratic_cubic_rational", 9)
    poles[0][0] = Point3D(nan, 0.0, 0.0)
    s = build((u, v, poles, weights))
    got = s.project_point(Point3D(0.5, 0.5, 1.0))
    assert len(got) == 3
    assert isinstance(s.extrema(Point3D(0.5, 0.5, 1.0)), list)
    weights[1][1] = inf
    t = build((u, v, poles, weights))
    assert len(t.project_point(Point3D(2.0, 2.0, 2.0))) == 3
    assert isinstance(t.contains(Point3D(2.0, 2.0, 2.0)), bool)


# ---- extrema ------------------------------------------------------------------------

def assert_local_minima(s, p, entries):
    """No point sampled around an entry is nearer than the entry."""
    (u0, u1), (v0, v1) = s.u_bounds(), s.v_bounds()
    for u, v, _ in entries:
        here = p.distance(s.eval_point(u, v))
        uvs = []
        for radius in (1e-5, 1e-4, 1e-3):
            for k in range(16):
                a = k * 0.39269908169872414
                uu = u + radius * (u1 - u0) * math.cos(a)
                vv = v + radius * (v1 - v0) * math.sin(a)
                if not s.is_u_periodic():
                    uu = min(max(uu, u0), u1)
                if not s.is_v_periodic():
                    vv = min(max(vv, v0), v1)
                uvs.append((uu, vv))
        nearest = min(map(p.distance, s.eval_points(uvs)))
        assert nearest >= here - 1e-10, ((u, v), here, nearest)


def assert_ordered(s, p, entries):
    assert entries and all(type(e) is tuple and len(e) == 3 for e in entries)
    closest = s.project_point(p)
    assert entries[0][:2] == closest[:2]
    assert all(a[2] <= b[2] for a, b in zip(entries[1:], entries[2:]))


def sphere(r, c, periodic):
    """The exact rational sphere of radius r about c: quarter arcs around (u) and
    two from pole to pole (v); every joint is tangent-continuous although its
    knot has multiplicity 2."""
    h = HALF_SQRT2
    ring = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1), (1, 0)]
    ring_w = [1, h, 1, h, 1, h, 1, h, 1]
    prof = [(0, -1), (1, -1), (1, 0), (1, 1), (0, 1)]
    prof_w = [1, h, 1, h, 1]
    poles = [[Point3D(c[0] + r * rx * px, c[1] + r * ry * px, c[2] + r * pz) for px, pz in prof] for rx, ry in ring]
    weights = [[rw * pw for pw in prof_w] for rw in ring_w]
    if periodic:
        poles, weights = poles[:-1], weights[:-1]
    mults = [2] * 5 if periodic else [3, 2, 2, 2, 3]
    return BSplineSurface.new_rational(2, 2, poles, weights, [0.0, 1.0, 2.0, 3.0, 4.0], mults, [0.0, 1.0, 2.0],
                                       [3, 2, 3], periodic, False)


@pytest.mark.parametrize("periodic", [True, False])
def test_extrema_on_a_rational_sphere_net(periodic):
    c = (1.0, -1.0, 0.5)
    s = sphere(2.0, c, periodic)
    rng = random.Random(21)
    queries = [Point3D(c[0] + 5.0, c[1], c[2] + 0.3), Point3D(c[0], c[1] + 5.0, c[2] + 0.3),
               Point3D(c[0] - 4.0, c[1] - 4.0, c[2])]
    for _ in range(12):
        d = [rng.gauss(0, 1) for _ in range(3)]
        m = math.sqrt(sum(x * x for x in d))
        t = rng.uniform(2.5, 6.0)
        queries.append(Point3D(*(ci + t * di / m for ci, di in zip(c, d))))
    for p in queries:
        entries = s.extrema(p)
        assert_ordered(s, p, entries)
        assert_local_minima(s, p, entries)
        assert entries[0][2] == pytest.approx(p.distance(Point3D(*c)) - 2.0, abs=1e-9)
        if periodic:
            # Tangent-continuous joints hold no false minima.
            assert len(entries) == 1


@pytest.mark.parametrize("name", ["bilinear", "quadratic_cubic_rational", "unclamped_rational",
                                  "quintic_linear_rational", "periodic_v_rational", "periodic_both_rational"])
def test_extrema_entries_are_ordered_local_minima(name):
    spec = catalogue_spec(name, 93)
    s = build(spec)
    rng = random.Random(15)
    box = pole_box(spec, 0.0, 1.0)
    for _ in range(4):
        p = Point3D(*(rng.uniform(lo, hi) for lo, hi in box))
        entries = s.extrema(p, Tolerance())
        assert entries == s.extrema(p) == s.extrema(p, None)
        assert_ordered(s, p, entries)
        assert_local_minima(s, p, entries)
        points = [s.eval_point(u, v) for u, v, _ in entries]
        assert all(a.distance(b) > 1e-7 for i, a in enumerate(points) for b in points[i + 1:])


def test_extrema_of_a_wavy_sheet_lists_several_minima():
    rows = []
    for i in range(7):
        z = -3.0 if i in (1, 5) else (1.0 if i == 3 else 0.0)
        rows.append([Point3D(i, j, z + (0.2 if i == 5 else 0.0)) for j in range(4)])
    s = BSplineSurface(3, 3, rows, [0.0, 1.0, 2.0, 3.0, 4.0], [4, 1, 1, 1, 4], [0.0, 1.0], [4, 4], False, False)
    p = Point3D(3, 1.5, -6)
    entries = s.extrema(p)
    assert len(entries) >= 2
    assert_ordered(s, p, entries)
    assert_local_minima(s, p, entries)


# ---- transforms and equality --------------------------------------------------------

def test_transformed_maps_every_pole_and_keeps_the_rest():
    spec = catalogue_spec("periodic_v_rational", 7)
    s = build(spec)
    t = s.transformed(Transform.scaling(Point3D(0, 0, 0), 2.0))
    assert type(t) is BSplineSurface and t is not s
    assert t.weights() == s.weights() and t.u_knots() == s.u_knots() and t.v_multiplicities() == s.v_multiplicities()
    assert t.is_v_periodic() and t.u_bounds() == s.u_bounds()
    for row_s, row_t in zip(s.poles(), t.poles()):
        for a, b in zip(row_s, row_t):
            assert b == Point3D(2 * a.x, 2 * a.y, 2 * a.z)
    move = Transform.translation(Vector3D(1, 2, 3))
    moved = s.transformed(move)
    for u, v in ((0.1, 0.2), (1.3, 2.9)):
        assert_near(coords(moved.eval_point(u, v)), coords(move.apply_point(s.eval_point(u, v))), 1e-12)


def test_equality():
    a = build(catalogue_spec("quadratic_cubic_rational", 1))
    b = build(catalogue_spec("quadratic_cubic_rational", 1))
    assert a == b and not (a != b)
    a.project_point(Point3D(0, 0, 1))  # a built search structure plays no part
    assert a == b
    assert a != build(catalogue_spec("quadratic_cubic_rational", 2))
    u, v, poles, weights = catalogue_spec("quadratic_cubic_rational", 1)
    weights[0][0] *= 2
    assert a != build((u, v, poles, weights))
    assert a != build((u, v, poles, None))
    plane = Plane(Point3D(0, 0, 0), Vector3D(0, 0, 1))
    assert (a == plane) is False and (a != plane) is True
    assert a.__eq__(plane) is NotImplemented and a.__lt__(b) is NotImplemented
    with pytest.raises(TypeError):
        a < b
    with pytest.raises(TypeError, match="unhashable"):
        hash(a)
    nan_weights = [[nan, 1.0], [1.0, 1.0]]
    assert BSplineSurface.new_rational(*rational_args(nan_weights)) != BSplineSurface.new_rational(
        *rational_args(nan_weights))
    signed = BSplineSurface(**surface_args(poles=[[Point3D(-0.0, 0, 0), Point3D(0, 1, 0)], grid(2, 2)[1]]))
    assert signed == BSplineSurface(**surface_args())


def test_results_are_new_objects():
    s = bilinear()
    assert s.eval_point(0.5, 0.5) is not s.eval_point(0.5, 0.5)
    assert s.poles() is not s.poles() and s.u_knots() is not s.u_knots()
    assert s.transformed(Transform.identity()) == s


def _far_surfaces():
    from tavrilon.surfaces import Sphere, Torus

    return [
        pytest.param(Sphere(Point3D(0, 0, 0), 1.0).to_bspline(), id="sphere"),
        pytest.param(Torus(Point3D(1, 2, 3), Vector3D(0, 1, 1), 3.0, 1.0).to_bspline(), id="torus"),
    ]


# Points whose squared distances overflow.
FAR_POINTS = [Point3D(1e300, 0, 0), Point3D(0, -1e300, 3), Point3D(1e160, 1e160, 1e160),
              Point3D(-1e308, 1e308, 1e308)]


@pytest.mark.parametrize("surface", _far_surfaces())
@pytest.mark.parametrize("far", FAR_POINTS, ids=lambda p: f"{p.x:g},{p.y:g},{p.z:g}")
def test_far_points_project_with_a_finite_distance(surface, far):
    # Squared distances overflow here. The distance is measured without
    # overflow, and the nearest point is the surface's farthest reach towards
    # the point, as seen from a point 2^20 diagonals away on the same ray.
    u, v, d = surface.project_point(far)
    s = surface.eval_point(u, v)
    half = [0.5 * a - 0.5 * b for a, b in zip(coords(far), coords(s))]
    exact = 2.0 * max(map(abs, half)) * math.sqrt(sum((c / max(map(abs, half))) ** 2 for c in half))
    assert math.isfinite(d) and d == pytest.approx(exact, rel=1e-15)
    direction = [c / max(map(abs, coords(far))) for c in coords(far)]
    reach = sum(a * b for a, b in zip(coords(s), direction))
    best = max(sum(a * b for a, b in zip(coords(surface.eval_point(uu, vv)), direction))
               for uu, vv in _sample_grid(surface, 64))
    assert reach >= best - 1e-6 * (1 + abs(best))
    assert all(math.isfinite(e[2]) for e in surface.extrema(far))


def _sample_grid(surface, n):
    (u0, u1), (v0, v1) = surface.u_bounds(), surface.v_bounds()
    return [(u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n) for i in range(n + 1) for j in range(n + 1)]
