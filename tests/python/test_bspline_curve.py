"""BSplineCurve3D: construction checks, argument conversion, accessors and equality."""

import numpy
import pytest

from tavrilon import Point3D, Transform, Vector3D
from tavrilon.curves import BSplineCurve3D

from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
BUILD = ERRORS.BSplineConstructionError


def pts(n):
    return [Point3D(i, (i * 7) % 5, (i * 3) % 4) for i in range(n)]


def bezier3(**changes):
    args = dict(degree=3, poles=pts(4), knots=[0.0, 1.0], multiplicities=[4, 4], periodic=False)
    args.update(changes)
    return args


def value_error(message, build):
    with pytest.raises(ValueError) as info:
        build()
    assert str(info.value) == message


def test_class_traits():
    assert BSplineCurve3D.__module__ == "tavrilon.curves"
    assert BSplineCurve3D.__hash__ is None
    with pytest.raises(TypeError):
        type("Sub", (BSplineCurve3D,), {})
    c = BSplineCurve3D(**bezier3())
    with pytest.raises(AttributeError):
        c.extra = 1
    with pytest.raises(TypeError):
        hash(c)


def test_clamped_cubic_bezier_accessors():
    c = BSplineCurve3D(**bezier3())
    assert c.bounds() == (0.0, 1.0)
    assert c.knots() == [0.0, 1.0]
    assert c.multiplicities() == [4, 4]
    assert c.weights() is None
    assert c.degree() == 3
    assert c.is_rational() is False and c.is_periodic() is False
    assert c.poles() == pts(4)


def test_keyword_construction_matches_positional():
    assert BSplineCurve3D(**bezier3()) == BSplineCurve3D(3, pts(4), [0.0, 1.0], [4, 4], False)
    assert BSplineCurve3D.new_rational(degree=3, poles=pts(4), weights=[1, 2, 2, 1], knots=[0, 1],
                                       multiplicities=[4, 4], periodic=False).weights() == [1.0, 2.0, 2.0, 1.0]


def test_accessors_return_new_objects():
    c = BSplineCurve3D.new_rational(3, pts(4), [1.0, 2.0, 2.0, 1.0], [0.0, 1.0], [4, 4], False)
    for accessor in (c.poles, c.knots, c.multiplicities, c.weights):
        first, second = accessor(), accessor()
        assert first == second and first is not second
    a, b = c.poles(), c.poles()
    assert all(p is not q for p, q in zip(a, b))
    a.clear()
    c.knots().append(5.0)
    c.weights()[0] = 9.0
    assert len(c.poles()) == 4 and c.knots() == [0.0, 1.0] and c.weights()[0] == 1.0
    assert c.bounds() is not c.bounds()


def test_accessors_do_not_share_the_constructor_arguments():
    poles, knots = pts(4), [0.0, 1.0]
    c = BSplineCurve3D(3, poles, knots, [4, 4], False)
    poles.pop()
    knots[1] = 7.0
    assert len(c.poles()) == 4 and c.knots() == [0.0, 1.0]


