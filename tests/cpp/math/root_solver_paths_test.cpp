// The root solvers' fast paths against their straightforward forms, case by
// case and bit for bit: the compensated Horner scheme unrolled for degrees 1
// to 4 (which also serves the Newton polish, its value reused between steps)
// against the plain loop, and the critical point found with its slopes
// against the search followed by fresh derivative evaluations.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "math/exact_arithmetic.hpp"
#include "math/real_roots.hpp"
#include "math/scaled.hpp"
#include "param_name.hpp"
#include "reference_roots.hpp"
#include "root_families.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

bool same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// CompHorner (Graillat, Langlois and Louvet), the derivative by plain Horner
// alongside.
CompensatedValue comp_horner(std::span<const double> a, double x) {
    std::size_t i = a.size() - 1;
    double s = a[i];  // the Horner sum
    double c = 0.0;   // the Horner sum of its rounding errors
    double d = a[i];  // the derivative
    while (i-- > 0) {
        const auto [product, pi] = two_product(s, x);
        const auto [sum, sigma] = two_sum(product, a[i]);
        s = sum;
        c = c * x + (sigma + pi);
        if (i > 0) d = d * x + s;
    }
    return {s + c, d};
}

class RootSolverPaths : public ::testing::TestWithParam<PolynomialFamily> {};

// Every degree from 1 to 6 (5 and 6 on the general loop), at the
// polynomial's roots, at random points and at points far out.
TEST_P(RootSolverPaths, CompensatedHornerMatchesThePlainLoop) {
    SampleSource source(12345);
    for (int i = 0; i < 50; ++i) {
        const Quartic q = GetParam().draw(source);
        std::vector<double> c(q.begin(), q.end());
        c.push_back(source.uniform(-1, 1));
        c.push_back(source.uniform(-1, 1));
        std::vector<double> points{source.uniform(-3, 3), std::ldexp(source.uniform(-1, 1), 40), 0.0};
        for (const reference::Complex& z : reference::polynomial_roots(std::span<const double>(q))) {
            points.push_back(static_cast<double>(z.real()));
        }
        for (std::size_t n = 1; n <= 6; ++n) {
            const std::span<const double> a(c.data(), n + 1);
            for (double x : points) {
                const CompensatedValue got = compensated_horner(a, x);
                const CompensatedValue want = comp_horner(a, x);
                EXPECT_TRUE(same(got.value, want.value) && same(got.derivative, want.derivative))
                    << GetParam().name << " case " << i << ", degree " << n << ", x = " << x << ": value "
                    << got.value << " and slope " << got.derivative << " where the plain loop has " << want.value
                    << " and " << want.derivative;
            }
        }
    }
}

TEST_P(RootSolverPaths, CriticalPointSlopesMatchFreshDerivatives) {
    SampleSource source(777);
    for (int i = 0; i < 100; ++i) {
        const Quartic q = GetParam().draw(source);
        std::size_t len = q.size();
        while (len > 0 && q[len - 1] == 0.0) --len;
        if (len == 0) continue;
        const Scaled s = Scaled::make(std::span<const double>(q.data(), len));
        for (int k = 0; k < 4; ++k) {
            const double y0 = source.uniform(-2, 2);
            const double radius = std::ldexp(1.0, -static_cast<int>(source.below(30)));
            const Scaled::Slopes got = s.critical_point_slopes(y0, y0 - radius, y0 + radius);
            const double point = s.critical_point(y0, y0 - radius, y0 + radius);
            EXPECT_TRUE(same(got.point, point) && same(got.first, s.derivative(point)) &&
                        same(got.second, s.second_derivative(point)))
                << GetParam().name << " case " << i << ", from " << y0 << " within " << radius << ": point "
                << got.point << " slopes " << got.first << ", " << got.second << " where the search gives " << point
                << " with " << s.derivative(point) << ", " << s.second_derivative(point);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, RootSolverPaths, ::testing::ValuesIn(POLYNOMIAL_FAMILIES), ParamName{});

}  // namespace
}  // namespace tavrilon
