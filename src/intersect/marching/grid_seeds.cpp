#include "intersect/marching/grid_seeds.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "intersect/marching/closed_distance.hpp"
#include "intersect/marching/grid_points.hpp"
#include "values/fp.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

constexpr std::size_t GRID = 25;
constexpr std::size_t CELLS = GRID - 1;
// Where Newton's method fails from a grid sample that is nearest to the other
// surface among its neighbours, the surfaces are nearly parallel there (a
// turning point of their distance) and a small loop may surround it: it is
// tried again from these shares of a grid step around the sample.
constexpr std::array<double, 2> RING_SHARES{0.5, 0.125};
constexpr signed char UNKNOWN_SIDE = 2;
// A traced curve crossing a grid line within this share of a grid step of a
// sample passes through that sample (its parameters carry rounding only).
constexpr double NODE_SLACK = 1e-9;

using Range = std::pair<double, double>;

// The grid edges that traced curves cross, from the parameters of their
// points on the sampled surface: edge (i, j) along u joins samples (i, j) and
// (i, j + 1); along v, (i, j) and (i + 1, j).
class CrossedEdges {
public:
    CrossedEdges(Range u, Range v, std::optional<double> u_period, std::optional<double> v_period) noexcept
        : lo_{u.first, v.first},
          step_{(u.second - u.first) / static_cast<double>(CELLS), (v.second - v.first) / static_cast<double>(CELLS)},
          period_{u_period.value_or(0.0), v_period.value_or(0.0)},
          along_(2 * GRID * GRID, false) {}

    // Marks the crossings of the segments of the fragments not marked yet;
    // `side` is the offset of the sampled surface's parameters.
    void mark(const std::vector<Fragment>& fragments, std::size_t side) {
        for (; marked_ < fragments.size(); ++marked_) {
            const std::vector<TracedPoint>& points = fragments[marked_].points;
            for (std::size_t k = 1; k < points.size(); ++k) {
                mark_segment({points[k - 1].at[side], points[k - 1].at[side + 1]},
                             {points[k].at[side], points[k].at[side + 1]});
            }
        }
    }

    // Whether a traced curve crosses the edge from sample (i, j) along u
    // (d = 0) or along v (d = 1).
    bool crossed(std::size_t d, std::size_t i, std::size_t j) const noexcept {
        return along_[d * GRID * GRID + GRID * i + j];
    }

private:
    // Crossings of the grid lines of direction d (lines where parameter d
    // is a grid value) by the segment p → q, each marking the edge of the
    // other direction it crosses the line on.
    void mark_lines(std::size_t d, std::array<double, 2> p, std::array<double, 2> q) {
        const std::size_t e = 1 - d;
        const double a = (p[d] - lo_[d]) / step_[d];
        const double b = (q[d] - lo_[d]) / step_[d];
        const double first = std::ceil(min_ignoring_nan(a, b));
        const double last = std::floor(max_ignoring_nan(a, b));
        if (!(first <= last) || last - first > static_cast<double>(2 * GRID)) return;
        for (double line = first; line <= last; ++line) {
            const double w = a == b ? 0.0 : (line - a) / (b - a);
            const double at = (p[e] + w * (q[e] - p[e]) - lo_[e]) / step_[e];
            const std::optional<std::size_t> across = index(d, line);
            if (!across) continue;
            const double node = std::round(at);
            if (std::abs(at - node) <= NODE_SLACK) {
                // Through a sample: the four edges at it count as crossed,
                // the sign change along each being this curve's.
                const std::optional<std::size_t> k = index(e, node);
                mark_edge(e, d, across, k);
                mark_edge(e, d, across, index(e, node - 1.0));
                mark_edge(d, d, across, k);
                mark_edge(d, d, index(d, line - 1.0), k);
                continue;
            }
            mark_edge(e, d, across, index(e, std::floor(at)));
        }
    }

    // Marks the edge along direction `dir` from the sample with index `at_d`
    // in direction d and `at_e` in the other, when it lies on the grid.
    void mark_edge(std::size_t dir, std::size_t d, std::optional<std::size_t> at_d, std::optional<std::size_t> at_e) {
        if (!at_d || !at_e) return;
        const std::size_t i = d == 0 ? *at_e : *at_d;
        const std::size_t j = d == 0 ? *at_d : *at_e;
        if ((dir == 0 ? j : i) >= CELLS) return;
        along_[dir * GRID * GRID + GRID * i + j] = true;
    }

    // The grid index of a line or cell number k of direction d (taken round
    // a periodic direction), when it lies on the grid.
    std::optional<std::size_t> index(std::size_t d, double k) const noexcept {
        if (period_[d] > 0.0) {
            const double cells = std::round(period_[d] / step_[d]);
            if (cells > 0.0 && std::abs(cells - static_cast<double>(CELLS)) < 0.5) {
                k = k - cells * std::floor(k / cells);
            }
        }
        if (!(k >= 0.0 && k < static_cast<double>(GRID))) return std::nullopt;
        return static_cast<std::size_t>(k);
    }

