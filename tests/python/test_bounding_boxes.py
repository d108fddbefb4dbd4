"""Bounding boxes of curves and surfaces: tight boxes of conic arcs against an
independent computation of their extremes, containment of dense samples for
every kind of curve and range, B-spline boxes through their poles, and the
shapes that have no box."""
import math

import pytest

from tavrilon import BoundingBox3D, Frame3D, Point3D, Vector3D
from tavrilon.curves import (
    BSplineCurve3D, Circle3D, Ellipse3D, Hyperbola3D, Line3D, Parabola3D, TrimmedCurve3D)
from tavrilon.surfaces import BSplineSurface, Cone, Cylinder, Plane, Sphere, Torus

TWO_PI = 6.283185307179586
HALF_PI = 1.5707963267948966
ULP = 2.220446049250313e-16


def corners(box):
    lo, hi = box.min(), box.max()
    return (lo.x, lo.y, lo.z), (hi.x, hi.y, hi.z)


def assert_box_close(box, lo, hi, scale, ulps=8):
    got_lo, got_hi = corners(box)
    for a, b in zip(got_lo + got_hi, tuple(lo) + tuple(hi)):
        assert abs(a - b) <= ulps * ULP * scale, (corners(box), lo, hi)


def assert_contains_samples(box, points, scale):
    (x0, y0, z0), (x1, y1, z1) = corners(box)
    slack = 4 * ULP * scale
    for p in points:
        assert x0 - slack <= p.x <= x1 + slack, (p, corners(box))
        assert y0 - slack <= p.y <= y1 + slack, (p, corners(box))
        assert z0 - slack <= p.z <= z1 + slack, (p, corners(box))


def dense(first, last, count=2001):
    return [first + (last - first) * i / (count - 1) for i in range(count)]


def frame(origin=(0.5, -1.25, 2.0), z=(0.3, -0.4, 0.86), x=(0.9, 0.2, -0.1)):
    return Frame3D(Point3D(*origin), Vector3D(*z), Vector3D(*x))


# ---- tight conic boxes ------------------------------------------------------------

def tight_conic_box(f, a, b, first, last):
    """Extremes of O + a cos t x + b sin t y over [first, last]: the ends and
    every stationary angle t* = atan2(b y_k, a x_k) + m pi inside the range."""
    o = f.origin()
    xs, ys = f.x_direction().components(), f.y_direction().components()
    origin = (o.x, o.y, o.z)

    def coord(k, t):
        return origin[k] + a * math.cos(t) * xs[k] + b * math.sin(t) * ys[k]
    lo, hi = [], []
    for k in range(3):
        values = [coord(k, first), coord(k, last)]
        base = math.atan2(b * ys[k], a * xs[k])
        m = math.floor((first - base) / math.pi) - 1
        while base + m * math.pi <= last + 1e-15:
            t = base + m * math.pi
            if first <= t <= last:
                values.append(coord(k, t))
            m += 1
        lo.append(min(values))
        hi.append(max(values))
    return lo, hi


ARCS = [(0.0, HALF_PI), (0.3, 2.9), (-1.0, 4.0), (5.0, 5.0 + TWO_PI), (-7.5, -2.0), (2.0, 2.0 + 1e-3), (1.0, 7.0)]


@pytest.mark.parametrize("first,last", ARCS)
@pytest.mark.parametrize("radii", [(2.5, 2.5), (3.0, 1.25)])
def test_conic_arcs_have_the_tight_box(first, last, radii):
    f = frame()
    a, b = radii
    curve = Circle3D.from_frame(f, a) if a == b else Ellipse3D.from_frame(f, a, b)
    box = TrimmedCurve3D(curve, first, last).bounding_box()
    lo, hi = tight_conic_box(f, a, b, first, last)
    assert_box_close(box, lo, hi, scale=4.0)
    assert_contains_samples(box, curve.eval_points(dense(first, last)), scale=4.0)


@pytest.mark.parametrize("radii", [(2.5, 2.5), (3.0, 1.25)])
def test_whole_conic_boxes(radii):
    f = frame()
    a, b = radii
    curve = Circle3D.from_frame(f, a) if a == b else Ellipse3D.from_frame(f, a, b)
    lo, hi = tight_conic_box(f, a, b, 0.0, TWO_PI)
    assert_box_close(curve.bounding_box(), lo, hi, scale=4.0)


