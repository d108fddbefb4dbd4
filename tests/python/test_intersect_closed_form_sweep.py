"""A property sweep of every closed-form `intersect` pair over hostile tolerances
and scales: each call gives a result or the operation's own error (never an
internal failure, never a crash), and no result holds a NaN.

CI runs a bounded, derandomized number of examples per pair; set
TAVRILON_SWEEP_EXAMPLES to run many more locally (and TAVRILON_SWEEP_SEED to
draw a different sequence).
"""

import math
import os

import pytest
from hypothesis import HealthCheck, given, seed, settings
from hypothesis import strategies as st

from tavrilon import Point2D, Point3D, Tolerance, Vector2D, Vector3D
from tavrilon.curves import Circle2D, Circle3D, Ellipse3D, Hyperbola3D, Line2D, Line3D, Parabola3D
from tavrilon.surfaces import Cone, Cylinder, Plane, Sphere, Torus

EXAMPLES = int(os.environ.get("TAVRILON_SWEEP_EXAMPLES", "60"))
SEED = int(os.environ.get("TAVRILON_SWEEP_SEED", "23"))
SETTINGS = settings(
    max_examples=EXAMPLES,
    derandomize="TAVRILON_SWEEP_SEED" not in os.environ,
    deadline=None,
    database=None,
    suppress_health_check=list(HealthCheck),
)
ALLOWED = (ValueError, TypeError, MemoryError)

# Tolerance values that a caller may store: the defaults, zero, the smallest
# subnormal, huge, negative, NaN and infinite.
TOLERANCE_VALUES = [0.0, -0.0, 5e-324, 1e-300, 1e-12, 1e-7, 0.5, 1.0, 3.0, 1e10, 1e300,
                    -1e-7, -1.0, -3.0, -1e300, math.nan, math.inf, -math.inf]
SCALES = [1e-150, 1e-100, 1e-20, 1e-7, 1.0, 1e7, 1e20, 1e100, 1e200, 1e300]
# Unitless sizes and offsets, scaled by the example's scale.
SIZES = [0.0, 1e-9, 0.25, 0.5, 1.0, 1.5, 2.0, 3.0, 1e3]
OFFSETS = [0.0, 0.0, 0.0, 1e-9, 0.5, 1.0, -1.0, 2.0, 3.0]
SQ = math.sqrt(0.5)
DIRECTIONS = [(0, 0, 1), (0, 0, -1), (1, 0, 0), (0, 1, 0), (SQ, 0, SQ), (0, -9, 0), (1, 1e-9, 0),
              (1e-9, 0, 1), (1, 1, 1), (0.2, -0.5, 0.84)]

tolerance_values = st.one_of(st.sampled_from(TOLERANCE_VALUES),
                             st.floats(allow_nan=True, allow_infinity=True))
tolerances = st.builds(Tolerance, tolerance_values, tolerance_values, tolerance_values)


@st.composite
def scene(draw):
    """A scale, a shared centre and axis, so that shapes are often coaxial,
    coplanar, concentric or perpendicular, and a tolerance."""
    scale = draw(st.one_of(st.sampled_from(SCALES), st.floats(1e-150, 1e300)))
    centre = tuple(scale * draw(st.sampled_from(OFFSETS)) for _ in range(3))
    axis = draw(st.sampled_from(DIRECTIONS))
    return scale, centre, axis, draw(tolerances)


def size(draw, scale):
    return scale * draw(st.one_of(st.sampled_from(SIZES), st.floats(0.0, 10.0)))


def direction(draw, axis):
    d = draw(st.one_of(st.just(axis), st.sampled_from(DIRECTIONS),
                       st.tuples(*[st.floats(-1.0, 1.0)] * 3)))
    if all(c == 0.0 for c in d):
        d = axis
    return Vector3D(*d)


def point(draw, scale, centre, axis):
    along = scale * draw(st.sampled_from(OFFSETS))
    off = tuple(scale * draw(st.sampled_from(OFFSETS)) for _ in range(3)) if draw(st.booleans()) else (0, 0, 0)
    return Point3D(*(c + along * a + o for c, a, o in zip(centre, axis, off)))


def conic_radii(draw, scale):
    minor = size(draw, scale)
    return minor * draw(st.sampled_from([1.0, 1.5, 2.0, 1e3])), minor


