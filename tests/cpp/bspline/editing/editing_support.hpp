#pragma once
// Shared by the editing tests: the catalogue of curves to edit (the general
// catalogue plus periodic curves whose first multiplicity is the degree),
// the relative shape tolerance and bit comparisons.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bspline_test_support.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "shape_comparison.hpp"

namespace tavrilon::testing_support {

inline bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
inline bool same_bits(const Point3D& a, const Point3D& b) {
    return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z);
}

inline const std::vector<CatalogueCase>& editing_catalogue() {
    static const std::vector<CatalogueCase> cases = [] {
        std::vector<CatalogueCase> c = catalogue();
        c.push_back({"periodic_cubic_m0_p", 3, {0, 1, 2, 3.5, 4}, {3, 1, 2, 1, 3}, true, false});
        c.push_back({"periodic_quadratic_m0_p_rational", 2, {0, 0.5, 1, 2}, {2, 1, 1, 2}, true, true});
        c.push_back({"degree_5_periodic_rational", 5, {0, 1, 2, 3, 4, 5, 6, 7}, {1, 1, 1, 1, 1, 1, 1, 1}, true, true});
        c.push_back({"degree_2_unclamped_end", 2, {0, 1, 2, 3, 4}, {3, 1, 1, 1, 1}, false, false});
        return c;
    }();
    return cases;
}

// Rows for the tests that apply to open curves only, or to open rational ones.
inline bool open_row(const CatalogueCase& c) { return !c.periodic; }
inline bool open_rational_row(const CatalogueCase& c) { return !c.periodic && c.rational; }

// 1e-12 relative to the size of the poles.
inline double shape_tolerance(const BSplineCurve3D& c) {
    double scale = 1.0;
    for (const Point3D& q : c.poles())
        scale = std::fmax(scale, std::fmax(std::fabs(q.x), std::fmax(std::fabs(q.y), std::fabs(q.z))));
    return 1e-12 * scale;
}

// The two curves agree at 2001 parameters (and every break) of [start, end].
inline ::testing::AssertionResult same_curve(const BSplineCurve3D& a, const BSplineCurve3D& b, double start,
                                             double end) {
    return same_shape(a, b, start, end, shape_tolerance(a), 1000);
}
inline ::testing::AssertionResult same_curve(const BSplineCurve3D& a, const BSplineCurve3D& b) {
    return same_curve(a, b, a.bounds().start, a.bounds().end);
}

// A value strictly inside span `which` (counted modulo the span count) of the
// domain, at the given fraction of it.
inline double inside_span(const BSplineCurve3D& c, std::size_t which, double fraction) {
    const std::vector<double> br = c.knot_vector().breaks();
    const std::size_t i = which % (br.size() - 1);
    return br[i] + (br[i + 1] - br[i]) * fraction;
}

}  // namespace tavrilon::testing_support
