#include "discretization/bspline_rule.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "bspline/extended_knots.hpp"
#include "bspline/span_bezier.hpp"
#include "discretization/bezier_kernels.hpp"
#include "discretization/count_search.hpp"
#include "values/angles.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon::discretization {

namespace {

constexpr unsigned BOUNDED_DEPTH = 30;
constexpr unsigned UNBOUNDED_DEPTH = 8;

// The parameters and points of the steps of a leaf's run, written into room
// the caller has already made, so that nothing here can throw.
template <std::size_t M>
void write_leaf_steps(const HomogeneousPoint* q, std::size_t degree, const SegmentRun& run, double* parameters,
                      Point3D* points) noexcept {
    const kernels::PointEvaluator<M> point(q, degree);
    RunCollector<Point3D>::write_steps(run, parameters, points, [&point](double f, double) { return point(f); });
}

// The leaves of Bezier pieces of one degree and rational flag. With M > 0 the
// degree is fixed at compile time and every kernel runs on M + 1 control
// points; M = 0 takes the degree at run time. Pieces are halved while halving
// saves segments; the halves' turning bounds are computed only when their
// chord counts leave halving worth trying, since turning only raises counts.
template <std::size_t M, bool Rational>
class LeafWalker {
public:
    struct Node {
        double first;
        double last;
        std::array<HomogeneousPoint, kernels::SLOTS<M>> q;
    };

    LeafWalker(const Context& context, std::size_t degree, std::uint64_t minimum, RunCollector<Point3D>& sink)
        : context_(context),
          degree_(M > 0 ? M : degree),
          minimum_(minimum),
          sink_(sink),
          alpha_(context.criteria.angle_limit()) {
        const std::size_t d = Rational ? 2 * degree_ - 1 : degree_ - 1;
        if (degree_ == 0 || degree_ >= BEZIER_CAPACITY || d != context.hodograph_degree) {
            throw InternalFailure("visit_leaves: the piece degree must be 1 to 25 and match the context");
        }
    }

    // The halves of the node at local fraction t.
    void split(const Node& node, double t, Node& left, Node& right) const noexcept {
        kernels::split<M>(node.q.data(), degree_, t, left.q.data(), right.q.data());
        const double x = t * (node.last - node.first) + node.first;
        left.first = node.first;
        left.last = x;
        right.first = x;
        right.last = node.last;
    }

    // The node over [a, b], node.first <= a < b <= node.last; the ends are set exactly.
    Node restricted(const Node& node, double a, double b) const noexcept {
        Node piece = node;
        Node left;
        Node right;
        if (a > piece.first) {
            split(piece, (a - piece.first) / (piece.last - piece.first), left, right);
            piece = right;
        }
        if (b < piece.last) {
            split(piece, (b - piece.first) / (piece.last - piece.first), left, right);
            piece = left;
        }
        piece.first = a;
        piece.last = b;
        return piece;
    }

    // The chord bound and chord count alone.
    SegmentBounds chord_bounds(const Node& node) const {
        SegmentBounds b;
        b.chord = kernels::chord_bound<M, Rational>(node.q.data(), degree_);
        b.count = chord_segments(b.chord, context_.criteria.max_chord_deviation);
        return b;
    }

    // Chord bounds of two pieces at once.
    void chord_bounds(const Node& a, const Node& b, SegmentBounds& ab, SegmentBounds& bb) const {
        const auto q = kernels::pair_points<M>(a.q.data(), b.q.data(), degree_);
        const kernels::Pair chord = kernels::chord_bound_lanes<M, Rational, kernels::Pair>(q.data(), degree_);
        ab.chord = chord[0];
        bb.chord = chord[1];
        ab.count = chord_segments(ab.chord, context_.criteria.max_chord_deviation);
        bb.count = chord_segments(bb.chord, context_.criteria.max_chord_deviation);
    }

