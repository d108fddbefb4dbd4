#pragma once
// Shared helpers of the marching tests: B-spline surface makers (bilinear
// squares, walls, the two wavy rational sheets, a roof), the analytic surfaces
// several tests meet, and the oracles every traced curve must pass.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

#include "curves/bspline/bspline_curve.hpp"
#include "intersect/marching/grid_seeds.hpp"
#include "intersect/marching/patch_pairs.hpp"
#include "intersect/marching/surface_meet.hpp"
#include "intersect/marching/traced_curves.hpp"
#include "intersect_support.hpp"
#include "surfaces/surface.hpp"
#include "values/transform.hpp"

namespace tavrilon::itest {

// Clamped uniform distinct knots on [0, 1] and their multiplicities.
struct DirectionKnots {
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
};

inline DirectionKnots uniform_clamped(std::size_t poles, std::size_t degree) {
    DirectionKnots d;
    const std::size_t spans = poles - degree;
    for (std::size_t i = 0; i <= spans; ++i) {
        d.knots.push_back(static_cast<double>(i) / static_cast<double>(spans));
        d.mults.push_back(i == 0 || i == spans ? static_cast<std::uint32_t>(degree + 1) : 1u);
    }
    return d;
}

inline BSplineSurface spline_surface(std::size_t du, std::size_t dv, std::vector<std::vector<Point3D>> poles,
                                     std::optional<std::vector<std::vector<double>>> weights = std::nullopt) {
    const DirectionKnots ku = uniform_clamped(poles.size(), du);
    const DirectionKnots kv = uniform_clamped(poles.front().size(), dv);
    return BSplineSurface::make(du, dv, std::move(poles), std::move(weights), ku.knots, ku.mults, kv.knots, kv.mults,
                                false, false)
        .value();
}

// The bilinear patch with corners p00 (u = 0, v = 0), p01, p10, p11.
inline BSplineSurface bilinear(Point3D p00, Point3D p01, Point3D p10, Point3D p11) {
    return spline_surface(1, 1, {{p00, p01}, {p10, p11}});
}

// The unit squares z = 0 and y = 0 over x in [0, 1], crossing along the x
// axis.
inline BSplineSurface square_z0() { return bilinear(P(0, -1, 0), P(0, 1, 0), P(1, -1, 0), P(1, 1, 0)); }
inline BSplineSurface square_y0() { return bilinear(P(0, 0, -1), P(0, 0, 1), P(1, 0, -1), P(1, 0, 1)); }

// The two 12 x 12 bicubic rational sheets over [0, 11]², waved differently.
inline BSplineSurface wavy_sheet() {
    std::vector<std::vector<Point3D>> poles(12);
    std::vector<std::vector<double>> weights(12);
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            poles[i].push_back({double(i), double(j), 1.4 * std::sin(0.7 * i) * std::cos(0.55 * j) + 0.08 * (i - j)});
            weights[i].push_back(1.0 + 0.2 * std::sin(1.3 * i) * std::cos(0.9 * j));
        }
    }
    return spline_surface(3, 3, std::move(poles), std::move(weights));
}

inline BSplineSurface second_wavy_sheet() {
    std::vector<std::vector<Point3D>> poles(12);
    std::vector<std::vector<double>> weights(12);
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            poles[i].push_back(
                {i + 0.3 * std::sin(0.5 * j), double(j), 0.9 * std::cos(0.45 * i + 0.35 * j) - 0.1 + 0.05 * i});
            weights[i].push_back(1.0 + 0.15 * std::cos(1.1 * i - 0.6 * j));
        }
    }
    return spline_surface(3, 3, std::move(poles), std::move(weights));
}

// A surface mapped by a transform (one that keeps it valid).
inline Surface transformed(const Surface& s, const Transform& t) {
    return std::visit(
        [&](const auto& x) -> Surface {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, BSplineSurface>) {
                return Surface{x.transformed(t)};
            } else {
                return Surface{x.transformed(t).value()};
            }
        },
        s.variant());
}

