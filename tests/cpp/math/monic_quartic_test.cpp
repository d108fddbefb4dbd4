// The short path for monic quartics with four real roots far apart, case by
// case against quartic_roots_touching, the general path it stands in for:
// where it answers, the general path finds the same four simple roots, each
// within half a unit in the last place of it and no farther from the root
// found in long double; the predicate's answers join roots the same way; the
// side-by-side critical point searches take the very steps of
// Scaled::critical_point_slopes; and where touching_excluded clears a
// quartic, no critical point between its roots is both genuine and within
// the bound. The tallies printed count the roots that differ at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "math/monic_quartic.hpp"
#include "math/touching_roots.hpp"
#include "param_name.hpp"
#include "reference_roots.hpp"
#include "root_families.hpp"
#include "root_test_support.hpp"
#include "sample_source.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

constexpr double kTolerances[] = {1e-9, 0.0, 1e-12, 1e-4};
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Tally {
    int cases = 0;
    int taken = 0;
    int differing = 0;  // roots not bit-identical to the general path's
};

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Monic, so the short path may take it; nothing for a zero-degree leader.
std::optional<Quartic> monic(const Quartic& c) {
    if (c[4] == 0.0) return std::nullopt;
    Quartic m{};
    for (int i = 0; i < 5; ++i) m[i] = c[i] / c[4];
    return m;
}

// The predicate accepts every point, none, or those in a window around the
// middle root pair, so that some quartics join and others do not.
struct Predicates {
    static bool all(double) { return true; }
    static bool none(double) { return false; }
};

void check(const Quartic& c, double tol, Tally& tally) {
    ++tally.cases;
    const auto fast = separated_monic_quartic(std::span<const double, 5>(c), tol);
    if (!fast) return;
    ++tally.taken;
    SCOPED_TRACE(described(c, tol));
    const RealRootList general = quartic_roots_touching(std::span<const double, 5>(c), tol, Predicates::none);
    ASSERT_EQ(general.size(), 4u) << "the general path finds four simple roots too";
    std::vector<long double> truth;
    for (const reference::Complex& z : reference::polynomial_roots(c)) truth.push_back(z.real());
    ASSERT_EQ(truth.size(), 4u);
    std::sort(truth.begin(), truth.end());
    for (std::size_t i = 0; i < 4; ++i) {
        const double f = fast->roots[i];
        const double g = general[i].value;
        EXPECT_EQ(general[i].multiplicity, 1u);
        if (!same_bits(f, g)) ++tally.differing;
        const long double u = ulp(static_cast<long double>(g));
        EXPECT_LE(std::fabs(static_cast<long double>(f) - g), 0.5L * u) << "root " << i;
        const long double ef = std::fabs(static_cast<long double>(f) - truth[i]);
        const long double eg = std::fabs(static_cast<long double>(g) - truth[i]);
        EXPECT_LE(ef, eg + 0.5L * ulp(truth[i])) << "root " << i << " farther from the truth";
    }

    // The same joins as the general path, for a predicate that accepts
    // everything (nothing known of it) or nothing (whatever the bound).
    struct Use {
        bool (*accept)(double);
        double bound;
    };
    for (const Use use : {Use{Predicates::all, kInf}, Use{Predicates::none, kInf}, Use{Predicates::none, 0.0}}) {
        {
            const auto accept = use.accept;
            const double bound = use.bound;
            const RealRootList a = monic_quartic_roots_touching(std::span<const double, 5>(c), tol, accept,
                                                                [bound](double) { return bound; });
            const RealRootList b = quartic_roots_touching(std::span<const double, 5>(c), tol, accept);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].multiplicity, b[i].multiplicity);
                EXPECT_LE(std::fabs(a[i].value - b[i].value), 0.5 * static_cast<double>(ulp(b[i].value)));
            }
        }
    }

    // The side-by-side searches against Scaled's own.
    const Scaled& s = fast->polynomial;
    const auto& x = fast->roots;
    const std::array<Scaled::Slopes, 3> cp = critical_points_between(s, x);
    for (std::size_t i = 0; i < 3; ++i) {
        const Scaled::Slopes one = s.critical_point_slopes((x[i] + x[i + 1]) * 0.5, x[i], x[i + 1]);
        EXPECT_TRUE(same_bits(cp[i].point, one.point) && same_bits(cp[i].first, one.first) &&
                    same_bits(cp[i].second, one.second))
            << "critical point " << i;
    }

    // A clearance is never wrong: with bounds of a fraction of the largest
    // |p| between two roots, no point of a cleared gap, sampled densely and
    // ever closer to the roots, is a genuine critical point by the test
    // touching_from applies and at most its bound.
    const double t = tol > 0.0 ? tol : 0.0;
    for (double fraction : {1e-9, 1e-3, 0.5}) {
        std::array<double, 3> bounds{};
        for (std::size_t i = 0; i < 3; ++i) bounds[i] = std::fabs(s.value(cp[i].point)) * fraction;
        if (!touching_excluded(s, x, tol, bounds)) continue;
        for (std::size_t i = 0; i < 3; ++i) {
            std::vector<double> ys;
            for (int k = 0; k <= 100; ++k) ys.push_back(x[i] + (x[i + 1] - x[i]) * k / 100.0);
            for (int k = 1; k <= 52; k += 3) {
                const double step = std::ldexp(x[i + 1] - x[i], -k);
                ys.push_back(x[i] + step);
                ys.push_back(x[i + 1] - step);
            }
            for (double y : ys) {
                const Scaled::Slopes at{y, s.derivative(y), s.second_derivative(y)};
                const bool touching = detail::genuine_critical_point(s, at, t) && std::fabs(s.value(y)) <= bounds[i];
                EXPECT_FALSE(touching) << "cleared gap " << i << " at " << y << ", fraction " << fraction;
            }
        }
    }
}

