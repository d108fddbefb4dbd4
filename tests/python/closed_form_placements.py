"""The closed-form `intersect` tables moved to other sizes and places: every
shape of a case is scaled by k (a power of two, so that lengths stay exact),
its axes permuted and the whole moved by a shift, and its answer is compared
with the answer at unit size under the same map.

`mapped(shape, m)` rebuilds a curve, surface or answer under the map m; the
frames are read back from points and derivatives, which are exact for the
tables' axis-aligned inputs. `compare(ref, got, m, size)` returns what differs
between the unit answer carried by m and the answer of the mapped case (an
empty string when they agree): the kind, and the points and curves within a
millionth of the size.
"""
import math

from tavrilon import Frame3D, Point2D, Point3D, Tolerance, Vector2D, Vector3D
from tavrilon.curves import Circle2D, Circle3D, Ellipse3D, Hyperbola3D, Line2D, Line3D, Parabola3D
from tavrilon.surfaces import Cone, Cylinder, Plane, Sphere, Torus

PERMUTATIONS = {"xyz": (0, 1, 2), "yzx": (1, 2, 0), "yxz": (1, 0, 2)}
# Far from the shapes, and not a multiple of their size.
FAR = (31415.9, -27182.8, 14142.1)


class Map:
    """p -> shift + k·perm(p); lengths times k, angles unchanged."""

    def __init__(self, k=1.0, perm="xyz", far=False):
        self.k, self.perm, self.far = k, PERMUTATIONS[perm], far
        self.shift = tuple(k * c for c in FAR) if far else (0.0, 0.0, 0.0)

    def __repr__(self):
        return f"k={self.k!r} perm={self.perm} far={self.far}"

    def vec(self, v):
        c = v.components()
        return Vector3D(*(c[i] for i in self.perm))

    def point(self, p):
        c = (p.x, p.y, p.z)
        return Point3D(*(s + self.k * c[i] for s, i in zip(self.shift, self.perm)))

    # The plane of 2D shapes: x and y swap when the permutation moves x to y.
    def _swap2(self):
        return self.perm.index(0) > self.perm.index(1)

    def vec2(self, v):
        return Vector2D(v.y, v.x) if self._swap2() else Vector2D(v.x, v.y)

    def point2(self, p):
        x, y = (p.y, p.x) if self._swap2() else (p.x, p.y)
        return Point2D(self.shift[0] + self.k * x, self.shift[1] + self.k * y)


def _c(v):
    return (v.x, v.y, v.z) if isinstance(v, Point3D) else v.components()


def _sub(a, b):
    return Vector3D(*(p - q for p, q in zip(_c(a), _c(b))))


def _scaled(v, s):
    return Vector3D(*(p * s for p in _c(v)))


def _cross(a, b):
    return a.cross(b)


def _unit(v):
    return _scaled(v, 1.0 / v.magnitude())


def _any_normal(z):
    other = Vector3D(0, 0, 1) if abs(z.components()[2]) < 0.9 else Vector3D(1, 0, 0)
    return _unit(_cross(z, other))


def _frame(m, origin, z, x):
    return Frame3D(m.point(origin), m.vec(z), m.vec(x))


def _surface_frame(s, rim):
    """(origin, z, x) of a surface of revolution whose u = 0, v = 0 point lies
    `rim` from its axis: x from the second u derivative, y from the first."""
    if rim == 0.0:
        return None
    x = _unit(_scaled(s.eval_derivative(0.0, 0.0, 2, 0), -1.0))
    y = _unit(s.eval_derivative(0.0, 0.0, 1, 0))
    return x, y, _cross(x, y)


def mapped(s, m):
    """The shape s under the map m."""
    k = m.k
    if isinstance(s, Line3D):
        return Line3D(m.point(s.origin()), m.vec(s.direction()))
    if isinstance(s, Line2D):
        return Line2D(m.point2(s.origin()), m.vec2(s.direction()))
    if isinstance(s, Circle2D):
        return Circle2D(m.point2(s.center()), k * s.radius())
    if isinstance(s, Circle3D):
        r, c, n = s.radius(), s.center(), s.normal()
        x = _unit(_sub(s.eval_point(0.0), c)) if r > 0.0 else _any_normal(n)
        return Circle3D.from_frame(_frame(m, c, n, x), k * r)
    if isinstance(s, (Ellipse3D, Hyperbola3D)):
        c, a, b = s.center(), s.major_radius(), s.minor_radius()
        x = _unit(_sub(s.eval_point(0.0), c))
        y = _unit(s.eval_derivative(0.0, 1))
        return type(s).from_frame(_frame(m, c, _cross(x, y), x), k * a, k * b)
    if isinstance(s, Parabola3D):
        apex = s.eval_point(0.0)
        x = _unit(s.eval_derivative(0.0, 2))
        y = _unit(s.eval_derivative(0.0, 1))
        return Parabola3D.from_frame(_frame(m, apex, _cross(x, y), x), k * s.focal())
    if isinstance(s, Plane):
        o, n = s.eval_point(0.0, 0.0), s.normal()
        return Plane.from_frame(_frame(m, o, n, _unit(s.eval_derivative(0.0, 0.0, 1, 0))))
    if isinstance(s, Sphere):
        return Sphere(m.point(s.center()), k * s.radius())
    if isinstance(s, Cylinder):
        r = s.radius()
        z = _unit(s.eval_derivative(0.0, 0.0, 0, 1))
        x = _surface_frame(s, r)[0] if r > 0.0 else _any_normal(z)
        o = _sub(s.eval_point(0.0, 0.0), _scaled(x, r))
        return Cylinder.from_frame(_frame(m, Point3D(*_c(o)), z, x), k * r)
    if isinstance(s, Torus):
        big, small = s.major_radius(), s.minor_radius()
        x, _, z = _surface_frame(s, big + small)
        o = _sub(s.eval_point(0.0, 0.0), _scaled(x, big + small))
        return Torus.from_frame(_frame(m, Point3D(*_c(o)), z, x), k * big, k * small)
    if isinstance(s, Cone):
        return _mapped_cone(s, m)
    raise TypeError(type(s))


