/*
 * Turns lines, conics and trimmed curves into B-spline curves. Trimmed curves are split by basis:
 * a B-spline has its range extracted, while an elementary curve has its range checked and is then
 * dispatched by type. Circles and ellipses are written straight into one memory block, parabolas
 * and hyperbolas go through a planar net that is placed in the curve's frame, and a line becomes
 * two poles. Results that cannot be held as finite, valid curves come back as NotRepresentable,
 * and the outer functions wrap that in their own error types.
 */
#include "curves/conversion.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "bspline/shape_block.hpp"
#include "curves/bspline/bspline_editing.hpp"
#include "values/angles.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {

namespace {

std::expected<BSplineCurve3D, BSplineConversionError> not_representable() {
    return std::unexpected(BSplineConversionError::NotRepresentable);
}

// place(circle_arc(first, last), ...) written straight into the curve's
// block: the same knots, poles (by the same formula) and weights, the same
// refusals (a pole or weight that is not finite, knots that do not increase),
// and one allocation instead of seven.
std::expected<BSplineCurve3D, BSplineConversionError> circle_range(const Frame3D& frame, double scale_x, double scale_y,
                                                                   double first, double last) {
    const std::size_t n = quarter_arcs(last - first);
    // A quadratic curve needs three more flat knots than poles, and n arcs sharing their joints
    // need 2n + 1 poles. For n = 4 that makes 12 knots and 9 poles.
    ShapeBlock block(2 * n + 4, 2 * n + 1, true);
    const std::span<double> knots = block.knots();
    const std::span<Point3D> poles = block.poles();
    const std::span<double> weights = block.weights();
    const Point3D o = frame.origin;
    const Vector3D x = frame.x_direction;
    const Vector3D y = frame.y_direction;
    bool increasing = true;
    write_circle_arc(
        first, last, n,
        [&](std::size_t i, double t) {
            // Flat knots: the ends three times, the interior knots twice.
            if (i == 0) {
                knots[0] = knots[1] = knots[2] = t;
                return;
            }
            // knots[2 * i] is the last copy of the previous knot, so the arcs must arrive in
            // ascending order. For n = 1, entries 0 to 2 hold the start and 3 to 5 the end. A NaN
            // fails the comparison and leads to refusal.
            increasing = increasing && t > knots[2 * i];
            knots[2 * i + 1] = knots[2 * i + 2] = t;
            if (i == n) knots[2 * i + 3] = t;
        },
        [&](std::size_t k, Point2D q, double w) {
            const double a = q.x * scale_x;
            const double b = q.y * scale_y;
            poles[k] = o + a * x + b * y;
            weights[k] = w;
        });
    // Over a full turn the last pole is computed from a different angle than the first and may
    // differ by rounding. Copying the first pole closes the curve exactly.
    if (last - first >= FULL_TURN_SPAN) poles[2 * n] = poles[0];
    if (!increasing) return not_representable();
    for (std::size_t k = 0; k <= 2 * n; ++k) {
        if (!is_finite(poles[k]) || !is_finite(weights[k])) return not_representable();
    }
    return BSplineCurve3D::from_block(2, std::move(block), false);
}

// place(unit_circle(), ...) without its copies and checks: the shared unit
// circle's knots and weights are valid and finite, so only the poles are
// computed (by the same formula, straight into the curve's block) and tested.
// One allocation: the block.
std::expected<BSplineCurve3D, BSplineConversionError> place_unit_circle(const Frame3D& frame, double scale_x,
                                                                        double scale_y) {
    const PlaneNet& unit = unit_circle();
    // The basis is created once, on the first call, and then reused for every circle and ellipse,
    // since only the poles depend on the frame and the radii.
    static const KnotVector basis = unit_circle_basis();
    const std::span<const double> flat = basis.flat();
    ShapeBlock block(flat.size(), unit.poles.size(), true);
    const Point3D o = frame.origin;
    const Vector3D x = frame.x_direction;
    const Vector3D y = frame.y_direction;
    Point3D* out = block.poles().data();
    for (const Point2D q : unit.poles) {
        const double a = q.x * scale_x;
        const double b = q.y * scale_y;
        *out++ = o + a * x + b * y;
    }
    // A coordinate is at most |O| + |a| + |b| (unit axes, unit-circle poles
    // within √2): test each pole only when that bound nears the double range.
    // The sum carries a NaN or an infinity.
    const double reach = (std::fabs(o.x) + std::fabs(o.y) + std::fabs(o.z)) +
                         2.0 * (std::fabs(scale_x) + std::fabs(scale_y));
    // The negated test also sends a NaN reach to the check of each pole. With the origin's
    // coordinates summing to 100 and both radii 5, reach is 100 + 2·10 = 120 and the loop is
    // skipped.
    if (!(reach < 1e300)) {
        for (const Point3D& p : block.poles()) {
            if (!is_finite(p)) return not_representable();
        }
    }
    std::copy(flat.begin(), flat.end(), block.knots().begin());
    std::copy(unit.weights->begin(), unit.weights->end(), block.weights().begin());
    return BSplineCurve3D::from_block(std::move(block), basis);
}

}  // namespace

