"""The numeric module functions on the exact inputs a CAD program makes:
directions along the axes and at 45°, integer and zero coordinates, circles,
ellipses, parabolas and hyperbolas in coordinate planes with the answer at a
seam, an apex, a vertex or a quarter point, B-splines with integer poles,
smooth double knots, C0 corners and symmetric arches, periodic and rational
B-splines, overlaps and families, B-spline spheres and tori hit at their
poles and seams (`exact_cases`), every curve pair in both argument orders.

Each answer is judged (`exact_judge`, whose docstring gives the rules)
against the closed-form answer of the case and the tests' own oracle, at
unit scale with a confusion of 1e-7 of the case's size and at other scales
(1e-6 to 1e8), far from the origin and at confusions up to 1e-2 of the size.
CI runs two of those variants per case; TAVRILON_EXACT_SWEEP=N runs N
(`all` for the whole grid of 28). The calls run in a child process under a
time and memory limit.

The first tests check the oracle itself: its shapes against the kernel's
evaluation, and the closed-form expectations against dense sampling (a
sixth of the pairs in CI, all of them when TAVRILON_EXACT_SWEEP is set).
"""
import math
import os

import numpy as np
import pytest

import corpus_checks as CC
import exact_cases as E
import exact_judge as J
import numeric_oracle as O


def _points(kernel_curve, ts):
    return np.array([J._xyz(kernel_curve.eval_point(float(t))) for t in ts])


def _shapes():
    out = {}
    for case in E.ALL:
        for shape in ([case.a, case.b] if case.kind == "curves" else [case.curve]):
            out[id(shape)] = shape
    return list(out.values())


@pytest.mark.parametrize("shape", _shapes(), ids=lambda s: type(s).__name__)
def test_the_oracle_evaluates_each_shape_as_the_kernel_does(shape):
    """Reading a shape (not searching it): the oracle's points equal the
    kernel's at parameters over the whole domain, seams and knots included."""
    o = shape.oracle()
    lo, hi = (max(o.lo, -3.0), min(o.hi, 3.0)) if J.whole_unbounded(shape) else (o.lo, o.hi)
    ts = np.concatenate([np.linspace(lo, hi, 41), [lo, hi]])
    got = _points(shape.kernel(), ts)
    assert np.max(np.linalg.norm(got - o.point(ts), axis=1)) <= 1e-12 * (1 + np.max(np.abs(got)))


@pytest.mark.parametrize("surf", [E.SPHERE.to_bspline(), E.TORUS.to_bspline()], ids=["sphere", "torus"])
def test_the_oracle_evaluates_each_bspline_surface_as_the_kernel_does(surf):
    k = surf.kernel()
    point = surf.point_fn(1.0, (0.0, 0.0, 0.0))
    (u0, u1), (v0, v1) = surf.domain()
    for u in np.linspace(u0, u1, 13):
        for v in np.linspace(v0, v1, 13):
            assert np.linalg.norm(point(u, v) - np.array(J._xyz(k.eval_point(u, v)))) <= 1e-12


def _truth(case):
    """Dense sampling and Newton on the oracle (`numeric_oracle`), each
    result confirmed by a ring sampled every degree; a whole unbounded curve
    over its window."""
    a, b = J.oracles(case).a, J.oracles(case).b
    rows = [r for r in O.curve_minima(a, b, per_span=12)
            if O.is_local_minimum(a, b, r[0], r[1], 1e-5, 1e-12 * case.size, angles=360)]
    return rows


def _table_checks():
    """The pairs whose closed-form table dense sampling checks: a sixth of
    them in CI (the table changes only with the corpus), all of them when
    TAVRILON_EXACT_SWEEP is set. Families are left out, and so are curves
    that stay a deciding gap apart along a whole valley: the distance
    changes there by less than a ring of samples resolves."""
    pairs = [c for c in E.CURVE_PAIRS if not any(isinstance(e, E.Family) for e in c.expect) and not c.deciding]
    return pairs if "TAVRILON_EXACT_SWEEP" in os.environ else pairs[::6]


