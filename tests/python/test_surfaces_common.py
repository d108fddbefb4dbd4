"""Behaviour every analytic surface class shares: registration, the call
protocol of the query methods, derivative orders, bounds, equality, images
under transforms, and property checks of derivatives and projection."""
import math
import random

import numpy as np
import pytest

import tavrilon
from tavrilon import Axis3D, Frame3D, Point3D, Tolerance, Transform, Vector3D
from tavrilon.surfaces import Cone, Cylinder, Plane, Sphere, Torus

import binding_rows
from error_texts import ERRORS

nan, inf = float("nan"), float("inf")
TWO_PI = 6.283185307179586
HALF_PI = 1.5707963267948966
O = Point3D(0, 0, 0)
TILTED = Frame3D(Point3D(1, -2, 0.5), Vector3D(0.3, -0.4, 0.8), Vector3D(1, 0, 0))


def sample_surfaces():
    return {
        "plane": Plane.from_frame(TILTED),
        "cylinder": Cylinder.from_frame(TILTED, 2.0),
        "cone": Cone.from_frame(TILTED, -0.6, 1.5),
        "sphere": Sphere.from_frame(TILTED, 3.0),
        "torus": Torus.from_frame(TILTED, 4.0, 1.25),
        "torus_self_crossing": Torus.from_frame(TILTED, 1.0, 3.0),
    }


SURFACES = sample_surfaces()
ANALYTIC = ["plane", "cylinder", "cone", "sphere", "torus"]


def construction_errors(surface):
    """The texts of the errors that building a surface of this class can give."""
    return getattr(ERRORS, type(surface).__name__ + "ConstructionError")


def vec(p):
    return np.array(p.components() if isinstance(p, Vector3D) else (p.x, p.y, p.z))


@pytest.fixture(params=ANALYTIC)
def surface(request):
    return SURFACES[request.param]


# ---- module and class objects -------------------------------------------------

def test_registration_order_and_module():
    assert tavrilon.surfaces.__all__ == ["Plane", "Cylinder", "Cone", "Sphere", "Torus", "BSplineSurface"]
    import sys
    assert sys.modules["tavrilon.surfaces"] is tavrilon.surfaces
    for cls in (Plane, Cylinder, Cone, Sphere, Torus):
        assert cls.__module__ == "tavrilon.surfaces"
        with pytest.raises(TypeError):
            type("Sub", (cls,), {})


def test_instances_are_plain_and_unhashable(surface):
    with pytest.raises(TypeError):
        hash(surface)
    with pytest.raises(AttributeError):
        surface.anything = 1
    with pytest.raises(TypeError):
        surface < surface


@pytest.mark.parametrize("cls", [Plane, Cylinder, Cone, Sphere, Torus])
def test_public_members_are_exactly_the_binding_rows(cls):
    # nothing beyond the rows the binding declares, and no frame accessor
    members = {name for name in dir(cls) if not name.startswith("_")}
    assert members == binding_rows.member_names(cls)
    assert "intersect" in members and "frame" not in members


def test_conversions_where_the_class_has_them(surface):
    # every analytic surface converts a patch; the closed ones convert whole
    assert hasattr(surface, "to_bspline_patch")
    if isinstance(surface, (Sphere, Torus)):
        assert hasattr(surface, "to_bspline")


# ---- derivative orders --------------------------------------------------------

@pytest.mark.parametrize(
    "du, dv, error, message",
    [
        (0, 0, ValueError, "du + dv must be >= 1 (use eval_point for the (0, 0) order)"),
        (2, 1, ValueError, "order du=2, dv=1 is not supported (du + dv must be <= 2)"),
        (0, 3, ValueError, "order du=0, dv=3 is not supported (du + dv must be <= 2)"),
        (4294967295, 4294967295, ValueError,
         "order du=4294967295, dv=4294967295 is not supported (du + dv must be <= 2)"),
        (4294967295, 1, ValueError, "order du=4294967295, dv=1 is not supported (du + dv must be <= 2)"),
        (-1, 1, OverflowError, "number too small to fit in target type"),
        (1, 4294967296, OverflowError, "number too large to fit in target type"),
        (2.0, 0, TypeError, "argument 'du': 'float' object cannot be interpreted as an integer"),
    ],
)
def test_derivative_order_rules(surface, du, dv, error, message):
    with pytest.raises(error) as info:
        surface.eval_derivative(0.1, 0.2, du, dv)
    assert str(info.value) == message


