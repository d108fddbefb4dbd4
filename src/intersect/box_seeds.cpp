/*
 * Produces starting parameter pairs, a's parameter first, where two curves come locally close. A
 * coarse grid of distances between samples of both curves yields its local minima; then each
 * finite domain end is paired with the minima of its distance to a finer sampling of the other
 * curve. Sizes must be known before the grid is built, because an unbounded domain is sampled at a
 * scale taken from both curves and the gap between them. Seeds are not checked for duplicates.
 */
#include "intersect/box_seeds.hpp"

#include "fp.hpp"
#include "intersect/curve_evaluator.hpp"
#include "intersect/grid_minima.hpp"
#include "intersect/straight_curve.hpp"

namespace tavrilon {

namespace {

constexpr std::size_t COARSE = 32;
constexpr std::size_t FINE = 256;

struct Samples {
    std::vector<double> params;
    std::vector<Point3D> points;
};

Samples sample(const CurveEvaluator& curve, const ParamDomain& domain, std::size_t n, double size) {
    Samples s;
    s.params = domain.seeds(curve.curve(), n, size);
    curve.points(s.params, s.points);
    return s;
}

// One infinite side is enough, as for a ray; a periodic domain never counts as unbounded.
bool unbounded(const ParamDomain& domain) noexcept {
    return !domain.is_periodic() && (!is_finite(domain.lo()) || !is_finite(domain.hi()));
}

// The curve size, and for a bounded or periodic domain the coarse samples it
// was measured on (the same 32 parameters the grid uses).
double size_and_coarse(const CurveEvaluator& curve, const ParamDomain& domain, Samples& coarse) {
    // Leaves coarse empty, which tells box_seeds to sample this curve once the common scale is
    // known.
    if (unbounded(domain)) return curve_size(curve.curve(), domain);
    coarse = sample(curve, domain, COARSE, 1.0);
    double size = 0.0;
    // Measures from the first sample, not between all pairs, so the result can fall short of the
    // true diameter.
    for (const Point3D& p : coarse.points) size = max_ignoring_nan(size, distance(p, coarse.points.front()));
    return size;
}

// Seeds pairing one end of a curve with the local minima of its distance to
// the samples of the other.
template <class MakeSeed>
void end_seeds(Point3D end_point, const Samples& other, bool other_periodic, std::vector<double>& values,
               std::vector<SeedPair>& seeds, MakeSeed make_seed) {
    // The buffer is shared with the grid, so the grid's minima must be taken before this runs.
    values.clear();
    for (const Point3D& p : other.points) values.push_back(distance(end_point, p));
    for (const GridCell& cell : grid_minima(values, values.size(), 1, other_periodic, false)) {
        seeds.push_back(make_seed(other.params[cell.row]));
    }
}

}  // namespace

std::vector<SeedPair> box_seeds(const CurveArg& a, const ParamDomain& domain_a, const CurveArg& b,
                                const ParamDomain& domain_b) {
    const CurveEvaluator ea(a);
    const CurveEvaluator eb(b);
    const double gap = distance(b.eval_point(domain_b.base()), a.eval_point(domain_a.base()));
    Samples coarse_a;
    Samples coarse_b;
    const double size_a = size_and_coarse(ea, domain_a, coarse_a);
    const double size_b = size_and_coarse(eb, domain_b, coarse_b);
    // Sizes of 2 and 3 with a gap of 5 give a scale of 10, wide enough to reach from one curve to
    // the other.
    const double scale = positive_or_one((size_a + gap) + size_b);
    if (coarse_a.params.empty()) coarse_a = sample(ea, domain_a, COARSE, scale);
    if (coarse_b.params.empty()) coarse_b = sample(eb, domain_b, COARSE, scale);

    const std::size_t rows = coarse_a.params.size();
    const std::size_t cols = coarse_b.params.size();
    std::vector<double> values;
    values.reserve(rows * cols > FINE ? rows * cols : FINE);
    // Row by row with a outside, so a cell's row indexes a's samples and its column b's.
    for (const Point3D& pa : coarse_a.points) {
        for (const Point3D& pb : coarse_b.points) values.push_back(distance(pa, pb));
    }
    std::vector<SeedPair> seeds;
    seeds.reserve(2 * GRID_MINIMA_LIMIT);
    for (const GridCell& cell : grid_minima(values, rows, cols, domain_a.is_periodic(), domain_b.is_periodic())) {
        seeds.push_back({coarse_a.params[cell.row], coarse_b.params[cell.col]});
    }

    const InlineList<double, 2> ends_a = domain_a.finite_ends();
    const InlineList<double, 2> ends_b = domain_b.finite_ends();
    // A closest approach at an end can fall between the other curve's coarse samples, hence the
    // finer set, taken only when there is an end to pair.
    if (!ends_a.empty()) {
        const Samples fine_b = sample(eb, domain_b, FINE, scale);
        for (double e : ends_a) {
            end_seeds(a.eval_point(e), fine_b, domain_b.is_periodic(), values, seeds,
                      [e](double t) { return SeedPair{e, t}; });
        }
    }
    if (!ends_b.empty()) {
        const Samples fine_a = sample(ea, domain_a, FINE, scale);
        for (double e : ends_b) {
            // Here the sampled curve is a, so the end goes second to keep the pair's order.
            end_seeds(b.eval_point(e), fine_a, domain_a.is_periodic(), values, seeds,
                      [e](double s) { return SeedPair{s, e}; });
        }
    }
    return seeds;
}

}  // namespace tavrilon
