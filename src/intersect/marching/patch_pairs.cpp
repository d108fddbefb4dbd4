#include "intersect/marching/patch_pairs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "math/span_coordinates.hpp"
#include "surfaces/bspline/net_bounds.hpp"
#include "surfaces/bspline/patch_net.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

constexpr std::uint32_t MAX_DEPTH = 64;
constexpr std::size_t SPLITS_PER_ROOT_PAIR = 256;
constexpr double FLATNESS = 0.0625;
// Pieces are small, and a pair of them is seeded from its middle, when both
// are within SMALL x the confusion and within SMALL_SHARE of the smaller
// surface's size: the first bound ends the subdivision where the confusion
// blurs the pieces' shapes, the second keeps a coarse confusion from taking
// whole surfaces as small.
constexpr double SMALL = 10000.0;
constexpr double SMALL_SHARE = 0x1p-10;
constexpr double INF = std::numeric_limits<double>::infinity();
// Pieces whose net normals differ by more than about 17 degrees cross: they
// are not tested for coinciding.
constexpr double COINCIDENT_SINE = 0.3;
// Gauss-Newton steps that follow a sample onto the other surface.
constexpr int COINCIDENT_STEPS = 6;

// A pending pair of pieces; it owns its two slots until it is finished.
struct Node {
    ParamRange a_u;
    ParamRange a_v;
    ParamRange b_u;
    ParamRange b_v;
    std::size_t a_slot = 0;
    std::size_t b_slot = 0;
    std::uint32_t depth = 0;
};

// X comes within c of Y unless some axis separates them by more than c; a NaN
// comparison never separates.
bool within(const BoundingBox3D& x, const BoundingBox3D& y, double c) noexcept {
    const auto apart = [c](double x_lo, double x_hi, double y_lo, double y_hi) {
        return x_lo > y_hi + c || y_lo > x_hi + c;
    };
    return !apart(x.min.x, x.max.x, y.min.x, y.max.x) && !apart(x.min.y, x.max.y, y.min.y, y.max.y) &&
           !apart(x.min.z, x.max.z, y.min.z, y.max.z);
}

// The pieces' projections on a normal n, and its length.
struct AlongNormal {
    Vector3D normal;
    std::pair<double, double> a;
    std::pair<double, double> b;
    double length = 0.0;

    AlongNormal(std::span<const Point3D> pa, std::span<const Point3D> pb, Vector3D n) noexcept
        : normal(n), a(projection_range(pa, n)), b(projection_range(pb, n)), length(magnitude(n)) {}

    // The pieces lie on different sides of a slab across n, with the gap over c.
    bool apart(double c) const noexcept {
        const double gap = c * length;
        return b.second + gap < a.first || a.second + gap < b.first;
    }
    // The extent of the first or second piece along n/|n|; +∞ for a zero or
    // non-finite n.
    double thickness(const std::pair<double, double>& range) const noexcept {
        if (!(length > 0.0) || !is_finite(length)) return INF;
        return (range.second - range.first) / length;
    }
};

bool transversal_cones(const DerivativeCones& a, const DerivativeCones& b) noexcept {
    const Vector3D na = cross(a.u.axis, a.v.axis);
    const Vector3D nb = cross(b.u.axis, b.v.axis);
    return std::abs(dot(na, b.u.axis)) > (a.u.spread + a.v.spread) + b.u.spread ||
           std::abs(dot(na, b.v.axis)) > (a.u.spread + a.v.spread) + b.v.spread ||
           std::abs(dot(a.u.axis, nb)) > a.u.spread + (b.u.spread + b.v.spread) ||
           std::abs(dot(a.v.axis, nb)) > a.v.spread + (b.u.spread + b.v.spread);
}

NetShape shape_of(const BSplineSurface& s) noexcept {
    return {s.u_degree() + 1, s.v_degree() + 1, s.is_rational() ? std::size_t{4} : std::size_t{3}};
}

// Depth-first walk of a box tree from the root, first child first, visiting
// the leaves whose boxes come within c of `near`.
template <class LeafFn>
void walk_near(const BoxTree& tree, const BoundingBox3D& near, double c, std::vector<std::size_t>& stack,
               LeafFn&& leaf) {
    stack.clear();
    stack.push_back(0);
    while (!stack.empty()) {
        const std::size_t index = stack.back();
        stack.pop_back();
        const BoxTree::Node& node = tree.nodes()[index];
        if (!within(node.box, near, c)) continue;
        if (const BoxTree::Inner* inner = std::get_if<BoxTree::Inner>(&node.kind)) {
            stack.push_back(inner->second);
            stack.push_back(inner->first);
        } else {
            leaf(std::get<BoxTree::Leaf>(node.kind).box_index);
        }
    }
}

