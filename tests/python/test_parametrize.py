"""Images of curves in a surface's (u, v) space: the closed forms of lines and
circles (every success lifts back onto the 3D curve), their failures and their
order, the classes without closed forms, and the sampled parametrize_numeric."""
import math

import pytest

import tavrilon
from tavrilon import Frame3D, Point2D, Point3D, Tolerance, Vector3D
from tavrilon.curves import (
    BSplineCurve3D, Circle2D, Circle3D, Ellipse3D, Hyperbola3D, Line2D, Line3D, Parabola3D, TrimmedCurve2D,
    TrimmedCurve3D)
from tavrilon.surfaces import Cone, Cylinder, Plane, Sphere, Torus

import watchdog
from error_texts import ERRORS

TWO_PI = 6.283185307179586
HALF_PI = 1.5707963267948966
SURFACE_TEXT = "expected a tavrilon surface (Plane, Cylinder, Cone, Sphere, Torus or BSplineSurface)"
CURVE_ARG_TEXT = ("expected a tavrilon 3D curve (Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D, "
                  "BSplineCurve3D or TrimmedCurve3D)")
PARAMETRIZE = ERRORS.ParametrizeError
O = Point3D(0, 0, 0)
Z = Vector3D(0, 0, 1)
X = Vector3D(1, 0, 0)


def xyz(p):
    return (p.x, p.y, p.z)


def assert_lifts(curve3d, image, surface, tol=Tolerance.default()):
    """At 50 parameters the surface point at the image's point is the 3D curve's
    point, within max(confusion, M·2^-48)."""
    ts = [-3.0 + 0.17 * i for i in range(50)]
    points = curve3d.eval_points(ts)
    m = max(max(abs(c) for c in xyz(p)) for p in points)
    limit = max(tol.confusion, m * 2.0 ** -48)
    for t, p in zip(ts, points):
        uv = image.eval_point(t)
        q = surface.eval_point(uv.x, uv.y)
        assert math.dist(xyz(p), xyz(q)) <= limit, (t, p, q)


# ---- lines ----------------------------------------------------------------------

def test_line_in_a_plane():
    plane = Plane.from_frame(Frame3D(Point3D(1, 2, 3), Vector3D(0.2, -0.3, 0.9), Vector3D(1, 0, 0)))
    f = Frame3D(Point3D(1, 2, 3), Vector3D(0.2, -0.3, 0.9), Vector3D(1, 0, 0))
    origin = plane.eval_point(0.5, -2.0)
    direction = f.x_direction().components()
    d2 = f.y_direction().components()
    d = Vector3D(*(0.6 * a + 0.8 * b for a, b in zip(direction, d2)))
    line = Line3D(origin, d)
    image = line.parametrize_on(plane)
    assert isinstance(image, Line2D)
    o, dd = image.origin(), image.direction()
    assert math.isclose(o.x, 0.5, abs_tol=1e-15) and math.isclose(o.y, -2.0, abs_tol=1e-15)
    assert math.isclose(math.hypot(dd.x, dd.y), 1.0, rel_tol=1e-16)
    assert_lifts(line, image, plane)


def test_line_off_or_across_a_plane():
    plane = Plane(O, Z)
    eps = Tolerance.default().confusion
    with pytest.raises(ValueError, match=PARAMETRIZE.NotOnSurface):
        Line3D(Point3D(0, 0, 2 * eps), X).parametrize_on(plane)
    with pytest.raises(ValueError, match=PARAMETRIZE.NotOnSurface):
        Line3D(O, Z).parametrize_on(plane)


@pytest.mark.parametrize("direction,expected", [((0, 0, 1), (0.0, 1.0)), ((0, 0, -3), (0.0, -1.0))])
def test_cylinder_generator(direction, expected):
    cyl = Cylinder(O, Z, 2.0)
    line = Line3D(Point3D(2, 0, 5), Vector3D(*direction))
    image = line.parametrize_on(cyl)
    assert xyz(Point3D(image.origin().x, image.origin().y, 0)) == (0.0, 5.0, 0.0)
    assert (image.direction().x, image.direction().y) == expected
    assert_lifts(line, image, cyl)


def test_line_across_a_cylinder_has_no_closed_form():
    with pytest.raises(ValueError, match=PARAMETRIZE.NoClosedForm):
        Line3D(Point3D(2, 0, 5), Vector3D(0, 1, 1)).parametrize_on(Cylinder(O, Z, 2.0))


