"""Surface pairs whose meeting curves are known without marching, for the
hard cases of surface-surface marching.

Each case is given in a unit frame: its two shapes (analytic surfaces with a
closed-form distance, or B-spline patches measured by Gauss-Newton) and its
branches, the expected curves as dense polylines with a flag for loops. A
case can be placed anywhere: scaled by k about the origin and moved, the
kernel sees the placed surfaces while the checks map its curves back to the
unit frame.

The branches come from closed forms (circles, segments, ellipses on a cone)
or from `contour`: the zero set of the other surface's signed level, or of a
height difference, over a parameter grid of one surface, by marching squares
with every vertex solved onto the zero set by bisection along its grid edge.
Its blind spots: a loop smaller than a grid cell, and two branches crossing
one grid edge. The random pairs are drawn so that neither happens (their
sign regions are large and each parts the surfaces by a stated amount).
"""
import math
import random
from collections import deque
from dataclasses import dataclass, field

import numpy as np

from tavrilon import Point3D
from tavrilon.surfaces import BSplineSurface

from marching_oracle import Sampled, _knots, analytic, curve_samples, distance_to_curves, nearest_of, xyz


# ---- branches --------------------------------------------------------------------------

@dataclass
class Branch:
    """An expected curve: a dense polyline, closed or running between two ends."""
    points: np.ndarray
    closed: bool

    @property
    def length(self):
        pts = np.vstack([self.points, self.points[:1]]) if self.closed else self.points
        return float(np.sum(np.linalg.norm(np.diff(pts, axis=0), axis=1)))


def around(axis, count):
    """`count` unit vectors evenly round a circle perpendicular to `axis`."""
    a = np.asarray(axis, dtype=float) / np.linalg.norm(axis)
    x = np.cross(a, (1.0, 0.0, 0.0) if abs(a[0]) < 0.9 else (0.0, 1.0, 0.0))
    x /= np.linalg.norm(x)
    t = np.linspace(0.0, 2.0 * math.pi, count, endpoint=False)
    return np.cos(t)[:, None] * x + np.sin(t)[:, None] * np.cross(a, x)


def circle(centre, normal, radius, count=4096):
    return Branch(np.asarray(centre, dtype=float) + radius * around(normal, count), True)


def segment(p, q, count=2048):
    t = np.linspace(0.0, 1.0, count)[:, None]
    return Branch((1 - t) * np.asarray(p, dtype=float) + t * np.asarray(q, dtype=float), False)


def cone_section(apex, axis, angle, normal, through, count=4096):
    """The loop where a plane meets the nappe of a cone that opens along
    `axis` from `apex` (the plane must cut every generator of it): each
    generator ray from the apex solved against the plane."""
    a = np.asarray(axis, dtype=float) / np.linalg.norm(axis)
    rays = math.cos(angle) * a + math.sin(angle) * around(a, count)
    n = np.asarray(normal, dtype=float)
    s = (n @ (np.asarray(through, dtype=float) - apex)) / (rays @ n)
    assert np.all(s > 0)
    return Branch(np.asarray(apex, dtype=float) + s[:, None] * rays, True)


# ---- the contour oracle ----------------------------------------------------------------