@pytest.mark.parametrize("message, changes", [
    (BUILD.DegreeOutOfRange, dict(degree=0)),
    (BUILD.DegreeOutOfRange, dict(degree=26)),
    # The degree is checked before anything else.
    (BUILD.DegreeOutOfRange, dict(degree=0, knots=[0.0, 0.0, 1.0], multiplicities=[1])),
    (BUILD.DegreeOutOfRange, dict(degree=26, poles=[], periodic=True)),
    (BUILD.DegreeOutOfRange, dict(degree=2**64 - 1)),
    (BUILD.TooFewKnots, dict(knots=[0.0, 1.0, 2.0])),
    (BUILD.TooFewKnots, dict(knots=[0.0], multiplicities=[4])),
    (BUILD.TooFewKnots, dict(knots=[], multiplicities=[])),
    (BUILD.TooFewKnots, dict(degree=1, poles=pts(5), knots=[0, 1, 2, 3, 4, 5], multiplicities=[2, 1, 1, 1, 2])),
    (BUILD.KnotsNotIncreasing, dict(knots=[0.0, 0.0, 1.0], multiplicities=[4, 1, 4])),
    (BUILD.KnotsNotIncreasing, dict(knots=[0.0, nan, 1.0], multiplicities=[4, 1, 4])),
    (BUILD.KnotsNotIncreasing, dict(knots=[nan, 1.0])),
    (BUILD.KnotsNotIncreasing, dict(knots=[1.0, 0.0])),
    (BUILD.MultiplicityTooLarge, dict(periodic=True)),
    (BUILD.PeriodicEndsDiffer, dict(multiplicities=[4, 3], periodic=True)),
    (BUILD.PeriodicEndsDiffer,
     dict(degree=2, poles=pts(4), knots=[0, 1, 2, 3], multiplicities=[2, 1, 1, 1], periodic=True)),
    (BUILD.MultiplicityTooLarge,
     dict(degree=2, poles=pts(5), knots=[0, 1, 2, 3], multiplicities=[3, 1, 1, 3], periodic=True)),
    (BUILD.MultiplicityTooLarge, dict(multiplicities=[5, 4])),
    (BUILD.MultiplicityTooLarge, dict(knots=[0.0, 0.5, 1.0], multiplicities=[4, 4, 4])),
    (BUILD.PoleCountMismatch, dict(knots=[0.0, 1.0, 2.0], multiplicities=[4, 1, 4])),
    (BUILD.PoleCountMismatch, dict(poles=pts(5))),
    (BUILD.PoleCountMismatch, dict(poles=[])),
    # Multiplicity 0 is not a knot at all.
    (BUILD.PoleCountMismatch, dict(degree=1, poles=pts(2), knots=[0.0, 0.5, 1.0], multiplicities=[2, 0, 2])),
    (BUILD.PoleCountMismatch,
     dict(degree=1, poles=pts(2), knots=[0.0, 0.5, 1.0], multiplicities=[1, 0, 1], periodic=True)),
    # Vectors without a span: too few poles, an empty open domain.
    (BUILD.PoleCountMismatch, dict(degree=2, poles=pts(1), knots=[0.0, 1.0, 2.0, 3.0], multiplicities=[1, 1, 1, 1])),
    (BUILD.PoleCountMismatch, dict(degree=1, poles=[], knots=[0.0, 1.0], multiplicities=[1, 1])),
    (BUILD.TooFewKnots, dict(degree=2, poles=pts(3), knots=[0.0, 1.0, 2.0], multiplicities=[2, 2, 2])),
])
def test_construction_failures(message, changes):
    value_error(message, lambda: BSplineCurve3D(**bezier3(**changes)))


@pytest.mark.parametrize("message, weights, changes", [
    # Weights are checked before the degree and the knots.
    (BUILD.WeightCountMismatch, [1.0, 1.0, 1.0], dict(degree=0)),
    (BUILD.WeightCountMismatch, [1.0] * 5, {}),
    (BUILD.NonPositiveWeight, [1.0, -0.0, 1.0, 1.0], dict(degree=26)),
    (BUILD.NonPositiveWeight, [1.0, 0.0, 1.0, 1.0], {}),
    (BUILD.NonPositiveWeight, [1.0, 1.0, 1.0, -2.0], {}),
    (BUILD.DegreeOutOfRange, [1.0, 1.0, 1.0, 1.0], dict(degree=26)),
    (BUILD.PoleCountMismatch, [1.0, 1.0, 1.0, 1.0], dict(knots=[0.0, 1.0, 2.0], multiplicities=[4, 1, 4])),
])
def test_rational_construction_failures(message, weights, changes):
    args = bezier3(**changes)
    value_error(message, lambda: BSplineCurve3D.new_rational(
        args["degree"], args["poles"], weights, args["knots"], args["multiplicities"], args["periodic"]))


@pytest.mark.parametrize("changes", [
    dict(degree=25, poles=pts(26), multiplicities=[26, 26]),
    dict(degree=1, poles=pts(2), multiplicities=[2, 2]),
    dict(periodic=True, multiplicities=[3, 3], poles=pts(3)),
    dict(degree=2, poles=pts(5), knots=[0, 1, 2, 3, 4, 5, 6, 7], multiplicities=[1] * 8),  # unclamped
    dict(poles=[Point3D(nan, 0, 0), Point3D(inf, 1, 2), Point3D(0, 0, 0), Point3D(1, 1, 1)]),
])
def test_accepted_shapes(changes):
    args = bezier3(**changes)
    c = BSplineCurve3D(**args)
    assert c.knots() == [float(k) for k in args["knots"]]
    assert c.multiplicities() == args["multiplicities"]
    assert len(c.poles()) == len(args["poles"])


def test_nan_and_infinite_weights_are_accepted():
    c = BSplineCurve3D.new_rational(3, pts(4), [1.0, nan, inf, 1.0], [0.0, 1.0], [4, 4], False)
    w = c.weights()
    assert w[0] == 1.0 and w[1] != w[1] and w[2] == inf