def test_cone_generators_including_one_from_the_apex():
    cone = Cone.from_frame(Frame3D.world(), 0.5, 1.0)
    for u in (0.0, 1.0, 4.0):
        start = cone.eval_point(u, 0.7)
        end = cone.eval_point(u, 2.0)
        line = Line3D.from_two_points(start, end)
        image = line.parametrize_on(cone)
        assert_lifts(line, image, cone)
    apex_v = -1.0 / math.sin(0.5)
    apex = cone.eval_point(0.0, apex_v)
    line = Line3D.from_two_points(apex, cone.eval_point(2.0, 1.0))
    image = line.parametrize_on(cone)
    assert math.isclose(image.origin().y, apex_v, rel_tol=1e-12)
    assert_lifts(line, image, cone)


@pytest.mark.parametrize("surface", [Sphere(O, 1.0), Torus(O, Z, 3.0, 1.0)])
def test_lines_on_spheres_and_tori_have_no_closed_form(surface):
    # even a tangent line
    with pytest.raises(ValueError, match=PARAMETRIZE.NoClosedForm):
        Line3D(Point3D(1, 0, 0) if isinstance(surface, Sphere) else Point3D(4, 0, 0), Vector3D(0, 1, 0)) \
            .parametrize_on(surface)


# ---- circles ----------------------------------------------------------------------

@pytest.mark.parametrize("normal,clockwise", [((0, 0, 1), False), ((0, 0, -1), True)])
def test_circle_in_a_plane(normal, clockwise):
    plane = Plane(O, Z)
    circle = Circle3D(Point3D(1, 2, 0), Vector3D(*normal), 1.5)
    image = circle.parametrize_on(plane)
    assert isinstance(image, Circle2D)
    assert (image.center().x, image.center().y) == (1.0, 2.0) and image.radius() == 1.5
    c, p0, p1 = image.center(), image.eval_point(0.0), image.eval_point(HALF_PI)
    x = ((p0.x - c.x) / 1.5, (p0.y - c.y) / 1.5)
    y = ((p1.x - c.x) / 1.5, (p1.y - c.y) / 1.5)
    turned = (x[1], -x[0]) if clockwise else (-x[1], x[0])
    assert math.dist(y, turned) < 1e-15
    assert_lifts(circle, image, plane)


def test_tilted_circle_is_off_a_plane():
    with pytest.raises(ValueError, match=PARAMETRIZE.NotOnSurface):
        Circle3D(O, Vector3D(0, 1, 1), 1.0).parametrize_on(Plane(O, Z))


@pytest.mark.parametrize("normal,du", [((0, 0, 1), 1.0), ((0, 0, -1), -1.0)])
def test_equator_of_a_sphere(normal, du):
    sphere = Sphere(O, 1.0)
    circle = Circle3D(O, Vector3D(*normal), 1.0)
    image = circle.parametrize_on(sphere)
    assert image.origin().y == 0.0 and (image.direction().x, image.direction().y) == (du, 0.0)
    assert_lifts(circle, image, sphere)


def test_latitudes_and_tilted_circles_of_a_sphere():
    sphere = Sphere.from_frame(Frame3D(Point3D(1, -2, 0.5), Vector3D(0.2, 0.1, 1), Vector3D(1, 0, 0)), 2.0)
    for v in (-1.2, -0.3, 0.8, 1.4):
        p0 = sphere.eval_point(0.3, v)
        p1 = sphere.eval_point(2.0, v)
        p2 = sphere.eval_point(4.0, v)
        circle = Circle3D.from_three_points(p0, p1, p2)
        image = circle.parametrize_on(sphere)
        assert_lifts(circle, image, sphere)
    with pytest.raises(ValueError, match=PARAMETRIZE.NoClosedForm):
        Circle3D(Point3D(0, 0, 0.5), Vector3D(0.2, 0, 1), 0.8).parametrize_on(Sphere(O, 1.0))


def test_meridians_of_a_sphere():
    sphere = Sphere(O, 1.0)
    # starts at the north pole: u from the y axis, heading toward the equator
    f = Frame3D(O, Vector3D(0, -1, 0), Vector3D(0, 0, 1))
    circle = Circle3D.from_frame(f, 1.0)
    image = circle.parametrize_on(sphere)
    assert math.isclose(image.origin().y, HALF_PI, rel_tol=1e-15)
    assert image.direction().y == -1.0
    assert_lifts(circle, image, sphere)
    # starts 5e-8 below the north pole heading north: mirrored over the pole
    # (5e-8, not less, so that cos of the start angle is not rounded to 1)
    start = 5e-8
    xc = Vector3D(math.sin(start), 0, math.cos(start))
    f = Frame3D(O, Vector3D(0, -1, 0), xc)
    circle = Circle3D.from_frame(f, 1.0)
    image = circle.parametrize_on(sphere)
    assert math.isclose(image.origin().x, math.pi, rel_tol=1e-12)
    assert math.isclose(image.origin().y, HALF_PI + start, abs_tol=5e-9)
    assert (image.direction().x, image.direction().y) == (0.0, -1.0)
    assert_lifts(circle, image, sphere)