    // Completes chord bounds under an angle bound with the turning T (nothing
    // when it does not exist): the count rises to meet the angle bound.
    void add_turning(std::optional<double> turning, SegmentBounds& b) const {
        b.turning = turning;
        if (!turning) {
            b.bounded = false;
            return;
        }
        const double t = *turning;
        const double a = *alpha_;
        const std::uint64_t by_angle = smallest_count(
            [&](std::uint64_t n) { return a >= angle_for_turning(t / static_cast<double>(n)); }, t / a);
        b.count = b.count > by_angle ? b.count : by_angle;
    }

    // A half's turning bound: its own, or half its parent's where that is
    // smaller or its own does not exist. The parent's bound holds on the half,
    // whose local fraction runs twice as fast, so the half's bound never
    // exceeds half the parent's: bounds shrink as pieces are halved, and a
    // hodograph whose control vectors spread around the origin on one half
    // does not stop the halving that tightens them.
    static std::optional<double> within_half(std::optional<double> own, std::optional<double> parent) noexcept {
        if (!parent) return own;
        const double inherited = 0.5 * *parent;
        if (!own || !(*own <= inherited)) return inherited;
        return own;
    }

    std::optional<double> turning(const Node& node) const {
        return kernels::turning<M, Rational>(node.q.data(), degree_, context_);
    }

    // The turnings of two pieces at once.
    std::pair<std::optional<double>, std::optional<double>> turning(const Node& a, const Node& b) const {
        const auto q = kernels::pair_points<M>(a.q.data(), b.q.data(), degree_);
        const kernels::TurningLanes<kernels::Pair> t = kernels::turning_lanes<M, Rational, kernels::Pair>(
            q.data(), degree_, context_);
        return {t.exists[0] ? std::optional<double>(t.bound[0]) : std::nullopt,
                t.exists[1] ? std::optional<double>(t.bound[1]) : std::nullopt};
    }

    SegmentBounds bounds(const Node& node) const {
        SegmentBounds b = chord_bounds(node);
        if (alpha_) add_turning(turning(node), b);
        return b;
    }

    std::pair<SegmentBounds, SegmentBounds> bounds(const Node& a, const Node& b) const {
        std::pair<SegmentBounds, SegmentBounds> ab;
        chord_bounds(a, b, ab.first, ab.second);
        if (alpha_) {
            const auto [at, bt] = turning(a, b);
            add_turning(at, ab.first);
            add_turning(bt, ab.second);
        }
        return ab;
    }

    void visit(const Node& node, const SegmentBounds& bounds, unsigned depth) {
        const bool leaf = bounds.bounded ? depth >= BOUNDED_DEPTH || bounds.count <= 2 : depth >= UNBOUNDED_DEPTH;
        // A piece too narrow to be halved into two proper ranges is a leaf.
        const double middle = 0.5 * (node.last - node.first) + node.first;
        if (!leaf && node.first < middle && middle < node.last) {
            Node left;
            Node right;
            split(node, 0.5, left, right);
            SegmentBounds lb;
            SegmentBounds rb;
            chord_bounds(left, right, lb, rb);
            const double budget = 0.85 * static_cast<double>(bounds.count);
            const bool worth = !bounds.bounded ||
                               budget > static_cast<double>(lb.count) + static_cast<double>(rb.count);
            if (worth) {
                if (alpha_) {
                    const auto [lt, rt] = turning(left, right);
                    add_turning(within_half(lt, bounds.turning), lb);
                    add_turning(within_half(rt, bounds.turning), rb);
                }
                const bool descend = !bounds.bounded ||
                                     (lb.bounded && rb.bounded &&
                                      budget > static_cast<double>(lb.count) + static_cast<double>(rb.count));
                if (descend) {
                    visit(left, lb, depth + 1);
                    visit(right, rb, depth + 1);
                    return;
                }
            }
        }
        emit(node, bounds);
    }

