#pragma once
// Curve parameters of data points for fitting: one list for a run of points,
// and one shared list for all lines of one direction of a point grid.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "bspline/bspline_errors.hpp"
#include "values/fp.hpp"
#include "values/point.hpp"

namespace tavrilon {

// How parameter steps follow the distances between consecutive points.
enum class Parametrization : std::uint8_t {
    Chordal = 0,      // proportional to the distances
    Centripetal = 1,  // proportional to their square roots
};

// Consecutive points closer than this (absolute) cannot be fitted apart.
inline constexpr double COINCIDENCE_DISTANCE = 1e-7;

// The distance between finite points can overflow, and so can a sum of
// distances. On coordinates scaled by 2^-64 (exactly: a power of two),
// measured with the overflow-safe magnitude, neither does for fewer than 2^60
// points. Normalised parameters do not depend on the scale, so the steps are
// taken again that way when a total overflows.
inline constexpr double OVERFLOW_SCALE = 0x1p-64;

// The parameter step between two points, on coordinates scaled by
// OVERFLOW_SCALE.
inline double scaled_parameter_step(Point3D a, Point3D b, Parametrization parametrization) noexcept {
    const double s = OVERFLOW_SCALE;
    const Point3D as{a.x * s, a.y * s, a.z * s};
    const Point3D bs{b.x * s, b.y * s, b.z * s};
    const double c = magnitude_without_overflow(bs - as);
    return parametrization == Parametrization::Centripetal ? std::sqrt(c) : c;
}

// 0 for the first point, the running sum of steps over their total for the
// others, exactly 1 for the last. A point with a NaN or infinite coordinate
// gives NonFinitePoint (its parameters, and the knots placed among them,
// would be NaN); then consecutive points within COINCIDENCE_DISTANCE give
// CoincidentPoints. Zero or one point give [1].
std::expected<std::vector<double>, BSplineConstructionError> point_parameters(std::span<const Point3D> points,
                                                                              Parametrization parametrization);

// CoincidentPoints unless every parameter is greater than the one before. A
// step can vanish beside a large total length even though the points are apart,
// and interpolation needs distinct parameters.
std::expected<void, BSplineConstructionError> require_increasing(std::span<const double> parameters);

// One parameter list for `line_count` lines of `length` points each: the
// average of each line's normalised cumulative steps, lines whose plain length
// is at most COINCIDENCE_DISTANCE left out. `point(line, k)` gives point k of a
// line. NonFinitePoint for a point with a NaN or infinite coordinate;
// CoincidentPoints when no line counts, or the average does not increase
// strictly.
template <class LinePoint>
std::expected<std::vector<double>, BSplineConstructionError> shared_parameters(std::size_t line_count,
                                                                               std::size_t length,
                                                                               Parametrization parametrization,
                                                                               LinePoint&& point) {
    if (line_count == 0 || length <= 1) return std::unexpected(BSplineConstructionError::CoincidentPoints);
    std::vector<double> acc(length, 0.0);
    std::vector<double> run(length, 0.0);
    std::size_t used = 0;
    for (std::size_t line = 0; line < line_count; ++line) {
        double plain = 0.0;
        run[0] = 0.0;
        for (std::size_t k = 1; k < length; ++k) {
            const double c = distance(point(line, k - 1), point(line, k));
            plain += c;
            run[k] = run[k - 1] + (parametrization == Parametrization::Centripetal ? std::sqrt(c) : c);
        }
        if (plain <= COINCIDENCE_DISTANCE) continue;
        // A non-finite point makes its line's total NaN or infinite (and
        // its plain length too, so the line is not skipped); so does an
        // overflow between finite points.
        if (!is_finite(run[length - 1])) {
            for (std::size_t k = 0; k < length; ++k) {
                if (!is_finite(point(line, k))) return std::unexpected(BSplineConstructionError::NonFinitePoint);
            }
            for (std::size_t k = 1; k < length; ++k) {
                run[k] = run[k - 1] + scaled_parameter_step(point(line, k - 1), point(line, k), parametrization);
            }
        }
        ++used;
        const double r = 1.0 / run[length - 1];
        for (std::size_t k = 1; k < length; ++k) acc[k] += run[k] * r;
    }
    if (used == 0) return std::unexpected(BSplineConstructionError::CoincidentPoints);
    const double r = 1.0 / static_cast<double>(used);
    for (std::size_t k = 1; k < length; ++k) acc[k] *= r;
    acc[length - 1] = 1.0;
    for (std::size_t k = 0; k + 1 < length; ++k) {
        if (acc[k] >= acc[k + 1]) return std::unexpected(BSplineConstructionError::CoincidentPoints);
    }
    return acc;
}

}  // namespace tavrilon
