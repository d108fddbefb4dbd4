"""An oracle for the numeric module functions, written for the tests and
independent of the kernel: its own NURBS evaluator (the Cox-de Boor basis
functions and derivatives of `de_boor_oracle`), dense sampling of every knot span and
Newton's method from every sample that comes close. It never calls the kernel
and shares none of its seeding.

Curves and surfaces are plain data: degree, poles, weights (or None) and the
flat knot vector; `Curve.from_kernel` reads a tavrilon B-spline into one.
"""
import math

import numpy as np

from de_boor_oracle import flat_knots, span_basis


class Sampled:
    """What the oracle asks of any curve beyond `ders`, `lo`, `hi` and
    `breaks` (the ends of its pieces)."""

    def point(self, u):
        return self.ders(u, 0)[0]

    def samples(self, per_span=48):
        """Parameters sampling every piece evenly, every break included."""
        parts = [np.linspace(a, b, per_span + 1)[:-1] for a, b in zip(self.breaks[:-1], self.breaks[1:])]
        parts.append([self.hi])
        return np.concatenate(parts)

    def size(self):
        pts = self.point(self.samples(8))
        return float(np.max(np.ptp(pts, axis=0)))


class Curve(Sampled):
    """A clamped (open) NURBS curve."""

    period = None

    def __init__(self, degree, poles, knots, weights=None):
        self.p = int(degree)
        self.poles = np.asarray(poles, dtype=float).reshape(-1, 3)
        self.knots = np.asarray(knots, dtype=float)
        self.w = None if weights is None else np.asarray(weights, dtype=float)
        self.lo = self.knots[self.p]
        self.hi = self.knots[len(self.knots) - self.p - 1]
        self.breaks = np.unique(self.knots[self.p:len(self.knots) - self.p])

    @classmethod
    def from_kernel(cls, c):
        poles = [(q.x, q.y, q.z) for q in c.poles()]
        w = c.weights() if c.is_rational() else None
        return cls(c.degree(), poles, flat_knots(c.knots(), c.multiplicities()), w)

    def span_of(self, u):
        n = len(self.poles) - 1
        idx = np.searchsorted(self.knots, u, side="right") - 1
        return np.clip(idx, self.p, n)

    def ders(self, u, n=2, near=None):
        """Points and derivatives up to order n (n <= 2): array (n + 1, len(u), 3).
        With `near`, each parameter is evaluated on the span of its `near`
        value (the side of a break it is approached from)."""
        u = np.atleast_1d(np.asarray(u, dtype=float))
        u = np.clip(u, self.lo, self.hi)
        out = np.zeros((n + 1, len(u), 3))
        spans = self.span_of(u if near is None else np.clip(np.atleast_1d(near), self.lo, self.hi))
        p = self.p
        for s in np.unique(spans):
            sel = spans == s
            b = span_basis(self.knots, p, s, u[sel], n)
            pts = self.poles[s - p:s + 1]
            if self.w is None:
                for k in range(n + 1):
                    out[k, sel] = np.einsum("jm,jc->mc", b[k], pts)
            else:
                w = self.w[s - p:s + 1]
                aw = [np.einsum("jm,jc->mc", b[k], pts * w[:, None]) for k in range(n + 1)]
                ww = [b[k].T @ w for k in range(n + 1)]
                c0 = aw[0] / ww[0][:, None]
                out[0, sel] = c0
                if n >= 1:
                    c1 = (aw[1] - ww[1][:, None] * c0) / ww[0][:, None]
                    out[1, sel] = c1
                if n >= 2:
                    out[2, sel] = (aw[2] - 2 * ww[1][:, None] * c1 - ww[2][:, None] * c0) / ww[0][:, None]
        return out

    def corners(self):
        """Interior breaks where the curve is only C0 (a full-degree knot)."""
        out = []
        for k in self.breaks[1:-1]:
            if np.count_nonzero(self.knots == k) >= self.p:
                out.append(float(k))
        return out

    def clamp(self, u):
        return np.clip(u, self.lo, self.hi)

    def pdiff(self, a, b):
        return a - b


def grouped(flat):
    """Distinct knots and their multiplicities from a flat knot vector."""
    knots, mults = [], []
    for k in flat:
        if knots and k == knots[-1]:
            mults[-1] += 1
        else:
            knots.append(float(k))
            mults.append(1)
    return knots, mults