// Maps a planar net into space: x is scaled along the frame's x direction and y along its y
// direction. An affine map of the poles carries the whole rational curve with it, so weights,
// knots and multiplicities pass through unchanged. The net is taken by value so that its vectors
// can be moved into the new curve.
std::expected<BSplineCurve3D, BSplineConversionError> place(PlaneNet net, const Frame3D& frame, double scale_x,
                                                            double scale_y) {
    const Point3D o = frame.origin;
    const Vector3D x = frame.x_direction;
    const Vector3D y = frame.y_direction;
    std::vector<Point3D> poles;
    poles.reserve(net.poles.size());
    for (const Point2D& q : net.poles) {
        const double a = q.x * scale_x;
        const double b = q.y * scale_y;
        const Point3D p = o + a * x + b * y;
        if (!is_finite(p)) return not_representable();
        poles.push_back(p);
    }
    if (net.weights) {
        for (double w : *net.weights) {
            if (!is_finite(w)) return not_representable();
        }
    }
    auto curve = BSplineCurve3D::make(net.degree, std::move(poles), std::move(net.weights), std::move(net.knots),
                                      std::move(net.multiplicities), net.periodic);
    if (!curve) return not_representable();
    return std::move(*curve);
}

std::expected<BSplineCurve3D, BSplineConversionError> to_bspline(const Circle3D& circle) {
    return place_unit_circle(circle.frame(), circle.radius(), circle.radius());
}

std::expected<BSplineCurve3D, BSplineConversionError> to_bspline(const Ellipse3D& ellipse) {
    return place_unit_circle(ellipse.frame(), ellipse.major_radius(), ellipse.minor_radius());
}

std::expected<BSplineCurve3D, BSplineConversionError> bspline_range(const Line3D& line, double first, double last) {
    const Point3D p0 = line.origin() + first * line.direction();
    const Point3D p1 = line.origin() + last * line.direction();
    if (!is_finite(p0) || !is_finite(p1)) return not_representable();
    // Double end knots make the curve run from p0 to p1 and keep the line's own parameter. On the
    // range 2 to 5, parameter 3 blends 2/3 of p0 with 1/3 of p1, which is the line's point at 3.
    auto curve = BSplineCurve3D::make(1, {p0, p1}, std::nullopt, {first, last}, {2u, 2u}, false);
    if (!curve) return not_representable();
    return std::move(*curve);
}

std::expected<BSplineCurve3D, BSplineConversionError> bspline_range(const ElementaryCurve& curve, double first,
                                                                    double last) {
    // Carries the range to one overload per curve type. The parabola's focal value already enters
    // its net, so it is placed with scales of 1, while the hyperbola's net is built without radii
    // and gets them as scales.
    struct Visitor {
        double first;
        double last;
        std::expected<BSplineCurve3D, BSplineConversionError> operator()(const Line3D& c) const {
            return bspline_range(c, first, last);
        }
        std::expected<BSplineCurve3D, BSplineConversionError> operator()(const Circle3D& c) const {
            return circle_range(c.frame(), c.radius(), c.radius(), first, last);
        }
        std::expected<BSplineCurve3D, BSplineConversionError> operator()(const Ellipse3D& c) const {
            return circle_range(c.frame(), c.major_radius(), c.minor_radius(), first, last);
        }
        std::expected<BSplineCurve3D, BSplineConversionError> operator()(const Parabola3D& c) const {
            return place(parabola_arc(c.focal(), first, last), c.frame(), 1.0, 1.0);
        }
        std::expected<BSplineCurve3D, BSplineConversionError> operator()(const Hyperbola3D& c) const {
            return place(hyperbola_arc(first, last), c.frame(), c.major_radius(), c.minor_radius());
        }
    };
    return std::visit(Visitor{first, last}, curve.variant());
}

std::expected<BSplineCurve3D, TrimmedConversionError> elementary_piece_to_bspline(const ElementaryCurve& basis,
                                                                                  double first, double last) {
    // Finiteness is tested first because a NaN bound would slip through the order test below:
    // every ordered comparison with NaN is false.
    if (!is_finite(first) || !is_finite(last)) {
        return std::unexpected(TrimmedConversionError(TrimmedCurveConstructionError::NonFiniteRange));
    }
    if (first >= last) return std::unexpected(TrimmedConversionError(TrimmedCurveConstructionError::InvertedRange));
    const bool closed = basis.get_if<Circle3D>() != nullptr || basis.get_if<Ellipse3D>() != nullptr;
    // Only circles and ellipses repeat, so only they have a longest range. Lines, parabolas and
    // hyperbolas may span any finite increasing range.
    if (closed && last - first > MAX_TURN_SPAN) {
        return std::unexpected(TrimmedConversionError(TrimmedCurveConstructionError::RangeExceedsPeriod));
    }
    auto curve = bspline_range(basis, first, last);
    if (!curve) return std::unexpected(TrimmedConversionError(curve.error()));
    return std::move(*curve);
}

std::expected<BSplineCurve3D, TrimmedToBSplineError> trimmed_to_bspline(const TrimmedCurve3D& curve) {
    if (const BSplineCurve3D* b = curve.basis().get_if<BSplineCurve3D>()) {
        auto piece = extract(*b, curve.first(), curve.last());
        if (!piece) return std::unexpected(TrimmedToBSplineError(piece.error()));
        return std::move(*piece);
    }
    const auto elementary = ElementaryCurve::from_curve(curve.basis());
    // B-spline bases have returned above, so a basis that is not elementary either breaks an
    // internal rule. It is thrown as a failure and not returned as an error the caller could
    // handle.
    if (!elementary) throw InternalFailure("a trimmed basis is a B-spline or an elementary curve");
    auto piece = elementary_piece_to_bspline(*elementary, curve.first(), curve.last());
    if (!piece) {
        // The inner error is itself a variant, so it is opened and the alternative it holds is
        // wrapped directly in the outer error type, without nesting one variant in another.
        return std::unexpected(std::visit([](auto e) { return TrimmedToBSplineError(e); }, piece.error()));
    }
    return std::move(*piece);
}

}  // namespace tavrilon
