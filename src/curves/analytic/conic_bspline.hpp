#pragma once
// Exact planar control nets of conic arcs: arcs of the unit circle, the whole
// unit circle, arcs of the canonical parabola and of the unit hyperbola. A net
// lists its distinct knots with their multiplicities, as the B-spline builders
// take them. The routines trust their callers: finite arguments, last > first,
// a circle span of at most 2π·(1 + 1e-12) and a positive focal length.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "bspline/knot_vector.hpp"
#include "values/point.hpp"

namespace tavrilon {

// A span counts as a full turn from 2π·(1 − 1e-12) on.
inline constexpr double FULL_TURN_SPAN = 6.283185307173303;
// The longest angular span the range checks accept: 2π·(1 + 1e-12).
inline constexpr double MAX_TURN_SPAN = 6.28318530718587;

struct PlaneNet {
    std::vector<Point2D> poles;
    std::vector<double> knots;
    std::vector<std::uint32_t> multiplicities;
    std::optional<std::vector<double>> weights;
    std::size_t degree = 2;
    bool periodic = false;
};

// Rational quadratic arc of x² + y² = 1 from angle `first` to `last`, one arc
// per started quarter turn; the net passes through the circle at every knot.
PlaneNet circle_arc(double first, double last);
// The unit circle as a periodic rational quadratic net over [0, 2π].
PlaneNet full_circle();
// The same net, computed once and shared: callers that only read it avoid the
// copy.
const PlaneNet& unit_circle();
// Its knot vector (degree 2, periodic, 8 poles), built afresh from the shared
// flat knots without the distinct-knot cache.
KnotVector unit_circle_basis();
// x = t²/(4·focal), y = t for t in [t0, t1], one polynomial Bézier segment.
PlaneNet parabola_arc(double focal, double t0, double t1);
// x = cosh t, y = sinh t for t in [t0, t1], one rational Bézier segment.
PlaneNet hyperbola_arc(double t0, double t1);

// The last pole replaced by an exact copy of the first.
void close_net(PlaneNet& net);
// The last pole and weight dropped, both end multiplicities set to the degree.
void make_periodic(PlaneNet& net);

}  // namespace tavrilon
