// The polynomial root solvers on ten named families of seeded polynomials,
// checked case by case against roots found independently in long double:
// each reported root stands for as many true roots (complex ones included)
// within the tolerance and the rounding radius of its cluster, every clearly
// separated real root is reported, and the touching variant asks its
// predicate only at critical points and, refused everything, reports what
// real_roots reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "math/real_roots.hpp"
#include "math/touching_roots.hpp"
#include "param_name.hpp"
#include "reference_roots.hpp"
#include "root_families.hpp"
#include "root_test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;
using reference::Complex;

constexpr double kTolerances[] = {1e-9, 1e-7, 0.0, 1e-12, 1e-4};

// How far a reported root of multiplicity m may stand from the m true roots
// it stands for: the merging width of the tolerance, the rounding radius of
// an m-cluster there, a few units in the last place.
long double allowance(std::span<const double> c, long double x, std::size_t m, double tol) {
    long double radius = 0.0L;
    for (std::size_t k = 1; k <= std::max<std::size_t>(m, 2); ++k) {
        radius = std::max(radius, reference::cluster_radius(c, k, x));
    }
    return 4.0L * (std::fabs(x) + 1.0L) * tol + 16.0L * radius + 8.0L * ulp(x);
}

void expect_roots_sound_and_complete(std::span<const double> c, double tol, const RealRootList& got) {
    const std::vector<Complex> truth = reference::polynomial_roots(c);
    std::uint32_t total = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const RealRoot& r = got[i];
        total += r.multiplicity;
        ASSERT_TRUE(std::isfinite(r.value));
        ASSERT_GE(r.multiplicity, 1u);
        if (i > 0) {
            EXPECT_LT(got[i - 1].value, r.value) << "roots out of order";
        }
        // The m true roots nearest the reported one.
        std::vector<long double> distances;
        for (const Complex& z : truth) distances.push_back(std::abs(z - static_cast<long double>(r.value)));
        std::sort(distances.begin(), distances.end());
        ASSERT_LE(r.multiplicity, distances.size()) << "more roots than the degree";
        const long double allowed = allowance(c, r.value, r.multiplicity, tol);
        EXPECT_LE(distances[r.multiplicity - 1], allowed)
            << "root " << r.value << " of multiplicity " << r.multiplicity << " has no cluster of true roots";
    }
    EXPECT_LE(total, truth.size());
    // Every real root clear of the others by far more than the allowance is
    // reported on its own, polished to within a unit in the last place (the
    // reference itself being good to about 2^-64 of the condition).
    for (std::size_t k = 0; k < truth.size(); ++k) {
        const long double x = truth[k].real();
        if (std::fabs(x) > 1e300L) continue;
        const long double allowed = allowance(c, x, 1, tol);
        if (!(std::fabs(truth[k].imag()) <= 1e-3L * allowed)) continue;
        bool alone = true;
        for (std::size_t j = 0; j < truth.size(); ++j)
            alone = alone && (j == k || std::abs(truth[j] - truth[k]) > 64.0L * allowed);
        if (!alone) continue;
        const long double polished = ulp(x) +
                                     0x1p-58L * reference::term_size(c, x) / std::fabs(reference::taylor(c, 1, x));
        bool found = false;
        for (const RealRoot& r : got) found = found || (r.multiplicity == 1 && std::fabs(r.value - x) <= polished);
        EXPECT_TRUE(found) << "the separated real root " << static_cast<double>(x)
                           << " is missing or not polished to within " << static_cast<double>(polished);
    }
}

class RealRootsOracle : public ::testing::TestWithParam<PolynomialFamily> {};

// Degrees 0 to 4: every seventh case drops high coefficients.
TEST_P(RealRootsOracle, RootsStandForTrueRoots) {
    SampleSource source(12345);
    for (int i = 0; i < 120; ++i) {
        const Quartic q = GetParam().draw(source);
        const double tol = kTolerances[i % 5];
        const std::size_t len = 1 + (i % 7 == 0 ? (i / 7) % 5 : 4);
        const std::span<const double> c(q.data(), len);
        SCOPED_TRACE(GetParam().name + " case " + std::to_string(i) + ": " + described(c, tol));
        const RealRootList got = real_roots(c, tol);
        expect_roots_sound_and_complete(c, tol, got);
    }
}

TEST_P(RealRootsOracle, TouchingAsksAtCriticalPointsOnly) {
    SampleSource source(54321);
    for (int i = 0; i < 120; ++i) {
        const Quartic q = GetParam().draw(source);
        const double tol = kTolerances[i % 5];
        const std::span<const double> c(q.data(), q.size());
        SCOPED_TRACE(GetParam().name + " case " + std::to_string(i) + ": " + described(c, tol));
        const RealRootList plain = real_roots(c, tol);
        std::vector<double> asked;
        const auto refuse = [&](double x) {
            asked.push_back(x);
            return false;
        };
        EXPECT_EQ(real_roots_touching(c, tol, refuse), plain) << "refusing every point changes the roots";
        const RealRootList accepted = real_roots_touching(c, tol, [&](double x) {
            asked.push_back(x);
            return true;
        });
        // Accepting only joins roots or adds tangencies.
        std::uint32_t plain_total = 0, accepted_total = 0;
        for (const RealRoot& r : plain) plain_total += r.multiplicity;
        for (const RealRoot& r : accepted) accepted_total += r.multiplicity;
        EXPECT_GE(accepted_total, plain_total);
        EXPECT_LE(accepted_total, 4u);
        // Each question is at a point where the Newton step to a critical
        // point of q (p without its factor x^k of zero low coefficients) is
        // within the tolerance: |q'| <= |q''|·(|x| + 1)·tol, up to the
        // rounding of both.
        std::size_t low = 0;
        while (low < c.size() && c[low] == 0.0) ++low;
        const std::span<const double> q_coefficients = c.subspan(low);
        std::vector<double> q_slope;
        for (std::size_t k = 1; k < q_coefficients.size(); ++k)
            q_slope.push_back(static_cast<double>(k) * q_coefficients[k]);
        for (double x : asked) {
            ASSERT_TRUE(std::isfinite(x));
            const long double at = x;
            const long double slope = std::fabs(reference::taylor(q_coefficients, 1, at));
            const long double bend = 2.0L * std::fabs(reference::taylor(q_coefficients, 2, at));
            const long double noise = 0x1p-45L * reference::term_size(q_slope, at);
            EXPECT_LE(slope, 1.001L * bend * (std::fabs(at) + 1.0L) * tol + noise)
                << "asked at " << x << ", where q' = " << static_cast<double>(slope);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, RealRootsOracle, ::testing::ValuesIn(POLYNOMIAL_FAMILIES), ParamName{});

}  // namespace
}  // namespace tavrilon