def contour(evaluate, u_range, v_range, n, m=None):
    """Branches of the zero set of f over a parameter rectangle, where
    `evaluate(uv)` gives f and the 3D point at each row of uv. Marching
    squares on an (n + 1) x (m + 1) grid; a crossing on a grid edge is
    bisected down to rounding; a cell crossed on all four edges is resolved
    by the sign at its centre. A branch that reaches the rectangle's border
    is open."""
    m = m or n
    u = np.linspace(*u_range, n + 1)
    v = np.linspace(*v_range, m + 1)
    uu, vv = np.meshgrid(u, v, indexing="ij")
    f, _ = evaluate(np.column_stack([uu.ravel(), vv.ravel()]))
    s = (f >= 0).reshape(n + 1, m + 1)
    hi, hj = np.nonzero(s[:-1, :] != s[1:, :])  # edges (i, j)-(i + 1, j)
    vi, vj = np.nonzero(s[:, :-1] != s[:, 1:])  # edges (i, j)-(i, j + 1)
    if len(hi) + len(vi) == 0:
        return []
    a = np.concatenate([np.column_stack([u[hi], v[hj]]), np.column_stack([u[vi], v[vj]])])
    b = np.concatenate([np.column_stack([u[hi + 1], v[hj]]), np.column_stack([u[vi], v[vj + 1]])])
    sign_a = np.concatenate([s[hi, hj], s[vi, vj]])
    for _ in range(56):
        mid = 0.5 * (a + b)
        fm, _ = evaluate(mid)
        keep_b = (fm >= 0) == sign_a
        a = np.where(keep_b[:, None], mid, a)
        b = np.where(keep_b[:, None], b, mid)
    _, points = evaluate(0.5 * (a + b))
    node = {("h", i, j): k for k, (i, j) in enumerate(zip(hi.tolist(), hj.tolist()))}
    node.update({("v", i, j): len(hi) + k for k, (i, j) in enumerate(zip(vi.tolist(), vj.tolist()))})

    cells = set()
    for (kind, i, j) in node:
        if kind == "h":
            cells.update((i, jj) for jj in (j - 1, j) if 0 <= jj < m)
        else:
            cells.update((ii, j) for ii in (i - 1, i) if 0 <= ii < n)
    links = {k: [] for k in node.values()}
    saddles = []
    for (i, j) in sorted(cells):
        bottom, top = node.get(("h", i, j)), node.get(("h", i, j + 1))
        left, right = node.get(("v", i, j)), node.get(("v", i + 1, j))
        present = [e for e in (bottom, right, top, left) if e is not None]
        if len(present) == 2:
            links[present[0]].append(present[1])
            links[present[1]].append(present[0])
        elif len(present) == 4:
            saddles.append((i, j, bottom, right, top, left))
    if saddles:
        centres = np.array([(0.5 * (u[i] + u[i + 1]), 0.5 * (v[j] + v[j + 1])) for i, j, *_ in saddles])
        fc, _ = evaluate(centres)
        for (i, j, bottom, right, top, left), centre in zip(saddles, fc >= 0):
            # The corner (i, j) joins its opposite corner through the centre
            # when they share its sign: the branches cut off the other two.
            pairs = ((bottom, right), (top, left)) if centre == s[i, j] else ((bottom, left), (top, right))
            for p, q in pairs:
                links[p].append(q)
                links[q].append(p)

    branches, seen = [], set()
    starts = [k for k, ends in links.items() if len(ends) == 1] + list(links)
    for start in starts:
        if start in seen:
            continue
        chain, prev, cur = [start], None, start
        seen.add(start)
        while True:
            nxt = [k for k in links[cur] if k != prev and k not in seen]
            if not nxt:
                break
            prev, cur = cur, nxt[0]
            chain.append(cur)
            seen.add(cur)
        if len(chain) > 1:
            branches.append(Branch(points[chain], len(links[start]) == 2 and start in links[cur]))
    return branches


def sign_regions(values):
    """Labels of the 4-connected regions of equal sign of a 2D grid."""
    s = values >= 0
    label = np.full(values.shape, -1, dtype=int)
    count = 0
    for start in zip(*np.nonzero(label < 0)):
        if label[start] >= 0:
            continue
        label[start] = count
        queue = deque([start])
        while queue:
            i, j = queue.popleft()
            for ni, nj in ((i - 1, j), (i + 1, j), (i, j - 1), (i, j + 1)):
                if 0 <= ni < s.shape[0] and 0 <= nj < s.shape[1] and label[ni, nj] < 0 and s[ni, nj] == s[i, j]:
                    label[ni, nj] = count
                    queue.append((ni, nj))
        count += 1
    return label, count


# ---- B-spline patches ------------------------------------------------------------------

def greville(knots, mults, degree):
    flat = [k for k, mult in zip(knots, mults) for _ in range(mult)]
    return [sum(flat[i + 1:i + degree + 1]) / degree for i in range(len(flat) - degree - 1)]