def _mapped_cone(s, m):
    """A cone read at v = 1 along its generator, where its radius is not 0."""
    alpha, r = s.semi_angle(), s.ref_radius()
    rim = r + math.sin(alpha)
    x = _unit(_scaled(s.eval_derivative(0.0, 1.0, 2, 0), -1.0))
    y = _unit(s.eval_derivative(0.0, 1.0, 1, 0))
    z = _cross(x, y)
    p = s.eval_point(0.0, 1.0)
    o = _sub(_sub(p, _scaled(x, rim)), _scaled(z, math.cos(alpha)))
    return Cone.from_frame(_frame(m, Point3D(*_c(o)), z, x), alpha, m.k * r)


# ---------------------------------------------------------------------------
# Answers as plain items: points, numbers that are lengths, curves, flags.

CURVES = (Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D)


def items(payload):
    """Every point, curve, number and flag of an answer, flattened."""
    if payload is None:
        return []
    if isinstance(payload, (tuple, list)):
        return [i for p in payload for i in items(p)]
    return [payload]


def _distance_to(shape, p):
    return shape.project_point(p)[-1]


def _on(curve, other, size):
    """Whether sample points of `curve` lie on `other` within 1e-6 of the size."""
    if isinstance(curve, Line3D):
        # About the foot of the other line's origin: a line's own origin may lie anywhere.
        base = curve.project_point(other.eval_point(0.0))[0] if isinstance(other, Line3D) else 0.0
        ts = [base + t for t in (-2.0 * size, 0.0, 2.0 * size)]
    elif isinstance(curve, (Circle3D, Ellipse3D)):
        ts = [2.0 * math.pi * i / 8 for i in range(8)]
    elif isinstance(curve, Parabola3D):
        ts = [size * t for t in (-2.0, -1.0, 0.0, 1.0, 2.0)]
    else:
        ts = [-1.5, -0.5, 0.0, 0.5, 1.5]
    return all(_distance_to(other, curve.eval_point(t)) <= 1e-6 * size for t in ts)


def _same_item(a, b, size):
    """a: an item of the unit answer already mapped; b: the mapped case's."""
    if isinstance(a, (Point3D, Point2D)):
        if type(a) is not type(b):
            return False
        ca = (a.x, a.y, a.z) if isinstance(a, Point3D) else (a.x, a.y)
        cb = (b.x, b.y, b.z) if isinstance(b, Point3D) else (b.x, b.y)
        return math.dist(ca, cb) <= 1e-6 * size
    if isinstance(a, CURVES):
        return type(a) is type(b) and _on(a, b, size) and _on(b, a, size)
    return type(a) is type(b) and a == b


def _carried(item, m):
    if isinstance(item, Point3D):
        return m.point(item)
    if isinstance(item, Point2D):
        return m.point2(item)
    if isinstance(item, CURVES):
        return mapped(item, m)
    return item


def compare(ref, got, m, size):
    """What differs between the unit answer `ref` carried by m and `got`."""
    if ref[0] != got[0]:
        return f"kind {got[0]} (unit size: {ref[0]})"
    want = [_carried(i, m) for i in items(ref[1]) if not isinstance(i, (float, int)) or isinstance(i, bool)]
    have = [i for i in items(got[1]) if not isinstance(i, (float, int)) or isinstance(i, bool)]
    if len(want) != len(have):
        return f"{len(have)} items (unit size: {len(want)})"
    left = list(have)
    for w in want:
        match = next((h for h in left if _same_item(w, h, size)), None)
        if match is None:
            return f"no match for {w!r}"
        left.remove(match)
    return ""


def case_size(a, b):
    """The tables' shapes are of unit size; the answers are judged within a
    millionth of k times the largest radius involved (at least 1)."""
    radii = [1.0]
    for s in (a, b):
        for name in ("radius", "major_radius", "minor_radius", "ref_radius", "focal"):
            if hasattr(s, name):
                radii.append(abs(getattr(s, name)()))
    return max(radii)


def answer(a, b, m, rel):
    """The mapped case's answer at a confusion of rel times k (None: the
    default confusion whatever k)."""
    ma, mb = mapped(a, m), mapped(b, m)
    return ma.intersect(mb, None if rel is None else Tolerance(confusion=rel * m.k))


def check(a, b, m, rel):
    """The difference of one mapped case from its answer at unit size (at
    the same confusion over the size, the default one for None), or ''."""
    ref = answer(a, b, Map(), 1e-7 if rel is None else rel)
    try:
        got = answer(a, b, m, rel)
    except ValueError as e:
        return f"raised {e}"
    return compare(ref, got, m, m.k * case_size(a, b))
