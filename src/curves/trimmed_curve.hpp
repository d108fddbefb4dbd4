#pragma once
// Trimmed curves: a basis curve restricted to a parameter range [first, last].
// The trimmed curve keeps the basis parametrisation. On a periodic basis the
// range may start anywhere and cross the seam, up to one period long; on any
// other basis it must lie within the basis bounds.
//
// TrimmedCurve<B> is written once for any basis B that serves eval_point,
// eval_points, eval_derivative, bounds, period and extrema: TrimmedCurve3D holds
// a Curve3D, TrimmedCurve2D a Curve2D, and `segment` gives a trimmed line, which
// converts into the general form.

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "curves/curve_variant.hpp"
#include "values/domain.hpp"
#include "values/error_messages.hpp"

namespace tavrilon {

enum class TrimmedCurveConstructionError : std::uint8_t {
    NonFiniteRange,
    InvertedRange,
    RangeOutOfBounds,
    RangeExceedsPeriod,
    Count,  // the number of values, not an error
};

inline constexpr ErrorText<TrimmedCurveConstructionError> trimmed_curve_construction_texts[] = {
    {TrimmedCurveConstructionError::NonFiniteRange, "a range end is NaN or infinite"},
    {TrimmedCurveConstructionError::InvertedRange, "first is not less than last"},
    {TrimmedCurveConstructionError::RangeOutOfBounds, "the range leaves the basis bounds"},
    {TrimmedCurveConstructionError::RangeExceedsPeriod, "the range is longer than the basis period"},
};

constexpr std::string_view message(TrimmedCurveConstructionError e) noexcept {
    return error_text<trimmed_curve_construction_texts>(e);
}

// A range may exceed one period by this relative margin (2π gives
// 6.28318530718587).
inline constexpr double PERIOD_SLACK = 1.000000000001;

// The straight line type of a point type.
template <class P>
struct LineOf;
template <>
struct LineOf<Point3D> {
    using type = Line3D;
};
template <>
struct LineOf<Point2D> {
    using type = Line2D;
};

template <class B>
class TrimmedCurve {
public:
    using Point = decltype(std::declval<const B&>().eval_point(0.0));
    using Vector = decltype(std::declval<const B&>().eval_derivative(0.0, 1u));
    using Line = typename LineOf<Point>::type;

    // Tests in order: a non-finite end, first >= last, then with a basis period
    // P a range longer than P·(1 + 1e-12) (no bounds test), else a range
    // leaving the basis bounds.
    static std::expected<TrimmedCurve, TrimmedCurveConstructionError> make(B basis, double first, double last);

    // The line from start towards end trimmed to [0, |end - start|], that is
    // parametrised by arc length from start. Every coordinate is tested for
    // finiteness before the points are tested for coincidence.
    static std::expected<TrimmedCurve<Line>, LineConstructionError> segment(Point start, Point end) noexcept;

    // The same piece over a more general basis (a trimmed line as a trimmed
    // Curve3D, for example).
    template <class Other>
        requires(!std::is_same_v<Other, B> && std::is_constructible_v<B, const Other&>)
    explicit TrimmedCurve(const TrimmedCurve<Other>& piece)
        : basis_(piece.basis()), first_(piece.first()), last_(piece.last()) {}

    const B& basis() const noexcept { return basis_; }
    double first() const noexcept { return first_; }
    double last() const noexcept { return last_; }
    Domain bounds() const noexcept { return {first_, last_}; }

    // Evaluation reads the basis at any parameter, inside the range or not.
    Point eval_point(double t) const noexcept { return basis_.eval_point(t); }
    std::vector<Point> eval_points(std::span<const double> ts) const { return basis_.eval_points(ts); }
    Vector eval_derivative(double t, std::uint32_t order) const { return basis_.eval_derivative(t, order); }
    Point start_point() const noexcept { return basis_.eval_point(first_); }
    Point end_point() const noexcept { return basis_.eval_point(last_); }

    // The basis extrema inside the range (on a periodic basis moved by whole
    // periods to the first value at or above `first`), then each end unless an
    // entry lies within (|end| + 1)·parametric of it; ascending by distance,
    // retained extrema before the ends on equal distances. Nothing for a point
    // with a non-finite coordinate.
    std::vector<CurveProjection> extrema(Point p, const Tolerance& tol) const;
    // The first entry of `extrema`, or (NaN, NaN).
    CurveProjection project_point(Point p, const Tolerance& tol) const;
    std::vector<CurveProjection> project_points(std::span<const Point> points, const Tolerance& tol) const;
    // Whether the nearest entry of `extrema` lies within `confusion`.
    bool contains(Point p, const Tolerance& tol) const;

    friend bool operator==(const TrimmedCurve& a, const TrimmedCurve& b) {
        return a.first_ == b.first_ && a.last_ == b.last_ && a.basis_ == b.basis_;
    }

private:
    template <class>
    friend class TrimmedCurve;

    TrimmedCurve(B basis, double first, double last) : basis_(std::move(basis)), first_(first), last_(last) {}

    B basis_;
    double first_;
    double last_;
};

using TrimmedCurve3D = TrimmedCurve<Curve3D>;
using TrimmedCurve2D = TrimmedCurve<Curve2D>;

extern template class TrimmedCurve<Curve3D>;
extern template class TrimmedCurve<Curve2D>;
extern template class TrimmedCurve<Line3D>;
extern template class TrimmedCurve<Line2D>;

static_assert(PointExtrema3D<TrimmedCurve3D>);
static_assert(PointExtrema2D<TrimmedCurve2D>);

}  // namespace tavrilon