@pytest.mark.parametrize("du, dv", [(1, 0), (0, 1), (2, 0), (1, 1), (0, 2), (True, False)])
def test_admitted_orders_return_vectors(surface, du, dv):
    assert isinstance(surface.eval_derivative(0.1, 0.2, du, dv), Vector3D)


WORLD = Frame3D.world()


@pytest.mark.parametrize(
    "surface, u, v, du, dv",
    [
        (Cylinder.from_frame(WORLD, 2.0), 2.0, 0.0, 1, 0),
        (Cylinder.from_frame(WORLD, 2.0), 0.3, 0.0, 2, 0),
        (Cone.from_frame(WORLD, 0.5, 1.0), 2.0, 1.0, 1, 0),
        (Cone.from_frame(WORLD, 0.5, 1.0), 0.3, 1.0, 2, 0),
        (Cone.from_frame(WORLD, 0.5, 1.0), 2.0, 1.0, 1, 1),
        (Sphere.from_frame(WORLD, 2.0), 2.0, 0.3, 1, 0),
        (Sphere.from_frame(WORLD, 2.0), 0.3, 0.3, 2, 0),
        (Sphere.from_frame(WORLD, 2.0), -0.3, 0.3, 1, 1),
        (Torus.from_frame(WORLD, 3.0, 1.0), 2.0, 0.3, 1, 0),
        (Torus.from_frame(WORLD, 3.0, 1.0), 0.3, 0.3, 2, 0),
        (Torus.from_frame(WORLD, 3.0, 1.0), -0.3, 0.3, 1, 1),
    ],
)
def test_derivatives_along_the_frame_plane_have_no_z_term(surface, u, v, du, dv):
    # a x + b y with a, b < 0 has the z component (-0) + (-0) = -0; a z term
    # with a zero coefficient would make it +0
    assert math.copysign(1.0, surface.eval_derivative(u, v, du, dv).components()[2]) == -1.0


# ---- call protocol of the queries --------------------------------------------

def test_tolerance_argument(surface):
    p = Point3D(0.3, 0.2, 0.1)
    default = surface.project_point(p, Tolerance.default())
    assert surface.project_point(p) == surface.project_point(p, None) == surface.project_point(p, tol=None) == default
    assert surface.contains(p) == surface.contains(p, None) == surface.contains(point=p, tol=Tolerance.default())
    with pytest.raises(TypeError) as info:
        surface.project_point(p, 1e-3)
    assert str(info.value) == "argument 'tol': 'float' object cannot be converted to 'Tolerance'"


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda s: s.eval_points("ab"), TypeError, "argument 'uvs': "),
        (lambda s: s.eval_points([[0.0, 1.0]]), TypeError, "argument 'uvs': 'list' object cannot be converted to "),
        (lambda s: s.eval_points([(0.0, 1.0, 2.0)]), ValueError, "expected tuple of length 2, but got tuple of length 3"),
        (lambda s: s.project_points({1: O}), TypeError, "argument 'points': 'dict' object cannot be converted to "),
        (lambda s: s.project_points([O, (0, 0, 0)]), TypeError, "argument 'points': 'tuple' object cannot be converted to 'Point3D'"),
        (lambda s: s.contains((0, 0, 0)), TypeError, "argument 'point': 'tuple' object cannot be converted to 'Point3D'"),
        (lambda s: s.parameters_of(O, None), TypeError, " takes 1 positional arguments but 2 were given"),
        (lambda s: s.eval_point(0.0), TypeError, " missing 1 required positional argument: 'v'"),
        (lambda s: s.eval_point(0.0, u=1.0), TypeError, " got multiple values for argument 'u'"),
        (lambda s: s.transformed(O), TypeError, "argument 'transform': 'Point3D' object cannot be converted to 'Transform'"),
        (lambda s: s.u_bounds(1), TypeError, ""),
    ],
)
def test_argument_errors(surface, call, error, message):
    with pytest.raises(error) as info:
        call(surface)
    assert message in str(info.value)


def test_batches_match_single_calls(surface):
    uvs = [(0.1, 0.2), (1.0, -0.5), (5.0, 1.0)]
    assert surface.eval_points(uvs) == [surface.eval_point(u, v) for u, v in uvs]
    assert surface.eval_points(tuple(uvs)) == surface.eval_points(uvs)
    assert surface.eval_points([]) == [] and surface.project_points([]) == []
    points = [Point3D(1, 2, 3), Point3D(-4, 0.5, 2), Point3D(0.1, 0.1, -7)]
    tol = Tolerance(confusion=1e-3)
    assert surface.project_points(points, tol) == [surface.project_point(p, tol) for p in points]
    result = surface.project_points(points)
    assert type(result) is list and all(type(r) is tuple and len(r) == 3 for r in result)