@dataclass
class Patch:
    """A non-rational B-spline patch kept as its data, so that it can be
    placed anywhere. `graph` = (a, b, c, lo, hi) when the patch is the graph
    of coordinate c over coordinates a and b, with parameters mapping
    affinely onto [lo, hi] of those (poles at the Greville abscissae make
    that exact): the foot of a point is then found from its own coordinates."""
    du: int
    dv: int
    rows: np.ndarray
    ku: list
    mu: list
    kv: list
    mv: list
    graph: tuple = None
    sampled: Sampled = field(default=None, repr=False)

    def __post_init__(self):
        self.surface = self.placed()
        self.sampled = Sampled(self.surface, 32 if self.graph else 48)

    def placed(self, k=1.0, offset=(0.0, 0.0, 0.0)):
        o = np.asarray(offset, dtype=float)
        rows = [[Point3D(*(k * p + o)) for p in row] for row in self.rows]
        return BSplineSurface(self.du, self.dv, rows, self.ku, self.mu, self.kv, self.mv, False, False)

    def params_of(self, points):
        a, b, _, lo, hi = self.graph
        lo, hi = np.asarray(lo), np.asarray(hi)
        return (points[:, [a, b]] - lo) / (hi - lo)

    def distance(self, points):
        if self.graph is None:
            return self.sampled.distance(points)
        # Difference quotients on either side: on a crease the two differ.
        start = self.params_of(points)
        return np.minimum(self.sampled.distance_from(points, start, 8),
                          self.sampled.distance_from(points, start, 8, backward=True))


def graph_patch(rng, heights, lo, hi, axes=(0, 1, 2), extra=(2, 6)):
    """A random B-spline patch that is the graph of `heights(a, b)` over the
    rectangle [lo, hi] of the coordinates axes[0], axes[1] (heights along
    axes[2]): degrees, pole counts (the degree plus `extra`) and knot style
    (uniform, narrow spans or a C0 crease) drawn from rng."""
    du, dv = rng.choice([1, 2, 3, 3]), rng.choice([2, 3, 3])
    style = rng.choice(["uniform", "uniform", "narrow", "corner"])
    nu, nv = rng.randint(du + extra[0], du + extra[1]), rng.randint(dv + extra[0], dv + extra[1])
    ku, mu = _knots(rng, nu, du, style)
    kv, mv = _knots(rng, nv, dv, "uniform" if style == "corner" else style)
    ga, gb = np.array(greville(ku, mu, du)), np.array(greville(kv, mv, dv))
    a = lo[0] + (hi[0] - lo[0]) * ga
    b = lo[1] + (hi[1] - lo[1]) * gb
    aa, bb = np.meshgrid(a, b, indexing="ij")
    rows = np.zeros(aa.shape + (3,))
    rows[..., axes[0]], rows[..., axes[1]], rows[..., axes[2]] = aa, bb, heights(aa, bb)
    return Patch(du, dv, rows, ku, mu, kv, mv, graph=(axes[0], axes[1], axes[2], tuple(lo), tuple(hi)))


def waves(rng, amplitude, count=3, frequency=(0.3, 1.2)):
    """A smooth random height function: a sum of plane waves."""
    terms = [(rng.uniform(-1, 1) * amplitude / count, rng.uniform(*frequency) * rng.choice([-1, 1]),
              rng.uniform(*frequency) * rng.choice([-1, 1]), rng.uniform(0, 2 * math.pi)) for _ in range(count)]
    return lambda a, b: sum(c * np.sin(p * a + q * b + r) for c, p, q, r in terms)


def evaluator(surface):
    return lambda uv: xyz(surface.eval_points(list(map(tuple, uv.tolist()))))


def level_on(patch, shape):
    """`contour`'s function: the signed level of an analytic shape on a patch."""
    ev = evaluator(patch.surface)

    def evaluate(uv):
        p = ev(uv)
        return shape.level(p), p
    return evaluate


