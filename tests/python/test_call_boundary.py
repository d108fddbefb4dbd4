"""Argument binding, conversions, equality and repr formatting shared by every class."""
import math
import random
import struct
import warnings

import pytest

import tavrilon
from tavrilon import BoundingBox3D, Frame3D, Point2D, Point3D, Tolerance, Transform, Vector3D

O = Point3D(0, 0, 0)
Z = Vector3D(0, 0, 1)
X = Vector3D(1, 0, 0)


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: Frame3D(O, Z), "Frame3D.__new__() missing 1 required positional argument: 'x_hint'"),
        (lambda: Frame3D(O), "Frame3D.__new__() missing 2 required positional arguments: 'z_direction' and 'x_hint'"),
        (lambda: Frame3D(), "Frame3D.__new__() missing 3 required positional arguments: 'origin', 'z_direction', and 'x_hint'"),
        (lambda: Transform.identity().then(1, 2), "Transform.then() takes 1 positional arguments but 2 were given"),
        (lambda: O.coincides(O, None, 3), "Point3D.coincides() takes from 1 to 2 positional arguments but 3 were given"),
        (lambda: Frame3D(O, Z, X, 4), "Frame3D.__new__() takes 3 positional arguments but 4 were given"),
        (lambda: Tolerance(1, 2, 3, 4), "Tolerance.__new__() takes from 0 to 3 positional arguments but 4 were given"),
        (lambda: Frame3D(O, Z, X, x_hint=X), "Frame3D.__new__() got multiple values for argument 'x_hint'"),
        (lambda: Frame3D(O, Z, X, bogus=1), "Frame3D.__new__() got an unexpected keyword argument 'bogus'"),
        (lambda: O.distance(O, bogus=1), "Point3D.distance() got an unexpected keyword argument 'bogus'"),
        (lambda: Frame3D.from_z(O), "Frame3D.from_z() missing 1 required positional argument: 'z_direction'"),
        # too many positionals is reported before an unknown keyword; an unknown keyword before a missing one
        (lambda: Frame3D(O, Z, X, 4, bogus=1), "Frame3D.__new__() takes 3 positional arguments but 4 were given"),
        (lambda: Frame3D(O, bogus=1), "Frame3D.__new__() got an unexpected keyword argument 'bogus'"),
        (lambda: Point3D(1, 2), "Point3D.__new__() missing 1 required positional argument: 'z'"),
        (lambda: Transform.rotation(1, 1, 1), "Transform.rotation() takes 2 positional arguments but 3 were given"),
        (lambda: Transform.translation(Z, Z), "Transform.translation() takes 1 positional arguments but 2 were given"),
    ],
)
def test_binding_messages(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


def test_keywords_in_any_order():
    f = Frame3D(x_hint=X, origin=O, z_direction=Z)
    assert f == Frame3D.world()
    assert Point3D(z=3, x=1, y=2) == Point3D(1, 2, 3)


def test_calling_class_without_constructor():
    for cls in (Transform, tavrilon.Discretization2D, tavrilon.Discretization3D):
        with pytest.raises(TypeError) as info:
            cls()
        assert str(info.value) == f"cannot create 'tavrilon.{cls.__name__}' instances"


def test_methods_without_parameters_reject_arguments():
    with pytest.raises(TypeError):
        Frame3D.world(1)
    with pytest.raises(TypeError):
        O.x  # property, fine
        Vector3D(1, 2, 3).magnitude(1)


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: Frame3D(1, Z, X), "argument 'origin': 'int' object cannot be converted to 'Point3D'"),
        (lambda: Frame3D(O, O, X), "argument 'z_direction': 'Point3D' object cannot be converted to 'Vector3D'"),
        (lambda: O.coincides(O, 0.5), "argument 'tol': 'float' object cannot be converted to 'Tolerance'"),
        (lambda: O.distance(Point2D(0, 0)), "argument 'other': 'Point2D' object cannot be converted to 'Point3D'"),
        (lambda: Point3D("a", 1, 2), "argument 'x': must be real number, not str"),
        (lambda: Tolerance(None), "argument 'confusion': must be real number, not NoneType"),
        (lambda: BoundingBox3D.from_points([O, Point2D(0, 0)]), "argument 'points': 'Point2D' object cannot be converted to 'Point3D'"),
        (lambda: BoundingBox3D.from_points(5), "argument 'points': 'int' object cannot be converted to 'Sequence'"),
        (lambda: BoundingBox3D.from_points(iter([O])), "argument 'points': 'list_iterator' object cannot be converted to 'Sequence'"),
        (lambda: BoundingBox3D.from_points("ab"), "argument 'points': a string cannot be taken as a list"),
        (lambda: Tolerance().angular_for_extent("1"), "argument 'extent': must be real number, not str"),
        (lambda: BoundingBox3D(O, O).enlarged([]), "argument 'distance': must be real number, not list"),
    ],
)
def test_conversion_messages(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message
    # The conversion's own error had no cause, so neither has the prefixed one.
    assert info.value.__cause__ is None


class _InnerFloat:
    """A float conversion failing with TypeError("inner") caused by KeyError("root")."""

    def __float__(self):
        raise TypeError("inner") from KeyError("root")


class _InnerIndex:
    def __index__(self):
        raise TypeError("inner") from KeyError("root")


class _OwnTypeError(TypeError):
    pass


class _SubclassFloat:
    def __float__(self):
        raise _OwnTypeError("own")


@pytest.mark.parametrize(
    "call, name",
    [
        (lambda: Point3D(0, 0, _InnerFloat()), "z"),
        (lambda: Tolerance().angular_for_extent(extent=_InnerFloat()), "extent"),
        (lambda: tavrilon.curves.Line3D(O, X).eval_points([0.0, _InnerFloat()]), "us"),
        (lambda: tavrilon.curves.Circle3D(O, Z, 1.0).eval_derivative(0.0, _InnerIndex()), "order"),
    ],
)
def test_prefixed_error_keeps_the_conversions_cause(call, name):
    with pytest.raises(TypeError) as info:
        call()
    assert type(info.value) is TypeError
    assert str(info.value) == f"argument '{name}': inner"
    cause = info.value.__cause__
    assert type(cause) is KeyError and cause.args == ("root",)
    assert info.value.__suppress_context__


def test_type_error_subclass_of_a_conversion_passes_unchanged():
    with pytest.raises(_OwnTypeError) as info:
        Point3D(_SubclassFloat(), 0, 0)
    assert str(info.value) == "own"


def test_float_conversion_accepts_numbers():
    class Half:
        def __float__(self):
            return 0.5

    class Three:
        def __index__(self):
            return 3

    assert Point3D(True, Half(), Three()) == Point3D(1.0, 0.5, 3.0)
    with pytest.raises(OverflowError):
        Point3D(10**400, 0, 0)


def test_tol_none_and_omitted_agree():
    a, b = Point3D(0, 0, 0), Point3D(1e-7, 0, 0)
    assert a.coincides(b) is a.coincides(b, None) is a.coincides(b, tol=None) is True
    assert a.coincides(b, Tolerance(confusion=1e-8)) is False


def test_equality_rules():
    nan = float("nan")
    assert (Point3D(1, 2, 3) == Vector3D(1, 2, 3)) is False
    assert (Point3D(1, 2, 3) != Vector3D(1, 2, 3)) is True
    p = Point3D(nan, 0, 0)
    assert p != p and not (p == p)
    assert Point3D(0.0, 1, 2) == Point3D(-0.0, 1, 2)
    with pytest.raises(TypeError):
        Point3D(0, 0, 0) < Point3D(1, 1, 1)
    with pytest.raises(TypeError):
        Tolerance() >= Tolerance()
    assert Point3D(1, 2, 3) != (1, 2, 3)


@pytest.mark.parametrize(
    "value, text",
    [
        (1.0, "1"), (100.0, "100"), (0.5, "0.5"), (1e-7, "0.0000001"), (1e21, "1" + "0" * 21),
        (0.1 + 0.2, "0.30000000000000004"), (-0.0, "-0"), (0.0, "0"), (float("nan"), "NaN"),
        (float("inf"), "inf"), (float("-inf"), "-inf"), (-3.0, "-3"), (123.456, "123.456"),
        (5e-324, "0." + "0" * 323 + "5"), (1.7976931348623157e308, "17976931348623157" + "0" * 292),
    ],
)
def test_repr_number_format(value, text):
    assert repr(Point2D(value, 0)) == f"Point2D({text}, 0)"


def _python_positional(x):
    """Python's own repr digits laid out without an exponent."""
    if math.isnan(x):
        return "NaN"
    if math.isinf(x):
        return "-inf" if x < 0 else "inf"
    sign = "-" if math.copysign(1, x) < 0 else ""
    r = repr(abs(x))
    if "e" in r:
        mant, exp = r.split("e")
        exp = int(exp)
    else:
        mant, exp = r, 0
    if "." in mant:
        whole, frac = mant.split(".")
    else:
        whole, frac = mant, ""
    digits = (whole + frac).lstrip("0")
    point = len(whole) + exp  # position of the decimal point within whole+frac
    lead_zeros = len(whole + frac) - len((whole + frac).lstrip("0"))
    e = point - lead_zeros
    digits = digits.rstrip("0") or "0"
    if digits == "0":
        return sign + "0"
    n = len(digits)
    if e <= 0:
        body = "0." + "0" * (-e) + digits
    elif e < n:
        body = digits[:e] + "." + digits[e:]
    else:
        body = digits + "0" * (e - n)
    return sign + body


def test_repr_agrees_with_python_float_repr_on_random_doubles():
    rng = random.Random(20261214)
    values = []
    for _ in range(20000):
        values.append(struct.unpack("<d", rng.getrandbits(64).to_bytes(8, "little"))[0])
    for _ in range(20000):
        values.append(rng.uniform(-1e6, 1e6))
        values.append(round(rng.uniform(-1000, 1000), rng.randint(0, 6)))
    for v in values:
        expected = _python_positional(v)
        got = repr(Point2D(v, 0))[len("Point2D("):-len(", 0)")]
        assert got == expected, (v, got, expected)
        if not math.isnan(v):
            assert float(got) == v or (math.isinf(v) and got.endswith("inf"))


def test_results_are_new_objects():
    f = Frame3D.world()
    a, b = f.origin(), f.origin()
    assert a is not b and a == b


def test_no_instantiation_of_float_tol_in_tolerance_repr():
    assert repr(Tolerance(-1, float("nan"), 0)) == "Tolerance(confusion=-1, angular=NaN, parametric=0)"
