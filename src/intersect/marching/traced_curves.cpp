#include "intersect/marching/traced_curves.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "values/fp.hpp"
#include "values/internal_failure.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

std::size_t run_size(const ChainRun& r) noexcept { return r.hi - r.lo; }

std::size_t plan_size(const ChainPlan& plan) noexcept {
    std::size_t n = 0;
    for (const ChainRun& r : plan.runs) n += run_size(r);
    return n;
}

// The plan run the other way.
void reverse_plan(ChainPlan& plan) {
    std::reverse(plan.runs.begin(), plan.runs.end());
    for (ChainRun& r : plan.runs) r.reversed = !r.reversed;
}

// The plan cut to its first `count` points.
void keep_first(ChainPlan& plan, std::size_t count) {
    std::size_t kept = 0;
    for (std::size_t k = 0; k < plan.runs.size(); ++k) {
        ChainRun& r = plan.runs[k];
        if (kept + run_size(r) >= count) {
            const std::size_t take = count - kept;
            if (r.reversed) {
                r.lo = r.hi - take;
            } else {
                r.hi = r.lo + take;
            }
            plan.runs.resize(take > 0 ? k + 1 : k);
            return;
        }
        kept += run_size(r);
    }
}

// The points of planned chains, read from the fragments they are made of.
class PlanPoints {
public:
    explicit PlanPoints(std::span<const Fragment> fragments) noexcept : fragments_(fragments) {}

    // Point i of the plan, its tangent running the way the chain goes.
    TracedPoint at(const ChainPlan& plan, std::size_t i) const {
        for (const ChainRun& r : plan.runs) {
            if (i < run_size(r)) return point(r, i);
            i -= run_size(r);
        }
        throw InternalFailure("a point beyond the end of a planned chain");
    }

    // Whether f holds for every point of the plan, asked in order.
    template <class F>
    bool all_of(const ChainPlan& plan, F&& f) const {
        for (const ChainRun& r : plan.runs) {
            for (std::size_t i = 0; i < run_size(r); ++i) {
                if (!f(point(r, i))) return false;
            }
        }
        return true;
    }

private:
    TracedPoint point(const ChainRun& r, std::size_t i) const {
        const std::vector<TracedPoint>& points = fragments_[r.fragment].points;
        if (!r.reversed) return points[r.lo + i];
        TracedPoint p = points[r.hi - 1 - i];
        p.tangent = -p.tangent;
        return p;
    }

    std::span<const Fragment> fragments_;
};

// An offset along the band where the surfaces stay close counts for this
// share of its length: a curve may wander across the band by ten times what
// it may stray off the surfaces, so that it keeps its shape where they cross
// at a small angle.
constexpr double BAND_SHARE = 0.1;

// Newton steps to the nearest point of a Hermite arc, from the chord's.
constexpr int ARC_NEWTON_STEPS = 3;

// Two stretches of one branch run the same way within this cosine.
constexpr double SAME_WAY = 0.5;

}  // namespace

double angle_to(Vector3D unit, Vector3D d) noexcept {
    const double len = magnitude(d);
    if (!(len > 0.0)) return 0.0;
    const double s = magnitude(cross(unit, d)) / len;
    const double c = dot(unit, d);
    // Traced steps turn little: for an angle below 0.1 the arcsine series to
    // the ninth power is good to 1e-11 of it, and far cheaper.
    if (c > 0.0 && s < 0.1) {
        const double s2 = s * s;
        return s * (1.0 + s2 * (1.0 / 6.0 + s2 * (3.0 / 40.0 + s2 * (5.0 / 112.0 + s2 * (35.0 / 1152.0)))));
    }
    return std::atan2(s * len, c);
}

double off_surfaces(const TracedPoint& p, Vector3D offset) noexcept {
    const double across = magnitude(offset - p.tangent * dot(offset, p.tangent));
    if (!(squared_magnitude(p.normal_a) > 0.0 && squared_magnitude(p.normal_b) > 0.0)) return across;
    const double a = std::abs(dot(offset, p.normal_a));
    const double b = std::abs(dot(offset + p.gap, p.normal_b));
    return max_ignoring_nan(max_ignoring_nan(a, b), BAND_SHARE * across);
}

double bulge_allowance(const TracedPoint& p0, const TracedPoint& p1) noexcept {
    const Vector3D chord = p1.point - p0.point;
    return 0.25 * magnitude(chord) * (angle_to(p0.tangent, chord) + angle_to(p1.tangent, chord));
}