def test_circle_box_examples():
    flat = Circle3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), 1.0)
    assert corners(flat.bounding_box()) == ((-1, -1, 0), (1, 1, 0))
    tilted = Circle3D(Point3D(0, 0, 0), Vector3D(0, -1, 1), 1.0)
    (x0, y0, z0), (x1, y1, z1) = corners(tilted.bounding_box())
    assert (x0, x1) == (-1.0, 1.0)
    for v in (y1, z1, -y0, -z0):
        assert math.isclose(v, 0.7071067811865476, rel_tol=2 * ULP)
    quarter = TrimmedCurve3D(flat, 0.0, HALF_PI).bounding_box()
    assert corners(quarter) == ((6.123233995736766e-17, 0, 0), (1, 1, 0))
    whole = TrimmedCurve3D(flat, 5.0, 5.0 + TWO_PI).bounding_box()
    assert corners(whole) == ((-1, -1, 0), (1, 1, 0))


def test_parabola_piece_box():
    p = Parabola3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0), 1.0)
    assert corners(TrimmedCurve3D(p, -1.0, 2.0).bounding_box()) == ((0, -1, 0), (1, 2, 0))
    assert corners(TrimmedCurve3D(p, 1.0, 2.0).bounding_box()) == ((0.25, 1, 0), (1, 2, 0))


def test_hyperbola_without_interior_extremes_has_the_end_box():
    # x along (1, 1, 0), y along (-1, 1, 0), a = b: every |q_k| >= 1 (q_z is
    # 0 / 0), each coordinate is monotonic in t
    h = Hyperbola3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 1, 0), 1.0, 1.0)
    box = TrimmedCurve3D(h, -1.0, 2.0).bounding_box()
    s, e = h.eval_point(-1.0), h.eval_point(2.0)
    assert corners(box) == ((min(s.x, e.x), min(s.y, e.y), 0), (max(s.x, e.x), max(s.y, e.y), 0))


def test_hyperbola_vertex_is_a_candidate():
    # with x = (1, 0, 0), coordinate x is stationary at the vertex t = 0
    h = Hyperbola3D(Point3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0), 1.0, 1.0)
    box = TrimmedCurve3D(h, -1.0, 2.0).bounding_box()
    assert box.min().x == 1.0 and box.max().x == math.cosh(2.0)


@pytest.mark.parametrize("make,first,last", [
    (lambda: Parabola3D.from_frame(frame(), 0.75), -3.0, 2.0),
    (lambda: Parabola3D.from_frame(frame(), 0.75), 0.5, 40.0),
    (lambda: Hyperbola3D.from_frame(frame(), 2.0, 0.5), -2.0, 3.0),
    (lambda: Hyperbola3D.from_frame(frame(), 0.5, 2.0), -1.5, 0.25),
    (lambda: Line3D(Point3D(1, 2, 3), Vector3D(-1, 2, 0.5)), -4.0, 7.0),
])
def test_open_conic_pieces_are_tight(make, first, last):
    curve = make()
    box = TrimmedCurve3D(curve, first, last).bounding_box()
    points = curve.eval_points(dense(first, last, 20001))
    scale = max(max(abs(p.x), abs(p.y), abs(p.z)) for p in points)
    assert_contains_samples(box, points, scale)
    # tight: every face is reached by the samples up to the sampling step
    (x0, y0, z0), (x1, y1, z1) = corners(box)
    step = 1e-4 * scale
    assert min(p.x for p in points) <= x0 + step and max(p.x for p in points) >= x1 - step
    assert min(p.y for p in points) <= y0 + step and max(p.y for p in points) >= y1 - step
    assert min(p.z for p in points) <= z0 + step and max(p.z for p in points) >= z1 - step


# ---- B-spline boxes ---------------------------------------------------------------

