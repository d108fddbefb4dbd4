"""Fits that were sound before the least-squares solve gained its fallback
keep every bit: a seeded corpus of curve and surface fits, hashed family by
family. Each case of the corpus succeeds; a change of any knot, pole or of
the pole count shows up as a changed digest."""
import hashlib
import math
import random

import pytest

from tavrilon import Point3D
from tavrilon.curves import BSplineCurve3D
from tavrilon.surfaces import BSplineSurface


def exact(values):
    return ",".join(float(v).hex() for v in values)


def curve_text(c):
    return "|".join([str(c.degree()), exact(c.knots()), str(c.multiplicities()),
                     ";".join(exact((q.x, q.y, q.z)) for q in c.poles())])


def surface_text(s):
    return "|".join([str(s.u_degree()), str(s.v_degree()), exact(s.u_knots()), str(s.u_multiplicities()),
                     exact(s.v_knots()), str(s.v_multiplicities()),
                     ";".join(exact((q.x, q.y, q.z)) for row in s.poles() for q in row)])


def point_runs(rng):
    """Point lists of every shape the corpus draws from."""
    m = rng.choice([2, 3, 5, 8, 13, 30, 60, 100])
    kind = rng.randrange(5)
    if kind == 0:
        return [Point3D(rng.uniform(-10, 10), rng.uniform(-10, 10), rng.uniform(-10, 10)) for _ in range(m)]
    if kind == 1:
        return [Point3D(math.cos(0.1 * i), math.sin(0.1 * i), 0.05 * i) for i in range(m)]
    if kind == 2:
        s = 10 ** rng.uniform(-3, 3)
        return [Point3D(s * i + rng.gauss(0, 0.01 * s), s * math.sin(i * 0.3), 0.0) for i in range(m)]
    if kind == 3:
        x, out = 0.0, []
        for i in range(m):
            x += rng.choice([0.001, 1.0, 5.0])
            out.append(Point3D(x, math.sin(x), math.cos(2 * x)))
        return out
    return [Point3D(i, (i * 7) % 5, (i * 3) % 4) for i in range(m)]


def curve_cases(seed):
    """(family, call) for fits that succeed with the solve as it was."""
    rng = random.Random(seed)
    pts = point_runs(rng)
    m = len(pts)
    mode = rng.choice(["chordal", "centripetal"])
    for p in (1, 2, 3, 5):
        if p > m - 1:
            continue
        yield "interpolate", lambda p=p: BSplineCurve3D.interpolate(pts, p, mode)
        for n in sorted({p + 1, max(p + 1, m // 4), max(p + 1, m // 3)}):
            yield "approximate", lambda p=p, n=n: BSplineCurve3D.approximate(pts, p, n, mode)
        for bound in (0.0, 1e-3, 0.1, 10.0):
            yield "approximate_within", lambda p=p, b=bound: BSplineCurve3D.approximate_within(pts, p, b, mode)


def surface_cases(seed):
    rng = random.Random(1000 + seed)
    rows, cols = rng.choice([2, 3, 5, 8, 20]), rng.choice([2, 3, 5, 8, 20])
    scale = 10 ** rng.uniform(-2, 2)
    grid = [[Point3D(scale * (i + rng.uniform(-0.2, 0.2)), scale * (j + rng.uniform(-0.2, 0.2)),
                     scale * math.sin(i * 0.7 + j * 0.4)) for j in range(cols)] for i in range(rows)]
    mode = rng.choice(["chordal", "centripetal"])
    for pu, pv in ((1, 1), (2, 3), (3, 3)):
        if pu > rows - 1 or pv > cols - 1:
            continue
        nu, nv = max(pu + 1, rows // 2), max(pv + 1, cols // 2)
        yield "surface_approximate", lambda pu=pu, pv=pv: BSplineSurface.approximate(grid, pu, pv, nu, nv, mode)
        for bound in (0.0, 1e-3 * scale, 0.1 * scale):
            yield ("surface_approximate_within",
                   lambda pu=pu, pv=pv, b=bound: BSplineSurface.approximate_within(grid, pu, pv, b, mode))


def digests():
    hashes = {}
    for seed in range(150):
        for family, call in list(curve_cases(seed)) + list(surface_cases(seed)):
            result = call()
            text = curve_text(result) if family in ("interpolate", "approximate", "approximate_within") \
                else surface_text(result)
            hashes.setdefault(family, hashlib.sha256()).update(text.encode())
    return {family: h.hexdigest()[:32] for family, h in hashes.items()}


PINNED = {
    "approximate": "6659748e91bb658c33af25d1d1068dee",
    "approximate_within": "b461c39d1e953d5d6d15f793a83afbd4",
    "interpolate": "480bfb0686455b703873913f6682725d",
    "surface_approximate": "86b1ead806b103d4fd0ee3a1ff7c1215",
    "surface_approximate_within": "975eb1a888e518b0bdf44d08bf299fa9",
}


def test_fits_keep_their_bits():
    assert digests() == PINNED
