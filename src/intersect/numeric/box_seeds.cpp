#include "intersect/numeric/box_seeds.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/grid_minima.hpp"
#include "intersect/numeric/straight_curve.hpp"
#include "math/brent_minimum.hpp"
#include "math/stationary_slack.hpp"
#include "values/fp.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

constexpr std::size_t COARSE = 32;
constexpr std::size_t FINE = 256;
// Samples of a curved one's distance profile against a straight one.
constexpr std::size_t PROFILE = 64;
// How closely the lowest point between a profile minimum's neighbours is
// located, relative to the parameter.
constexpr double BOTTOM_TOLERANCE = 1e-12;
// A walk over an unbounded range takes at most 3 + 2 * 96 samples.
constexpr std::size_t SAMPLE_CAPACITY = FINE;
static_assert(COARSE * COARSE >= FINE);

// Parameters with their points, in place (every sampling of the search
// fits), the coordinates in separate rows so that the distance loops run on
// whole registers.
struct Samples {
    std::size_t size = 0;
    // The first `size` entries of each are set.
    std::array<double, SAMPLE_CAPACITY> params;
    std::array<double, SAMPLE_CAPACITY> x;
    std::array<double, SAMPLE_CAPACITY> y;
    std::array<double, SAMPLE_CAPACITY> z;

    Samples() noexcept {}  // leaves the arrays unset
    std::span<const double> param_span() const noexcept { return std::span(params).first(size); }
    Point3D point(std::size_t i) const noexcept { return {x[i], y[i], z[i]}; }
    // The largest coordinate of the points, which their distances round against.
    double reach() const noexcept {
        double r = 0.0;
        for (std::size_t i = 0; i < size; ++i) r = std::max(r, reach_of(point(i)));
        return r;
    }
};

void sample(const CurveEvaluator& curve, const ParamDomain& domain, std::size_t n, double size, Samples& s) {
    if (domain.unbounded()) {
        const std::vector<double> walk = domain.seeds(curve.curve(), n, size);
        s.size = std::min(walk.size(), SAMPLE_CAPACITY);
        std::copy_n(walk.begin(), s.size, s.params.begin());
    } else {
        s.size = n;
        domain.even_seeds(n, s.params);
    }
    curve.points(s.param_span(), s.x.data(), s.y.data(), s.z.data());
}

// The curve size measured on the coarse samples (which are also the grid's)
// for a bounded or periodic domain, else from the curve.
double size_of(const CurveEvaluator& curve, const ParamDomain& domain, const Samples& coarse) {
    if (domain.unbounded()) return curve_size(curve.curve(), domain);
    double size = 0.0;
    for (std::size_t i = 0; i < coarse.size; ++i)
        size = max_ignoring_nan(size, distance(coarse.point(i), coarse.point(0)));
    return size;
}

// out[i] = |q_i − p|² (as squared_magnitude(q_i − p)) for the samples q_i.
void squared_distances(Point3D p, const Samples& q, double* out) noexcept {
    using platform::F64x2;
    // Two samples at a time, each lane doing the scalar formula below.
    const F64x2 px{p.x, p.x};
    const F64x2 py{p.y, p.y};
    const F64x2 pz{p.z, p.z};
    std::size_t i = 0;
    for (; i + 1 < q.size; i += 2) {
        const F64x2 dx = F64x2{q.x[i], q.x[i + 1]} - px;
        const F64x2 dy = F64x2{q.y[i], q.y[i + 1]} - py;
        const F64x2 dz = F64x2{q.z[i], q.z[i + 1]} - pz;
        const F64x2 r = (dx * dx + dy * dy) + dz * dz;
        out[i] = r[0];
        out[i + 1] = r[1];
    }
    for (; i < q.size; ++i) {
        const double dx = q.x[i] - p.x;
        const double dy = q.y[i] - p.y;
        const double dz = q.z[i] - p.z;
        out[i] = (dx * dx + dy * dy) + dz * dz;
    }
}

// Seeds pairing the end of a curve at `end` (its point `end_point`; on the
// first curve of the pair when `first`) with the local minima of its distance
// to the samples of the other.
void end_seeds(double end, Point3D end_point, bool first, const Samples& other, bool other_periodic,
               std::span<double> squares, std::vector<SeedPair>& seeds) {
    squared_distances(end_point, other, squares.data());
    for (const GridCell& cell :
         grid_minima_of_squares(squares.first(other.size), other.size, 1, other_periodic, false)) {
        const double t = other.params[cell.row];
        seeds.push_back(first ? SeedPair{end, t} : SeedPair{t, end});
    }
}

