#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "math/trig_equation.hpp"
#include "root_test_support.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using test::roots_list;
using test::roots_near;

constexpr double kPi = 3.141592653589793;
using testing_support::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();
const Tolerance kTol{};

const auto accept_all = [](double) { return true; };
const auto reject_all = [](double) { return false; };

double g_at(const std::array<double, 5>& k, double theta) {
    return k[0] * std::cos(2 * theta) + k[1] * std::sin(2 * theta) + k[2] * std::cos(theta) + k[3] * std::sin(theta) +
           k[4];
}

// Angle difference brought into [-π, π].
double angle_gap(double a, double b) { return std::remainder(a - b, 2 * kPi); }

TEST(TrigQuartic, PivotAndCoefficients) {
    // Constant: all trial magnitudes tie, the last pivot (7π/4) wins.
    const TrigQuartic constant = trig_quartic(0, 0, 0, 0, 2.5);
    EXPECT_EQ(constant.pivot, 7 * 0.7853981633974483);
    EXPECT_EQ(constant.coefficients, (std::array<double, 5>{2.5, 0, 5, 0, 2.5}));
    // cos θ: maxima at trial angles π and 2π tie, the later (θ0 = π) wins.
    const TrigQuartic cosine = trig_quartic(0, 0, 1, 0, 0);
    EXPECT_EQ(cosine.pivot, 4 * 0.7853981633974483);
    EXPECT_EQ(cosine.coefficients, (std::array<double, 5>{-1, 0, 0, 0, 1}));
    const TrigQuartic touching = trig_quartic(0, 0, 1, 0, 1);
    EXPECT_EQ(touching.pivot, kPi);
    EXPECT_EQ(touching.coefficients, (std::array<double, 5>{0, 0, 2, 0, 2}));
    // A non-finite coefficient reaches the quartic.
    bool any_nan = false;
    for (double c : trig_quartic(kNaN, 0, 0, 0, 1).coefficients) any_nan = any_nan || std::isnan(c);
    EXPECT_TRUE(any_nan);
}

// The quartic is g(θ0 + φ)·(1 + t^2)^2 with t = tan(φ/2), and its leading
// coefficient is the largest |g| at the eight trial angles.
TEST(TrigQuartic, MatchesEquationAfterSubstitution) {
    std::mt19937_64 rng(77);
    std::uniform_real_distribution<double> coef(-3.0, 3.0);
    std::uniform_real_distribution<double> tdist(-4.0, 4.0);
    for (int trial = 0; trial < 500; ++trial) {
        const std::array<double, 5> k{coef(rng), coef(rng), coef(rng), coef(rng), coef(rng)};
        const TrigQuartic q = trig_quartic(k[0], k[1], k[2], k[3], k[4]);
        double largest = 0;
        for (int j = 0; j < 8; ++j) largest = std::max(largest, std::fabs(g_at(k, j * kPi / 4 + kPi)));
        EXPECT_NEAR(std::fabs(q.coefficients[4]), largest, 1e-12);
        for (int s = 0; s < 5; ++s) {
            const double t = tdist(rng);
            double quartic = 0;
            for (int i = 4; i >= 0; --i) quartic = quartic * t + q.coefficients[i];
            const double expected = g_at(k, q.pivot + 2 * std::atan(t)) * (1 + t * t) * (1 + t * t);
            EXPECT_NEAR(quartic, expected, 1e-11 * (1 + t * t) * (1 + t * t));
        }
    }
}

TEST(SolveTrig, ConstantEquationTouchesOnlyWhenAccepted) {
    EXPECT_TRUE(solve_trig(0, 0, 0, 0, 2.5, kTol, reject_all).empty());
    std::vector<double> asked;
    const auto record = [&](double theta) {
        asked.push_back(theta);
        return true;
    };
    EXPECT_TRUE(roots_near(solve_trig(0, 0, 0, 0, 2.5, kTol, record), roots_list({{-kPi / 4, 2}}), 1e-15));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NEAR(asked[0], -kPi / 4, 1e-15);
}

