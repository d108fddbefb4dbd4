"""BSplineCurve3D editing: knot insertion and removal, degree elevation,
splitting, extraction, reversal and Bézier pieces."""
import math
import random

import pytest

from tavrilon import Point3D
from tavrilon.curves import BSplineCurve3D, TrimmedCurve3D

from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
INSERTION = ERRORS.KnotInsertionError
REMOVAL = ERRORS.KnotRemovalError
ELEVATION = ERRORS.DegreeElevationError
SPLIT = ERRORS.BSplineSplitError


def poles(n, seed=1):
    rng = random.Random(seed)
    return [Point3D(rng.uniform(-5, 5), rng.uniform(-5, 5), rng.uniform(-5, 5)) for _ in range(n)]


def weights(n, seed=2):
    rng = random.Random(seed)
    return [rng.uniform(0.5, 2.0) for _ in range(n)]


def cubic():
    """Clamped cubic on [0, 1] with a simple knot at 0.3."""
    return BSplineCurve3D(3, poles(5), [0.0, 0.3, 1.0], [4, 1, 4], False)


def rational_cubic():
    return BSplineCurve3D.new_rational(3, poles(6), weights(6), [0.0, 0.25, 0.6, 1.0], [4, 1, 1, 4], False)


def periodic():
    """Periodic cubic with bounds (0, 1)."""
    return BSplineCurve3D(3, poles(6), [i / 6 for i in range(7)], [1] * 7, True)


def periodic_rational():
    return BSplineCurve3D.new_rational(2, poles(5), weights(5), [0.0, 0.25, 0.5, 0.75, 1.0], [2, 1, 1, 1, 2], True)


CURVES = [cubic, rational_cubic, periodic, periodic_rational]


def distance(a, b):
    return math.sqrt((a.x - b.x) ** 2 + (a.y - b.y) ** 2 + (a.z - b.z) ** 2)


def assert_same(a, b, first, last, tol=1e-11, count=501, shift=0.0):
    for i in range(count):
        u = first + (last - first) * i / (count - 1)
        assert distance(a.eval_point(u), b.eval_point(u + shift)) <= tol, u


def value_error(message, call):
    with pytest.raises(ValueError) as info:
        call()
    assert str(info.value) == message


# ---- insertion ----

@pytest.mark.parametrize("make", CURVES)
def test_insertion_keeps_the_shape(make):
    c = make()
    first, last = c.bounds()
    u = first + 0.37 * (last - first)
    r = c.insert_knot(u, 2)
    assert len(r.poles()) == len(c.poles()) + 2
    assert r.is_periodic() == c.is_periodic() and r.is_rational() == c.is_rational()
    assert_same(r, c, first, last)
    s = c.refine_knots([first + 0.1 * (last - first), u, u, first + 0.9 * (last - first)])
    assert_same(s, c, first, last)


def test_insert_knot_checks():
    c = cubic()
    assert c.insert_knot(nan, 0) == c
    assert c.insert_knot(5.0, 0) == c
    value_error(INSERTION.NonFiniteKnot, lambda: c.insert_knot(nan, 1))
    value_error(INSERTION.NonFiniteKnot, lambda: c.insert_knot(inf, 1))
    value_error(INSERTION.KnotOutOfBounds, lambda: c.insert_knot(1.5, 1))
    value_error(INSERTION.MultiplicityOverflow, lambda: c.insert_knot(0.5, 40))
    value_error(INSERTION.MultiplicityOverflow, lambda: c.insert_knot(0.5, 26))
    value_error(INSERTION.MultiplicityOverflow, lambda: c.insert_knot(1.0, 1))
    with pytest.raises(OverflowError, match="number too small to fit in target type"):
        c.insert_knot(0.5, -1)
    with pytest.raises(OverflowError, match="number too large to fit in target type"):
        c.insert_knot(0.5, 2 ** 32)
    b = BSplineCurve3D(3, poles(4), [0.0, 1.0], [4, 4], False)
    r = b.insert_knot(0.5, 3)
    assert r.knots() == [0.0, 0.5, 1.0] and r.multiplicities() == [4, 3, 4] and len(r.poles()) == 7
    value_error(INSERTION.MultiplicityOverflow, lambda: b.insert_knot(0.5, 4))


