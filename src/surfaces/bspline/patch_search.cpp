/*
 * Best-first search for the points of a B-spline surface nearest to a given point, run one Bezier
 * patch at a time. root() screens a patch and writes its net, then search() drains a heap:
 * examine() bounds the gradient and Hessian of a popped subpatch, and resolve() minimises it,
 * reduces it to a side or halves it, with survivors passing through node() back to the heap. Each
 * queued Subpatch owns its net slot, and the step that handles it either frees the slot or hands
 * it on. The best distance is shared by successive searches and only falls, so patches searched
 * early help prune later ones. points_ views the points of the slot loaded last, so load_points()
 * must run before anything reads them.
 */
#include "surfaces/bspline/patch_search.hpp"

#include <cmath>
#include <limits>

#include "surfaces/bspline/net_bounds.hpp"
#include "surfaces/bspline/patch_net.hpp"
#include "surfaces/bspline/surface_point.hpp"
#include "surfaces/bspline/surface_refine.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

constexpr std::size_t LATER_BUDGET = 32;
// The test is depth > 79, so a subpatch at depth 79 is still halved and its halves at depth 80 are
// not.
constexpr std::uint32_t MAX_SPLIT_DEPTH = 79;
constexpr std::size_t MAX_FALLBACKS = 8;

inline bool key_less(const Subpatch& a, const Subpatch& b) noexcept { return total_order_less(a.key, b.key); }

// Needed as a function because nets_ is the first member initialised, before rows_, cols_ and
// coords_ have values. It must stay equal to count_ * coords_.
std::size_t net_length(const SurfaceGrid& grid) noexcept {
    return (grid.u.degree() + 1) * (grid.v.degree() + 1) * (grid.rational() ? 4 : 3);
}

// Sides at which a minimum may lie on the subpatch: those on a side of the
// patch that is a crease (u start, u end, v start, v end).
std::array<bool, 4> open_sides(const ParameterRect& r, const ParameterRect& patch,
                               const std::array<bool, 4>& creases) noexcept {
    // Exact comparison works because halving copies the untouched ends of a rectangle unchanged,
    // so a subpatch on the patch's border holds the very same doubles. The patch rectangle must
    // therefore be the one the root was made from.
    return {r.u_start == patch.u_start && creases[0], r.u_end == patch.u_end && creases[1],
            r.v_start == patch.v_start && creases[2], r.v_end == patch.v_end && creases[3]};
}

// Whether the second-order bounds rule out a minimum: concave across a
// direction without an open side, or, with no side open, a saddle all over
// (a negative Hessian determinant) or negative curvature along the middle
// Hessian's weakest direction.
bool no_minimum_inside(const DistanceBounds& b, const std::array<bool, 4>& open) noexcept {
    if ((b.h_uu.hi < 0.0 && !open[0] && !open[1]) || (b.h_vv.hi < 0.0 && !open[2] && !open[3])) return true;
    if (open[0] || open[1] || open[2] || open[3]) return false;
    // Smallest magnitude h_uv can take: [-3, -1] gives 1, and an interval containing zero gives 0.
    const double m = b.h_uv.lo > 0.0 ? b.h_uv.lo : (b.h_uv.hi < 0.0 ? -b.h_uv.hi : 0.0);
    // Largest value h_uu * h_vv can reach, found at the interval ends. If even this stays below
    // the smallest h_uv squared, the determinant is negative for every Hessian within the bounds.
    const double big = max_ignoring_nan(max_ignoring_nan(b.h_uu.lo * b.h_vv.lo, b.h_uu.lo * b.h_vv.hi),
                                        max_ignoring_nan(b.h_uu.hi * b.h_vv.lo, b.h_uu.hi * b.h_vv.hi));
    if (m * m > big) return true;
    const double a = (b.h_uu.lo + b.h_uu.hi) * 0.5;
    const double bb = (b.h_uv.lo + b.h_uv.hi) * 0.5;
    const double c = (b.h_vv.lo + b.h_vv.hi) * 0.5;
    // Smaller eigenvalue of the middle Hessian [[a, bb], [bb, c]]. With a = 2, c = -1 and bb = 2
    // it is 0.5 - sqrt(4 + 2.25) = -2.
    const double lambda = (a + c) * 0.5 - std::sqrt(bb * bb + ((a - c) * (a - c)) * 0.25);
    // Either row of the shifted matrix yields an eigenvector. The one built from the larger
    // diagonal difference is taken, so the result does not shrink to rounding noise. In the
    // example above |a - lambda| = 4 exceeds |c - lambda| = 1, so the direction becomes (2, -4).
    double dx = lambda - c;
    double dy = bb;
    if (std::abs(a - lambda) > std::abs(c - lambda)) {
        dx = bb;
        dy = lambda - a;
    }
    // Happens when the middle Hessian is a multiple of the identity: no direction is weakest, and
    // the test proves nothing.
    if (dx == 0.0 && dy == 0.0) return false;
    // Upper bound of the curvature along (dx, dy) over all Hessians within the bounds. The squared
    // terms take their upper ends, and the mixed term takes whichever end makes its product with
    // dx * dy larger. A negative result means the distance function curves downwards everywhere
    // along this direction.
    const double h = dx * dy >= 0.0 ? b.h_uv.hi : b.h_uv.lo;
    const double kappa = (dy * dy) * b.h_vv.hi + (((2.0 * dx) * dy) * h + (dx * dx) * b.h_uu.hi);
    return kappa < 0.0;
}

}  // namespace

