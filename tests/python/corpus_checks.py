"""Checks of the numeric module functions' results against the oracle's truth.

Curves are oracle curves (`numeric_oracle.Curve` or `analytic_oracle.Conic`);
results are given in the curves' own parameters, already mapped back from any
scaling or swapping. `conf` is the confusion distance in the oracle's units
and `slack` the extra distance that rounding of moved coordinates may add.
"""
import math

import numpy as np

import numeric_oracle as O

# A crossing counts as transversal above this sine of the angle between the
# tangents; below it the oracle's sign changes and Newton runs are unreliable.
TRANSVERSAL = 1e-3


def gap(a, b, s, t):
    return float(np.linalg.norm(a.point([s])[0] - b.point([t])[0]))


def size_of(*curves):
    return max(c.size() for c in curves)


def check_in_range(curve, params, where):
    """Every reported parameter lies in the curve's domain: a B-spline's or a
    trimmed curve's range, one period of a whole closed curve."""
    for x in params:
        assert math.isfinite(x), (where, "parameter not finite", x)
        if curve.period is not None:
            assert 0.0 <= x <= curve.period, (where, "parameter outside the period", x)
        else:
            lo, hi = float(curve.clamp(-np.inf)), float(curve.clamp(np.inf))
            pad = 1e-12 * (abs(lo) + abs(hi) + 1.0) if math.isfinite(lo) and math.isfinite(hi) else 0.0
            assert lo - pad <= x <= hi + pad, (where, "parameter outside the range", x, lo, hi)


def valley_gaps(a, b, x, y, fractions):
    """The distance from each point of a at the given fractions of the way
    from the pair x to the pair y to b, projected by Newton from the straight
    parameter path and kept between the two parameters of b (where the
    curves run at different parameter speeds, that path strays from their
    valley)."""
    f = np.asarray(fractions, dtype=float)
    ds, dt = a.pdiff(y[0], x[0]), b.pdiff(y[1], x[1])
    pa = a.point(x[0] + f * ds)
    t = x[1] + f * dt
    lo, hi = min(x[1], x[1] + dt), max(x[1], x[1] + dt)
    gaps = np.linalg.norm(pa - b.point(t), axis=1)
    for _ in range(8):
        d = b.ders(t, 2)
        r = d[0] - pa
        g = np.einsum("ij,ij->i", r, d[1])
        h = np.einsum("ij,ij->i", d[1], d[1]) + np.einsum("ij,ij->i", r, d[2])
        step = np.where(h > 0, -g / np.where(h > 0, h, 1.0), 0.0)
        t = np.clip(t + step, lo, hi)
        gaps = np.minimum(gaps, np.linalg.norm(pa - b.point(t), axis=1))
    return gaps


def one_contact(a, b, x, y, conf):
    """Whether the curves stay within `conf` of each other from the pair x to
    the pair y (along their valley, valley_gaps)."""
    # Irregular fractions, so that a periodic curve cannot hide between them.
    f = np.concatenate([[0.0, 1.0], np.mod(np.arange(1, 65) * 0.6180339887498949, 1.0)])
    return float(np.max(valley_gaps(a, b, x, y, f))) <= conf


def check_crossings(a, b, hits, truth, conf, where, slack=0.0):
    """hits: (s, t) pairs. truth: rows (s, t, sine, gap) of every crossing.
    No hit is off either curve; each transversal crossing has exactly one hit
    (the hits nearest to it within its contact region), except that a
    crossing may share the hit of a point the curves stay within `conf` of
    all the way to it. A row whose own gap exceeds `conf` is no crossing at
    that confusion (the oracle accepts gaps up to a fraction of the pair's
    size, which a long partner can raise above it)."""
    size = size_of(a, b)
    check_in_range(a, [h[0] for h in hits], (where, "first"))
    check_in_range(b, [h[1] for h in hits], (where, "second"))
    for s, t in hits:
        g = gap(a, b, s, t)
        assert g <= conf * (1 + 1e-6) + slack + 1e-15 * size, (where, "spurious", s, t, g)
    ra, rb = (a.hi - a.lo) * 1e-6, (b.hi - b.lo) * 1e-6
    crossings = [r for r in truth if r[2] >= TRANSVERSAL and r[3] <= conf + slack]
    points = [a.point([r[0]])[0] for r in crossings]
    owner = {}
    for k, (s, t) in enumerate(hits):
        p = a.point([s])[0]
        best, best_d = None, math.inf
        for i, r in enumerate(crossings):
            same = abs(a.pdiff(s, r[0])) <= ra + 1e-9 and abs(b.pdiff(t, r[1])) <= rb + 1e-9
            d = float(np.linalg.norm(p - points[i]))
            if (same or d <= 4.0 * (conf + slack) / r[2]) and d < best_d:
                best, best_d = i, d
        if best is not None:
            owner.setdefault(best, []).append(k)
    for i, r in enumerate(crossings):
        mine = owner.get(i, [])
        if not mine and any(one_contact(a, b, r[:2], h, conf + slack) for h in hits):
            continue
        assert len(mine) == 1, (where, "missed" if not mine else "repeated", r[:3],
                                [hits[k] for k in mine] if mine else hits)


