"""Curves that share geometry: concentric and coaxial circles, a line along a
circle's axis, a curve against its own B-spline image, and a cubic against
copies of it raised in degree, with knots inserted, extracted or reversed.
`curve_curve_extrema` reports each family of equal minima or overlap once,
at the distance the shapes are built with, and `intersect_curve_curve` an
overlap once. Checked in both argument orders, scaled and moved off the
origin."""
import math

import pytest

import tavrilon
from tavrilon import Point3D, Vector3D
from tavrilon.curves import BSplineCurve3D, Circle3D, Line3D

Z = Vector3D(0, 0, 1)
PLACEMENTS = [(1.0, 0.0), (1e3, 0.0), (1e-3, 0.0), (1.0, 1e4)]


def at(x, y, z, k, off):
    return Point3D(k * x + off, k * y + off, k * z + off)


def wave(k, off):
    poles = [at(i - 5.5, 1.5 * math.sin(1.1 * i), 0.0, k, off) for i in range(12)]
    return BSplineCurve3D(3, poles, [i / 9 for i in range(10)], [4] + [1] * 8 + [4], False)


def circle(x, y, z, normal, r, k, off):
    return Circle3D(at(x, y, z, k, off), normal, k * r)


# name -> (k, off) -> (first curve, second curve, distance of the family / k)
CASES = {
    "concentric circles": lambda k, off: (circle(0, 0, 0, Z, 3.0, k, off), circle(0, 0, 0, Z, 1.0, k, off), 2.0),
    "coaxial circles": lambda k, off: (circle(0, 0, 1, Z, 2.0, k, off), circle(0, 0, 0, Z, 1.0, k, off), math.sqrt(2)),
    "circle and its image": lambda k, off: (
        circle(0, 0, 0, Z, 1.0, k, off),
        circle(0, 0, 0, Z, 1.0, k, off).to_bspline(),
        0.0,
    ),
    "circle and its reversed image": lambda k, off: (
        circle(0, 0, 0, Z, 1.0, k, off),
        circle(0, 0, 0, Z, 1.0, k, off).to_bspline().reversed(),
        0.0,
    ),
    "wave raised": lambda k, off: (wave(k, off), wave(k, off).elevate_degree(1), 0.0),
    "wave refined": lambda k, off: (wave(k, off), wave(k, off).refine_knots([0.05, 0.5, 0.61]), 0.0),
    "wave extracted": lambda k, off: (wave(k, off), wave(k, off).extract(0.2, 0.7), 0.0),
}


def point(curve, t):
    p = curve.eval_point(t)
    return (p.x, p.y, p.z)


@pytest.mark.parametrize("k,off", PLACEMENTS)
@pytest.mark.parametrize("name", sorted(CASES))
def test_family_or_overlap_reported_once(name, k, off):
    a, b, d = CASES[name](k, off)
    for x, y in ((a, b), (b, a)):
        minima = tavrilon.curve_curve_extrema(x, y)
        assert len(minima) == 1, (name, minima)
        s, t, dist = minima[0]
        assert abs(dist - k * d) <= 1e-9 * k * (1.0 + d) + 1e-12 * abs(off)
        assert abs(math.dist(point(x, s), point(y, t)) - dist) <= 1e-9 * k + 1e-12 * abs(off)
        if d == 0.0:
            assert len(tavrilon.intersect_curve_curve(x, y)) == 1, name


def test_a_line_along_a_circles_axis_is_one_family():
    diagonal = Vector3D(1, 1, 0)
    line = Line3D(Point3D(-3, -3, 0), diagonal)
    ring = Circle3D(Point3D(0, 0, 0), diagonal, 1.0)
    assert tavrilon.curve_curve_extrema(line, ring) == [(pytest.approx(3 * math.sqrt(2)), 0.0, pytest.approx(1.0))]
    assert tavrilon.curve_curve_extrema(ring, line) == [(0.0, pytest.approx(3 * math.sqrt(2)), pytest.approx(1.0))]
