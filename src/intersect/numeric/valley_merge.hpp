#pragma once
// Collapsing each continuous family of equal distance minima (parallel or
// concentric curves, overlapping pieces) to one representative. A flavour
// supplies the probe distance between a kept minimum and a target, the
// parameter differences, and the anchors a valley may move to (side 0: at the
// first curve's base parameter, side 1: at the second's; nothing where that
// point is no minimum):
//
//   double probe(const CurveCurveExtremum& kept, double f, double ds, double dt) const;
//   double first_difference(double s, double s_kept) const;
//   double second_difference(double t, double t_kept) const;
//   std::optional<ValleyAnchor> anchor(const CurveCurveExtremum& kept, int side) const;

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "intersect/numeric/curve_curve_extrema.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// Where a valley would be represented, with the parameter differences from the
// kept minimum to it and what doubles resolve of the distance there.
struct ValleyAnchor {
    CurveCurveExtremum at;
    double ds;
    double dt;
    double rounding;
};

// Distances equal within what the minimiser resolves: this fraction of the
// distance and of the shapes' size.
inline constexpr double EQUAL_DISTANCE = 0x1p-30;

// Whether a valley above confusion may be represented at its anchor: only a
// family of equal minima, the anchor as low as the kept minimum within what
// the minimiser or doubles resolve; else the kept minimum is the valley's
// lowest point.
inline bool equal_at_anchor(const CurveCurveExtremum& kept, const ValleyAnchor& anchor, double confusion) noexcept {
    return kept.distance <= confusion ||
           anchor.at.distance - kept.distance <= std::max(EQUAL_DISTANCE * kept.distance, anchor.rounding);
}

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

// Where a family through `kept` is reported, whichever curve comes first: at
// the first curve's base parameter when the family reaches it, else at the
// second curve's; nothing when `reaches` accepts neither anchor.
template <class Flavour, class Reaches>
std::optional<CurveCurveExtremum> family_anchor(const Flavour& flavour, const CurveCurveExtremum& kept,
                                                Reaches&& reaches) {
    for (const int side : {0, 1}) {
        const std::optional<ValleyAnchor> anchor = flavour.anchor(kept, side);
        if (anchor && reaches(*anchor)) return anchor->at;
    }
    return std::nullopt;
}

// Sorts by distance, drops every minimum that lies in one flat valley with a
// minimum kept before it, and moves each valley that took in a minimum with
// distinct parameters to its anchor when the valley reaches it.
template <class Flavour>
std::vector<CurveCurveExtremum> merge_valleys(const Flavour& flavour, std::vector<CurveCurveExtremum> extrema,
                                              const Tolerance& tol) {
    sort_by_distance(extrema);
    struct Kept {
        CurveCurveExtremum extremum;
        bool valley;
    };
    std::vector<Kept> kept;
    kept.reserve(extrema.size());
    const double c = tol.confusion;
    for (const CurveCurveExtremum& e : extrema) {
        bool taken = false;
        for (Kept& k : kept) {
            const double ds = flavour.first_difference(e.first_param, k.extremum.first_param);
            const double dt = flavour.second_difference(e.second_param, k.extremum.second_param);
            if (!flat_between(flavour, k.extremum, ds, dt, e.distance, c)) continue;
            // A minimum with other parameters (the short way round a
            // periodic curve) makes the kept one a valley.
            if (!within_parametric(ds, k.extremum.first_param, tol.parametric) ||
                !within_parametric(dt, k.extremum.second_param, tol.parametric)) {
                k.valley = true;
            }
            taken = true;
            break;
        }
        if (!taken) kept.push_back({e, false});
    }

    std::vector<CurveCurveExtremum> result;
    result.reserve(kept.size());
    for (Kept& k : kept) {
        if (k.valley) {
            const std::optional<CurveCurveExtremum> at = family_anchor(flavour, k.extremum, [&](const ValleyAnchor& a) {
                return equal_at_anchor(k.extremum, a, c) &&
                       flat_between(flavour, k.extremum, a.ds, a.dt, a.at.distance, c);
            });
            if (at) k.extremum = *at;
        }
        result.push_back(k.extremum);
    }
    return result;
}

}  // namespace tavrilon