TEST(SolveTrig, CosineWithAndWithoutTangencyAtPi) {
    EXPECT_TRUE(
        roots_near(solve_trig(0, 0, 1, 0, 0, kTol, reject_all), roots_list({{-kPi / 2, 1}, {kPi / 2, 1}}), 1e-15));
    EXPECT_TRUE(roots_near(solve_trig(0, 0, 1, 0, 0, kTol, accept_all),
                           roots_list({{-kPi / 2, 1}, {kPi / 2, 1}, {kPi, 2}}), 1e-15));
}

TEST(SolveTrig, AlgebraicTangencyNeedsNoPredicate) {
    // 1 + cos θ: t = 0 twice from the zero low coefficients.
    for (bool answer : {false, true}) {
        const auto fixed = [answer](double) { return answer; };
        EXPECT_TRUE(roots_near(solve_trig(0, 0, 1, 0, 1, kTol, fixed), roots_list({{kPi, 2}}), 0));
    }
}

TEST(SolveTrig, SolutionPastPiWrapsAndSortsFirst) {
    // cos θ = cos α with α just below π: the root at -α is reached as α' > π
    // before wrapping.
    const double alpha = kPi - 0.01;
    const RealRootList r = solve_trig(0, 0, 1, 0, -std::cos(alpha), kTol, reject_all);
    EXPECT_TRUE(roots_near(r, roots_list({{-alpha, 1}, {alpha, 1}}), 1e-12));
}

TEST(SolveTrig, DegenerateOrNonFiniteGivesNothing) {
    int calls = 0;
    const auto count = [&](double) {
        ++calls;
        return true;
    };
    EXPECT_TRUE(solve_trig(0, 0, 0, 0, 0, kTol, count).empty());
    EXPECT_TRUE(solve_trig(kNaN, 0, 1, 0, 0, kTol, count).empty());
    EXPECT_TRUE(solve_trig(0, 0, 1, kInf, 0, kTol, count).empty());
    EXPECT_EQ(calls, 0);
}

// ------------------------------------------------------------ randomized

struct TrigCase {
    std::array<double, 5> coefficients;
    std::vector<RealRoot> expected;  // angles in (-π, π], with multiplicities
};

// k·(cos(θ - θ1) - 1)·(u + v·cos(θ - ψ)): a tangency at θ1 and, when |u| < |v|,
// two simple roots; or k·(cos(θ - θ1) - 1)(cos(θ - θ2) - 1): two tangencies.
TrigCase make_case(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> angle(-kPi, kPi);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    while (true) {
        const double t1 = angle(rng);
        double u, v, psi;
        std::vector<RealRoot> roots{{t1, 2}};
        if (unit(rng) < 0.3) {
            psi = angle(rng);
            u = -1.0;
            v = 1.0;
            roots.push_back({psi, 2});
        } else {
            psi = angle(rng);
            v = 0.5 + unit(rng);
            const bool crossing = unit(rng) < 0.6;
            u = (crossing ? 0.8 * unit(rng) : 1.25 + unit(rng)) * v * (unit(rng) < 0.5 ? -1 : 1);
            if (crossing) {
                const double w = std::acos(-u / v);
                roots.push_back({std::remainder(psi + w, 2 * kPi), 1});
                roots.push_back({std::remainder(psi - w, 2 * kPi), 1});
            }
        }
        bool separated = true;
        for (std::size_t i = 0; i < roots.size(); ++i) {
            for (std::size_t j = i + 1; j < roots.size(); ++j) {
                separated = separated && std::fabs(angle_gap(roots[i].value, roots[j].value)) > 0.05;
            }
        }
        if (!separated) continue;
        // (A cos θ + B sin θ - 1)(u + C cos θ + D sin θ), expanded.
        const double A = std::cos(t1), B = std::sin(t1), C = v * std::cos(psi), D = v * std::sin(psi);
        const double k = (unit(rng) < 0.5 ? -1 : 1) * std::pow(10.0, 6 * unit(rng) - 3);
        TrigCase c;
        c.coefficients = {k * ((A * C - B * D) / 2), k * ((A * D + B * C) / 2), k * (A * u - C), k * (B * u - D),
                          k * (-u + (A * C + B * D) / 2)};
        c.expected = roots;
        std::sort(c.expected.begin(), c.expected.end(),
                  [](const RealRoot& a, const RealRoot& b) { return a.value < b.value; });
        return c;
    }
}

