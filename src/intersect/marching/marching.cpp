#include "intersect/marching/marching.hpp"

#include "intersect/marching/grid_seeds.hpp"
#include "intersect/marching/leaf_seeds.hpp"
#include "intersect/marching/march_limits.hpp"
#include "intersect/marching/patch_pairs.hpp"
#include "intersect/marching/trace_curve.hpp"
#include "intersect/marching/traced_curves.hpp"
#include "intersect/marching/traced_fit.hpp"

namespace tavrilon {

std::vector<BSplineCurve3D> marching_intersection(const Surface& a, const Surface& b, const Tolerance& tol) {
    const MarchLimits limits = march_limits(a, b, tol);
    if (limits.too_coarse()) return {};
    const Tolerance working = limits.tolerance(tol);
    TracedCurves traced(2.0 * limits.longest_step, limits.same_curve(), limits.band(), limits.query_cell(),
                        2.0 * limits.widest_step);
    // A seed beyond a traced range (an unbounded surface's point met from a
    // sample of its partner outside the window) starts no walk: it would
    // only leave a stray point beside the curves.
    const auto follow = [&](const ParamQuad& seed) {
        if (limits.traces(seed)) follow_intersection(traced, a, b, seed, limits);
    };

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
        // its curve need no meeting point of their own. Inside the wide
        // window of two unbounded surfaces the cube about their origins is
        // seeded first, as densely as alone.
        const auto seed_over = [&](const std::array<std::pair<double, double>, 4>& ranges) {
            grid_seeds(a, b, ranges[0], ranges[1], working, &traced, 0, follow);
            grid_seeds(b, a, ranges[2], ranges[3], working, &traced, 2,
                       [&](const ParamQuad& s) { follow({s[2], s[3], s[0], s[1]}); });
        };
        if (limits.inner) seed_over(*limits.inner);
        seed_over(limits.domain);
    }

    // The chains are gathered one at a time, so that the points of only one
    // are copied beside the store's.
    std::vector<BSplineCurve3D> curves;
    for (const ChainPlan& plan : traced.chain_plans()) {
        if (std::optional<BSplineCurve3D> c = fit_chain(traced.gather(plan), a, b, limits))
            curves.push_back(std::move(*c));
    }
    return curves;
}

}  // namespace tavrilon
