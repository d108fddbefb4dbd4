#pragma once
// The working distances of one marching call: the confusion distance (raised
// to what the walk and the fit work to at the size of the surfaces, or taken
// from the pair's size where none is named), the size of the pair, the
// longest and shortest tracing steps, and the parameter ranges that are
// seeded and traced.

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "intersect/marching/surface_meet.hpp"
#include "surfaces/surface.hpp"
#include "values/fp.hpp"
#include "values/resolved_tolerance.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// Two surfaces that are both unbounded are searched within a cube about the
// midpoint of their origins (a plane's point, an axis point): its half-side
// is WINDOW_SPREAD times the distance between their origins and
// WINDOW_RADII times the larger of their radii; for two planes, or where that
// is 0, at least WINDOW_CONFUSIONS confusion distances. Their curves run out
// to infinity, so any window cuts them: this one reaches about ten units
// from surfaces of about unit size, and keeps a thin cylinder far from a
// plane's point from being traced over a length thousands of its radii.
// Seeding grids over so wide a window leave loops of the size of the radii
// between their samples: the cube whose half-side is WINDOW_SPREAD times the
// larger of the radii and that distance is seeded by grids of its own too.
inline constexpr double WINDOW_SPREAD = 10.0;
inline constexpr double WINDOW_RADII = 64.0;
inline constexpr double WINDOW_CONFUSIONS = 1e9;
// A bounded surface's box grown by this share of its diagonal is where an
// unbounded partner is searched.
inline constexpr double BOX_MARGIN = 0.1;
// Meeting points of a walk lie this many confusions from a traced curve they
// are on, at most.
inline constexpr double ON_CURVE_CONFUSIONS = 4.0;
// A confusion above this share of the pair's size leaves nothing to trace.
inline constexpr double LARGEST_CONFUSION_SHARE = 0.1;
// A confusion of 0, NaN or below 0 names none: the default's share of the
// pair's size is taken (the default itself for a pair of size 1, and for two
// planes through one point, which have no size).
inline constexpr double UNSET_CONFUSION_SHARE = Tolerance::default_tolerance().confusion;

struct MarchLimits {
    // The radius of a cone at its parameter v: |ref_radius + v·sin(semi-angle)|.
    struct ConeRadius {
        bool present = false;
        double ref_radius = 0.0;
        double sin_semi_angle = 0.0;
    };

    // The caller's confusion, raised to WORKABLE_ULPS units in the last place
    // of the largest coordinate where the surfaces can meet (1e-300 is raised
    // so); one of 0, NaN or below 0 is UNSET_CONFUSION_SHARE of the size.
    // Below that the walk's meeting points and the fit's checks drown in the
    // rounding of surface evaluation (where the surfaces cross at a small
    // angle, a meeting point must lie far closer to both than the
    // confusion): walks stall or break up; a few pairs of patches crossing at
    // small angles still do so up to a few hundred units.
    double confusion = 0.0;
    // A few units in the last place of that coordinate: the closest two
    // points can be told apart there.
    double resolution = 0.0;
    // The sine below which the surfaces' normals are taken as parallel and
    // the curve has no direction: what rounding leaves of a crossing.
    double angular = 0.0;
    // The size of the pair: its smaller feature (a radius, a patch width),
    // or the searched window's half-side for two planes.
    double size = 0.0;
    // The radii of a torus whose radii differ greatly, and so its features
    // with the direction: the tube's radius across it, the radius of the
    // circle about the axis along it.
    struct TorusRadii {
        bool present = false;
        double major = 0.0;
        double minor = 0.0;
    };

    // The longest step of a trace: a share of the size. On a cone (of the
    // first or the second surface) the radius shrinks towards the apex:
    // there the step is a share of the local radius.
    double longest_step = 0.0;
    std::array<ConeRadius, 2> cones{};
    // Each surface's own feature (+∞ for a plane); a torus's, the smaller
    // of its radii, holds across its tube only where `tori` names it.
    std::array<double, 2> features{};
    std::array<TorusRadii, 2> tori{};
    // The longest step anywhere: longest_step_along at most.
    double widest_step = 0.0;
    // A trace whose step has to fall below this stops.
    double shortest_step = 0.0;
    // (u_a, v_a, u_b, v_b): the seeded and traced range of each parameter:
    // the domain, an unbounded side cut where the partner's box (or the
    // window of two unbounded surfaces) ends; and its period (0 when none).
    std::array<std::pair<double, double>, 4> domain{};
    // The ranges of the cube seeded by grids of its own inside the window of
    // two unbounded surfaces; none where the window is no wider.
    std::optional<std::array<std::pair<double, double>, 4>> inner;
    std::array<double, 4> period{};
    // Whether the edge of each parameter's domain at its lower and upper end
    // collapses to a point (the pole of a sphere): a curve passes through
    // there rather than ending.
    std::array<std::array<bool, 2>, 4> collapsed{};
    // The creases inside each non-periodic domain, ascending: knots of a
    // B-spline direction where it is less than twice continuously
    // differentiable. A trace ends a smooth run there (turning a corner
    // where the surface has one).
    std::array<std::vector<double>, 4> creases{};

