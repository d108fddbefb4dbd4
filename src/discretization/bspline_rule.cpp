#include "discretization/bspline_rule.hpp"

#include <cmath>
#include <limits>

#include "angles.hpp"
#include "fp.hpp"
#include "internal_failure.hpp"

namespace tavrilon::discretization {

namespace {

constexpr unsigned BOUNDED_DEPTH = 30;
constexpr unsigned UNBOUNDED_DEPTH = 8;

// Knot i of the flat knots, extended by whole periods beyond one period of a
// periodic curve (whose first n knots repeat with the period).
struct ExtendedKnots {
    std::span<const double> flat;
    bool periodic = false;
    std::int64_t n = 0;
    double period = 0.0;

    double operator()(std::int64_t i) const noexcept {
        if (!periodic) return flat[static_cast<std::size_t>(i)];
        std::int64_t q = i / n;
        std::int64_t r = i - q * n;
        if (r < 0) {
            r += n;
            --q;
        }
        return flat[static_cast<std::size_t>(r)] + static_cast<double>(q) * period;
    }
};

// ⌊x⌋ as a signed count: NaN gives 0, out-of-range values saturate.
std::int64_t floor_to_int(double x) noexcept {
    if (std::isnan(x)) return 0;
    const double f = std::floor(x);
    if (f >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (f < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(f);
}

void emit_leaf(const BezierPiece& piece, const PieceBounds& bounds, const Context& context, std::uint64_t minimum,
               RunCollector<Point3D>& sink) {
    const std::uint64_t wanted = bounds.count > minimum ? bounds.count : minimum;
    const std::uint64_t cap = distinct_steps(piece.first, piece.last);
    const std::uint64_t n = wanted < cap ? wanted : cap;
    const double dn = static_cast<double>(n);
    const std::optional<double> turning =
        context.criteria.angle_limit() ? bounds.turning : piece.turning(context);
    const double angle = turning ? piece.angle_for_turning(*turning / dn) : PI;
    const SegmentRun run{piece.first, piece.last, n, bounds.chord / (dn * dn), angle};
    sink.add(run, [&piece](double f, double) { return piece.point_at(f); });
}

// Walks the spans meeting [first, last]; with `skip_slivers` a span that meets
// the range only in a sliver at one of its ends is left out.
void walk_spans(const BSplineCurve3D& curve, const Context& context, std::uint64_t minimum,
                RunCollector<Point3D>& sink, double first, double last, bool skip_slivers) {
    const std::size_t p = curve.degree();
    const std::span<const double> flat = curve.flat_knots();
    const Domain domain = curve.bounds();
    const double d0 = domain.start;
    const double d1 = domain.end;
    const bool periodic = curve.is_periodic();

    std::int64_t g0 = 0;
    std::int64_t g1 = 0;
    double period = 0.0;
    if (periodic) {
        period = d1 - d0;
        g0 = floor_to_int((first - d0) / period);
        g1 = floor_to_int((last - d0) / period);
        if (g1 < g0) return;
    }
    const double eps = 1e-12 * max_ignoring_nan(max_ignoring_nan(last - first, std::fabs(first)), std::fabs(last));

    // Flat indices of the spans of the domain.
    const std::size_t s_begin = periodic ? 0 : p;
    const std::size_t s_end = periodic ? flat.size() - 1 : flat.size() - p - 1;

    std::array<HomogeneousPoint, PIECE_CAPACITY> bezier{};
    double h = static_cast<double>(g0) * period + d0;
    for (std::int64_t g = g0;; ++g) {
        const double offset = static_cast<double>(g) * period;
        for (std::size_t s = s_begin; s < s_end; ++s) {
            if (!(flat[s] < flat[s + 1])) continue;
            const double k = flat[s + 1] + offset;
            const double m_end = first > h ? first : h;
            const double l_end = last < k ? last : k;
            const bool meets = l_end > m_end;
            const bool sliver = skip_slivers && l_end - m_end <= eps && ((m_end == first) != (l_end == last));
            if (meets && !sliver) {
                span_points(curve, s, bezier);
                BezierPiece piece;
                piece.first = h;
                piece.last = k;
                piece.degree = p;
                piece.rational = curve.is_rational();
                for (std::size_t i = 0; i <= p; ++i) piece.points[i] = bezier[i];
                piece = piece.restricted(m_end, l_end);
                visit_leaves(piece, piece.bounds(context), context, 0, minimum, sink);
            }
            h = k;
        }
        if (g == g1 || g == std::numeric_limits<std::int64_t>::max()) break;
    }
}

}  // namespace

void span_points(const BSplineCurve3D& curve, std::size_t s, std::span<HomogeneousPoint> out) {
    const std::size_t p = curve.degree();
    if (p >= PIECE_CAPACITY) throw InternalFailure("span_points: degree above 25");
    const std::span<const double> flat = curve.flat_knots();
    const std::span<const Point3D> poles = curve.poles();
    const auto& weights = curve.weights();
    const bool periodic = curve.is_periodic();
    const std::size_t n = poles.size();
    const ExtendedKnots knot{flat, periodic, static_cast<std::int64_t>(n), periodic ? flat.back() - flat.front() : 0.0};

    // The p + 1 poles of the span, homogeneous. A periodic curve's first pole
    // belongs to the span starting at flat index (first multiplicity - 1).
    std::array<HomogeneousPoint, PIECE_CAPACITY> local{};
    const std::size_t shift = periodic ? s + n + 1 - curve.knot_vector().first_multiplicity() : s - p;
    for (std::size_t j = 0; j <= p; ++j) {
        const std::size_t i = periodic ? (shift + j) % n : shift + j;
        const Point3D& q = poles[i];
        const double w = weights ? (*weights)[i] : 1.0;
        local[j] = weights ? HomogeneousPoint{w * q.x, w * q.y, w * q.z, w} : HomogeneousPoint{q.x, q.y, q.z, 1.0};
    }

    // Bezier point i is the blossom at (b repeated i times, a repeated p - i
    // times) over the span [a, b], by de Boor stages: i at b, then p - i at a.
    // The leading b stages are shared between the points.
    const auto si = static_cast<std::int64_t>(s);
    const auto ip = static_cast<std::int64_t>(p);
    const double a = knot(si);
    const double b = knot(si + 1);
    const auto stage = [&](std::array<HomogeneousPoint, PIECE_CAPACITY>& d, std::size_t r, double t) {
        for (std::size_t j = p; j >= r; --j) {
            const std::int64_t lo = si - ip + static_cast<std::int64_t>(j);
            const double k_lo = knot(lo);
            const double k_hi = knot(lo + ip + 1 - static_cast<std::int64_t>(r));
            const double alpha = (t - k_lo) / (k_hi - k_lo);
            const double beta = 1.0 - alpha;
            for (std::size_t c = 0; c < 4; ++c) d[j][c] = beta * d[j - 1][c] + alpha * d[j][c];
        }
    };
    const std::size_t count = out.size() < p + 1 ? out.size() : p + 1;
    std::array<HomogeneousPoint, PIECE_CAPACITY> q;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) stage(local, i, b);
        q = local;
        for (std::size_t r = i + 1; r <= p; ++r) stage(q, r, a);
        out[i] = q[p];
    }
}

void visit_leaves(const BezierPiece& piece, const PieceBounds& bounds, const Context& context, unsigned depth,
                  std::uint64_t minimum, RunCollector<Point3D>& sink) {
    const bool leaf = bounds.bounded ? depth >= BOUNDED_DEPTH || bounds.count <= 2 : depth >= UNBOUNDED_DEPTH;
    // A piece too narrow to be halved into two proper ranges is a leaf.
    const double middle = 0.5 * (piece.last - piece.first) + piece.first;
    if (!leaf && piece.first < middle && middle < piece.last) {
        const auto [left, right] = piece.split(0.5);
        const PieceBounds lb = left.bounds(context);
        const PieceBounds rb = right.bounds(context);
        const bool descend = !bounds.bounded || (lb.bounded && rb.bounded &&
                                                 0.85 * static_cast<double>(bounds.count) >
                                                     static_cast<double>(lb.count) + static_cast<double>(rb.count));
        if (descend) {
            visit_leaves(left, lb, context, depth + 1, minimum, sink);
            visit_leaves(right, rb, context, depth + 1, minimum, sink);
            return;
        }
    }
    emit_leaf(piece, bounds, context, minimum, sink);
}

void for_each_run(const BSplineCurve3D& curve, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point3D>& sink, double first, double last) {
    const Context context = Context::make(criteria, curve.degree(), curve.is_rational());
    const std::uint64_t before = sink.runs();
    walk_spans(curve, context, minimum, sink, first, last, true);
    if (sink.runs() == before) walk_spans(curve, context, minimum, sink, first, last, false);
}

}  // namespace tavrilon::discretization