def test_results_are_new_objects(surface):
    a = surface.eval_point(0.5, 0.5)
    b = surface.eval_point(0.5, 0.5)
    assert a == b and a is not b


def test_nan_propagates_without_error(surface):
    p = surface.eval_point(nan, 0.0)
    assert math.isnan(p.x)
    u, v, d = surface.project_point(Point3D(nan, 0, 0), Tolerance(confusion=inf))
    assert math.isnan(d)
    assert surface.contains(Point3D(nan, 0, 0), Tolerance(confusion=inf)) is False


# ---- bounds ------------------------------------------------------------------

@pytest.mark.parametrize(
    "name, u, v",
    [
        ("plane", (-inf, inf), (-inf, inf)),
        ("cylinder", (0.0, TWO_PI), (-inf, inf)),
        ("cone", (0.0, TWO_PI), (-inf, inf)),
        ("sphere", (0.0, TWO_PI), (-HALF_PI, HALF_PI)),
        ("torus", (0.0, TWO_PI), (0.0, TWO_PI)),
    ],
)
def test_bounds(name, u, v):
    s = SURFACES[name]
    assert s.u_bounds() == u and s.v_bounds() == v
    assert all(type(x) is float for x in s.u_bounds() + s.v_bounds())


# ---- equality ----------------------------------------------------------------

def test_equality_compares_every_number():
    again = sample_surfaces()
    for name, s in SURFACES.items():
        assert s == again[name] and not (s != again[name])
        assert (s == 1) is False and s != "plane"
    assert Cylinder.from_frame(TILTED, 0.0) == Cylinder.from_frame(TILTED, -0.0)
    assert Cylinder.from_frame(TILTED, 1.0) != Cylinder.from_frame(TILTED, 1.0 + 2**-52)
    assert Sphere.from_frame(TILTED, 3.0) != Sphere(TILTED.origin(), 3.0)
    assert (Plane.from_frame(Frame3D.world()) == Sphere(O, 1.0)) is False


# ---- transformed -------------------------------------------------------------

@pytest.mark.parametrize(
    "name, collapsed",
    [
        ("plane", ERRORS.PlaneConstructionError.NullNormal),
        ("cylinder", ERRORS.CylinderConstructionError.NullDirection),
        ("cone", ERRORS.ConeConstructionError.NullDirection),
        ("sphere", ERRORS.SphereConstructionError.NullDirection),
        ("torus", ERRORS.TorusConstructionError.NullNormal),
    ],
)
def test_transformed_failures(name, collapsed):
    s = SURFACES[name]
    with pytest.raises(ValueError) as info:
        s.transformed(Transform.scaling(Point3D(1, 2, 3), 0.0))
    assert str(info.value) == collapsed
    with pytest.raises(ValueError) as info:
        s.transformed(Transform.scaling(O, nan))
    assert str(info.value) == construction_errors(s).NonFinite
    if name != "plane":
        # a frame that leaves the model
        huge = Transform.scaling(O, 1e200).then(Transform.scaling(O, 1e200))
        with pytest.raises(ValueError) as info:
            s.transformed(huge)
        assert str(info.value) == construction_errors(s).NonFinite


@pytest.mark.parametrize(
    "surface",
    [
        Cylinder.from_frame(WORLD, 1e200),
        Cone.from_frame(WORLD, -0.5, 1e200),
        Sphere.from_frame(WORLD, 1e200),
        Torus.from_frame(WORLD, 1e200, 1.0),
        Torus.from_frame(WORLD, 1.0, 1e200),
    ],
)
def test_transformed_lengths_that_overflow_are_not_finite(surface):
    # the mapped frame stays finite; only the scaled length overflows
    with pytest.raises(ValueError) as info:
        surface.transformed(Transform.scaling(O, 1e150))
    assert str(info.value) == construction_errors(surface).NonFinite
    assert surface.transformed(Transform.scaling(O, 1e100)) is not None


