#include "intersect/numeric/bezier_pair_seeds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "bspline/de_casteljau.hpp"
#include "intersect/numeric/bezier_families.hpp"
#include "intersect/numeric/bezier_meeting.hpp"
#include "intersect/numeric/bezier_overlap.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/same_double.hpp"
#include "intersect/numeric/side_by_side_slope.hpp"
#include "intersect/numeric/stationary_bounds.hpp"
#include "math/curve_sides.hpp"
#include "math/newton_min_1d.hpp"
#include "math/one_sided_minimum.hpp"
#include "math/stationary_slack.hpp"
#include "values/fp.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

using Node = CurveBeziers::Node;

constexpr int MAX_DEPTH = 48;
// Leg cones narrower than this (radians) count as straight enough for one
// Newton start per pair once they are apart.
constexpr double NARROW_COS = 0.8775825618903728;  // cos 0.5
// Pieces below the first fraction of the two curves' size, and below the
// second of their own curve's, are leaves of the extrema searches.
constexpr double LEAF_FRACTION = 1e-3;
constexpr double LEAF_OWN_FRACTION = 0.01;
constexpr double STRAIGHT_FRACTION = 1e-9;
constexpr std::uint32_t NEWTON_ITERATIONS = 100;
constexpr double NEWTON_STEP_TOLERANCE = 1e-14;
// Halvings of piece pairs a search may make: a base and a share per piece.
constexpr std::size_t HALVING_BUDGET = 1 << 15;
constexpr std::size_t HALVINGS_PER_PIECE = 1 << 8;
// Weights in proportion within this relative difference.
constexpr double WEIGHT_RATIO = 1e-12;
// The relative rounding allowed to the feet on a straight piece's line, and
// how much of the piece its feet's range may keep for it to be cut to them.
constexpr double FOOT_ROUNDING = 1e-12;
constexpr double FOOT_CUT = 0.5;
// A cut straight piece is long enough that the turn of its direction by its
// ends' rounding moves the other piece's feet by at most this fraction of it
// (inverted).
constexpr double KEPT_DIRECTION = 256.0;
// The share of its bound by which the slope at a piece's end of its distance
// from a line must clear zero to tell its sign.
constexpr double END_SLOPE_CLEAR = 1e-8;

// The leaf sizes of two curves' pieces: a fraction of the pair's size, each
// capped by a fraction of its own curve's, so that against a partner over ten
// times longer a curve's leaves still keep its minima apart.
struct Leaves {
    double a;
    double b;
};

Leaves leaves_of(const CurveBeziers& a, const CurveBeziers& b) noexcept {
    const BoundingBox3D& box_a = a.levels().back()[0].box;
    const BoundingBox3D& box_b = b.levels().back()[0].box;
    BoundingBox3D all = box_a;
    all.merge_else_keep(box_b);
    const double pair = magnitude(all.diagonal());
    return {std::min(LEAF_FRACTION * pair, LEAF_OWN_FRACTION * magnitude(box_a.diagonal())),
            std::min(LEAF_FRACTION * pair, LEAF_OWN_FRACTION * magnitude(box_b.diagonal()))};
}

// Whether a dot product bound keeps one strict sign.
bool one_sign(const std::array<double, 2>& b) noexcept { return b[0] > 0.0 || b[1] < 0.0; }

BoundingBox3D control_box(const Bezier& piece) noexcept {
    BoundingBox3D b = BoundingBox3D::at(de_casteljau::cartesian(piece.h[0]));
    for (std::size_t i = 1; i <= piece.degree; ++i) b.add_else_keep(de_casteljau::cartesian(piece.h[i]));
    return b;
}

// The node range of pieces: [first, last).
struct NodeRef {
    std::size_t level;
    std::size_t index;
};

std::size_t node_first(const NodeRef& n) noexcept { return (n.index * CurveBeziers::BLOCK) << n.level; }
std::size_t node_last(const NodeRef& n, std::size_t count) noexcept {
    return std::min(count, ((n.index + 1) * CurveBeziers::BLOCK) << n.level);
}