def open_cubic():
    poles = [Point3D(0, 0, 0), Point3D(1, 2, -1), Point3D(2, -1, 0.5), Point3D(3, 3, 1), Point3D(4, 0, -2),
             Point3D(5, 1, 0), Point3D(6, -2, 1)]
    weights = [1.0, 0.5, 2.0, 1.0, 0.8, 1.5, 1.0]
    return BSplineCurve3D.new_rational(3, poles, weights, [0.0, 1.0, 2.0, 2.5, 4.0], [4, 1, 1, 1, 4], False)


def periodic_quadratic():
    poles = [Point3D(2, 0, 0), Point3D(1, 2, 0.5), Point3D(-1, 2, -0.5), Point3D(-2, 0, 1), Point3D(-1, -2, 0),
             Point3D(1, -2, -1)]
    return BSplineCurve3D(2, poles, [0.0, 1.0, 2.0, 3.5, 4.0, 5.0, 6.0], [1] * 7, True)


def test_bspline_whole_box_is_the_pole_box():
    c = open_cubic()
    xs = [p.x for p in c.poles()]
    ys = [p.y for p in c.poles()]
    zs = [p.z for p in c.poles()]
    assert corners(c.bounding_box()) == ((min(xs), min(ys), min(zs)), (max(xs), max(ys), max(zs)))
    first, last = c.bounds()
    assert_contains_samples(c.bounding_box(), c.eval_points(dense(first, last)), 10.0)


@pytest.mark.parametrize("make,first,last", [
    (open_cubic, 0.0, 4.0), (open_cubic, 0.2, 0.7), (open_cubic, 0.5, 3.1), (open_cubic, 1.0, 2.5),
    (open_cubic, 2.0, 2.0000001), (open_cubic, 3.99, 4.0),
    (periodic_quadratic, 0.0, 6.0), (periodic_quadratic, 5.5, 7.25), (periodic_quadratic, -3.0, 2.5),
    (periodic_quadratic, 4.0, 10.0), (periodic_quadratic, 1.1, 1.3), (periodic_quadratic, 12.5, 18.0),
])
def test_bspline_range_boxes_hold_the_piece(make, first, last):
    c = make()
    box = TrimmedCurve3D(c, first, last).bounding_box()
    assert_contains_samples(box, c.eval_points(dense(first, last)), 10.0)
    assert_contains_samples(box, [c.eval_point(first)], 10.0)
    # never larger than the pole box
    (x0, y0, z0), (x1, y1, z1) = corners(box)
    (px0, py0, pz0), (px1, py1, pz1) = corners(c.bounding_box())
    assert px0 <= x0 and py0 <= y0 and pz0 <= z0 and x1 <= px1 and y1 <= py1 and z1 <= pz1


def test_range_inside_one_span_is_tighter_than_its_poles():
    c = open_cubic()
    box = TrimmedCurve3D(c, 2.1, 2.2).bounding_box()
    points = c.eval_points(dense(2.1, 2.2))
    (x0, _, _), (x1, _, _) = corners(box)
    # the restricted Bézier points of a short piece hug the curve
    assert x1 - x0 < 2 * (max(p.x for p in points) - min(p.x for p in points))


def test_whole_spans_add_exactly_their_poles():
    c = open_cubic()
    # spans [1, 2] and [2, 2.5] are covered whole: poles 1 .. 5 act on them
    box = TrimmedCurve3D(c, 1.0, 2.5).bounding_box()
    chosen = c.poles()[1:6] + [c.eval_point(1.0)]
    expected = (tuple(min(getattr(p, a) for p in chosen) for a in "xyz"),
                tuple(max(getattr(p, a) for p in chosen) for a in "xyz"))
    assert corners(box) == expected


# ---- boxes that do not exist, surfaces ------------------------------------------------

def test_unbounded_shapes_have_no_box():
    o, z, x = Point3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0)
    for shape in (Line3D(o, x), Parabola3D(o, z, x, 1.0), Hyperbola3D(o, z, x, 1.0, 1.0), Plane(o, z),
                  Cylinder(o, z, 1.0), Cone(o, z, 0.5, 1.0)):
        assert shape.bounding_box() is None


def test_segment_box():
    box = TrimmedCurve3D.segment(Point3D(1, 5, -2), Point3D(-3, 6, 0)).bounding_box()
    assert_box_close(box, (-3, 5, -2), (1, 6, 0), scale=6.0, ulps=4)