def height_gap(a, b):
    """`contour`'s function on patch a for a graph patch b: how far b lies
    beyond a's point along b's height axis, at the point of b over the same
    two coordinates (a is a height graph over them)."""
    ea, eb = evaluator(a.surface), evaluator(b.surface)
    axis_b = b.graph[2]

    def evaluate(uv):
        p = ea(uv)
        q = eb(np.clip(b.params_of(p), 0.0, 1.0))
        return q[:, axis_b] - p[:, axis_b], p
    return evaluate


# ---- checks ----------------------------------------------------------------------------

def is_closed(curve, confusion):
    if curve.is_periodic():
        return True
    lo, hi = curve.bounds()
    return float(np.linalg.norm(np.diff(xyz([curve.eval_point(lo), curve.eval_point(hi)]), axis=0))) <= 2 * confusion


def polyline_length(curve, per_span=4):
    knots = curve.knots()
    ts = np.concatenate([np.linspace(knots[i], knots[i + 1], per_span, endpoint=False)
                         for i in range(len(knots) - 1)] + [np.array([knots[-1]])])
    return float(np.sum(np.linalg.norm(np.diff(xyz(curve.eval_points(ts.tolist())), axis=0), axis=1)))


def assert_curves(curves, case, confusion, k=1.0, offset=(0.0, 0.0, 0.0)):
    """The curves answer the case placed by scaling with k and moving by
    `offset`: one curve near each branch (a curve belongs to the branch its
    samples lie nearest to), closed for a loop, within 2 x confusion of both
    surfaces, their total length within 2 % of the branches', and every
    branch within 2 % of its length (plus 10 x confusion) of its curve."""
    offset = np.asarray(offset, dtype=float)
    branches = case.branches
    where = f"{case.label} (confusion {confusion:g}, scale {k:g}, moved by {tuple(map(float, offset))})"
    samples = [(curve_samples(c, 400) - offset) / k for c in curves]
    owner = [int(np.argmin([np.median(nearest_of(pts, br.points)[1]) for br in branches])) for pts in samples]
    per_branch = [owner.count(i) for i in range(len(branches))]
    assert per_branch == [1] * len(branches), (
        f"{where}: {len(curves)} curves for {len(branches)} branches, curves per branch {per_branch}")
    for pts in samples:
        for surface in (case.a, case.b):
            worst = k * float(np.max(surface.distance(pts)))
            assert worst <= 2 * confusion, f"{where}: a curve strays {worst:.3g} from a surface"
    for c, i in zip(curves, owner):
        assert is_closed(c, confusion) or not branches[i].closed, f"{where}: loop {i} comes back open"
    got = sum(polyline_length(c) for c in curves) / k
    want = sum(br.length for br in branches)
    assert abs(got - want) <= 0.02 * want, f"{where}: total length {got:.7g} for {want:.7g}"
    for i, br in enumerate(branches):
        reach = 0.02 * br.length + 10 * confusion / k
        pts = br.points[np.linspace(0, len(br.points) - 1, 256).astype(int)]
        worst = float(np.max(distance_to_curves(k * pts + offset, [curves[owner.index(i)]], k * reach))) / k
        assert worst <= reach, f"{where}: branch {i} has points {worst:.3g} from its curve"


# ---- cases -----------------------------------------------------------------------------

@dataclass
class Case:
    """Two shapes in the unit frame, the expected branches, and the shapes'
    size (their extent, which relative tolerances are measured against)."""
    label: str
    a: object
    b: object
    branches: list
    size: float

    def placed(self, k=1.0, offset=(0.0, 0.0, 0.0)):
        return self.a.placed(k, offset), self.b.placed(k, offset)


def sphere(centre, radius):
    return analytic("sphere", centre, (0.0, 0.0, 1.0), radius)


def plane(through, normal):
    n = np.asarray(normal, dtype=float)
    return analytic("plane", through, n / np.linalg.norm(n))


def sphere_plane(radius, centre, through, normal, label):
    """A sphere cut by a plane: the circle from the closed form."""
    c, n = np.asarray(centre, dtype=float), np.asarray(normal, dtype=float) / np.linalg.norm(normal)
    d = float(n @ (np.asarray(through, dtype=float) - c))
    r = math.sqrt((radius - d) * (radius + d))
    return Case(label, sphere(centre, radius), plane(through, n), [circle(c + d * n, n, r)], 2.0 * radius)