def build3(kind, draw, scale, centre, axis):
    p = point(draw, scale, centre, axis)
    d = direction(draw, axis)
    if kind == "Line3D":
        return Line3D, (p, d)
    if kind == "Plane":
        return Plane, (p, d)
    if kind == "Sphere":
        return Sphere, (p, size(draw, scale))
    if kind == "Cylinder":
        return Cylinder, (p, d, size(draw, scale))
    if kind == "Cone":
        angle = draw(st.one_of(st.sampled_from([1e-9, math.pi / 6, math.pi / 4, math.pi / 3, math.pi / 2 - 1e-9]),
                               st.floats(-math.pi / 2, math.pi / 2)))
        return Cone, (p, d, angle, size(draw, scale))
    if kind == "Torus":
        minor = size(draw, scale)
        return Torus, (p, d, minor * draw(st.sampled_from([0.5, 1.0, 3.0, 1e3])), minor)
    if kind == "Circle3D":
        return Circle3D, (p, d, size(draw, scale))
    x = direction(draw, axis)
    if kind == "Parabola3D":
        return Parabola3D, (p, d, x, size(draw, scale))
    major, minor = conic_radii(draw, scale)
    return (Ellipse3D if kind == "Ellipse3D" else Hyperbola3D), (p, d, x, major, minor)


def build2(kind, draw, scale, centre, axis):
    p = Point2D(centre[0] + scale * draw(st.sampled_from(OFFSETS)), centre[1] + scale * draw(st.sampled_from(OFFSETS)))
    if kind == "Line2D":
        d = draw(st.one_of(st.sampled_from([(1.0, 0.0), (0.0, 1.0), (SQ, -SQ)]),
                           st.tuples(st.floats(-1.0, 1.0), st.floats(-1.0, 1.0))))
        return Line2D, (p, Vector2D(*(d if d != (0.0, 0.0) else (1.0, 0.0))))
    return Circle2D, (p, size(draw, scale))


CURVES3 = ["Line3D", "Circle3D", "Ellipse3D", "Parabola3D", "Hyperbola3D"]
SURFACES = ["Plane", "Sphere", "Cylinder", "Cone", "Torus"]
CONICS = CURVES3[1:]
# Every ordered pair of shapes of one dimension with a closed-form solver; a
# torus has none with a conic.
PAIRS = [(a, b) for a in CURVES3 + SURFACES for b in CURVES3 + SURFACES
         if not ({a, b} & {"Torus"} and {a, b} & set(CONICS))]
PAIRS += [(a, b) for a in ("Line2D", "Circle2D") for b in ("Line2D", "Circle2D")]


def numbers_of(payload):
    """Every number a result payload holds: parameters, coordinates, and of
    each result curve its point at parameter 0 and its radii."""
    if payload is None or isinstance(payload, str):
        return []
    if isinstance(payload, (int, float)):
        return [float(payload)]
    if isinstance(payload, (tuple, list)):
        return [x for item in payload for x in numbers_of(item)]
    if isinstance(payload, (Point3D, Vector3D)):
        return [payload.x, payload.y, payload.z]
    if isinstance(payload, (Point2D, Vector2D)):
        return [payload.x, payload.y]
    found = numbers_of(payload.eval_point(0.0))
    for name in ("radius", "major_radius", "minor_radius", "focal"):
        if hasattr(payload, name):
            found.append(getattr(payload, name)())
    return found


def shape(kind, draw, sc):
    """The drawn shape and the call that made it; no shape when the
    constructor refuses the drawn values."""
    scale, centre, axis, _ = sc
    cls, args = (build2 if kind.endswith("2D") else build3)(kind, draw, scale, centre, axis)
    text = f"{cls.__name__}({', '.join(map(repr, args))})"
    try:
        return cls(*args), text
    except ValueError:
        return None, text


@pytest.mark.parametrize("receiver, other", PAIRS, ids=[f"{a}-{b}" for a, b in PAIRS])
@SETTINGS
@seed(SEED)
@given(data=st.data())
def test_intersect_gives_a_result_or_its_own_error(receiver, other, data):
    sc = data.draw(scene())
    a, a_text = shape(receiver, data.draw, sc)
    b, b_text = shape(other, data.draw, sc)
    if a is None or b is None:
        return
    tol = sc[3]
    try:
        result = a.intersect(b, tol)
    except ALLOWED:
        return
    except BaseException as e:  # the internal failure derives from BaseException
        if isinstance(e, (KeyboardInterrupt, SystemExit)):
            raise
        pytest.fail(f"{a_text}.intersect({b_text}, {tol!r}) raised {type(e).__name__}: {e}")
    # Finite shapes never give a NaN, whatever the tolerance.
    assert not any(math.isnan(x) for x in numbers_of(result)), f"{a_text}.intersect({b_text}, {tol!r}) = {result}"
