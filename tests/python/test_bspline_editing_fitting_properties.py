"""Property sweep of the editing and fitting operations of B-spline curves and
surfaces over hostile arguments: tolerances and deviations that are zero,
tiny, huge, negative, NaN or infinite; coordinates from 1e-150 to 1e300;
knots beside a seam, infinite knots and non-finite points. Every call gives a
result or the operation's own ValueError, TypeError or MemoryError, never the
internal-failure exception and never a crash.

The example count is bounded and the search derandomized for CI; set
TAVRILON_PROPERTY_EXAMPLES to run many more locally."""
import math
import os

from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from tavrilon import Point3D
from tavrilon.curves import BSplineCurve3D
from tavrilon.surfaces import BSplineSurface

nan, inf = float("nan"), float("inf")
EXAMPLES = int(os.environ.get("TAVRILON_PROPERTY_EXAMPLES", "40"))
EXPECTED = (ValueError, TypeError, MemoryError)

sweep = settings(max_examples=EXAMPLES, derandomize=True, deadline=None, database=None,
                 suppress_health_check=[HealthCheck.too_slow, HealthCheck.filter_too_much,
                                        HealthCheck.data_too_large])


def answers(call):
    """The result of call(), or None for one of the expected errors; anything
    else (the internal-failure exception derives from BaseException) fails."""
    try:
        return call()
    except EXPECTED:
        return None
    except (KeyboardInterrupt, SystemExit):
        raise
    except BaseException as e:  # noqa: B036
        raise AssertionError(f"{type(e).__name__}: {e}") from None


SCALES = [1e-150, 1e-20, 1e-5, 1.0, 1e5, 1e20, 1e150, 1e300]
scales = st.sampled_from(SCALES) | st.floats(1e-150, 1e300)
TOLERANCES = [0.0, -0.0, 5e-324, 1e-300, 1e-12, 1e-3, 1.0, 1e300, 1.7e308, -1e-300, -1.0, nan, inf, -inf]
tolerances = st.sampled_from(TOLERANCES) | st.floats(allow_nan=True, allow_infinity=True)
counts = st.sampled_from([0, 1, 2, 3, 26, 30]) | st.integers(0, 40)


@st.composite
def knot_lists(draw, degree, periodic):
    """Distinct knots and multiplicities of a valid direction, some with a
    knot one step from the seam, an infinite end or huge values."""
    base = sorted(set(draw(st.lists(st.floats(0.0, 5.0), min_size=2, max_size=6))))
    if len(base) < 2:
        base = [0.0, 1.0]
    kind = draw(st.sampled_from(["plain", "after_start", "before_end", "infinite_end", "infinite_start",
                                 "huge", "tiny"]))
    step = draw(st.sampled_from([1e-17, 1e-16, 4.4e-16, 1e-15, 1e-12]))
    if kind == "after_start":
        base = [base[0], base[0] + step] + base[1:]
    elif kind == "before_end":
        base = base[:-1] + [base[-1] - step, base[-1]]
    elif kind == "infinite_end":
        base = base + [inf]
    elif kind == "infinite_start":
        base = [-inf] + base
    elif kind == "huge":
        base = [k * 3e307 for k in base]
    elif kind == "tiny":
        base = [k * 1e-300 for k in base]
    base = sorted(set(base))
    if len(base) < 2:
        base = [0.0, 1.0]
    mults = [draw(st.integers(1, degree)) for _ in base]
    if periodic:
        mults[-1] = mults[0]
        count = sum(mults) - mults[0]
    else:
        mults[0] = draw(st.integers(1, degree + 1))
        mults[-1] = draw(st.integers(1, degree + 1))
        count = sum(mults) - degree - 1
    return base, mults, count


def points(draw, count, scale):
    value = st.floats(-1.0, 1.0).map(lambda x: x * scale)
    return [Point3D(draw(value), draw(value), draw(value)) for _ in range(count)]