    // Hands the buffered leaves to the sink, which makes room for all of
    // them at once.
    void flush() {
        if (!alpha_) {
            std::size_t i = 0;
            for (; i + 1 < pending_; i += 2) {
                const auto [a, b] = turning(leaves_[i].node, leaves_[i + 1].node);
                leaves_[i].turning = a;
                leaves_[i + 1].turning = b;
            }
            if (i < pending_) leaves_[i].turning = turning(leaves_[i].node);
        }
        sink_.reserve(pending_segments_);
        const std::size_t m = degree_;
        for (std::size_t i = 0; i < pending_; ++i) {
            Leaf& leaf = leaves_[i];
            const double dn = static_cast<double>(leaf.run.count);
            leaf.run.angle_deviation = leaf.turning ? angle_for_turning(*leaf.turning / dn) : PI;
            const auto steps = sink_.append(leaf.run);
            if (steps.parameters != nullptr) {
                write_leaf_steps<M>(leaf.node.q.data(), m, leaf.run, steps.parameters, steps.points);
            }
        }
        pending_ = 0;
        pending_segments_ = 0;
    }

private:
    double angle_for_turning(double x) const noexcept {
        return discretization::angle_for_turning(degree_, Rational, x);
    }

    // Without an angle bound a leaf's turning is only reported, so it waits
    // for the flush, which computes the turnings two leaves at a time.
    void emit(const Node& node, const SegmentBounds& bounds) {
        const std::uint64_t wanted = bounds.count > minimum_ ? bounds.count : minimum_;
        const std::uint64_t cap = distinct_steps(node.first, node.last);
        const std::uint64_t n = wanted < cap ? wanted : cap;
        const double dn = static_cast<double>(n);
        if (pending_ == LEAF_BUFFER) flush();
        leaves_[pending_] = Leaf{node, SegmentRun{node.first, node.last, n, bounds.chord / (dn * dn), 0.0},
                                 bounds.turning};
        ++pending_;
        pending_segments_ = n > COUNT_TOO_LARGE - pending_segments_ ? COUNT_TOO_LARGE : pending_segments_ + n;
    }

    // Leaves wait in a fixed buffer until the walk ends (or the buffer fills),
    // so that the result grows once rather than run by run.
    struct Leaf {
        Node node;
        SegmentRun run;
        std::optional<double> turning;
    };
    static constexpr std::size_t LEAF_BUFFER = sizeof(Leaf) * 8 > 24576 ? 8 : 24576 / sizeof(Leaf);

