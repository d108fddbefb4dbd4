#pragma once
// The smooth stretches of the parameters' ranges that a walk keeps to: where
// a step leaves one (over a crease, a domain bound or a pole), and the way
// on from a point on a crease.

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "intersect/marching/walk_points.hpp"

namespace tavrilon {

// The smooth stretch of each parameter's range that a walk is in: between
// the creases (or domain ends) around it.
using Regions = std::array<std::pair<double, double>, 4>;

// The stretch of parameter k holding `value`; on a crease, the one on the
// side `upward` says.
std::pair<double, double> region_of(const MarchLimits& limits, std::size_t k, double value, bool upward);

// The partial derivative of parameter k of (u_a, v_a, u_b, v_b).
inline const Vector3D& partial_of(std::size_t k, const SurfaceD1& da, const SurfaceD1& db) noexcept {
    return k == 0 ? da.su : (k == 1 ? da.sv : (k == 2 ? db.su : db.sv));
}

// The rates of (u_a, v_a, u_b, v_b) along the unit tangent t.
inline std::array<double, 4> rates(const SurfaceD1& da, const SurfaceD1& db, Vector3D t) noexcept {
    const auto ra = tangent_increment(da, t);
    const auto rb = tangent_increment(db, t);
    return {ra[0], ra[1], rb[0], rb[1]};
}

// Whether parameter k at x lies beyond `bound` by more than rounding next to
// a step of length h (derivatives da, db near x), or in the coordinates
// there: a curve running along the bound (a knot line, a shared edge)
// strays over it by no more.
bool passes(const MarchLimits& limits, std::size_t k, double x, double bound, const SurfaceD1& da, const SurfaceD1& db,
            double h) noexcept;

// The parameter that leaves its smooth stretch first on the way from q to p,
// with its exit value, and whether that is a crease inside the domain.
struct Exit {
    std::size_t index;
    double value;
    bool crease;
};
std::optional<Exit> first_exit(const MarchLimits& limits, const Regions& regions, const ParamQuad& q,
                               const ParamQuad& p, const SurfaceD1& da, const SurfaceD1& db, double h) noexcept;

// A meeting point that Newton's method left on a domain bound short of the
// tolerance it aims for: the curve goes on beyond the bound, and the point
// is only where the edge passes nearest the other surface (along an edge
// that the curve leaves at a small angle, that stays within the confusion
// for a long way). A bound that is one point (a pole) the curve passes over.
std::optional<Exit> held_at_bound(const MarchLimits& limits, const ParamQuad& at, Vector3D gap,
                                  double meeting) noexcept;

// Whether an exit is over a domain edge that is a single point.
bool collapses(const MarchLimits& limits, const Exit& exit) noexcept;

// Whether every non-periodic parameter of x lies in its stretch, or beyond
// it by no more than rounding next to a step of length h (derivatives da,
// db near x).
bool inside(const MarchLimits& limits, const Regions& regions, const ParamQuad& x, const SurfaceD1& da,
            const SurfaceD1& db, double h) noexcept;

// The same but for parameter `skip`, with a parameter beyond its bound by
// no more than the confusion on the surface: where creases of both surfaces
// meet in one line, a point on one lies on the other too.
bool inside_but_crease(const MarchLimits& limits, const Regions& regions, const ParamQuad& x, std::size_t skip,
                       const SurfaceD1& da, const SurfaceD1& db) noexcept;

// The first parameter of p that lies on a crease which the curve crosses
// there (derivatives da, db at p), if any. A curve along a knot line, which
// a step moves off it by no more than rounding, runs on along it without a
// corner.
std::optional<std::size_t> crossed_crease(const MarchLimits& limits, const TracedPoint& p, const SurfaceD1& da,
                                          const SurfaceD1& db) noexcept;

// Both surfaces' first derivatives at x with parameter k moved off a crease
// to the side `upward` says, by a sliver of the stretch there; the other
// parameters kept inside the stretches `within`, if given.
std::pair<SurfaceD1, SurfaceD1> one_sided(const WalkPair& pair, const ParamQuad& x, std::size_t k, bool upward,
                                          const Regions* within = nullptr);

// A point a walk sets off from, with both surfaces' derivatives there.
struct Departure {
    TracedPoint point;
    SurfaceD1 da;
    SurfaceD1 db;
};

// The way on from a point on a crease of parameter k into the stretch on the
// side `upward` says, a corner: the tangent there turned so that k moves on
// (`onward`: into the stretch beyond), or else along the arrival (back into
// the stretch it came from).
std::optional<Departure> crease_way(const WalkPair& pair, const TracedPoint& on, std::size_t k, bool upward,
                                    bool onward, const Regions* within = nullptr);

// The start as a walk along `at` that set off with `sign` and has come
// round reaches it: a seed on a crease is a corner, reached along the
// tangent of the stretch the walk is in.
TracedPoint homecoming(const WalkPair& pair, const TracedPoint& start, double sign, const TracedPoint& at,
                       const Regions& regions);

}  // namespace tavrilon
