"""Marching across sheets that fold back on themselves, at coarse confusions.

Two rational sheets from the random corpus, brought to the unit frame: one
folded back at its periodic seam (a C0 knot), cut by a plane; and two sheets
whose curve runs into a fold of one of them and comes out on the fold's
other side, a cusp in space. Near a fold a walk's meeting points may lie
level with its last point or behind it, and walks may meet at the cusp from
one side: every call must end, every curve must stay on both surfaces (the
oracle: Gauss-Newton from dense samples and from the kernel's projection,
whichever comes nearer; the residual is exact) rather than swing past the
cusp, and the curves must cover the contour oracle's branches but for
stretches within a few confusions of the folds.
"""
import functools

import numpy as np
import pytest

import marching_cases as mc
import tavrilon
import watchdog as W
from marching_oracle import Sampled, analytic, curve_samples, distance_to_curves
from tavrilon import Point3D as P
from tavrilon import Tolerance, Transform
from tavrilon import Vector3D as V
from tavrilon.surfaces import BSplineSurface

WATCH = 20.0  # seconds before a call counts as stalled

SEAM_POLES = [
    [(-0.96798, -1.047746, -0.114416), (-1.152259, -0.593513, -0.643508), (-1.063038, -0.223314, 0.61652),
     (-0.864061, 0.314324, -0.378289), (-1.058636, 0.51374, -0.376454), (-1.098074, 1.169715, 0.771401)],
    [(-0.618801, -0.928709, 0.856675), (-0.610868, -0.459291, 0.055276), (-0.675665, -0.226493, 0.761631),
     (-0.680643, 0.275602, -0.055858), (-0.577819, 0.75284, -0.141846), (-0.518084, 1.088611, -0.970209)],
    [(-0.42772, -1.129727, -0.916385), (-0.379606, -0.530184, -0.688865), (-0.461595, -0.124263, 0.759574),
     (-0.382774, 0.325506, 0.571198), (-0.605112, 0.711721, -0.97995), (-0.232312, 0.873604, 0.593588)],
    [(-0.240444, -0.944517, 0.232126), (-0.13059, -0.459894, 0.226052), (0.039221, -0.114531, -0.544091),
     (0.035698, 0.094107, 0.220618), (0.002286, 0.768733, 0.46154), (-0.048895, 0.962761, -0.192702)],
    [(0.039884, -1.115961, -0.154764), (0.090868, -0.662062, 0.637136), (0.241518, -0.068378, -0.504696),
     (0.121736, 0.038006, 0.852682), (0.17432, 0.449382, 0.541119), (0.058177, 0.9152, -0.614621)],
    [(0.387844, -0.847224, 0.334336), (0.388632, -0.438269, -0.778649), (0.280266, -0.371585, 0.159537),
     (0.242664, 0.011156, 0.470624), (0.597934, 0.692722, -0.509394), (0.299778, 1.059188, -0.547816)],
    [(0.584419, -1.171041, -0.440467), (0.669914, -0.474114, 0.044636), (0.603638, -0.212809, -0.157092),
     (0.860397, 0.311063, -0.653553), (0.802778, 0.566091, -0.191578), (0.658043, 0.843715, -0.128711)],
    [(1.096735, -1.006899, -0.953017), (1.131533, -0.52565, 0.255628), (0.835807, -0.261761, 0.938265),
     (1.002436, 0.132181, -0.822893), (0.865671, 0.701583, -0.855153), (1.025602, 0.876049, -0.959959)],
]
SEAM_WEIGHTS = [
    [1.801, 1.809, 0.895, 0.569, 2.039, 0.478],
    [1.342, 2.272, 1.179, 0.304, 1.993, 0.971],
    [1.458, 1.006, 1.43, 0.51, 2.417, 2.485],
    [0.692, 1.094, 1.619, 1.707, 0.809, 2.131],
    [1.223, 0.333, 0.852, 2.437, 2.003, 0.719],
    [1.112, 1.435, 1.653, 1.781, 2.302, 1.035],
    [1.65, 0.796, 0.489, 0.771, 2.111, 1.702],
    [0.675, 2.219, 0.562, 2.213, 2.207, 0.695],
]
# Quartic by quadratic, v periodic with its seam knot of multiplicity 2: C0
# there, and the sheet turns back across it.
SEAM_SHEET = BSplineSurface.new_rational(4, 2, [[P(*p) for p in row] for row in SEAM_POLES], SEAM_WEIGHTS,
                                         [2.93, 3.83, 8.39], [5, 3, 5], [0.65, 1.27, 1.86, 3.11, 7.14, 9.36],
                                         [2, 1, 1, 1, 1, 2], False, True)