// Every traced curve lies on both surfaces within 10·confusion along its
// whole length: at 41 even samples and at the quarters of every knot span
// (between the traced points it was fitted to); and consecutive even samples
// never turn back.
inline void expect_on_both(const BSplineCurve3D& curve, const Surface& a, const Surface& b,
                           const Tolerance& tol = kTol) {
    const auto [lo, hi] = curve.bounds();
    std::vector<double> at;
    for (int k = 0; k <= 40; ++k) at.push_back(lo + (hi - lo) * k / 40.0);
    const std::span<const double> knots = curve.knots();
    for (std::size_t i = 0; i + 1 < knots.size(); ++i) {
        for (const double f : {0.25, 0.5, 0.75}) at.push_back(knots[i] + f * (knots[i + 1] - knots[i]));
    }
    const Tolerance exact{0.0, tol.angular, tol.parametric};
    for (const double u : at) {
        const Point3D p = curve.eval_point(u);
        EXPECT_LE(a.project_point(p, exact).distance, 10.0 * tol.confusion) << p.x << " " << p.y << " " << p.z;
        EXPECT_LE(b.project_point(p, exact).distance, 10.0 * tol.confusion) << p.x << " " << p.y << " " << p.z;
    }
    for (std::size_t k = 2; k <= 40; ++k) {
        const Point3D p0 = curve.eval_point(at[k - 2]);
        const Point3D p1 = curve.eval_point(at[k - 1]);
        const Point3D p2 = curve.eval_point(at[k]);
        EXPECT_GT(dot(p1 - p0, p2 - p1), 0.0) << "doubles back at " << k;
    }
}

// Surfaces the marching tests share: the plane z = 0, the unit sphere, and
// two cylinders of radii 1 and 2 whose axes cross at right angles at the
// origin.
inline const Surface kPlaneZ0{plane(P(0, 0, 0), V(0, 0, 1))};
inline const Surface kUnitSphere{sphere(P(0, 0, 0), 1.0)};
inline const Surface kThin{cylinder(P(0, 0, 0), V(1, 0, 0), 1.0)};
inline const Surface kThick{cylinder(P(0, 0, 0), V(0, 0, 1), 2.0)};

// A roof: two planes of a degree-1 surface folded at u = 0.5 along the ridge
// x = 1, z = 0.5.
inline BSplineSurface roof_surface() {
    return BSplineSurface::make(1, 1,
                                {{P(0, 0, 0), P(0, 1, 0)}, {P(1, 0, 0.5), P(1, 1, 0.5)}, {P(2, 0, 0), P(2, 1, 0)}},
                                std::nullopt, {0.0, 0.5, 1.0}, {2, 1, 2}, {0.0, 1.0}, {2, 2}, false, false)
        .value();
}

// The leaves of for_each_patch_pair in the order they were accepted;
// `complete` is false when a pair was accepted at the depth limit or with the
// split budget spent.
struct PatchPairs {
    std::vector<PatchPairLeaf> leaves;
    bool complete = true;
};

inline PatchPairs patch_pairs(const BSplineSurface& a, const BSplineSurface& b, const Tolerance& tol) {
    PatchPairs result;
    result.complete = for_each_patch_pair(
        a, b, tol, [&](const PatchPairLeaf& leaf, const PieceNets&) { result.leaves.push_back(leaf); });
    return result;
}

// The seeds of grid_seeds, collected.
inline std::vector<ParamQuad> grid_seeds(const Surface& sampled, const Surface& other,
                                         std::pair<double, double> u_range, std::pair<double, double> v_range,
                                         const Tolerance& tol) {
    std::vector<ParamQuad> seeds;
    tavrilon::grid_seeds(sampled, other, u_range, v_range, tol, nullptr, 0,
                         [&](const ParamQuad& q) { seeds.push_back(q); });
    return seeds;
}

// Every chain of a store, gathered.
inline std::vector<Chain> chains_of(const TracedCurves& traced) {
    std::vector<Chain> out;
    for (const ChainPlan& plan : traced.chain_plans()) out.push_back(traced.gather(plan));
    return out;
}

// The parameters of the meeting point meet_at finds.
inline std::optional<ParamQuad> meet(const Surface& a, const Surface& b, const ParamQuad& seed,
                                     const std::optional<StepPlane>& plane, double confusion) {
    const std::optional<MeetingPoint> m = meet_at(a, b, seed, plane, confusion);
    if (!m) return std::nullopt;
    return m->at;
}

}  // namespace tavrilon::itest