// Moves a hole upwards instead of swapping, so s is written to its final place once. s must not
// refer to an entry of this heap, since push_back may move the storage.
void SubpatchHeap::push(const Subpatch& s) {
    items_.push_back(s);
    std::size_t pos = items_.size() - 1;
    while (pos > 0) {
        const std::size_t parent = (pos - 1) / 2;
        if (!key_less(s, items_[parent])) break;
        items_[pos] = items_[parent];
        pos = parent;
    }
    items_[pos] = s;
}

// The heap must not be empty; search() checks before each call.
Subpatch SubpatchHeap::pop() {
    const Subpatch top = items_.front();
    const Subpatch last = items_.back();
    items_.pop_back();
    if (items_.empty()) return top;
    // Sink the hole to the bottom along the smaller child (the second on a tie).
    const std::size_t end = items_.size();
    std::size_t pos = 0;
    std::size_t child = 1;
    while (child + 1 < end) {
        if (!key_less(items_[child], items_[child + 1])) ++child;
        items_[pos] = items_[child];
        pos = child;
        child = 2 * pos + 1;
    }
    // The loop stops when the hole has fewer than two children. This handles a lone child in the
    // last position, which has no sibling to be compared with.
    if (child == end - 1) {
        items_[pos] = items_[child];
        pos = child;
    }
    // Then let the moved entry rise.
    while (pos > 0) {
        const std::size_t parent = (pos - 1) / 2;
        if (!key_less(last, items_[parent])) break;
        items_[pos] = items_[parent];
        pos = parent;
    }
    items_[pos] = last;
    return top;
}

// The tree and the counters are held by reference and pointer, so they must outlive this object.
// The infinite starting distance lets the first finite offer win.
PatchSearch::PatchSearch(const SurfaceGrid& grid, const PatchTree& tree, Point3D point, double eps, bool all_minima,
                         PatchSearchCounters* counters)
    : nets_(net_length(grid), 8),
      grid_(grid),
      tree_(tree),
      point_(point),
      rows_(grid.u.degree() + 1),
      cols_(grid.v.degree() + 1),
      coords_(grid.rational() ? 4 : 3),
      count_(rows_ * cols_),
      best_distance_(std::numeric_limits<double>::infinity()),
      eps_(eps),
      all_minima_(all_minima),
      counters_(counters) {
    point_pool_.reserve(8 * count_);
    points_ready_.reserve(8);
}

