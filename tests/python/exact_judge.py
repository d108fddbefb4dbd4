"""Running the exact-input corpus and judging its answers.

`run(case, job)` calls the kernel on a case at one placement, confusion and
argument order and returns the answer as plain data; `answers(case, jobs)`
does so in a child process under a time and memory limit (a call that never
ends or exhausts memory is an answer too). `judge(case, job, answer)` returns
the faults of an answer, each "kind: detail" (empty when it is right), from
the case's closed-form expectation and the tests' own oracle, never from
the kernel's search code.

Rules of the judge, every length in unit lengths of the case:
- Every parameter lies in its curve's or surface's domain and none is
  subnormal. One marked exact (a seam, an apex or vertex, a knot, an end)
  is exactly its value at the fine confusion (1e-7 of the size) when
  nothing is moved off the origin, at any scale (a seam of a whole period
  may come out as either end of it); at a coarse confusion a refinement may
  stop anywhere within it.
- Expected answers whose distance is within the confusion form contacts:
  two are one contact when the curves (or the curve and the surface) stay
  within the confusion between them. Each contact, each minimum farther than
  the confusion and each family is matched by exactly one result; any other
  result is a fault (an extra or a repeated one).
- A minimum reported by `curve_curve_extrema` has the distance of its pair
  and is a local minimum under a small ring of the oracle (a saddle or a
  maximum is not); a hit of the intersections lies within the confusion of
  both inputs.
- A confusion within 0.1% of a distance that decides a case (a gap equal to
  the confusion) may be read either way.
"""
import math
import multiprocessing
import os
import resource

import numpy as np

import corpus_checks as CC
import numeric_oracle as O
import tavrilon
from exact_cases import Family, Hit, Lying, Min
from exact_shapes import Analytic, moved
from tavrilon import Tolerance

FAR = (5e5, 5e6, 100.0)
PLACEMENTS = [(1.0, False), (1e-6, False), (1e-3, False), (1e3, False), (1e8, False), (1.0, True), (1e3, True)]
CONFUSIONS = [1e-7, 1e-5, 1e-3, 1e-2]
# Every (scale, moved far, confusion over the size); the first is the plain one.
VARIANTS = [(k, far, rel) for rel in CONFUSIONS for k, far in PLACEMENTS]
SUBNORMAL = 2.2250738585072014e-308
FUNCTIONS = {"curves": ("extrema", "intersect"), "surface": ("intersect",), "parametrize": ("parametrize",),
             "point": ("extrema",), "odd": ("intersect",)}


def sweep_size():
    """How many variants each case runs: TAVRILON_EXACT_SWEEP (a count, or
    'all'); 2 by default, the plain one and one more that changes from case
    to case."""
    value = os.environ.get("TAVRILON_EXACT_SWEEP", "2")
    return len(VARIANTS) if value == "all" else max(1, min(int(value), len(VARIANTS)))


def variants_of(index, count=None):
    """The plain variant and count − 1 others, spread over the grid and
    rotated by the case's index so that CI's few cover the grid."""
    count = sweep_size() if count is None else count
    rest = VARIANTS[1:]
    if count >= len(VARIANTS):
        return list(VARIANTS)
    step = len(rest) / max(count - 1, 1)
    picks = {(index * 5 + int(j * step)) % len(rest) for j in range(count - 1)}
    return [VARIANTS[0]] + [rest[i] for i in sorted(picks)]


def jobs_of(case, index, count=None):
    """(function, swapped, variant) of every call the case makes."""
    orders = (False, True) if case.kind == "curves" else (False,)
    variants = variants_of(index, count) if case.kind in ("curves", "surface", "point") else [VARIANTS[0]]
    return [(fn, swap, v) for fn in FUNCTIONS[case.kind] for swap in orders for v in variants]


def shift_of(k, far):
    return tuple(k * c for c in FAR) if far else (0.0, 0.0, 0.0)


