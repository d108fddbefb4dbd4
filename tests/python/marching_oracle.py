"""An oracle for surface-surface marching and a seeded corpus of surface pairs.

The oracle knows nothing of the kernel's marching: it samples both surfaces
densely, takes every sample of the first that comes within a cell of a sample
of the second, and runs Newton's method on A(u, v) = B(s, t) from there, so
that its points lie on both surfaces to rounding. Distances from a point to a
surface come from the nearest dense sample, polished by Gauss-Newton steps
whose Jacobian is a difference quotient (the residual itself is always
evaluated exactly, so the distance is never underestimated by more than
rounding).

The corpus mixes random B-spline patches (degrees 1 to 3, narrow spans, C0
knots, weights, crossings at small angles, tiny and huge scales), analytic
surfaces and mixed pairs, each case fixed by its seed.
"""
import math
import random

import numpy as np

from tavrilon import Point3D, Tolerance, Vector3D
from tavrilon.surfaces import BSplineSurface, Cone, Cylinder, Plane, Sphere, Torus

REACH = 10.0


def _searched(lo, hi):
    return (lo if math.isfinite(lo) else -REACH, hi if math.isfinite(hi) else REACH)


def _periodic(surface):
    if isinstance(surface, BSplineSurface):
        return surface.is_u_periodic(), surface.is_v_periodic()
    if isinstance(surface, Torus):
        return True, True
    if isinstance(surface, (Sphere, Cylinder, Cone)):
        return True, False
    return False, False


def xyz(points):
    return np.array([(p.x, p.y, p.z) for p in points], dtype=float)


