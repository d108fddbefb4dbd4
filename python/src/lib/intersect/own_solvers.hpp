#pragma once
// The three pairs the module solves itself rather than through the library:
// a 3D line with a plane, two 2D lines, two 2D circles.

#include <tuple>
#include <variant>

#include "binding/to_py.hpp"
#include "curves/circle.hpp"
#include "curves/line.hpp"
#include "point.hpp"
#include "surfaces/plane.hpp"
#include "tolerance.hpp"

namespace tavrilon::py {

// ("point", (t, Point3D)) where the line crosses the plane; "parallel" or
// "coincident" for a line within the angular tolerance of the plane.
using LinePlaneResult =
    std::variant<Kind<"point", std::tuple<double, Point3D>>, Kind<"parallel">, Kind<"coincident">>;
LinePlaneResult solve(const Line3D& line, const Plane& plane, const Tolerance& tol);

// ("point", (s, Point2D, t)): s on the first line, t on the second, the point
// on the first line.
using Line2DPairResult =
    std::variant<Kind<"point", std::tuple<double, Point2D, double>>, Kind<"parallel">, Kind<"coincident">>;
Line2DPairResult solve(const Line2D& first, const Line2D& second, const Tolerance& tol);

// Two points, the first to the left of the direction from the first centre to
// the second; a touching point; nothing; or the same circle.
using Circle2DPairResult = std::variant<Kind<"points", std::tuple<Point2D, Point2D>>, Kind<"tangent", Point2D>,
                                        Kind<"empty">, Kind<"coincident">>;
Circle2DPairResult solve(const Circle2D& first, const Circle2D& second, const Tolerance& tol);

}  // namespace tavrilon::py