template <class Take>
std::size_t PatchSearch::with_points(Take&& take) {
    // Must be read before take() runs, since taking the last free slot also empties the list. A
    // recycled slot already has its points and flag.
    const bool grows = nets_.free_slots().empty();
    const std::size_t slot = take();
    if (grows) {
        // Growing may move the pool and leave points_ dangling. Callers must load a slot again
        // before reading points_, which is why split() picks its fallback start only on the path
        // that takes no slot.
        point_pool_.resize(point_pool_.size() + count_);
        points_ready_.push_back(0);
    }
    return slot;
}

std::size_t PatchSearch::take_slot() {
    return with_points([&] { return nets_.take_slot(); });
}

void PatchSearch::write_net(std::size_t k, std::size_t slot) {
    write_patch_net(grid_, tree_, k, nets_.scratch(), nets_.net(slot));
    // A recycled slot may still be flagged ready from its previous net; without the reset,
    // load_points() could return the old points.
    points_ready_[nets_.index(slot)] = 0;
}

// fresh forces a new conversion after the net was halved, collapsed or written. Without it, points
// formed earlier for the same net are reused, as when examine() loads a subpatch that node() has
// already converted.
void PatchSearch::load_points(std::size_t slot, bool fresh) noexcept {
    const std::span<Point3D> out = slot_points(slot);
    unsigned char& ready = points_ready_[nets_.index(slot)];
    if (fresh || ready == 0) {
        net_points(nets_.net(slot), coords_, out);
        ready = 1;
    }
    points_ = out;
}

std::optional<Subpatch> PatchSearch::root(std::size_t k) {
    const PatchDomain d = tree_.patch(k);
    if (!all_minima_ && k < tree_.summaries.size()) {
        // The decision node() would take on the distance to the box of the
        // control points, without writing the net.
        const PatchSummary& s = tree_.summaries[k];
        // The corners are offered before the box test because they can lower the best distance
        // enough for this same patch to be rejected.
        offer(distance(point_, s.corners[0]), d.u_start, d.v_start);
        offer(distance(point_, s.corners[1]), d.u_start, d.v_end);
        offer(distance(point_, s.corners[2]), d.u_end, d.v_start);
        offer(distance(point_, s.corners[3]), d.u_end, d.v_end);
        // A patch must promise an improvement of more than eps. With a best distance of 5 and eps
        // 0.01, a bound of 4.995 is rejected because it is not below 4.99.
        if (box_distance_bound(s.box, point_) >= best_distance_ - eps_) return std::nullopt;
    }
    const std::size_t slot = take_slot();
    write_net(k, slot);
    return node(slot, {d.u_start, d.u_end, d.v_start, d.v_end}, 0, std::nullopt);
}

// The strict comparison keeps the first of equally distant candidates and ignores a NaN distance.
void PatchSearch::offer(double distance, double u, double v) noexcept {
    if (distance < best_distance_) {
        best_distance_ = distance;
        best_u_ = u;
        best_v_ = v;
    }
}