SEAM_CUT = analytic("plane", (0.57711, -0.262778, 0.803345), (0.5316, 0.2211, -0.8176))


def placements():
    """(label, factor, offset): the unit frame, and the corpus case's own
    (a thousand times larger, 1e8 from the origin)."""
    yield "unit", 1.0, (0.0, 0.0, 0.0)
    yield "corpus", 1e3, (100012345.0, -30000000.0, 7000.0)


SAMPLED = {}


def sampled(sheet):
    if id(sheet) not in SAMPLED:
        SAMPLED[id(sheet)] = Sampled(sheet, 48)
    return SAMPLED[id(sheet)]


def on_sheet_distance(sheet, points):
    start = np.array([sheet.project_point(P(*p))[:2] for p in points])
    return np.minimum(sampled(sheet).distance(points), sampled(sheet).distance_from(points, start))


@functools.lru_cache(maxsize=None)
def seam_branches():
    points_of = mc.evaluator(SEAM_SHEET)

    def evaluate(uv):
        p = points_of(uv)
        return SEAM_CUT.level(p), p
    return mc.contour(evaluate, SEAM_SHEET.u_bounds(), SEAM_SHEET.v_bounds(), 500, 800)


SEAM_CASES = [(label, k, offset, confusion, order)
              for label, k, offset in placements()
              for confusion in (1e-7, 1e-3, 3e-3, 4e-3, 1e-2)
              for order in ("plane first", "sheet first")]


@pytest.mark.parametrize("label, k, offset, confusion, order", SEAM_CASES,
                         ids=[f"{c[0]}-{c[3]:g}-{c[4].replace(' ', '-')}" for c in SEAM_CASES])
def test_a_sheet_folded_at_its_periodic_seam_is_walked_to_an_end(label, k, offset, confusion, order):
    t = Transform.scaling(P(0, 0, 0), k).then(Transform.translation(V(*offset)))
    plane, sheet = SEAM_CUT.surface.transformed(t), SEAM_SHEET.transformed(t)
    pair = (plane, sheet) if order == "plane first" else (sheet, plane)
    status, got = W.guarded(lambda: len(tavrilon.intersect_marching(*pair, Tolerance(confusion * k))), WATCH)
    assert status == "ok", (status, got)
    curves = tavrilon.intersect_marching(*pair, Tolerance(confusion * k))
    assert curves
    for c in curves:
        back = (curve_samples(c, 400) - np.array(offset)) / k
        assert float(np.max(SEAM_CUT.distance(back))) <= 2.0 * confusion
        assert float(np.max(on_sheet_distance(SEAM_SHEET, back[::4]))) <= 2.0 * confusion
    # Stretches off the curves by more than four confusions: at the fold a
    # turn narrower than that may be cut short, no branch may go.
    missing = 0.0
    expected = 0.0
    for b in seam_branches():
        off = distance_to_curves(b.points * k + np.array(offset), curves, 4.0 * confusion * k) > 4.0 * confusion * k
        steps = np.linalg.norm(np.diff(b.points, axis=0), axis=1)
        missing += float(np.sum(steps[off[:-1] & off[1:]]))
        expected += b.length
    assert missing <= (1e-3 if confusion < 1e-6 else 0.02) * expected