def _seg_seg(p0, p1, q0, q1):
    """Closest parameters (a, b in [0, 1]) and distances of segment pairs (arrays)."""
    d1 = p1 - p0
    d2 = q1 - q0
    r = p0 - q0
    a = np.einsum("ij,ij->i", d1, d1)
    e = np.einsum("ij,ij->i", d2, d2)
    f = np.einsum("ij,ij->i", d2, r)
    c = np.einsum("ij,ij->i", d1, r)
    b = np.einsum("ij,ij->i", d1, d2)
    den = a * e - b * b
    with np.errstate(divide="ignore", invalid="ignore"):
        s = np.where(den > 1e-300, np.clip((b * f - c * e) / den, 0, 1), 0.0)
        t = np.where(e > 1e-300, (b * s + f) / e, 0.0)
        s = np.where(t < 0, np.where(a > 1e-300, np.clip(-c / a, 0, 1), 0.0), s)
        s = np.where(t > 1, np.where(a > 1e-300, np.clip((b - c) / a, 0, 1), 0.0), s)
        t = np.clip(t, 0, 1)
    gap = p0 + d1 * s[:, None] - (q0 + d2 * t[:, None])
    return s, t, np.sqrt(np.einsum("ij,ij->i", gap, gap))


def _newton_cc(a, b, s, t, iterations=80):
    """Gauss-Newton on a(s) = b(t) from arrays of starts, kept in the domains."""
    for _ in range(iterations):
        da = a.ders(s, 1)
        db = b.ders(t, 1)
        r = da[0] - db[0]
        j1 = da[1]
        j2 = -db[1]
        # Normal equations of the 3 x 2 system.
        g11 = np.einsum("ij,ij->i", j1, j1)
        g12 = np.einsum("ij,ij->i", j1, j2)
        g22 = np.einsum("ij,ij->i", j2, j2)
        h1 = np.einsum("ij,ij->i", j1, r)
        h2 = np.einsum("ij,ij->i", j2, r)
        det = g11 * g22 - g12 * g12
        with np.errstate(divide="ignore", invalid="ignore"):
            ds = np.where(det > 0, (g22 * h1 - g12 * h2) / det, 0.0)
            dt = np.where(det > 0, (g11 * h2 - g12 * h1) / det, 0.0)
        ds = np.nan_to_num(ds)
        dt = np.nan_to_num(dt)
        s = np.clip(s - ds, a.lo, a.hi)
        t = np.clip(t - dt, b.lo, b.hi)
    gap = a.point(s) - b.point(t)
    return s, t, np.sqrt(np.einsum("ij,ij->i", gap, gap))


def _dedupe(rows, keys, scales):
    out = []
    for row in sorted(rows, key=lambda r: r[-1]):
        if not any(all(abs(row[k] - o[k]) <= scales[k] for k in keys) for o in out):
            out.append(row)
    out.sort()
    return out


def curve_crossings(a, b, per_span=48, exact=1e-10):
    """Every point where the curves meet: (s, t, gap, sine) with the gap at most
    `exact` times the size; pairs of polyline segments that come within a few
    chord heights of each other start Newton's method."""
    sa = a.samples(per_span)
    sb = b.samples(per_span)
    pa = a.point(sa)
    pb = b.point(sb)
    size = max(a.size(), b.size(), 1e-300)
    # Chord heights bound the polylines' distance from the curves, roughly.
    step_a = np.max(np.linalg.norm(np.diff(pa, axis=0), axis=1))
    step_b = np.max(np.linalg.norm(np.diff(pb, axis=0), axis=1))
    reach = 0.5 * (step_a + step_b)
    i, j = np.meshgrid(np.arange(len(sa) - 1), np.arange(len(sb) - 1), indexing="ij")
    i = i.ravel()
    j = j.ravel()
    u, v, gap = _seg_seg(pa[i], pa[i + 1], pb[j], pb[j + 1])
    near = gap <= reach
    s0 = sa[i[near]] + u[near] * (sa[i[near] + 1] - sa[i[near]])
    t0 = sb[j[near]] + v[near] * (sb[j[near] + 1] - sb[j[near]])
    s, t, g = _newton_cc(a, b, s0, t0)
    ok = g <= exact * size
    rows = []
    da = a.ders(s[ok], 1)[1]
    db = b.ders(t[ok], 1)[1]
    for k, (si, ti, gi) in enumerate(zip(s[ok], t[ok], g[ok])):
        sine = np.linalg.norm(np.cross(da[k], db[k])) / (np.linalg.norm(da[k]) * np.linalg.norm(db[k]))
        rows.append((float(si), float(ti), float(sine), float(gi)))
    ra = (a.hi - a.lo) * 1e-7
    rb = (b.hi - b.lo) * 1e-7
    return _dedupe(rows, (0, 1), {0: ra, 1: rb})