TRANSFORMS = [
    Transform.translation(Vector3D(1, -2, 3)),
    Transform.rotation(Axis3D(Point3D(1, 1, 0), Vector3D(1, 2, 3)), 0.7),
    Transform.scaling(Point3D(2, 0, -1), 2.5),
    Transform.scaling(Point3D(2, 0, -1), -0.5),
    Transform.mirror_point(Point3D(0.5, 0.5, 0.5)),
    Transform.mirror_plane(TILTED),
    Transform.mirror_axis(Axis3D(O, Vector3D(0, 1, 1))),
]


@pytest.mark.parametrize("name", list(SURFACES))
@pytest.mark.parametrize("t", TRANSFORMS)
def test_transformed_is_the_image_point_set(name, t):
    s = SURFACES[name]
    image = s.transformed(t)
    assert type(image) is type(s)
    rng = random.Random(11)
    tol = Tolerance(confusion=1e-9)
    for _ in range(20):
        u, v = rng.uniform(0, TWO_PI), rng.uniform(-1.4, 1.4)
        assert image.contains(t.apply_point(s.eval_point(u, v)), tol)


def test_transformed_lengths():
    twice = Transform.scaling(Point3D(5, -1, 2), 2.0)
    mirror = Transform.mirror_plane(TILTED)
    assert SURFACES["cylinder"].transformed(twice).radius() == 4.0
    assert SURFACES["cylinder"].transformed(mirror).radius() == 2.0
    assert SURFACES["sphere"].transformed(twice).radius() == 6.0
    cone = SURFACES["cone"].transformed(twice)
    assert (cone.semi_angle(), cone.ref_radius()) == (-0.6, 3.0)
    torus = SURFACES["torus"].transformed(twice)
    assert (torus.major_radius(), torus.minor_radius()) == (8.0, 2.5)
    torus = SURFACES["torus"].transformed(mirror)
    assert (torus.major_radius(), torus.minor_radius()) == (4.0, 1.25)


MIRRORS = [
    Transform.mirror_plane(Frame3D.world()),
    Transform.mirror_point(Point3D(0.5, 0.5, 0.5)),
    Transform.mirror_plane(TILTED),
]


@pytest.mark.parametrize("name", list(SURFACES))
@pytest.mark.parametrize("mirror", MIRRORS)
def test_orientation_reversal_turns_the_angle_parameter(name, mirror):
    # The rebuilt frame is right-handed again, so the image of the point at
    # angle u lies at angle -u (on a plane, the image of (u, v) is at (u, -v)).
    s = SURFACES[name]
    image = s.transformed(mirror)
    for u, v in ((0.3, 0.4), (1.0, -0.2), (2.5, 1.1)):
        expected = image.eval_point(u, -v) if name == "plane" else image.eval_point(-u, v)
        assert mirror.apply_point(s.eval_point(u, v)).distance(expected) < 1e-13


# ---- properties --------------------------------------------------------------

H = 1e-5


def fd_check(s, u, v):
    def d(du, dv, uu=u, vv=v):
        return vec(s.eval_derivative(uu, vv, du, dv))

    def p(uu, vv):
        return vec(s.eval_point(uu, vv))

    checks = [
        (d(1, 0), (p(u + H, v) - p(u - H, v)) / (2 * H)),
        (d(0, 1), (p(u, v + H) - p(u, v - H)) / (2 * H)),
        (d(2, 0), (d(1, 0, u + H) - d(1, 0, u - H)) / (2 * H)),
        (d(1, 1), (d(1, 0, u, v + H) - d(1, 0, u, v - H)) / (2 * H)),
        (d(1, 1), (d(0, 1, u + H) - d(0, 1, u - H)) / (2 * H)),
        (d(0, 2), (d(0, 1, u, v + H) - d(0, 1, u, v - H)) / (2 * H)),
    ]
    for exact, approx in checks:
        assert np.linalg.norm(exact - approx) <= 1e-6 * (1 + np.linalg.norm(exact)), (exact, approx)


@pytest.mark.parametrize("name", list(SURFACES))
def test_derivatives_agree_with_central_differences(name):
    s = SURFACES[name]
    rng = random.Random(3)
    for _ in range(25):
        fd_check(s, rng.uniform(-1, 7), rng.uniform(-1.5, 1.5))


_samples = {}


def sampled_points(s, u_range, v_range, n=300):
    key = (id(s), u_range, v_range)
    if key not in _samples:
        grid = np.stack(np.meshgrid(np.linspace(*u_range, n), np.linspace(*v_range, n)), axis=-1).reshape(-1, 2)
        uvs = [(u, v) for u, v in grid.tolist()]
        _samples[key] = np.array([(p.x, p.y, p.z) for p in s.eval_points(uvs)])
    return _samples[key]


