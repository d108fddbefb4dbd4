#pragma once
// What the numeric curve searches work on for a curve argument. A curve made
// of Bezier pieces (a B-spline, whole or trimmed inside its domain, or a
// trimmed line) is searched as it is. Any other curve is searched on an exact
// B-spline image over a bounded stretch of its parameter: the period of a
// whole circle or ellipse, the range of a trimmed curve (a trimmed periodic
// B-spline across its seam too), a window of a whole line, parabola or
// hyperbola. The image's parameter maps back to the curve's own:
//
// - lines, parabolas and B-spline pieces: the same parameter (a line and a
//   parabola in spans that grow geometrically away from the point nearest
//   the world origin and from the apex, each computed from its own ends, so
//   that points keep their precision in a long window);
// - circles and ellipses (arcs of at most a quarter turn) and hyperbolas (arcs
//   of at most two units of hyperbolic angle): on an arc [a, b] of width w,
//   middle m, at the fraction f of it, m + 2·atan((2f − 1)·tan(w/4)), with
//   atanh and tanh for a hyperbola (the symmetric rational quadratic arc is
//   the half-angle parametrisation, affinely).

#include <cstdint>
#include <optional>
#include <vector>

#include "curves/curve_arg.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "math/newton_step.hpp"
#include "values/bounding_box_3d.hpp"

namespace tavrilon {

enum class ImageMap : std::uint8_t { Same, CircleArcs, HyperbolaArcs };

class SearchedCurve {
public:
    // The curve itself when it has Bezier pieces, else its image: over
    // `window` for a whole line, parabola or hyperbola (nothing without
    // one), over the curve's own range otherwise. Nothing when the image is
    // not representable. Keeps a reference to `curve`. With `one_line_span`
    // a whole line's window is one span, as a trimmed line's segment is: the
    // curve pair search refines every seed on the line itself and polishes
    // its minima to full precision, so the image only seeds, and it takes a
    // straight piece that holds every foot of a curved one along the curved
    // one alone.
    static std::optional<SearchedCurve> of(const CurveArg& curve, std::optional<Bounds1D> window = std::nullopt,
                                           bool one_line_span = false);
    // Whether a curve is searched as it is (it has Bezier pieces).
    static bool as_is(const CurveArg& curve) noexcept;

    // The curve the search works on.
    const CurveArg& arg() const noexcept { return image_ ? *image_ : *curve_; }
    bool is_image() const noexcept { return image_.has_value(); }
    // Whether the map back is not the same parameter.
    bool maps() const noexcept { return map_ != ImageMap::Same; }
    // The curve's own parameter of a searched parameter (not wrapped into a
    // period), and back: both increasing, each arc's ends kept exactly.
    double to_curve(double u) const noexcept;
    double to_image(double x) const noexcept;
    // The domain the curve is searched over, in its own parameter: its own,
    // or the window of an unbounded curve.
    const ParamDomain& domain() const noexcept { return domain_; }
    // Whether the searched stretch is a window of an unbounded curve (else
    // domain() is the curve's own).
    bool windowed() const noexcept { return cut_; }
    // Whether x (the curve's parameter) lies on an end of the searched
    // stretch that is no end of the curve (where the window cuts an unbounded
    // curve; the ends of the window are the same in both parameters).
    bool at_cut(double x) const noexcept { return cut_ && (x <= lo_ || x >= hi_); }
    // A box holding the searched curve.
    BoundingBox3D box() const;
    // Whether the window's cut ends hold no minimum: it holds the foot of
    // every point of a bounded partner, beyond which the distance to each
    // rises. Said by whoever chose the window.
    bool cuts_hold_nothing() const noexcept { return cut_ && around_box_; }
    void set_around_box() noexcept { around_box_ = true; }

private:
    SearchedCurve(const CurveArg& curve) noexcept : curve_(&curve), domain_(ParamDomain::of(curve)) {}

    // The arc [a, b] holding the image parameter or curve parameter x.
    std::pair<double, double> arc_of(double x) const noexcept;

    const CurveArg* curve_;
    ParamDomain domain_;
    std::optional<CurveArg> image_;
    ImageMap map_ = ImageMap::Same;
    // The ends of the rational arcs, ascending.
    std::vector<double> breaks_;
    bool cut_ = false;
    bool around_box_ = false;
    double lo_ = 0.0;
    double hi_ = 0.0;
};

}  // namespace tavrilon