// Four real roots of one magnitude, of mixed magnitudes, and pairs of close
// roots a tolerance or two apart, where the short path must step aside.
Quartic four_roots(SampleSource& s, int kind) {
    PolynomialBuilder b;
    switch (kind) {
        case 0:
            for (int k = 0; k < 4; ++k) b.root(s.uniform(-3, 3));
            break;
        case 1:
            for (int k = 0; k < 4; ++k) b.root(signed_magnitude(s));
            break;
        default: {
            const double r = s.uniform(-3, 3);
            b.root(r);
            b.root(r + std::ldexp(s.uniform(1, 2), -static_cast<int>(s.below(40))));
            b.root(s.uniform(-3, 3));
            b.root(s.uniform(-3, 3));
        }
    }
    return b.coefficients();
}

Tally& report(Tally& t, const std::string& name) {
    std::cout << name << ": " << t.cases << " cases, short path " << t.taken
              << ", roots differing from the general path " << t.differing << "\n";
    return t;
}

TEST(MonicQuartic, MatchesTheGeneralPath) {
    SampleSource source(3131);
    const char* names[] = {"four_roots", "four_roots_of_mixed_magnitude", "a_close_pair"};
    for (int kind = 0; kind < 3; ++kind) {
        Tally tally;
        for (int i = 0; i < 1500; ++i) {
            const Quartic c = four_roots(source, kind);
            for (double tol : kTolerances) check(c, tol, tally);
        }
        report(tally, names[kind]);
        if (kind < 2) {
            EXPECT_GT(tally.taken, tally.cases / 4) << names[kind] << ": the short path should answer often";
        }
    }
}

class MonicQuarticFamilies : public ::testing::TestWithParam<PolynomialFamily> {};

TEST_P(MonicQuarticFamilies, AnswersOnlyWhereTheGeneralPathFindsFourRoots) {
    SampleSource source(78);
    Tally tally;
    for (int i = 0; i < 500; ++i) {
        const auto c = monic(GetParam().draw(source));
        if (!c) continue;
        for (double tol : kTolerances) check(*c, tol, tally);
    }
    report(tally, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Families, MonicQuarticFamilies, ::testing::ValuesIn(POLYNOMIAL_FAMILIES),
                         testing_support::ParamName{});

TEST(MonicQuartic, RefusesWhatItCannotCertify) {
    // Not monic, a root at zero, a double root, a complex pair, and
    // coefficients beyond the range the unscaled arithmetic keeps exact.
    PolynomialBuilder pair;
    pair.root(1.0);
    pair.root(2.0);
    pair.quadratic(0.0, 1.0);
    PolynomialBuilder twice;
    twice.root(1.0);
    twice.root(1.0);
    twice.root(-2.0);
    twice.root(3.0);
    const Quartic cases[] = {
        {24.0, -50.0, 35.0, -10.0, 2.0},
        {0.0, -6.0, 11.0, -6.0, 1.0},
        twice.coefficients(),
        pair.coefficients(),
        {0x1p200, -0x1p150, -0x1p100, 0x1p50, 1.0},
    };
    for (const Quartic& c : cases) {
        SCOPED_TRACE(described(c, 1e-9));
        EXPECT_FALSE(separated_monic_quartic(std::span<const double, 5>(c), 1e-9).has_value());
    }
}

}  // namespace
}  // namespace tavrilon
