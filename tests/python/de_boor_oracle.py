"""The tests' own B-spline evaluator, independent of the kernel: the Cox-de
Boor recursion for basis functions and their derivatives, and de Boor's
algorithm for points, over plain knot lists. It never calls the kernel.

`span_basis` and `basis_matrix` work on a flat (open) knot sequence;
`Direction` unrolls a periodic knot vector into the knot function U(i) and
evaluates one parameter at a time.
"""
import math

import numpy as np


def flat_knots(knots, mults):
    """The knots, each repeated by its multiplicity."""
    out = []
    for k, m in zip(knots, mults):
        out.extend([float(k)] * int(m))
    return np.array(out)


def span_basis(knots, p, span, u, n=0):
    """Basis functions N_{span-p..span, p} and their derivatives up to order n
    at the parameters u, all on the knot span `span` (the degree-0 function of
    that span is 1, every other 0, even where u sits on a break): an array
    (n + 1, p + 1, len(u)) by the Cox-de Boor recursion

        N_{i,d} = (u - U_i) / (U_{i+d} - U_i) N_{i,d-1}
                + (U_{i+d+1} - u) / (U_{i+d+1} - U_{i+1}) N_{i+1,d-1},
        N^(k)_{i,d} = d (N^(k-1)_{i,d-1} / (U_{i+d} - U_i)
                       - N^(k-1)_{i+1,d-1} / (U_{i+d+1} - U_{i+1})),

    a term with an empty knot interval being 0."""
    u = np.atleast_1d(np.asarray(u, dtype=float))
    memo = {}

    def N(i, d, k):
        key = (i, d, k)
        if key not in memo:
            if d == 0:
                memo[key] = np.full(len(u), 1.0 if i == span and k == 0 else 0.0)
            else:
                left, right = knots[i + d] - knots[i], knots[i + d + 1] - knots[i + 1]
                value = np.zeros(len(u))
                if k == 0:
                    if left > 0:
                        value += (u - knots[i]) / left * N(i, d - 1, 0)
                    if right > 0:
                        value += (knots[i + d + 1] - u) / right * N(i + 1, d - 1, 0)
                else:
                    if left > 0:
                        value += d * N(i, d - 1, k - 1) / left
                    if right > 0:
                        value -= d * N(i + 1, d - 1, k - 1) / right
                memo[key] = value
        return memo[key]

    return np.array([[N(i, p, k) for i in range(span - p, span + 1)] for k in range(n + 1)])


def basis_matrix(flat, degree, t):
    """A[i][j] = N_j(t_i) over a flat open knot sequence; the end of the domain
    belongs to the last non-empty span."""
    t = np.atleast_1d(np.asarray(t, dtype=float))
    nonempty = [i for i in range(len(flat) - 1) if flat[i] < flat[i + 1]]
    spans = np.array([max((i for i in nonempty if flat[i] <= x), default=nonempty[0]) for x in t])
    out = np.zeros((len(t), len(flat) - degree - 1))
    for s in np.unique(spans):
        sel = spans == s
        values = span_basis(flat, degree, s, t[sel])[0]
        for k, j in enumerate(range(s - degree, s + 1)):
            if 0 <= j < out.shape[1]:
                out[sel, j] = values[k]
    return out


class Direction:
    """A knot vector (degree, distinct knots, multiplicities, periodic) as a
    sequence of basis functions over a knot function U(i).

    Open: U is the full knot sequence and basis function i carries pole i.
    Periodic: U(i) = F[i mod n] + floor(i / n) * period over the first n repeated
    knots F, and basis function i carries pole (i + p + 1 - m0) mod n.
    """

    def __init__(self, degree, knots, mults, periodic):
        self.p = degree
        self.flat = [k for k, m in zip(knots, mults) for _ in range(m)]
        self.periodic = periodic
        self.m0 = mults[0]
        self.n = len(self.flat) - self.m0 if periodic else len(self.flat) - degree - 1
        if periodic:
            self.a, self.b = knots[0], knots[-1]
        else:
            self.a, self.b = self.flat[degree], self.flat[len(self.flat) - degree - 1]

    def U(self, i):
        if not self.periodic:
            return self.flat[i]
        q, r = divmod(i, self.n)
        return self.flat[r] + q * (self.b - self.a)

    def index(self, i):
        """The pole that basis function i carries."""
        return (i + self.p + 1 - self.m0) % self.n if self.periodic else i

    def locate(self, t):
        """The parameter brought into the domain and the span s, U(s) <= t < U(s + 1);
        the domain end, which a periodic direction keeps as it is, takes the last
        non-empty span."""
        if self.periodic:
            period = self.b - self.a
            if t != self.b:
                t = self.a + math.fmod(t - self.a, period)
                if t < self.a:
                    t += period
            lo, hi = 0, self.n - 1
        else:
            t = min(max(t, self.a), self.b)
            lo, hi = self.p, self.n - 1
        s = lo
        for i in range(lo, hi + 1):
            if self.U(i) <= t and self.U(i) < self.U(i + 1):
                s = i
        return t, s

    def de_boor(self, t, column):
        """De Boor's algorithm on the control values column(pole) of span s."""
        t, s = self.locate(t)
        p = self.p
        d = [list(column(self.index(j))) for j in range(s - p, s + 1)]
        for r in range(1, p + 1):
            for j in range(p, r - 1, -1):
                i = s - p + j
                alpha = (t - self.U(i)) / (self.U(i + p + 1 - r) - self.U(i))
                d[j] = [(1 - alpha) * x0 + alpha * x1 for x0, x1 in zip(d[j - 1], d[j])]
        return d[p]

    def basis(self, t):
        """(pole, [N, N', N'']) of every basis function alive at t (Cox-de Boor)."""
        t, s = self.locate(t)
        p = self.p
        local = [self.U(i) for i in range(s - p, s + p + 2)]
        ders = span_basis(local, p, p, [t], 2)[:, :, 0]
        return [(self.index(s - p + k), [float(ders[order, k]) for order in range(3)]) for k in range(p + 1)]
