#pragma once
// Where a curve meets a B-spline surface at a pole: a side of a patch
// collapsed to one point (a sphere's pole, a cone's apex, the centre of a
// torus whose radii are equal). The parametrisation is singular there: no
// piece of the surface holding it is ever proven to meet a curve once, and
// Newton's system loses its rank at the point. The curve meets the surface
// there wherever it passes within confusion of the point: at its own nearest
// point to it.

#include <cstddef>
#include <span>
#include <vector>

#include "curves/curve_arg.hpp"
#include "intersect/numeric/curve_surface.hpp"
#include "surfaces/bspline/bspline_surface.hpp"
#include "surfaces/bspline/parameter_rect.hpp"
#include "values/bounding_box_3d.hpp"
#include "values/point.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// The poles of the patches a search has noted, its points measured in the
// search's `unit`, and the curve's hits at those it meets: every local
// minimum of its distance to the pole's point within confusion, at the
// pole's parameters (the collapsed direction at its start).
class PatchPoles {
public:
    PatchPoles(const CurveArg& curve, const BSplineSurface& surface, const Tolerance& tol, double unit) noexcept
        : curve_(curve), surface_(surface), tol_(tol), unit_(unit), confusion_(tol.confusion * unit) {}

    // Each side of a patch net (its control points `points`, rows × cols,
    // over `rect`) whose points lie within confusion of its first (a corner,
    // on the surface), near the curve's box `whole` and not within confusion
    // of one noted before, is a pole.
    void note(std::span<const Point3D> points, std::size_t rows, std::size_t cols, const ParameterRect& rect,
              const BoundingBox3D& whole);

    // Whether every point of the box lies within confusion of a pole the
    // curve meets: every hit a pair there holds is that pole's.
    bool at_met_pole(const BoundingBox3D& box) const noexcept { return !met_points_.empty() && near_met_pole(box); }

    // The hits found at a pole the curve meets give way to the pole's own.
    void replace_hits(std::vector<CurveSurfaceHit>& hits) const;

private:
    struct Pole {
        Point3D point;
        double u = 0.0;
        double v = 0.0;
    };

    bool near_met_pole(const BoundingBox3D& box) const noexcept;

    const CurveArg& curve_;
    const BSplineSurface& surface_;
    const Tolerance& tol_;
    double unit_;
    double confusion_;  // in the unit
    // The poles noted, those the curve meets (in the unit) and its hits there.
    std::vector<Point3D> pole_points_;
    std::vector<Point3D> met_points_;
    std::vector<Pole> met_poles_;
    std::vector<CurveSurfaceHit> pole_hits_;
};

}  // namespace tavrilon