@pytest.mark.parametrize("case", _table_checks(), ids=lambda c: c.name)
def test_each_expected_minimum_is_what_dense_sampling_finds(case):
    """The closed-form table against an independent search: each expected
    minimum is a local minimum with its distance, and the sampling finds no
    other (away from the ends of a whole curve's window)."""
    a, b = J.oracles(case).a, J.oracles(case).b
    size = case.size
    for e in case.expect:
        assert abs(CC.gap(a, b, e.s, e.t) - e.d) <= 1e-12 * size, (case.name, "distance", e.pair(), e.d)
        assert O.is_local_minimum(a, b, e.s, e.t, 1e-4, 1e-12 * size), (case.name, "not a minimum", e.pair())
    inner = [r for r in _truth(case)
             if not (J.whole_unbounded(case.a) and r[0] in (a.lo, a.hi))
             and not (J.whole_unbounded(case.b) and r[1] in (b.lo, b.hi))]
    for s, t, d, _ in inner:
        assert any(abs(d - e.d) <= 1e-9 * size and abs(a.pdiff(s, e.s)) <= 1e-4 * (a.hi - a.lo) + 1e-6
                   and abs(b.pdiff(t, e.t)) <= 1e-4 * (b.hi - b.lo) + 1e-6 for e in case.expect), \
            (case.name, "the sampling finds another minimum", s, t, d)


@pytest.mark.parametrize("case", E.CURVE_SURFACES, ids=lambda c: c.name)
def test_each_expected_hit_lies_on_both(case):
    a = J.oracles(case).a
    for e in case.expect:
        p = a.point([e.t])[0]
        assert case.surf.distance(p)[0] <= 1e-12, (case.name, e.t)
        if isinstance(e, E.Hit) and e.u is not None and e.v is not None:
            point = case.surf.point_fn(1.0, (0.0, 0.0, 0.0))
            assert np.linalg.norm(point(e.u, e.v) - p) <= 1e-12, (case.name, e.t, e.u, e.v)


@pytest.mark.parametrize("case, index", [pytest.param(c, i, id=f"{c.kind}: {c.name}") for i, c in enumerate(E.ALL)])
def test_exact_inputs(case, index):
    """Every case of the corpus: curve pairs through curve_curve_extrema and
    intersect_curve_curve in both orders, curves and surfaces through
    intersect_curve_surface, curves on surfaces through parametrize_numeric,
    closed B-splines towards a point through their method `extrema` (a
    farthest point is no minimum), and degenerate tolerances (a ValueError
    or the answer, never a call that runs out of memory or never ends)."""
    jobs = J.jobs_of(case, index)
    faults = []
    for job, answer in zip(jobs, J.answers(case, jobs)):
        for f in J.judge(case, job, answer):
            fn, swap, (k, far, rel) = job
            faults.append(f"{fn} {'b, a' if swap else 'a, b'} scale {k:g}{' far' if far else ''} "
                          f"confusion {rel:g}: {f}")
    assert not faults, "\n".join(faults)


# Variants that CI's two per case may not reach, each of which once gave a
# wrong answer: one tangent contact reported twice far from the origin (a
# point on its flank, where doubles cannot tell the slope, taken for a
# second minimum), a contact at the origin between curves of scale 1e8 lost
# (the rounding of a point summed from a far centre and a large radius
# ignored), a parameter at a vertex or a knot one rounding off.
PINNED = [
    ("line tangent at a quarter point", (1e3, True, 1e-7)),
    ("line tangent at the seam", (1e3, True, 1e-7)),
    ("circles touching at the seam", (1.0, True, 1e-7)),
    ("circles a confusion apart", (1e3, True, 1e-7)),
    ("parabola on a circle under its apex", (1e3, True, 1e-7)),
    ("parabola on a circle under its apex", (1e8, False, 1e-7)),
    ("parabola on a circle under its apex", (1e8, False, 1e-2)),
    ("hyperbola beside its conjugate axis", (1e-3, False, 1e-7)),
    ("hyperbola arc beside its conjugate axis", (1e3, False, 1e-7)),
    ("rational half circle over the x axis", (1e-6, False, 1e-7)),
]


@pytest.mark.parametrize("name, variant", PINNED, ids=[f"{n} {v}" for n, v in PINNED])
def test_pinned_variants(name, variant):
    """The variants above, in both orders through both curve functions,
    judged as the sweep judges them."""
    case = next(c for c in E.CURVE_PAIRS if c.name == name)
    assert variant in J.VARIANTS
    jobs = [(fn, swap, variant) for fn in J.FUNCTIONS[case.kind] for swap in (False, True)]
    faults = [f"{fn} {'b, a' if swap else 'a, b'}: {f}"
              for (fn, swap, _), answer in zip(jobs, J.answers(case, jobs)) for f in J.judge(case, (fn, swap, variant), answer)]
    assert not faults, "\n".join(faults)


def test_the_sweep_starts_plain_and_covers_the_grid():
    assert all(J.variants_of(i)[0] == J.VARIANTS[0] for i in range(10))
    seen = {v for i in range(len(E.CURVE_PAIRS)) for v in J.variants_of(i, 2)}
    assert len(seen) == len(J.VARIANTS)
    assert math.isclose(J.VARIANTS[0][2], 1e-7)