@pytest.mark.parametrize("xc,normal", [((1, 0, 0), (0, 1, 0)), ((0.6, 0, 0.8), (0, -1, 0)),
                                      ((0, 0.8, -0.6), (1, 0, 0)), ((-1, 0, 0), (0, 1, 0))])
def test_great_circles_through_the_poles_lift(xc, normal):
    sphere = Sphere(O, 3.0)
    circle = Circle3D.from_frame(Frame3D(O, Vector3D(*normal), Vector3D(*xc)), 3.0)
    image = circle.parametrize_on(sphere)
    assert_lifts(circle, image, sphere)
    v0 = image.origin().y
    assert -HALF_PI - 1e-7 <= v0 <= HALF_PI + 1e-7


def test_torus_equators_and_meridian():
    torus = Torus(O, Z, 3.0, 1.0)
    outer = Circle3D(O, Z, 4.0)
    image = outer.parametrize_on(torus)
    assert image.origin().y == 0.0
    assert_lifts(outer, image, torus)
    inner = Circle3D(O, Z, 2.0)
    image = inner.parametrize_on(torus)
    assert image.origin().y == math.pi
    assert_lifts(inner, image, torus)
    meridian = Circle3D(Point3D(3, 0, 0), Vector3D(0, -1, 0), 1.0)
    image = meridian.parametrize_on(torus)
    assert image.origin().x == 0.0
    assert_lifts(meridian, image, torus)


def test_torus_latitudes_and_meridians_lift():
    torus = Torus.from_frame(Frame3D(Point3D(0.5, 1, -1), Vector3D(0.1, 0.2, 1), Vector3D(1, 0, 0)), 3.0, 1.25)
    for v in (0.3, 1.9, 3.5, 5.0):
        circle = Circle3D.from_three_points(torus.eval_point(0.1, v), torus.eval_point(2.0, v),
                                            torus.eval_point(4.5, v))
        assert_lifts(circle, circle.parametrize_on(torus), torus)
    for u in (0.0, 1.3, 4.0):
        circle = Circle3D.from_three_points(torus.eval_point(u, 0.2), torus.eval_point(u, 2.5),
                                            torus.eval_point(u, 4.4))
        assert_lifts(circle, circle.parametrize_on(torus), torus)


def test_cylinder_and_cone_parallels():
    cyl = Cylinder(Point3D(1, 1, 1), Vector3D(1, 1, 0), 2.0)
    cone = Cone(Point3D(1, 1, 1), Vector3D(0, 1, 1), -0.4, 2.0)
    for surface in (cyl, cone):
        for v in (-2.0, 0.5, 3.0):
            pts = [surface.eval_point(u, v) for u in (0.2, 2.2, 4.2)]
            circle = Circle3D.from_three_points(*pts)
            assert_lifts(circle, circle.parametrize_on(surface), surface)
            reverse = Circle3D.from_three_points(*reversed(pts))
            assert_lifts(reverse, reverse.parametrize_on(surface), surface)


def test_right_orientation_wrong_radius_is_not_on_the_surface():
    with pytest.raises(ValueError, match=PARAMETRIZE.NotOnSurface):
        Circle3D(O, Z, 2.5).parametrize_on(Cylinder(O, Z, 2.0))
    with pytest.raises(ValueError, match=PARAMETRIZE.NotOnSurface):
        Circle3D(O, Z, 0.9).parametrize_on(Sphere(O, 1.0))


def test_zero_radius_circle_at_a_sphere_centre_is_refused():
    with pytest.raises(ValueError, match=PARAMETRIZE.NoClosedForm):
        Circle3D(O, Z, 0.0).parametrize_on(Sphere(O, 1.0))


def test_tilted_circle_on_a_cylinder_has_no_closed_form():
    with pytest.raises(ValueError, match=PARAMETRIZE.NoClosedForm):
        Circle3D(O, Vector3D(0, 1, 1), 2.0).parametrize_on(Cylinder(O, Z, 2.0))


# ---- classes without closed forms, argument order ---------------------------------------

def other_curves():
    return [Ellipse3D(O, Z, X, 2.0, 1.0), Parabola3D(O, Z, X, 1.0), Hyperbola3D(O, Z, X, 1.0, 1.0),
            BSplineCurve3D(1, [O, Point3D(1, 0, 0)], [0.0, 1.0], [2, 2], False)]


