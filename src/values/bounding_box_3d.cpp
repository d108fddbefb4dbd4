/*
 * Box operations built on per-axis comparisons and on growing a box point by point; each returns a
 * new box or a bool and leaves its operands unchanged.
 */
#include "values/bounding_box_3d.hpp"

namespace tavrilon {
namespace {

void enlarge_axis(double& lo, double& hi, double d) noexcept {
    const double new_lo = lo - d;
    const double new_hi = hi + d;
    // A negative d shrinks the interval; once the ends would cross, it collapses to its midpoint.
    // For [0, 2] and d = -3 the ends become 3 and -1, so both are set to 1.
    if (new_hi < new_lo) {
        lo = hi = (lo + hi) * 0.5;
    } else {
        lo = new_lo;
        hi = new_hi;
    }
}

}  // namespace

BoundingBox3D BoundingBox3D::from_corners(Point3D a, Point3D b) noexcept { return at(a).including(b); }

BoundingBox3D BoundingBox3D::union_with(const BoundingBox3D& other) const noexcept {
    return including(other.min).including(other.max);
}

// Points on a face count as inside; a NaN coordinate gives false.
bool BoundingBox3D::encloses(Point3D p) const noexcept {
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
}

// Closed intervals, so boxes that only touch overlap.
bool BoundingBox3D::overlaps(const BoundingBox3D& o) const noexcept {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
           o.min.z <= max.z;
}

BoundingBox3D BoundingBox3D::enlarged(double d) const noexcept {
    BoundingBox3D box = *this;
    enlarge_axis(box.min.x, box.max.x, d);
    enlarge_axis(box.min.y, box.max.y, d);
    enlarge_axis(box.min.z, box.max.z, d);
    return box;
}

}  // namespace tavrilon
