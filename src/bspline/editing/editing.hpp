#pragma once
// The vocabulary shared by every knot-editing kernel (insertion, removal,
// elevation, cutting, reversal, the Bezier walk). Each kernel is written once
// over rows of pole groups laid out by a PoleLayout (bspline/pole_rows.hpp)
// and over the pole type: Point3D for a non-rational B-spline, the
// homogeneous (w·x, w·y, w·z, w) for a rational one, which is edited exactly
// like plain points and divided back at the end (from_homogeneous).
//
// Every kernel leaves its inputs unchanged and returns new arrays; a new knot
// vector has its distinct-knot cache unbuilt.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "bspline/homogeneous.hpp"
#include "bspline/knot_vector.hpp"
#include "bspline/pole_rows.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"
#include "values/point.hpp"

namespace tavrilon::editing {

// The largest multiplicity any knot can reach (degree 25 plus one): the size
// of the fixed work arrays of ratios.
inline constexpr std::size_t MAX_KNOT_COPIES = MAX_BSPLINE_DEGREE + 1;

// a·x + b·y coordinate by coordinate, each coordinate the sum of the two
// products.
inline Point3D blend(double a, const Point3D& x, double b, const Point3D& y) noexcept {
    return {a * x.x + b * y.x, a * x.y + b * y.y, a * x.z + b * y.z};
}
inline HomogeneousPoint blend(double a, const HomogeneousPoint& x, double b, const HomogeneousPoint& y) noexcept {
    return {a * x[0] + b * y[0], a * x[1] + b * y[1], a * x[2] + b * y[2], a * x[3] + b * y[3]};
}

// Whether a periodic direction's knots extend past the stored period: only a
// finite period repeats. An infinite end makes it infinite; the knots past
// the stored period are then infinite, and an edit that unrolls whole
// periods keeps the edited knot structure with poles (and weights) that are
// NaN.
inline bool has_finite_period(const KnotVector& knots) noexcept {
    const std::span<const double> flat = knots.flat();
    return is_finite(flat.back() - flat.front());
}

// The pole of a shape that is NaN throughout.
template <class P>
P nan_pole() noexcept {
    P q;
    if constexpr (std::is_same_v<P, Point3D>) {
        q = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
             std::numeric_limits<double>::quiet_NaN()};
    } else {
        q.fill(std::numeric_limits<double>::quiet_NaN());
    }
    return q;
}

// c·x, and acc + c·x, coordinate by coordinate.
inline Point3D scaled(double c, const Point3D& x) noexcept { return {c * x.x, c * x.y, c * x.z}; }
inline HomogeneousPoint scaled(double c, const HomogeneousPoint& x) noexcept {
    return {c * x[0], c * x[1], c * x[2], c * x[3]};
}
inline void add_scaled(Point3D& acc, double c, const Point3D& x) noexcept {
    acc.x += c * x.x;
    acc.y += c * x.y;
    acc.z += c * x.z;
}
inline void add_scaled(HomogeneousPoint& acc, double c, const HomogeneousPoint& x) noexcept {
    for (std::size_t i = 0; i < 4; ++i) acc[i] += c * x[i];
}

// Plain poles as a source: group reads are plain copies.
template <class P>
class PlainSource {
public:
    explicit PlainSource(std::span<const P> poles) noexcept : poles_(poles) {}
    std::size_t size() const noexcept { return poles_.size(); }
    const P& operator[](std::size_t i) const noexcept { return poles_[i]; }
    void copy_to(std::size_t start, std::span<P> out) const noexcept {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = poles_[start + i];
    }

private:
    std::span<const P> poles_;
};

// The homogeneous copy of poles and weights (weights empty: w = 1).
std::vector<HomogeneousPoint> homogeneous_copy(std::span<const Point3D> poles, std::span<const double> weights);

// Points and weights of homogeneous values: (X·r, Y·r, Z·r) and W, r = 1 / W.
CartesianPoles split_homogeneous(std::span<const HomogeneousPoint> values);

// One rational row of an edit's result written to `poles` and `weights`
// (`positions` entries each): the first kept_front and the last kept_back are
// the source's poles and weights bit for bit, every other position j comes
// from held[j - first_held] as (X·r, Y·r, Z·r) with weight W, r = 1 / W, the
// conversion from_homogeneous makes.
inline void write_rational_row(std::span<const HomogeneousPoint> held, std::size_t first_held, std::size_t positions,
                               std::size_t kept_front, std::size_t kept_back, std::span<const Point3D> source_poles,
                               std::span<const double> source_weights, Point3D* poles, double* weights) {
    const std::size_t n = source_poles.size();
    if (kept_front + kept_back > positions || kept_front + kept_back > n || source_weights.size() != n ||
        kept_front < first_held || positions - kept_back - first_held > held.size()) {
        throw InternalFailure("write_rational_row: kept or held positions out of range");
    }
    poles = std::copy_n(source_poles.data(), kept_front, poles);
    weights = std::copy_n(source_weights.data(), kept_front, weights);
    for (std::size_t j = kept_front; j < positions - kept_back; ++j) {
        const HomogeneousPoint& h = held[j - first_held];
        const double r = 1.0 / h[3];
        *poles++ = {h[0] * r, h[1] * r, h[2] * r};
        *weights++ = h[3];
    }
    std::copy_n(source_poles.data() + n - kept_back, kept_back, poles);
    std::copy_n(source_weights.data() + n - kept_back, kept_back, weights);
}

// An edit's result in Cartesian form: the new knot vector with its poles and,
// for a rational input, its weights, in the input layout.
struct EditResult {
    KnotVector knots;
    CartesianPoles poles;
};

// The weights of a shape as a span: empty for a non-rational one.
inline std::span<const double> weight_span(const std::optional<std::vector<double>>& weights) noexcept {
    return weights ? std::span<const double>(*weights) : std::span<const double>();
}
inline std::span<const double> weight_span(std::optional<std::span<const double>> weights) noexcept {
    return weights ? *weights : std::span<const double>();
}

// Runs an edit (Insertion, Elevation): apply_rational when weights are given,
// apply otherwise. The edit's error passes unchanged.
template <class Edit>
auto edit(const Edit& e, const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
          PoleLayout layout) -> decltype(e.apply(knots, poles, layout)) {
    if (!weights.empty()) return e.apply_rational(knots, poles, weights, layout);
    return e.apply(knots, poles, layout);
}

}  // namespace tavrilon::editing