def paraboloid():
    """z = 1 - x² - y² over [-1, 1]², exactly, as a biquadratic Bezier patch."""
    x, bump = (-1.0, 0.0, 1.0), (-1.0, 1.0, -1.0)
    rows = np.array([[(x[i], x[j], 1.0 + bump[i] + bump[j]) for j in range(3)] for i in range(3)])
    return Patch(2, 2, rows, [0.0, 1.0], [3, 3], [0.0, 1.0], [3, 3], graph=(0, 1, 2, (-1.0, -1.0), (1.0, 1.0)))


def flat_square(corner, side, tilt=0.0, pivot_y=0.0):
    """The bilinear square [x0, x0 + side] x [y0, y0 + side] at height z0,
    turned by `tilt` about the line y = pivot_y, z = z0 along x."""
    x0, y0, z0 = corner
    rows = np.zeros((2, 2, 3))
    for i in range(2):
        for j in range(2):
            y = y0 + side * j - pivot_y
            rows[i, j] = (x0 + side * i, pivot_y + y * math.cos(tilt), z0 + y * math.sin(tilt))
    return Patch(1, 1, rows, [0.0, 1.0], [2, 2], [0.0, 1.0], [2, 2])


def tilted_and_small_square(ratio):
    """The square z = x over [-1, 1]² and the flat square z = 0 of half-side
    1 / ratio at the origin: they meet along x = 0 across the small one."""
    s = 1.0 / ratio
    big = np.array([[(-1.0, -1.0, -1.0), (-1.0, 1.0, -1.0)], [(1.0, -1.0, 1.0), (1.0, 1.0, 1.0)]])
    small = np.array([[(-s, -s, 0.0), (-s, s, 0.0)], [(s, -s, 0.0), (s, s, 0.0)]])
    return Case(f"flat squares of size ratio {ratio:g}", Patch(1, 1, big, [0.0, 1.0], [2, 2], [0.0, 1.0], [2, 2]),
                Patch(1, 1, small, [0.0, 1.0], [2, 2], [0.0, 1.0], [2, 2]),
                [segment((0.0, -s, 0.0), (0.0, s, 0.0))], 2.0)


def random_shallow_case(seed, confusion=1e-7, attempts=20):
    """Two graphs over [-1, 1]² that differ by a bump (a loop) or by a slight
    tilt (an arc from edge to edge); the difference is scaled so that the
    surfaces part by `gap` (15 to 1000 x confusion, log-uniform) on each
    side of the branch, measured as the largest height difference within
    each region of one sign."""
    rng = random.Random(7919 * seed + 17)
    lo, hi = (-1.0, -1.0), (1.0, 1.0)
    for _ in range(attempts):
        base = waves(rng, rng.uniform(0.0, 0.8), frequency=(0.5, 2.0))
        if seed % 2 == 0:
            cx, cy = rng.uniform(-0.4, 0.4), rng.uniform(-0.4, 0.4)
            width, level = rng.uniform(0.25, 0.4), rng.uniform(0.3, 0.6)
            diff = lambda a, b: np.exp(-((a - cx) ** 2 + (b - cy) ** 2) / width ** 2) - level
            kind = "bump"
        else:
            angle, offset = rng.uniform(0, 2 * math.pi), rng.uniform(-0.4, 0.4)
            diff = lambda a, b: math.cos(angle) * a + math.sin(angle) * b - offset
            kind = "tilt"
        gap = confusion * 10 ** rng.uniform(math.log10(15.0), 3.0)
        state = rng.getstate()
        a = graph_patch(rng, base, lo, hi, extra=(6, 10))
        rng.setstate(state)
        unit = graph_patch(rng, lambda x, y: base(x, y) + diff(x, y), lo, hi, extra=(6, 10))
        # The height difference of the two splines at unit scale; a spline
        # too coarse for the bump may keep one sign.
        g = np.linspace(0.0, 1.0, 161)
        grid = np.column_stack([np.repeat(g, len(g)), np.tile(g, len(g))])
        d = (evaluator(unit.surface)(grid)[:, 2] - evaluator(a.surface)(grid)[:, 2]).reshape(len(g), len(g))
        label, count = sign_regions(d)
        if count < 2:
            continue
        scale = gap / min(float(np.max(np.abs(d[label == k]))) for k in range(count))
        rows = a.rows.copy()
        rows[..., 2] += scale * (unit.rows[..., 2] - a.rows[..., 2])
        b = Patch(a.du, a.dv, rows, a.ku, a.mu, a.kv, a.mv, graph=a.graph)
        branches = contour(height_gap(a, b), (0.0, 1.0), (0.0, 1.0), 200)
        return Case(f"shallow {kind} seed {seed}, gap {gap / confusion:.0f} x confusion", a, b, branches, 2.0)
    raise AssertionError(f"no shallow pair drawn for seed {seed}")