// Whether two net normals are within COINCIDENT_SINE of parallel (either
// way round), or either is degenerate: only such pieces can coincide.
bool nearly_parallel(Vector3D n_a, Vector3D n_b) noexcept {
    const double la = magnitude(n_a);
    const double lb = magnitude(n_b);
    if (!(la > 0.0) || !(lb > 0.0) || !is_finite(la * lb)) return true;
    return magnitude(cross(n_a, n_b)) <= COINCIDENT_SINE * (la * lb);
}

// Whether the piece of `s` over (su, sv) lies within c of the surface
// `other` at 5 x 5 samples: each followed onto `other` by a few Gauss-Newton
// steps from the last foot (the first from the middle of the other piece,
// over (ou, ov)). Pieces that pass coincide within the confusion distance,
// and a meeting of such pieces gives no curve. Pieces that cross fail at
// once, mostly at the first sample, the middle; a sample the steps do not
// reach only leaves the pair to be split further.
bool lies_on(const BSplineSurface& s, ParamRange su, ParamRange sv, const BSplineSurface& other, ParamRange ou,
             ParamRange ov, double c) {
    const auto [u_lo, u_hi] = other.u_bounds();
    const auto [v_lo, v_hi] = other.v_bounds();
    const bool u_open = !other.is_u_periodic();
    const bool v_open = !other.is_v_periodic();
    double u = (ou.first + ou.second) * 0.5;
    double v = (ov.first + ov.second) * 0.5;
    constexpr double at[5] = {0.5, 0.0, 1.0, 0.25, 0.75};
    for (double fu : at) {
        for (double fv : at) {
            const Point3D p = s.eval_point(su.first + fu * (su.second - su.first),
                                           sv.first + fv * (sv.second - sv.first));
            bool near = false;
            double last = std::numeric_limits<double>::infinity();
            for (int step = 0; step < COINCIDENT_STEPS; ++step) {
                const SurfaceD1 d = other.eval_d1(u, v);
                const Vector3D r = p - d.point;
                const double gap = magnitude(r);
                if (gap <= c) {
                    near = true;
                    break;
                }
                // Steps onto the surface shrink the gap fast; a gap that
                // holds is the distance to a foot off it.
                if (!(gap < 0.5 * last)) break;
                last = gap;
                const SpanCoordinates tangent{d.su, d.sv};
                if (!(std::abs(tangent.det) > 0.0)) break;
                const auto [du, dv] = tangent.of(r);
                u += du;
                v += dv;
                if (u_open) u = u < u_lo ? u_lo : (u > u_hi ? u_hi : u);
                if (v_open) v = v < v_lo ? v_lo : (v > v_hi ? v_hi : v);
                if (!(u == u && v == v)) return false;
            }
            if (!near) return false;
        }
    }
    return true;
}

// The Cartesian points of the nets in one pool with their box and derivative
// cones, kept per slot until the slot's net changes: the piece a split leaves
// whole goes on, as a copy, into both halves' pairs, and what was found of it
// holds there too.
class NetPoints {
public:
    NetPoints(const NetShape& shape, std::size_t net_len) noexcept
        : count_(shape.rows * shape.cols), dim_(shape.dim), net_len_(net_len) {}

