#pragma once
// The working distances of one marching call: the confusion distance raised
// to what doubles resolve at the size of the surfaces, the longest and
// shortest tracing steps, and the parameter ranges a trace may cover.

#include <array>
#include <utility>
#include <vector>

#include "intersect/marching/surface_meet.hpp"
#include "surfaces/surface.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// How far a trace may run along an unbounded parameter direction: ten times
// the reach of the seeding grids, so that loops seeded inside [-10, 10] close
// and lines end at a fixed place.
inline constexpr double TRACE_REACH = 100.0;

struct MarchLimits {
    // The radius of a cone at its parameter v: |ref_radius + v·sin(semi-angle)|.
    struct ConeRadius {
        bool present = false;
        double ref_radius = 0.0;
        double sin_semi_angle = 0.0;
    };

    // The caller's confusion, raised to a few units in the last place of the
    // largest coordinate where the surfaces can meet (0, NaN or 1e-300 are
    // raised the same way).
    double confusion = 0.0;
    double angular = 0.0;
    // The longest step of a trace: a fraction of the smaller feature size of
    // the two surfaces (radii, patch widths). On a cone (of the first or the
    // second surface) the radius shrinks towards the apex: there the step is
    // a share of the local radius.
    double longest_step = 0.0;
    std::array<ConeRadius, 2> cones{};
    // A trace whose step has to fall below this stops.
    double shortest_step = 0.0;
    // (u_a, v_a, u_b, v_b): the traced range of each parameter (the domain,
    // unbounded sides cut at ±TRACE_REACH) and its period (0 when it has none).
    std::array<std::pair<double, double>, 4> domain{};
    std::array<double, 4> period{};
    // The creases inside each non-periodic domain, ascending: knots of a
    // B-spline direction where it is less than twice continuously
    // differentiable. A trace ends a smooth run there (turning a corner
    // where the surface has one).
    std::array<std::vector<double>, 4> creases{};

    // The longest step at a quadruple.
    double longest_step_at(const ParamQuad& q) const noexcept;
    // Two meeting points this close lie on the same curve; a fitted curve may
    // stray this far from the surfaces.
    double same_curve() const noexcept { return 10.0 * confusion; }
    // How far a fitted curve strays from the meeting curve where it is
    // checked: below the confusion, so that it stays within it in between.
    double fit_tolerance() const noexcept { return 0.7 * confusion; }

    // Whether surfaces that cross at an angle whose sine is `crossing` stay
    // within the confusion of each other across a band wide beside `scale`
    // (a length or radius of their curve): they touch or coincide there.
    bool touching(double crossing, double scale) const noexcept { return confusion >= 0.05 * scale * crossing; }

    // The caller's tolerance with the working confusion.
    Tolerance tolerance(const Tolerance& tol) const noexcept { return {confusion, tol.angular, tol.parametric}; }
};

MarchLimits march_limits(const Surface& a, const Surface& b, const Tolerance& tol);

}  // namespace tavrilon