    void mark_segment(std::array<double, 2> p, std::array<double, 2> q) {
        // A periodic parameter taken to the copy of q nearest p.
        for (std::size_t d = 0; d < 2; ++d) {
            if (period_[d] > 0.0) q[d] += period_[d] * std::round((p[d] - q[d]) / period_[d]);
        }
        mark_lines(0, p, q);
        mark_lines(1, p, q);
    }

    std::array<double, 2> lo_;
    std::array<double, 2> step_;
    std::array<double, 2> period_;
    std::vector<bool> along_;
    std::size_t marked_ = 0;
};

// A grid of samples on one surface: each sample's distance from the other
// surface, and the side of it the sample lies on (0 on it). A surface with a
// closed-form distance gives both at once and is projected onto only where a
// sample seeds a meeting point; otherwise every sample is projected, its side
// found when first asked (by the normal at its foot).
struct Samples {
    const Surface& sampled;
    const Surface& other;
    const Tolerance& tol;
    std::array<double, GRID> us{};
    std::array<double, GRID> vs{};
    std::vector<Point3D> points;
    std::vector<double> dist;
    std::vector<signed char> sides;
    std::vector<SurfaceProjection> feet;
    std::vector<bool> projected;
    // The grid steps.
    double du = 0.0;
    double dv = 0.0;

    Samples(const Surface& on, const Surface& to, Range u_range, Range v_range, const Tolerance& tolerance);

    const SurfaceProjection& foot(std::size_t at) {
        if (!projected[at]) {
            feet[at] = other.project_point(points[at], tol);
            projected[at] = true;
        }
        return feet[at];
    }

    signed char side_of(std::size_t at) {
        if (sides[at] == UNKNOWN_SIDE) {
            const SurfaceD1 on = other.eval_d1(foot(at).u, foot(at).v);
            const double s = dist[at] > 0.0 ? dot(points[at] - on.point, cross(on.su, on.sv)) : 0.0;
            sides[at] = static_cast<signed char>(s > 0.0 ? 1 : (s < 0.0 ? -1 : 0));
        }
        return sides[at];
    }
};

// The grid over the given ranges, measured. The closed form serves only
// where it is finite at every finite sample, so that all sides share one rule.
Samples::Samples(const Surface& on, const Surface& to, Range u_range, Range v_range, const Tolerance& tolerance)
    : sampled(on),
      other(to),
      tol(tolerance),
      points(GRID * GRID),
      dist(GRID * GRID),
      sides(GRID * GRID, UNKNOWN_SIDE),
      feet(GRID * GRID),
      projected(GRID * GRID, false) {
    const auto [u_lo, u_hi] = u_range;
    const auto [v_lo, v_hi] = v_range;
    for (std::size_t k = 0; k < GRID; ++k) {
        us[k] = static_cast<double>(k) * (u_hi - u_lo) / static_cast<double>(CELLS) + u_lo;
        vs[k] = static_cast<double>(k) * (v_hi - v_lo) / static_cast<double>(CELLS) + v_lo;
    }
    grid_points(sampled, us, vs, points);
    const std::optional<ClosedDistance> closed = ClosedDistance::of(other);
    bool by_closed_form = closed.has_value();
    for (std::size_t at = 0; at < GRID * GRID && by_closed_form; ++at) {
        const double s = (*closed)(points[at]);
        if (s != s && is_finite(points[at])) by_closed_form = false;
        dist[at] = tol.report_distance(std::abs(s));
        sides[at] = static_cast<signed char>(!(dist[at] > 0.0) ? 0 : (s > 0.0 ? 1 : -1));
    }
    if (!by_closed_form) {
        std::fill(sides.begin(), sides.end(), UNKNOWN_SIDE);
        for (std::size_t at = 0; at < GRID * GRID; ++at) dist[at] = foot(at).distance;
    }
    du = (u_hi - u_lo) / static_cast<double>(CELLS);
    dv = (v_hi - v_lo) / static_cast<double>(CELLS);
}

// Whether sample (i, j) is nearer the other surface than every neighbour
// (next to a turning point of the distance), and the size of its cell: the
// largest distance to a neighbour.
struct Nearness {
    bool lowest = true;
    double cell = 0.0;
};

TAVRILON_FORCE_INLINE Nearness nearness(const Samples& g, std::size_t i, std::size_t j) {
    const std::size_t at = GRID * i + j;
    const double d = g.dist[at];
    Nearness near;
    const auto neighbour = [&](std::size_t n) TAVRILON_LAMBDA_INLINE {
        near.lowest = near.lowest && d <= g.dist[n];
        near.cell = max_ignoring_nan(near.cell, distance(g.points[at], g.points[n]));
    };
    if (j > 0) neighbour(at - 1);
    if (j + 1 < GRID) neighbour(at + 1);
    if (i > 0) neighbour(at - GRID);
    if (i + 1 < GRID) neighbour(at + GRID);
    return near;
}

