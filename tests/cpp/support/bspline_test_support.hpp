#pragma once
// Helpers shared by the B-spline tests: printers for the error types, the
// independent evaluator applied to curves, and a catalogue of curves of every
// kind.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bspline/bspline_errors.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "de_boor_oracle.hpp"
#include "test_support.hpp"

namespace tavrilon {

inline std::ostream& operator<<(std::ostream& os, BSplineConstructionError e) { return os << message(e); }

namespace testing_support {

// Point and derivatives of the curve by the independent evaluator.
inline Reference reference_derivatives(const BSplineCurve3D& curve, double u) {
    const std::span<const double> weights = curve.weights() ? std::span<const double>(*curve.weights())
                                                            : std::span<const double>();
    return oracle_curve(curve.knot_vector(), curve.poles(), weights, u);
}

// A catalogue of curves of every kind, with poles (and weights) drawn from a
// fixed seed.
struct CatalogueCase {
    std::string name;
    friend void PrintTo(const CatalogueCase& c, std::ostream* os) { *os << c.name; }
    std::size_t degree;
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    bool periodic;
    bool rational;
};

// The curve of a catalogue case with poles in [-5, 5]^3 and weights in
// [0.3, 3) drawn from `rng` (a Random or a SampleSource).
template <class Source>
BSplineCurve3D catalogue_curve_from(const CatalogueCase& c, Source& rng) {
    std::size_t sum = 0;
    for (auto m : c.mults) sum += m;
    const std::size_t n = c.periodic ? sum - c.mults.front() : sum - c.degree - 1;
    std::vector<Point3D> poles;
    std::vector<double> weights;
    for (std::size_t i = 0; i < n; ++i) {
        poles.push_back(rng.point(5.0));
        weights.push_back(rng.uniform(0.3, 3.0));
    }
    auto curve = BSplineCurve3D::make(c.degree, poles, c.rational ? std::optional(weights) : std::nullopt, c.knots,
                                      c.mults, c.periodic);
    if (!curve) throw std::runtime_error(std::string(message(curve.error())));
    return *curve;
}

inline BSplineCurve3D catalogue_curve(const CatalogueCase& c, std::uint64_t seed) {
    testing_support::Random rng(seed);
    return catalogue_curve_from(c, rng);
}

inline std::vector<double> iota_knots(int count, double step = 1.0) {
    std::vector<double> k;
    for (int i = 0; i < count; ++i) k.push_back(i * step);
    return k;
}

inline const std::vector<CatalogueCase>& catalogue() {
    static const std::vector<CatalogueCase> cases{
        {"clamped_cubic", 3, {0, 1, 2, 3, 4}, {4, 1, 1, 1, 4}, false, false},
        {"clamped_cubic_rational", 3, {0, 0.5, 1.5, 2, 4}, {4, 2, 1, 3, 4}, false, true},
        {"unclamped_cubic", 3, iota_knots(11), std::vector<std::uint32_t>(11, 1), false, false},
        {"unclamped_quadratic_rational", 2, {0, 1, 2, 3, 4, 5, 6}, {2, 1, 1, 2, 1, 1, 2}, false, true},
        {"degree_1", 1, {0, 1, 2, 3.5, 4}, {2, 1, 1, 1, 2}, false, false},
        {"degree_1_rational_unclamped", 1, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, false, true},
        {"degree_2_clamped", 2, {-1, 0, 2}, {3, 1, 3}, false, false},
        {"periodic_cubic_m0_1", 3, iota_knots(7), std::vector<std::uint32_t>(7, 1), true, false},
        {"periodic_cubic_m0_2", 3, {0, 1, 2, 3, 4, 5}, {2, 1, 2, 1, 1, 2}, true, true},
        {"periodic_quadratic_rational", 2, {0, 0.5, 1.25, 2, 3}, {1, 1, 2, 1, 1}, true, true},
        {"periodic_degree_1", 1, {0, 1, 2, 3}, {1, 1, 1, 1}, true, false},
    // Fewer poles than a span needs: pole indices wrap past the count twice.
        {"periodic_quartic_rational_three_poles", 4, {0, 1, 2.5, 3}, {1, 1, 1, 1}, true, true},
        {"degree_5_clamped", 5, {0, 1, 2, 3}, {6, 2, 5, 6}, false, false},
        {"degree_7_rational", 7, {0, 0.5, 1}, {8, 3, 8}, false, true},
        {"degree_9_clamped_rational", 9, {0, 0.5, 1.2, 2}, {10, 3, 2, 10}, false, true},
        {"degree_9_periodic", 9, iota_knots(12, 0.5), std::vector<std::uint32_t>(12, 1), true, false},
        {"degree_25_bezier", 25, {0, 1}, {26, 26}, false, false},
        {"degree_25_rational", 25, {0, 0.7, 2}, {26, 1, 26}, false, true},
    };
    return cases;
}

// The rows of a catalogue that a test applies to, so that a table holds no
// row the test would skip.
template <class Keep>
std::vector<CatalogueCase> rows_where(const std::vector<CatalogueCase>& cases, Keep keep) {
    std::vector<CatalogueCase> out;
    for (const CatalogueCase& c : cases) {
        if (keep(c)) out.push_back(c);
    }
    return out;
}

}  // namespace testing_support
}  // namespace tavrilon