// Takes over the slot: on an empty result it has already been freed, and the caller must not touch
// it again. In all-minima mode there is no pruning or conversion here, only a reset of the ready
// flag so that examine() converts the new net.
std::optional<Subpatch> PatchSearch::node(std::size_t slot, const ParameterRect& rect, std::uint32_t depth,
                                          std::optional<EdgeRestriction> edge) {
    if (all_minima_) {
        points_ready_[nets_.index(slot)] = 0;
        return Subpatch{edge, 0.0, 0.0, slot, rect, depth};
    }
    load_points(slot, true);

    // The corner control points lie on the surface.
    const std::size_t at[4] = {0, cols_ - 1, (rows_ - 1) * cols_, (rows_ - 1) * cols_ + cols_ - 1};
    double us[4] = {rect.u_start, rect.u_start, rect.u_end, rect.u_end};
    double vs[4] = {rect.v_start, rect.v_end, rect.v_start, rect.v_end};
    // In a collapsed net all rows (or all columns) are equal, so the four corners are only two
    // distinct surface points. Both ends of the collapsed direction must report the parameter of
    // the kept side, or a distance would be recorded with the wrong u or v.
    if (edge && edge->collapse_u) {
        const double u = edge->side == 0 ? rect.u_start : rect.u_end;
        for (double& x : us) x = u;
    } else if (edge) {
        const double v = edge->side == 0 ? rect.v_start : rect.v_end;
        for (double& x : vs) x = v;
    }
    for (std::size_t c = 0; c < 4; ++c) offer(distance(point_, points_[at[c]]), us[c], vs[c]);

    // The axis-aligned part first: the whole bound is never below it.
    const double axis = axis_distance_bound(points_, point_);
    if (axis >= best_distance_ - eps_) {
        free_slot(slot);
        return std::nullopt;
    }
    const double bound = oriented_distance_bound(points_, rows_, cols_, point_, axis);
    if (bound >= best_distance_ - eps_) {
        free_slot(slot);
        return std::nullopt;
    }
    // The key only orders the heap, while bound decides pruning. If no control point has a
    // comparable distance, the key stays infinite and the subpatch sorts behind finite ones.
    double nearest = std::numeric_limits<double>::infinity();
    for (const Point3D& q : points_) {
        const double d2 = squared_magnitude(q - point_);
        if (d2 < nearest) nearest = d2;
    }
    return Subpatch{edge, bound, std::sqrt(nearest), slot, rect, depth};
}

// A gradient component of one sign pushes the minimum to one side: g_u within [0.5, 2] means the
// distance grows with u, so only the u start can hold it. An interval that touches zero fixes
// nothing. When the side is not open, ok becomes false and the subpatch is discarded. For a
// collapsed net the side comes from the restriction, since the net no longer varies in that
// direction.
PatchSearch::GradientTest PatchSearch::gradient_test(const Subpatch& x, const Interval& g_u, const Interval& g_v,
                                                     const std::array<bool, 4>& open) const noexcept {
    GradientTest t;
    if (x.edge && x.edge->collapse_u) {
        t.fixed_u = true;
        t.su = x.edge->side;
    } else if (g_u.lo > 0.0) {
        t.fixed_u = true;
        t.su = 0;
    } else if (g_u.hi < 0.0) {
        t.fixed_u = true;
        t.su = 1;
    }
    if (t.fixed_u && !open[t.su]) {
        t.ok = false;
        return t;
    }
    if (x.edge && !x.edge->collapse_u) {
        t.fixed_v = true;
        t.sv = x.edge->side;
    } else if (g_v.lo > 0.0) {
        t.fixed_v = true;
        t.sv = 0;
    } else if (g_v.hi < 0.0) {
        t.fixed_v = true;
        t.sv = 1;
    }
    if (t.fixed_v && !open[2 + t.sv]) t.ok = false;
    return t;
}

// Turns the index of the nearest control point into a starting parameter in [0, 1]: row 1 of a
// cubic net gives 1/3. A restriction limits the scan to one row or column, even if the net itself
// has not been collapsed. Both degrees must be at least 1, or the division is 0/0.
Point2D PatchSearch::closest_control_point(std::optional<EdgeRestriction> edge) const noexcept {
    std::size_t i0 = 0;
    std::size_t i1 = rows_ - 1;
    std::size_t j0 = 0;
    std::size_t j1 = cols_ - 1;
    if (edge && edge->collapse_u) {
        i0 = i1 = edge->side * (rows_ - 1);
    } else if (edge) {
        j0 = j1 = edge->side * (cols_ - 1);
    }
    std::size_t bi = i0;
    std::size_t bj = j0;
    double best = squared_magnitude(points_[i0 * cols_ + j0] - point_);
    for (std::size_t i = i0; i <= i1; ++i) {
        for (std::size_t j = j0; j <= j1; ++j) {
            const double d2 = squared_magnitude(points_[i * cols_ + j] - point_);
            if (total_order_less(d2, best)) {
                best = d2;
                bi = i;
                bj = j;
            }
        }
    }
    return {static_cast<double>(bi) / static_cast<double>(rows_ - 1),
            static_cast<double>(bj) / static_cast<double>(cols_ - 1)};
}

