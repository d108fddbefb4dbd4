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

namespace tavrilon::intersection {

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

}  // namespace tavrilon::intersection

namespace tavrilon {

using PlanePlaneIntersection = std::variant<intersection::Line, intersection::Parallel, intersection::Coincident>;
using PlaneSphereIntersection = std::variant<intersection::Circle, intersection::TangentPoint, intersection::Empty>;
// A plane cutting a cylinder of radius 0 obliquely meets it in a circle of radius 0.
using PlaneCylinderIntersection = std::variant<intersection::Circle, intersection::Ellipse, intersection::TwoLines,
                                               intersection::TangentLine, intersection::Empty>;
// Every plane meets the double cone; NotAnalytic only when the cone's derived
// geometry (its apex, a section's size) is out of the double range.
using PlaneConeIntersection =
    std::variant<intersection::Circle, intersection::Ellipse, intersection::Parabola, intersection::Hyperbola,
                 intersection::TwoLines, intersection::TangentLine, intersection::ApexPoint, intersection::NotAnalytic>;

using CylinderCylinderIntersection =
    std::variant<intersection::TwoLines, intersection::TangentLine, intersection::Empty, intersection::Coincident,
                 intersection::NotAnalytic>;
using ConeConeIntersection = std::variant<intersection::Circle, intersection::TwoCircles, intersection::ApexPoint,
                                          intersection::Coincident, intersection::NotAnalytic>;
using ConeCylinderIntersection =
    std::variant<intersection::TwoCircles, intersection::ApexPoint, intersection::NotAnalytic>;
using SphereCylinderIntersection =
    std::variant<intersection::Circle, intersection::TwoCircles, intersection::Empty, intersection::NotAnalytic>;
using SphereConeIntersection =
    std::variant<intersection::TwoCircles, intersection::TangentCircle, intersection::Empty, intersection::NotAnalytic>;
using SphereSphereIntersection =
    std::variant<intersection::Circle, intersection::TangentPoint, intersection::Empty, intersection::Coincident>;

using TorusPlaneIntersection = std::variant<intersection::TwoCircles, intersection::TangentCircle, intersection::Circle,
                                            intersection::Empty, intersection::NotAnalytic>;
using TorusSphereIntersection =
    std::variant<intersection::Circle, intersection::TwoCircles, intersection::TangentCircle, intersection::Empty,
                 intersection::NotAnalytic>;
using TorusCylinderIntersection =
    std::variant<intersection::TwoCircles, intersection::TangentCircle, intersection::Empty, intersection::NotAnalytic>;
using TorusConeIntersection = std::variant<intersection::Rings, intersection::Empty, intersection::NotAnalytic>;
using TorusTorusIntersection = std::variant<intersection::Circle, intersection::TwoCircles, intersection::TangentCircle,
                                            intersection::Empty, intersection::Coincident, intersection::NotAnalytic>;

}  // namespace tavrilon
