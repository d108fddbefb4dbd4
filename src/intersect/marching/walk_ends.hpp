#pragma once
// How a walk ends where it meets what is traced already: it goes on beside a
// traced curve, joins the free end of a fragment, or stops on it; stalled
// below the shortest step, it joins another walk's stalled end round the tip
// of a hairpin, or stays stalled.

#include <cstddef>
#include <optional>
#include <vector>

#include "intersect/marching/walk_points.hpp"

namespace tavrilon {

struct WalkEnd {
    enum class Kind { Stopped, Boundary, Closed, Joined };
    Kind kind = Kind::Stopped;
    FragmentEnd joined{};
    // Stopped because the step fell below the shortest: the curve goes on
    // from there, the walk could not follow it.
    bool stalled = false;
};

// A step of length h from `at` to `pn`, of a walk that set off from `start`
// beside its sibling fragment (if stored), whose last point lies on a traced
// curve where `beside`.
struct StepAhead {
    const TracedPoint& at;
    const TracedPoint& pn;
    double h;
    std::optional<std::size_t> sibling;
    Point3D start;
    bool beside;
};

// What the end of a step meets: no traced curve, or a traced curve beside
// which the walk goes on (`end` empty), or one that ends it; or the step is
// to be taken again shorter (`shorter`), coming up to a traced curve.
struct Contact {
    bool on_traced = false;
    std::optional<WalkEnd> end;
    bool shorter = false;
};

// Where the step's end lies on a stored fragment: the walk goes on beside
// its sibling's stretch by the start and beside a fragment whose free end
// lies ahead; it joins a free end it reaches within the step, the fragment
// running on from it the way the walk goes; otherwise it stops there.
Contact run_into(const WalkPair& pair, const StepAhead& s);

// The end of a walk at `at` (its points so far `points`) whose step fell
// below the shortest. Round the tip of a hairpin or a cusp narrower than the
// shortest step the curve turns back where no walk follows it, and the walks
// from either side stall there: one stalling within the same-curve distance
// of another's stalled free end (not its sibling's) joins it, where the
// curve is met across the middle of their gap. Where it is not (two sharp
// turns back beside each other, the stretch between them running off the
// gap and back), the walk stays stalled: the stretch between is left to a
// seed on it, and the walks from there join each end. Ends within a
// confusion join as one point.
WalkEnd stall(const WalkPair& pair, const TracedPoint& at, std::optional<std::size_t> sibling,
              std::vector<TracedPoint>& points);

// The walk's last stretch, from `at` to the end of the fragment it joins:
// stored with the walk, so that a seed there finds it traced.
void reach_end(const WalkPair& pair, FragmentEnd joined, const TracedPoint& at, std::vector<TracedPoint>& points);

// Whether a free end of a stored fragment where its walk stalled lies
// within `reach` of p.
bool beside_stalled_end(const TracedCurves& traced, Point3D p, double reach);

}  // namespace tavrilon