@pytest.mark.parametrize("surface", [Plane(O, Z), Cylinder(O, Z, 1.0), Sphere(O, 2.0)])
def test_curves_without_closed_forms_always_refuse(surface):
    for curve in other_curves():
        with pytest.raises(ValueError, match=PARAMETRIZE.NoClosedForm):
            curve.parametrize_on(surface)
        with pytest.raises(TypeError) as info:
            curve.parametrize_on("plane")
        assert str(info.value) == SURFACE_TEXT


def test_tol_is_converted_before_surface():
    for curve in other_curves() + [Line3D(O, X), Circle3D(O, Z, 1.0)]:
        with pytest.raises(TypeError, match="argument 'tol': 'int' object cannot be converted to 'Tolerance'"):
            curve.parametrize_on(5, 5)
        assert str(pytest.raises(TypeError, curve.parametrize_on, 5).value) == SURFACE_TEXT


def test_tol_none_equals_default():
    line = Line3D(Point3D(2, 0, 5), Z)
    cyl = Cylinder(O, Z, 2.0)
    assert line.parametrize_on(cyl) == line.parametrize_on(cyl, None) == line.parametrize_on(cyl, Tolerance.default())


# ---- parametrize_numeric -------------------------------------------------------------------

def test_numeric_sample_counts():
    circle = Circle3D(O, Z, 1.0)
    sphere = Sphere(O, 1.0)
    assert len(tavrilon.parametrize_numeric(circle, sphere)) == 64
    for n in (0, 1, 2):
        assert len(tavrilon.parametrize_numeric(circle, sphere, n)) == 2
    assert len(tavrilon.parametrize_numeric(circle, sphere, n=5)) == 5
    with pytest.raises(TypeError, match="^argument 'n': "):
        tavrilon.parametrize_numeric(circle, sphere, None)
    with pytest.raises(OverflowError):
        tavrilon.parametrize_numeric(circle, sphere, -1)


def test_numeric_ranges():
    plane = Plane(O, Z)
    line = Line3D(O, X)
    uvs = tavrilon.parametrize_numeric(line, plane, 3)
    assert uvs == [(-10.0, 0.0), (0.0, 0.0), (10.0, 0.0)]
    trimmed = TrimmedCurve3D(line, 1.0, 3.0)
    assert [u for u, _ in tavrilon.parametrize_numeric(trimmed, plane, 5)] == [1.0, 1.5, 2.0, 2.5, 3.0]
    uvs = tavrilon.parametrize_numeric(Circle3D(O, Z, 1.0), plane, 9)
    assert math.dist(uvs[0], uvs[-1]) < 1e-15 and uvs[0] == (1.0, 0.0)


def test_numeric_images_lie_on_the_surface_and_results_are_tuples():
    sphere = Sphere(Point3D(1, 2, 3), 2.0)
    circle = Circle3D.from_three_points(sphere.eval_point(0.1, 0.4), sphere.eval_point(1.0, -0.6),
                                        sphere.eval_point(3.0, 0.2))
    uvs = tavrilon.parametrize_numeric(circle, sphere, 17)
    ts = [TWO_PI * i / 16 for i in range(17)]
    for (u, v), p in zip(uvs, circle.eval_points(ts)):
        assert isinstance(u, float) and isinstance(v, float)
        assert math.dist(xyz(sphere.eval_point(u, v)), xyz(p)) < 1e-12
    off = Line3D(Point3D(0, 0, 5), X)
    plane = Plane(O, Z)
    assert tavrilon.parametrize_numeric(off, plane, 2) == [(-10.0, 0.0), (10.0, 0.0)]


def test_numeric_argument_errors_in_order():
    plane = Plane(O, Z)
    with pytest.raises(TypeError) as info:
        tavrilon.parametrize_numeric(TrimmedCurve2D(Line2D(Point2D(0, 0), tavrilon.Vector2D(1, 0)), 0.0, 1.0), plane)
    assert str(info.value) == CURVE_ARG_TEXT
    with pytest.raises(TypeError) as info:
        tavrilon.parametrize_numeric(plane, plane)
    assert str(info.value) == CURVE_ARG_TEXT
    with pytest.raises(TypeError) as info:
        tavrilon.parametrize_numeric(Line3D(O, X), Line3D(O, X))
    assert str(info.value) == SURFACE_TEXT
    # n and tol before the shapes
    with pytest.raises(TypeError, match="^argument 'tol'"):
        tavrilon.parametrize_numeric("curve", "surface", 4, 1.0)
    with pytest.raises(TypeError, match="^argument 'n'"):
        tavrilon.parametrize_numeric("curve", "surface", "4")
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'surface'"):
        tavrilon.parametrize_numeric(Line3D(O, X))