def _f_grad_hess(a, b, s, t, ns=None, nt=None):
    ns = None if ns is None or np.isnan(ns).any() else ns
    nt = None if nt is None or np.isnan(nt).any() else nt
    da = a.ders(s, 2, ns)
    db = b.ders(t, 2, nt)
    d = da[0] - db[0]
    f = 0.5 * np.einsum("ij,ij->i", d, d)
    gs = np.einsum("ij,ij->i", da[1], d)
    gt = -np.einsum("ij,ij->i", db[1], d)
    hss = np.einsum("ij,ij->i", da[1], da[1]) + np.einsum("ij,ij->i", da[2], d)
    htt = np.einsum("ij,ij->i", db[1], db[1]) - np.einsum("ij,ij->i", db[2], d)
    hst = -np.einsum("ij,ij->i", da[1], db[1])
    return f, gs, gt, hss, hst, htt


def _box_newton(a, b, s, t, slo, shi, tlo, thi, iterations=150, by_box=True):
    """Projected Newton (with a gradient fallback and backtracking) for
    ½|a(s) − b(t)|² inside the boxes, from arrays of starts. Each start
    stops once a step no longer moves it. With `by_box` every box is
    evaluated on the spans of its middle (the side of a break it lies on);
    otherwise each parameter on its own span."""
    s, t = np.array(s, dtype=float), np.array(t, dtype=float)
    ms = 0.5 * (slo + shi) if by_box else np.full(len(s), np.nan)
    mt = 0.5 * (tlo + thi) if by_box else np.full(len(s), np.nan)
    live = np.arange(len(s))
    for _ in range(iterations):
        if len(live) == 0:
            break
        S, T = s[live], t[live]
        lo_s, hi_s, lo_t, hi_t, m_s, m_t = slo[live], shi[live], tlo[live], thi[live], ms[live], mt[live]
        f, gs, gt, hss, hst, htt = _f_grad_hess(a, b, S, T, m_s, m_t)
        # Bounds that hold a variable (at a bound, the slope pushing out).
        act_s = ((S <= lo_s) & (gs > 0)) | ((S >= hi_s) & (gs < 0))
        act_t = ((T <= lo_t) & (gt > 0)) | ((T >= hi_t) & (gt < 0))
        det = hss * htt - hst * hst
        with np.errstate(divide="ignore", invalid="ignore"):
            full_s = -(htt * gs - hst * gt) / det
            full_t = -(hss * gt - hst * gs) / det
            only_s = np.where(hss > 0, -gs / hss, -gs / np.maximum(np.abs(hss) + np.abs(hst), 1e-300))
            only_t = np.where(htt > 0, -gt / htt, -gt / np.maximum(np.abs(htt) + np.abs(hst), 1e-300))
        convex = (det > 0) & (hss > 0)
        grad_s = -gs / np.maximum(np.abs(hss) + np.abs(hst), 1e-300)
        grad_t = -gt / np.maximum(np.abs(htt) + np.abs(hst), 1e-300)
        ns = np.where(act_s, 0.0, np.where(act_t, only_s, np.where(convex, full_s, grad_s)))
        nt = np.where(act_t, 0.0, np.where(act_s, only_t, np.where(convex, full_t, grad_t)))
        ns = np.nan_to_num(ns)
        nt = np.nan_to_num(nt)
        step = np.ones_like(S)
        best_s, best_t = S.copy(), T.copy()
        pend = np.arange(len(S))
        for _k in range(30):
            if len(pend) == 0:
                break
            cs = np.clip(S[pend] + step[pend] * ns[pend], lo_s[pend], hi_s[pend])
            ct = np.clip(T[pend] + step[pend] * nt[pend], lo_t[pend], hi_t[pend])
            fc = _f_grad_hess(a, b, cs, ct, m_s[pend], m_t[pend])[0]
            better = fc <= f[pend]
            best_s[pend[better]] = cs[better]
            best_t[pend[better]] = ct[better]
            step[pend] = np.where(better, 0.0, step[pend] * 0.5)
            pend = pend[~better]
        moved = np.abs(best_s - S) + np.abs(best_t - T)
        s[live], t[live] = best_s, best_t
        live = live[moved > 0]
    return s, t