def _xyz(p):
    return (p.x, p.y, p.z)


# ---------------------------------------------------------------------------
# Running


def run(case, job):
    """The kernel's answer to one job, as plain data: rows of raw numbers in
    the case's own order (the first curve's parameter first)."""
    fn, swap, (k, far, rel) = job
    d = shift_of(k, far)
    if case.kind == "odd":
        got = tavrilon.intersect_curve_surface(case.curve.kernel(), case.surf.kernel(), Tolerance(case.confusion))
        return [(t, u, v) for t, (u, v), _ in got]
    tol = Tolerance(confusion=rel * case.size * k)
    if case.kind == "parametrize":
        return [tuple(uv) for uv in tavrilon.parametrize_numeric(case.curve.kernel(k, d), case.surf.kernel(k, d),
                                                                 case.n, tol)]
    if case.kind == "point":
        return [tuple(r) for r in case.curve.kernel(k, d).extrema(moved(case.point, k, d), tol)]
    if case.kind == "surface":
        got = tavrilon.intersect_curve_surface(case.curve.kernel(k, d), case.surf.kernel(k, d), tol)
        return [(t, u, v) for t, (u, v), _ in got]
    a, b = case.a.kernel(k, d), case.b.kernel(k, d)
    if swap:
        a, b = b, a
    if fn == "extrema":
        rows = [(s, t, dist) for s, t, dist in tavrilon.curve_curve_extrema(a, b, tol)]
    else:
        rows = [(s, t, None) for s, _, t in tavrilon.intersect_curve_curve(a, b, tol)]
    return [(t, s, x) if swap else (s, t, x) for s, t, x in rows]


# A call of the corpus needs little memory: a child may add this much to
# what it inherits before it counts as running out.
CHILD_MEMORY = 1 << 29


def answers(case, jobs, timeout=20.0):
    """Each job's answer: ("ok", rows), ("raised", text) or ("hung", None).
    The jobs run in turn in a child process that sends each answer as it
    has it; a job that kills the child or takes longer than `timeout`
    seconds gets its failure as answer and the rest go on in a new child."""
    out = []
    while len(out) < len(jobs):
        out += _in_child(case, jobs[len(out):], timeout)
    return out


def _in_child(case, jobs, timeout):
    """The answers the child gave before it ended, the last one its failure
    when it did not finish."""
    ctx = multiprocessing.get_context("fork")
    recv, send = ctx.Pipe(duplex=False)
    proc = ctx.Process(target=_child, args=(case, jobs, send))
    proc.start()
    send.close()
    got = []
    try:
        while len(got) < len(jobs):
            if not recv.poll(timeout):
                got.append(("hung", f"no answer in {timeout:g} s"))
                break
            try:
                got.append(recv.recv())
            except EOFError:
                proc.join()
                got.append(("raised", f"the call ended its process (exit code {proc.exitcode})"))
                break
    finally:
        if proc.is_alive():
            proc.kill()
        proc.join()
        recv.close()
    return got


def _child(case, jobs, conn):
    try:
        with open("/proc/self/status") as f:
            vm = next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmSize:"))
        limit = vm + CHILD_MEMORY
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        for job in jobs:
            try:
                conn.send(("ok", run(case, job)))
            except (ValueError, MemoryError) as e:
                conn.send(("raised", f"{type(e).__name__}: {e}"))
    except BaseException as e:  # noqa: BLE001 - reported to the parent as text
        conn.send(("raised", f"{type(e).__name__}: {e}"))
    finally:
        conn.close()
        os._exit(0)


# ---------------------------------------------------------------------------
# Judging


class Oracles:
    """The oracles of a case's shapes, built once."""

    def __init__(self, case):
        self.case = case
        if case.kind == "curves":
            self.a, self.b = case.a.oracle(), case.b.oracle()
        else:
            self.a, self.b = case.curve.oracle(), None


_ORACLES = {}


