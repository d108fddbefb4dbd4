#pragma once
// Helpers of the fitting tests: dense matrices of the independent basis
// functions (cox_de_boor_basis), a dense solver, and the curve of
// a fit's flat knots and poles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "bspline/fitting/interpolation.hpp"
#include "bspline/knot_vector.hpp"
#include "bspline_test_support.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "de_boor_oracle.hpp"

namespace tavrilon::testing_support {

// A[i][j] = N_j(t_i), rows of n.
inline std::vector<std::vector<double>> dense_basis(std::span<const double> knots, std::size_t degree,
                                                    std::span<const double> t) {
    std::vector<std::vector<double>> a;
    for (double x : t) a.push_back(cox_de_boor_basis(knots, degree, x));
    return a;
}

// Gaussian elimination with partial pivoting, three right-hand sides at once.
inline std::vector<Point3D> dense_solve(std::vector<std::vector<double>> a, std::vector<Point3D> b) {
    const std::size_t n = b.size();
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t piv = k;
        for (std::size_t i = k + 1; i < n; ++i) {
            if (std::abs(a[i][k]) > std::abs(a[piv][k])) piv = i;
        }
        std::swap(a[k], a[piv]);
        std::swap(b[k], b[piv]);
        for (std::size_t i = k + 1; i < n; ++i) {
            const double m = a[i][k] / a[k][k];
            for (std::size_t j = k; j < n; ++j) a[i][j] -= m * a[k][j];
            b[i].x -= m * b[k].x;
            b[i].y -= m * b[k].y;
            b[i].z -= m * b[k].z;
        }
    }
    for (std::size_t i = n; i-- > 0;) {
        Point3D s = b[i];
        for (std::size_t j = i + 1; j < n; ++j) {
            s.x -= a[i][j] * b[j].x;
            s.y -= a[i][j] * b[j].y;
            s.z -= a[i][j] * b[j].z;
        }
        b[i] = {s.x / a[i][i], s.y / a[i][i], s.z / a[i][i]};
    }
    return b;
}

// The poles of the dense normal equations AᵀA·x = Aᵀb.
inline std::vector<Point3D> dense_least_squares(std::span<const double> knots, std::size_t degree,
                                                std::span<const double> t, std::span<const Point3D> pts) {
    const auto a = dense_basis(knots, degree, t);
    const std::size_t n = a.front().size();
    std::vector<std::vector<double>> m(n, std::vector<double>(n, 0.0));
    std::vector<Point3D> b(n);
    for (std::size_t i = 0; i < t.size(); ++i) {
        for (std::size_t r = 0; r < n; ++r) {
            for (std::size_t c = 0; c < n; ++c) m[r][c] += a[i][r] * a[i][c];
            b[r].x += a[i][r] * pts[i].x;
            b[r].y += a[i][r] * pts[i].y;
            b[r].z += a[i][r] * pts[i].z;
        }
    }
    return dense_solve(m, b);
}

// The clamped curve of flat knots and poles.
inline BSplineCurve3D curve_of(std::size_t degree, const Fit& fit) {
    return BSplineCurve3D::from_parts(KnotVector::from_flat(degree, fit.knots, false), fit.poles, std::nullopt);
}

// The largest |coordinate| of the points, at least 1.
inline double scale_of(std::span<const Point3D> points) {
    double s = 1.0;
    for (const Point3D& q : points) s = std::max({s, std::abs(q.x), std::abs(q.y), std::abs(q.z)});
    return s;
}

// Points of a smooth space curve, t in [0, 1].
inline std::vector<Point3D> helix_points(std::size_t count) {
    std::vector<Point3D> pts;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count - 1);
        pts.push_back({std::cos(6.0 * t) * (1.0 + 0.3 * t), std::sin(6.0 * t), 2.0 * t + 0.2 * std::sin(17.0 * t)});
    }
    return pts;
}

inline std::vector<Point3D> random_points(std::size_t count, std::uint64_t seed) {
    Random rng(seed);
    std::vector<Point3D> pts;
    for (std::size_t i = 0; i < count; ++i) pts.push_back(rng.point(10.0));
    return pts;
}

}  // namespace tavrilon::testing_support