def grid_minima(pa, pb, rows=256):
    """Cells (i, j) of the grid |pa[i] − pb[j]| that no neighbour of their 3 x 3
    neighbourhood undercuts, computed a block of rows at a time."""
    n, m = len(pa), len(pb)
    out_i, out_j = [], []
    for lo in range(0, n, rows):
        a0, a1 = max(lo - 1, 0), min(lo + rows + 1, n)
        dist = np.linalg.norm(pa[a0:a1, None, :] - pb[None, :, :], axis=2)
        pad = np.pad(dist, 1, constant_values=np.inf)
        if a0 > 0:
            pad[0, :] = np.inf
        k = dist.shape[0]
        is_min = np.ones_like(dist, dtype=bool)
        for di in (-1, 0, 1):
            for dj in (-1, 0, 1):
                if di == 0 and dj == 0:
                    continue
                is_min &= dist <= pad[1 + di:1 + di + k, 1 + dj:1 + dj + m]
        own = slice(lo - a0, lo - a0 + min(rows, n - lo))
        i, j = np.nonzero(is_min[own])
        out_i.append(i + lo)
        out_j.append(j)
    return np.concatenate(out_i), np.concatenate(out_j)


def curve_minima(a, b, per_span=40):
    """Local minima of |a(s) − b(t)|: (s, t, distance, kind), kind "interior"
    or "edge". Grid minima of dense per-span samples (breaks included) are
    refined inside each cell pair next to them, split at the breaks, so that a
    corner or an end stays a candidate; a refinement that stops on the side of
    its box, away from a break, is not a minimum there. `per_span` is one
    count for both curves or a pair."""
    na, nb = per_span if isinstance(per_span, tuple) else (per_span, per_span)
    sa = a.samples(na)
    sb = b.samples(nb)
    ii, jj = grid_minima(a.point(sa), b.point(sb))
    n, m = len(sa), len(sb)
    breaks_a = set(a.breaks.tolist())
    breaks_b = set(b.breaks.tolist())
    rows = []
    if len(ii) == 0:
        return rows
    # Four cell pairs around each grid minimum, all refined at once.
    boxes = []
    for i, j in zip(ii, jj):
        for s_lo, s_hi in ((max(i - 1, 0), i), (i, min(i + 1, n - 1))):
            for t_lo, t_hi in ((max(j - 1, 0), j), (j, min(j + 1, m - 1))):
                boxes.append((sa[s_lo], sa[s_hi], sb[t_lo], sb[t_hi], sa[i], sb[j]))
    box = np.array(boxes)
    s, t = _box_newton(a, b, box[:, 4].copy(), box[:, 5].copy(), box[:, 0], box[:, 1], box[:, 2], box[:, 3])
    f = _f_grad_hess(a, b, s, t, 0.5 * (box[:, 0] + box[:, 1]), 0.5 * (box[:, 2] + box[:, 3]))[0]

    def inner(x, lo, hi, breaks):
        return (lo < x < hi) or (x == lo and lo in breaks) or (x == hi and hi in breaks)

    stopped = []
    for q, (i, j) in enumerate(zip(ii, jj)):
        k = 4 * q + int(np.argmin(f[4 * q:4 * q + 4]))
        sk, tk = float(s[k]), float(t[k])
        # Stopped on a side of the neighbourhood that is not a break: not a
        # minimum here, but one may lie further along a narrow valley.
        lo_s, hi_s = sa[max(i - 1, 0)], sa[min(i + 1, n - 1)]
        lo_t, hi_t = sb[max(j - 1, 0)], sb[min(j + 1, m - 1)]
        if not (inner(sk, lo_s, hi_s, breaks_a) and inner(tk, lo_t, hi_t, breaks_b)):
            stopped.append((sk, tk))
            continue
        kind = "edge" if (sk in breaks_a or tk in breaks_b) else "interior"
        rows.append((sk, tk, math.sqrt(2 * max(float(f[k]), 0.0)), kind))
    # Those follow the valley over the whole domains; the callers confirm
    # each result with a ring around it.
    if stopped:
        st = np.array(stopped)
        k = len(st)
        s, t = _box_newton(a, b, st[:, 0], st[:, 1], np.full(k, a.lo), np.full(k, a.hi), np.full(k, b.lo),
                           np.full(k, b.hi), iterations=300, by_box=False)
        f = _f_grad_hess(a, b, s, t)[0]
        for sk, tk, fk in zip(s, t, f):
            rows.append((float(sk), float(tk), math.sqrt(2 * max(float(fk), 0.0)), "valley"))
    ra = (a.hi - a.lo) * 1e-6
    rb = (b.hi - b.lo) * 1e-6
    out = []
    for r in sorted(rows, key=lambda r: r[2]):
        if not any(abs(r[0] - o[0]) <= ra and abs(r[1] - o[1]) <= rb for o in out):
            out.append(r)
    return out