// The samples of a profile of squared distances that seed the search: its
// local minima in the order grid_minima_of_squares gives them, but one of each run of
// minima beyond `confusion` along which every sample lies within rounding of
// the first one's distance (a stretch of the curve parallel to the line, a
// family of equal minima that each sample there would add a member to;
// within confusion such a run is a contact, whose points the search takes
// together).
InlineList<std::size_t, GRID_MINIMA_LIMIT> profile_minima(std::span<const double> squares, const Samples& profile,
                                                          bool periodic, double confusion) {
    InlineList<std::size_t, GRID_MINIMA_LIMIT> minima;
    for (const GridCell& cell : grid_minima_of_squares(squares, squares.size(), 1, periodic, false)) {
        minima.push(cell.row);
    }
    InlineList<std::size_t, GRID_MINIMA_LIMIT> along = minima;
    std::sort(along.begin(), along.end());
    const double reach = profile.reach();
    // Whether minimum i lies on the run of the one before it along the profile.
    std::array<bool, SAMPLE_CAPACITY> on_run{};
    std::size_t first = along.empty() ? 0 : along.begin()[0];
    for (const std::size_t i : along) {
        const double d = std::sqrt(squares[first]);
        const double rounding = rounding_of(reach, d);
        bool flat = i != first && d > confusion;
        for (std::size_t k = first + 1; k <= i && flat; ++k) flat = std::abs(std::sqrt(squares[k]) - d) <= rounding;
        on_run[i] = flat;
        if (!flat) first = i;
    }
    // A sample where the curve stands still (a span of zero length) holds no
    // minimum of its own: the distance there is that at the span's ends.
    const auto still = [&](std::size_t i) {
        const double rounding = rounding_of(reach, 0.0);
        const auto same = [&](std::size_t j) { return distance(profile.point(i), profile.point(j)) <= rounding; };
        return (i > 0 && same(i - 1)) || (i + 1 < profile.size && same(i + 1));
    };
    InlineList<std::size_t, GRID_MINIMA_LIMIT> kept;
    for (const std::size_t i : minima) {
        if (!on_run[i] && !still(i)) kept.push(i);
    }
    return kept;
}

// The seeds of a straight curve (line, over domain_line) against a curved
// one: the squared distance to a line is convex along it, so each point of
// the curved one has one nearest point on the straight one, its foot clamped
// into the domain, and the pairs' local minima are those of that profile
// along the curved one (a minimum on an end of the straight one where the
// foot is clamped). Each finite end of the curved one is a seed too, with its
// foot: within a sample of the end the distance may rise from it before it
// falls.
// `first`: the straight curve is the first of the pair.
std::vector<SeedPair> straight_seeds(const Straight& line, const ParamDomain& domain_line, const CurveArg& curved,
                                     const ParamDomain& domain_curved, bool first, double confusion,
                                     std::vector<SeedPair>* fallbacks) {
    const CurveEvaluator e(curved);
    const auto foot = [&](Point3D p) { return std::clamp(line.parameter_of(p), domain_line.lo(), domain_line.hi()); };
    const auto pair = [first](double on_line, double on_curved) {
        return first ? SeedPair{on_line, on_curved} : SeedPair{on_curved, on_line};
    };
    double scale = 1.0;
    if (domain_curved.unbounded()) {
        // As for two curves: the sizes of both and the gap between their bases.
        const double gap = distance(line.point_at(domain_line.base()), curved.eval_point(domain_curved.base()));
        const double size_line = domain_line.unbounded()
                                     ? 0.0
                                     : distance(line.point_at(domain_line.lo()), line.point_at(domain_line.hi()));
        scale = positive_or_one((size_line + gap) + curve_size(curved, domain_curved));
    }
    Samples profile;
    sample(e, domain_curved, PROFILE, scale, profile);
    std::array<double, SAMPLE_CAPACITY> squares;  // the first profile.size are set
    std::array<double, SAMPLE_CAPACITY> feet;     // likewise
    for (std::size_t i = 0; i < profile.size; ++i) {
        const Point3D q = profile.point(i);
        feet[i] = foot(q);
        squares[i] = squared_magnitude(line.point_at(feet[i]) - q);
    }
    std::vector<SeedPair> seeds;
    seeds.reserve(2 * GRID_MINIMA_LIMIT + 2);
    const std::size_t n = profile.size;
    const bool periodic = domain_curved.is_periodic();
    const double period = periodic ? domain_curved.period() : 0.0;
    // The gap itself, not its square: beside a touching contact it grows
    // with the square of the way along, so the interpolation finds its bottom
    // where the squared distance is too flat for doubles to tell (far from
    // the origin).
    const auto gap = [&](double t) {
        const Point3D q = e.point(t);
        return distance(line.point_at(foot(q)), q);
    };
    const double reach = fallbacks != nullptr ? profile.reach() : 0.0;
    // A dip beyond confusion whose neighbouring samples both lie above it by
    // more than rounding: its lowest point leads to its minimum.
    const auto isolated = [&](std::size_t i) {
        const double d = std::sqrt(squares[i]);
        if (!(d > confusion)) return false;
        const double rounding = rounding_of(reach, d);
        const auto rises = [&](std::size_t j) { return std::sqrt(squares[j]) - d > rounding; };
        const bool below = i > 0 ? rises(i - 1) : !periodic || rises(n - 1);
        const bool above = i + 1 < n ? rises(i + 1) : !periodic || rises(0);
        return below && above;
    };
    constexpr SeedPair NONE{NAN, NAN};
    const auto add = [&](SeedPair seed, SeedPair fallback) {
        seeds.push_back(seed);
        if (fallbacks != nullptr) fallbacks->push_back(fallback);
    };
    for (const std::size_t i : profile_minima(std::span(squares).first(n), profile, periodic, confusion)) {
        // The sample and the lowest point between its neighbours: the sample
        // leads to the minimum nearest it, the lowest point to the bottom of
        // a flat contact. In an isolated dip the sample is tried only where
        // the lowest point leads nowhere.
        const SeedPair at_sample = pair(feet[i], profile.params[i]);
        const double lo = i > 0 ? profile.params[i - 1] : periodic ? profile.params[n - 1] - period : profile.params[i];
        const double hi = i + 1 < n ? profile.params[i + 1] : periodic ? profile.params[0] + period : profile.params[i];
        if (!(lo < hi)) {
            add(at_sample, NONE);
            continue;
        }
        const double m = brent_minimum(gap, lo, hi, BOTTOM_TOLERANCE);
        if (!(gap(m) < std::sqrt(squares[i]))) {
            add(at_sample, NONE);
        } else if (fallbacks != nullptr && isolated(i)) {
            add(pair(foot(e.point(m)), m), at_sample);
        } else {
            add(at_sample, NONE);
            add(pair(foot(e.point(m)), m), NONE);
        }
    }
    for (double t : domain_curved.finite_ends()) add(pair(foot(curved.eval_point(t)), t), NONE);
    return seeds;
}

}  // namespace