// Fractions along two chords of their closest points.
std::array<double, 2> chord_closest(Point3D p0, Point3D p1, Point3D q0, Point3D q1) noexcept {
    const Vector3D d1 = p1 - p0;
    const Vector3D d2 = q1 - q0;
    const Vector3D r = p0 - q0;
    const double a = squared_magnitude(d1);
    const double e = squared_magnitude(d2);
    const double f = dot(d2, r);
    if (!(a > 0.0) && !(e > 0.0)) return {0.5, 0.5};
    double s = 0.5;
    double t = 0.5;
    if (!(a > 0.0)) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = dot(d1, r);
        if (!(e > 0.0)) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = dot(d1, d2);
            const double den = a * e - b * b;
            s = den > 0.0 ? std::clamp((b * f - c * e) / den, 0.0, 1.0) : 0.5;
            t = (b * s + f) / e;
            if (t < 0.0) {
                t = 0.0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1.0) {
                t = 1.0;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    if (!(s == s)) s = 0.5;
    if (!(t == t)) t = 0.5;
    return {s, t};
}

double at_fraction(const Bezier& p, double f) noexcept { return p.lo + f * (p.hi - p.lo); }

// Whether two points lie within `c` of each other in each coordinate.
bool within_each(Point3D p, Point3D q, double c) noexcept {
    return std::abs(p.x - q.x) <= c && std::abs(p.y - q.y) <= c && std::abs(p.z - q.z) <= c;
}

// Whether the first point of one piece lies within `c` of an end of the
// other, in each coordinate (what coinciding pieces need first).
bool ends_meet(const BezierBounds& x, const BezierBounds& y, double c) noexcept {
    return within_each(x.first, y.first, c) || within_each(x.first, y.last, c);
}

// Whether two pieces trace the same curve within `c`, point for point in the
// same or the opposite direction: the same degree, weights in proportion and
// control points within c of each other (the points at every parameter are
// then the same combinations of them).
TAVRILON_FORCE_INLINE bool coincide_as_is(const Bezier& x, const Bezier& y, double c) noexcept {
    const std::size_t n = x.degree;
    if (y.degree != n) return false;
    for (const bool reversed : {false, true}) {
        bool same = true;
        const HomogeneousPoint& y0 = y.h[reversed ? n : 0];
        for (std::size_t i = 0; i <= n && same; ++i) {
            const HomogeneousPoint& xi = x.h[i];
            const HomogeneousPoint& yi = y.h[reversed ? n - i : i];
            const double wx = xi[3] * y0[3];
            const double wy = yi[3] * x.h[0][3];
            const Point3D p = de_casteljau::cartesian(xi);
            const Point3D q = de_casteljau::cartesian(yi);
            same = std::abs(wx - wy) <= WEIGHT_RATIO * std::abs(wx) && within_each(p, q, c);
        }
        if (same) return true;
    }
    return false;
}

// Whether y's parameter range lies strictly within x's, both of one degree:
// on a copy of a curve with knots inserted, split or extracted, y is then the
// piece of x over it.
bool nests(const Bezier& x, const Bezier& y) noexcept {
    return x.degree == y.degree && x.lo <= y.lo && y.hi <= x.hi && (x.lo < y.lo || y.hi < x.hi);
}

// The same with a piece of lower degree raised to the other's first (a copy
// of a curve with its degree elevated), and a piece whose range holds the
// other's cut down to it (a copy with knots inserted, split or extracted).
bool coincide(const Bezier& x, const Bezier& y, double c) noexcept {
    if (nests(x, y)) return coincide(x.restricted(y.lo, y.hi), y, c);
    if (nests(y, x)) return coincide(x, y.restricted(x.lo, x.hi), c);
    if (x.degree < y.degree) return coincide_as_is(raised_bezier(x, y.degree), y, c);
    if (y.degree < x.degree) return coincide_as_is(x, raised_bezier(y, x.degree), c);
    return coincide_as_is(x, y, c);
}

// The fractions along a straight piece (degree 1, even weights) between
// which the distance to the other piece can be stationary along it: the feet
// on its line of the other's points lie between the feet of that piece's
// control points (positive weights), widened by their rounding. Nothing when
// either piece is not of that kind. With the straight piece's line: its first
// point and the step to its last; and how far apart the other's control
// points lie from that line, nearest to farthest.
struct FootRange {
    double lo;
    double hi;
    Point3D origin;
    Vector3D along;
    double offset_spread;
    double far;
    double reach;
};

std::optional<FootRange> foot_range(const Bezier& straight, const Bezier& other) noexcept {
    if (straight.degree != 1 || other.degree < 2 || !(straight.h[0][3] == straight.h[1][3])) return std::nullopt;
    const Point3D p0 = de_casteljau::cartesian(straight.h[0]);
    const Vector3D v = de_casteljau::cartesian(straight.h[1]) - p0;
    const double v2 = squared_magnitude(v);
    if (!(v2 > 0.0) || !is_finite(v2)) return std::nullopt;
    double lo = INFINITY;
    double hi = -INFINITY;
    double near = INFINITY;
    double far = 0.0;
    double reach = reach_of(p0);
    for (std::size_t i = 0; i <= other.degree; ++i) {
        if (!(other.h[i][3] > 0.0)) return std::nullopt;
        const Point3D q = de_casteljau::cartesian(other.h[i]);
        const double f = dot(q - p0, v) / v2;
        const double off = magnitude((q - p0) - f * v);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
        near = std::min(near, off);
        far = std::max(far, off);
        reach = std::max(reach, reach_of(q));
    }
    if (!is_finite(lo) || !is_finite(hi)) return std::nullopt;
    const double rounding = FOOT_ROUNDING * (reach / std::sqrt(v2) + 1.0);
    return FootRange{lo - rounding, hi + rounding, p0, v, far - near, far, reach};
}

// Whether the distance from a straight piece to a curved one has no minimum
// inside their pair, given that the pair holds at most one stationary point:
// when the straight piece holds every foot of the other (foot_range), the
// stationary points are the zeros of the slope along the other piece of its
// distance from the line, at most one. That slope taken at the other's two
// ends (its end legs dotted with its end points' offsets from the line) with
// one sign, clear of rounding, leaves only a zero it does not cross: the
// distance does not turn there, no minimum.
bool no_minimum_between_feet(const Bezier& straight, const Bezier& other) noexcept {
    const std::optional<FootRange> feet = foot_range(straight, other);
    if (!feet || feet->lo < 0.0 || feet->hi > 1.0) return false;
    const Point3D p0 = feet->origin;
    const Vector3D v = feet->along;
    const double v2 = squared_magnitude(v);
    const std::size_t n = other.degree;
    const auto slope = [&](std::size_t end, std::size_t next, double& size) {
        const Point3D q = de_casteljau::cartesian(other.h[end]);
        const Vector3D leg = de_casteljau::cartesian(other.h[next]) - q;
        const Vector3D w = q - p0;
        const Vector3D r = w - (dot(w, v) / v2) * v;
        const double rounding = FOOT_ROUNDING * std::max(reach_of(q), reach_of(p0));
        size = magnitude(leg) * (magnitude(r) + rounding);
        // Along the piece's parameter the leg at its upper end points back.
        return end == 0 ? dot(leg, r) : -dot(leg, r);
    };
    double size_lo = 0.0;
    double size_hi = 0.0;
    const double lo = slope(0, 1, size_lo);
    const double hi = slope(n, n - 1, size_hi);
    const bool clear = std::abs(lo) > END_SLOPE_CLEAR * size_lo && std::abs(hi) > END_SLOPE_CLEAR * size_hi;
    return clear && (lo > 0.0) == (hi > 0.0);
}

// Whether a piece moves at both its ends: an end leg within the rounding of
// its points is one where the curve stands still (a tip where it turns back,
// the end of a piece of zero length), where the distance is stationary
// whatever the directions of the other legs; they bound nothing there.
bool moves_at_ends(const BezierBounds& b) noexcept { return b.end_leg > rounding_of(b.box.largest_magnitude(), 0.0); }
// A node's legs are taken as they are: its pieces are tested when met.
bool moves_at_ends(const Node&) noexcept { return true; }

// Whether the leg cones of two pieces, taken as lines, are apart.
bool narrow(const BezierBounds& x) noexcept { return x.spread == 0.0 && x.cos_spread > NARROW_COS; }

TAVRILON_FORCE_INLINE bool cones_apart(const BezierBounds& x, const BezierBounds& y) noexcept {
    if (!narrow(x) || !narrow(y)) return false;
    // The angle between the axes (as lines) beyond the sum of the two half
    // angles: cos(angle) < cos(αx + αy) = cx·cy − sx·sy.
    const double cx = std::min(x.cos_spread, 1.0);
    const double cy = std::min(y.cos_spread, 1.0);
    const double sx = std::sqrt(std::max(0.0, 1.0 - cx * cx));
    const double sy = std::sqrt(std::max(0.0, 1.0 - cy * cy));
    const double c = std::min(1.0, std::abs(dot(x.axis, y.axis)));
    // A margin of rounding keeps the test on the safe side.
    return c < (cx * cy - sx * sy) - 1e-12;
}

// The extrema search meets the same piece in many pairs and halves it the
// same way in each: the halves and their bounds are kept, each piece halved
// once, up to a cap on the memo's size (beyond it pieces are halved afresh,
// with the same results).
constexpr std::int32_t NO_SPLIT = -1;
constexpr std::size_t SPLIT_CAP = 4096;

struct Split {
    Bezier piece;
    BezierBounds bounds;
    std::int32_t halves = NO_SPLIT;  // index of the low half; the high one follows it
};

// Whether a piece reaches an end of its curve's pieces; a whole periodic
// curve has none.
bool at_end(const CurveBeziers& c, const Bezier& p) noexcept {
    return !c.periodic() && (p.lo <= c.bezier_lo(0) || p.hi >= c.bezier_hi(c.size() - 1));
}

// The pieces of one level-0 block with their bounds, converted once for
// the node pairs that follow each other in the descent.
struct Block {
    std::size_t index;
    std::size_t count;
    std::array<BoundingBox3D, CurveBeziers::BLOCK> coarse;
    std::array<bool, CurveBeziers::BLOCK> converted;
    std::array<Bezier, CurveBeziers::BLOCK> pieces;
    std::array<BezierBounds, CurveBeziers::BLOCK> bounds;
};

// One curve's Bezier pieces as a pair search meets them: its level-0 blocks,
// converted when first needed and kept in CACHED_BLOCKS slots, block k in
// slot k modulo their number (enough that a descent sweeping one curve's
// blocks against a block of the other converts each again only after many
// others), and with `memo` the split memo of its pieces, whose entries are
// kept in chunks so that a reference to one stays valid while the recursion
// below it adds more.
class BezierCache {
public:
    BezierCache(const CurveBeziers& c, bool directions, bool memo) : c_(c), directions_(directions) {
        const std::size_t n = std::min(CACHED_BLOCKS, c.levels().front().size());
        store_ = std::make_unique_for_overwrite<Block[]>(n);
        cache_ = {store_.get(), n};
        for (Block& b : cache_) b.index = static_cast<std::size_t>(-1);
        if (memo) roots_.assign(c.size(), NO_SPLIT);
    }

    // A block whose pieces are converted when first needed; until then each
    // has a coarse box (its supporting poles', or its own when converted).
    TAVRILON_FORCE_INLINE Block& block(std::size_t index) {
        Block& b = cache_[index % cache_.size()];
        if (b.index == index) return b;
        b.index = index;
        const std::size_t first = index * CurveBeziers::BLOCK;
        b.count = std::min(c_.size(), first + CurveBeziers::BLOCK) - first;
        for (std::size_t k = 0; k < b.count; ++k) {
            b.converted[k] = false;
            if (const std::optional<BoundingBox3D> box = c_.coarse_box(first + k)) {
                b.coarse[k] = *box;
            } else {
                b.coarse[k] = ready(b, k).box;
            }
        }
        return b;
    }

    // A piece's bounds kept with the curve's tree are those with directions.
    const BezierBounds& ready(Block& b, std::size_t k) {
        if (!b.converted[k]) {
            const std::size_t i = b.index * CurveBeziers::BLOCK + k;
            c_.bezier_into(i, b.pieces[k]);
            if (const BezierBounds* kept = c_.bezier_bounds(i)) {
                b.bounds[k] = *kept;
            } else {
                b.bounds[k] = BezierBounds::of(b.pieces[k], directions_);
            }
            b.converted[k] = true;
        }
        return b.bounds[k];
    }

    Split& split(std::int32_t n) noexcept {
        const auto i = static_cast<std::size_t>(n);
        return (*chunks_[i / CHUNK])[i % CHUNK];
    }

    // The memo entry of a piece of a block (with `memo`), made on first
    // use; NO_SPLIT when the memo is full.
    std::int32_t root(const Block& b, std::size_t k) {
        std::int32_t& r = roots_[b.index * CurveBeziers::BLOCK + k];
        if (r == NO_SPLIT && !full()) {
            r = add();
            split(r).piece = b.pieces[k];
            split(r).bounds = b.bounds[k];
        }
        return r;
    }

    // The index of the two halves of entry n, made on first use; NO_SPLIT
    // when n is none or the memo is full.
    TAVRILON_FORCE_INLINE std::int32_t halves(std::int32_t n) {
        if (n == NO_SPLIT) return NO_SPLIT;
        Split& s = split(n);
        if (s.halves != NO_SPLIT) return s.halves;
        if (full()) return NO_SPLIT;
        const std::int32_t k = add();
        Split& low = split(k);
        Split& high = split(add());
        s.piece.halve(low.piece, high.piece);
        low.bounds = BezierBounds::of(low.piece, directions_);
        high.bounds = BezierBounds::of(high.piece, directions_);
        s.halves = k;
        return k;
    }

private:
    static constexpr std::size_t CACHED_BLOCKS = 16;
    static constexpr std::size_t CHUNK = 32;
    using Chunk = std::array<Split, CHUNK>;

    bool full() const noexcept { return size_ + 2 > SPLIT_CAP; }
    std::int32_t add() {
        if (size_ == chunks_.size() * CHUNK) chunks_.push_back(std::make_unique_for_overwrite<Chunk>());
        split(static_cast<std::int32_t>(size_)).halves = NO_SPLIT;
        return static_cast<std::int32_t>(size_++);
    }

    const CurveBeziers& c_;
    bool directions_;
    std::unique_ptr<Block[]> store_;
    std::span<Block> cache_;
    std::vector<std::int32_t> roots_;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::size_t size_ = 0;
};

// What a search does at each step of its descent: the crossings search
// halves pairs within confusion of each other down to their meeting points,
// the extrema search pairs that may hold a minimum down to leaves.
struct Rules {
    bool gap;     // drop pairs (halves, pieces) whose boxes lie over confusion apart
    bool legs;    // drop pairs over which the distance is monotone; bounds carry leg directions
    bool memo;    // keep the halves of each piece in the split memo
    bool nested;  // a piece nested in the other's range may coincide with it
    bool uneven;  // with leaves of two sizes, halve the piece not yet a leaf
    bool minima;  // seed minima (extrema_open, point leaves and ends), else meeting points
};
constexpr Rules CROSSINGS{.gap = true, .legs = false, .memo = false, .nested = false, .uneven = false, .minima = false};
constexpr Rules EXTREMA{.gap = false, .legs = true, .memo = true, .nested = true, .uneven = true, .minima = true};

class PairSearch {
public:
    PairSearch(const CurveBeziers& a, const CurveBeziers& b, const Rules& rules, const Tolerance& tol,
               std::span<const SeedPair> known)
        : a_(a),
          b_(b),
          directions_(rules.legs),
          c_(tol.confusion >= 0.0 ? tol.confusion : 0.0),
          known_(known),
          budget_(HALVING_BUDGET + HALVINGS_PER_PIECE * (a.size() + b.size())),
          leaves_(leaves_of(a, b)),
          uneven_(leaves_.a != leaves_.b),
          pieces_a_(a, rules.legs, rules.memo),
          pieces_b_(b, rules.legs, rules.memo) {}

    // The search by rules R, fixed for its descent (bar the crossings
    // search inside leaves of the extrema search).
    template <const Rules& R>
    std::vector<SeedBox> run(PairSearchCounts* counts) {
        nodes<R>({a_.levels().size() - 1, 0}, {b_.levels().size() - 1, 0});
        if (counts != nullptr) *counts = {halvings_, budget_};
        return std::move(seeds_);
    }

private:
    // The diagonals of a pair's pieces, which decide which one is halved.
    using Sizes = Leaves;

    // Whether the distance is monotone along a node or a piece `x` (one of
    // the pair of boxes) against the other's box, as the directions of its
    // legs tell (a piece's where it moves at both ends).
    template <class X>
    static bool monotone(const X& x, const BoundingBox3D& box_a, const BoundingBox3D& box_b) noexcept {
        return x.legs && one_sign(dot_bounds(x.dirs, box_a, box_b)) && moves_at_ends(x);
    }

    // Whether a pair of nodes or of pieces may hold what the search looks for.
    template <const Rules& R, class X>
    bool keep(const X& x, const X& y) const noexcept {
        if (R.gap && x.box.gap(y.box) > c_) return false;
        return !R.legs || !(monotone(x, x.box, y.box) || monotone(y, x.box, y.box));
    }

    template <const Rules& R>
    void nodes(NodeRef x, NodeRef y) {
        const Node& nx = a_.levels()[x.level][x.index];
        const Node& ny = b_.levels()[y.level][y.index];
        if (!keep<R>(nx, ny)) return;
        if (x.level == 0 && y.level == 0) {
            blocks<R>(x.index, ny.box, y.index);
            return;
        }
        const bool split_x = x.level > y.level ||
                             (x.level == y.level && magnitude(nx.box.diagonal()) >= magnitude(ny.box.diagonal()));
        const NodeRef n = split_x ? x : y;
        const std::size_t end = std::min(2 * n.index + 2, (split_x ? a_ : b_).levels()[n.level - 1].size());
        for (std::size_t k = 2 * n.index; k < end; ++k) {
            nodes<R>(split_x ? NodeRef{n.level - 1, k} : x, split_x ? y : NodeRef{n.level - 1, k});
        }
    }

    // The piece pairs of two level-0 blocks, the second's node box `box_y`.
    template <const Rules& R>
    void blocks(std::size_t x, const BoundingBox3D& box_y, std::size_t y) {
        Block& bx = pieces_a_.block(x);
        Block& by = pieces_b_.block(y);
        for (std::size_t i = 0; i < bx.count; ++i) {
            if (R.gap && bx.coarse[i].gap(box_y) > c_) continue;
            const BezierBounds& bi = pieces_a_.ready(bx, i);
            if (R.gap && bi.box.gap(box_y) > c_) continue;
            // A piece whose legs keep one sign against the other block's box
            // (which holds each of its pieces) meets none of them: each pair
            // would be dropped on its own.
            if (R.legs && monotone(bi, bi.box, box_y)) continue;
            for (std::size_t j = 0; j < by.count; ++j) {
                if (R.gap && bi.box.gap(by.coarse[j]) > c_) continue;
                const BezierBounds& bj = pieces_b_.ready(by, j);
                const std::int32_t ra = R.memo ? pieces_a_.root(bx, i) : NO_SPLIT;
                pieces<R>(bx.pieces[i], bi, ra, by.pieces[j], bj, R.memo ? pieces_b_.root(by, j) : NO_SPLIT, 0);
            }
        }
    }

    // A seed of `kind` at fractions f along the two pieces.
    void seed(const Bezier& pa, const Bezier& pb, const std::array<double, 2>& f, SeedKind kind) {
        seeds_.push_back(
            {{at_fraction(pa, f[0]), at_fraction(pb, f[1])}, pa.lo, pa.hi, pb.lo, pb.hi, kind, width_a_, width_b_});
    }

    // A leaf seed at the closest points of the two pieces' chords.
    void seed_at_chords(const Bezier& pa, const BezierBounds& ba, const Bezier& pb, const BezierBounds& bb) {
        seed(pa, pb, chord_closest(ba.first, ba.last, bb.first, bb.last), SeedKind::Leaf);
    }

    // A pair that is one contact run: its seed box joins the last seed's when
    // that is a run whose box meets it in both parameters (the halving meets
    // the pairs along a run one after the other; one start reaches the run's
    // minimum), else it is seeded at its chords.
    void seed_run(const Bezier& pa, const BezierBounds& ba, const Bezier& pb, const BezierBounds& bb) {
        if (joins_run(pa, pb)) return;
        seed_at_chords(pa, ba, pb, bb);
        last_run_ = seeds_.size() - 1;
    }

    // Whether the last seed is a contact run whose box meets the pair's in
    // both parameters; the pair's box then joins it.
    bool joins_run(const Bezier& pa, const Bezier& pb) {
        if (last_run_ + 1 != seeds_.size()) return false;
        SeedBox& run = seeds_.back();
        if (!(run.s_lo <= pa.hi && pa.lo <= run.s_hi && run.t_lo <= pb.hi && pb.lo <= run.t_hi)) return false;
        run.s_lo = std::min(run.s_lo, pa.lo);
        run.s_hi = std::max(run.s_hi, pa.hi);
        run.t_lo = std::min(run.t_lo, pb.lo);
        run.t_hi = std::max(run.t_hi, pb.hi);
        run.s_width = std::max(run.s_width, width_a_);
        run.t_width = std::max(run.t_width, width_b_);
        return true;
    }

    // `na`, `nb`: the pieces' entries in the split memo (NO_SPLIT: none).
    // R: the search's own rules, or CROSSINGS inside a leaf of the
    // extrema search that may hold a crossing.
    template <const Rules& R>
    void pieces(const Bezier& pa, const BezierBounds& ba, std::int32_t na, const Bezier& pb, const BezierBounds& bb,
                std::int32_t nb, int depth) {
        if (!keep<R>(ba, bb)) return;
        const std::optional<Sizes> sizes = R.minima ? extrema_open(pa, ba, na, pb, bb, nb, depth)
                                                    : crossings_open(pa, ba, pb, bb, depth);
        if (!sizes) return;
        // Pieces that coincide within confusion (one curve against itself or
        // a piece of it, piece for piece as the curves have them) are one
        // contact run: one seed, nothing to halve. Only the extrema search
        // takes a piece nested in the other's range so: the crossings search
        // halves it, which finds the run's ends, where it is reported.
        // Pieces of two curves side by side, one within confusion of the
        // other over its whole extent (a shifted or perturbed copy, a stretch
        // of touching curves), are such a run too; side by side farther
        // apart than confusion they hold no crossing.
        // Past the halving budget (contact runs of pieces made differently,
        // at a confusion near rounding) every pair left is seeded as it is,
        // so that the search always ends.
        if (halvings_ >= budget_) {
            seed_at_chords(pa, ba, pb, bb);
            return;
        }
        const bool same = depth == 0 && (ends_meet(ba, bb, c_) || (R.nested && (nests(pa, pb) || nests(pb, pa)))) &&
                          coincide(pa, pb, c_);
        const SideBySide side = same ? SideBySide::Within : side_by_side(pa, ba, pb, bb, c_, R.gap);
        if (side == SideBySide::Within) {
            seed_run(pa, ba, pb, bb);
            return;
        }
        if (R.gap && side == SideBySide::Apart) return;
        // Side by side beyond confusion of each other, pieces whose distance
        // keeps one slope along them hold no stationary point.
        if (R.minima && side_by_side_monotone(pa, ba, pb, bb, c_)) return;
        halve_pair<R>(pa, ba, na, pb, bb, nb, depth, *sizes);
    }

    // The crossings search on a pair: seeded or dropped when its one meeting
    // point is found or ruled out, or its pieces are within confusion of
    // their chords; else the pair's sizes, to halve it.
    TAVRILON_FORCE_INLINE std::optional<Sizes> crossings_open(const Bezier& pa, const BezierBounds& ba,
                                                              const Bezier& pb, const BezierBounds& bb, int depth) {
        const std::array<double, 2> f = chord_closest(ba.first, ba.last, bb.first, bb.last);
        const bool apart = cones_apart(ba, bb);
        if (apart) {
            // A pair that meets at most once and holds a meeting point known
            // already has nothing more to give.
            if (std::any_of(known_.begin(), known_.end(), [&](const SeedPair& k) {
                    return k[0] >= pa.lo && k[0] <= pa.hi && k[1] >= pb.lo && k[1] <= pb.hi;
                })) {
                return std::nullopt;
            }
            // At most one meeting point: seed at it when the pieces'
            // polynomials meet inside the pair, else nothing is there
            // unless the chords come close.
            if (const std::optional<std::array<double, 2>> m = meet_in_pair(pa, pb, f[0], f[1])) {
                seed(pa, pb, *m, SeedKind::Leaf);
                return std::nullopt;
            }
        }
        // Each piece lies within its deviation of its chord.
        const Point3D x = ba.first + f[0] * (ba.last - ba.first);
        const Point3D y = bb.first + f[1] * (bb.last - bb.first);
        if (distance(x, y) > (ba.deviation + bb.deviation) + c_) return std::nullopt;
        // Apart cones whose polynomials did not meet in the pair are
        // halved further (the meeting point, if any, is near a side or the
        // parametrisation is uneven) until the chords part or they meet.
        // Pieces within confusion of their chords, or whose minima can only
        // be one family of equal minima (arcs of circles about one axis: a
        // contact run where they lie within confusion of each other), need
        // one seed; beside a contact run (the end of a stretch within
        // confusion) they are a piece of that run.
        if ((ba.deviation <= c_ && bb.deviation <= c_) || depth >= MAX_DEPTH ||
            (pa.degree == 2 && pb.degree == 2 && one_distance_pair(pa, pb))) {
            if (!joins_run(pa, pb)) seed(pa, pb, f, SeedKind::Leaf);
            return std::nullopt;
        }
        return Sizes{ba.diagonal(), bb.diagonal()};
    }

    // The extrema search on a pair: dropped or cut when it holds a straight
    // piece whose feet rule it out or narrow it, dropped or seeded when it
    // holds at most one stationary point, seeded when it is a leaf; else the
    // pair's sizes, to halve it.
    TAVRILON_FORCE_INLINE std::optional<Sizes> extrema_open(const Bezier& pa, const BezierBounds& ba, std::int32_t na,
                                                            const Bezier& pb, const BezierBounds& bb, std::int32_t nb,
                                                            int depth) {
        // Only a pair with a straight piece (degree 1) is cut.
        const bool with_straight = pa.degree == 1 || pb.degree == 1;
        if (with_straight && depth < MAX_DEPTH &&
            (cut_straight(pa, pb, nb, bb, depth, true) || cut_straight(pb, pa, na, ba, depth, false))) {
            return std::nullopt;
        }
        const Sizes d{ba.diagonal(), bb.diagonal()};
        const StationaryCount count = stationary_count(pa, pb);
        if (count == StationaryCount::None) return std::nullopt;
        if (count == StationaryCount::AtMostOne) {
            seed_unique(pa, pb, with_straight);
            return std::nullopt;
        }
        // A circular arc on the far side of its centre from the other piece
        // (a ridge of farthest points of near-concentric circles) holds no
        // minimum inside it.
        if ((!at_end(a_, pa) && beyond_centre(pa, ba.box, bb.box)) ||
            (!at_end(b_, pb) && beyond_centre(pb, bb.box, ba.box))) {
            return std::nullopt;
        }
        if (extrema_leaf(pa, ba, pb, bb, d, depth, count == StationaryCount::Several)) return std::nullopt;
        // A pair whose minima can only be one family of equal minima needs
        // one seed in its valley, not halving along it.
        if (one_distance_pair(pa, pb)) {
            seed_at_chords(pa, ba, pb, bb);
            return std::nullopt;
        }
        return d;
    }

    // A pair with at most one stationary point: seeded unless that point is
    // no minimum, the distance concave along a parameter that stays off its
    // curve's ends (a minimum at a corner is corner_minima's) or turning
    // nowhere between a straight piece's feet.
    TAVRILON_FORCE_INLINE void seed_unique(const Bezier& pa, const Bezier& pb, bool with_straight) {
        const Concavity concave = concave_along(pa, pb);
        if ((concave.along_first && !at_end(a_, pa)) || (concave.along_second && !at_end(b_, pb))) return;
        if (with_straight && (no_minimum_between_feet(pa, pb) || no_minimum_between_feet(pb, pa))) return;
        seed(pa, pb, {0.5, 0.5}, SeedKind::Unique);
    }

    // Whether a pair of the extrema search is a leaf, seeded at its chords'
    // closest points: both pieces small, both straight, or narrow, convex
    // along each parameter and no longer than the gap between them (far).
    // A pair that holds `several` stationary points apart is no small leaf:
    // one seed would lead to one of them (or fall from a saddle onto a side),
    // and halving parts them.
    TAVRILON_FORCE_INLINE bool extrema_leaf(const Bezier& pa, const BezierBounds& ba, const Bezier& pb,
                                            const BezierBounds& bb, const Sizes& d, int depth, bool several) {
        const bool small = !several && d.a <= leaves_.a && d.b <= leaves_.b;
        const bool straight = ba.deviation <= STRAIGHT_FRACTION * d.a && bb.deviation <= STRAIGHT_FRACTION * d.b;
        // Narrow pieces no longer than the gap between them, over which
        // the distance is convex along each parameter.
        const bool far = narrow(ba) && narrow(bb) && std::max(d.a, d.b) <= ba.box.gap(bb.box) &&
                         convex_along_each(pa, pb);
        if (!(small || straight || far || depth >= MAX_DEPTH)) return false;
        seed_at_chords(pa, ba, pb, bb);
        if (far && !small && !straight) seeds_.back().kind = SeedKind::Far;
        // A leaf within confusion of itself may hold crossings closer
        // together than a leaf (two touching curves that cross beside
        // the touch): the crossings search isolates them.
        if (!far && !(ba.box.gap(bb.box) > c_)) pieces<CROSSINGS>(pa, ba, NO_SPLIT, pb, bb, NO_SPLIT, 0);
        return true;
    }

    // The longer piece is halved; with leaves of two sizes (R.uneven), the
    // one not yet a leaf when the other is.
    template <const Rules& R>
    TAVRILON_FORCE_INLINE void halve_pair(const Bezier& pa, const BezierBounds& ba, std::int32_t na, const Bezier& pb,
                                          const BezierBounds& bb, std::int32_t nb, int depth, const Sizes& d) {
        ++halvings_;
        bool halve_a = d.a >= d.b;
        if (uneven_ && R.uneven && (d.a <= leaves_.a) != (d.b <= leaves_.b)) {
            halve_a = d.b <= leaves_.b;
        }
        if (halve_a) {
            halves<R>(pa, na, pieces_a_, bb.box, true, [&](const Bezier& h, const BezierBounds& bh, std::int32_t nh) {
                pieces<R>(h, bh, nh, pb, bb, nh == NO_SPLIT ? NO_SPLIT : nb, depth + 1);
            });
        } else {
            halves<R>(pb, nb, pieces_b_, ba.box, false, [&](const Bezier& h, const BezierBounds& bh, std::int32_t nh) {
                pieces<R>(pa, ba, nh == NO_SPLIT ? NO_SPLIT : na, h, bh, nh, depth + 1);
            });
        }
    }

    // Each half of piece p (entry n of its curve's memo) with its bounds and
    // entry: from the memo while it has room, else made afresh, with no
    // entry for either piece (R.gap drops a half whose control box misses
    // the other piece's box, `other`; `first`: p is the pair's first piece).
    template <const Rules& R, class Visit>
    TAVRILON_FORCE_INLINE void halves(const Bezier& p, std::int32_t n, BezierCache& memo, const BoundingBox3D& other,
                                      bool first, const Visit& visit) {
        if (const std::int32_t k = memo.halves(n); k != NO_SPLIT) {
            for (std::int32_t h = k; h < k + 2; ++h) visit(memo.split(h).piece, memo.split(h).bounds, h);
            return;
        }
        Bezier low;
        Bezier high;
        p.halve(low, high);
        for (const Bezier* half : {&low, &high}) {
            if (R.gap && (first ? control_box(*half).gap(other) : other.gap(control_box(*half))) > c_) continue;
            visit(*half, BezierBounds::of(*half, directions_), NO_SPLIT);
        }
    }

    // A straight piece against a curved one in the extrema search: the
    // distance is stationary along the straight piece only over the feet of
    // the other, so the pair is dropped when they miss it and the straight
    // piece cut to them when they keep at most half of it (rather than
    // halved again and again along a long segment). True when done.
    bool cut_straight(const Bezier& straight, const Bezier& other, std::int32_t n_other, const BezierBounds& b_other,
                      int depth, bool straight_first) {
        const std::optional<FootRange> feet = foot_range(straight, other);
        if (!feet) return false;
        if (feet->hi < 0.0 || feet->lo > 1.0) return true;
        // A piece that keeps within confusion of one distance from the line
        // may run along a flat valley, whose minima are merged by the reach
        // of their boxes: it is halved as any pair.
        if (!(feet->offset_spread > c_)) return false;
        double lo = std::max(feet->lo, 0.0);
        double hi = std::min(feet->hi, 1.0);
        if (!(hi - lo <= FOOT_CUT) || halvings_ >= budget_) return false;
        // No shorter than keeps its direction: the rounding r of a cut's
        // ends turns it by r / length, which moves the feet of points at
        // `far` off the line by r·far / length² of its length (a piece square
        // to the line has all its feet at one point).
        const double least2 = KEPT_DIRECTION * rounding_of(feet->reach, 0.0) * feet->far;
        const double v2 = squared_magnitude(feet->along);
        if ((hi - lo) * (hi - lo) * v2 < least2) {
            const double least = std::sqrt(least2 / v2);
            const double mid = 0.5 * (lo + hi);
            lo = std::max(0.0, mid - 0.5 * least);
            hi = std::min(1.0, mid + 0.5 * least);
            if (lo <= 0.0 && hi >= 1.0) return false;
        }
        ++halvings_;
        const double w = straight.hi - straight.lo;
        const double s_lo = lo > 0.0 ? straight.lo + lo * w : straight.lo;
        const double s_hi = hi < 1.0 ? straight.lo + hi * w : straight.hi;
        if (!(s_lo < s_hi)) return false;
        const Bezier cut = straight.restricted(s_lo, s_hi);
        const BezierBounds bounds = BezierBounds::of(cut, directions_);
        double& width = straight_first ? width_a_ : width_b_;
        const double kept = width;
        width = std::max(width, w);
        if (straight_first) {
            pieces<EXTREMA>(cut, bounds, NO_SPLIT, other, b_other, n_other, depth + 1);
        } else {
            pieces<EXTREMA>(other, b_other, n_other, cut, bounds, NO_SPLIT, depth + 1);
        }
        width = kept;
        return true;
    }

    const CurveBeziers& a_;
    const CurveBeziers& b_;
    bool directions_;
    double c_;
    std::span<const SeedPair> known_;
    std::size_t budget_;
    std::size_t halvings_ = 0;
    Leaves leaves_;
    bool uneven_;
    // The widths of the straight pieces being cut (0: none is).
    double width_a_ = 0.0;
    double width_b_ = 0.0;
    std::vector<SeedBox> seeds_;
    // The index of the last seed that is a contact run (none: the largest).
    std::size_t last_run_ = static_cast<std::size_t>(-1) - 1;
    BezierCache pieces_a_;
    BezierCache pieces_b_;
};

// Parameters along one curve where the distance to a point may have a local
// minimum: leaves of a descent whose pieces are dropped when their box is
// farther than confusion from the point (Crossings) or when the distance is
// monotone over them (Extrema; a monotone piece or node hands over its end
// towards which the distance falls when that end is a corner or a domain end).
class PointSearch {
public:
    PointSearch(const CurveBeziers& c, SeedMode mode, double confusion, double leaf)
        : c_(c), rules_(mode == SeedMode::Extrema ? EXTREMA : CROSSINGS), confusion_(confusion), leaf_(leaf) {}

    // Newton starts and (each with its piece interval) the corner or end
    // candidates.
    struct Start {
        double t;
        double lo;
        double hi;
        bool fixed;
    };

    // Valid until the next run, which reuses their storage.
    const std::vector<Start>& run(Point3D p) {
        starts_.clear();
        p_ = p;
        box_ = BoundingBox3D::at(p);
        node({c_.levels().size() - 1, 0});
        return starts_;
    }

private:
    bool is_corner_or_end(double t) const noexcept {
        const double lo = c_.bezier_lo(0);
        const double hi = c_.bezier_hi(c_.size() - 1);
        if (c_.periodic()) {
            // The seam is no end: only a corner there counts.
            if (t == hi) t = lo;
        } else if (t == lo || t == hi) {
            return true;
        }
        return std::binary_search(c_.corners().begin(), c_.corners().end(), t);
    }

    // False when dropped; a monotone range hands over its falling end.
    bool keep(const BoundingBox3D& box, const BoundingBox3D& dirs, bool legs, double lo, double hi) {
        if (rules_.gap) return !(box.gap(box_) > confusion_);
        if (!legs) return true;
        const std::array<double, 2> d = dot_bounds(dirs, box, box_);
        if (!(d[0] > 0.0) && !(d[1] < 0.0)) return true;
        const double falling = d[0] > 0.0 ? lo : hi;
        if (is_corner_or_end(falling)) starts_.push_back({falling, falling, falling, true});
        return false;
    }

    void node(NodeRef n) {
        const Node& nd = c_.levels()[n.level][n.index];
        const std::size_t first = node_first(n);
        const std::size_t last = node_last(n, c_.size());
        if (!keep(nd.box, nd.dirs, nd.legs, c_.bezier_lo(first), c_.bezier_hi(last - 1))) return;
        if (n.level == 0) {
            for (std::size_t i = first; i < last; ++i) {
                // Bounds kept with the tree let a piece be dropped unconverted.
                const BezierBounds* kept = c_.bezier_bounds(i);
                if (kept == nullptr) {
                    piece(c_.bezier(i), 0);
                } else if (keep(kept->box, kept->dirs, kept->legs, c_.bezier_lo(i), c_.bezier_hi(i))) {
                    kept_piece(c_.bezier(i), *kept, 0);
                }
            }
            return;
        }
        for (std::size_t k = 2 * n.index; k < std::min(2 * n.index + 2, c_.levels()[n.level - 1].size()); ++k) {
            node({n.level - 1, k});
        }
    }

    void piece(const Bezier& p, int depth) {
        const BezierBounds b = BezierBounds::of(p);
        if (keep(b.box, b.dirs, b.legs, p.lo, p.hi)) kept_piece(p, b, depth);
    }

    // A piece that keep() let through: a start where it is a leaf, else its
    // halves searched.
    void kept_piece(const Bezier& p, const BezierBounds& b, int depth) {
        const double d = b.diagonal();
        // A piece all at one distance from the point needs one start, not
        // halving down to leaves.
        const bool leaf = rules_.minima
                              ? (d <= leaf_ || b.deviation <= STRAIGHT_FRACTION * d || keeps_distance_from(p, p_))
                              : (b.deviation <= confusion_ || narrow(b));
        if (leaf || depth >= MAX_DEPTH) {
            const Vector3D chord = b.last - b.first;
            const double c2 = squared_magnitude(chord);
            const double f = c2 > 0.0 ? std::clamp(dot(p_ - b.first, chord) / c2, 0.0, 1.0) : 0.5;
            starts_.push_back({at_fraction(p, f), p.lo, p.hi, false});
            // The piece's ends may be minima in their own right.
            if (rules_.minima) {
                if (is_corner_or_end(p.lo)) starts_.push_back({p.lo, p.lo, p.lo, true});
                if (is_corner_or_end(p.hi)) starts_.push_back({p.hi, p.hi, p.hi, true});
            }
            return;
        }
        Bezier low;
        Bezier high;
        p.halve(low, high);
        piece(low, depth + 1);
        piece(high, depth + 1);
    }

    const CurveBeziers& c_;
    const Rules& rules_;
    double confusion_;
    double leaf_;
    Point3D p_;
    BoundingBox3D box_{};
    std::vector<Start> starts_;
};

// The sides of t on the curve of `pieces` (curve_sides.hpp), within them,
// from the curve's jet j there, t evaluated last on e.
CurveSides sides_from(const CurveEvaluator& e, const CurveBeziers& pieces, double t, const CurveJet& j) {
    const std::optional<Bounds1D> bounds = pieces.periodic()
                                               ? std::nullopt
                                               : std::optional<Bounds1D>(Bounds1D{pieces.bezier_lo(0),
                                                                                  pieces.bezier_hi(pieces.size() - 1)});
    return curve_sides(e, t, bounds, side_derivatives(j.first, j.second));
}

// The same, the curve evaluated at t first.
CurveSides sides_at(const CurveEvaluator& e, const CurveBeziers& pieces, double t) {
    return sides_from(e, pieces, t, e.jet(t));
}

// A local minimum of the distance from a point to a curve y: its parameter,
// the distance, the difference p − y(t), y's sides there and the slack of
// its slope.
struct PointMinimum {
    double t;
    double distance;
    Vector3D d;
    CurveSides sides;
    SlopeSlack slack;
};

// The slacks of the first-order test at points p and q of two curves, d
// apart: in the extrema search the refinement's (stationary_slack.hpp), never
// beyond confusion; confusion in the crossings search.
SlopeSlack first_order_slack(SeedMode mode, double confusion, Point3D p, Point3D q, double d) noexcept {
    if (mode != SeedMode::Extrema) return even_slack(confusion);
    return slope_slack(confusion, std::max(reach_of(p), reach_of(q)), d);
}

// The local minima along y of the distance from a point: the point search's
// starts, Newton inside each start's piece, and the test of a minimum along
// y (one_sided_minimum.hpp, the point held; in the crossings search first
// order only).
class PointMinima {
public:
    PointMinima(const CurveEvaluator& ey, const CurveBeziers& py, SeedMode mode, double confusion, double leaf)
        : ey_(ey), py_(py), mode_(mode), c_(confusion), search_(py, mode, confusion, leaf) {}

    void run(Point3D p, std::vector<PointMinimum>& out) {
        const double c = c_;
        for (const PointSearch::Start& st : search_.run(p)) {
            double t = st.t;
            bool turns = false;
            // The curve's last evaluation, a jet, and where (none after other
            // evaluations): at t it serves for the point, the tangent and the
            // sides there.
            double at = NAN;
            CurveJet last{};
            if (!st.fixed) {
                const auto objective = [&](double x) {
                    const CurveJet j = ey_.jet(x);
                    at = x;
                    last = j;
                    const Vector3D d = j.point - p;
                    return Jet1D{0.5 * squared_magnitude(d), dot(j.first, d),
                                 squared_magnitude(j.first) + dot(j.second, d)};
                };
                t = newton_min_1d(objective, st.t, Bounds1D{st.lo, st.hi}, NEWTON_ITERATIONS, NEWTON_STEP_TOLERANCE);
                if (!is_finite(t)) continue;
                // Only where the slope fails the first-order test.
                const auto slope = [&](double x) {
                    const CurveJet j = ey_.point_tangent(x);
                    return dot(j.first, j.point - p);
                };
                const CurveJet j = same_double(at, t) ? last : ey_.point_tangent(t);
                const double speed = magnitude(j.first);
                const Vector3D off = j.point - p;
                const double g = std::abs(dot(j.first, off));
                // The bracket closes just below the piece's upper end: at a
                // corner there the derivative is the next piece's.
                if (!(g <= c * speed) || !(g <= margin(p, j.point, magnitude(off)).margin * speed)) {
                    at = NAN;
                    t = settle_slope(slope, t, st.lo, std::max(st.lo, std::nextafter(st.hi, st.lo)),
                                     NEWTON_STEP_TOLERANCE);
                    // Far out on a short piece the tangent's direction is
                    // known only to the coordinates' rounding over the
                    // piece's length, and the slope with it: where it turns
                    // from falling to rising between neighbouring doubles
                    // inside the piece, the distance is as stationary as
                    // doubles tell.
                    if (t > st.lo && t < st.hi) {
                        const double here = slope(t);
                        turns = (here <= 0.0 && slope(std::nextafter(t, st.hi)) >= 0.0) ||
                                (here >= 0.0 && slope(std::nextafter(t, st.lo)) <= 0.0);
                    }
                }
            }
            const bool evaluated = same_double(at, t);
            const Point3D q = evaluated ? last.point : ey_.point(t);
            const Vector3D d = p - q;  // p − y(t)
            const double dist = magnitude(d);
            if (mode_ == SeedMode::Crossings && !(dist <= c)) continue;
            const CurveSides sy = evaluated ? sides_from(ey_, py_, t, last) : sides_at(ey_, py_, t);
            // Where the slope turns between neighbouring doubles it is as
            // flat as doubles tell: the second order decides. That is the
            // slope of the point itself; where the curve stands still there,
            // its sides are where it starts to move, each slope as resolved
            // as any.
            const SlopeSlack slack = turns && sy.smooth ? even_slack(std::numeric_limits<double>::max())
                                                        : margin(p, q, dist);
            if (!one_sided_minimum(ParamSides::fixed(), sy.view(), d, slack, slack, mode_ == SeedMode::Extrema)
                     .minimum) {
                continue;
            }
            out.push_back({t, dist, d, sy, slack});
        }
    }

private:
    SlopeSlack margin(Point3D p, Point3D q, double d) const noexcept { return first_order_slack(mode_, c_, p, q, d); }

    const CurveEvaluator& ey_;
    const CurveBeziers& py_;
    SeedMode mode_;
    double c_;
    PointSearch search_;
};

}  // namespace

