"""intersect_marching at coarse confusions where the surfaces cross at a
shallow angle (a sine of 0.08 to 0.14) along a stretch of the curve: the
curve stays whole, within the band c / sin of the contour oracle's points.

A is a ruled cubic strip and B a rational bicubic-biquadratic sheet, both
about 6 across; their two curves measure 14.81 together."""
import functools

import numpy as np
import pytest

import tavrilon
from tavrilon import Point3D as P, Tolerance
from tavrilon.surfaces import BSplineSurface

from marching_oracle import Sampled, curve_samples, distance_to_curves, oracle_points


def strip():
    return BSplineSurface(1, 3, [[P(-3.02612656161, -3.0574056157, -0.826191641757),
         P(-3.12658784484, -1.72370090219, -0.211848397998),
         P(-3.10865953815, -0.717506797987, 0.0497758948259),
         P(-3.097818579, 0.644006546793, -0.619115015391),
         P(-2.80908130838, 1.79652871935, -0.951469694273),
         P(-2.92242102667, 3.15051132166, -0.220213287425)],
        [P(2.8090583868, -2.99295361994, -0.162658479583),
         P(2.91288729061, -1.94242863309, -0.736890238322),
         P(2.81786298305, -0.574644314771, 0.0784764675887),
         P(2.91630289465, 0.669844407362, -0.501400545635),
         P(3.04492387737, 1.75090629576, 0.716195622698),
         P(2.94366810502, 2.871109216, -0.802705731919)]],
        [0.0, 1.0],
        [2, 2],
        [0.0, 0.3333333333333333, 0.6666666666666666, 1.0],
        [4, 1, 1, 4], False, False)


def sheet():
    return BSplineSurface.new_rational(3, 2, [[P(-2.83802215657, -2.90308063532, 0.280851154956),
         P(-3.16568793777, -1.12475885287, -0.390460725581),
         P(-3.07779580784, 0.948165063086, -0.268842136351),
         P(-3.19798742173, 2.85234378778, -0.143935637159)],
        [P(-1.43767407883, -3.16101458532, 0.913264852269),
         P(-1.69030000712, -1.07804848181, -0.805905704306),
         P(-1.67882443185, 0.95248604485, 0.201146829301),
         P(-1.35117963521, 3.17408404031, -0.0204623545811)],
        [P(-0.0159983140013, -3.09779791736, -0.491262261321),
         P(0.183767431534, -1.15371327546, 0.355190312959),
         P(-0.158232655398, 1.0504270516, -0.901484161978),
         P(-0.176916706382, 3.08057810918, 0.372549781718)],
        [P(1.35419121839, -3.13707038338, 0.0911575188685),
         P(1.68616025898, -0.946304044495, 0.0279199948104),
         P(1.43244308667, 0.812449256255, -0.640441061375),
         P(1.52332274362, 3.09746471, 0.881051288059)],
        [P(2.80841827092, -2.83926923483, 0.468414938467),
         P(3.16623642412, -0.974661645348, -0.0173283934058),
         P(2.95414244826, 1.14908825345, -0.300324656457),
         P(3.02861897761, 3.11937607304, 0.346021699043)]],
        [[1.384396864209, 1.772415971944, 1.511884413309, 1.807521719869],
        [1.026907662742, 1.735724887577, 1.808257437741, 0.949790159513],
        [1.471390840761, 0.794729217653, 0.612745446972, 1.96206388859],
        [1.74917645469, 0.819554262161, 1.071949464061, 1.191933521861],
        [1.058905158186, 0.664384537992, 0.820057969098, 1.96063205875]],
        [0.0, 0.40332135992803975, 1.0],
        [4, 1, 4],
        [0.0, 0.28413273643860254, 1.0],
        [3, 1, 3], False, False)


@functools.cache
def expected_points():
    return oracle_points(strip(), sheet(), 96)


# Where the curves cross least steeply the sine is 0.08: a curve may stray
# up to 12.5 confusions from the exact one there.
STRAY = 15.0


@pytest.mark.parametrize("confusion", [1e-3, 3e-3, 5e-3, 1e-2])
@pytest.mark.parametrize("swap", [False, True], ids=["strip first", "sheet first"])
def test_shallow_crossing_stays_whole_at_coarse_confusions(confusion, swap):
    a, b = strip(), sheet()
    expected = expected_points()
    assert len(expected) > 100
    curves = tavrilon.intersect_marching(*((b, a) if swap else (a, b)), Tolerance(confusion))
    assert len(curves) == 2, [c.bounds() for c in curves]
    missed = distance_to_curves(expected, curves, STRAY * confusion) > STRAY * confusion
    assert not missed.any(), expected[missed][:5]
    pts = np.vstack([curve_samples(c, 400) for c in curves])
    for s in (a, b):
        assert float(np.max(Sampled(s, 64).distance(pts))) <= 2.0 * confusion
