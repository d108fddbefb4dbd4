/*
 * Turns whole or trimmed curves into polylines by settling a parameter range and whether the curve
 * is closed, then handing both to `collect_runs`. A concrete curve goes straight to the step rule
 * overloaded for its type; a trimmed curve goes through `collect`, whose variant is unpacked on
 * the way to that same rule. The closed flag matters beyond the range: it forces at least three
 * segments and makes the last point a copy of the first.
 */
#include "discretization/discretize.hpp"

#include <variant>

#include "discretization/bspline_rule.hpp"
#include "discretization/elementary.hpp"
#include "values/angles.hpp"

namespace tavrilon {

namespace discretization {

namespace {

template <class P, class Curve>
Discretization<P> collect_curve(const Curve& curve, bool closed, const DiscretizationCriteria& criteria, double first,
                                double last) {
    // `collect_runs` may call the first lambda again with a raised minimum or a larger store, so
    // it must emit the same runs for the same arguments.
    return collect_runs<P>([&](const DiscretizationCriteria& c, std::uint64_t minimum,
                               RunCollector<P>& sink) { for_each_run(curve, c, minimum, sink, first, last); },
                           [&](double t) { return curve.eval_point(t); }, closed, criteria, first, last);
}

}  // namespace

void for_each_run(const Curve3D& curve, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point3D>& sink, double first, double last) {
    // Overload resolution picks the rule for the held type, so each alternative of the variant
    // needs a `for_each_run` of its own.
    std::visit([&](const auto& c) { for_each_run(c, criteria, minimum, sink, first, last); }, curve.variant());
}

void for_each_run(const Curve2D& curve, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point2D>& sink, double first, double last) {
    std::visit([&](const auto& c) { for_each_run(c, criteria, minimum, sink, first, last); }, curve.variant());
}

Discretization3D collect(const Curve3D& curve, bool closed, const DiscretizationCriteria& criteria, double first,
                         double last) {
    return collect_curve<Point3D>(curve, closed, criteria, first, last);
}

Discretization2D collect(const Curve2D& curve, bool closed, const DiscretizationCriteria& criteria, double first,
                         double last) {
    return collect_curve<Point2D>(curve, closed, criteria, first, last);
}

}  // namespace discretization

Discretization3D discretize(const Circle3D& circle, const DiscretizationCriteria& criteria) {
    return discretization::collect_curve<Point3D>(circle, true, criteria, 0.0, TWO_PI);
}

Discretization3D discretize(const Ellipse3D& ellipse, const DiscretizationCriteria& criteria) {
    return discretization::collect_curve<Point3D>(ellipse, true, criteria, 0.0, TWO_PI);
}

Discretization2D discretize(const Circle2D& circle, const DiscretizationCriteria& criteria) {
    return discretization::collect_curve<Point2D>(circle, true, criteria, 0.0, TWO_PI);
}

Discretization3D discretize(const BSplineCurve3D& curve, const DiscretizationCriteria& criteria) {
    const Domain domain = curve.bounds();
    // Closed means periodic here: a non-periodic curve whose ends happen to meet is handled as
    // open, with its last point evaluated at `domain.end`.
    return discretization::collect_curve<Point3D>(curve, curve.is_periodic(), criteria, domain.start, domain.end);
}

Discretization3D discretize(const TrimmedCurve3D& curve, const DiscretizationCriteria& criteria) {
    const std::optional<double> period = curve.basis().period();
    // The relative slack of 1e-12 absorbs rounding in the trim ends: with a period of 10, a length
    // of 9.999999999995 is closed and 9.99999999998 is open. A basis without a period is open.
    const bool closed = period && curve.last() - curve.first() >= *period * 0.999999999999;
    return discretization::collect(curve.basis(), closed, criteria, curve.first(), curve.last());
}

Discretization2D discretize(const TrimmedCurve2D& curve, const DiscretizationCriteria& criteria) {
    // Only a circle can close here; the threshold lies about 6.3e-12 below `TWO_PI`, the same
    // relative slack as in 3D.
    const bool closed = curve.basis().get_if<Circle2D>() != nullptr &&
                        curve.last() - curve.first() >= 6.283185307173303;
    return discretization::collect(curve.basis(), closed, criteria, curve.first(), curve.last());
}

}  // namespace tavrilon