def oracles(case):
    if case.name not in _ORACLES:
        _ORACLES[case.name] = Oracles(case)
    return _ORACLES[case.name]


def whole_unbounded(shape):
    return isinstance(shape, Analytic) and shape.trim is None and shape.kind in ("line", "parabola", "hyperbola")


def raw_domain(shape, oracle, k):
    """The curve's domain in the kernel's parameter at scale k: None for a
    whole unbounded curve."""
    if whole_unbounded(shape):
        return None
    m = shape.pscale(k)
    return oracle.lo * m, oracle.hi * m


def param_faults(name, x, domain):
    out = []
    if not math.isfinite(x):
        return [f"outside the domain: {name} = {x!r}"]
    if x != 0.0 and abs(x) < SUBNORMAL:
        out.append(f"subnormal: {name} = {x!r}")
    if domain is not None and not (domain[0] <= x <= domain[1]):
        out.append(f"outside the domain: {name} = {x!r} not in {domain}")
    return out


def exact_faults(name, x, want, domain, periodic):
    """A parameter marked exact: its value, or on a whole period's seam either
    end of the period."""
    allowed = {want}
    if periodic and domain is not None and want in domain:
        allowed |= set(domain)
    if x in allowed:
        return []
    return [f"not exact: {name} = {x!r}, expected {want!r}"]


def exactness_applies(job):
    _, _, (k, far, rel) = job
    return not far and rel == CONFUSIONS[0]


def slack_of(k, far, size):
    """What rounding of the moved coordinates may add to a distance, in unit lengths."""
    return 64 * 2.2e-16 * (np.linalg.norm(FAR) if far else 0.0) + 1e-15 * size


def contact_groups(items, conf, joined):
    """Items grouped: those within conf join when `joined(i, j)`; every other
    item is its own group. Groups as lists of indices."""
    parent = list(range(len(items)))

    def root(i):
        while parent[i] != i:
            i = parent[i]
        return i

    close = [i for i, it in enumerate(items) if item_distance(it) <= conf]
    for x, i in enumerate(close):
        for j in close[x + 1:]:
            if root(i) != root(j) and joined(i, j):
                parent[root(j)] = root(i)
    groups = {}
    for i in range(len(items)):
        groups.setdefault(root(i), []).append(i)
    return list(groups.values())


def item_distance(it):
    return it.d if isinstance(it, (Min, Family)) else 0.0


def judge(case, job, answer):
    """The faults of one answer; the confusions near a deciding gap are read
    both ways and the reading with fewer faults kept."""
    status, value = answer
    if case.kind == "odd":
        return _judge_odd(case, status, value)
    if status != "ok":
        return [f"{status}: {value}"]
    fn, swap, (k, far, rel) = job
    conf = rel * case.size
    readings = [conf]
    gaps = [item_distance(e) for e in getattr(case, "expect", [])] + list(getattr(case, "deciding", ()))
    if any(g > 0 and abs(g - conf) <= 1e-3 * conf for g in gaps):
        readings = [conf * (1 - 2e-3), conf * (1 + 2e-3)]
    best = None
    for c in readings:
        faults = _judge_at(case, job, value, c, conf)
        if best is None or len(faults) < len(best):
            best = faults
    return best


def _judge_at(case, job, rows, conf, true_conf):
    if case.kind == "curves":
        return judge_curves(case, job, rows, conf, true_conf)
    if case.kind == "surface":
        return judge_surface(case, job, rows, conf, true_conf)
    if case.kind == "point":
        return judge_nearest(case, job, rows)
    return judge_parametrize(case, job, rows, true_conf)


