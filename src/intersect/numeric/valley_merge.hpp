#pragma once
// Steps that tell a family of equal distance minima (parallel or concentric
// curves, overlapping pieces) and where it is reported; absorb_minima
// (minima_families.hpp) decides with them. A flavour supplies the probe
// distance between a kept minimum and a target, whether the distance stays
// flat from the one to the other (flat_between, or along the valley's own
// course where that strays from the straight way), and the anchors a family
// may move to (side 0: at the first curve's base parameter, side 1: at the
// second's, the foot on the other curve followed along the family from the
// kept minimum; nothing where that point is no minimum):
//
//   double probe(const CurveCurveExtremum& kept, double f, double ds, double dt) const;
//   bool flat(const CurveCurveExtremum& kept, double ds, double dt, double d, double within, int probes) const;
//   std::optional<ValleyAnchor> anchor(const CurveCurveExtremum& kept, int side) const;

#include <algorithm>
#include <cmath>
#include <optional>

#include "intersect/numeric/curve_curve_extrema.hpp"
#include "math/stationary_slack.hpp"
#include "values/resolution.hpp"

namespace tavrilon {

// Where a valley would be represented, with the parameter differences from the
// kept minimum to it.
struct ValleyAnchor {
    CurveCurveExtremum at;
    double ds;
    double dt;
};

// Whether the distance stays within `confusion` of the kept minimum's at
// `probes` evenly spaced probes (seven by default) towards a target at
// (ds, dt) with distance d, whose own distance differs by at most
// `confusion`.
template <class Flavour>
bool flat_between(const Flavour& flavour, const CurveCurveExtremum& kept, double ds, double dt, double d,
                  double confusion, int probes = 7) {
    if (!(std::abs(kept.distance - d) <= confusion)) return false;
    // Towards the kept minimum itself (several seeds often end at the very
    // same point) every probe is that point: one tells for all.
    if (ds == 0.0 && dt == 0.0) probes = 1;
    const double step = 1.0 / static_cast<double>(probes + 1);
    for (int i = 1; i <= probes; ++i) {
        const double f = static_cast<double>(i) * step;
        const double p = flavour.probe(kept, f, ds, dt);
        if (!(std::abs(p - kept.distance) <= confusion)) return false;
    }
    return true;
}

// The probes between two minima come in rounds of seven, one round per seed
// box between them, at most this many.
inline constexpr int PROBE_ROUNDS = 16;
// The probes on the way from a family's kept minimum to its anchor. The way
// can cross many crests and crossings of the curves (a run to the base round
// a whole wavy loop): few evenly spaced probes can fall on crests of equal
// distance alone, so it is probed as densely as the widest join of a family.
inline constexpr int ANCHOR_PROBES = 8 * PROBE_ROUNDS - 1;

// Where a family of equal minima or an overlap through `kept` (its lowest
// member as found) is reported, whichever curve comes first: at the first
// curve's base parameter when the family reaches it (the distance stays
// within `within` of the anchor's at every one of ANCHOR_PROBES on the way
// there), else at the second curve's, else at `kept` itself. Every search
// reports its families here.
template <class Flavour>
CurveCurveExtremum family_anchor(const Flavour& flavour, const CurveCurveExtremum& kept, double within) {
    for (const int side : {0, 1}) {
        const std::optional<ValleyAnchor> anchor = flavour.anchor(kept, side);
        if (anchor && flavour.flat(kept, anchor->ds, anchor->dt, anchor->at.distance, within, ANCHOR_PROBES)) {
            return anchor->at;
        }
    }
    return kept;
}

// Distances equal within what the minimiser resolves at a minimum of
// distance d at a point p of the first curve, `centre` the middle of both
// curves (what it resolves grows with the reach from there, so that moving
// both curves changes nothing), or within what doubles resolve at p, never
// beyond confusion.
inline double equal_distance_within(double d, Point3D p, Point3D centre, double confusion) noexcept {
    const Vector3D off = p - centre;
    const double local = std::max({std::abs(off.x), std::abs(off.y), std::abs(off.z)});
    return std::min(confusion, std::max(SETTLED_SHARE * (d + local), rounding_of(reach_of(p), d)));
}

}  // namespace tavrilon
