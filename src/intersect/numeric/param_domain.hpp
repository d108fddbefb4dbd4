#pragma once
// The parameter domain of one curve argument as the numeric curve–curve search
// sees it: a closed curve traced once (parameters taken modulo the period) or
// an interval whose ends may be infinite.

#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "curves/curve_arg.hpp"
#include "math/inline_list.hpp"
#include "math/newton_step.hpp"
#include "values/fp.hpp"

namespace tavrilon {

// Whether a parameter difference is none within `parametric`, relative to
// |x| + 1 (x one of the two parameters).
inline bool within_parametric(double difference, double x, double parametric) noexcept {
    return std::abs(difference) <= (std::abs(x) + 1.0) * parametric;
}

class ParamDomain {
public:
    // A whole curve with a period, traced once from `start`.
    static ParamDomain periodic(double start, double period) noexcept { return {true, start, period}; }
    // [lo, hi]; either end may be infinite.
    static ParamDomain range(double lo, double hi) noexcept { return {false, lo, hi}; }
    // The bounded stretch [lo, hi] of this whole curve's range searched
    // there, measured from the curve's own base (which may lie outside it)
    // and snapping to the same marked parameter.
    ParamDomain window(double lo, double hi) const noexcept {
        ParamDomain out = *this;
        out.periodic_ = false;
        out.a_ = lo;
        out.b_ = hi;
        return out;
    }

    // Periodic for a whole curve with a period, a finite lower bound and bounds
    // spanning the period (to 1e-12 relative); a trimmed curve is always a
    // range, which knows the seams of a periodic basis inside it, and the
    // apex of a parabola, the vertex of a hyperbola and the knots of a
    // B-spline, whole or trimmed.
    static ParamDomain of(const CurveArg& curve) noexcept;

    bool is_periodic() const noexcept { return periodic_; }
    // Whether the domain is a range with an infinite end.
    bool unbounded() const noexcept { return !periodic_ && (!is_finite(a_) || !is_finite(b_)); }
    // Periodic: the start and the period. Range: lo and hi.
    double start() const noexcept { return a_; }
    double period() const noexcept { return b_; }
    double lo() const noexcept { return a_; }
    double hi() const noexcept { return b_; }

    // The parameter the search measures from: a window's base, else the
    // start, a finite lo, a negative hi, else 0.
    double base() const noexcept { return base_; }
    // The finite ends of a range, lo first; none for a periodic domain.
    InlineList<double, 2> finite_ends() const noexcept;
    // [lo, hi] for a range with at least one finite end.
    std::optional<Bounds1D> search_bounds() const noexcept;
    // a − b, reduced into (−period/2, period/2] on a periodic domain.
    double difference(double a, double b) const noexcept { return periodic_ ? periodic_difference(a, b) : a - b; }
    // Whether x and y are one parameter: their difference (across the seam
    // of a periodic domain) within (|x| + 1)·parametric.
    bool agree(double x, double y, double parametric) const noexcept {
        return within_parametric(difference(x, y), x, parametric);
    }
    // x snapped to a finite end within (|end| + 1)·2e-14 and clamped into a
    // range (and snapped to a seam of a periodic basis, an apex, a vertex
    // or a knot within that of it), or reduced into [start, start + period)
    // and snapped to the start (the seam) within that of the start or the
    // period's end, else to a knot.
    double wrap(double x) const noexcept;
    // Samples of the domain: n evenly spaced values (a periodic domain does not
    // repeat its end; a finite range hits both ends exactly); on an unbounded
    // range, walks from the base in growing steps until the curve is 64·size
    // away, sorted without repeats.
    std::vector<double> seeds(const CurveArg& curve, std::size_t n, double size) const;
    // The n evenly spaced samples of a periodic or bounded domain (the same
    // values as seeds) written into out[0 .. n).
    void even_seeds(std::size_t n, std::span<double> out) const noexcept;

private:
    ParamDomain(bool periodic, double a, double b) noexcept;
    double periodic_difference(double a, double b) const noexcept;

    bool periodic_;
    double a_;
    double b_;
    double base_;
    // A parameter of the basis that answers land on exactly, repeated by
    // `mark_period_` (0: once): a seam of a periodic basis under a range, the
    // apex of a parabola, the vertex of a hyperbola.
    bool marked_ = false;
    double mark_ = 0.0;
    double mark_period_ = 0.0;
    // The parameter's unit near the mark: 1 for an angle, the focal length
    // for a parabola, whose parameter is a length.
    double mark_unit_ = 1.0;
    // The distinct knots of a B-spline basis, which answers land on exactly
    // too (a view of the curve's own knots: a domain lives no longer than
    // its curve).
    std::span<const double> knots_;

    // x snapped to the nearest knot within (|knot| + 1)·2e-14 of it.
    double at_knot(double x) const noexcept;
};

// Whether (s0, t0) and (s1, t1) on two curves are one pair of parameters:
// each agrees within `parametric` (relative to the second pair's).
inline bool same_parameters(const ParamDomain& da, const ParamDomain& db, double s0, double t0, double s1, double t1,
                            double parametric) noexcept {
    return da.agree(s1, s0, parametric) && db.agree(t1, t0, parametric);
}

// A step or scale that is not a positive finite number becomes 1.
double positive_or_one(double x) noexcept;

}  // namespace tavrilon