// Whether sample (i, j) repeats an earlier one: on a collapsed edge (a pole)
// or a closed seam.
bool repeats_earlier(const std::vector<Point3D>& points, std::size_t i, std::size_t j) {
    const std::size_t at = GRID * i + j;
    return (j > 0 && points[at] == points[at - 1]) || (j + 1 == GRID && points[at] == points[GRID * i]);
}

// Whether sample (i, j), no farther from the other surface than its cell, is
// left to the traced curves. One no farther from the other surface than from
// a neighbour on its other side (or on it) is next to a curve passing between
// them, unless a traced curve crosses there; a nearest one beside such a
// traced crossing is nearest because that curve passes by.
bool left_to_traced(Samples& g, const CrossedEdges& edges, std::size_t i, std::size_t j, Nearness near) {
    const std::size_t at = GRID * i + j;
    const bool on = g.side_of(at) == 0;
    bool open = false;
    bool beside = false;
    bool passing = false;
    const auto edge = [&](bool exists, std::size_t n, std::size_t dir, std::size_t ei, std::size_t ej) {
        if (!exists) return;
        const bool done = edges.crossed(dir, ei, ej);
        beside = beside || done;
        if (g.dist[n] <= near.cell && g.side_of(n) != g.side_of(at)) {
            passing = true;
            if (!done) open = true;
        }
    };
    edge(j > 0, at - 1, 0, i, j - 1);
    edge(j + 1 < GRID, at + 1, 0, i, j);
    edge(i > 0, at - GRID, 1, i - 1, j);
    edge(i + 1 < GRID, at + GRID, 1, i, j);
    const bool skip = !(open || (on && !beside));
    return skip && (!near.lowest || passing || on);
}

// The meeting point Newton's method finds from (u, v) on the sampled surface
// and `foot` on the other, handed to `found`; whether there is one.
bool seed_from(const Samples& g, double u, double v, const SurfaceProjection& foot, const SeedSink& found) {
    const std::optional<MeetingPoint> m = meet_at(g.sampled, g.other, {u, v, foot.u, foot.v}, std::nullopt,
                                                  g.tol.confusion);
    if (m) found(m->at);
    return m.has_value();
}

// Newton's method tried again from the shares of a grid step around sample
// (i, j) where it failed from the sample itself.
void ring_seeds(Samples& g, std::size_t i, std::size_t j, const SeedSink& found) {
    for (const double share : RING_SHARES) {
        const std::array<std::array<double, 2>, 4> around{{{g.us[j] + share * g.du, g.vs[i]},
                                                           {g.us[j] - share * g.du, g.vs[i]},
                                                           {g.us[j], g.vs[i] + share * g.dv},
                                                           {g.us[j], g.vs[i] - share * g.dv}}};
        for (const auto& [u, v] : around) {
            seed_from(g, u, v, g.other.project_point(g.sampled.eval_point(u, v), g.tol), found);
        }
    }
}

// The seeds from sample (i, j), near enough the other surface to be tried:
// kept out of the scan of all samples, which rejects most and so stays
// small.
TAVRILON_NOINLINE void seeds_at(Samples& g, CrossedEdges& edges, const TracedCurves* traced, std::size_t side,
                                const SeedSink& found, std::size_t i, std::size_t j, Nearness near) {
    const std::size_t at = GRID * i + j;
    const double d = g.dist[at];
    if (repeats_earlier(g.points, i, j)) return;
    if (!near.lowest || d <= near.cell) {
        if (traced != nullptr) edges.mark(traced->fragments(), side);
        if (left_to_traced(g, edges, i, j, near)) return;
    }
    if (!seed_from(g, g.us[j], g.vs[i], g.foot(at), found) && near.lowest) ring_seeds(g, i, j, found);
}

}  // namespace

void grid_seeds(const Surface& sampled, const Surface& other, Range u_range, Range v_range, const Tolerance& tol,
                const TracedCurves* traced, std::size_t side, const SeedSink& found) {
    Samples g(sampled, other, u_range, v_range, tol);
    CrossedEdges edges(u_range, v_range, sampled.u_period(), sampled.v_period());
    for (std::size_t i = 0; i < GRID; ++i) {
        for (std::size_t j = 0; j < GRID; ++j) {
            const double d = g.dist[GRID * i + j];
            if (d != d) continue;
            const Nearness near = nearness(g, i, j);
            if (!near.lowest && !(d <= near.cell)) continue;
            seeds_at(g, edges, traced, side, found, i, j, near);
        }
    }
}

}  // namespace tavrilon
