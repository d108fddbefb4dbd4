#pragma once
// How a curve leaves a parameter on one side, as the minimum test sees it
// (one_sided_minimum.hpp). Where the curve does not move there (a piece of
// zero length, two equal poles of a polyline, or the tip where a curve turns
// back on itself) its derivatives say nothing of the distance on that side:
// the side takes the first derivative where the curve starts to move. Inside
// a piece, near a point where the first k − 1 derivatives vanish, the curve
// moves as h^k·Dk/k! and its first derivative is h^(k−1)·Dk/(k−1)!: the
// first derivative just beside the point, on that side, points the way the
// curve leaves, whatever k is (for a cusp, k = 2: ±h·D2). Where the whole
// piece stands still the side goes on to the next piece beyond it; where the
// curve stands still up to its end on that side, the side does not exist.
//
// The speed counts as zero within what doubles resolve of the curve's
// coordinates over the piece (its rounding at the curve's reach, divided by
// the piece's width):
// scaling the curve, moving it or reparametrising it leaves the verdict as
// it is, and a piece that moves by less than its coordinates' rounding does
// not move as doubles tell.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "math/newton_step.hpp"
#include "math/one_sided_minimum.hpp"
#include "math/stationary_slack.hpp"
#include "values/vector.hpp"

namespace tavrilon {

// A curve's derivatives from one side of parameter `at`, the width of the
// piece of the curve they come from and how far that piece goes on from `at`
// on that side.
struct PieceDerivatives {
    Vector3D first;
    Vector3D second;
    double width;
    double at;
    double room;
};

// The speed below which a piece `width` wide of a curve whose coordinates
// reach `reach` stands still.
inline double still_speed(double reach, double width) noexcept { return rounding_of(reach, 0.0) / width; }

// The first derivative `slope(s)` gives nearest to p.at on the side `into`
// where the curve moves: the probes go out from p.at by 2^-26 of the piece's
// width, doubling, and stay inside the piece; nothing where the piece stands
// still over all of them.
template <class Slope>
std::optional<SideDerivatives> moving_beside(const PieceDerivatives& p, double into, double still, Slope&& slope) {
    if (!(p.room > 0.0)) return std::nullopt;
    for (int m = 26; m >= 1; --m) {
        const double h = std::min(std::ldexp(p.width, -m), 0.5 * p.room);
        const Vector3D first = slope(p.at + into * h);
        const double speed = magnitude(first);
        // The second derivative is left out: the curve does not leave along
        // a circle's bend there.
        if (speed > still) return SideDerivatives{first, Vector3D{}, speed};
        if (!(h < 0.5 * p.room)) break;
    }
    return std::nullopt;
}

// How the curve leaves along `into` (−1 below, +1 above) from the
// derivatives `at(k)` gives: k = 0 at the parameter itself, k = 1, 2, … at
// the breaks beyond it on that side, each from that side, nothing past the
// curve's end (or the bound of its domain) on that side. At most `pieces` + 1
// of them are asked for. `slope(s)` gives the first derivative at s inside
// the piece `at` gave last.
template <class At, class Slope>
std::optional<SideDerivatives> leaving_side(double into, double reach, std::size_t pieces, At&& at, Slope&& slope) {
    for (std::size_t k = 0; k <= pieces; ++k) {
        const std::optional<PieceDerivatives> p = at(k);
        if (!p) return std::nullopt;
        const double still = still_speed(reach, p->width);
        const double speed = magnitude(p->first);
        if (speed > still) return SideDerivatives{p->first, p->second, speed};
        if (std::optional<SideDerivatives> beside = moving_beside(*p, into, still, slope)) return beside;
    }
    return std::nullopt;
}

// A curve cut into pieces at breaks, as the walk from a parameter to one
// side sees it: its domain, whether it goes on across the seam of a period,
// the reach of its coordinates and the most pieces the walk may visit.
struct PieceDomain {
    double start;
    double end;
    bool periodic;
    double reach;
    std::size_t pieces;
};

// How the curve leaves x (inside the domain) along `into` (−1 below, +1
// above), walking from break to break within `bounds` (none: the domain, or
// across the seam of a periodic curve from its start to its end going down
// and from its end to its start going up). `jet(s)` gives the derivatives at
// s (a CurveJet), from below at a break when s is just below it; `piece()`
// the knots {lo, hi} of the piece it evaluated last; `slope(s)` the first
// derivative at s inside that piece.
template <class Jet, class Piece, class Slope>
std::optional<SideDerivatives> leaving_pieces(double x, double into, const std::optional<Bounds1D>& bounds,
                                              const PieceDomain& domain, Jet&& jet, Piece&& piece, Slope&& slope) {
    const bool below = into < 0.0;
    return leaving_side(
        into, domain.reach, domain.pieces,
        [&](std::size_t k) -> std::optional<PieceDerivatives> {
            if (k > 0) {
                // The break that ends the piece last evaluated on that side.
                x = piece()[below ? 0 : 1];
                if (bounds && (below ? !(x > bounds->lo) : !(x < bounds->hi))) return std::nullopt;
                if (!domain.periodic && (below ? !(x > domain.start) : !(x < domain.end))) return std::nullopt;
            }
            if (domain.periodic && below && !(x > domain.start)) x = domain.end;
            if (domain.periodic && !below && !(x < domain.end)) x = domain.start;
            const auto j = jet(below ? std::nextafter(x, -std::numeric_limits<double>::infinity()) : x);
            const auto [lo, hi] = piece();
            const double room = below ? x - lo : hi - x;
            return PieceDerivatives{j.first, j.second, hi - lo, x, std::max(room, 0.0)};
        },
        slope);
}

}  // namespace tavrilon
