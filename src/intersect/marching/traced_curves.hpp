#pragma once
// The stretches of intersection curve one marching call has traced so far.
// Each walk from a seed is kept as a fragment: its points with their
// parameters and tangents. Fragments are linked end to end where one walk ran
// into the end of another (or both walks of a seed leave the same point), and
// the linked runs become the chains that are fitted, one per branch. The
// segments of every fragment are filed in a grid, so that a point can be
// tested against what is traced near it without looking at the rest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "intersect/marching/segment_grid.hpp"
#include "intersect/marching/surface_meet.hpp"
#include "values/fp.hpp"
#include "values/point.hpp"
#include "values/vector.hpp"

namespace tavrilon {

// A point where the surfaces meet, its parameters, and the unit tangent of the
// curve in the direction its fragment (or chain) runs. A walk's steps give
// the nodes of the fitted spline; the point met halfway along each step
// (`node` false) checks the fit there. Where a trace crosses a crease of a
// surface the curve turns a corner: the corner point comes twice, with the
// tangent of the arrival and then of the departure, both `corner`.
struct TracedPoint {
    Point3D point;
    ParamQuad at{};
    Vector3D tangent;
    bool node = true;
    bool corner = false;
    // The sine of the angle at which the surfaces cross there, their unit
    // normals (zero where unknown), and the first surface's point less the
    // second's, within the confusion.
    double crossing = 1.0;
    Vector3D normal_a;
    Vector3D normal_b;
    Vector3D gap;
};

// How far a point `offset` from a traced point lies off the two surfaces, to
// first order: the larger of its components along their normals, from each
// surface's own point there. Where the surfaces cross at a small angle a
// curve may wander across the band where they stay within the confusion of
// each other without leaving either: an offset along the band counts for a
// tenth, one along the curve for nothing. Without normals, the part of the
// offset across the tangent.
double off_surfaces(const TracedPoint& p, Vector3D offset) noexcept;

// One end of a fragment: 0 its first point, 1 its last.
struct FragmentEnd {
    std::size_t fragment = 0;
    std::size_t end = 0;
    friend bool operator==(const FragmentEnd&, const FragmentEnd&) = default;
};

struct Fragment {
    std::vector<TracedPoint> points;
    // The end of a fragment each end continues into.
    std::array<std::optional<FragmentEnd>, 2> links;
    // Whether the walk that made each end stalled there, the curve going on.
    std::array<bool, 2> stalled{};
};

// A run of linked fragments: a loop (`closed`, the first point not repeated
// at the end) or an arc.
struct Chain {
    std::vector<TracedPoint> points;
    bool closed = false;
};

// A stretch of a stored fragment taken into a chain: its points from index
// `lo` up to `hi` (excluded), in that order or, `reversed`, from hi - 1 down
// to lo with their tangents turned.
struct ChainRun {
    std::size_t fragment = 0;
    std::size_t lo = 0;
    std::size_t hi = 0;
    bool reversed = false;
};

// A chain as the stretches of fragments it is made of, so that the points
// are copied only when the chain is fitted.
struct ChainPlan {
    std::vector<ChainRun> runs;
    bool closed = false;
};

// A segment of a stored fragment: segment k joins points k and k + 1.
struct TracedSegment {
    std::size_t fragment = 0;
    std::size_t index = 0;
};

class TracedCurves {
public:
    // `cell` sizes the grid: about the longest segment; `reach` is added to
    // every segment's own allowance for the curve bulging off its chord, or
    // `band` over the smaller crossing sine of its ends where that is more
    // (at most half a cell): across the band where surfaces crossing at a
    // small angle stay within the confusion, meeting points scatter. A
    // `query_cell` of at most a quarter of the cell (segments far shorter
    // than the longest, at a fine confusion) sizes a second grid that finds
    // the segments near a point among a few, once points are found among
    // many: those whose grown box fits in one of its cubes are filed there,
    // the rest in a third grid of `cell`. Where segments along some
    // directions may be far longer than across the others (along a thin
    // torus), a `longest` above the cell sizes the grids instead; the
    // allowance stays at most half of `cell`.
    TracedCurves(double cell, double reach, double band = 0.0, double query_cell = 0.0, double longest = 0.0) noexcept
        : grid_cell_(max_ignoring_nan(cell, longest)),
          fine_cell_(query_cell > 0.0 && query_cell <= FINE_SHARE * grid_cell_ ? query_cell : 0.0),
          grid_(grid_cell_),
          fine_(fine_cell_ > 0.0 ? fine_cell_ : grid_cell_),
          wide_(grid_cell_),
          cell_(cell),
          reach_(reach),
          band_(band) {}

    // Stores a fragment and files its segments; returns its number.
    std::size_t add(std::vector<TracedPoint> points);
    // Links two ends (of different fragments, or the two ends of one loop).
    void link(FragmentEnd x, FragmentEnd y);
    // Marks an end where the walk stalled.
    void mark_stalled(FragmentEnd x) {
        fragments_.at(x.fragment).stalled.at(x.end) = true;
        stalled_ = true;
    }
    // Whether any walk has stalled.
    bool any_stalled() const noexcept { return stalled_; }