def ring_radius(x, curve, h, breaks=None):
    """h of the curve's range, shrunk to half the way to the nearest of
    `breaks` (all the curve's breaks by default) unless x lies on one (within
    1e-12 of the range): a ring across a kink can find lower points beyond it
    although x is a minimum."""
    span = curve.hi - curve.lo
    r = h * span
    breaks = curve.breaks if breaks is None else np.asarray(breaks, dtype=float)
    if len(breaks) == 0:
        return r
    gap = float(np.min(np.abs(breaks - x)))
    return r if gap <= 1e-12 * span else min(r, gap / 2)


def kinks(curve):
    """Where a curve may turn and change speed at once: a B-spline's C0
    corners (across its other breaks the distance stays smooth, and a ring
    shrunk there would miss the slope of a shallow valley)."""
    return curve.corners() if isinstance(curve, Curve) else []


def is_local_minimum(a, b, s, t, h, slack, angles=24):
    """Whether no point of a small ring around (s, t) inside the domains is
    nearer than the distance at (s, t) minus `slack`. The ring is kept in each
    curve's true domain (`clamp`), not in its sampling window, and clear of
    the corners beside the point (`kinks`): next to a narrow span the curve
    can turn within a fraction of the ring."""
    d0 = float(np.linalg.norm(a.point([s])[0] - b.point([t])[0]))
    ang = np.linspace(0, 2 * math.pi, angles, endpoint=False)
    rs, rt = ring_radius(s, a, h, kinks(a)), ring_radius(t, b, h, kinks(b))
    for f in (1, 1 / 8):
        ss = a.clamp(s + f * rs * np.cos(ang))
        tt = b.clamp(t + f * rt * np.sin(ang))
        d = np.linalg.norm(a.point(ss) - b.point(tt), axis=1)
        if np.min(d) < d0 - slack:
            return False
    return True


def _foot(c, p, u, iterations=40):
    """The foot on c of the point p by Newton's method from the parameter u,
    kept in the domain; u where the distance is not convex there."""
    u = np.array([float(u)])
    for _ in range(iterations):
        d = c.ders(c.clamp(u), 2)
        r = d[0][0] - p
        h = d[1][0] @ d[1][0] + d[2][0] @ r
        if not h > 0:
            break
        u = c.clamp(u - (d[1][0] @ r) / h)
    return float(u[0])


def falls_along_valley(a, b, s, t, h, slack):
    """Whether the distance falls below its value at (s, t) minus `slack`
    along the valley of nearest points through it: one parameter moved by h
    and h / 8 of its range either way, the other at its foot from there, both
    within that square. Nearly parallel curves make a valley far narrower than
    a ring of `is_local_minimum` samples, which can pass it by."""
    d0 = float(np.linalg.norm(a.point([s])[0] - b.point([t])[0]))
    wa, wb = a.hi - a.lo, b.hi - b.lo
    for r in (h, h / 8):
        for sign in (-1.0, 1.0):
            s1 = float(a.clamp(s + sign * r * wa))
            t1 = _foot(b, a.point([s1])[0], t)
            t2 = float(b.clamp(t + sign * r * wb))
            s2 = _foot(a, b.point([t2])[0], s)
            # The moved parameter is within reach by construction; the foot
            # must be too.
            for x, y, inside in ((s1, t1, abs(b.pdiff(t1, t)) <= r * wb), (s2, t2, abs(a.pdiff(s2, s)) <= r * wa)):
                if inside and np.linalg.norm(a.point([x])[0] - b.point([y])[0]) < d0 - slack:
                    return True
    return False