# A: biquadratic by quartic, polynomial. B: quadratic by linear, rational and
# periodic in u; it folds back along a line near u = 7.1, which the curve
# crosses: in space it comes to a cusp there.
CUSP_A_POLES = [
    [(-0.975014, -0.872721, 0.416786), (-1.03447, -0.736966, -0.200975), (-0.804389, -0.478056, 0.37918),
     (-0.974156, -0.211528, -0.427688), (-1.178155, 0.206919, 0.179237), (-0.947479, 0.428367, 0.245501),
     (-1.1831, 0.724823, 0.325258), (-1.062604, 1.190355, -0.038585)],
    [(-0.429448, -1.017373, -0.387892), (-0.383792, -0.784669, -0.447306), (-0.341564, -0.284325, -0.175554),
     (-0.462868, 0.010125, 0.42283), (-0.564894, 0.002293, 0.157707), (-0.494441, 0.288368, -0.27064),
     (-0.360979, 0.814898, -0.308068), (-0.435533, 1.152145, -0.036786)],
    [(-0.141232, -1.153042, 0.179193), (-0.079449, -0.731624, 0.048099), (0.198125, -0.541715, 0.377938),
     (-0.120522, -0.084322, -0.41403), (-0.108908, 0.25561, 0.345784), (0.115458, 0.41796, -0.013782),
     (-0.165065, 0.58833, -0.23912), (-0.091039, 0.898446, -0.122524)],
    [(0.468342, -1.117788, 0.379355), (0.457438, -0.609615, -0.402012), (0.595917, -0.310932, -0.019334),
     (0.422043, -0.168571, 0.123483), (0.353075, 0.271107, 0.241114), (0.423074, 0.302793, -0.298321),
     (0.342418, 0.548346, 0.118423), (0.460935, 0.965574, -0.333104)],
    [(0.991472, -1.198875, 0.251484), (1.123212, -0.835402, 0.0144), (1.077732, -0.47054, -0.293061),
     (0.994154, 0.015447, 0.445103), (1.160017, 0.283495, -0.010439), (1.054397, 0.521305, -0.416113),
     (1.097861, 0.788232, 0.113147), (1.197981, 0.969622, 0.184129)],
]
CUSP_B_POLES = [
    [(-1.157055, -1.135842, -0.127598), (-0.821986, -0.237334, 0.837343), (-0.865833, 0.320628, 0.540034),
     (-1.009116, 0.928936, 0.623096)],
    [(-0.265668, -1.025905, 0.899934), (-0.229536, -0.496654, 0.663818), (-0.154982, 0.503315, 0.902934),
     (-0.275492, 1.068715, -0.388368)],
    [(0.477755, -1.193155, -0.19551), (0.321464, -0.211711, 0.187579), (0.195433, 0.501121, 0.384476),
     (0.521843, 1.067171, -0.762551)],
    [(0.954177, -1.167675, -0.495462), (1.021239, -0.355516, 0.13327), (0.943336, 0.152925, -0.151446),
     (1.189832, 0.866025, 0.606466)],
]
CUSP_B_WEIGHTS = [
    [2.283, 0.7819, 0.5547, 1.092],
    [0.7824, 1.5722, 2.1479, 0.6089],
    [1.4143, 0.4973, 0.4567, 1.0777],
    [1.1707, 1.4994, 1.0603, 1.752],
]
CUSP_A = BSplineSurface(2, 4, [[P(*p) for p in row] for row in CUSP_A_POLES], [5.42, 6.43, 8.22, 9.97], [3, 1, 1, 3],
                        [-2.93, 2.62, 5.84], [5, 3, 5], False, False)
CUSP_B = BSplineSurface.new_rational(2, 1, [[P(*p) for p in row] for row in CUSP_B_POLES], CUSP_B_WEIGHTS,
                                     [0.11, 2.22, 7.02, 8.45], [2, 1, 1, 2], [10.15, 11.72, 15.24, 19.72],
                                     [2, 1, 1, 2], True, False)

CUSP_CASES = [(label, k, offset, confusion, order)
              for label, k, offset in (("unit", 1.0, (0.0, 0.0, 0.0)), ("k=1e-6", 1e-6, (0.0, 0.0, 0.0)),
                                       ("moved", 1.0, (5e5, 5e6, 100.0)))
              for confusion in (1e-3, 3e-3)
              for order in ("A first", "B first")]


@pytest.mark.parametrize("label, k, offset, confusion, order", CUSP_CASES,
                         ids=[f"{c[0]}-{c[3]:g}-{c[4].replace(' ', '-')}" for c in CUSP_CASES])
def test_a_curve_through_a_fold_turns_at_its_cusp_on_both_surfaces(label, k, offset, confusion, order):
    # Two walks that reach the fold from one side in space meet there: the
    # curve through their meeting turns back within the confusion of both
    # surfaces rather than swinging past the cusp.
    t = Transform.scaling(P(0, 0, 0), k).then(Transform.translation(V(*offset)))
    a, b = CUSP_A.transformed(t), CUSP_B.transformed(t)
    pair = (a, b) if order == "A first" else (b, a)
    curves = tavrilon.intersect_marching(*pair, Tolerance(confusion * k))
    assert curves
    for c in curves:
        back = (curve_samples(c, 500) - np.array(offset)) / k
        for s in (CUSP_A, CUSP_B):
            assert float(np.max(on_sheet_distance(s, back))) <= 2.0 * confusion