std::string describe(const TrigCase& c, const RealRootList& got) {
    std::ostringstream os;
    os.precision(17);
    os << "coefficients";
    for (double v : c.coefficients) os << " " << v;
    os << "\n expected";
    for (const RealRoot& r : c.expected) os << " " << r;
    os << "\n found " << got;
    return os.str();
}

// Each expected root matched by one found root within `tol` (modulo 2π) of
// the same multiplicity, and nothing else found.
bool matches(const RealRootList& got, const std::vector<RealRoot>& want, double tol) {
    if (got.size() != want.size()) return false;
    std::vector<bool> used(got.size(), false);
    for (const RealRoot& w : want) {
        bool found = false;
        for (std::size_t i = 0; i < got.size() && !found; ++i) {
            if (!used[i] && got[i].multiplicity == w.multiplicity &&
                std::fabs(angle_gap(got[i].value, w.value)) <= tol) {
                used[i] = found = true;
            }
        }
        if (!found) return false;
    }
    return true;
}

TEST(SolveTrigRandomized, ChosenTangenciesFoundAsDoubleRoots) {
    std::mt19937_64 rng(0x7a9e11u);
    int near_misses_rescued = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const TrigCase c = make_case(rng);
        const auto& k = c.coefficients;
        // The caller's geometric test: the point at θ is on the other shape when
        // θ is within 1e-7 of a chosen tangency.
        const auto on_other_shape = [&c](double theta) {
            EXPECT_GT(theta, -kPi);
            EXPECT_LE(theta, kPi);
            for (const RealRoot& r : c.expected) {
                if (r.multiplicity == 2 && std::fabs(angle_gap(theta, r.value)) <= 1e-7) return true;
            }
            return false;
        };
        // A tight root tolerance leaves more tangencies to the predicate.
        const Tolerance tol{trial % 2 == 0 ? 1e-7 : 1e-13};
        const RealRootList got = solve_trig(k[0], k[1], k[2], k[3], k[4], tol, on_other_shape);
        ASSERT_TRUE(matches(got, c.expected, 1e-7)) << describe(c, got);
        for (std::size_t i = 1; i < got.size(); ++i) ASSERT_LT(got[i - 1].value, got[i].value);

        // Without the predicate a tangency is left out, found as a double root
        // algebraically, or left as two close simple roots; the simple roots
        // are unaffected.
        const RealRootList bare = solve_trig(k[0], k[1], k[2], k[3], k[4], tol, reject_all);
        std::size_t simple_expected = 0, simple_found = 0;
        for (const RealRoot& w : c.expected) simple_expected += w.multiplicity == 1;
        for (const RealRoot& g : bare) {
            bool near_tangency = false, on_simple = false;
            for (const RealRoot& w : c.expected) {
                const double gap = std::fabs(angle_gap(g.value, w.value));
                near_tangency = near_tangency || (w.multiplicity == 2 && gap <= 1e-5);
                on_simple = on_simple || (w.multiplicity == 1 && g.multiplicity == 1 && gap <= 1e-7);
            }
            ASSERT_TRUE(near_tangency || on_simple) << describe(c, bare);
            simple_found += on_simple;
        }
        ASSERT_EQ(simple_found, simple_expected) << describe(c, bare);
        for (const RealRoot& w : c.expected) {
            if (w.multiplicity != 2) continue;
            bool algebraic = false;
            for (const RealRoot& g : bare) {
                algebraic = algebraic || (g.multiplicity == 2 && std::fabs(angle_gap(g.value, w.value)) <= 1e-7);
            }
            near_misses_rescued += !algebraic;
        }
    }
    // The predicate decided a good share of the tangencies.
    EXPECT_GT(near_misses_rescued, 300);
}

}  // namespace
}  // namespace tavrilon