def frame_coordinates(frame, p):
    d = vec(p) - vec(frame.origin())
    return d @ vec(frame.x_direction()), d @ vec(frame.y_direction()), d @ vec(frame.z_direction())


def projection_cases():
    """(surface, frame, sampling window for (u, v) around a point, acceptance of a point)."""
    f = TILTED
    axis_gap = lambda p: math.hypot(*frame_coordinates(f, p)[:2])
    cone = SURFACES["cone"]
    apex = cone.apex()

    def tube_gap(major):
        def gap(p):
            x, y, _ = frame_coordinates(f, p)
            return axis_gap(p) > 0.2 and abs(math.hypot(x, y) - major) ** 2 + frame_coordinates(f, p)[2] ** 2 > 0.04
        return gap

    return [
        ("plane", lambda p, uv: ((uv[0] - 1, uv[0] + 1), (uv[1] - 1, uv[1] + 1)), lambda p: True),
        ("cylinder", lambda p, uv: ((0, TWO_PI), (uv[1] - 1, uv[1] + 1)), lambda p: axis_gap(p) > 0.2),
        ("cone", lambda p, uv: ((0, TWO_PI), (uv[1] - 2, uv[1] + 2)),
         lambda p: axis_gap(p) > 0.2 and p.distance(apex) > 0.5),
        ("sphere", lambda p, uv: ((0, TWO_PI), (-HALF_PI, HALF_PI)), lambda p: axis_gap(p) > 0.2),
        ("torus", lambda p, uv: ((0, TWO_PI), (0, TWO_PI)), tube_gap(4.0)),
        ("torus_self_crossing", lambda p, uv: ((0, TWO_PI), (0, TWO_PI)), tube_gap(1.0)),
    ]


@pytest.mark.parametrize("name, window, accept", projection_cases())
def test_projection_is_the_nearest_sampled_point_and_orthogonal(name, window, accept):
    s = SURFACES[name]
    rng = random.Random(2024)
    tol = Tolerance(confusion=0.0)
    checked = 0
    while checked < 12:
        c = vec(TILTED.origin())
        p = Point3D(*(c + np.array([rng.uniform(-7, 7) for _ in range(3)])))
        if not accept(p):
            continue
        checked += 1
        u, v, dist = s.project_point(p, tol)
        foot = s.eval_point(u, v)
        assert dist == p.distance(foot)
        assert (u, v) == s.parameters_of(p)
        samples = sampled_points(s, *window(p, (u, v)))
        nearest = np.min(np.linalg.norm(samples - vec(p), axis=1))
        assert dist <= nearest + 1e-9
        assert nearest <= dist + 0.05
        residual = vec(p) - vec(foot)
        for du, dv in ((1, 0), (0, 1)):
            tangent = vec(s.eval_derivative(u, v, du, dv))
            assert abs(residual @ tangent) <= 1e-9 * (1 + np.linalg.norm(residual)) * np.linalg.norm(tangent)


@pytest.mark.parametrize("name", list(SURFACES))
def test_points_on_the_surface_are_contained_and_project_to_zero(name):
    s = SURFACES[name]
    rng = random.Random(5)
    for _ in range(30):
        p = s.eval_point(rng.uniform(0, TWO_PI), rng.uniform(-1.4, 1.4))
        assert s.contains(p)
        assert s.project_point(p)[2] == 0.0
        assert s.eval_point(*s.parameters_of(p)).distance(p) < 1e-12


def test_distance_at_exactly_the_confusion_counts_as_zero():
    s = Plane(O, Vector3D(0, 0, 1))
    p = Point3D(0.25, -3, 0.125)
    assert s.contains(p, Tolerance(confusion=0.125))
    assert s.project_point(p, Tolerance(confusion=0.125)) == (0.25, -3.0, 0.0)
    assert not s.contains(p, Tolerance(confusion=0.124))
    assert s.project_point(p, Tolerance(confusion=0.124)) == (0.25, -3.0, 0.125)


@pytest.mark.parametrize("factor", [1e200, -1e200])
def test_transformed_by_a_huge_finite_scaling(factor):
    # the mapped directions' squared lengths overflow, their lengths do not
    image = Cylinder.from_frame(WORLD, 1.0).transformed(Transform.scaling(O, factor))
    assert image.radius() == abs(factor)
