/*
 * Thins a traced point sequence, fits a cubic B-spline through what is left, and keeps the curve
 * beside its polyline and that polyline's boxes. A box query then works from coarse to fine: whole
 * polylines are rejected by their bounds, then chunks of segments, and single segments are clipped
 * only where both boxes overlap the query. A successful store appends to both vectors, a rejected
 * one to neither, so the two grow in step.
 */
#include "intersect/traced_curves.hpp"

#include <algorithm>
#include <limits>

#include "bspline/fitting/parameters.hpp"
#include "curves/bspline_fitting.hpp"
#include "fp.hpp"

namespace tavrilon {

namespace {

// store and crosses both derive chunk ranges from this, so the boxes describe the segments tested
// only while the two use the same formula.
constexpr std::size_t CHUNK_SEGMENTS = 16;
constexpr double GROWTH = 8000.0;
constexpr double INF = std::numeric_limits<double>::infinity();

// Boxes overlap unless some axis separates them; touching boxes overlap.
bool misses(const BoundingBox3D& x, const BoundingBox3D& q) noexcept {
    return x.min.x > q.max.x || q.min.x > x.max.x || x.min.y > q.max.y || q.min.y > x.max.y || x.min.z > q.max.z ||
           q.min.z > x.max.z;
}

// Clips the segment p0 + s·(p1 − p0), s in [0, 1], against the box one axis at
// a time.
bool segment_meets(Point3D p0, Point3D p1, const BoundingBox3D& q) noexcept {
    double lo = 0.0;
    double hi = 1.0;
    const double start[3] = {p0.x, p0.y, p0.z};
    const double step[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const double qmin[3] = {q.min.x, q.min.y, q.min.z};
    const double qmax[3] = {q.max.x, q.max.y, q.max.z};
    for (std::size_t k = 0; k < 3; ++k) {
        const double d = step[k];
        // A segment that does not move along this axis would divide by zero below, so its start
        // alone decides.
        if (d == 0.0) {
            if (start[k] < qmin[k] || start[k] > qmax[k]) return false;
            continue;
        }
        const double s1 = (qmin[k] - start[k]) / d;
        const double s2 = (qmax[k] - start[k]) / d;
        // A negative step swaps entry and exit, hence the min and max. From 4 with step -2 against
        // [1, 3], s1 = 1.5 and s2 = 0.5, which leaves [0.5, 1] of the segment.
        lo = max_ignoring_nan(lo, min_ignoring_nan(s1, s2));
        hi = min_ignoring_nan(hi, max_ignoring_nan(s1, s2));
        if (lo > hi) return false;
    }
    return true;
}

}  // namespace

BoundingBox3D box_of_points(std::span<const Point3D> points) noexcept {
    BoundingBox3D box{{INF, INF, INF}, {-INF, -INF, -INF}};
    for (const Point3D& p : points) {
        box.min = {min_ignoring_nan(box.min.x, p.x), min_ignoring_nan(box.min.y, p.y), min_ignoring_nan(box.min.z, p.z)};
        box.max = {max_ignoring_nan(box.max.x, p.x), max_ignoring_nan(box.max.y, p.y), max_ignoring_nan(box.max.z, p.z)};
    }
    return box;
}

void TracedCurves::store(std::span<const Point3D> points, double confusion) {
    const double apart = max_ignoring_nan(confusion, COINCIDENCE_DISTANCE);
    std::vector<Point3D> kept;
    kept.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point3D p = points[i];
        // Measured from the last kept point, not the previous input, so a run of tiny steps still
        // yields a point once it has gone far enough.
        if (kept.empty() || distance(kept.back(), p) > apart) {
            kept.push_back(p);
        } else if (i + 1 == points.size() && kept.size() > 1) {
            kept.back() = p;
        }
    }
    if (kept.size() <= 3) return;
    std::expected<BSplineCurve3D, BSplineConstructionError> fitted =
        interpolate_curve(kept, 3, Parametrization::Chordal);
    // Leaving before either vector is touched keeps curves and polylines paired.
    if (!fitted) return;

    TracedPolyline polyline;
    polyline.bounds = box_of_points(kept);
    const std::size_t n = kept.size();
    // This is (n - 1) / 16 rounded up: 17 points have 16 segments and give one chunk, 18 points
    // give two.
    const std::size_t chunks = (n + CHUNK_SEGMENTS - 2) / CHUNK_SEGMENTS;
    polyline.chunk_bounds.reserve(chunks);
    for (std::size_t i = 0; i < chunks; ++i) {
        const std::size_t first = CHUNK_SEGMENTS * i;
        // Neighbouring chunks share their boundary point, so no segment falls between two boxes.
        const std::size_t last = std::min(first + CHUNK_SEGMENTS, n - 1);
        polyline.chunk_bounds.push_back(box_of_points(std::span<const Point3D>(kept).subspan(first, last - first + 1)));
    }
    polyline.points = std::move(kept);
    polylines_.push_back(std::move(polyline));
    curves_.push_back(std::move(*fitted));
}

bool TracedCurves::crosses(const BoundingBox3D& box, const Tolerance& tol) const noexcept {
    const double g = GROWTH * tol.confusion;
    const BoundingBox3D query{{box.min.x - g, box.min.y - g, box.min.z - g}, {box.max.x + g, box.max.y + g, box.max.z + g}};
    for (const TracedPolyline& polyline : polylines_) {
        if (misses(polyline.bounds, query)) continue;
        const std::size_t n = polyline.points.size();
        for (std::size_t i = 0; i < polyline.chunk_bounds.size(); ++i) {
            if (misses(polyline.chunk_bounds[i], query)) continue;
            const std::size_t first = CHUNK_SEGMENTS * i;
            const std::size_t last = std::min(first + CHUNK_SEGMENTS, n - 1);
            // Segment k ends at point k + 1, so stopping before last stays inside the chunk and
            // the array.
            for (std::size_t k = first; k < last; ++k) {
                if (segment_meets(polyline.points[k], polyline.points[k + 1], query)) return true;
            }
        }
    }
    return false;
}

}  // namespace tavrilon