double arc_between(const TracedPoint& p, const TracedPoint& q) noexcept {
    const Vector3D chord = q.point - p.point;
    const double len = magnitude(chord);
    if (!(len > 0.0)) return 0.0;
    const double half = 0.5 * (angle_to(p.tangent, chord) + angle_to(q.tangent, chord));
    if (!(half > 1e-8)) return len;
    return len * (half / std::sin(half));
}

double distance_to_arc(Point3D x, const TracedPoint& p, const TracedPoint& q) noexcept {
    const Vector3D chord = q.point - p.point;
    const double len_sq = squared_magnitude(chord);
    if (!(len_sq > 0.0)) return distance(x, p.point);
    const double length = arc_between(p, q);
    const Vector3D m0 = p.tangent * length;
    const Vector3D m1 = q.tangent * length;
    // H(t) = p + m0 t + c2 t² + c3 t³.
    const Vector3D c2 = chord * 3.0 - m0 * 2.0 - m1;
    const Vector3D c3 = chord * -2.0 + m0 + m1;
    double t = dot(x - p.point, chord) / len_sq;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const auto at = [&](double s) { return p.point + (m0 + (c2 + c3 * s) * s) * s; };
    for (int i = 0; i < ARC_NEWTON_STEPS; ++i) {
        const Vector3D off = at(t) - x;
        const Vector3D d1 = m0 + (c2 * 2.0 + c3 * (3.0 * t)) * t;
        const Vector3D d2 = c2 * 2.0 + c3 * (6.0 * t);
        const double g = dot(off, d1);
        const double dg = squared_magnitude(d1) + dot(off, d2);
        if (!(dg > 0.0)) break;
        t -= g / dg;
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    }
    return distance(at(t), x);
}

double TracedCurves::distance_to_segment(Point3D p, Point3D p0, Point3D p1) noexcept {
    return distance(p, p0 + (p1 - p0) * share_along(p, p0, p1));
}

std::size_t TracedCurves::add(std::vector<TracedPoint> points) {
    const std::size_t id = fragments_.size();
    // A walk's points grow by doubling: the store keeps only what they fill.
    points.shrink_to_fit();
    fragments_.push_back({std::move(points), {}, {}});
    const std::vector<TracedPoint>& pts = fragments_.back().points;
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
        const double crossing = min_ignoring_nan(pts[k].crossing, pts[k + 1].crossing);
        const double across = max_ignoring_nan(reach_, min_ignoring_nan(band_ / crossing, 0.5 * cell_));
        const double allowance = bulge_allowance(pts[k], pts[k + 1]) + across;
        segments_.push_back({id, k, allowance});
        const auto filed = static_cast<std::uint32_t>(segments_.size() - 1);
        grid_.add(filed, pts[k].point, pts[k + 1].point, allowance);
        if (refined_) refine(filed);
    }
    return id;
}

void TracedCurves::refine(std::uint32_t filed) const {
    const Filed& s = segments_[filed];
    const Point3D p0 = fragments_[s.fragment].points[s.index].point;
    const Point3D p1 = fragments_[s.fragment].points[s.index + 1].point;
    const Vector3D d = p1 - p0;
    const double wide = max_ignoring_nan(max_ignoring_nan(std::abs(d.x), std::abs(d.y)), std::abs(d.z));
    (wide + 2.0 * s.allowance <= fine_cell_ ? fine_ : wide_).add(filed, p0, p1, s.allowance);
}

void TracedCurves::refine_all() const {
    refined_ = true;
    for (std::size_t k = 0; k < segments_.size(); ++k) refine(static_cast<std::uint32_t>(k));
}

void TracedCurves::link(FragmentEnd x, FragmentEnd y) {
    if (x.fragment >= fragments_.size() || y.fragment >= fragments_.size() || x.end > 1 || y.end > 1 || x == y) {
        throw InternalFailure("a traced fragment end to link does not exist");
    }
    std::optional<FragmentEnd>& lx = fragments_[x.fragment].links[x.end];
    std::optional<FragmentEnd>& ly = fragments_[y.fragment].links[y.end];
    if (lx || ly) throw InternalFailure("a traced fragment end is linked twice");
    lx = y;
    ly = x;
}

