#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "math/gauss_kronrod_15.hpp"

namespace tavrilon {
namespace {

// Both signs of every node but the centre, each with its weight.
template <class F>
double kronrod(F f) {
    double sum = gauss_kronrod_15::KRONROD_WEIGHTS[7] * f(0.0);
    for (std::size_t i = 0; i < 7; ++i)
        sum += gauss_kronrod_15::KRONROD_WEIGHTS[i] * (f(gauss_kronrod_15::NODES[i]) + f(-gauss_kronrod_15::NODES[i]));
    return sum;
}

template <class F>
double gauss(F f) {
    double sum = gauss_kronrod_15::GAUSS_WEIGHTS[3] * f(0.0);
    for (std::size_t i = 0; i < 3; ++i) {
        const double x = gauss_kronrod_15::NODES[2 * i + 1];
        sum += gauss_kronrod_15::GAUSS_WEIGHTS[i] * (f(x) + f(-x));
    }
    return sum;
}

// ∫_{-1}^{1} x^k dx.
double moment(int k) { return k % 2 == 1 ? 0.0 : 2.0 / (k + 1); }

TEST(GaussKronrod15, NodesOrderedWithTheCentreLast) {
    for (std::size_t i = 0; i + 1 < gauss_kronrod_15::NODES.size(); ++i)
        EXPECT_GT(gauss_kronrod_15::NODES[i], gauss_kronrod_15::NODES[i + 1]);
    EXPECT_LT(gauss_kronrod_15::NODES[0], 1.0);
    EXPECT_EQ(gauss_kronrod_15::NODES[7], 0.0);
}

// The Kronrod rule integrates every polynomial up to degree 22 exactly, the
// embedded Gauss rule up to degree 13; one degree more and each is off, so a
// swapped or mistyped weight or node cannot pass.
TEST(GaussKronrod15, ExactDegrees) {
    for (int k = 0; k <= 24; ++k) {
        const auto power = [k](double x) { return std::pow(x, k); };
        const double want = moment(k);
        if (k <= 22) {
            EXPECT_NEAR(kronrod(power), want, 4e-16) << "Kronrod, degree " << k;
        } else if (k % 2 == 0) {
            EXPECT_GT(std::fabs(kronrod(power) - want), 1e-12) << "Kronrod, degree " << k;
        }
        if (k <= 13) {
            EXPECT_NEAR(gauss(power), want, 4e-16) << "Gauss, degree " << k;
        } else if (k % 2 == 0) {
            EXPECT_GT(std::fabs(gauss(power) - want), 1e-8) << "Gauss, degree " << k;
        }
    }
}

TEST(GaussKronrod15, SmoothIntegrandAgreesToRounding) {
    // ∫ e^x over [-1, 1] = e - 1/e; both rules resolve it, Kronrod to rounding.
    const auto f = [](double x) { return std::exp(x); };
    const double want = std::exp(1.0) - std::exp(-1.0);
    EXPECT_NEAR(kronrod(f), want, 1e-15);
    EXPECT_NEAR(gauss(f), want, 1e-13);
}

}  // namespace
}  // namespace tavrilon