def judge_curves(case, job, rows, conf, true_conf):
    fn, swap, (k, far, rel) = job
    orc = oracles(case)
    A, B = orc.a, orc.b
    size = case.size
    slack = slack_of(k, far, size)
    dtol = 1e-9 * size + slack
    ma, mb = case.a.pscale(k), case.b.pscale(k)
    dom_a, dom_b = raw_domain(case.a, A, k), raw_domain(case.b, B, k)
    faults = []
    results = []
    for s_raw, t_raw, d_raw in rows:
        faults += param_faults("s", s_raw, dom_a) + param_faults("t", t_raw, dom_b)
        if not (math.isfinite(s_raw) and math.isfinite(t_raw)):
            continue
        s, t = s_raw / ma, t_raw / mb
        g = CC.gap(A, B, s, t)
        if fn == "extrema":
            d = d_raw / k
            if abs(g - d) > dtol:
                faults.append(f"wrong distance: ({s}, {t}) reported {d}, its pair is {g} apart")
            if not O.is_local_minimum(A, B, s, t, 1e-5, dtol):
                faults.append(f"not a minimum (a saddle or a maximum): ({s}, {t}, {d})")
                continue
        else:
            d = g
            if g > true_conf * (1 + 1e-6) + slack:
                faults.append(f"off the curves: ({s}, {t}) {g} apart")
                continue
        results.append((s, t, d, s_raw, t_raw))
    items = case.expect
    groups = contact_groups(items, conf, lambda i, j: one_contact(A, B, items[i].pair(), items[j].pair(),
                                                                  conf + slack))
    if fn == "intersect":
        groups = [g for g in groups if all(item_distance(items[i]) <= conf for i in g)]
    reach = 1e-4 * size
    owned = assign(results, groups, faults,
                   lambda r, g: _curve_result_in(A, B, items, g, r[0], r[1], r[2], conf, slack, dtol, reach))
    for gi, g in enumerate(groups):
        mine = owned[gi]
        what = [(items[i].pair(), item_distance(items[i])) for i in g]
        if not mine:
            faults.append(f"missed: {what}")
        elif len(mine) > 1:
            faults.append(f"repeated: {what} reported {len(mine)} times: {[m[:3] for m in mine]}")
        elif len(g) == 1 and isinstance(items[g[0]], Min) and exactness_applies(job):
            it = items[g[0]]
            _, _, _, s_raw, t_raw = mine[0]
            if it.exact_s:
                faults += exact_faults("s", s_raw, it.s * ma, dom_a, A.period is not None)
            if it.exact_t:
                faults += exact_faults("t", t_raw, it.t * mb, dom_b, B.period is not None)
    return faults


def assign(results, groups, faults, fits):
    """Each result to the first group it fits ({group index: results}); one
    that fits none is an extra result."""
    owned = {gi: [] for gi in range(len(groups))}
    for r in results:
        home = next((gi for gi, g in enumerate(groups) if fits(r, g)), None)
        if home is None:
            faults.append(f"extra result: {tuple(r[:3])}")
        else:
            owned[home].append(r)
    return owned


def _near_all_along(a, b, s0, s1, conf):
    """Whether every point of a between the parameters s0 and s1 (either way
    round a whole closed curve) lies within conf of b: dense samples of b,
    each nearest refined by Newton's method."""
    ways = [a.pdiff(s1, s0)]
    if a.period is not None:
        ways.append(ways[0] - math.copysign(a.period, ways[0]))
    tb = b.samples(64)
    pb = b.point(tb)
    for way in ways:
        pa = a.point(s0 + way * np.linspace(0.0, 1.0, 129))
        t = tb[np.argmin(np.linalg.norm(pa[:, None, :] - pb[None, :, :], axis=2), axis=1)]
        for _ in range(8):
            d = b.ders(t, 2)
            r = d[0] - pa
            g = np.einsum("ij,ij->i", r, d[1])
            h = np.einsum("ij,ij->i", d[1], d[1]) + np.einsum("ij,ij->i", r, d[2])
            t = b.clamp(t - np.where(h > 0, g / np.where(h > 0, h, 1.0), 0.0))
        if float(np.max(np.linalg.norm(b.point(t) - pa, axis=1))) <= conf:
            return True
    return False


