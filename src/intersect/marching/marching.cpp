#include "intersect/marching/marching.hpp"

#include <array>
#include <cstddef>

#include "values/fp.hpp"
#include "intersect/marching/leaf_seeds.hpp"
#include "intersect/marching/march_limits.hpp"
#include "intersect/marching/patch_pairs.hpp"
#include "intersect/marching/trace_curve.hpp"
#include "intersect/marching/traced_curves.hpp"
#include "intersect/marching/traced_fit.hpp"

namespace tavrilon {

namespace {

constexpr std::size_t GRID = 25;
constexpr double UNBOUNDED_REACH = 10.0;
constexpr double LARGEST_CONFUSION = 0.1;
// Where Newton's method fails from a grid sample that is nearest to the other
// surface among its neighbours, the surfaces are nearly parallel there (a
// turning point of their distance) and a small loop may surround it: it is
// tried again from these shares of a grid step around the sample.
constexpr std::array<double, 2> RING_SHARES{0.5, 0.125};

std::pair<double, double> searched(std::pair<double, double> bounds) noexcept {
    return {is_finite(bounds.first) ? bounds.first : -UNBOUNDED_REACH,
            is_finite(bounds.second) ? bounds.second : UNBOUNDED_REACH};
}

}  // namespace

std::vector<ParamQuad> grid_seeds(const Surface& sampled, const Surface& other, const Tolerance& tol) {
    const auto [u_lo, u_hi] = searched(sampled.u_bounds());
    const auto [v_lo, v_hi] = searched(sampled.v_bounds());
    std::array<double, GRID> us{};
    std::array<double, GRID> vs{};
    for (std::size_t k = 0; k < GRID; ++k) {
        us[k] = static_cast<double>(k) * (u_hi - u_lo) / static_cast<double>(GRID - 1) + u_lo;
        vs[k] = static_cast<double>(k) * (v_hi - v_lo) / static_cast<double>(GRID - 1) + v_lo;
    }
    std::vector<Point3D> points(GRID * GRID);
    std::vector<SurfaceProjection> samples(GRID * GRID);
    for (std::size_t i = 0; i < GRID; ++i) {
        for (std::size_t j = 0; j < GRID; ++j) {
            points[GRID * i + j] = sampled.eval_point(us[j], vs[i]);
            samples[GRID * i + j] = other.project_point(points[GRID * i + j], tol);
        }
    }
    const double du = (u_hi - u_lo) / static_cast<double>(GRID - 1);
    const double dv = (v_hi - v_lo) / static_cast<double>(GRID - 1);
    std::vector<ParamQuad> seeds;
    for (std::size_t i = 0; i < GRID; ++i) {
        for (std::size_t j = 0; j < GRID; ++j) {
            const std::size_t at = GRID * i + j;
            const double d = samples[at].distance;
            if (d != d) continue;
            // A sample no farther from the other surface than from a grid
            // neighbour may be next to a curve passing between samples; one
            // nearer than every neighbour to a turning point of the distance.
            bool lowest = true;
            double cell = 0.0;
            const auto neighbour = [&](std::size_t n) {
                lowest = lowest && d <= samples[n].distance;
                cell = max_ignoring_nan(cell, distance(points[at], points[n]));
            };
            if (j > 0) neighbour(at - 1);
            if (j + 1 < GRID) neighbour(at + 1);
            if (i > 0) neighbour(at - GRID);
            if (i + 1 < GRID) neighbour(at + GRID);
            if (!lowest && !(d <= cell)) continue;
            if (const std::optional<ParamQuad> m =
                    meet(sampled, other, {us[j], vs[i], samples[at].u, samples[at].v}, std::nullopt, tol.confusion)) {
                seeds.push_back(*m);
                continue;
            }
            if (!lowest) continue;
            for (const double share : RING_SHARES) {
                const std::array<std::array<double, 2>, 4> around{
                    {{us[j] + share * du, vs[i]}, {us[j] - share * du, vs[i]}, {us[j], vs[i] + share * dv},
                     {us[j], vs[i] - share * dv}}};
                for (const auto& [u, v] : around) {
                    const SurfaceProjection p = other.project_point(sampled.eval_point(u, v), tol);
                    if (const std::optional<ParamQuad> m =
                            meet(sampled, other, {u, v, p.u, p.v}, std::nullopt, tol.confusion)) {
                        seeds.push_back(*m);
                    }
                }
            }
        }
    }
    return seeds;
}

std::vector<BSplineCurve3D> marching_intersection(const Surface& a, const Surface& b, const Tolerance& tol) {
    if (tol.confusion > LARGEST_CONFUSION) return {};
    const MarchLimits limits = march_limits(a, b, tol);
    const Tolerance working = limits.tolerance(tol);
    TracedCurves traced(2.0 * limits.longest_step, limits.same_curve());
    const auto follow = [&](const ParamQuad& seed) { follow_intersection(traced, a, b, seed, limits); };

    bool seeded = false;
    const BSplineSurface* spline_a = a.get_if<BSplineSurface>();
    const BSplineSurface* spline_b = b.get_if<BSplineSurface>();
    if (spline_a != nullptr && spline_b != nullptr) {
        // Each seed is traced as soon as it is found, so that the crossings
        // the new curve makes are not met and tested again.
        const SeedSink trace_seed = follow;
        seeded = for_each_patch_pair(*spline_a, *spline_b, working,
                                     [&](const PatchPairLeaf& leaf, const PieceNets& nets) {
                                         leaf_seeds(a, b, leaf, nets, limits.confusion, &traced, trace_seed);
                                     });
    }
    if (!seeded) {
        std::vector<ParamQuad> seeds = grid_seeds(a, b, working);
        for (const ParamQuad& s : grid_seeds(b, a, working)) seeds.push_back({s[2], s[3], s[0], s[1]});
        for (const ParamQuad& seed : seeds) follow(seed);
    }

    std::vector<BSplineCurve3D> curves;
    for (Chain& chain : traced.chains()) {
        if (std::optional<BSplineCurve3D> c = fit_chain(std::move(chain), a, b, limits)) curves.push_back(std::move(*c));
    }
    return curves;
}

}  // namespace tavrilon
