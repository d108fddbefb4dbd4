#pragma once
// Line with torus the straightforward way, the reference for the solver's
// fast containment gauge: the solver's quartic along the line, with every
// question the touching-roots solver asks and every root answered by the
// torus's own point test, hits sorted by line parameter.

#include <algorithm>
#include <span>
#include <vector>

#include "intersect/closed_form/line_torus.hpp"
#include "intersect/closed_form/tolerance_floor.hpp"
#include "math/touching_roots.hpp"

namespace tavrilon::reference {

inline LineTorusIntersection line_torus(const Line3D& line, const Torus& torus, const Tolerance& given) {
    const Tolerance tol = floored(given);
    const auto [t0, quartic] = line_torus_quartic(line, torus);
    const RealRootList roots = quartic_roots_touching(
        std::span<const double, 5>(quartic), tol.confusion,
        [&](double tau) { return torus.contains(line.eval_point(t0 + tau), tol); });
    std::vector<LineTorusHit> hits;
    for (const RealRoot& root : roots) {
        const double t = t0 + root.value;
        const Point3D p = line.eval_point(t);
        const auto [u, v] = torus.parameters_of(p);
        if (distance(p, torus.eval_point(u, v)) > tol.confusion) continue;
        hits.push_back({u, v, t, p, root.multiplicity});
    }
    if (hits.empty()) return intersection::Empty{};
    std::stable_sort(hits.begin(), hits.end(), [](const LineTorusHit& a, const LineTorusHit& b) { return a.t < b.t; });
    intersection::Hits<LineTorusHit> out;
    for (const LineTorusHit& h : hits) out.hits.push(h);
    return out;
}

}  // namespace tavrilon::reference