std::vector<SeedBox> bezier_pair_seeds(const CurveBeziers& a, const CurveBeziers& b, SeedMode mode,
                                       const Tolerance& tol, std::span<const SeedPair> known,
                                       PairSearchCounts* counts) {
    if (a.size() == 0 || b.size() == 0) return {};
    if (mode == SeedMode::Extrema) return PairSearch(a, b, EXTREMA, tol, known).run<EXTREMA>(counts);
    return PairSearch(a, b, CROSSINGS, tol, known).run<CROSSINGS>(counts);
}

std::vector<CurveCurveExtremum> corner_minima(const CurveArg& a, const ParamDomain& domain_a, const CurveBeziers& pa,
                                              const CurveArg& b, const ParamDomain& domain_b, const CurveBeziers& pb,
                                              SeedMode mode, const Tolerance& tol, bool ends_a, bool ends_b) {
    std::vector<CurveCurveExtremum> out;
    if (pa.size() == 0 || pb.size() == 0) return out;
    const CurveEvaluator ea(a);
    const CurveEvaluator eb(b);
    const double c = tol.confusion >= 0.0 ? tol.confusion : 0.0;

    const Leaves leaves = leaves_of(pa, pb);

    // For each corner or finite end k of `x`, the minima along `y` that are
    // minima of the pair (one_sided_minimum.hpp: the distance may not fall
    // on either side of k nor of the point on y, and where it is flat the
    // second order decides; a slope below confusion at a distance is still
    // a slope, the minimum lies down it). In the crossings search the first
    // order only.
    const auto sweep = [&](const CurveEvaluator& ex, const ParamDomain& dx, const CurveBeziers& px,
                           const CurveEvaluator& ey, const ParamDomain& dy, const CurveBeziers& py, double leaf,
                           bool swapped, bool ends) {
        // The ends (when asked for), then the corners.
        const std::array<double, 2> end_params{px.bezier_lo(0), px.bezier_hi(px.size() - 1)};
        const std::size_t end_count = ends && !dx.is_periodic() ? 2 : 0;
        const std::vector<double>& corners = px.corners();
        PointMinima minima(ey, py, mode, c, leaf);
        std::vector<PointMinimum> found;
        for (std::size_t i = 0; i < end_count + corners.size(); ++i) {
            const double k = i < end_count ? end_params[i] : corners[i - end_count];
            const Point3D p = ex.point(k);
            found.clear();
            minima.run(p, found);
            if (found.empty()) continue;
            const CurveSides sx = sides_at(ex, px, k);
            for (const PointMinimum& m : found) {
                const SlopeSlack slack = first_order_slack(mode, c, p, p - m.d, m.distance);
                if (!one_sided_minimum(sx.view(), m.sides.view(), m.d, slack, m.slack, mode == SeedMode::Extrema)
                         .minimum) {
                    continue;
                }
                if (swapped) {
                    out.push_back({dy.wrap(m.t), k, m.distance});
                } else {
                    out.push_back({k, dy.wrap(m.t), m.distance});
                }
            }
        }
    };
    sweep(ea, domain_a, pa, eb, domain_b, pb, leaves.b, false, ends_a);
    sweep(eb, domain_b, pb, ea, domain_a, pa, leaves.a, true, ends_b);
    return out;
}

}  // namespace tavrilon