@pytest.mark.parametrize("n", [2 ** 26 + 1, 2 ** 32 + 1, 2 ** 60, 2 ** 64 - 1])
def test_numeric_sample_list_too_large_is_memory_error(n):
    # Refused before anything is allocated, saying what was asked, as
    # discretize does.
    with pytest.raises(MemoryError) as e:
        tavrilon.parametrize_numeric(Line3D(O, X), Plane(O, Z), n)
    assert str(e.value) == "the parametrization needs more than 67108864 samples"


NO_ROOM = "the parametrization's samples need more memory than this process can get"


def sample_list(n):
    """The result's length and a few of its pairs, or the MemoryError text."""
    try:
        uvs = tavrilon.parametrize_numeric(Line3D(O, X), Plane(O, Z), n)
    except MemoryError as e:
        return str(e)
    return len(uvs), uvs[0], uvs[n // 2], uvs[-1]


@pytest.mark.parametrize("n,want", [
    (2 ** 21, (2 ** 21, (-10.0, 0.0), (20.0 * 2 ** 20 / (2 ** 21 - 1) - 10.0, 0.0), (10.0, 0.0))),
    (2 ** 23, NO_ROOM),
    (2 ** 26, NO_ROOM),
    (2 ** 26 + 1, "the parametrization needs more than 67108864 samples"),
])
def test_numeric_sample_list_is_built_only_where_it_fits(n, want):
    # In a child allowed 1 GB more address space: a list that fits is built;
    # one that does not (about 150 bytes a sample) is refused before the
    # samples are taken, saying why, and a count beyond the cap as before.
    assert watchdog.guarded(lambda: sample_list(n), 120, 1 << 30) == ("ok", want)


def test_numeric_registration():
    assert tavrilon.__all__[tavrilon.__all__.index("surfaces") + 1:][:3] == [
        "intersect_curve_surface", "intersect_marching", "parametrize_numeric"]


# ---- B-spline surfaces ---------------------------------------------------------------------

def test_bspline_surfaces_have_no_closed_forms():
    from tavrilon.surfaces import BSplineSurface
    cylinder = Cylinder(O, Z, 2.0)
    surface = cylinder.to_bspline_patch((0.0, TWO_PI), (-1.0, 6.0))
    assert isinstance(surface, BSplineSurface)
    # lines and circles that lie on it still have no closed form there
    for curve in [Line3D(Point3D(2, 0, 5), Z), Circle3D(Point3D(0, 0, 1), Z, 2.0)] + other_curves():
        with pytest.raises(ValueError) as info:
            curve.parametrize_on(surface)
        assert str(info.value) == PARAMETRIZE.NoClosedForm


def test_numeric_images_on_a_bspline_surface():
    sphere = Sphere(Point3D(1, 2, 3), 2.0)
    surface = sphere.to_bspline()
    circle = Circle3D.from_three_points(sphere.eval_point(0.1, 0.4), sphere.eval_point(1.0, -0.6),
                                        sphere.eval_point(3.0, 0.2))
    uvs = tavrilon.parametrize_numeric(circle, surface, 33)
    assert len(uvs) == 33
    ts = [TWO_PI * i / 32 for i in range(33)]
    (u0, u1), (v0, v1) = surface.u_bounds(), surface.v_bounds()
    for (u, v), p in zip(uvs, circle.eval_points(ts)):
        assert u0 <= u <= u1 and v0 <= v <= v1
        assert math.dist(xyz(surface.eval_point(u, v)), xyz(p)) < 1e-9
    # samples of a curve off the surface give the parameters of the nearest points
    lifted = Circle3D(Point3D(1, 2, 3), Z, 10.0)
    for (u, v), p in zip(tavrilon.parametrize_numeric(lifted, surface, 7),
                         lifted.eval_points([TWO_PI * i / 6 for i in range(7)])):
        assert math.dist(xyz(surface.eval_point(u, v)), xyz(p)) == pytest.approx(8.0, abs=1e-9)
    # a trimmed curve is sampled over its own range
    arc = TrimmedCurve3D(circle, 1.0, 3.0)
    pieces = tavrilon.parametrize_numeric(arc, surface, 5)
    for (u, v), p in zip(pieces, circle.eval_points([1.0, 1.5, 2.0, 2.5, 3.0])):
        assert math.dist(xyz(surface.eval_point(u, v)), xyz(p)) < 1e-9