def random_crossing_case(seed, least_gap=1.0, attempts=60):
    """Two random graph patches about 6 units across that cross at large
    angles, by seed in turn: two height graphs over [-3, 3]² (arcs), a
    height graph and a dome standing through it (a loop), or a height graph
    and a wall x = g(y, z) standing across it. Drawn again
    until every region between branches parts the surfaces by `least_gap`
    or more and no branch crosses at less than about 15 degrees or passes
    a neck narrower than that (so that coarse tolerances keep every
    branch)."""
    rng = random.Random(104729 * seed + 3)
    for _ in range(attempts):
        lo, hi = (-3.0, -3.0), (3.0, 3.0)
        a = graph_patch(rng, waves(rng, rng.uniform(0.5, 1.5)), lo, hi)
        kind = ("graphs", "dome", "wall")[seed % 3]
        if kind == "graphs":
            lift, h = rng.uniform(-0.8, 0.8), waves(rng, rng.uniform(4.0, 8.0), count=2, frequency=(0.3, 0.9))
            b = graph_patch(rng, lambda x, y: h(x, y) + lift, lo, hi)
        elif kind == "dome":
            cx, cy, top, bend = rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(2.5, 4.0), rng.uniform(0.6, 1.2)
            b = graph_patch(rng, lambda x, y: top - bend * ((x - cx) ** 2 + (y - cy) ** 2), lo, hi)
        else:
            x0, lean, w = rng.uniform(-1.5, 1.5), rng.uniform(-0.8, 0.8), waves(rng, rng.uniform(0.5, 4.0))
            b = graph_patch(rng, lambda y, z: x0 + lean * z + w(y, z), (-4.0, -3.0), (4.0, 3.0), axes=(1, 2, 0))
        evaluate = height_gap(a, b)
        n = 120
        g = np.linspace(0.0, 1.0, n + 1)
        f, pts = evaluate(np.column_stack([np.repeat(g, n + 1), np.tile(g, n + 1)]))
        f = f.reshape(n + 1, n + 1)
        label, count = sign_regions(f)
        if count < 2 or min(float(np.max(np.abs(f[label == k]))) for k in range(count)) < least_gap:
            continue
        # Where the gap is small it changes steeply (0.25 per unit of length
        # or more): the branches cross well away from tangency, and no neck
        # (a saddle of the gap near zero) pinches two stretches together.
        xy = pts.reshape(n + 1, n + 1, 3)[..., [0, 1]]
        fu, fv = np.gradient(f, xy[:, 0, 0], xy[0, :, 1])
        band = np.abs(f) < 0.5 * least_gap
        band[:-1, :] |= (f[1:, :] >= 0) != (f[:-1, :] >= 0)
        band[:, :-1] |= (f[:, 1:] >= 0) != (f[:, :-1] >= 0)
        if float(np.min(np.hypot(fu, fv)[band])) < 0.25:
            continue
        branches = contour(evaluate, (0.0, 1.0), (0.0, 1.0), 240)
        if branches and min(br.length for br in branches) >= 0.5:
            return Case(f"crossing {kind} seed {seed}", a, b, branches, 6.0)
    raise AssertionError(f"no crossing pair drawn for seed {seed}")