def test_refine_knots_checks():
    c = cubic()
    assert c.refine_knots([]) == c
    value_error(INSERTION.KnotsNotSorted, lambda: c.refine_knots([0.7, 0.2]))
    value_error(INSERTION.NonFiniteKnot, lambda: c.refine_knots([0.2, nan, 0.1]))
    value_error(INSERTION.KnotsNotSorted, lambda: c.refine_knots([0.7, 2.0, 0.1]))
    value_error(INSERTION.KnotOutOfBounds, lambda: c.refine_knots([-0.1, 0.5]))
    value_error(INSERTION.MultiplicityOverflow, lambda: c.refine_knots([0.3, 0.3, 0.3]))
    with pytest.raises(TypeError):
        c.refine_knots("0.5")


def test_periodic_insertion_with_few_knots_and_high_degree():
    c = BSplineCurve3D(5, [Point3D(0, 0, 0), Point3D(1, 2, 0)], [0.0, 1.0, 2.0], [1, 1, 1], True)
    r = c.insert_knot(0.5, 1)
    assert r.knots() == [0.0, 0.5, 1.0, 2.0] and len(r.poles()) == 3 and r.is_periodic()
    assert_same(r, c, 0.0, 2.0)


def test_periodic_seam_insertion():
    c = periodic()
    r = c.insert_knot(0.0, 1)
    assert r.multiplicities()[0] == 2 and r.multiplicities()[-1] == 2
    assert len(r.poles()) == len(c.poles()) + 1
    assert_same(r, c, 0.0, 1.0)
    value_error(INSERTION.MultiplicityOverflow, lambda: c.insert_knot(1.0, 3))


# ---- removal ----

def test_remove_knot_checks():
    c = cubic()
    value_error(REMOVAL.InvalidDeviation, lambda: c.remove_knot(0.3, 0, -1.0))
    value_error(REMOVAL.InvalidDeviation, lambda: c.remove_knot(nan, 1, nan))
    value_error(REMOVAL.InvalidDeviation, lambda: c.remove_knot(0.3, 1, inf))
    value_error(REMOVAL.NonFiniteKnot, lambda: c.remove_knot(nan, 0, 1.0))
    value_error(REMOVAL.KnotNotInterior, lambda: c.remove_knot(0.0, 1, 1.0))
    value_error(REMOVAL.KnotNotInterior, lambda: c.remove_knot(1.5, 0, 1.0))
    value_error(REMOVAL.NotAKnot, lambda: c.remove_knot(0.5, 0, 1.0))
    assert c.remove_knot(0.3, 0, 1.0) == (c, 0)
    assert c.remove_knot(0.3, 1, -0.0) == (c, 0)
    p = periodic()
    assert p.remove_knot(0.0, 0, 0.0) == (p, 0)


def test_remove_knots_checks():
    c = cubic()
    value_error(REMOVAL.InvalidDeviation, lambda: c.remove_knots([], -1.0))
    assert c.remove_knots([], 0.0) == (c, 0)
    value_error(REMOVAL.KnotNotInterior, lambda: c.remove_knots([0.3, 2.0], 1.0))
    value_error(REMOVAL.NonFiniteKnot, lambda: c.remove_knots([2.0, nan], 1.0))
    value_error(REMOVAL.NotAKnot, lambda: c.remove_knots([0.5, 2.0], 1.0))


@pytest.mark.parametrize("make", CURVES)
def test_insert_then_remove(make):
    c = make()
    first, last = c.bounds()
    u = first + 0.43 * (last - first)
    once = c.insert_knot(u, 1)
    back, count = once.remove_knot(u, 1, 1e-9)
    assert count == 1
    assert back.knots() == c.knots() and back.multiplicities() == c.multiplicities()
    for a, b in zip(back.poles(), c.poles()):
        assert distance(a, b) <= 1e-12 * 10
    twice = c.insert_knot(u, 2)
    back2, count2 = twice.remove_knot(u, 5, 1e-9)
    assert count2 == 2
    assert_same(back2, c, first, last)


