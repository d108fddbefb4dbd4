#pragma once
// Exact planar control nets of conic arcs: arcs of the unit circle, the whole
// unit circle, arcs of the canonical parabola and of the unit hyperbola. A net
// lists its distinct knots with their multiplicities, as the B-spline builders
// take them. The routines trust their callers: finite arguments, last > first,
// a circle span of at most 2π·(1 + 1e-12) and a positive focal length.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bspline/knot_vector.hpp"
#include "values/angles.hpp"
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

// The number of arcs circle_arc uses for a span: one per started quarter turn,
// at least 1 (NaN included), saturating.
std::size_t quarter_arcs(double span) noexcept;

// circle_arc's net handed out as it is computed, for writers that place it
// straight into their own storage: knot(i, t) for the n + 1 distinct knots
// (multiplicities 3, 2, ..., 2, 3) and pole(k, q, w) for the 2n + 1 poles
// with their weights, each in order; n is quarter_arcs(last - first).
template <class Knot, class Pole>
void write_circle_arc(double first, double last, std::size_t n, Knot&& knot, Pole&& pole) {
    const double span = last - first;
    const double dn = static_cast<double>(n);
    const SinCos start = sin_cos(first);
    knot(std::size_t{0}, first);
    pole(std::size_t{0}, Point2D{start.c, start.s}, 1.0);
    double a = first;
    for (std::size_t k = 1; k <= n; ++k) {
        const double b = k < n ? (static_cast<double>(k) / dn) * span + first : last;
        knot(k, b);
        const double c = std::cos((b - a) * 0.5);
        const SinCos mid = sin_cos((a + b) * 0.5);
        const SinCos end = sin_cos(b);
        pole(2 * k - 1, Point2D{mid.c / c, mid.s / c}, c);
        pole(2 * k, Point2D{end.c, end.s}, 1.0);
        a = b;
    }
}
// The unit circle as a periodic rational quadratic net over [0, 2π], computed
// once and shared.
const PlaneNet& unit_circle();
// Its knot vector (degree 2, periodic, 8 poles), built afresh from the shared
// flat knots without the distinct-knot cache.
KnotVector unit_circle_basis();
// x = t²/(4·focal), y = t for t in [t0, t1], one polynomial Bézier segment.
PlaneNet parabola_arc(double focal, double t0, double t1);
// x = cosh t, y = sinh t for t in [t0, t1], one rational Bézier segment.
PlaneNet hyperbola_arc(double t0, double t1);
// The arcs of parabola_arc or hyperbola_arc between consecutive breaks (at
// least two, ascending), joined into one net with double knots at the inner
// breaks: a long range in short arcs, each computed from its own ends.
PlaneNet parabola_arcs(double focal, std::span<const double> breaks);
PlaneNet hyperbola_arcs(std::span<const double> breaks);

// The last pole replaced by an exact copy of the first.
void close_net(PlaneNet& net);
// The last pole and weight dropped, both end multiplicities set to the degree.
void make_periodic(PlaneNet& net);

}  // namespace tavrilon