    // Calls f(segment) for every stored segment that p may lie near: within
    // the segment's bulge allowance plus the reach, each segment once.
    template <class F>
    void near(Point3D p, F&& f) const {
        // The finer grids are filled once points have been found among
        // CROWDED segments each on average (over MIN_QUERIES or more).
        if (!refined_ && fine_cell_ > 0.0 && queries_ >= MIN_QUERIES && visited_ >= CROWDED * queries_) refine_all();
        const auto test = [&](std::uint32_t id) {
            const Filed& s = segments_[id];
            const Fragment& fr = fragments_[s.fragment];
            if (distance_to_segment(p, fr.points[s.index].point, fr.points[s.index + 1].point) <= s.allowance) {
                f(TracedSegment{s.fragment, s.index});
            }
        };
        if (refined_) {
            fine_.near_box(p, p, test);
            wide_.near_box(p, p, test);
        } else if (fine_cell_ > 0.0) {
            ++queries_;
            grid_.near_box(p, p, [&](std::uint32_t id) {
                ++visited_;
                test(id);
            });
        } else {
            grid_.near_box(p, p, test);
        }
    }

    // Whether a stored segment filed near the box from lo to hi crosses the
    // parameter line x[k] = value (in the parameters of its end points, taken
    // as linear between them) at a place where each parameter `within` lists
    // lies in its range.
    bool crosses_line(Point3D lo, Point3D hi, std::size_t k, double value,
                      std::span<const std::pair<std::size_t, std::pair<double, double>>> within) const;

    const std::vector<Fragment>& fragments() const noexcept { return fragments_; }

    // The linked runs, ordered by their first stored fragment, less any open
    // run every point of which lies on another run. An open run whose end
    // stretch lies on another open run that ends inside it is spliced into
    // that run there (it takes the other's place in the order). Consecutive
    // fragments keep their own points: a shared point appears twice.
    std::vector<ChainPlan> chain_plans() const;
    // The points of a planned chain.
    Chain gather(const ChainPlan& plan) const;

    // The share of the way from p0 to p1 where p lies nearest the segment,
    // and the distance from p to it.
    static double share_along(Point3D p, Point3D p0, Point3D p1) noexcept {
        const Vector3D d = p1 - p0;
        const double len_sq = squared_magnitude(d);
        const double w = len_sq > 0.0 ? dot(p - p0, d) / len_sq : 0.0;
        return w < 0.0 ? 0.0 : (w > 1.0 ? 1.0 : w);
    }
    static double distance_to_segment(Point3D p, Point3D p0, Point3D p1) noexcept;

private:
    std::vector<ChainPlan> without_repeats(std::vector<ChainPlan> plans, std::span<const std::size_t> chain_of) const;

    struct Filed {
        std::size_t fragment;
        std::size_t index;
        double allowance;
    };

    // Files segment `filed` in the finer grid or beside it.
    void refine(std::uint32_t filed) const;
    // Files every segment in the finer grids.
    void refine_all() const;

    // A second grid pays once its cubes are at most this share of the first's.
    static constexpr double FINE_SHARE = 0.25;
    static constexpr std::uint64_t CROWDED = 16;
    static constexpr std::uint64_t MIN_QUERIES = 64;

    // The cube of the grids, and the finer one's where it pays (0 where not).
    double grid_cell_;
    double fine_cell_;
    SegmentGrid grid_;
    // The finer grids, filled once queries find the cubes of the first one
    // crowded: kept beside it, as a cache of the same segments.
    mutable SegmentGrid fine_;
    mutable SegmentGrid wide_;
    mutable bool refined_ = false;
    mutable std::uint64_t queries_ = 0;
    mutable std::uint64_t visited_ = 0;
    double cell_;
    double reach_;
    double band_;
    std::vector<Fragment> fragments_;
    std::vector<Filed> segments_;
    bool stalled_ = false;
};

// The angle between a unit vector and a vector; 0 when the vector is zero.
double angle_to(Vector3D unit, Vector3D d) noexcept;

// How far the curve between two traced points may bulge off their chord: a
// quarter of the chord times the angles of the two tangents with it (twice
// the sagitta of a circular arc, which turns through their sum).
double bulge_allowance(const TracedPoint& p0, const TracedPoint& p1) noexcept;

// The length of the curve between two traced points, taken as the circular
// arc that leaves and meets their chord at the tangents' angles.
double arc_between(const TracedPoint& p, const TracedPoint& q) noexcept;

// The distance from x to the cubic Hermite arc between two consecutive traced
// points of a fragment (their tangents scaled to the arc length between
// them): the walk holds that arc to the curve between them.
double distance_to_arc(Point3D x, const TracedPoint& p, const TracedPoint& q) noexcept;

}  // namespace tavrilon