bool TracedCurves::crosses_line(Point3D lo, Point3D hi, std::size_t k, double value,
                                std::span<const std::pair<std::size_t, std::pair<double, double>>> within) const {
    bool found = false;
    grid_.near_box(lo, hi, [&](std::uint32_t id) {
        if (found) return;
        const Filed& s = segments_[id];
        const ParamQuad& q0 = fragments_[s.fragment].points[s.index].at;
        const ParamQuad& q1 = fragments_[s.fragment].points[s.index + 1].at;
        const double d0 = q0[k] - value;
        const double d1 = q1[k] - value;
        if ((d0 > 0.0 && d1 > 0.0) || (d0 < 0.0 && d1 < 0.0) || d0 == d1) return;
        const double w = d0 / (d0 - d1);
        for (const auto& [j, range] : within) {
            const double x = q0[j] + w * (q1[j] - q0[j]);
            if (!(x >= range.first && x <= range.second)) return;
        }
        found = true;
    });
    return found;
}

std::vector<ChainPlan> TracedCurves::chain_plans() const {
    std::vector<ChainPlan> out;
    std::vector<bool> used(fragments_.size(), false);
    std::vector<std::size_t> chain_of(fragments_.size(), 0);
    for (std::size_t first = 0; first < fragments_.size(); ++first) {
        if (used[first]) continue;
        // Walk back from the start of `first` to an unlinked end, or round a
        // loop back to `first`.
        FragmentEnd start{first, 0};
        bool closed = false;
        for (;;) {
            const std::optional<FragmentEnd>& back = fragments_[start.fragment].links[start.end];
            if (!back) break;
            const FragmentEnd entry{back->fragment, 1 - back->end};
            if (entry.fragment == first) {
                closed = true;
                start = {first, 0};
                break;
            }
            start = entry;
        }
        ChainPlan plan;
        plan.closed = closed;
        FragmentEnd at = start;
        for (;;) {
            used[at.fragment] = true;
            chain_of[at.fragment] = out.size();
            plan.runs.push_back({at.fragment, 0, fragments_[at.fragment].points.size(), at.end == 1});
            const std::optional<FragmentEnd>& next = fragments_[at.fragment].links[1 - at.end];
            if (!next || used[next->fragment]) break;
            at = *next;
        }
        out.push_back(std::move(plan));
    }
    return without_repeats(std::move(out), chain_of);
}

Chain TracedCurves::gather(const ChainPlan& plan) const {
    Chain chain;
    chain.closed = plan.closed;
    chain.points.reserve(plan_size(plan));
    for (const ChainRun& r : plan.runs) {
        const auto first = fragments_[r.fragment].points.begin();
        const auto at = chain.points.insert(chain.points.end(), first + static_cast<std::ptrdiff_t>(r.lo),
                                            first + static_cast<std::ptrdiff_t>(r.hi));
        if (!r.reversed) continue;
        std::reverse(at, chain.points.end());
        for (auto it = at; it != chain.points.end(); ++it) it->tangent = -it->tangent;
    }
    return chain;
}

namespace {

// The segment of plan x (of n points), from point `from` on, that holds the
// end e of another chain running the way `runs`: the nearest within its
// bulge allowance and `reach` that runs the same way.
std::optional<std::size_t> segment_holding(const PlanPoints& points, const ChainPlan& x, std::size_t n,
                                           std::size_t from, const TracedPoint& e, Vector3D runs, double reach) {
    std::optional<std::size_t> at;
    double best = 0.0;
    TracedPoint x0 = points.at(x, from);
    for (std::size_t j = from; j + 1 < n; ++j) {
        const TracedPoint x1 = points.at(x, j + 1);
        const double d = TracedCurves::distance_to_segment(e.point, x0.point, x1.point);
        const Vector3D along = x0.tangent + x1.tangent;
        const bool fits = !(d > bulge_allowance(x0, x1) + reach || (at && d >= best)) &&
                          dot(along, runs) > SAME_WAY * magnitude(along) * magnitude(runs);
        x0 = x1;
        if (!fits) continue;
        at = j;
        best = d;
    }
    return at;
}

// Open chains pruned of repeats: which are dropped, which were spliced into
// which, and the kept chains a point lies on.
class RepeatPruning {
public:
    RepeatPruning(const TracedCurves& curves, std::vector<ChainPlan>& plans, std::span<const std::size_t> chain_of,
                  double reach)
        : curves_(curves),
          points_(curves.fragments()),
          plans_(plans),
          chain_of_(chain_of),
          reach_(reach),
          dropped_(plans.size(), false),
          into_(plans.size()) {
        for (std::size_t k = 0; k < into_.size(); ++k) into_[k] = k;
    }