    // The points and box of the net at `slot`, made when not kept.
    std::pair<std::span<const Point3D>, BoundingBox3D> of(const NetPool& pool, std::size_t slot) {
        Found& f = entry(slot);
        const std::span<Point3D> points = points_at(slot);
        if (!f.kept) {
            net_points(pool.net(slot), dim_, points);
            f.box = point_box(points);
            f.kept = true;
        }
        return {points, f.box};
    }
    // The derivative cones of the net at `slot`, whose points `of` made.
    const std::optional<DerivativeCones>& cones(const NetPool& pool, std::size_t slot, const NetShape& shape) {
        Found& f = entry(slot);
        if (!f.coned) {
            f.cones = derivative_cones(pool.net(slot), points_at(slot), shape);
            f.coned = true;
        }
        return f.cones;
    }
    // Whether the piece at `slot` lies on the other surface, from `sample`
    // (which tells it) the first time it is asked: the answer holds for
    // every pair the piece is in.
    template <class Sample>
    bool lies_on_other(std::size_t slot, Sample&& sample) {
        Found& f = entry(slot);
        if (!f.lies) f.lies = sample();
        return *f.lies;
    }
    // The net at `slot` is new, with these points and box.
    void keep(std::size_t slot, std::span<const Point3D> points, const BoundingBox3D& box) {
        entry(slot) = Found{true, box};
        std::copy(points.begin(), points.end(), points_at(slot).begin());
    }
    // The net at `slot` has changed.
    void forget(std::size_t slot) {
        if (slot / net_len_ < found_.size()) found_[slot / net_len_] = Found{};
    }
    // The net at `to` is a copy of the net at `from`.
    void copy(std::size_t from, std::size_t to) {
        entry(to);
        const Found& f = entry(from);
        found_[to / net_len_] = f;
        if (!f.kept) return;
        const std::span<Point3D> source = points_at(from);
        std::copy(source.begin(), source.end(), points_at(to).begin());
    }

private:
    // What is known of the net in a slot: its points and box once `kept`,
    // its cones once `coned`, and whether it lies on the other surface once
    // asked.
    struct Found {
        bool kept = false;
        BoundingBox3D box{};
        bool coned = false;
        std::optional<DerivativeCones> cones;
        std::optional<bool> lies;
    };

    Found& entry(std::size_t slot) {
        const std::size_t k = slot / net_len_;
        if (k >= found_.size()) {
            found_.resize(k + 1);
            points_.resize((k + 1) * count_);
        }
        return found_[k];
    }
    std::span<Point3D> points_at(std::size_t slot) noexcept {
        return {points_.data() + slot / net_len_ * count_, count_};
    }

    std::size_t count_;
    std::size_t dim_;
    std::size_t net_len_;
    std::vector<Point3D> points_;
    std::vector<Found> found_;
};

// The points and boxes of the two pieces of a pending pair.
struct PairPieces {
    std::span<const Point3D> points_a;
    BoundingBox3D box_a;
    std::span<const Point3D> points_b;
    BoundingBox3D box_b;
};

// What decides a pair's end: the pieces' sizes, whether both are flat
// against the smaller one or both small, and whether their derivative cones
// prove them transversal (looked at only for flat or small pieces).
struct PairShape {
    double diag_a = 0.0;
    double diag_b = 0.0;
    bool both_flat = false;
    bool both_small = false;
    bool transversal = false;
};

// The subdivision of the patch pairs of two B-spline surfaces, a pair of
// patches at a time; each leaf goes to the sink as it is accepted.
class PairSubdivision {
public:
    PairSubdivision(const BSplineSurface& a, const BSplineSurface& b, const Tolerance& tol, const PatchPairSink& sink)
        : a_(a),
          b_(b),
          c_(tol.confusion),
          sink_(sink),
          tree_a_(a.patch_tree()),
          tree_b_(b.patch_tree()),
          shape_a_(shape_of(a)),
          shape_b_(shape_of(b)),
          pool_a_(shape_a_.length()),
          pool_b_(shape_b_.length()),
          work_(std::max(shape_a_.length(), shape_b_.length())),
          net_a_(shape_a_.length()),
          kept_a_(shape_a_, shape_a_.length()),
          kept_b_(shape_b_, shape_b_.length()) {
        const double size = min_ignoring_nan(magnitude(tree_a_.box_tree.nodes()[0].box.diagonal()),
                                             magnitude(tree_b_.box_tree.nodes()[0].box.diagonal()));
        small_ = min_ignoring_nan(c_ * SMALL, size * SMALL_SHARE);
    }

