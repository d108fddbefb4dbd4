#include "intersect/marching/marching.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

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
// Where Newton's method fails from a grid sample that is nearest to the other
// surface among its neighbours, the surfaces are nearly parallel there (a
// turning point of their distance) and a small loop may surround it: it is
// tried again from these shares of a grid step around the sample.
constexpr std::array<double, 2> RING_SHARES{0.5, 0.125};
// A traced point within this share of a grid step of a cell's edge passes
// beside the cell across it too.
constexpr double EDGE_SHARE = 0.25;

}  // namespace

void grid_seeds(const Surface& sampled, const Surface& other, std::pair<double, double> u_range,
                std::pair<double, double> v_range, const Tolerance& tol, const TracedCurves* traced, std::size_t side,
                const SeedSink& found) {
    const auto [u_lo, u_hi] = u_range;
    const auto [v_lo, v_hi] = v_range;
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
    // The grid cells that traced curves pass through, from the parameters of
    // their points on the sampled surface (periodic ones taken into range).
    std::vector<bool> crossed((GRID - 1) * (GRID - 1), false);
    std::size_t marked = 0;
    // The cells a point at x in one direction lies in or beside (within a
    // share of a step of their edge): first and last index.
    const auto cells_of = [&](double x, double lo, double step, std::optional<double> period) {
        if (period && *period > 0.0) x = lo + std::fmod(x - lo, *period) + (x < lo ? *period : 0.0);
        const double at = (x - lo) / step;
        const double last = static_cast<double>(GRID - 2);
        const double from = std::floor(at - EDGE_SHARE);
        const double to = std::floor(at + EDGE_SHARE);
        return std::pair{from < 0.0 ? 0.0 : from, to > last ? last : to};
    };
    const auto mark = [&] {
        if (traced == nullptr) return;
        const std::vector<Fragment>& fragments = traced->fragments();
        for (; marked < fragments.size(); ++marked) {
            for (const TracedPoint& p : fragments[marked].points) {
                const auto [i0, i1] = cells_of(p.at[side + 1], v_lo, dv, sampled.v_period());
                const auto [j0, j1] = cells_of(p.at[side], u_lo, du, sampled.u_period());
                for (double ci = i0; ci <= i1; ++ci) {
                    for (double cj = j0; cj <= j1; ++cj) {
                        crossed[(GRID - 1) * static_cast<std::size_t>(ci) + static_cast<std::size_t>(cj)] = true;
                    }
                }
            }
        }
    };
    // Whether a traced curve passes through a cell with sample (i, j) as a
    // corner.
    const auto beside_traced = [&](std::size_t i, std::size_t j) {
        for (std::size_t ci = i > 0 ? i - 1 : 0; ci <= i && ci < GRID - 1; ++ci) {
            for (std::size_t cj = j > 0 ? j - 1 : 0; cj <= j && cj < GRID - 1; ++cj) {
                if (crossed[(GRID - 1) * ci + cj]) return true;
            }
        }
        return false;
    };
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
            // The curve passing between samples beside a traced one is that.
            mark();
            if (!lowest && beside_traced(i, j)) continue;
            if (const std::optional<ParamQuad> m =
                    meet(sampled, other, {us[j], vs[i], samples[at].u, samples[at].v}, std::nullopt, tol.confusion)) {
                found(*m);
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
                        found(*m);
                    }
                }
            }
        }
    }
}

std::vector<ParamQuad> grid_seeds(const Surface& sampled, const Surface& other, std::pair<double, double> u_range,
                                  std::pair<double, double> v_range, const Tolerance& tol) {
    std::vector<ParamQuad> seeds;
    grid_seeds(sampled, other, u_range, v_range, tol, nullptr, 0, [&](const ParamQuad& q) { seeds.push_back(q); });
    return seeds;
}

std::vector<BSplineCurve3D> marching_intersection(const Surface& a, const Surface& b, const Tolerance& tol) {
    const MarchLimits limits = march_limits(a, b, tol);
    if (limits.too_coarse()) return {};
    const Tolerance working = limits.tolerance(tol);
    TracedCurves traced(2.0 * limits.longest_step, limits.same_curve(), limits.band());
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
        // Each seed is traced as soon as it is met, so that samples beside
        // its curve need no meeting point of their own.
        grid_seeds(a, b, limits.domain[0], limits.domain[1], working, &traced, 0, follow);
        grid_seeds(b, a, limits.domain[2], limits.domain[3], working, &traced, 2,
                   [&](const ParamQuad& s) { follow({s[2], s[3], s[0], s[1]}); });
    }

    std::vector<BSplineCurve3D> curves;
    for (Chain& chain : traced.chains()) {
        if (std::optional<BSplineCurve3D> c = fit_chain(std::move(chain), a, b, limits)) curves.push_back(std::move(*c));
    }
    return curves;
}

}  // namespace tavrilon