def test_corner_of_a_degree_one_curve_stays():
    c = BSplineCurve3D(1, [Point3D(0, 0, 0), Point3D(0, 1, 0), Point3D(1, 1, 0)], [0.0, 1.0, 2.0], [2, 1, 2], False)
    assert c.remove_knot(1.0, 1, 1e-9) == (c, 0)
    assert c.remove_knot(1.0, 1, 0.70)[1] == 0
    assert c.remove_knot(1.0, 1, 0.71)[1] == 1


def test_removal_with_a_nan_pole_is_refused():
    ps = [Point3D(0, 0, 0), Point3D(1, 2, 0), Point3D(2, nan, 0), Point3D(3, 0, 0), Point3D(4, 1, 0)]
    for c in (BSplineCurve3D(2, ps, [0.0, 1.0, 2.0, 3.0], [3, 1, 1, 3], False),
              BSplineCurve3D.new_rational(2, ps, [1.0] * 5, [0.0, 1.0, 2.0, 3.0], [3, 1, 1, 3], False)):
        for max_deviation in (0.0, 1.0, 1e300):
            assert c.remove_knot(1.0, 1, max_deviation)[1] == 0
            assert c.remove_knots([1.0, 2.0], max_deviation)[1] == 0


# ---- elevation ----

@pytest.mark.parametrize("make", CURVES)
def test_elevation_keeps_the_shape(make):
    c = make()
    first, last = c.bounds()
    for amount in (1, 3):
        e = c.elevate_degree(amount)
        assert e.degree() == c.degree() + amount
        assert e.is_periodic() == c.is_periodic() and e.is_rational() == c.is_rational()
        assert e.bounds() == c.bounds()
        assert_same(e, c, first, last)


def test_elevation_limits():
    c = cubic()
    assert c.elevate_degree(0) == c
    r = rational_cubic()
    assert r.elevate_degree(0) == r
    assert c.elevate_degree(22).degree() == 25
    value_error(ELEVATION.DegreeTooHigh, lambda: c.elevate_degree(23))
    value_error(ELEVATION.DegreeTooHigh, lambda: c.elevate_degree(2 ** 64 - 1))
    with pytest.raises(OverflowError):
        c.elevate_degree(-1)


def test_elevation_of_a_clamped_cubic():
    c = BSplineCurve3D(3, poles(7), [0.0, 1.0, 2.0, 3.0], [4, 1, 2, 4], False)
    e = c.elevate_degree(1)
    assert e.knots() == [0.0, 1.0, 2.0, 3.0] and e.multiplicities() == [5, 2, 3, 5]
    assert len(e.poles()) == 10
    assert e.poles()[0] == c.poles()[0] and e.poles()[-1] == c.poles()[-1]


def test_elevation_of_a_quadratic_bezier():
    c = BSplineCurve3D(2, [Point3D(0, 0, 0), Point3D(1, 1, 0), Point3D(2, 0, 0)], [0.0, 1.0], [3, 3], False)
    e = c.elevate_degree(1)
    expected = [Point3D(0, 0, 0), Point3D(2 / 3, 2 / 3, 0), Point3D(4 / 3, 2 / 3, 0), Point3D(2, 0, 0)]
    for a, b in zip(e.poles(), expected):
        assert distance(a, b) <= 1e-15


def test_periodic_elevation():
    c = BSplineCurve3D(2, poles(3), [0.0, 1.0, 2.0, 3.0], [1, 1, 1, 1], True)
    e = c.elevate_degree(1)
    assert e.is_periodic() and e.multiplicities() == [2, 2, 2, 2] and len(e.poles()) == 6
    assert_same(e, c, 0.0, 3.0)


# ---- splitting and extraction ----