// s and t are fractions of x's rectangle, and the whole rectangle is the refinement domain even
// when the start lies on a side. The distance offered is measured on the surface itself, not on
// the net. In all-minima mode the result is appended without comparing it with earlier entries.
void PatchSearch::minimise(const Subpatch& x, double s, double t) {
    const ParameterRect& r = x.rect;
    const double u = r.u_start + (r.u_end - r.u_start) * s;
    const double v = r.v_start + (r.v_end - r.v_start) * t;
    const Bounds2D domain{Bounds1D{r.u_start, r.u_end}, Bounds1D{r.v_start, r.v_end}};
    const Point2D m = refine_surface_projection(grid_, point_, domain, u, v);
    offer(distance(point_, surface_point(grid_, m.x, m.y)), m.x, m.y);
    if (all_minima_) minima_.push_back(m);
}

void PatchSearch::split(const Subpatch& x, bool along_u, SearchWork& work) {
    // Once the budget is spent, every subpatch that would need halving ends here, so the heap
    // drains. The first eight get a forced minimisation from their nearest control point; later
    // ones are only freed.
    if (x.depth > MAX_SPLIT_DEPTH || work.splits >= split_budget_) {
        if (work.fallbacks < MAX_FALLBACKS) {
            ++work.fallbacks;
            const Point2D st = closest_control_point(x.edge);
            minimise(x, st.x, st.y);
        }
        free_slot(x.slot);
        return;
    }
    const NetShape shape{rows_, cols_, coords_};
    // The start half stays in x's slot and the end half goes to the newly taken one.
    const std::size_t fresh = with_points([&] { return nets_.halve(x.slot, shape, along_u); });
    ParameterRect first = x.rect;
    ParameterRect second = x.rect;
    if (along_u) {
        // Both halves store the same midpoint, so they meet without a gap or overlap.
        const double m = (x.rect.u_start + x.rect.u_end) * 0.5;
        first.u_end = m;
        second.u_start = m;
    } else {
        const double m = (x.rect.v_start + x.rect.v_end) * 0.5;
        first.v_end = m;
        second.v_start = m;
    }
    // The start half goes first, and the corners it offers may already prune the end half.
    if (auto y = node(x.slot, first, x.depth + 1, x.edge)) heap_.push(*y);
    if (auto y = node(fresh, second, x.depth + 1, x.edge)) heap_.push(*y);
    ++work.splits;
}

