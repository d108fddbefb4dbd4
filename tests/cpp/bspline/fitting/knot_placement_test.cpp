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

}  // namespace
}  // namespace tavrilon