def test_split_at_checks():
    c = cubic()
    value_error(SPLIT.NonFiniteParameter, lambda: c.split_at(nan))
    value_error(SPLIT.NonFiniteParameter, lambda: c.split_at(-inf))
    value_error(SPLIT.ParameterOutOfBounds, lambda: c.split_at(-0.5))
    value_error(SPLIT.ParameterOutOfBounds, lambda: c.split_at(1.5))
    value_error(SPLIT.EmptyPiece, lambda: c.split_at(0.0))
    value_error(SPLIT.EmptyPiece, lambda: c.split_at(1.0))


@pytest.mark.parametrize("make", CURVES)
def test_split_halves_meet(make):
    c = make()
    first, last = c.bounds()
    u = first + 0.55 * (last - first)
    left, right = c.split_at(u)
    assert left.bounds() == (first, u) and right.bounds() == (u, last)
    assert not left.is_periodic() and not right.is_periodic()
    assert left.poles()[-1] == right.poles()[0]
    assert distance(left.poles()[-1], c.eval_point(u)) <= 1e-12
    assert_same(left, c, first, u)
    assert_same(right, c, u, last)


def test_extract_checks():
    c = cubic()
    value_error(SPLIT.NonFiniteParameter, lambda: c.extract(0.5, nan))
    value_error(SPLIT.NonFiniteParameter, lambda: c.extract(nan, 0.1))
    value_error(SPLIT.EmptyPiece, lambda: c.extract(0.5, 0.5))
    value_error(SPLIT.EmptyPiece, lambda: c.extract(5.0, 2.0))
    value_error(SPLIT.ParameterOutOfBounds, lambda: c.extract(-0.1, 0.5))
    assert c.extract(0.0, 1.0) == c
    p = periodic()
    value_error(SPLIT.RangeExceedsPeriod, lambda: p.extract(0.0, 1.1))
    value_error(SPLIT.EmptyPiece, lambda: p.extract(1.0, 1.0))


def test_periodic_extraction():
    p = periodic()
    piece = p.extract(0.5, 1.5)
    assert piece.bounds() == (0.5, 1.5) and not piece.is_periodic()
    assert_same(piece, p, 0.5, 1.5)
    piece = p.extract(2.0, 2.5)
    assert_same(piece, p, 2.0, 2.5)
    whole = p.extract(0.0, 1.0)
    assert not whole.is_periodic()
    assert_same(whole, p, 0.0, 1.0)
    far = p.extract(-100.25, -99.5)
    assert_same(far, p, -100.25, -99.5, tol=1e-9)


def test_periodic_extraction_far_from_the_base_period():
    n = 3000
    ps = [Point3D(math.cos(i * 0.002), math.sin(i * 0.002), 0.0) for i in range(n)]
    c = BSplineCurve3D(1, ps, [float(i) for i in range(n + 1)], [1] * (n + 1), True)
    far = 2.0 ** 51 * n
    value_error(SPLIT.ParameterOutOfBounds, lambda: c.extract(far, far + 2000.0))
    value_error(SPLIT.ParameterOutOfBounds, lambda: c.extract(-far, -far + 2000.0))
    near = 2.0 ** 30 * n + 0.5
    piece = c.extract(near, near + 2.5)
    assert_same(piece, c, near, near + 2.5, tol=1e-6, count=11)


def test_trimmed_bspline_converts_by_extraction():
    c = rational_cubic()
    b = TrimmedCurve3D(c, 0.2, 0.7).to_bspline()
    assert b == c.extract(0.2, 0.7)
    assert b.bounds() == (0.2, 0.7)
    p = periodic()
    assert TrimmedCurve3D(p, 0.75, 1.25).to_bspline() == p.extract(0.75, 1.25)


# ---- reversal and Bézier pieces ----

@pytest.mark.parametrize("make", CURVES)
def test_reversal(make):
    c = make()
    first, last = c.bounds()
    r = c.reversed()
    assert r.bounds() == c.bounds() and r.is_periodic() == c.is_periodic()
    for i in range(201):
        u = first + (last - first) * i / 200
        assert distance(r.eval_point(first + last - u), c.eval_point(u)) <= 1e-12
    back = r.reversed()
    assert back.poles() == c.poles() and back.weights() == c.weights()


