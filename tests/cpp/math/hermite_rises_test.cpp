#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "math/hermite_rises.hpp"

namespace tavrilon {
namespace {

double hermite(double v0, double r0, double v1, double r1, double x) {
    const double h00 = (1.0 + 2.0 * x) * (1.0 - x) * (1.0 - x);
    const double h10 = x * (1.0 - x) * (1.0 - x);
    const double h01 = x * x * (3.0 - 2.0 * x);
    const double h11 = x * x * (x - 1.0);
    return v0 * h00 + r0 * h10 + v1 * h01 + r1 * h11;
}

// The places where the interpolant, sampled densely in its basis form,
// steps from below zero to zero or above.
std::vector<double> sampled_rises(double v0, double r0, double v1, double r1) {
    constexpr int N = 20000;
    std::vector<double> rises;
    double previous = v0;
    for (int i = 1; i <= N; ++i) {
        const double x = static_cast<double>(i) / N;
        const double value = i == N ? v1 : hermite(v0, r0, v1, r1, x);
        if (previous < 0.0 && value >= 0.0) rises.push_back(x);
        previous = value;
    }
    return rises;
}

// Each rise the sampling finds is reported once, from where a descent of the
// interpolant's integral reaches it: below zero all the way up to the root,
// or at or above zero all the way down to it.
void expect_matches_sampling(double v0, double r0, double v1, double r1) {
    const HermiteRises got = hermite_rises(v0, r0, v1, r1);
    const std::vector<double> want = sampled_rises(v0, r0, v1, r1);
    ASSERT_EQ(got.count, want.size()) << v0 << " " << r0 << " " << v1 << " " << r1;
    for (std::size_t i = 0; i < got.count; ++i) {
        const double x = got.at[i];
        const double root = want[i];
        ASSERT_GE(x, 0.0);
        ASSERT_LE(x, 1.0);
        // The sampled root lies up to one sample past the true one.
        if (std::abs(x - root) <= 1e-4) continue;
        const bool below = x < root;
        const double lo = below ? x : root;
        const double hi = below ? root - 1e-4 : x;
        for (int k = 0; k <= 256; ++k) {
            const double value = hermite(v0, r0, v1, r1, lo + (hi - lo) * k / 256.0);
            if (below) {
                ASSERT_LT(value, 1e-12) << "report " << x << " root " << root;
            } else {
                ASSERT_GE(value, -1e-12) << "report " << x << " root " << root;
            }
        }
    }
}

TEST(HermiteRises, CasesByShape) {
    struct Case {
        double v0, r0, v1, r1;
        std::size_t rises;
    };
    const Case cases[] = {
        {1.0, 0.5, 2.0, 0.5, 0},     // rising, above zero
        {-1.0, 2.0, 1.0, 2.0, 1},    // a turn at the samples
        {1.0, -2.0, -1.0, -2.0, 0},  // falling through zero
        {0.1, -3.0, 0.1, 3.0, 1},    // a dip below zero between positive samples
        {-0.1, 3.0, -0.1, -3.0, 1},  // a bump above zero between negative samples
        {-0.1, 3.0, 0.1, 3.0, 2},    // below, above, below, above
        {0.1, -3.0, -0.5, -1.0, 0},  // dips, comes back short of zero
        {0.0, 0.0, 0.0, 0.0, 0},     // flat zero: nothing below zero
        {-1e-300, 0.0, 1e-300, 0.0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hermite_rises(c.v0, c.r0, c.v1, c.r1).count, c.rises)
            << c.v0 << " " << c.r0 << " " << c.v1 << " " << c.r1;
        expect_matches_sampling(c.v0, c.r0, c.v1, c.r1);
    }
}

// Random interpolants, many with critical points close together and roots
// near them, against dense sampling.
TEST(HermiteRises, AgreesWithDenseSampling) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::uniform_real_distribution<double> rate(-8.0, 8.0);
    int hidden = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const double v0 = value(rng);
        const double v1 = value(rng);
        const double r0 = rate(rng);
        const double r1 = rate(rng);
        // Skip interpolants that graze zero: sampling cannot tell those.
        bool grazes = false;
        for (int i = 0; i <= 4000 && !grazes; ++i) {
            const double x = i / 4000.0;
            const double h = hermite(v0, r0, v1, r1, x);
            const double slope = (hermite(v0, r0, v1, r1, x + 1e-6) - hermite(v0, r0, v1, r1, x - 1e-6)) / 2e-6;
            grazes = std::abs(h) < 1e-3 && std::abs(slope) < 1e-1;
        }
        if (grazes) continue;
        expect_matches_sampling(v0, r0, v1, r1);
        if ((v0 < 0.0) == (v1 < 0.0) && hermite_rises(v0, r0, v1, r1).count > 0) ++hidden;
    }
    EXPECT_GT(hidden, 100);
}

}  // namespace
}  // namespace tavrilon
