#include "intersect/numeric/search_tolerance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "curves/bspline/span_tree.hpp"
#include "curves/curve_boxes.hpp"
#include "surfaces/bspline/patch_tree.hpp"
#include "surfaces/surface_boxes.hpp"
#include "values/fp.hpp"
#include "values/resolved_tolerance.hpp"

namespace tavrilon {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

double clamped_zero(Domain bounds) noexcept {
    return bounds.start > 0.0 ? bounds.start : (bounds.end < 0.0 ? bounds.end : 0.0);
}

// The largest coordinate the curve reaches over its range; +∞ when the
// range is unbounded. A whole B-spline lies in the box of its poles: the root
// of its span tree when built, else the poles read once each.
double extent(const CurveArg& c) {
    const CurveArg::Variant& v = c.variant();
    if (const BSplineCurve3D* s = std::holds_alternative<Curve3D>(v) ? c.curve().get_if<BSplineCurve3D>() : nullptr) {
        if (s->has_span_tree()) return s->span_tree().boxes.nodes()[0].box.largest_magnitude();
        // One running maximum a coordinate, which the compiler keeps in
        // registers side by side; std::max keeps its first operand against a
        // NaN coordinate.
        double mx = 0.0;
        double my = 0.0;
        double mz = 0.0;
        for (const Point3D& p : s->poles()) {
            mx = std::max(mx, std::abs(p.x));
            my = std::max(my, std::abs(p.y));
            mz = std::max(mz, std::abs(p.z));
        }
        return std::max({mx, my, mz});
    }
    const auto [lo, hi] = c.bounds();
    if (!is_finite(lo) || !is_finite(hi)) return INF;
    return range_box(c.curve(), lo, hi).largest_coordinate();
}

// A B-spline surface's from the root of its patch tree, which its search
// builds anyway.
double extent(const Surface& s) {
    if (const BSplineSurface* b = s.get_if<BSplineSurface>()) {
        return b->patch_tree().box_tree.nodes()[0].box.largest_magnitude();
    }
    const std::optional<BoundingBox3D> box = bounding_box(s);
    return box ? box->largest_coordinate() : INF;
}

// The largest coordinate of a point of either shape, for two unbounded ones:
// their points at the parameters nearest 0.
double anchor(const CurveArg& c) { return largest_coordinate(c.eval_point(clamped_zero(c.bounds()))); }
double anchor(const Surface& s) {
    return largest_coordinate(s.eval_point(clamped_zero(s.u_bounds()), clamped_zero(s.v_bounds())));
}

// Where two shapes meet, no coordinate is larger than on the smaller one.
template <class A, class B>
Tolerance resolved_for(const A& a, const B& b, const Tolerance& tol) {
    double reach = min_ignoring_nan(extent(a), extent(b));
    if (!is_finite(reach)) reach = max_ignoring_nan(anchor(a), anchor(b));
    return resolved_tolerance(tol, reach);
}

}  // namespace

Tolerance search_tolerance(const CurveArg& a, const CurveArg& b, const Tolerance& tol) {
    return resolved_for(a, b, tol);
}

Tolerance search_tolerance(const CurveArg& curve, const Surface& surface, const Tolerance& tol) {
    return resolved_for(curve, surface, tol);
}

}  // namespace tavrilon