@pytest.mark.parametrize("make", CURVES)
def test_bezier_pieces(make):
    c = make()
    first, last = c.bounds()
    breaks = [first] + [k for k in c.knots() if first < k < last] + [last]
    pieces = c.to_bezier_pieces()
    assert len(pieces) == len(breaks) - 1
    for piece, a, b in zip(pieces, breaks, breaks[1:]):
        assert piece.bounds() == (a, b)
        assert piece.knots() == [a, b] and piece.multiplicities() == [c.degree() + 1] * 2
        assert len(piece.poles()) == c.degree() + 1 and not piece.is_periodic()
        assert (piece.weights() is None) == (c.weights() is None)
        assert_same(piece, c, a, b, count=51)


def test_bezier_pieces_of_a_two_span_cubic():
    c = BSplineCurve3D(3, poles(5), [0.0, 1.0, 2.0], [4, 1, 4], False)
    pieces = c.to_bezier_pieces()
    assert [p.bounds() for p in pieces] == [(0.0, 1.0), (1.0, 2.0)]
    assert all(len(p.poles()) == 4 for p in pieces)


# ---- the seam of a periodic curve through either end of the period ----

def three_pole_quadratic():
    return BSplineCurve3D(2, [Point3D(1, 0, 0), Point3D(0, 2, 0), Point3D(-1, -1, 3)], [0.0, 1, 2, 3], [1, 1, 1, 1],
                          True)


def seam_cases():
    """Periodic curves whose seam has copies to spare: (curve, copies)."""
    yield three_pole_quadratic().insert_knot(0.0, 1), 1
    cubic = BSplineCurve3D(3, poles(5), [0.0, 1, 2, 3, 4, 5], [1] * 6, True)
    yield cubic.insert_knot(0.0, 2), 2
    rational = BSplineCurve3D.new_rational(3, poles(5), weights(5), [0.0, 1, 2, 3, 4, 5], [1] * 6, True)
    yield rational.insert_knot(5.0, 2), 2
    yield BSplineCurve3D.new_rational(2, poles(4), weights(4), [0.0, 0.25, 0.5, 0.75, 1.0], [1] * 5,
                                      True).insert_knot(1.0, 1), 1


@pytest.mark.parametrize("case", range(4))
def test_seam_removal_through_the_end_of_the_period(case):
    c, copies = list(seam_cases())[case]
    first, last = c.bounds()
    through_start = c.remove_knot(first, 5, 1e-9)
    through_end = c.remove_knot(last, 5, 1e-9)
    assert through_start[1] == through_end[1] == copies
    assert through_end == through_start
    r = through_end[0]
    assert r.bounds() == (first, last) and r.is_periodic()
    assert r.multiplicities()[0] == r.multiplicities()[-1] == c.multiplicities()[0] - copies
    assert_same(r, c, first, last, tol=1e-9)
    # Through a list, the end of the period counts like its start.
    assert c.remove_knots([last, first, last], 1e-9) == c.remove_knots([first, first, first], 1e-9)


# ---- knots that reversal cannot mirror exactly ----

def reversal_cases():
    quadratic = BSplineCurve3D(2, [Point3D(0, 0, 0), Point3D(1, 2, 0), Point3D(2, 0, 0)], [0.0, 1.0, 2.0, 3.0],
                               [1, 1, 1, 1], True)
    # A knot within one step of the seam lands on it when mirrored.
    yield quadratic.insert_knot(1e-17, 1)
    yield quadratic.insert_knot(3.0 - 1e-16, 1)
    yield BSplineCurve3D.new_rational(2, poles(4), weights(4), [0.0, 1e-17, 1.0, 2.0, 3.0], [1] * 5, True)
    # Two interior knots one step apart that mirror onto one value.
    yield BSplineCurve3D(3, poles(6), [0.0, 0.1, 0.1 + 2 ** -56, 1.0], [4, 1, 1, 4], False)
    # Ends that mirror an interior knot past them.
    yield BSplineCurve3D(2, poles(3), [0.1, 0.1 + 2 ** -55, 0.7, 3.0], [1, 1, 1, 1], True)


