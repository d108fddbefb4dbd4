#pragma once
// The curves one marching intersection has traced so far: each fitted cubic
// B-spline with the polyline it was fitted to. The polylines answer whether a
// traced curve passes through a box, so that seeds on a curve already traced
// are not walked again.

#include <span>
#include <vector>

#include "bounding_box_3d.hpp"
#include "curves/bspline_curve.hpp"
#include "point.hpp"
#include "tolerance.hpp"

namespace tavrilon {

// A traced polyline with the box of all its points and one box per chunk of
// 16 segments (chunk i: points 16·i through min(16·i + 16, n − 1)).
struct TracedPolyline {
    BoundingBox3D bounds;
    std::vector<BoundingBox3D> chunk_bounds;
    std::vector<Point3D> points;
};

class TracedCurves {
public:
    // Fits a cubic through the points and keeps both. The parameters follow
    // the chord lengths: the tracing step doubles from one point to the next,
    // and square-root steps would make the fit swing off the surfaces there.
    // Points within max(confusion, 1e-7) of the point kept before them are
    // dropped first (a last point replaces the one it is too close to, so a
    // closed polyline stays closed). Nothing is kept when 3 points or fewer
    // remain or the fit fails.
    void store(std::span<const Point3D> points, double confusion);

    // Whether a stored polyline has a segment meeting the box grown by
    // 8000·confusion on every side.
    bool crosses(const BoundingBox3D& box, const Tolerance& tol) const noexcept;

    const std::vector<BSplineCurve3D>& curves() const& noexcept { return curves_; }
    std::vector<BSplineCurve3D> curves() && noexcept { return std::move(curves_); }
    const std::vector<TracedPolyline>& polylines() const noexcept { return polylines_; }

private:
    std::vector<BSplineCurve3D> curves_;
    std::vector<TracedPolyline> polylines_;
};

// The box of the points by the NaN-skipping rule: from +∞/−∞, each finite or
// infinite coordinate widening its axis.
BoundingBox3D box_of_points(std::span<const Point3D> points) noexcept;

}  // namespace tavrilon