def one_contact(a, b, x, y, conf):
    """Whether the curves stay within conf of each other from the pair x to
    the pair y: along their valley, or with every point of each between
    them within conf of the other (the valley's straight path in both
    parameters can go opposite ways round two closed curves)."""
    return CC.one_contact(a, b, x, y, conf) or (_near_all_along(a, b, x[0], y[0], conf)
                                                 and _near_all_along(b, a, x[1], y[1], conf))


def _curve_result_in(A, B, items, group, s, t, d, conf, slack, dtol, reach):
    contact = all(item_distance(items[i]) <= conf for i in group)
    for i in group:
        it = items[i]
        if isinstance(it, Family):
            if (d <= conf + slack) if it.d <= conf else abs(d - it.d) <= dtol:
                return True
            continue
        near = (np.linalg.norm(A.point([s])[0] - A.point([it.s])[0]) <= reach
                and np.linalg.norm(B.point([t])[0] - B.point([it.t])[0]) <= reach)
        if contact:
            if d <= conf + slack and (near or one_contact(A, B, (s, t), it.pair(), conf + slack)):
                return True
        elif near and abs(d - it.d) <= dtol:
            return True
    return False


def _surface_point_and_domain(case, k, far):
    d = shift_of(k, far)
    return case.surf.point_fn(k, d), case.surf.domain(), case.surf.periodic()


def judge_surface(case, job, rows, conf, true_conf):
    fn, swap, (k, far, rel) = job
    A = oracles(case).a
    size = case.size
    slack = slack_of(k, far, size)
    m = case.curve.pscale(k)
    dom_t = raw_domain(case.curve, A, k)
    point, (dom_u, dom_v), (per_u, per_v) = _surface_point_and_domain(case, k, far)
    # An analytic surface's unbounded direction scales with it; its bounded
    # ones are angles.
    faults, results = [], []
    for t_raw, u, v in rows:
        pf = param_faults("t", t_raw, dom_t) + param_faults("u", u, dom_u) + param_faults("v", v, dom_v)
        faults += pf
        if not all(map(math.isfinite, (t_raw, u, v))):
            continue
        t = t_raw / m
        pc = A.point([t])[0]
        gap = float(case.surf.distance(pc)[0])
        if gap > true_conf * (1 + 1e-6) + slack:
            faults.append(f"off the surface: t = {t}, {gap} away")
            continue
        off = float(np.linalg.norm(point(u, v) - pc))
        if off > true_conf * (1 + 1e-6) + slack + 1e-9 * size:
            faults.append(f"(u, v) not at the hit: t = {t}, ({u}, {v}) is {off} from the curve's point")
        results.append((t, u, v, t_raw))
    items = case.expect

    def stays(t0, t1):
        ts = t0 + (t1 - t0) * np.linspace(0.0, 1.0, 65)
        return float(np.max(case.surf.distance(A.point(ts)))) <= conf + slack

    groups = contact_groups(items, conf, lambda i, j: stays(items[i].t, items[j].t))
    owned = assign(results, groups, faults,
                   lambda r, g: any(isinstance(items[i], Lying) or abs(r[0] - items[i].t) <= 1e-6 * size
                                    or stays(r[0], items[i].t) for i in g))
    for gi, g in enumerate(groups):
        mine = owned[gi]
        optional = all(isinstance(items[i], Hit) and items[i].optional for i in g)
        what = [items[i].t for i in g]
        if not mine and not optional:
            faults.append(f"missed: t = {what}")
        elif len(mine) > 1:
            faults.append(f"repeated: t = {what} reported {len(mine)} times: {[x[:3] for x in mine]}")
        elif mine and len(g) == 1 and isinstance(items[g[0]], Hit) and exactness_applies(job):
            it = items[g[0]]
            t, u, v, t_raw = mine[0]
            if it.exact_t:
                faults += exact_faults("t", t_raw, it.t * m, dom_t, False)
            if it.exact_u:
                faults += exact_faults("u", u, it.u, dom_u, per_u)
            if it.exact_v:
                faults += exact_faults("v", v, it.v, dom_v, per_v)
    return faults