@pytest.mark.parametrize("case", range(5))
def test_reversal_keeps_every_knot_apart(case):
    c = list(reversal_cases())[case]
    r = c.reversed()
    first, last = c.bounds()
    assert r.bounds() == (first, last) and r.is_periodic() == c.is_periodic()
    assert r.multiplicities() == c.multiplicities()[::-1]
    knots = r.knots()
    assert all(a < b for a, b in zip(knots, knots[1:]))
    for i in range(101):
        u = first + (last - first) * i / 100
        assert distance(r.eval_point(first + last - u), c.eval_point(u)) <= 1e-9
    twice = r.reversed()
    assert twice.multiplicities() == c.multiplicities() and twice.poles() == c.poles()


# ---- infinite knots ----

def infinite_cases():
    """Curves the constructor accepts with an infinite knot: (name, curve)."""
    yield "periodic_end", BSplineCurve3D(2, [Point3D(0, 0, 0)] * 5, [0.0, 4.5, 5.5, inf], [2, 1, 2, 2], True)
    yield "periodic_start", BSplineCurve3D.new_rational(3, poles(7), weights(7), [-inf, 2.233, 3.41, 3.889],
                                                        [2, 3, 2, 2], True)
    yield "periodic_both", BSplineCurve3D(1, poles(3), [-inf, 1.0, 2.0, inf], [1, 1, 1, 1], True)
    yield "open_end", BSplineCurve3D(2, poles(5), [0.0, 1.0, 2.0, inf], [3, 1, 1, 3], False)
    yield "open_outside", BSplineCurve3D(2, poles(4), [-inf, 0.0, 1.0, 2.0, inf], [1, 2, 1, 2, 1], False)


EDITS = {
    "reversed": lambda c, u: c.reversed(),
    "insert_knot": lambda c, u: c.insert_knot(u, 2),
    "refine_knots": lambda c, u: c.refine_knots([u, u]),
    "remove_knot": lambda c, u: c.remove_knot(c.knots()[1], 3, 1e300),
    "remove_knots": lambda c, u: c.remove_knots(c.knots()[1:-1], 1.0),
    "elevate_degree": lambda c, u: c.elevate_degree(2),
    "to_bezier_pieces": lambda c, u: c.to_bezier_pieces(),
    "split_at": lambda c, u: c.split_at(u),
    "extract": lambda c, u: c.extract(u, u + 0.5),
}


@pytest.mark.parametrize("edit", sorted(EDITS))
@pytest.mark.parametrize("case", range(5))
def test_every_edit_of_a_curve_with_an_infinite_knot_answers(edit, case):
    name, c = list(infinite_cases())[case]
    finite = [k for k in c.knots() if math.isfinite(k)]
    u = finite[len(finite) // 2] + 0.25
    try:
        result = EDITS[edit](c, u)
    except ValueError:
        return
    for r in result if isinstance(result, (list, tuple)) else [result]:
        if isinstance(r, BSplineCurve3D):
            # A valid curve: its knots increase and match its poles.
            assert all(a < b for a, b in zip(r.knots(), r.knots()[1:]))
            r.eval_point(r.bounds()[0])
            assert BSplineCurve3D(r.degree(), r.poles(), r.knots(), r.multiplicities(), r.is_periodic())


def test_infinite_knot_reversal():
    c = BSplineCurve3D(2, [Point3D(0, 0, 0)] * 5, [0.0, 4.5, 5.5, inf], [2, 1, 2, 2], True)
    r = c.reversed()
    assert r.bounds() == (0.0, inf) and r.is_periodic()
    assert r.multiplicities() == [2, 2, 1, 2]
    assert len(r.poles()) == 5
