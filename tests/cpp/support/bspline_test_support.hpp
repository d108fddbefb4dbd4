#pragma once
// Helpers shared by the B-spline tests: printers for the error types, and an
// independent textbook evaluator (de Boor's algorithm on an explicit open knot
// sequence, derivatives from the derivative curves) to check the product code.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "curves/bspline_curve.hpp"
#include "bspline/bspline_errors.hpp"
#include "test_support.hpp"

namespace tavrilon {

inline std::ostream& operator<<(std::ostream& os, BSplineConstructionError e) { return os << name(e); }

namespace testing_support {

// Homogeneous control point (w·x, w·y, w·z, w).
using H4 = std::array<double, 4>;

// A non-periodic B-spline in homogeneous form over an explicit knot sequence.
struct OpenHomogeneous {
    int degree = 0;
    std::vector<double> knots;  // control-point count + degree + 1 entries
    std::vector<H4> points;
};

// Span k with T[k] <= u < T[k+1] inside [T[p], T[len - p - 1]]; the domain end
// takes the last non-empty span.
inline int textbook_span(const std::vector<double>& t, int p, double u) {
    const int last = static_cast<int>(t.size()) - p - 2;
    int k = p;
    for (int i = p; i <= last; ++i) {
        if (t[i] <= u && t[i] < t[i + 1]) k = i;
    }
    return k;
}

inline H4 de_boor(const OpenHomogeneous& c, double u) {
    const int p = c.degree;
    const int k = textbook_span(c.knots, p, u);
    std::vector<H4> d(static_cast<std::size_t>(p + 1));
    for (int j = 0; j <= p; ++j) d[j] = c.points[j + k - p];
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const double lo = c.knots[j + k - p];
            const double hi = c.knots[j + 1 + k - r];
            const double alpha = (u - lo) / (hi - lo);
            for (int m = 0; m < 4; ++m) d[j][m] = (1.0 - alpha) * d[j - 1][m] + alpha * d[j][m];
        }
    }
    return d[p];
}

// The derivative curve: degree p - 1 over the knots without their ends.
inline OpenHomogeneous derivative_curve(const OpenHomogeneous& c) {
    OpenHomogeneous d;
    d.degree = c.degree - 1;
    d.knots.assign(c.knots.begin() + 1, c.knots.end() - 1);
    const int p = c.degree;
    for (std::size_t i = 0; i + 1 < c.points.size(); ++i) {
        const double den = c.knots[i + p + 1] - c.knots[i + 1];
        H4 q{};
        for (int m = 0; m < 4; ++m) q[m] = den > 0.0 ? p * (c.points[i + 1][m] - c.points[i][m]) / den : 0.0;
        d.points.push_back(q);
    }
    return d;
}

// The curve as an explicit open sequence. A periodic curve is unrolled: basis
// function i (of the periodic extension) uses pole (i + p + 1 - m0) mod n.
inline OpenHomogeneous unroll(const BSplineCurve3D& curve) {
    OpenHomogeneous out;
    const int p = static_cast<int>(curve.degree());
    out.degree = p;
    const auto poles = curve.poles();
    const auto& weights = curve.weights();
    const auto hom = [&](std::size_t i) {
        const double w = weights ? (*weights)[i] : 1.0;
        return H4{w * poles[i].x, w * poles[i].y, w * poles[i].z, w};
    };
    std::vector<double> flat;
    for (std::size_t i = 0; i < curve.knots().size(); ++i) {
        for (std::uint32_t m = 0; m < curve.multiplicities()[i]; ++m) flat.push_back(curve.knots()[i]);
    }
    if (!curve.is_periodic()) {
        out.knots = flat;
        for (std::size_t i = 0; i < poles.size(); ++i) out.points.push_back(hom(i));
        return out;
    }
    const int n = static_cast<int>(poles.size());
    const int m0 = static_cast<int>(curve.multiplicities()[0]);
    const double a = flat.front();
    const double period = flat.back() - a;
    const auto knot = [&](int i) {
        const int q = (i >= 0 ? i / n : -((-i + n - 1) / n));
        const int r = i - q * n;
        return flat[r] + q * period;
    };
    for (int j = 0; j <= n + 2 * p; ++j) out.knots.push_back(knot(j - p));
    for (int j = 0; j < n + p; ++j) out.points.push_back(hom(static_cast<std::size_t>(((j + 1 - m0) % n + n) % n)));
    return out;
}

struct Reference {
    Point3D point;
    Vector3D first;
    Vector3D second;
};

// Point and derivatives from the unrolled curve, by the quotient rule.
inline Reference reference_derivatives(const BSplineCurve3D& curve, double u) {
    const OpenHomogeneous c0 = unroll(curve);
    const H4 a = de_boor(c0, u);
    H4 a1{};
    H4 a2{};
    if (c0.degree >= 1) {
        const OpenHomogeneous c1 = derivative_curve(c0);
        a1 = de_boor(c1, u);
        if (c0.degree >= 2) a2 = de_boor(derivative_curve(c1), u);
    }
    Reference r;
    const double w = a[3];
    const Vector3D c{a[0] / w, a[1] / w, a[2] / w};
    const Vector3D d1 = (Vector3D{a1[0], a1[1], a1[2]} - a1[3] * c) * (1.0 / w);
    const Vector3D d2 = (Vector3D{a2[0], a2[1], a2[2]} - 2.0 * a1[3] * d1 - a2[3] * c) * (1.0 / w);
    r.point = {c.x, c.y, c.z};
    r.first = d1;
    r.second = d2;
    return r;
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

inline BSplineCurve3D catalogue_curve(const CatalogueCase& c, std::uint64_t seed) {
    testing_support::Random rng(seed);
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

}  // namespace testing_support
}  // namespace tavrilon