    // Root pairs: a's patches near b's whole box, each with b's patches near
    // it, each subdivided before the next is taken. Returns whether every
    // pair was subdivided to its end.
    bool run() {
        std::vector<std::size_t> stack_a;
        std::vector<std::size_t> stack_b;
        const BoundingBox3D root_b = tree_b_.box_tree.nodes()[0].box;
        walk_near(tree_a_.box_tree, root_b, c_, stack_a, [&](std::size_t k) {
            // The box of a patch's net is in its summary: a pair whose net
            // boxes are apart takes no nets.
            const BoundingBox3D& box_a = tree_a_.summaries[k].box;
            const PatchDomain da = tree_a_.patch(k);
            bool written = false;
            walk_near(tree_b_.box_tree, box_a, c_, stack_b, [&](std::size_t m) {
                if (!within(box_a, tree_b_.summaries[m].box, c_)) return;
                if (!written) {
                    a_.write_patch_net(tree_a_, k, work_, net_a_);
                    net_points(net_a_, shape_a_.dim, root_points_);
                    written = true;
                }
                const std::size_t slot_a = pool_a_.take_slot();
                std::copy(net_a_.begin(), net_a_.end(), pool_a_.net(slot_a).begin());
                kept_a_.keep(slot_a, root_points_, box_a);
                const std::size_t slot_b = pool_b_.take_slot();
                b_.write_patch_net(tree_b_, m, work_, pool_b_.net(slot_b));
                kept_b_.forget(slot_b);
                const PatchDomain db = tree_b_.patch(m);
                pending_.push_back({{da.u_start, da.u_end},
                                    {da.v_start, da.v_end},
                                    {db.u_start, db.u_end},
                                    {db.v_start, db.v_end},
                                    slot_a,
                                    slot_b,
                                    0});
                subdivide();
            });
        });
        return complete_;
    }

private:
    // Subdivides the pair on the pending stack to its end: a pair is dropped
    // where its pieces are apart or coincide, accepted where they are flat
    // and transversal or small (or at the depth limit or with the budget
    // spent), split otherwise.
    void subdivide() {
        std::size_t budget = SPLITS_PER_ROOT_PAIR;
        while (!pending_.empty()) {
            const Node node = pending_.back();
            pending_.pop_back();
            const auto [points_a, box_a] = kept_a_.of(pool_a_, node.a_slot);
            const auto [points_b, box_b] = kept_b_.of(pool_b_, node.b_slot);
            const PairPieces pieces{points_a, box_a, points_b, box_b};
            std::optional<AlongNormal> along_a;
            std::optional<AlongNormal> along_b;
            if (!near_across_normals(pieces, along_a, along_b)) {
                release(node);
                continue;
            }
            PairShape shape = shape_of_pair(node, pieces, *along_a, *along_b);
            if (!(shape.both_flat && shape.transversal) && coincide(node, *along_a, *along_b)) {
                release(node);
                continue;
            }
            bool accept = (shape.both_flat && shape.transversal) || shape.both_small;
            if (!accept && (node.depth >= MAX_DEPTH || budget == 0)) {
                accept = true;
                shape.transversal = false;
                complete_ = false;
            }
            if (accept) {
                emit(node, pieces, shape.transversal);
                release(node);
                continue;
            }
            --budget;
            split(node, pieces, !(shape.diag_b > shape.diag_a));
        }
    }

    void release(const Node& node) {
        pool_a_.release_slot(node.a_slot);
        pool_b_.release_slot(node.b_slot);
    }

    // Whether the pieces may meet: their boxes come within confusion, and no
    // slab across either net's normal parts them; the pieces along both
    // normals into along_a and along_b.
    bool near_across_normals(const PairPieces& p, std::optional<AlongNormal>& along_a,
                             std::optional<AlongNormal>& along_b) const {
        const auto along = [&](Vector3D n) -> std::optional<AlongNormal> {
            const AlongNormal x(p.points_a, p.points_b, n);
            if (x.apart(c_)) return std::nullopt;
            return x;
        };
        return within(p.box_a, p.box_b, c_) && (along_a = along(net_normal(p.points_a, shape_a_))) &&
               (along_b = along(net_normal(p.points_b, shape_b_)));
    }

    PairShape shape_of_pair(const Node& node, const PairPieces& p, const AlongNormal& along_a,
                            const AlongNormal& along_b) {
        PairShape s;
        s.diag_a = magnitude(p.box_a.diagonal());
        s.diag_b = magnitude(p.box_b.diagonal());
        // Flat against the smaller piece too: the seeds of a pair are placed
        // by each piece's mid-plane, which must lie as close to the piece as
        // the other piece is small.
        const double flat_within = min_ignoring_nan(s.diag_a, s.diag_b) * FLATNESS;
        s.both_flat = along_a.thickness(along_a.a) <= flat_within && along_b.thickness(along_b.b) <= flat_within;
        s.both_small = s.diag_a <= small_ && s.diag_b <= small_;
        if (s.both_flat || s.both_small) {
            const std::optional<DerivativeCones>& cones_a = kept_a_.cones(pool_a_, node.a_slot, shape_a_);
            const std::optional<DerivativeCones>& cones_b = kept_b_.cones(pool_b_, node.b_slot, shape_b_);
            s.transversal = cones_a && cones_b && transversal_cones(*cones_a, *cones_b);
        }
        return s;
    }