def judge_nearest(case, job, rows):
    """Each expected minimum once (parameter within 1e-6 of the range, distance
    within rounding), nothing else."""
    _, _, (k, far, rel) = job
    A = oracles(case).a
    slack = slack_of(k, far, case.size)
    m = case.curve.pscale(k)
    dom = raw_domain(case.curve, A, k)
    faults, owned = [], {i: [] for i in range(len(case.expect))}
    for u_raw, d_raw in rows:
        faults += param_faults("u", u_raw, dom)
        u, d = u_raw / m, d_raw / k
        home = [i for i, e in enumerate(case.expect)
                if abs(A.pdiff(u, e.s)) <= 1e-6 * (A.hi - A.lo) and abs(d - e.d) <= 1e-9 * case.size + slack]
        if home:
            owned[home[0]].append(u_raw)
        else:
            faults.append(f"extra result: ({u}, {d})")
    for i, e in enumerate(case.expect):
        if len(owned[i]) != 1:
            faults.append(f"{'missed' if not owned[i] else 'repeated'}: ({e.s}, {e.d})")
        elif e.exact_s and exactness_applies(job):
            faults += exact_faults("u", owned[i][0], e.s * m, dom, A.period is not None)
    return faults


def judge_parametrize(case, job, rows, conf):
    fn, swap, (k, far, rel) = job
    A = oracles(case).a
    slack = slack_of(k, far, case.size)
    point, (dom_u, dom_v), (per_u, per_v) = _surface_point_and_domain(case, k, far)
    faults = []
    if len(rows) != case.n:
        return [f"wrong count: {len(rows)} pairs for {case.n} samples"]
    ts = A.lo + (A.hi - A.lo) * np.arange(case.n) / (case.n - 1)
    for i, ((u, v), t) in enumerate(zip(rows, ts)):
        faults += param_faults(f"u[{i}]", u, dom_u) + param_faults(f"v[{i}]", v, dom_v)
        if not (math.isfinite(u) and math.isfinite(v)):
            continue
        off = float(np.linalg.norm(point(u, v) - A.point([t])[0]))
        if off > conf * (1 + 1e-6) + slack + 1e-9 * case.size:
            faults.append(f"(u, v) not at the sample: sample {i}, ({u}, {v}) is {off} from the curve's point")
    for i, which, want in case.exact:
        x = rows[i][0 if which == "u" else 1]
        dom, per = (dom_u, per_u) if which == "u" else (dom_v, per_v)
        faults += exact_faults(f"{which}[{i}]", x, want, dom, per)
    return faults


def _judge_odd(case, status, value):
    if status == "raised" and value.startswith("ValueError"):
        return []
    if status != "ok":
        return [f"{status}: {value}"]
    A = oracles(case).a
    faults = []
    hits = [(t, u, v) for t, u, v in value]
    lying = any(isinstance(e, Lying) for e in case.expect)
    for t, u, v in hits:
        faults += param_faults("t", t, None)
        if math.isfinite(t) and float(case.surf.distance(A.point([t])[0])[0]) > 1e-9:
            faults.append(f"off the surface: t = {t}")
    if lying:
        if len(hits) != 1:
            faults.append(f"{len(hits)} results for a line lying on the surface, expected 1")
        return faults
    want = [e.t for e in case.expect]
    got = sorted(t for t, _, _ in hits)
    if len(got) != len(want) or any(abs(g - w) > 1e-9 for g, w in zip(got, want)):
        faults.append(f"hits at t = {got}, expected {want}")
    return faults


def fault_kind(fault):
    return fault.split(":", 1)[0]
