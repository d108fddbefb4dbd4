#pragma once
// Step rules of the analytic curves: each cuts [first, last] into one run of n
// equal parameter steps, n the smallest count whose closed-form worst-case
// chord and angle deviations meet the criteria (at least `minimum`).

#include <cstdint>

#include "curves/analytic/circle.hpp"
#include "curves/analytic/ellipse.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "curves/analytic/line.hpp"
#include "curves/analytic/parabola.hpp"
#include "discretization/collect.hpp"
#include "discretization/criteria.hpp"

namespace tavrilon::discretization {

void for_each_run(const Line3D& line, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point3D>& sink, double first, double last);
void for_each_run(const Line2D& line, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point2D>& sink, double first, double last);
void for_each_run(const Circle3D& circle, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point3D>& sink, double first, double last);
void for_each_run(const Circle2D& circle, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point2D>& sink, double first, double last);
void for_each_run(const Ellipse3D& ellipse, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point3D>& sink, double first, double last);
void for_each_run(const Parabola3D& parabola, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point3D>& sink, double first, double last);
void for_each_run(const Hyperbola3D& hyperbola, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point3D>& sink, double first, double last);

// The largest cos θ for θ in [lo, hi].
double cos_max(double lo, double hi) noexcept;

}  // namespace tavrilon::discretization