class Surface:
    """A clamped NURBS surface: poles[i][j], i along u."""

    def __init__(self, du, dv, poles, ku, kv, weights=None):
        self.u = Curve(du, np.zeros((len(poles), 3)), ku)
        self.v = Curve(dv, np.zeros((len(poles[0]), 3)), kv)
        self.poles = np.asarray(poles, dtype=float)
        self.w = None if weights is None else np.asarray(weights, dtype=float)

    @classmethod
    def from_kernel(cls, s):
        poles = [[(q.x, q.y, q.z) for q in row] for row in s.poles()]
        w = s.weights() if s.is_rational() else None
        return cls(s.u_degree(), s.v_degree(), poles, flat_knots(s.u_knots(), s.u_multiplicities()),
                   flat_knots(s.v_knots(), s.v_multiplicities()), w)

    def _basis(self, c, x):
        """Per parameter: the first supporting pole and the basis values and
        first derivatives, (len, p + 1) each."""
        spans = c.span_of(x)
        vals = np.zeros((len(x), c.p + 1))
        ders = np.zeros((len(x), c.p + 1))
        for s in np.unique(spans):
            sel = spans == s
            b = span_basis(c.knots, c.p, s, x[sel], 1)
            vals[sel] = b[0].T
            ders[sel] = b[1].T
        return spans - c.p, vals, ders

    def ders(self, u, v):
        """Point and first partials at arrays u, v: (S, Su, Sv)."""
        u = np.clip(np.atleast_1d(np.asarray(u, float)), self.u.lo, self.u.hi)
        v = np.clip(np.atleast_1d(np.asarray(v, float)), self.v.lo, self.v.hi)
        fu, bu, du = self._basis(self.u, u)
        fv, bv, dv = self._basis(self.v, v)
        P = self.poles
        W = np.ones(P.shape[:2]) if self.w is None else self.w
        Pw = np.concatenate([P * W[..., None], W[..., None]], axis=2)
        iu = fu[:, None] + np.arange(self.u.p + 1)[None, :]
        iv = fv[:, None] + np.arange(self.v.p + 1)[None, :]
        net = Pw[iu[:, :, None], iv[:, None, :]]
        a0 = np.einsum("ki,kj,kijc->kc", bu, bv, net)
        au = np.einsum("ki,kj,kijc->kc", du, bv, net)
        av = np.einsum("ki,kj,kijc->kc", bu, dv, net)
        c = a0[:, :3] / a0[:, 3:]
        return c, (au[:, :3] - au[:, 3:] * c) / a0[:, 3:], (av[:, :3] - av[:, 3:] * c) / a0[:, 3:]

    def grid(self, per_span=16):
        us = self.u.samples(per_span)
        vs = self.v.samples(per_span)
        U, V = np.meshgrid(us, vs, indexing="ij")
        return U.ravel(), V.ravel()


