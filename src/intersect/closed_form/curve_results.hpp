#pragma once
// Results of the closed-form intersections that involve a curve. Each result
// is a std::variant over small records; every record names its kind word in
// `kind`, the word the Python layer reports it under.

#include <algorithm>
#include <string_view>
#include <variant>

#include "curves/analytic/circle.hpp"
#include "intersect/closed_form/hit_records.hpp"
#include "math/small_sort.hpp"
#include "values/fp.hpp"
#include "values/point.hpp"

namespace tavrilon::intersection {

struct Empty {
    static constexpr std::string_view kind = "empty";
    friend bool operator==(const Empty&, const Empty&) = default;
};
struct Coincident {
    static constexpr std::string_view kind = "coincident";
    friend bool operator==(const Coincident&, const Coincident&) = default;
};
// Shapes parallel within the angular tolerance that do not meet.
struct Parallel {
    static constexpr std::string_view kind = "parallel";
    friend bool operator==(const Parallel&, const Parallel&) = default;
};
struct NotAnalytic {
    static constexpr std::string_view kind = "not_analytic";
    friend bool operator==(const NotAnalytic&, const NotAnalytic&) = default;
};

// One to four hits, ordered as each result states.
template <class Hit>
struct Hits {
    static constexpr std::string_view kind = "hits";
    HitList<Hit> hits;
    friend bool operator==(const Hits&, const Hits&) = default;
};

// The curve lies on the surface: a copy of the circle.
struct Circle {
    static constexpr std::string_view kind = "circle";
    Circle3D circle;
    friend bool operator==(const Circle&, const Circle&) = default;
};

// Two meeting points (line results: smaller line parameter first).
template <class Item>
struct Points {
    static constexpr std::string_view kind = "points";
    Item first;
    Item second;
    friend bool operator==(const Points&, const Points&) = default;
};

// The one point where a line crosses a surface.
template <class Item>
struct Crossing {
    static constexpr std::string_view kind = "point";
    Item hit;
    friend bool operator==(const Crossing&, const Crossing&) = default;
};

// One touching (or single) meeting point.
template <class Item>
struct Tangent {
    static constexpr std::string_view kind = "tangent";
    Item hit;
    friend bool operator==(const Tangent&, const Tangent&) = default;
};

// Line with sphere, cylinder or cone.
struct TwoPoints {
    static constexpr std::string_view kind = "two_points";
    LinePoint<Point3D> first;
    LinePoint<Point3D> second;
    friend bool operator==(const TwoPoints&, const TwoPoints&) = default;
};
struct OnePoint {
    static constexpr std::string_view kind = "one_point";
    LinePoint<Point3D> hit;
    friend bool operator==(const OnePoint&, const OnePoint&) = default;
};

// Line with line, in the plane or in space.
template <class P>
struct LinesMeetOf {
    static constexpr std::string_view kind = "point";
    double s = 0.0;
    P point;  // on the first line
    double t = 0.0;
    friend bool operator==(const LinesMeetOf&, const LinesMeetOf&) = default;
};
using LinesMeet = LinesMeetOf<Point3D>;
struct LinesParallel {
    static constexpr std::string_view kind = "parallel";
    double distance = 0.0;
    friend bool operator==(const LinesParallel&, const LinesParallel&) = default;
};
struct LinesSkew {
    static constexpr std::string_view kind = "skew";
    double s = 0.0;
    double t = 0.0;
    double distance = 0.0;
    friend bool operator==(const LinesSkew&, const LinesSkew&) = default;
};

}  // namespace tavrilon::intersection

namespace tavrilon {

// Ellipse, parabola or hyperbola with a plane, sphere, cylinder or cone; hits
// ascending by the curve parameter.
using CurveSurfaceIntersection =
    std::variant<intersection::Hits<ConicSurfaceHit>, intersection::Coincident, intersection::Empty>;
// A circle with a plane, sphere, cylinder or cone.
using CircleSurfaceIntersection =
    std::variant<intersection::Circle, intersection::Hits<ConicSurfaceHit>, intersection::Empty>;
// Two conics other than two circles; hits ascending by the receiver's parameter.
using CurveCurveIntersection =
    std::variant<intersection::Hits<CurveCurveHit>, intersection::Coincident, intersection::Empty>;
// A line with a circle, in the plane and in space.
template <class P>
using LineCircleIntersectionOf =
    std::variant<intersection::Points<LinePoint<P>>, intersection::Tangent<LinePoint<P>>, intersection::Empty>;
using LineCircle2DIntersection = LineCircleIntersectionOf<Point2D>;
using LineCircleIntersection = LineCircleIntersectionOf<Point3D>;
// A line with a sphere, cylinder or cone.
using LineQuadricIntersection =
    std::variant<intersection::TwoPoints, intersection::OnePoint, intersection::Tangent<LinePoint<Point3D>>,
                 intersection::Empty, intersection::Coincident>;
// A line with an ellipse, parabola or hyperbola.
using LineConicIntersection =
    std::variant<intersection::Points<LineConicHit>, intersection::Tangent<LineConicHit>, intersection::Empty>;
// Two lines, the receiver first.
using LineLineIntersection = std::variant<intersection::LinesMeet, intersection::LinesParallel,
                                          intersection::Coincident, intersection::LinesSkew>;
// Two lines in the plane, the receiver first.
using LineLine2DIntersection =
    std::variant<intersection::LinesMeetOf<Point2D>, intersection::Parallel, intersection::Coincident>;
// A line with a plane.
using LinePlaneIntersection =
    std::variant<intersection::Crossing<LinePoint<Point3D>>, intersection::Parallel, intersection::Coincident>;
// A line with a torus; hits ascending by the line parameter.
using LineTorusIntersection = std::variant<intersection::Hits<LineTorusHit>, intersection::Empty>;
// Two circles.
using CircleCircleIntersection = std::variant<intersection::Points<Point3D>, intersection::Tangent<Point3D>,
                                              intersection::Empty, intersection::Coincident, intersection::NotAnalytic>;
// Two circles in the plane.
using CircleCircle2DIntersection = std::variant<intersection::Points<Point2D>, intersection::Tangent<Point2D>,
                                                intersection::Empty, intersection::Coincident>;

// `Empty` for no hits, otherwise `Hits` sorted by the first field in the IEEE
// total order, equal keys keeping their order.
template <class Result, class Hit>
Result hits_result(HitList<Hit> hits) {
    if (hits.empty()) return intersection::Empty{};
    small_stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if constexpr (requires { a.parameter; }) {
            return total_order_less(a.parameter, b.parameter);
        } else {
            return total_order_less(a.first, b.first);
        }
    });
    return intersection::Hits<Hit>{hits};
}

inline CurveSurfaceIntersection points(const HitList<ConicSurfaceHit>& hits) {
    return hits_result<CurveSurfaceIntersection>(hits);
}
inline CurveCurveIntersection points(const HitList<CurveCurveHit>& hits) {
    return hits_result<CurveCurveIntersection>(hits);
}

// The same pair in the other order: each hit's parameters exchanged, then
// sorted again by the new first parameter.
inline CurveCurveIntersection swapped(const CurveCurveIntersection& r) {
    if (const auto* h = std::get_if<intersection::Hits<CurveCurveHit>>(&r)) {
        HitList<CurveCurveHit> out;
        for (const CurveCurveHit& hit : h->hits) out.push({hit.second, hit.point, hit.first, hit.multiplicity});
        return points(out);
    }
    return r;
}

}  // namespace tavrilon