def test_sphere_and_torus_boxes():
    assert corners(Sphere(Point3D(1, 2, 3), 2.0).bounding_box()) == ((-1, 0, 1), (3, 4, 5))
    assert corners(Torus(Point3D(0, 0, 0), Vector3D(0, 0, 1), 3.0, 1.0).bounding_box()) == ((-4, -4, -1), (4, 4, 1))


@pytest.mark.parametrize("normal", [(0, 0, 1), (1, 1, 0), (0.3, -0.4, 0.86), (1, 0, 0)])
def test_torus_box_holds_and_touches_its_points(normal):
    t = Torus(Point3D(0.5, -1.0, 2.0), Vector3D(*normal), 3.0, 1.25)
    uvs = [(u, v) for u in dense(0.0, TWO_PI, 181) for v in dense(0.0, TWO_PI, 91)]
    points = t.eval_points(uvs)
    box = t.bounding_box()
    assert_contains_samples(box, points, 6.0)
    (x0, y0, z0), (x1, y1, z1) = corners(box)
    assert min(p.x for p in points) - x0 < 1e-2 and x1 - max(p.x for p in points) < 1e-2
    assert min(p.z for p in points) - z0 < 1e-2 and z1 - max(p.z for p in points) < 1e-2


def test_bounding_box_result_type():
    assert isinstance(Sphere(Point3D(0, 0, 0), 1.0).bounding_box(), BoundingBox3D)


# ---- B-spline surfaces ---------------------------------------------------------------

def pole_corners(surface):
    points = [p for row in surface.poles() for p in row]
    return ((min(p.x for p in points), min(p.y for p in points), min(p.z for p in points)),
            (max(p.x for p in points), max(p.y for p in points), max(p.z for p in points)))


def bspline_surfaces():
    o, z = Point3D(0.5, -1.0, 2.0), Vector3D(0.3, -0.4, 0.86)
    wavy = BSplineSurface.new_rational(
        2, 3, [[Point3D(i, j, math.sin(i + 2 * j)) for j in range(5)] for i in range(4)],
        [[1.0 + 0.3 * ((i + j) % 3) for j in range(5)] for i in range(4)],
        [0.0, 1.0, 2.5], [3, 1, 3], [0.0, 1.0, 2.0], [4, 1, 4], False, False)
    periodic = BSplineSurface(1, 2, [[Point3D(i, j * j, -j) for j in range(4)] for i in range(3)],
                              [0.0, 1.0, 2.0, 3.0], [1, 1, 1, 1], [0.0, 1.0, 2.0, 3.0, 4.0], [1, 1, 1, 1, 1],
                              True, True)
    return [wavy, periodic, Sphere(o, 1.5).to_bspline(), Torus(o, z, 5.0, 1.5).to_bspline(),
            Cone(o, z, 0.4, 1.0).to_bspline_patch((0.5, 3.0), (-4.0, 1.0))]


@pytest.mark.parametrize("surface", bspline_surfaces())
def test_bspline_surface_box_is_the_pole_box_and_holds_the_surface(surface):
    box = surface.bounding_box()
    assert isinstance(box, BoundingBox3D)
    assert corners(box) == pole_corners(surface)
    (u0, u1), (v0, v1) = surface.u_bounds(), surface.v_bounds()
    uvs = [(u, v) for u in dense(u0, u1, 61) for v in dense(v0, v1, 61)]
    assert_contains_samples(box, surface.eval_points(uvs), 10.0)


def test_converted_sphere_box_holds_the_sphere_box():
    sphere = Sphere(Point3D(1, 2, 3), 2.0)
    (x0, y0, z0), (x1, y1, z1) = corners(sphere.to_bspline().bounding_box())
    (a0, b0, c0), (a1, b1, c1) = corners(sphere.bounding_box())
    assert x0 <= a0 and y0 <= b0 and z0 <= c0 and x1 >= a1 and y1 >= b1 and z1 >= c1
    # the poles of the sphere's net reach √2 times the radius along x and y, exactly r along z
    assert (z0, z1) == (c0, c1)