def test_bounds_of_open_and_periodic_vectors():
    unclamped = BSplineCurve3D(2, pts(5), [0, 1, 2, 3, 4, 5, 6, 7], [1] * 8, False)
    assert unclamped.bounds() == (2.0, 5.0)
    assert BSplineCurve3D(2, pts(3), [0, 1, 2, 3], [2, 1, 1, 2], False).bounds() == (1.0, 2.0)
    quadratic = BSplineCurve3D(2, pts(3), [0, 1, 2, 3], [1, 1, 1, 1], True)
    assert quadratic.bounds() == (0.0, 3.0) and quadratic.knots() == [0.0, 1.0, 2.0, 3.0]
    periodic = BSplineCurve3D(3, pts(6), [0.5, 1, 2, 3, 4, 5, 6.5], [1] * 7, True)
    assert periodic.bounds() == (0.5, 6.5)
    assert periodic.is_periodic() is True


# ---- argument conversion ----------------------------------------------------

def type_error(prefix, build):
    with pytest.raises(TypeError) as info:
        build()
    assert str(info.value).startswith(prefix), str(info.value)
    return str(info.value)


@pytest.mark.parametrize("changes, prefix", [
    (dict(degree=3.0), "argument 'degree': "),
    (dict(degree="3"), "argument 'degree': "),
    (dict(poles="abcd"), "argument 'poles': "),
    (dict(poles={1: Point3D(0, 0, 0)}), "argument 'poles': 'dict' object cannot be converted to "),
    (dict(poles=[Point3D(0, 0, 0), Vector3D(1, 0, 0)]),
     "argument 'poles': 'Vector3D' object cannot be converted to 'Point3D'"),
    (dict(knots="01"), "argument 'knots': "),
    (dict(knots=[0.0, "1"]), "argument 'knots': "),
    (dict(knots=5.0), "argument 'knots': 'float' object cannot be converted to "),
    (dict(multiplicities=[4, 4.0]), "argument 'multiplicities': "),
    (dict(periodic=1), "argument 'periodic': 'int' object cannot be converted to 'bool'"),
    (dict(periodic=None), "argument 'periodic': 'NoneType' object cannot be converted to 'bool'"),
    # The first failing argument in signature order is reported.
    (dict(poles=[1], knots="x", periodic=0), "argument 'poles': "),
])
def test_conversion_type_errors(changes, prefix):
    type_error(prefix, lambda: BSplineCurve3D(**bezier3(**changes)))


def test_conversion_error_keeps_the_conversions_cause():
    with pytest.raises(TypeError) as info:
        BSplineCurve3D(**bezier3(poles=[1.0]))
    assert info.value.__cause__ is None


@pytest.mark.parametrize("changes, message", [
    (dict(degree=-1, poles="not converted yet"), None),
    (dict(degree=2**64), None),
    (dict(multiplicities=[4, -1], periodic=0), "number too small to fit in target type"),
    (dict(multiplicities=[2**32, 4]), "number too large to fit in target type"),
])
def test_overflow_errors_without_prefix(changes, message):
    with pytest.raises(OverflowError) as info:
        BSplineCurve3D(**bezier3(**changes))
    assert not str(info.value).startswith("argument")
    if message is not None:
        assert str(info.value) == message


def test_multiplicity_overflow_comes_after_earlier_arguments():
    # poles, then knots fail before a bad multiplicity is looked at.
    type_error("argument 'poles': ", lambda: BSplineCurve3D(**bezier3(poles=[2], multiplicities=[-1, 4])))
    type_error("argument 'knots': ", lambda: BSplineCurve3D(**bezier3(knots=["a", 1], multiplicities=[-1, 4])))


def test_rational_conversion_order():
    type_error("argument 'weights': ", lambda: BSplineCurve3D.new_rational(3, pts(4), [1, None], [0, 1], [4, 4], 1))
    type_error("argument 'periodic': ", lambda: BSplineCurve3D.new_rational(3, pts(4), [1] * 4, [0, 1], [4, 4], 1))


def test_accepted_conversions():
    c = BSplineCurve3D(True, (Point3D(0, 0, 0), Point3D(1, 0, 0)), (0, True), (numpy.uint8(2), 2),
                       numpy.bool_(False))
    assert c.degree() == 1 and c.knots() == [0.0, 1.0] and c.multiplicities() == [2, 2]
    assert c.is_periodic() is False
    assert BSplineCurve3D(**bezier3(periodic=numpy.bool_(True), multiplicities=[3, 3], poles=pts(3))).is_periodic()


