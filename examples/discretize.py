"""Discretize curves into polylines with a proven bound on each segment's chord
deviation and, when asked, its angle deviation.

Run with: python examples/discretize.py [--plot discretize.png]
"""
import argparse
import importlib.util
import math

from tavrilon import Discretization3D, Frame3D, Point3D
from tavrilon.curves import BSplineCurve3D, Circle3D


def segment_distance(p: Point3D, a: Point3D, b: Point3D) -> float:
    """The distance from p to the segment from a to b."""
    ab, ap = (b.x - a.x, b.y - a.y, b.z - a.z), (p.x - a.x, p.y - a.y, p.z - a.z)
    s = max(0.0, min(1.0, sum(x * y for x, y in zip(ab, ap)) / sum(x * x for x in ab)))
    return math.dist(ap, [s * x for x in ab])


def check(curve: BSplineCurve3D, d: Discretization3D) -> None:
    """Sample every segment: the curve never leaves its stated chord bound."""
    for i, bound in enumerate(d.chord_deviations):
        t0, t1 = d.parameters[i], d.parameters[i + 1]
        samples = curve.eval_points([t0 + (t1 - t0) * k / 20 for k in range(21)])
        assert max(segment_distance(p, d.points[i], d.points[i + 1]) for p in samples) <= bound + 1e-12


waves = [Point3D(x, math.sin(x) * (1 + x / 4), 0) for x in (0.5 * k for k in range(17))]
curve = BSplineCurve3D.interpolate(waves, 3)
chord_only = curve.discretize(0.05)
with_angle = curve.discretize(0.05, 0.1)
for name, d in (("chord <= 0.05", chord_only), ("chord <= 0.05, angle <= 0.1", with_angle)):
    check(curve, d)
    print(f"{name:<28} {len(d.points):3} points, largest chord deviation {max(d.chord_deviations):.4f},",
          f"largest angle deviation {max(d.angle_deviations):.4f}")

circle = Circle3D.from_frame(Frame3D.world(), 1.0)
for deviation in (1e-2, 1e-4, 1e-6):
    print(f"unit circle within {deviation:.0e}: {len(circle.discretize(deviation).points)} points")

parser = argparse.ArgumentParser(description=__doc__)
parser.add_argument("--plot", metavar="PNG", help="draw both polylines over the curve into this file")
args = parser.parse_args()
if args.plot and importlib.util.find_spec("matplotlib") is None:
    print("--plot needs matplotlib (python -m pip install matplotlib)")
elif args.plot:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fine = curve.eval_points([curve.bounds()[1] * k / 800 for k in range(801)])
    fig, axes = plt.subplots(2, 1, figsize=(7, 4.6), sharex=True)
    for ax, (title, d) in zip(axes, (("max_chord_deviation=0.05", chord_only),
                                     ("max_chord_deviation=0.05, max_angle_deviation=0.1", with_angle))):
        ax.plot([p.x for p in fine], [p.y for p in fine], color="0.6", lw=4, label="curve")
        ax.plot([p.x for p in d.points], [p.y for p in d.points], "o-", color="C3", ms=3, lw=1, label="polyline")
        ax.set_title(f"{title}: {len(d.points)} points", fontsize=10)
    axes[0].legend(loc="upper left", fontsize=8)
    fig.tight_layout()
    fig.savefig(args.plot, dpi=80)
    print("drew", args.plot)
