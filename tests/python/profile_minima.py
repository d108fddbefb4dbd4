"""The minima of a function of one parameter by dense sampling, for tests
that judge a kernel's minima with no help from the kernel's own search."""

import math

import tavrilon
from numeric_oracle import golden_section


def profile_minima(f, lo, hi, n=6000, closed=False):
    """The minima of f over [lo, hi] by dense sampling: runs of samples of
    equal value (a piece where a curve stands still) taken as one, a run a
    minimum only where the samples on each side of it lie higher (an end of
    the range has none beyond it; on a `closed` curve the range goes on
    across hi to lo, and a run across it starts below lo), each as
    (t lo, t hi, value)."""
    h = (hi - lo) / n
    ts = [lo + h * j for j in range(n if closed else n + 1)]
    runs = []
    for t in ts:
        v = f(t)
        if runs and abs(v - runs[-1][2]) <= 1e-12 * max(1.0, abs(v)):
            runs[-1][1] = t
        else:
            runs.append([t, t, v])
    if closed and len(runs) > 1 and abs(runs[0][2] - runs[-1][2]) <= 1e-12 * max(1.0, abs(runs[0][2])):
        last = runs.pop()
        runs[0][0] = last[0] - (hi - lo)
    m = len(runs)

    def higher(i):
        return (closed and m > 1) or 0 <= i < m

    def rises(i, r):
        return not higher(i) or runs[i % m][2] > r[2]

    return [(r[0], r[1], r[2]) for i, r in enumerate(runs) if rises(i - 1, r) and rises(i + 1, r)]


def line_gap(o, d, p):
    """The distance from p to the line through o along the unit d."""
    w = [p[i] - o[i] for i in range(3)]
    # |w × d|: no cancellation for points far along the line.
    c = (w[1] * d[2] - w[2] * d[1], w[2] * d[0] - w[0] * d[2], w[0] * d[1] - w[1] * d[0])
    return math.sqrt(sum(x * x for x in c))


def line_profile_minima(curve, lo, hi, closed, o, d):
    """The local minima of the distance from the curve's points over
    [lo, hi] to the line through o along the unit d, each (s lo, s hi,
    distance): the sampled run widened by a sample each way, its least by
    golden section."""

    def g(s):
        p = curve.eval_point(s)
        return line_gap(o, d, (p.x, p.y, p.z))

    h = (hi - lo) / 6000
    found = []
    for a, b, v in profile_minima(g, lo, hi, closed=closed):
        s_lo, s_hi = (a - h, b + h) if closed else (max(lo, a - h), min(hi, b + h))
        found.append((s_lo, s_hi, min(v, golden_section(g, s_lo, s_hi))))
    return found


def line_results(call, line, curve, tol, swap):
    """The kernel's results for a whole line and a curve, the line given
    first or (`swap`) second, each (line parameter, curve parameter,
    distance); "extrema" or "hits" (whose distance is not reported: 0)."""
    first, second = (curve, line) if swap else (line, curve)
    if call == "extrema":
        got = [tuple(r) for r in tavrilon.curve_curve_extrema(first, second, tol)]
    else:
        got = [(r[0], r[2], 0.0) for r in tavrilon.intersect_curve_curve(first, second, tol)]
    return [(t, s, d) for s, t, d in got] if swap else got


def resolved_hits(wanted, confusion, rounding):
    """The profile's dips a hit search reports: those within confusion, or
    within the rounding where the shapes lie (doubles resolve no finer)."""
    return [w for w in wanted if w[2] <= max(confusion, rounding)]