def truth_minima(a, b, per_span=40):
    """The oracle's local minima that a small ring around them confirms (its
    refinement can stop short in a long shallow valley; the ring is sampled
    every degree, so that a straight valley sloping gently through a point
    cannot pass between its samples), one per pair of parameters, periods
    taken into account."""
    size = size_of(a, b)
    rows = [r for r in O.curve_minima(a, b, per_span)
            if O.is_local_minimum(a, b, r[0], r[1], 1e-5, 1e-12 * size, angles=360)
            and not O.falls_along_valley(a, b, r[0], r[1], 1e-5, 1e-12 * size)]
    ra, rb = (a.hi - a.lo) * 1e-6, (b.hi - b.lo) * 1e-6
    out = []
    for r in sorted(rows, key=lambda r: r[2]):
        if not any(abs(a.pdiff(r[0], o[0])) <= ra and abs(b.pdiff(r[1], o[1])) <= rb for o in out):
            out.append(r)
    return out


def check_minima(a, b, minima, truth, where, slack=0.0, conf=None):
    """minima: (s, t, distance). Every reported minimum is a local minimum
    with its distance, none is reported twice, and every true minimum is
    reported (or a reported one lies in the same flat valley; with `conf`,
    a true minimum within conf may also share the contact of a reported one
    within conf that the curves stay within conf of all the way to it)."""
    size = size_of(a, b)
    check_in_range(a, [m[0] for m in minima], (where, "first"))
    check_in_range(b, [m[1] for m in minima], (where, "second"))
    ra, rb = (a.hi - a.lo) * 1e-5, (b.hi - b.lo) * 1e-5
    for s, t, d in minima:
        assert abs(gap(a, b, s, t) - d) <= 1e-9 * size + slack, (where, "wrong distance", s, t, d, gap(a, b, s, t))
        assert O.is_local_minimum(a, b, s, t, 1e-5, 1e-9 * size + slack), (where, "not a minimum", s, t, d)
    for i, (s, t, d) in enumerate(minima):
        for s2, t2, d2 in minima[:i]:
            assert not (abs(a.pdiff(s, s2)) <= ra and abs(b.pdiff(t, t2)) <= rb), \
                (where, "reported twice", (s2, t2, d2), (s, t, d))
    for s, t, d, _ in truth:
        near = [m for m in minima if abs(m[2] - d) <= 1e-9 * size + slack + 1e-12 and
                abs(a.pdiff(m[0], s)) <= ra + 1e-8 and abs(b.pdiff(m[1], t)) <= rb + 1e-8]
        if near:
            continue
        valley = [m for m in minima if abs(m[2] - d) <= 1e-9 * size + slack + 1e-12 and
                  one_contact(a, b, (m[0], m[1]), (s, t), d + 1e-9 * size + slack)]
        if conf is not None and d <= conf:
            valley += [m for m in minima if m[2] <= conf and one_contact(a, b, (m[0], m[1]), (s, t), conf)]
        assert valley, (where, "missed", s, t, d, minima)


def check_surface_hits(c, surface_point, hits, truth, conf, where, slack=0.0, required=None):
    """hits: (t, u, v). surface_point(u, v) -> the surface point (array).
    truth: rows (t, sine) of every crossing. No hit is off the curve or the
    surface; every transversal crossing (that `required` accepts) has exactly
    one hit: the hits nearest to it within its contact region."""
    size = c.size()
    check_in_range(c, [h[0] for h in hits], where)
    for t, u, v in hits:
        g = float(np.linalg.norm(c.point([t])[0] - surface_point(u, v)))
        assert g <= conf * (1 + 1e-6) + slack + 1e-15 * size, (where, "spurious", t, u, v, g)
    rt = (c.hi - c.lo) * 1e-6
    crossings = [r for r in truth if r[1] >= TRANSVERSAL]
    points = [c.point([r[0]])[0] for r in crossings]
    owner = {}
    for k, (t, u, v) in enumerate(hits):
        p = c.point([t])[0]
        best, best_d = None, math.inf
        for i, r in enumerate(crossings):
            d = float(np.linalg.norm(p - points[i]))
            if (abs(c.pdiff(t, r[0])) <= rt + 1e-9 or d <= 4.0 * (conf + slack) / r[1]) and d < best_d:
                best, best_d = i, d
        if best is not None:
            owner.setdefault(best, []).append(k)
    for i, r in enumerate(crossings):
        if required is not None and not required(r[0]):
            continue
        mine = owner.get(i, [])
        assert len(mine) == 1, (where, "missed" if not mine else "repeated", r,
                                [hits[k] for k in mine] if mine else hits)


def implicit_crossings(c, f, per_span=48):
    """Crossings of the curve c with the zero set of f: rows (t, sine), the
    sine taken between the tangent and the level set (a numeric gradient)."""
    rows = []
    h = 1e-6 * c.size()
    for t in O.sign_change_roots(c, f, per_span):
        d = c.ders([t], 1)
        x, tangent = d[0][0], d[1][0]
        grad = np.array([(f((x + h * e)[None, :])[0] - f((x - h * e)[None, :])[0]) / (2 * h) for e in np.eye(3)])
        sine = abs(grad @ tangent) / (np.linalg.norm(grad) * np.linalg.norm(tangent))
        rows.append((t, float(sine)))
    return rows
