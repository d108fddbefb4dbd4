#pragma once
// Shared by the tests that hold the editing kernels to their straightforward
// references: catalogue curves and three-row grids drawn from the tests' own
// sample source, and bit-for-bit comparison of edit results that names the
// first difference.

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "bit_comparison.hpp"
#include "bspline/editing/editing.hpp"
#include "bspline_test_support.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "sample_source.hpp"

namespace tavrilon::testing_support {

// The catalogue curve of `c` drawn from the tests' own sample source.
inline BSplineCurve3D sampled_curve(const CatalogueCase& c, std::uint64_t seed) {
    SampleSource source(seed);
    return catalogue_curve_from(c, source);
}

// A curve as the parts an edit produces.
inline editing::EditResult parts_of(const BSplineCurve3D& c) {
    std::optional<std::vector<double>> weights;
    if (c.weights()) weights.emplace(c.weights()->begin(), c.weights()->end());
    return {c.knot_vector(), {std::vector<Point3D>(c.poles().begin(), c.poles().end()), std::move(weights)}};
}

// Knots, degree, periodicity, poles and weights identical to the bit.
inline ::testing::AssertionResult same_bits(const editing::EditResult& got, const editing::EditResult& want) {
    BitComparison c;
    c.count("degree", got.knots.degree(), want.knots.degree())
        .count("periodic", got.knots.is_periodic(), want.knots.is_periodic())
        .count("knot count", got.knots.flat().size(), want.knots.flat().size())
        .count("pole count", got.poles.poles.size(), want.poles.poles.size())
        .count("weights", got.poles.weights.has_value(), want.poles.weights.has_value());
    for (std::size_t i = 0; i < got.knots.flat().size() && i < want.knots.flat().size(); ++i) {
        c.field("knot " + std::to_string(i), got.knots.flat()[i], want.knots.flat()[i]);
    }
    for (std::size_t i = 0; i < got.poles.poles.size() && i < want.poles.poles.size(); ++i) {
        c.field("pole " + std::to_string(i), got.poles.poles[i], want.poles.poles[i]);
    }
    if (got.poles.weights && want.poles.weights) {
        for (std::size_t i = 0; i < got.poles.weights->size() && i < want.poles.weights->size(); ++i) {
            c.field("weight " + std::to_string(i), (*got.poles.weights)[i], (*want.poles.weights)[i]);
        }
    }
    return c.result();
}

// Both refused with the same error, or both edited to the same bits.
template <class T, class U, class E>
::testing::AssertionResult same_outcome(const std::expected<T, E>& got, const std::expected<U, E>& want) {
    if (got.has_value() != want.has_value()) {
        return ::testing::AssertionFailure()
               << (got ? "edited" : "refused") << " where the reference " << (want ? "edits" : "refuses");
    }
    if (!got) {
        if (got.error() == want.error()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "refused with \"" << message(got.error())
                                             << "\" where the reference says \"" << message(want.error()) << "\"";
    }
    if constexpr (std::is_same_v<T, BSplineCurve3D>) {
        return same_bits(parts_of(*got), *want);
    } else {
        return same_bits(*got, *want);
    }
}

// Three rows of poles over the knots of a curve, edited together: the rows
// one after another (a surface grid edited along v, outer rows) or
// interleaved (edited along u, groups of three), with or without weights.
struct EditGrid {
    std::string name;
    std::vector<Point3D> poles;
    std::vector<double> weights;  // empty: not rational
    PoleLayout layout;
};

inline std::vector<EditGrid> edit_grids(std::size_t pole_count, std::uint64_t seed) {
    SampleSource source(seed);
    const std::size_t n = pole_count;
    std::vector<Point3D> rows;
    std::vector<double> weights;
    for (std::size_t i = 0; i < 3 * n; ++i) {
        rows.push_back(source.point(4.0));
        weights.push_back(source.uniform(0.4, 2.5));
    }
    std::vector<Point3D> groups(3 * n);
    std::vector<double> group_weights(3 * n);
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t j = 0; j < n; ++j) {
            groups[j * 3 + row] = rows[row * n + j];
            group_weights[j * 3 + row] = weights[row * n + j];
        }
    }
    return {{"rows", rows, {}, PoleLayout::grid_along_v(3)},
            {"groups", groups, {}, PoleLayout::grid_along_u(3)},
            {"rational_rows", rows, weights, PoleLayout::grid_along_v(3)},
            {"rational_groups", groups, group_weights, PoleLayout::grid_along_u(3)}};
}

// Values printed to round trip, for naming a case.
inline std::string listed(std::span<const double> values) {
    std::ostringstream os;
    os.precision(17);
    os << "{";
    for (std::size_t i = 0; i < values.size(); ++i) os << (i > 0 ? ", " : "") << values[i];
    os << "}";
    return os.str();
}

}  // namespace tavrilon::testing_support