    // Whether parameter k at x is periodic or lies in its traced range.
    bool traces(std::size_t k, double x) const noexcept {
        if (period[k] > 0.0) return true;
        return x >= domain[k].first && x <= domain[k].second;
    }
    // Whether every parameter of q but the periodic ones lies in its traced
    // range: a walk from a meeting point beyond one takes no step.
    bool traces(const ParamQuad& q) const noexcept {
        for (std::size_t k = 0; k < 4; ++k) {
            if (!traces(k, q[k])) return false;
        }
        return true;
    }

    // The longest step at a quadruple.
    double longest_step_at(const ParamQuad& q) const noexcept;
    // The longest step at a quadruple along a curve whose parameters change
    // at `rate` per unit of length: on a torus whose radii differ greatly
    // each of its angles turns by a share of a radian at most (the tube's
    // circle and the circle about the axis each taken no farther than that
    // share of its radius), not the share of the smaller radius that
    // longest_step_at takes in every direction. Elsewhere the same as
    // longest_step_at.
    double longest_step_along(const ParamQuad& q, const std::array<double, 4>& rate) const noexcept;
    // Two meeting points this close lie on the same curve; a fitted curve may
    // stray this far from the surfaces.
    double same_curve() const noexcept { return 10.0 * confusion; }
    // The same where the surfaces cross at an angle whose sine is `crossing`:
    // meeting points of one curve lie anywhere across the band where the
    // surfaces stay within the confusion of each other, c / crossing to
    // either side (at most the longest step).
    double same_curve_at(double crossing) const noexcept { return within_band(crossing, same_curve()); }
    // A walk's meeting point lies on a traced curve when this close to it:
    // its own and the traced arc's stray from the curve, a few confusions.
    // Two branches passing farther apart (beside a cone's apex) stay two.
    double on_curve() const noexcept { return ON_CURVE_CONFUSIONS * confusion; }
    // `least`, or the band's half-width across a crossing whose sine is
    // `crossing` where that is more (at most the longest step).
    double within_band(double crossing, double least) const noexcept {
        return max_ignoring_nan(least, min_ignoring_nan(band() / crossing, longest_step));
    }
    // How near both surfaces a meeting point of a curve is taken where they
    // cross at an angle whose sine is `crossing`: the confusion times that
    // sine (at least the resolution), so that it lies within about the
    // confusion of the curve across the band where the surfaces stay that
    // close.
    double meeting(double crossing) const noexcept {
        return max_ignoring_nan(resolution, confusion * min_ignoring_nan(crossing, 1.0));
    }
    // Twice the confusion: a band's half-width times its crossing's sine.
    double band() const noexcept { return 2.0 * confusion; }
    // How far a fitted curve strays from the surfaces where it is checked:
    // below the confusion, so that it stays within it in between.
    double fit_tolerance() const noexcept { return 0.7 * confusion; }
    // Whether the confusion is too coarse for the pair to have curves.
    bool too_coarse() const noexcept { return !(confusion <= LARGEST_CONFUSION_SHARE * size); }

    // `step` held to a share of the local radius of a cone.
    double within_cones(double step, const ParamQuad& q) const noexcept;

    // The edge of the cubes that traced segments are filed in for finding
    // those near a point: twice the longest step at the default's share of
    // the size, shrinking with the fourth root of a finer confusion as the
    // steps that hold a cubic to it do.
    double query_cell() const noexcept;

    // The caller's tolerance with the working confusion, and an angular or
    // parametric tolerance that is NaN or below 0 read as 0.
    Tolerance tolerance(const Tolerance& tol) const noexcept {
        Tolerance working = resolved_tolerance(tol, 0.0);
        working.confusion = confusion;
        return working;
    }
};

MarchLimits march_limits(const Surface& a, const Surface& b, const Tolerance& tol);

}  // namespace tavrilon
