/*
 * Finds points where two surfaces meet and follows each into a curve, gathering the curves in one
 * shared set. Two B-spline surfaces are seeded from their patch pairs first; other pairs, and
 * patch searches that did not complete, are seeded from a grid on each surface in turn. A seed
 * holds both parameters of one surface, then both of the other, and `meet` has to succeed on it
 * before it is traced.
 */
#include "intersect/marching.hpp"

#include <array>
#include <cstddef>

#include "fp.hpp"
#include "intersect/patch_pairs.hpp"
#include "intersect/trace_curve.hpp"
#include "intersect/traced_curves.hpp"

namespace tavrilon {

namespace {

constexpr std::size_t GRID = 25;
constexpr double UNBOUNDED_REACH = 10.0;

// Each end is replaced on its own: (0, ∞) becomes (0, 10).
std::pair<double, double> searched(std::pair<double, double> bounds) noexcept {
    return {is_finite(bounds.first) ? bounds.first : -UNBOUNDED_REACH,
            is_finite(bounds.second) ? bounds.second : UNBOUNDED_REACH};
}

double middle(const ParamRange& r) noexcept { return (r.first + r.second) * 0.5; }

}  // namespace

std::vector<ParamQuad> grid_seeds(const Surface& sampled, const Surface& other, const Tolerance& tol) {
    const auto [u_lo, u_hi] = searched(sampled.u_bounds());
    const auto [v_lo, v_hi] = searched(sampled.v_bounds());
    std::array<double, GRID> us{};
    std::array<double, GRID> vs{};
    for (std::size_t k = 0; k < GRID; ++k) {
        // Dividing by GRID - 1 puts samples on both ends of the range.
        us[k] = static_cast<double>(k) * (u_hi - u_lo) / static_cast<double>(GRID - 1) + u_lo;
        vs[k] = static_cast<double>(k) * (v_hi - v_lo) / static_cast<double>(GRID - 1) + v_lo;
    }
    std::vector<SurfaceProjection> samples(GRID * GRID);
    for (std::size_t i = 0; i < GRID; ++i) {
        for (std::size_t j = 0; j < GRID; ++j) {
            // Row i holds one v and column j one u, so a step of 1 in the index moves along u and
            // a step of GRID along v.
            samples[GRID * i + j] = other.project_point(sampled.eval_point(us[j], vs[i]), tol);
        }
    }
    // Ties pass, so equal samples side by side can all seed. A NaN on either side fails the
    // comparison.
    const auto not_above = [&](std::size_t at, std::size_t neighbour) {
        return samples[at].distance <= samples[neighbour].distance;
    };
    std::vector<ParamQuad> seeds;
    for (std::size_t i = 0; i < GRID; ++i) {
        for (std::size_t j = 0; j < GRID; ++j) {
            const std::size_t at = GRID * i + j;
            if (j > 0 && !not_above(at, at - 1)) continue;
            if (j + 1 < GRID && !not_above(at, at + 1)) continue;
            if (i > 0 && !not_above(at, at - GRID)) continue;
            if (i + 1 < GRID && !not_above(at, at + GRID)) continue;
            if (samples[at].distance != samples[at].distance) continue;
            const std::optional<ParamQuad> m =
                meet(sampled, other, {us[j], vs[i], samples[at].u, samples[at].v}, std::nullopt, tol.confusion);
            if (m) seeds.push_back(*m);
        }
    }
    return seeds;
}

std::vector<BSplineCurve3D> marching_intersection(const Surface& a, const Surface& b, const Tolerance& tol) {
    TracedCurves traced;
    const BSplineSurface* spline_a = a.get_if<BSplineSurface>();
    const BSplineSurface* spline_b = b.get_if<BSplineSurface>();
    if (spline_a != nullptr && spline_b != nullptr) {
        const PatchPairs pairs = patch_pairs(*spline_a, *spline_b, tol);
        for (const PatchPairLeaf& leaf : pairs.leaves) {
            // Only curves traced from earlier leaves can spare a transversal leaf; a leaf not
            // marked so is tried regardless.
            if (leaf.transversal && traced.crosses(leaf.region, tol)) continue;
            const ParamQuad seed{middle(leaf.a_u), middle(leaf.a_v), middle(leaf.b_u), middle(leaf.b_v)};
            if (const std::optional<ParamQuad> m = meet(a, b, seed, std::nullopt, tol.confusion)) {
                follow_intersection(traced, a, b, *m, tol);
            }
        }
        // An incomplete search falls through to the grids, keeping the curves traced so far.
        if (pairs.complete) return std::move(traced).curves();
    }
    std::vector<ParamQuad> seeds = grid_seeds(a, b, tol);
    // Seeds from b's grid lead with b's parameters; swapping the halves puts a's first, the order
    // the tracing below is given for (a, b).
    for (const ParamQuad& s : grid_seeds(b, a, tol)) seeds.push_back({s[2], s[3], s[0], s[1]});
    for (const ParamQuad& seed : seeds) follow_intersection(traced, a, b, seed, tol);
    return std::move(traced).curves();
}

}  // namespace tavrilon