@st.composite
def curves(draw):
    degree = draw(st.integers(1, 6))
    periodic = draw(st.booleans())
    knots, mults, count = draw(knot_lists(degree, periodic))
    if count < 1:
        count = 0
    poles = points(draw, count, draw(scales))
    if draw(st.booleans()):
        weights = [draw(st.floats(0.01, 100.0)) for _ in range(count)]
        return answers(lambda: BSplineCurve3D.new_rational(degree, poles, weights, knots, mults, periodic))
    return answers(lambda: BSplineCurve3D(degree, poles, knots, mults, periodic))


def parameters_near(draw, bounds, knots):
    """A parameter at, beside or between knots and seams, or a special value."""
    first, last = bounds
    near = [first, last, math.nextafter(first, inf), math.nextafter(last, -inf), first + 1e-17, last - 1e-16]
    candidates = list(knots) + near + [0.0, 0.5, -1.0, 1e300, nan, inf, -inf]
    return draw(st.sampled_from(candidates) | st.floats(allow_nan=True, allow_infinity=True))


def curve_edits(draw, c):
    u = parameters_near(draw, c.bounds(), c.knots())
    v = parameters_near(draw, c.bounds(), c.knots())
    times = draw(counts)
    deviation = draw(tolerances)
    ordered = sorted([u, v], key=lambda x: (x != x, x))
    return [
        lambda: c.insert_knot(u, times),
        lambda: c.refine_knots(ordered),
        lambda: c.remove_knot(u, times, deviation)[0],
        lambda: c.remove_knots([u, v, u], deviation)[0],
        lambda: c.elevate_degree(draw(st.integers(0, 26))),
        lambda: c.to_bezier_pieces(),
        lambda: c.split_at(u),
        lambda: c.extract(u, v),
        lambda: c.reversed(),
    ]


def edited_curves(result):
    if isinstance(result, BSplineCurve3D):
        return [result]
    if isinstance(result, (list, tuple)):
        return [r for r in result if isinstance(r, BSplineCurve3D)]
    return []


def touch_curve(c, draw):
    """A few queries on an edited curve, which must hold as well."""
    u = parameters_near(draw, c.bounds(), c.knots())
    answers(lambda: c.eval_point(u))
    answers(lambda: c.contains(Point3D(0.0, 0.0, 0.0)))
    answers(lambda: c.bounding_box())


@sweep
@given(st.data())
def test_curve_edits_answer(data):
    c = data.draw(curves())
    if c is None:
        return
    for edit in curve_edits(data.draw, c):
        for r in edited_curves(answers(edit)):
            touch_curve(r, data.draw)
            # A second edit after the first, e.g. a reversal after an
            # insertion beside the seam.
            for again in data.draw(st.lists(st.sampled_from(curve_edits(data.draw, r)), max_size=2)):
                answers(again)


@st.composite
def point_lists(draw):
    count = draw(st.integers(0, 40))
    scale = draw(scales)
    pts = points(draw, count, scale)
    if pts and draw(st.booleans()):
        pts = [Point3D(i * scale, p.y, p.z) for i, p in enumerate(pts)]
    if pts and draw(st.integers(0, 4)) == 0:
        bad = draw(st.sampled_from([nan, inf, -inf, 1.7e308, -1.7e308]))
        i = draw(st.integers(0, len(pts) - 1))
        pts[i] = Point3D(bad, pts[i].y, pts[i].z)
    return pts


options = st.sampled_from(["chordal", "centripetal", "chordl", "\udcff", "", "centripetal\0"])


@sweep
@given(point_lists(), st.integers(0, 8), counts, tolerances, options)
def test_curve_fits_answer(pts, degree, poles, deviation, option):
    for fit in (lambda: BSplineCurve3D.interpolate(pts, degree, option),
                lambda: BSplineCurve3D.approximate(pts, degree, poles, option),
                lambda: BSplineCurve3D.approximate_within(pts, degree, deviation, option)):
        c = answers(fit)
        if c is not None:
            assert all(not math.isnan(k) for k in c.knots())
            answers(lambda: c.contains(Point3D(0.0, 0.0, 0.0)))
            answers(lambda: c.reversed())


