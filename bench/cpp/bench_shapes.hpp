#pragma once
// The fixed shapes several benchmarks share, built the same way everywhere so
// their figures compare.

#include <cstdint>
#include <random>
#include <vector>

#include "curves/bspline/bspline_curve.hpp"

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

}  // namespace tavrilon::bench
