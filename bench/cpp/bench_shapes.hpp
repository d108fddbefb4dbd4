#pragma once
// The fixed shapes several benchmarks share, built the same way everywhere so
// their figures compare.

#include <cstdint>
#include <random>
#include <vector>

#include "curves/bspline/bspline_curve.hpp"
#include "surfaces/bspline/bspline_surface.hpp"

namespace tavrilon::bench {

// The clamped rational cubic of the B-spline benchmarks: 20 poles, 17 spans.
inline BSplineCurve3D rational_cubic_20() {
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> coord(-10.0, 10.0);
    std::uniform_real_distribution<double> weight(0.5, 2.0);
    std::vector<Point3D> poles;
    std::vector<double> weights;
    for (int i = 0; i < 20; ++i) {
        poles.push_back({i * 1.0 + coord(rng) * 0.3, coord(rng), coord(rng)});
        weights.push_back(weight(rng));
    }
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    for (int i = 0; i <= 17; ++i) {
        knots.push_back(i);
        mults.push_back(i == 0 || i == 17 ? 4 : 1);
    }
    return *BSplineCurve3D::make(3, poles, weights, knots, mults, false);
}

// The clamped bicubic rational sheet of the B-spline surface benchmarks: n x n
// poles over unit spans, a gently waving height field.
inline BSplineSurface rational_sheet(int n) {
    std::mt19937_64 rng(4242);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::uniform_real_distribution<double> height(-1.0, 1.0);
    std::uniform_real_distribution<double> weight(0.5, 2.0);
    std::vector<std::vector<Point3D>> poles(n);
    std::vector<std::vector<double>> weights(n);
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
            poles[a].push_back({a + jitter(rng), b + jitter(rng), height(rng)});
            weights[a].push_back(weight(rng));
        }
    }
    const int spans = n - 3;
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    for (int i = 0; i <= spans; ++i) {
        knots.push_back(i);
        mults.push_back(i == 0 || i == spans ? 4 : 1);
    }
    return *BSplineSurface::make(3, 3, poles, weights, knots, mults, knots, mults, false, false);
}

}  // namespace tavrilon::bench