std::vector<SeedPair> box_seeds(const CurveArg& a, const ParamDomain& domain_a, const std::optional<Straight>& line_a,
                                const CurveArg& b, const ParamDomain& domain_b, const std::optional<Straight>& line_b,
                                double confusion, std::vector<SeedPair>* fallbacks) {
    if (fallbacks != nullptr) fallbacks->clear();
    // Two straight curves (answered in closed form by the search) keep the grid.
    if (line_a && !line_b) return straight_seeds(*line_a, domain_a, b, domain_b, true, confusion, fallbacks);
    if (line_b && !line_a) return straight_seeds(*line_b, domain_b, a, domain_a, false, confusion, fallbacks);
    const CurveEvaluator ea(a);
    const CurveEvaluator eb(b);
    // The scale only sets the walk over an unbounded range; bounded and
    // periodic domains sample the same either way.
    const bool walks = domain_a.unbounded() || domain_b.unbounded();
    Samples coarse_a;
    Samples coarse_b;
    double scale = 1.0;
    if (walks) {
        const double gap = distance(b.eval_point(domain_b.base()), a.eval_point(domain_a.base()));
        if (!domain_a.unbounded()) sample(ea, domain_a, COARSE, 1.0, coarse_a);
        if (!domain_b.unbounded()) sample(eb, domain_b, COARSE, 1.0, coarse_b);
        const double size_a = size_of(ea, domain_a, coarse_a);
        const double size_b = size_of(eb, domain_b, coarse_b);
        scale = positive_or_one((size_a + gap) + size_b);
    }
    if (coarse_a.size == 0) sample(ea, domain_a, COARSE, scale, coarse_a);
    if (coarse_b.size == 0) sample(eb, domain_b, COARSE, scale, coarse_b);

    // Squared distances: the grid minima need a square root only where it
    // decides something.
    const std::size_t rows = coarse_a.size;
    const std::size_t cols = coarse_b.size;
    std::array<double, COARSE * COARSE> squares_store;  // left unset
    std::vector<double> squares_heap;
    std::span<double> squares(squares_store);
    if (rows * cols > squares.size()) {
        // A walk over an unbounded range.
        squares_heap.resize(rows * cols);
        squares = squares_heap;
    }
    for (std::size_t i = 0; i < rows; ++i) squared_distances(coarse_a.point(i), coarse_b, squares.data() + i * cols);
    std::vector<SeedPair> seeds;
    seeds.reserve(2 * GRID_MINIMA_LIMIT);
    for (const GridCell& cell : grid_minima_of_squares(squares.first(rows * cols), rows, cols, domain_a.is_periodic(),
                                                       domain_b.is_periodic())) {
        seeds.push_back({coarse_a.params[cell.row], coarse_b.params[cell.col]});
    }

    Samples& fine = coarse_a;  // the coarse samples are done with
    // Each finite end of one curve against fine samples of the other.
    const auto ends_against = [&](const CurveArg& c, const ParamDomain& d, const CurveEvaluator& other,
                                  const ParamDomain& other_domain, bool first) {
        const InlineList<double, 2> ends = d.finite_ends();
        if (ends.empty()) return;
        sample(other, other_domain, FINE, scale, fine);
        for (double e : ends) end_seeds(e, c.eval_point(e), first, fine, other_domain.is_periodic(), squares, seeds);
    };
    ends_against(a, domain_a, eb, domain_b, true);
    ends_against(b, domain_b, ea, domain_a, false);
    return seeds;
}

}  // namespace tavrilon