    // Whether nearly parallel pieces coincide: either lies on the other
    // surface all over (found once per piece).
    bool coincide(const Node& node, const AlongNormal& along_a, const AlongNormal& along_b) {
        return nearly_parallel(along_a.normal, along_b.normal) && (kept_a_.lies_on_other(node.a_slot, [&] {
                   return lies_on(a_, node.a_u, node.a_v, b_, node.b_u, node.b_v, c_);
               }) || kept_b_.lies_on_other(node.b_slot, [&] {
                   return lies_on(b_, node.b_u, node.b_v, a_, node.a_u, node.a_v, c_);
               }));
    }

    // Hands the accepted pair to the sink, with the region where both boxes
    // (grown by confusion) overlap.
    void emit(const Node& node, const PairPieces& p, bool transversal) {
        const BoundingBox3D both = p.box_a.overlap_ignoring_nan(p.box_b);
        const Vector3D grow{c_, c_, c_};
        sink_({node.a_u, node.a_v, node.b_u, node.b_v, {both.min - grow, both.max + grow}, transversal},
              PieceNets{shape_a_, shape_b_, p.points_a, p.points_b});
    }

    // Splits the larger piece (a's when `split_a`) across its longer
    // direction; the other piece goes on, as a copy, into both halves' pairs.
    void split(const Node& node, const PairPieces& p, bool split_a) {
        NetPool& pool_s = split_a ? pool_a_ : pool_b_;
        NetPool& pool_o = split_a ? pool_b_ : pool_a_;
        const NetShape& shape_s = split_a ? shape_a_ : shape_b_;
        const std::span<const Point3D> points_s = split_a ? p.points_a : p.points_b;
        NetPoints& kept_s = split_a ? kept_a_ : kept_b_;
        NetPoints& kept_o = split_a ? kept_b_ : kept_a_;
        const std::size_t slot_s = split_a ? node.a_slot : node.b_slot;
        const std::size_t slot_o = split_a ? node.b_slot : node.a_slot;
        const bool along_rows = stretches_along_rows(points_s, shape_s.rows, shape_s.cols);
        const std::size_t upper = pool_s.halve(slot_s, shape_s, along_rows);
        kept_s.forget(slot_s);
        kept_s.forget(upper);
        const std::size_t copy = pool_o.take_slot();
        {
            const std::span<const double> from = pool_o.net(slot_o);
            std::copy(from.begin(), from.end(), pool_o.net(copy).begin());
        }
        kept_o.copy(slot_o, copy);

        Node lower_node = node;
        lower_node.depth = node.depth + 1;
        Node upper_node = lower_node;
        ParamRange& lower_range = split_a ? (along_rows ? lower_node.a_u : lower_node.a_v)
                                          : (along_rows ? lower_node.b_u : lower_node.b_v);
        ParamRange& upper_range = split_a ? (along_rows ? upper_node.a_u : upper_node.a_v)
                                          : (along_rows ? upper_node.b_u : upper_node.b_v);
        const double mid = (lower_range.first + lower_range.second) * 0.5;
        lower_range.second = mid;
        upper_range.first = mid;
        (split_a ? upper_node.a_slot : upper_node.b_slot) = upper;
        (split_a ? upper_node.b_slot : upper_node.a_slot) = copy;
        pending_.push_back(upper_node);
        pending_.push_back(lower_node);
    }

    const BSplineSurface& a_;
    const BSplineSurface& b_;
    double c_;
    const PatchPairSink& sink_;
    const PatchTree& tree_a_;
    const PatchTree& tree_b_;
    NetShape shape_a_;
    NetShape shape_b_;
    NetPool pool_a_;
    NetPool pool_b_;
    std::vector<double> work_;
    std::vector<double> net_a_;
    std::vector<Point3D> root_points_;
    NetPoints kept_a_;
    NetPoints kept_b_;
    std::vector<Node> pending_;
    bool complete_ = true;
    double small_ = 0.0;
};

}  // namespace

bool for_each_patch_pair(const BSplineSurface& a, const BSplineSurface& b, const Tolerance& tol,
                         const PatchPairSink& sink) {
    return PairSubdivision(a, b, tol, sink).run();
}

}  // namespace tavrilon
