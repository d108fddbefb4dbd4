#pragma once
// The records of single meeting points that the closed-form solvers report,
// and the in-place list that holds at most four of them.

#include <cstdint>

#include "math/inline_list.hpp"
#include "values/point.hpp"

namespace tavrilon {

// A conic meeting a surface: the conic's parameter, the point, 1 for a
// crossing and 2 or more for a tangency.
struct ConicSurfaceHit {
    double parameter = 0.0;
    Point3D point;
    std::uint32_t multiplicity = 1;
    friend bool operator==(const ConicSurfaceHit&, const ConicSurfaceHit&) = default;
};

// Two curves meeting: the parameter on the first curve, the point, the
// parameter on the second curve, the multiplicity.
struct CurveCurveHit {
    double first = 0.0;
    Point3D point;
    double second = 0.0;
    std::uint32_t multiplicity = 1;
    friend bool operator==(const CurveCurveHit&, const CurveCurveHit&) = default;
};

// A line meeting an ellipse, parabola or hyperbola: line parameter, point,
// conic parameter.
struct LineConicHit {
    double t = 0.0;
    Point3D point;
    double u = 0.0;
    friend bool operator==(const LineConicHit&, const LineConicHit&) = default;
};

// A line meeting a torus: torus parameters, line parameter, point, multiplicity.
struct LineTorusHit {
    double u = 0.0;
    double v = 0.0;
    double t = 0.0;
    Point3D point;
    std::uint32_t multiplicity = 1;
    friend bool operator==(const LineTorusHit&, const LineTorusHit&) = default;
};

// A line parameter with its point, in space or in the plane.
template <class P>
struct LinePoint {
    double t = 0.0;
    P point;
    friend bool operator==(const LinePoint&, const LinePoint&) = default;
};

// No closed-form pair meets in more than four isolated points.
template <class Hit>
using HitList = InlineList<Hit, 4>;

}  // namespace tavrilon