def curve_surface_crossings(c, surf, per_span=48, surf_per_span=16, exact=1e-10):
    """Every point where the curve meets the surface: (t, u, v, sine of the
    angle between the tangent and the tangent plane). Newton on C(t) = S(u, v)
    from each curve sample paired with the nearest surface sample, where the
    two come within a few sample steps."""
    ts = c.samples(per_span)
    pc = c.point(ts)
    U, V = surf.grid(surf_per_span)
    ps = surf.ders(U, V)[0]
    d = np.linalg.norm(pc[:, None, :] - ps[None, :, :], axis=2)
    nearest = np.argmin(d, axis=1)
    near_d = d[np.arange(len(ts)), nearest]
    # Sample spacing on the surface grid: the largest gap to a grid neighbour.
    step_s = np.max(np.linalg.norm(np.diff(ps.reshape(len(surf.u.samples(surf_per_span)), -1, 3), axis=0), axis=2))
    step_s = max(step_s, np.max(np.linalg.norm(
        np.diff(ps.reshape(len(surf.u.samples(surf_per_span)), -1, 3), axis=1), axis=2)))
    step_c = np.max(np.linalg.norm(np.diff(pc, axis=0), axis=1))
    starts = np.nonzero(near_d <= 2.0 * (step_s + step_c))[0]
    size = max(c.size(), float(np.max(np.ptp(ps, axis=0))), 1e-300)
    t = ts[starts].astype(float)
    u = U[nearest[starts]].astype(float)
    v = V[nearest[starts]].astype(float)
    for _ in range(60):
        cd = c.ders(t, 1)
        S, Su, Sv = surf.ders(u, v)
        r = cd[0] - S
        J = np.stack([cd[1], -Su, -Sv], axis=2)
        JtJ = np.einsum("kci,kcj->kij", J, J) + 1e-300 * np.eye(3)
        Jtr = np.einsum("kci,kc->ki", J, r)
        try:
            step = np.linalg.solve(JtJ, Jtr[..., None])[..., 0]
        except np.linalg.LinAlgError:
            step = np.zeros_like(Jtr)
        step = np.nan_to_num(step)
        t = np.clip(t - step[:, 0], c.lo, c.hi)
        u = np.clip(u - step[:, 1], surf.u.lo, surf.u.hi)
        v = np.clip(v - step[:, 2], surf.v.lo, surf.v.hi)
    cd = c.ders(t, 1)
    S, Su, Sv = surf.ders(u, v)
    gap = np.linalg.norm(cd[0] - S, axis=1)
    n = np.cross(Su, Sv)
    with np.errstate(divide="ignore", invalid="ignore"):
        sine = np.abs(np.einsum("kc,kc->k", n, cd[1])) / (np.linalg.norm(n, axis=1) * np.linalg.norm(cd[1], axis=1))
    rows = [(float(t[k]), float(u[k]), float(v[k]), float(sine[k]), float(gap[k]))
            for k in range(len(t)) if gap[k] <= exact * size]
    out = []
    rt = (c.hi - c.lo) * 1e-7
    for r in sorted(rows, key=lambda r: r[-1]):
        if not any(abs(r[0] - o[0]) <= rt for o in out):
            out.append(r)
    out.sort()
    return [r[:4] for r in out]


def sign_change_roots(c, f, per_span=48):
    """Parameters of the curve c where f(C(t)) changes sign, each refined by
    bisection to rounding (f maps an array of points to values). Two roots
    closer than a sample step, and roots of even order, show no sign change."""
    ts = c.samples(per_span)
    vals = f(c.point(ts))
    k = np.nonzero(np.sign(vals[:-1]) * np.sign(vals[1:]) < 0)[0]
    lo, hi = ts[k].copy(), ts[k + 1].copy()
    lo_sign = np.sign(vals[k])
    for _ in range(80):
        mid = 0.5 * (lo + hi)
        same = np.sign(f(c.point(mid))) == lo_sign
        lo = np.where(same, mid, lo)
        hi = np.where(same, hi, mid)
    exact = [float(t) for t in ts[vals == 0.0]]
    return sorted([float(x) for x in 0.5 * (lo + hi)] + exact)


def planar_crossings(curve, partner, per_span=48):
    """Crossings of a curve lying in the plane of an analytic partner (an
    `analytic_oracle.Conic`): sign changes of the partner's implicit function
    along the curve, inverted to the partner's parameter and kept inside its
    range, where the curve meets it. Rows (partner parameter, curve parameter,
    sine of the angle between the tangents, gap)."""
    rows = []
    size = max(curve.size(), partner.size())
    for t in sign_change_roots(curve, partner.implicit, per_span):
        x = curve.point([t])
        s = float(partner.param_of(x)[0])
        if not partner.contains_param(s):
            continue
        da = partner.ders([s], 1)
        db = curve.ders([t], 1)
        sine = np.linalg.norm(np.cross(da[1][0], db[1][0])) / (np.linalg.norm(da[1][0]) * np.linalg.norm(db[1][0]))
        gap = float(np.linalg.norm(da[0][0] - db[0][0]))
        # A curve off the plane changes sides without meeting the partner.
        if gap <= 1e-9 * size:
            rows.append((s, t, float(sine), gap))
    return rows


def golden_section(f, a, b, iterations=120):
    """The least of f at the midpoint of [a, b] narrowed by golden-section
    steps (f unimodal there)."""
    g = (math.sqrt(5.0) - 1.0) / 2.0
    for _ in range(iterations):
        x1, x2 = b - g * (b - a), a + g * (b - a)
        if f(x1) <= f(x2):
            b = x2
        else:
            a = x1
    return f(0.5 * (a + b))
