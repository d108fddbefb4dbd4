/*
 * Checks parameter ranges, builds segments and finds point extrema on a trimmed basis curve. The
 * point queries form a chain: extrema filters the basis results and adds the ends, project_point
 * takes the nearest entry, and project_points and contains call project_point. For a finite point
 * the list is never empty, because each end is either added or already represented by a nearby
 * entry.
 */
#pragma once
// Definitions of the TrimmedCurve members, for the translation units that
// instantiate it (the library's own instances are made once, in
// trimmed_curve.cpp).

#include <algorithm>
#include <cmath>

#include "bspline/periodic_wrap.hpp"
#include "curves/analytic/curve_support.hpp"
#include "curves/trimmed_curve.hpp"
#include "math/safe_distance.hpp"

namespace tavrilon {
namespace detail {

inline Line3D line_from_unit(Point3D origin, Vector3D unit) noexcept { return Line3D::from_axis(Axis3D{origin, unit}); }
inline Line2D line_from_unit(Point2D origin, Vector2D unit) noexcept {
    return Line2D::with_unit_direction(origin, unit);
}

inline Vector3D divided(Vector3D v, double s) noexcept { return {v.x / s, v.y / s, v.z / s}; }
inline Vector2D divided(Vector2D v, double s) noexcept { return {v.x / s, v.y / s}; }

// Whether some entry lies within (|end| + 1)·parametric of `end`.
inline bool has_entry_near(const std::vector<CurveProjection>& list, double end, const Tolerance& tol) noexcept {
    // The added 1 keeps the reach above zero for an end at 0. With a parametric tolerance of 1e-9,
    // an end at 0 has reach 1e-9 and an end at 99 has 1e-7.
    const double reach = (std::fabs(end) + 1.0) * tol.parametric;
    return std::any_of(list.begin(), list.end(),
                       [&](const CurveProjection& e) { return std::fabs(e.parameter - end) <= reach; });
}

}  // namespace detail

template <class B>
std::expected<TrimmedCurve<B>, TrimmedCurveConstructionError> TrimmedCurve<B>::make(B basis, double first,
                                                                                    double last) {
    using E = TrimmedCurveConstructionError;
    // NaN compares false, so it would slip through the range tests below if it were not rejected
    // first.
    if (!is_finite(first) || !is_finite(last)) return std::unexpected(E::NonFiniteRange);
    if (first >= last) return std::unexpected(E::InvertedRange);
    if (const std::optional<double> period = basis.period()) {
        // The slack admits a full turn whose computed length, last - first, rounds to just above
        // the period.
        if (last - first > *period * PERIOD_SLACK) return std::unexpected(E::RangeExceedsPeriod);
    } else {
        const auto [lo, hi] = basis.bounds();
        if (first < lo || last > hi) return std::unexpected(E::RangeOutOfBounds);
    }
    // The basis is moved last, after its period and bounds have been read.
    return TrimmedCurve(std::move(basis), first, last);
}

template <class B>
auto TrimmedCurve<B>::segment(Point start, Point end) noexcept
    -> std::expected<TrimmedCurve<Line>, LineConstructionError> {
    using E = LineConstructionError;
    if (!is_finite(start) || !is_finite(end)) return std::unexpected(E::NonFinite);
    // Finite points can still be too far apart: x coordinates of -1e308 and 1e308 give an infinite
    // difference, which the length test below reports.
    const auto d = end - start;
    if (squared_magnitude(d) <= MIN_NORMAL) return std::unexpected(E::ConfusedPoints);
    const double length = magnitude(d);
    // A difference whose length overflows cannot bound a range.
    if (!is_finite(length)) return std::unexpected(E::NonFinite);
    const auto u = detail::divided(d, length);
    if (!is_finite(u)) return std::unexpected(E::NonFinite);
    const auto unit = normalized(u);
    if (!unit) return std::unexpected(E::ConfusedPoints);
    // From (1, 0, 0) to (4, 4, 0) the length is 5 and the direction (0.6, 0.8, 0), so the range is
    // [0, 5].
    return TrimmedCurve<Line>(detail::line_from_unit(start, *unit), 0.0, length);
}

template <class B>
std::vector<CurveProjection> TrimmedCurve<B>::extrema(Point p, const Tolerance& tol) const {
    if (!is_finite(p)) return {};
    const std::optional<double> period = basis_.period();
    std::vector<CurveProjection> list;
    for (CurveProjection e : basis_.extrema(p, tol)) {
        if (period) {
            // The range spans about one period at most, so one shifted value per extremum is
            // enough. With period 2π and range [6, 7], an extremum at 0.5 moves to 6.783 and
            // stays, while one at 2 moves to 8.283 and is dropped.
            e.parameter = periodic_reduce(first_, *period, e.parameter);
            if (e.parameter <= last_) list.push_back(e);
        } else if (first_ <= e.parameter && e.parameter <= last_) {
            list.push_back(e);
        }
    }
    // The last end is judged against the list including the first end.
    for (const double end : {first_, last_}) {
        // Nearness is judged by parameter, not by position, so on a full period both ends can be
        // listed although they are the same point.
        if (!detail::has_entry_near(list, end, tol)) {
            list.push_back({end, tol.report_distance(safe_distance(p, basis_.eval_point(end)))});
        }
    }
    sort_by_distance(list);
    return list;
}

template <class B>
CurveProjection TrimmedCurve<B>::project_point(Point p, const Tolerance& tol) const {
    return nearest_or_nan(extrema(p, tol));
}

template <class B>
std::vector<CurveProjection> TrimmedCurve<B>::project_points(std::span<const Point> points,
                                                             const Tolerance& tol) const {
    return map_each<CurveProjection>(points, [&](Point p) { return project_point(p, tol); });
}

template <class B>
bool TrimmedCurve<B>::contains(Point p, const Tolerance& tol) const {
    // A non-finite point has a NaN distance, which makes this comparison false.
    return tol.confusion >= project_point(p, tol).distance;
}

}  // namespace tavrilon