class Sampled:
    """A surface with a dense grid of samples over its searched domain."""

    def __init__(self, surface, n):
        self.surface = surface
        self.u_range = _searched(*surface.u_bounds())
        self.v_range = _searched(*surface.v_bounds())
        self.periodic = _periodic(surface)
        u, v = self._axis(0, n), self._axis(1, n)
        uu, vv = np.meshgrid(u, v, indexing="ij")
        self.params = np.column_stack([uu.ravel(), vv.ravel()])
        self.points = self.eval(self.params)
        grid = self.points.reshape(len(u), len(v), 3)
        steps = np.concatenate([np.linalg.norm(np.diff(grid, axis=0), axis=2).ravel(),
                                np.linalg.norm(np.diff(grid, axis=1), axis=2).ravel()])
        self.cell = float(np.max(steps))
        # A second, even grid: a start for Newton's method near a narrow span,
        # whose own samples crowd together in parameter but not in space.
        ue, ve = np.meshgrid(np.linspace(*self.u_range, n), np.linspace(*self.v_range, n), indexing="ij")
        self.even_params = np.column_stack([ue.ravel(), ve.ravel()])
        self.even_points = self.eval(self.even_params)
        self.h = 1e-7 * np.array([self.u_range[1] - self.u_range[0], self.v_range[1] - self.v_range[0]])

    def _axis(self, k, n):
        """n samples over a direction; on a B-spline spread over its knot
        spans alike, so that narrow spans are sampled too."""
        lo, hi = (self.u_range, self.v_range)[k]
        if not isinstance(self.surface, BSplineSurface):
            return np.linspace(lo, hi, n)
        knots = (self.surface.u_knots, self.surface.v_knots)[k]()
        per = max(2, n // (len(knots) - 1))
        return np.unique(np.concatenate([np.linspace(knots[i], knots[i + 1], per) for i in range(len(knots) - 1)]))

    def eval(self, params):
        return xyz(self.surface.eval_points(list(map(tuple, params.tolist()))))

    def clamp(self, params):
        out = params.copy()
        for k, (lo, hi) in enumerate((self.surface.u_bounds(), self.surface.v_bounds())):
            if not self.periodic[k]:
                out[:, k] = np.clip(out[:, k], lo, hi)
        return out

    def jacobian(self, params, backward=False):
        """Points and the two partial derivatives by difference quotients,
        forward (backward at an upper bound) or backward (forward at a lower
        bound): on a crease the two sides differ."""
        p = self.eval(params)
        bounds = (self.surface.u_bounds(), self.surface.v_bounds())
        parts = []
        for k in range(2):
            h = np.full(len(params), -self.h[k] if backward else self.h[k])
            if not self.periodic[k]:
                h = np.where(params[:, k] + h > bounds[k][1], -h, h)
                h = np.where(params[:, k] + h < bounds[k][0], -h, h)
            shifted = params.copy()
            shifted[:, k] += h
            parts.append((self.eval(shifted) - p) / h[:, None])
        return p, parts[0], parts[1]

    def nearest(self, points, count=1):
        """Indices of the `count` nearest samples of each point, nearest
        first, and the distance to the nearest."""
        return nearest_of(points, self.points, count)

    def distance(self, points, iterations=12, starts=4):
        """Distance from each point to the surface: Gauss-Newton from each of
        the nearest samples (a crease can stop one), the least result."""
        index, best = self.nearest(points, starts)
        even, _ = nearest_of(points, self.even_points, starts)
        begin = [self.params[index[:, s]] for s in range(starts)] + [self.even_params[even[:, s]] for s in range(starts)]
        for s in range(4 * starts):
            best = np.minimum(best, self.distance_from(points, begin[s // 2], iterations, backward=s % 2 == 1))
        return best

    def distance_from(self, points, start, iterations=12, backward=False):
        """Distance from each point to the surface point that Gauss-Newton
        steps reach from the parameters `start`: never below the true
        distance, since the residual is evaluated exactly."""
        uv = self.clamp(np.asarray(start, dtype=float))
        for _ in range(iterations):
            p, du, dv = self.jacobian(uv, backward=backward)
            r = points - p
            e = (du * du).sum(1)
            f = (du * dv).sum(1)
            g = (dv * dv).sum(1)
            b1 = (du * r).sum(1)
            b2 = (dv * r).sum(1)
            det = e * g - f * f
            ok = np.abs(det) > 1e-300
            det = np.where(ok, det, 1.0)
            step = np.column_stack([(g * b1 - f * b2) / det, (e * b2 - f * b1) / det])
            moved = self.clamp(uv + np.where(ok[:, None], step, 0.0))
            # Where one parameter stops at a bound, the other steps alone
            # (the joint step aimed at a foot beyond the edge).
            stopped_v = moved[:, 1] != uv[:, 1] + step[:, 1]
            stopped_u = moved[:, 0] != uv[:, 0] + step[:, 0]
            alone_u = uv[:, 0] + np.where(e > 1e-300, b1 / np.where(e > 1e-300, e, 1.0), 0.0)
            alone_v = uv[:, 1] + np.where(g > 1e-300, b2 / np.where(g > 1e-300, g, 1.0), 0.0)
            moved[:, 0] = np.where(stopped_v & ~stopped_u, alone_u, moved[:, 0])
            moved[:, 1] = np.where(stopped_u & ~stopped_v, alone_v, moved[:, 1])
            uv = self.clamp(moved)
        return np.linalg.norm(points - self.eval(uv), axis=1)


def nearest_of(points, cloud, count=1):
    """Indices into `cloud` of the `count` nearest to each point, nearest
    first, and the distance to the nearest. Element-wise arithmetic only, so
    that no thread pool joins in."""
    index = np.empty((len(points), count), dtype=int)
    dist = np.empty(len(points))
    rows = max(1, (1 << 21) // max(len(cloud), 1))
    for start in range(0, len(points), rows):
        chunk = points[start:start + rows]
        d2 = np.zeros((len(chunk), len(cloud)))
        for k in range(3):
            d2 += np.square(chunk[:, k, None] - cloud[None, :, k])
        k = np.argpartition(d2, count - 1, axis=1)[:, :count] if count > 1 else np.argmin(d2, axis=1)[:, None]
        if count > 1:
            order = np.argsort(np.take_along_axis(d2, k, axis=1), axis=1)
            k = np.take_along_axis(k, order, axis=1)
        index[start:start + rows] = k
        dist[start:start + rows] = np.sqrt(np.take_along_axis(d2, k[:, :1], axis=1)[:, 0])
    return (index[:, 0] if count == 1 else index), dist


def oracle_points(a, b, n=64, scale=1.0):
    """Points of the intersection within the searched domains, found from
    every pair of samples that come within a cell of each other."""
    sa, sb = Sampled(a, n), Sampled(b, n)
    index, dist = sb.nearest(sa.points)
    near = dist <= sa.cell + sb.cell
    if not near.any():
        return np.zeros((0, 3))
    x = np.column_stack([sa.params[near], sb.params[index[near]]])
    for _ in range(16):
        pa, au, av = sa.jacobian(x[:, :2])
        pb, bu, bv = sb.jacobian(x[:, 2:])
        r = pa - pb
        j = np.stack([au, av, -bu, -bv], axis=2)  # (k, 3, 4)
        jjt = j @ np.transpose(j, (0, 2, 1))
        ok = np.abs(np.linalg.det(jjt)) > 1e-300
        jjt[~ok] = np.eye(3)
        y = np.linalg.solve(jjt, -r[:, :, None])
        step = (np.transpose(j, (0, 2, 1)) @ y)[:, :, 0]
        step[~ok] = 0.0
        x[:, :2] = sa.clamp(x[:, :2] + step[:, :2])
        x[:, 2:] = sb.clamp(x[:, 2:] + step[:, 2:])
    pa, pb = sa.eval(x[:, :2]), sb.eval(x[:, 2:])
    met = np.linalg.norm(pa - pb, axis=1) <= 1e-10 * scale
    inside = np.ones(len(x), dtype=bool)
    for k, rng in enumerate((sa.u_range, sa.v_range, sb.u_range, sb.v_range)):
        inside &= (x[:, k] >= rng[0] - 1e-9) & (x[:, k] <= rng[1] + 1e-9)
    return pa[met & inside]


def curve_samples(curve, count=200):
    """Uniform parameters and the middle of every knot span."""
    lo, hi = curve.bounds()
    ts = [lo + (hi - lo) * k / count for k in range(count + 1)]
    knots = curve.knots()
    ts += [0.5 * (knots[i] + knots[i + 1]) for i in range(len(knots) - 1)]
    return xyz(curve.eval_points(ts))


def _point_at(curve, t):
    p = curve.eval_point(t)
    return np.array((p.x, p.y, p.z))


GOLDEN = (math.sqrt(5.0) - 1.0) / 2.0


def golden_nearest(curve, target, lo, hi, steps=60):
    """The least distance from target to the curve over [lo, hi] by golden
    section, and the bracket it ends on: (distance, lo, hi)."""
    at = lambda t: float(np.linalg.norm(_point_at(curve, t) - target))
    x1, x2 = hi - GOLDEN * (hi - lo), lo + GOLDEN * (hi - lo)
    f1, f2 = at(x1), at(x2)
    for _ in range(steps):
        if f1 < f2:
            hi, x2, f2 = x2, x1, f1
            x1 = hi - GOLDEN * (hi - lo)
            f1 = at(x1)
        else:
            lo, x1, f1 = x1, x2, f2
            x2 = lo + GOLDEN * (hi - lo)
            f2 = at(x2)
    return min(f1, f2), lo, hi


def distance_to_curves(points, curves, polish_above=0.0, polish_below=np.inf, per_span=16):
    """Distance from each point to the nearest of the curves: `per_span`
    samples in every knot span, then, for points whose nearest sample lies between
    `polish_above` and `polish_below`, a golden-section search between the
    neighbours of the nearest sample (the curves may have corners, where
    Newton's method stalls)."""
    coarse = []
    for c in curves:
        knots = c.knots()
        ts = np.concatenate([np.linspace(knots[i], knots[i + 1], per_span, endpoint=False)
                             for i in range(len(knots) - 1)] + [np.array([knots[-1]])])
        k, d = nearest_of(points, xyz(c.eval_points(ts.tolist())))
        coarse.append((c, ts, k, d))
    best = np.min([d for _, _, _, d in coarse], axis=0) if coarse else np.full(len(points), np.inf)
    for c, ts, k, d in coarse:
        for i in np.nonzero((best > polish_above) & (best <= polish_below))[0]:
            target = points[i]
            lo, hi = float(ts[max(k[i] - 1, 0)]), float(ts[min(k[i] + 1, len(ts) - 1)])
            if c.is_periodic():
                # Across the seam of a closed curve (evaluation wraps).
                period = float(ts[-1] - ts[0])
                if k[i] == 0:
                    lo = float(ts[-2]) - period
                if k[i] == len(ts) - 1:
                    hi = float(ts[1]) + period
            best[i] = min(best[i], golden_nearest(c, target, lo, hi)[0])
    return best


# ---- the corpus ------------------------------------------------------------------------

def _unit(rng):
    while True:
        v = [rng.gauss(0, 1) for _ in range(3)]
        n = math.sqrt(sum(x * x for x in v))
        if n > 1e-3:
            return [x / n for x in v]


def _frame(rng):
    z = _unit(rng)
    t = _unit(rng)
    x = [t[1] * z[2] - t[2] * z[1], t[2] * z[0] - t[0] * z[2], t[0] * z[1] - t[1] * z[0]]
    n = math.sqrt(sum(c * c for c in x))
    x = [c / n for c in x]
    y = [z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]]
    return x, y, z


def _knots(rng, poles, degree, style):
    """Distinct knots and multiplicities of a clamped direction: uniform,
    with a cluster of narrow spans, or with a C0 crease in the middle."""
    spans = poles - degree
    if style == "corner" and degree >= 2:
        return [0.0, 0.5, 1.0], [degree + 1, degree, degree + 1]
    if style == "narrow" and spans >= 3:
        inner = sorted([0.3, 0.3 + 1e-3] + [rng.uniform(0.4, 0.95) for _ in range(spans - 3)])
    else:
        inner = [k / spans for k in range(1, spans)]
    return [0.0] + inner + [1.0], [degree + 1] + [1] * (spans - 1) + [degree + 1]


def random_patch(rng, origin, frame, size, scale):
    du, dv = rng.choice([1, 2, 3]), rng.choice([2, 3])
    style = rng.choice(["uniform", "uniform", "narrow", "corner"])
    nu, nv = rng.randint(du + 1, du + 4), rng.randint(dv + 1, dv + 4)
    ku, mu = _knots(rng, nu, du, style)
    kv, mv = _knots(rng, nv, dv, "uniform" if style == "corner" else style)
    nu = sum(mu) - du - 1
    nv = sum(mv) - dv - 1
    amp = rng.uniform(0.0, 0.6) * size
    x, y, z = frame
    rows = []
    for i in range(nu):
        row = []
        for j in range(nv):
            a = size * (2.0 * i / (nu - 1) - 1.0)
            b = size * (2.0 * j / (nv - 1) - 1.0)
            h = amp * rng.uniform(-1.0, 1.0)
            row.append(Point3D(*[scale * (origin[k] + a * x[k] + b * y[k] + h * z[k]) for k in range(3)]))
        rows.append(row)
    if rng.random() < 0.3:
        weights = [[rng.uniform(0.5, 2.0) for _ in range(nv)] for _ in range(nu)]
        return BSplineSurface.new_rational(du, dv, rows, weights, ku, mu, kv, mv, False, False)
    return BSplineSurface(du, dv, rows, ku, mu, kv, mv, False, False)


class Analytic:
    """An analytic surface with the data of its closed-form distance."""

    def __init__(self, kind, surface, centre, axis, *sizes):
        self.kind, self.surface = kind, surface
        self.centre, self.axis, self.sizes = np.array(centre, dtype=float), np.array(axis, dtype=float), sizes

    def placed(self, k=1.0, offset=(0.0, 0.0, 0.0)):
        """The surface scaled by k about the origin, then moved by `offset`."""
        c = Point3D(*(k * self.centre + np.asarray(offset, dtype=float)))
        a = Vector3D(*self.axis)
        if self.kind == "plane":
            return Plane(c, a)
        if self.kind == "sphere":
            return Sphere(c, k * self.sizes[0])
        if self.kind == "cylinder":
            return Cylinder(c, a, k * self.sizes[0])
        if self.kind == "cone":
            return Cone(c, a, self.sizes[0], k * self.sizes[1])
        return Torus(c, a, k * self.sizes[0], k * self.sizes[1])

    def _axial(self, points):
        d = points - self.centre
        z = d @ self.axis
        return d, z, np.linalg.norm(d - z[:, None] * self.axis[None, :], axis=1)

    def level(self, points):
        """A signed implicit function, zero on the surface and growing like
        the distance near it (for a cone: its nappe along the axis)."""
        d, z, rho = self._axial(points)
        if self.kind == "plane":
            return z
        if self.kind == "sphere":
            return np.linalg.norm(d, axis=1) - self.sizes[0]
        if self.kind == "cylinder":
            return rho - self.sizes[0]
        if self.kind == "torus":
            return np.hypot(rho - self.sizes[0], z) - self.sizes[1]
        angle, ref = self.sizes
        return (rho - ref) * math.cos(angle) - z * math.sin(angle)

    def distance(self, points):
        d, z, rho = self._axial(points)
        if self.kind in ("plane", "sphere", "cylinder", "torus"):
            return np.abs(self.level(points))
        # The double cone: two generator rays from the apex in every
        # half-plane through the axis.
        angle, ref = self.sizes
        za = -ref / math.tan(angle)
        best = np.full(len(points), np.inf)
        for dz in (math.cos(angle), -math.cos(angle)):
            t = np.maximum(0.0, (z - za) * dz + rho * math.sin(angle))
            best = np.minimum(best, np.hypot(z - za - t * dz, rho - t * math.sin(angle)))
        return best


def analytic(kind, centre, axis, *sizes):
    """An Analytic of the kind ("plane", "sphere", "cylinder", "cone" with
    semi-angle and reference radius, "torus" with its two radii); a sphere
    takes the kernel's default frame."""
    shape = Analytic(kind, None, centre, axis, *sizes)
    shape.surface = shape.placed()
    return shape


def random_analytic(rng, scale):
    kind = rng.choice(["plane", "sphere", "cylinder", "cone", "torus"])
    c = [scale * rng.uniform(-0.5, 0.5) for _ in range(3)]
    d = _unit(rng)
    if kind == "plane":
        return analytic(kind, c, d)
    if kind in ("sphere", "cylinder"):
        return analytic(kind, c, d, scale * rng.uniform(*{"sphere": (0.4, 1.5), "cylinder": (0.3, 1.2)}[kind]))
    if kind == "cone":
        angle = rng.uniform(0.2, 1.1)
        return analytic(kind, c, d, angle, scale * rng.uniform(0.2, 1.0))
    major = scale * rng.uniform(0.6, 1.5)
    return analytic(kind, c, d, major, major * rng.uniform(0.2, 0.6))


def distance_to(surface, points, samples=48):
    """Distance from each point to the surface: closed form for an analytic
    one, dense samples and Newton's method for a B-spline."""
    if isinstance(surface, Analytic):
        return surface.distance(points)
    return Sampled(surface, samples).distance(points)


def shape(surface):
    return surface.surface if isinstance(surface, Analytic) else surface


def corpus_case(seed):
    """(surface_a, surface_b, tolerance, scale, label) for one seed; an
    analytic surface comes as an Analytic, whose `surface` is the shape."""
    rng = random.Random(seed)
    kind = ("patches", "analytic", "mixed")[seed % 3]
    scale = rng.choice([1.0] * 6 + [1e-3, 1e3])
    tol = Tolerance(1e-7 * scale)
    if kind == "patches":
        f0 = _frame(rng)
        a = random_patch(rng, [0, 0, 0], f0, 1.0, scale)
        if rng.random() < 0.2:
            # Nearly tangent: the second frame turned a few degrees.
            ang = math.radians(rng.uniform(2.0, 6.0))
            x, y, z = f0
            f1 = (x, [y[k] * math.cos(ang) + z[k] * math.sin(ang) for k in range(3)],
                  [z[k] * math.cos(ang) - y[k] * math.sin(ang) for k in range(3)])
        else:
            f1 = _frame(rng)
        b = random_patch(rng, [rng.uniform(-0.3, 0.3) for _ in range(3)], f1, rng.uniform(0.5, 1.5), scale)
        return a, b, tol, scale, f"patches seed {seed}"
    if kind == "analytic":
        return random_analytic(rng, scale), random_analytic(rng, scale), tol, scale, f"analytic seed {seed}"
    a = random_patch(rng, [0, 0, 0], _frame(rng), 1.2, scale)
    return a, random_analytic(rng, scale), tol, scale, f"mixed seed {seed}"