    // Chain k left out when every point of it lies on another kept chain;
    // otherwise spliced into the open chain its last stretch lies on, tried
    // at both ends.
    void prune(std::size_t k) {
        if (points_.all_of(plans_[k], [&](const TracedPoint& p) { return on_chain(p.point, k); })) {
            dropped_[k] = true;
            return;
        }
        for (int side = 0; side < 2 && !dropped_[k]; ++side) {
            if (const std::optional<std::size_t> y = splice_tail(k)) {
                dropped_[k] = true;
                into_[k] = *y;
            } else {
                reverse_plan(plans_[k]);
            }
        }
    }

    bool dropped(std::size_t k) const { return dropped_[k]; }

private:
    // The chain a dropped one was spliced into, if any.
    std::size_t owner(std::size_t c) const {
        while (into_[c] != c) c = into_[c];
        return c;
    }

    // Whether p lies on a kept chain other than k (on y, where given).
    bool on_chain(Point3D p, std::size_t k, std::optional<std::size_t> y = std::nullopt) const {
        bool found = false;
        chains_at(p, k, [&](std::size_t c) { found = found || !y || c == *y; });
        return found;
    }

    // The kept chains other than k that p lies on, reported to f.
    template <class F>
    TAVRILON_FORCE_INLINE void chains_at(Point3D p, std::size_t k, F&& f) const {
        curves_.near(p, [&](TracedSegment s) {
            const std::size_t c = owner(chain_of_[s.fragment]);
            if (c != k && !dropped_[c]) f(c);
        });
    }

    // Splices chain k into the open chain y its last stretch lies on, where
    // y ends inside that stretch and runs on from there the way k goes: k up
    // to the segment holding y's end, then y from that end. Returns y.
    std::optional<std::size_t> splice_tail(std::size_t k) {
        const ChainPlan& x = plans_[k];
        const std::size_t n = plan_size(x);
        if (n < 2) return std::nullopt;
        const TracedPoint last = points_.at(x, n - 1);
        std::vector<std::size_t> candidates;
        chains_at(last.point, k, [&](std::size_t c) {
            if (!plans_[c].closed && std::find(candidates.begin(), candidates.end(), c) == candidates.end()) {
                candidates.push_back(c);
            }
        });
        for (const std::size_t y : candidates) {
            std::size_t t = n - 1;
            while (t > 0 && on_chain(points_.at(x, t - 1).point, k, y)) --t;
            for (const bool front : {true, false}) {
                const TracedPoint e = points_.at(plans_[y], front ? 0 : plan_size(plans_[y]) - 1);
                const Vector3D runs = front ? e.tangent : -e.tangent;
                // An end merely touching k's last point is a branch meeting it.
                if (distance(e.point, last.point) <= reach_) continue;
                const std::optional<std::size_t> at = segment_holding(points_, x, n, t > 0 ? t - 1 : 0, e, runs,
                                                                      reach_);
                if (!at) continue;
                ChainPlan joined = x;
                keep_first(joined, *at + 1);
                ChainPlan rest = plans_[y];
                if (!front) reverse_plan(rest);
                joined.runs.insert(joined.runs.end(), rest.runs.begin(), rest.runs.end());
                joined.closed = plans_[y].closed;
                plans_[y] = std::move(joined);
                return y;
            }
        }
        return std::nullopt;
    }

    const TracedCurves& curves_;
    const PlanPoints points_;
    std::vector<ChainPlan>& plans_;
    std::span<const std::size_t> chain_of_;
    double reach_;
    std::vector<bool> dropped_;
    std::vector<std::size_t> into_;
};

}  // namespace

// A walk stopped short next to a branch that another seed's walk then traced
// past it leaves an open run lying wholly on that branch: such runs are left
// out, the shortest first, so that of two runs along each other one stays.
// A run whose end stretch lies on another open run that ends inside it (one
// walk stopped on the other's stretch) is the same branch traced twice there:
// the two are spliced where the other's end lies, so that the stretch comes
// back once.
std::vector<ChainPlan> TracedCurves::without_repeats(std::vector<ChainPlan> plans,
                                                     std::span<const std::size_t> chain_of) const {
    std::vector<std::size_t> order(plans.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::vector<std::size_t> sizes(plans.size());
    for (std::size_t k = 0; k < plans.size(); ++k) sizes[k] = plan_size(plans[k]);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return sizes[x] < sizes[y]; });
    RepeatPruning pruning(*this, plans, chain_of, reach_);
    for (const std::size_t k : order) {
        if (plans[k].closed) continue;
        pruning.prune(k);
    }
    std::vector<ChainPlan> kept;
    for (std::size_t k = 0; k < plans.size(); ++k) {
        if (!pruning.dropped(k)) kept.push_back(std::move(plans[k]));
    }
    return kept;
}

}  // namespace tavrilon
