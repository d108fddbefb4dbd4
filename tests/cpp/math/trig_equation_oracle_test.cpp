// The trigonometric equation a·cos 2θ + b·sin 2θ + c·cos θ + d·sin θ + e = 0
// on seeded random coefficients, checked case by case against the equation
// itself evaluated in long double: every solution lies in (-π, π], in order,
// and makes the equation vanish to rounding (a tangency, as closely as the
// predicate, which tells the truth, accepts it); wherever the equation
// changes sign a solution is reported, a chosen tangency as a double one;
// the predicate is asked only about angles in (-π, π].

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "math/trig_equation.hpp"
#include "param_name.hpp"
#include "sample_source.hpp"

namespace tavrilon {
namespace {

using testing_support::SampleSource;

constexpr long double kPi = 3.141592653589793238462643383279502884L;

struct Equation {
    double e[5];
    double tangent_at = NAN;  // tan of half the angle of a chosen tangency
    long double at(long double t) const {
        return e[0] * std::cos(2 * t) + e[1] * std::sin(2 * t) + e[2] * std::cos(t) + e[3] * std::sin(t) + e[4];
    }
    // The equation in double, enough for its sign away from its roots.
    double sign_at(long double t) const {
        const double d = static_cast<double>(t);
        return e[0] * std::cos(2 * d) + e[1] * std::sin(2 * d) + e[2] * std::cos(d) + e[3] * std::sin(d) + e[4];
    }
    long double slope(long double t) const {
        return -2 * e[0] * std::sin(2 * t) + 2 * e[1] * std::cos(2 * t) - e[2] * std::sin(t) + e[3] * std::cos(t);
    }
    long double size() const {
        long double s = 0.0L;
        for (double x : e) s += std::fabs(x);
        return s;
    }
};

struct TrigFamily {
    std::string name;
    Equation (*draw)(SampleSource&);
    friend void PrintTo(const TrigFamily& f, std::ostream* os) { *os << f.name; }
};

const TrigFamily FAMILIES[] = {
    {"unit_coefficients",
     [](SampleSource& s) {
         Equation q;
         for (double& x : q.e) x = s.uniform(-2, 2);
         return q;
     }},
    {"mixed_magnitudes",
     [](SampleSource& s) {
         Equation q;
         for (double& x : q.e) x = std::ldexp(s.uniform(-2, 2), static_cast<int>(s.below(33)) - 16);
         return q;
     }},
    // e = -(a + c): a solution at θ = 0.
    // A tangency at the angle 2·atan(u), u dyadic: cos and sin of it, and of
    // twice it, by arithmetic alone.
    {"tangency",
     [](SampleSource& s) {
         Equation q;
         for (double& x : q.e) x = s.uniform(-2, 2);
         const double u = std::ldexp(static_cast<double>(s.below(2048)) - 1024.0, -9);
         const double c1 = (1 - u * u) / (1 + u * u);
         const double s1 = 2 * u / (1 + u * u);
         const double c2 = c1 * c1 - s1 * s1;
         const double s2 = 2 * s1 * c1;
         if (std::fabs(c1) < 0.1) return q;
         q.e[3] = (2 * q.e[0] * s2 - 2 * q.e[1] * c2 + q.e[2] * s1) / c1;
         q.e[4] = -(q.e[0] * c2 + q.e[1] * s2 + q.e[2] * c1 + q.e[3] * s1);
         q.tangent_at = u;
         return q;
     }},
    {"solution_at_zero",
     [](SampleSource& s) {
         Equation q;
         for (double& x : q.e) x = s.uniform(-2, 2);
         q.e[4] = -(q.e[0] + q.e[2]);
         return q;
     }},
};

std::string described(const Equation& q) {
    std::ostringstream os;
    os.precision(17);
    os << q.e[0] << " cos 2t + " << q.e[1] << " sin 2t + " << q.e[2] << " cos t + " << q.e[3] << " sin t + " << q.e[4];
    return os.str();
}

class TrigEquationOracle : public ::testing::TestWithParam<TrigFamily> {};

TEST_P(TrigEquationOracle, SolutionsSolveTheEquationAndMissNoCrossing) {
    SampleSource source(777);
    const Tolerance tol{};
    for (int i = 0; i < 150; ++i) {
        const Equation q = GetParam().draw(source);
        SCOPED_TRACE(GetParam().name + " case " + std::to_string(i) + ": " + described(q));
        std::vector<double> asked;
        // The predicate tells the truth: the equation vanishes there.
        const long double size = q.size();
        const RealRootList got = solve_trig(q.e[0], q.e[1], q.e[2], q.e[3], q.e[4], tol, [&](double theta) {
            asked.push_back(theta);
            return std::fabs(q.at(theta)) <= 1e-9L * size;
        });
        for (double theta : asked) {
            EXPECT_TRUE(theta > -kPi && theta <= kPi) << "asked about " << theta;
        }
        for (std::size_t k = 0; k < got.size(); ++k) {
            const long double t = got[k].value;
            ASSERT_TRUE(std::isfinite(got[k].value));
            EXPECT_TRUE(t >= -kPi && t <= kPi) << "solution " << got[k].value << " outside (-pi, pi]";
            if (k > 0) {
                EXPECT_LT(got[k - 1].value, got[k].value) << "solutions out of order";
            }
            // A simple solution to rounding of θ and of the terms; a
            // tangency as closely as the predicate accepts it.
            const long double allowed = got[k].multiplicity == 1
                                            ? 0x1p-44L * size + std::fabs(q.slope(t)) * 0x1p-50L * (1.0L + std::fabs(t))
                                            : 1e-9L * size;
            EXPECT_LE(std::fabs(q.at(t)), allowed) << "solution " << got[k].value << " of multiplicity "
                                                   << got[k].multiplicity << " leaves " << static_cast<double>(q.at(t));
        }
        if (!std::isnan(q.tangent_at)) {
            const long double at = 2 * std::atan(static_cast<long double>(q.tangent_at));
            bool found = false;
            for (const RealRoot& r : got) found = found || (r.multiplicity >= 2 && std::fabs(r.value - at) <= 1e-6L);
            EXPECT_TRUE(found) << "the tangency at " << static_cast<double>(at) << " is not a double solution";
        }
        // A solution in or next to every interval where the equation changes
        // sign (a tangency joins two crossings within 1e-4 of each other).
        constexpr int kSamples = 1024;
        double previous = q.sign_at(-kPi);
        for (int s = 1; s <= kSamples; ++s) {
            const long double lo = -kPi + 2 * kPi * (s - 1) / kSamples;
            const long double hi = -kPi + 2 * kPi * s / kSamples;
            const double current = q.sign_at(hi);
            if ((previous < 0) != (current < 0)) {
                bool found = false;
                for (const RealRoot& r : got) {
                    found = found || (r.value >= lo - 1e-4L && r.value <= hi + 1e-4L) ||
                            (s == kSamples && r.value <= -kPi + 1e-4L);
                }
                EXPECT_TRUE(found) << "no solution where the sign changes in [" << static_cast<double>(lo) << ", "
                                   << static_cast<double>(hi) << "]";
            }
            previous = current;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, TrigEquationOracle, ::testing::ValuesIn(FAMILIES), testing_support::ParamName{});

}  // namespace
}  // namespace tavrilon