    const Context& context_;
    std::size_t degree_;
    std::uint64_t minimum_;
    RunCollector<Point3D>& sink_;
    std::optional<double> alpha_;
    std::array<Leaf, LEAF_BUFFER> leaves_;
    std::size_t pending_ = 0;
    std::uint64_t pending_segments_ = 0;
};

// Walks the spans meeting [first, last]; with `skip_slivers` a span that meets
// the range only in a sliver at one of its ends is left out.
template <std::size_t M, bool Rational>
void walk_spans(const BSplineCurve3D& curve, const Context& context, std::uint64_t minimum, RunCollector<Point3D>& sink,
                double first, double last, bool skip_slivers) {
    const std::size_t p = curve.degree();
    const std::span<const double> flat = curve.flat_knots();
    const std::span<const double> weights = curve.weights() ? *curve.weights() : std::span<const double>{};
    const Domain domain = curve.bounds();
    const double d0 = domain.start;
    const double d1 = domain.end;
    const bool periodic = curve.is_periodic();

    std::int64_t g0 = 0;
    std::int64_t g1 = 0;
    double period = 0.0;
    if (periodic) {
        period = d1 - d0;
        g0 = saturated_floor((first - d0) / period);
        g1 = saturated_floor((last - d0) / period);
        if (g1 < g0) return;
    }
    const double eps = 1e-12 * max_ignoring_nan(max_ignoring_nan(last - first, std::fabs(first)), std::fabs(last));

    // Flat indices of the spans of the domain.
    const std::size_t s_begin = periodic ? 0 : p;
    const std::size_t s_end = periodic ? flat.size() - 1 : flat.size() - p - 1;

    using Walker = LeafWalker<M, Rational>;
    Walker walker(context, p, minimum, sink);
    typename Walker::Node span{};
    typename Walker::Node held{};
    bool waiting = false;
    // A period that overflows leaves one pass over the stored knots rather
    // than NaN offsets, which would meet no span.
    const auto offset_of = [&](std::int64_t g) {
        return std::isfinite(period) ? static_cast<double>(g) * period : 0.0;
    };
    double h = offset_of(g0) + d0;
    for (std::int64_t g = g0;; ++g) {
        const double offset = offset_of(g);
        for (std::size_t s = s_begin; s < s_end; ++s) {
            if (!(flat[s] < flat[s + 1])) continue;
            const double k = flat[s + 1] + offset;
            const double m_end = first > h ? first : h;
            const double l_end = last < k ? last : k;
            const bool meets = l_end > m_end;
            const bool sliver = skip_slivers && l_end - m_end <= eps && ((m_end == first) != (l_end == last));
            if (meets && !sliver) {
                span_bezier_points(curve.knot_vector(), curve.poles(), weights, s, span.q.data(),
                                   BlossomOrder::high_end_first);
                span.first = h;
                span.last = k;
                // Pieces are bounded two at a time, then visited in order.
                if (!waiting) {
                    held = walker.restricted(span, m_end, l_end);
                    waiting = true;
                } else {
                    const typename Walker::Node piece = walker.restricted(span, m_end, l_end);
                    const auto [hb, pb] = walker.bounds(held, piece);
                    walker.visit(held, hb, 0);
                    walker.visit(piece, pb, 0);
                    waiting = false;
                }
            }
            h = k;
        }
        if (g == g1 || g == std::numeric_limits<std::int64_t>::max()) break;
    }
    if (waiting) walker.visit(held, walker.bounds(held), 0);
    walker.flush();
}

// Runs `walk<M, Rational>` for the curve's degree: low degrees get their own
// fixed-size kernels, the others share the run-time one.
template <template <std::size_t, bool> class Walk, class... Args>
void by_degree(std::size_t degree, bool rational, Args&&... args) {
    const auto run = [&]<std::size_t M>() {
        if (rational) {
            Walk<M, true>::run(std::forward<Args>(args)...);
        } else {
            Walk<M, false>::run(std::forward<Args>(args)...);
        }
    };
    basis::with_degree<5>(degree, [&](auto d) { run.template operator()<basis::fixed_count<decltype(d)>>(); });
}

template <std::size_t M, bool Rational>
struct WalkSpans {
    static void run(const BSplineCurve3D& curve, const Context& context, std::uint64_t minimum,
                    RunCollector<Point3D>& sink, double first, double last, bool skip_slivers) {
        walk_spans<M, Rational>(curve, context, minimum, sink, first, last, skip_slivers);
    }
};

}  // namespace

void visit_leaves(const Bezier& piece, bool rational, const SegmentBounds& bounds, const Context& context,
                  unsigned depth, std::uint64_t minimum, RunCollector<Point3D>& sink) {
    const auto visit = [&]<bool Rational>() {
        LeafWalker<0, Rational> walker(context, piece.degree, minimum, sink);
        typename LeafWalker<0, Rational>::Node node{};
        node.first = piece.lo;
        node.last = piece.hi;
        std::copy_n(piece.h.begin(), std::min(piece.degree + 1, BEZIER_CAPACITY), node.q.begin());
        walker.visit(node, bounds, depth);
        walker.flush();
    };
    if (rational) {
        visit.template operator()<true>();
    } else {
        visit.template operator()<false>();
    }
}

void for_each_run(const BSplineCurve3D& curve, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point3D>& sink, double first, double last) {
    const Context context = Context::make(criteria, curve.degree(), curve.is_rational());
    const std::uint64_t before = sink.runs();
    const std::size_t p = curve.degree();
    const bool rational = curve.is_rational();
    by_degree<WalkSpans>(p, rational, curve, context, minimum, sink, first, last, true);
    if (sink.runs() == before) by_degree<WalkSpans>(p, rational, curve, context, minimum, sink, first, last, false);
}

}  // namespace tavrilon::discretization