@pytest.mark.parametrize("call, message", [
    (lambda: BSplineCurve3D(3, pts(4), [0, 1], [4, 4]),
     "BSplineCurve3D.__new__() missing 1 required positional argument: 'periodic'"),
    (lambda: BSplineCurve3D(),
     "BSplineCurve3D.__new__() missing 5 required positional arguments: "
     "'degree', 'poles', 'knots', 'multiplicities', and 'periodic'"),
    (lambda: BSplineCurve3D(3, pts(4), [0, 1], [4, 4], False, 1),
     "BSplineCurve3D.__new__() takes 5 positional arguments but 6 were given"),
    (lambda: BSplineCurve3D(**bezier3(), weights=[1.0]),
     "BSplineCurve3D.__new__() got an unexpected keyword argument 'weights'"),
    (lambda: BSplineCurve3D.new_rational(3, pts(4), [1] * 4, [0, 1], [4, 4], False, 7, degree=3),
     "BSplineCurve3D.new_rational() takes 6 positional arguments but 7 were given"),
    (lambda: BSplineCurve3D.new_rational(3, pts(4), [1] * 4, [0, 1], [4, 4], degree=3),
     "BSplineCurve3D.new_rational() got multiple values for argument 'degree'"),
    (lambda: BSplineCurve3D(**bezier3()).length(),
     "BSplineCurve3D.length() missing 1 required positional argument: 'max_error'"),
])
def test_binding_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


# ---- equality -----------------------------------------------------------------

def test_equality():
    a = BSplineCurve3D(**bezier3())
    assert a == BSplineCurve3D(**bezier3()) and not (a != BSplineCurve3D(**bezier3()))
    rational = BSplineCurve3D.new_rational(3, pts(4), [1.0] * 4, [0.0, 1.0], [4, 4], False)
    assert rational.is_rational() and rational != a and not (rational == a)
    assert rational == BSplineCurve3D.new_rational(3, pts(4), [1.0] * 4, [0.0, 1.0], [4, 4], False)
    assert rational != BSplineCurve3D.new_rational(3, pts(4), [1.0, 1.0, 1.0, 2.0], [0.0, 1.0], [4, 4], False)
    assert (a == 5) is False and (a != 5) is True
    assert a != Point3D(0, 0, 0)
    with pytest.raises(TypeError):
        a < a  # noqa: B015
    # A projection builds the curve's search tree, which takes no part.
    a.project_point(Point3D(1, 1, 1))
    assert a == BSplineCurve3D(**bezier3())
    assert a.transformed(Transform.identity()) == a
    assert rational.transformed(Transform.identity()) == rational


@pytest.mark.parametrize("other", [
    bezier3(knots=[0.0, 2.0]),
    bezier3(poles=pts(3) + [Point3D(3, 1, 1.5)]),
    bezier3(degree=2, poles=pts(3), multiplicities=[3, 3]),
    bezier3(degree=1, poles=pts(4), knots=[0.0, 1 / 3, 2 / 3, 1.0], multiplicities=[2, 1, 1, 2]),
])
def test_inequality_by_field(other):
    assert BSplineCurve3D(**bezier3()) != BSplineCurve3D(**other)


def test_equality_compares_the_full_knot_sequence():
    # Same degree, poles and distinct knots; the multiplicities differ.
    a = BSplineCurve3D(2, pts(6), [0.0, 1.0, 2.0, 3.0], [3, 2, 1, 3], False)
    b = BSplineCurve3D(2, pts(6), [0.0, 1.0, 2.0, 3.0], [3, 1, 2, 3], False)
    assert a != b
    periodic = BSplineCurve3D(2, pts(5), [0.0, 1.0, 2.0, 3.0, 4.0, 5.0], [1] * 6, True)
    open_ = BSplineCurve3D(2, pts(3), [0.0, 1.0, 2.0, 3.0, 4.0, 5.0], [1] * 6, False)
    assert periodic != open_


def test_equality_is_ieee():
    def curve(x, w=1.0):
        return BSplineCurve3D.new_rational(1, [Point3D(x, 0, 0), Point3D(1, 0, 0)], [w, 1.0], [0.0, 1.0], [2, 2],
                                           False)

    assert curve(0.0) == curve(-0.0)
    c = curve(nan)
    assert c != c and not (c == c)
    w = curve(0.0, nan)
    assert w != w
    assert BSplineCurve3D(1, pts(2), [-0.0, 1.0], [2, 2], False) == BSplineCurve3D(1, pts(2), [0.0, 1.0], [2, 2], False)
