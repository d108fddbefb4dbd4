#pragma once
// Results of the closed-form intersections of two analytic surfaces: one
// std::variant per pair, over records of one shared vocabulary. Each record
// names its kind word in `kind`. Where a record holds two curves, the solver
// of the pair says which comes first.

#include <string_view>
#include <variant>
#include <vector>

#include "curves/analytic/circle.hpp"
#include "curves/analytic/ellipse.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "curves/analytic/line.hpp"
#include "curves/analytic/parabola.hpp"
#include "intersect/closed_form/curve_results.hpp"
#include "values/point.hpp"

namespace tavrilon {

// One latitude circle of a torus intersection; `tangent` when the surfaces
// touch along it.
struct LatitudeRing {
    Circle3D circle;
    bool tangent = false;
    friend bool operator==(const LatitudeRing&, const LatitudeRing&) = default;
};

}  // namespace tavrilon

namespace tavrilon::isect {

struct Line {
    static constexpr std::string_view kind = "line";
    Line3D line;
    friend bool operator==(const Line&, const Line&) = default;
};
struct TwoCircles {
    static constexpr std::string_view kind = "two_circles";
    Circle3D first;
    Circle3D second;
    friend bool operator==(const TwoCircles&, const TwoCircles&) = default;
};
struct TangentCircle {
    static constexpr std::string_view kind = "tangent_circle";
    Circle3D circle;
    friend bool operator==(const TangentCircle&, const TangentCircle&) = default;
};
struct Ellipse {
    static constexpr std::string_view kind = "ellipse";
    Ellipse3D ellipse;
    friend bool operator==(const Ellipse&, const Ellipse&) = default;
};
struct Parabola {
    static constexpr std::string_view kind = "parabola";
    Parabola3D parabola;
    friend bool operator==(const Parabola&, const Parabola&) = default;
};
// The two branches, one on each nappe of a cone.
struct Hyperbola {
    static constexpr std::string_view kind = "hyperbola";
    Hyperbola3D first;
    Hyperbola3D second;
    friend bool operator==(const Hyperbola&, const Hyperbola&) = default;
};
struct TwoLines {
    static constexpr std::string_view kind = "two_lines";
    Line3D first;
    Line3D second;
    friend bool operator==(const TwoLines&, const TwoLines&) = default;
};
struct TangentLine {
    static constexpr std::string_view kind = "tangent_line";
    Line3D line;
    friend bool operator==(const TangentLine&, const TangentLine&) = default;
};
struct TangentPoint {
    static constexpr std::string_view kind = "tangent_point";
    Point3D point;
    friend bool operator==(const TangentPoint&, const TangentPoint&) = default;
};
struct ApexPoint {
    static constexpr std::string_view kind = "apex_point";
    Point3D point;
    friend bool operator==(const ApexPoint&, const ApexPoint&) = default;
};
// One to four latitude rings, sorted along the torus axis.
struct Rings {
    static constexpr std::string_view kind = "rings";
    std::vector<LatitudeRing> rings;
    friend bool operator==(const Rings&, const Rings&) = default;
};

}  // namespace tavrilon::isect

namespace tavrilon {

using PlanePlaneIntersection = std::variant<isect::Line, isect::Parallel, isect::Coincident>;
using PlaneSphereIntersection = std::variant<isect::Circle, isect::TangentPoint, isect::Empty>;
// A plane cutting a cylinder of radius 0 obliquely meets it in a circle of radius 0.
using PlaneCylinderIntersection =
    std::variant<isect::Circle, isect::Ellipse, isect::TwoLines, isect::TangentLine, isect::Empty>;
// Every plane meets the double cone; NotAnalytic only when the cone's derived
// geometry (its apex, a section's size) is out of the double range.
using PlaneConeIntersection =
    std::variant<isect::Circle, isect::Ellipse, isect::Parabola, isect::Hyperbola, isect::TwoLines,
                 isect::TangentLine, isect::ApexPoint, isect::NotAnalytic>;

using CylinderCylinderIntersection =
    std::variant<isect::TwoLines, isect::TangentLine, isect::Empty, isect::Coincident, isect::NotAnalytic>;
using ConeConeIntersection =
    std::variant<isect::Circle, isect::TwoCircles, isect::ApexPoint, isect::Coincident, isect::NotAnalytic>;
using ConeCylinderIntersection = std::variant<isect::TwoCircles, isect::ApexPoint, isect::NotAnalytic>;
using SphereCylinderIntersection =
    std::variant<isect::Circle, isect::TwoCircles, isect::Empty, isect::NotAnalytic>;
using SphereConeIntersection =
    std::variant<isect::TwoCircles, isect::TangentCircle, isect::Empty, isect::NotAnalytic>;
using SphereSphereIntersection =
    std::variant<isect::Circle, isect::TangentPoint, isect::Empty, isect::Coincident>;

using TorusPlaneIntersection =
    std::variant<isect::TwoCircles, isect::TangentCircle, isect::Circle, isect::Empty, isect::NotAnalytic>;
using TorusSphereIntersection =
    std::variant<isect::Circle, isect::TwoCircles, isect::TangentCircle, isect::Empty, isect::NotAnalytic>;
using TorusCylinderIntersection =
    std::variant<isect::TwoCircles, isect::TangentCircle, isect::Empty, isect::NotAnalytic>;
using TorusConeIntersection = std::variant<isect::Rings, isect::Empty, isect::NotAnalytic>;
using TorusTorusIntersection = std::variant<isect::Circle, isect::TwoCircles, isect::TangentCircle, isect::Empty,
                                            isect::Coincident, isect::NotAnalytic>;

}  // namespace tavrilon