@st.composite
def surfaces(draw):
    directions = []
    for _ in range(2):
        degree = draw(st.integers(1, 4))
        periodic = draw(st.booleans())
        directions.append((degree, periodic) + draw(knot_lists(degree, periodic)))
    (pu, peru, ku, mu, nu), (pv, perv, kv, mv, nv) = directions
    if nu < 1 or nv < 1 or nu * nv > 300:
        return None
    scale = draw(scales)
    grid = [points(draw, nv, scale) for _ in range(nu)]
    if draw(st.booleans()):
        weights = [[draw(st.floats(0.01, 100.0)) for _ in range(nv)] for _ in range(nu)]
        return answers(lambda: BSplineSurface.new_rational(pu, pv, grid, weights, ku, mu, kv, mv, peru, perv))
    return answers(lambda: BSplineSurface(pu, pv, grid, ku, mu, kv, mv, peru, perv))


@sweep
@given(st.data())
def test_surface_edits_answer(data):
    s = data.draw(surfaces())
    if s is None:
        return
    draw = data.draw
    for d in ("u", "v"):
        bounds = s.u_bounds() if d == "u" else s.v_bounds()
        knots = s.u_knots() if d == "u" else s.v_knots()
        u = parameters_near(draw, bounds, knots)
        w = parameters_near(draw, bounds, knots)
        times, deviation = draw(counts), draw(tolerances)
        edits = [
            lambda: getattr(s, f"insert_{d}_knot")(u, times),
            lambda: getattr(s, f"refine_{d}_knots")(sorted([u, w], key=lambda x: (x != x, x))),
            lambda: getattr(s, f"remove_{d}_knot")(u, times, deviation)[0],
            lambda: getattr(s, f"remove_{d}_knots")([u, w], deviation)[0],
            lambda: getattr(s, f"elevate_{d}_degree")(draw(st.integers(0, 3))),
            lambda: getattr(s, f"split_{d}_at")(u),
            lambda: getattr(s, f"extract_{d}")(u, w),
            lambda: getattr(s, f"reversed_{d}")(),
        ]
        for edit in edits:
            r = answers(edit)
            for x in (r if isinstance(r, tuple) else [r]):
                if isinstance(x, BSplineSurface):
                    answers(lambda: x.reversed_u().reversed_v())
                    answers(lambda: x.eval_point(x.u_bounds()[0], x.v_bounds()[1]))
    answers(lambda: s.to_bezier_patches())


@st.composite
def grids(draw):
    rows, cols = draw(st.integers(0, 12)), draw(st.integers(0, 12))
    scale = draw(scales)
    grid = [[Point3D(scale * (i + draw(st.floats(0.0, 0.4))), scale * (j + draw(st.floats(0.0, 0.4))),
                     scale * draw(st.floats(-1.0, 1.0))) for j in range(cols)] for i in range(rows)]
    if rows and cols and draw(st.integers(0, 4)) == 0:
        grid[draw(st.integers(0, rows - 1))][draw(st.integers(0, cols - 1))] = \
            Point3D(draw(st.sampled_from([nan, inf, 1.7e308])), 0.0, 0.0)
    return grid


@sweep
@given(grids(), st.integers(0, 5), st.integers(0, 5), counts, counts, tolerances, options)
def test_surface_fits_answer(grid, pu, pv, nu, nv, deviation, option):
    for fit in (lambda: BSplineSurface.approximate(grid, pu, pv, nu, nv, option),
                lambda: BSplineSurface.approximate_within(grid, pu, pv, deviation, option)):
        s = answers(fit)
        if s is not None:
            assert all(not math.isnan(k) for k in s.u_knots() + s.v_knots())
            answers(lambda: s.contains(Point3D(0.0, 0.0, 0.0)))