void PatchSearch::resolve(const Subpatch& x, const DistanceBounds& b, const GradientTest& g, SearchWork& work) {
    const ParameterRect& r = x.rect;
    // The corner control point is itself a surface point, so its distance is exact and no
    // refinement is needed.
    if (g.fixed_u && g.fixed_v) {
        // A corner of X.
        const std::size_t at = (g.su * (rows_ - 1)) * cols_ + g.sv * (cols_ - 1);
        const double u = g.su == 0 ? r.u_start : r.u_end;
        const double v = g.sv == 0 ? r.v_start : r.v_end;
        offer(distance(point_, points_[at]), u, v);
        if (all_minima_) minima_.push_back({u, v});
        free_slot(x.slot);
    } else if (g.fixed_u) {
        // Convex along v, so the side holds at most one minimum and a single minimisation is
        // enough.
        if (b.h_vv.lo > 0.0) {
            const Point2D st = closest_control_point(EdgeRestriction{true, g.su});
            minimise(x, st.x, st.y);
            free_slot(x.slot);
        } else if (!x.edge) {
            // Reduces the net to its side curve in place and queues it at the same depth, so that
            // the next bounds describe the curve alone. The check on x.edge keeps a subpatch from
            // being collapsed again and again without progress.
            collapse_net(nets_.net(x.slot), rows_, cols_, coords_, true, g.su);
            if (auto y = node(x.slot, r, x.depth, EdgeRestriction{true, g.su})) heap_.push(*y);
        } else {
            // The net is already a curve in v, so halving u would change nothing.
            split(x, false, work);
        }
    } else if (g.fixed_v) {
        if (b.h_uu.lo > 0.0) {
            const Point2D st = closest_control_point(EdgeRestriction{false, g.sv});
            minimise(x, st.x, st.y);
            free_slot(x.slot);
        } else if (!x.edge) {
            collapse_net(nets_.net(x.slot), rows_, cols_, coords_, false, g.sv);
            if (auto y = node(x.slot, r, x.depth, EdgeRestriction{false, g.sv})) heap_.push(*y);
        } else {
            split(x, true, work);
        }
    } else {
        const double twist = max_ignoring_nan(std::abs(b.h_uv.lo), std::abs(b.h_uv.hi));
        // The Hessian is positive definite for every value within the bounds. With h_uu.lo = 2,
        // h_vv.lo = 3 and h_uv in [-2, 1], 6 > 4 holds; with h_uv in [-3, 1], 6 > 9 fails and x is
        // halved.
        if (b.h_uu.lo > 0.0 && b.h_vv.lo > 0.0 && b.h_uu.lo * b.h_vv.lo > twist * twist) {
            // Convex over X: one Newton minimisation.
            const Point2D st = closest_control_point(std::nullopt);
            minimise(x, st.x, st.y);
            free_slot(x.slot);
        } else {
            split(x, b.su_max_sq >= b.sv_max_sq, work);
        }
    }
}

void PatchSearch::examine(const Subpatch& x, const ParameterRect& patch, const std::array<bool, 4>& creases,
                          SearchWork& work) {
    if (counters_ && x.depth > counters_->deepest) counters_->deepest = x.depth;
    // Tested again because the best distance may have dropped since x was queued. Failing here
    // does not end the search: the heap is ordered by key, so a later entry may still have a lower
    // bound.
    if (!all_minima_ && x.bound >= best_distance_ - eps_) {
        free_slot(x.slot);
        return;
    }
    const std::array<bool, 4> open = open_sides(x.rect, patch, creases);
    const std::span<const double> net = nets_.net(x.slot);
    load_points(x.slot, false);
    if (all_minima_) {
        // The cheap first-order bounds first: nothing is pruned by distance.
        const DistanceBounds first = distance_bounds(net, points_, rows_, cols_, coords_, point_, false);
        if (!gradient_test(x, first.g_u, first.g_v, open).ok) {
            free_slot(x.slot);
            return;
        }
    }
    const DistanceBounds b = distance_bounds(net, points_, rows_, cols_, coords_, point_, true);
    const GradientTest g = gradient_test(x, b.g_u, b.g_v, open);
    if (!g.ok || no_minimum_inside(b, open)) {
        free_slot(x.slot);
        return;
    }
    resolve(x, b, g, work);
}

// The heap is empty on entry, since the previous search drained it. pop() returns a copy, so x
// stays valid while its halves are pushed.
void PatchSearch::search(const Subpatch& root, const ParameterRect& patch, const std::array<bool, 4>& creases) {
    SearchWork work;
    const std::size_t budget = split_budget_;
    heap_.push(root);
    while (!heap_.empty()) examine(heap_.pop(), patch, creases, work);
    // Lowered only after the loop, so the search that used up the budget had all of it. budget
    // keeps the starting value for record().
    if (!all_minima_ && work.splits >= split_budget_) split_budget_ = LATER_BUDGET;
    if (counters_) record(work, budget);
}

void PatchSearch::record(const SearchWork& work, std::size_t budget) {
    ++counters_->searches;
    counters_->splits += work.splits;
    counters_->fallbacks += work.fallbacks;
    if (work.splits > counters_->most_splits) counters_->most_splits = work.splits;
    if (work.fallbacks > counters_->most_fallbacks) counters_->most_fallbacks = work.fallbacks;
    counters_->budgets.push_back(budget);
}

}  // namespace tavrilon
