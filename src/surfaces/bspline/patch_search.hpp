#pragma once
// PatchSearch: best-first subdivision of the Bezier patches of a B-spline
// surface for the minima of the distance to a point. Interval bounds of the
// distance's gradient and Hessian over a subpatch net discard subpatches that
// cannot hold a minimum, reduce those whose minimum lies on an edge or corner,
// hand convex ones to a bounded Newton minimisation and halve the rest. The
// corner control points, which lie on the surface, tighten the best distance.
//
// In closest-point mode subpatches that cannot beat the best distance are
// pruned; in all-minima mode nothing is pruned by distance and every minimum
// found is collected. Work per patch is bounded by a halving budget (256,
// lowered to 32 for the rest of a closest-point query once one patch uses it
// up), a depth of 80 halvings and 8 forced minimisations.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "surfaces/bspline/net_bounds.hpp"
#include "surfaces/bspline/net_pool.hpp"
#include "surfaces/bspline/parameter_rect.hpp"
#include "surfaces/bspline/patch_tree.hpp"
#include "surfaces/bspline/surface_grid.hpp"
#include "values/platform.hpp"
#include "values/point.hpp"

namespace tavrilon {

// A subpatch whose net was collapsed onto one side: u = start/end
// (collapse_u) or v = start/end, side 0 the start and 1 the end.
struct EdgeRestriction {
    bool collapse_u = false;
    unsigned side = 0;
};

struct Subpatch {
    std::optional<EdgeRestriction> edge;
    double bound = 0.0;  // lower bound of the distance (0 in all-minima mode)
    double key = 0.0;    // distance to the nearest control point (0 likewise)
    std::size_t slot = 0;
    ParameterRect rect;
    std::uint32_t depth = 0;
};

// Open subpatches by key, smallest first in the IEEE total order, as an array
// heap: a pushed entry rises while its parent's key is greater; a pop moves the
// last entry to the top, sinks it to the bottom along the child with the
// smaller key (the second child on a tie) and lets it rise again.
class SubpatchHeap {
public:
    SubpatchHeap() { items_.reserve(8); }
    bool empty() const noexcept { return items_.empty(); }
    std::size_t size() const noexcept { return items_.size(); }
    void push(const Subpatch& s);
    Subpatch pop();

private:
    std::vector<Subpatch> items_;
};

// Work counters of a query, for tests of the budgets.
struct PatchSearchCounters {
    std::size_t searches = 0;
    std::size_t splits = 0;
    std::size_t most_splits = 0;      // in one patch search
    std::size_t fallbacks = 0;
    std::size_t most_fallbacks = 0;   // in one patch search
    std::uint32_t deepest = 0;        // largest depth of a subpatch examined
    std::vector<std::size_t> budgets;  // the halving budget each search started with
};

class PatchSearch {
public:
    PatchSearch(const SurfaceGrid& grid, const PatchTree& tree, Point3D point, double eps, bool all_minima,
                PatchSearchCounters* counters = nullptr);

    // Writes patch k's net into a slot and examines it as a root subpatch.
    std::optional<Subpatch> root(std::size_t k);
    // Examines the net already in `slot`; in closest-point mode its corners
    // tighten the best distance and a subpatch that cannot beat it is freed.
    std::optional<Subpatch> node(std::size_t slot, const ParameterRect& rect, std::uint32_t depth,
                                 std::optional<EdgeRestriction> edge);
    // The subdivision search from `root`, a subpatch of the patch over `patch`
    // whose side flags (u start, u end, v start, v end) are `creases`.
    void search(const Subpatch& root, const ParameterRect& patch, const std::array<bool, 4>& creases);

    // Net slots of the pool: taken from the free list (last freed first) or
    // appended.
    std::size_t take_slot();
    void free_slot(std::size_t slot) { nets_.release_slot(slot); }
    void write_net(std::size_t k, std::size_t slot);

    double best_distance() const noexcept { return best_distance_; }
    double best_u() const noexcept { return best_u_; }
    double best_v() const noexcept { return best_v_; }
    const std::vector<Point2D>& minima() const noexcept { return minima_; }

private:
    struct GradientTest {
        bool ok = true;
        bool fixed_u = false;
        unsigned su = 0;
        bool fixed_v = false;
        unsigned sv = 0;
    };

    // The halvings and forced minimisations of one search.
    struct SearchWork {
        std::size_t splits = 0;
        std::size_t fallbacks = 0;
    };

    // The Cartesian control points kept beside each net slot; `points_` views
    // those of the subpatch at hand.
    std::span<Point3D> slot_points(std::size_t slot) noexcept {
        return {point_pool_.data() + nets_.index(slot) * count_, count_};
    }
    // Takes a net slot through `take` (a call on the pool that takes one) and,
    // when the pool had none free and grows, gives the new slot its points and
    // their flag.
    template <class Take>
    TAVRILON_FORCE_INLINE std::size_t with_points(Take&& take);
    // Makes points_ view the slot's points, forming them when the net changed.
    void load_points(std::size_t slot, bool fresh) noexcept;
    GradientTest gradient_test(const Subpatch& x, const Interval& g_u, const Interval& g_v,
                               const std::array<bool, 4>& open) const noexcept;
    Point2D closest_control_point(std::optional<EdgeRestriction> edge) const noexcept;
    void minimise(const Subpatch& x, double s, double t);
    void offer(double distance, double u, double v) noexcept;
    // The steps of search(), inlined into its loop (defined beside it only).
    // One step: discards, reduces, minimises or halves x.
    TAVRILON_FORCE_INLINE void examine(const Subpatch& x, const ParameterRect& patch,
                                       const std::array<bool, 4>& creases, SearchWork& work);
    // x's minimum lies on the side (or corner) the gradient test fixed, or
    // inside a convex x, or x is halved.
    TAVRILON_FORCE_INLINE void resolve(const Subpatch& x, const DistanceBounds& b, const GradientTest& g,
                                       SearchWork& work);
    // Halves x across u (`along_u`) or v and queues the halves; past the depth
    // or the halving budget, a bounded number of forced minimisations.
    TAVRILON_FORCE_INLINE void split(const Subpatch& x, bool along_u, SearchWork& work);
    void record(const SearchWork& work, std::size_t budget);

    NetPool nets_;
    SubpatchHeap heap_;
    std::vector<Point3D> point_pool_;
    std::vector<unsigned char> points_ready_;  // per slot
    std::span<const Point3D> points_;
    std::vector<Point2D> minima_;
    SurfaceGrid grid_;
    const PatchTree& tree_;
    Point3D point_;
    std::size_t rows_;
    std::size_t cols_;
    std::size_t coords_;
    std::size_t count_;
    double best_distance_;
    double best_u_ = 0.0;
    double best_v_ = 0.0;
    double eps_;
    std::size_t split_budget_ = 256;
    bool all_minima_;
    PatchSearchCounters* counters_;
};

}  // namespace tavrilon
