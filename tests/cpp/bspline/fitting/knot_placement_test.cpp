#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bspline/fitting/knot_placement.hpp"
#include "fitting_support.hpp"

namespace tavrilon {
namespace {

using E = BSplineConstructionError;

TEST(FittingKnots, CompressKnots) {
    const std::vector<double> flat{0, 0, 0, 0.5, 1, 1, 1};
    const auto c = compress_knots(flat);
    EXPECT_EQ(c.knots, (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(c.multiplicities, (std::vector<std::uint32_t>{3, 1, 3}));
    const auto empty = compress_knots(std::vector<double>{});
    EXPECT_TRUE(empty.knots.empty());
    EXPECT_TRUE(empty.multiplicities.empty());
}

TEST(FittingKnots, AveragedKnots) {
    const std::vector<double> t{0.0, 0.1, 0.3, 0.6, 0.8, 1.0};
    // Degree 1: the interior parameters themselves.
    EXPECT_EQ(averaged_knots(t, 1), (std::vector<double>{0, 0, 0.1, 0.3, 0.6, 0.8, 1, 1}));
    // Degree 3: averages of three consecutive interior parameters.
    const auto k3 = averaged_knots(t, 3);
    ASSERT_EQ(k3.size(), 10u);
    EXPECT_NEAR(k3[4], (0.1 + 0.3 + 0.6) / 3.0, 1e-15);
    EXPECT_NEAR(k3[5], (0.3 + 0.6 + 0.8) / 3.0, 1e-15);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(k3[i], 0.0);
        EXPECT_EQ(k3[6 + i], 1.0);
    }
    // n = p + 1: the Bezier knot vector.
    EXPECT_EQ(averaged_knots(t, 5), (std::vector<double>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
}

TEST(FittingKnots, ApproximationKnotsElevenParametersSixPolesDegreeThree) {
    std::vector<double> t;
    for (int i = 0; i <= 10; ++i) t.push_back(i * i / 100.0);
    const auto k = approximation_knots(t, 6, 3);
    ASSERT_EQ(k.size(), 10u);
    // d = 10/3: positions 3.333... and 6.666...
    EXPECT_NEAR(k[4], t[3] + (t[4] - t[3]) / 3.0, 1e-15);
    EXPECT_NEAR(k[5], t[6] + 2.0 * (t[7] - t[6]) / 3.0, 1e-15);
    EXPECT_GT(k[4], t[3]);
    EXPECT_LT(k[4], t[4]);
    EXPECT_GT(k[5], t[6]);
    EXPECT_LT(k[5], t[7]);
    // p + 1 poles: the Bezier knot vector.
    EXPECT_EQ(approximation_knots(t, 4, 3), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    // As many poles as parameters: interior knots stay strictly inside.
    const auto full = approximation_knots(t, 11, 3);
    ASSERT_EQ(full.size(), 15u);
    for (std::size_t i = 4; i < 11; ++i) {
        EXPECT_LT(full[i - 1], full[i]);
        EXPECT_LT(full[i], 1.0);
    }
}

TEST(FittingKnots, EvenlyAveragedKnotsChooseRoundedIndices) {
    std::vector<double> t;
    for (int i = 0; i <= 10; ++i) t.push_back(i * i / 100.0);
    // 11 parameters, 5 poles: indices k·10/4 = 0, 2.5, 5, 7.5, 10 rounded
    // halves up to 0, 3, 5, 8, 10; degree 2 averages pairs of the inner ones.
    const auto k = evenly_averaged_knots(t, 5, 2);
    const std::vector<double> expected{0, 0, 0, (t[3] + t[5]) / 2.0, (t[5] + t[8]) / 2.0, 1, 1, 1};
    EXPECT_EQ(k, expected);
    // As many poles as parameters: the interpolation knots themselves.
    for (std::size_t p = 1; p <= 7; ++p) EXPECT_EQ(evenly_averaged_knots(t, 11, p), averaged_knots(t, p)) << p;
    // p + 1 poles: the Bezier knot vector.
    EXPECT_EQ(evenly_averaged_knots(t, 4, 3), bezier_knots(3));
}

// The chosen indices increase strictly and end at the last parameter for
// every pole count up to the parameter count; with parameters equal to their
// indices the degree 1 knots are the chosen indices themselves.
TEST(FittingKnots, EvenlyAveragedIndicesIncreaseStrictly) {
    for (std::size_t m : {2u, 3u, 7u, 224u, 1000u, 4099u}) {
        std::vector<double> t(m);
        for (std::size_t i = 0; i < m; ++i) t[i] = static_cast<double>(i);
        for (std::size_t n = 2; n <= m; n += n < 40 ? 1 : 37) {
            const auto k = evenly_averaged_knots(t, n, 1);
            ASSERT_EQ(k.size(), n + 2);
            double previous = 0.0;
            for (std::size_t j = 1; j + 1 < n; ++j) {
                // Index round(j·(m - 1)/(n - 1)), halves up, in exact integers.
                const auto index = static_cast<double>((2 * j * (m - 1) + (n - 1)) / (2 * (n - 1)));
                EXPECT_EQ(k[j + 1], index) << m << " " << n << " " << j;
                EXPECT_GT(k[j + 1], previous) << m << " " << n << " " << j;
                previous = k[j + 1];
            }
            EXPECT_LT(previous, static_cast<double>(m - 1)) << m << " " << n;
        }
    }
}

}  // namespace
}  // namespace tavrilon
