// The short path for quartics with four real roots far apart, case by case
// against the general solver it stands in for and against roots found in
// long double: it answers only where the general solver finds four simple
// real roots too, and each of its roots is at least as close to the true
// root as the general solver's (or within half a unit in the last place of
// it). The tallies printed count the roots that differ from the general
// solver's at all. Every family of the root-solver tests is run through it as well, so
// that the quartics it must refuse are there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "curves/analytic/line.hpp"
#include "intersect/closed_form/line_torus.hpp"
#include "math/scaled.hpp"
#include "math/separated_quartic.hpp"
#include "param_name.hpp"
#include "reference_roots.hpp"
#include "root_families.hpp"
#include "root_test_support.hpp"
#include "sample_source.hpp"
#include "surfaces/analytic/torus.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

constexpr double kTolerances[] = {1e-9, 0.0, 1e-12, 1e-4};

// Roots in the caller's variable after Scaled::finish.
std::vector<std::pair<double, std::uint32_t>> finished(const SolvedPolynomial& solved, double tol) {
    const ScaledRoots r = solved.scaled.finish(solved.roots, tol);
    std::vector<std::pair<double, std::uint32_t>> out;
    for (std::uint32_t i = 0; i < r.count; ++i)
        out.emplace_back(unscale(solved.scaled, r.values[i]), r.multiplicities[i]);
    return out;
}

struct Tally {
    int cases = 0;
    int taken = 0;
    int better = 0;
    int worse = 0;  // farther than the general root, by at most half an ulp
    long double fast_max = 0.0L;     // largest error in ulps
    long double general_max = 0.0L;
};

void check(const Quartic& c, double tol, Tally& tally) {
    ++tally.cases;
    const auto fast = solve_separated_quartic(std::span<const double, 5>(c), tol);
    if (!fast) return;
    ++tally.taken;
    SCOPED_TRACE(described(c, tol));
    const auto general = Scaled::solve(c, tol);
    ASSERT_TRUE(general.has_value());
    const auto f = finished(*fast, tol);
    const auto g = finished(*general, tol);
    ASSERT_EQ(f.size(), 4u);
    ASSERT_EQ(g.size(), 4u) << "the general solver finds four simple roots too";
    std::vector<long double> truth;
    for (const reference::Complex& z : reference::polynomial_roots(c)) truth.push_back(z.real());
    ASSERT_EQ(truth.size(), 4u);
    std::sort(truth.begin(), truth.end());
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(f[i].second, 1u);
        EXPECT_EQ(g[i].second, 1u);
        const long double u = ulp(truth[i]);
        const long double ef = std::fabs(static_cast<long double>(f[i].first) - truth[i]) / u;
        const long double eg = std::fabs(static_cast<long double>(g[i].first) - truth[i]) / u;
        tally.fast_max = std::max(tally.fast_max, ef);
        tally.general_max = std::max(tally.general_max, eg);
        if (ef < eg) ++tally.better;
        if (ef > eg) ++tally.worse;
        EXPECT_LE(ef, eg + 0.5L) << "root " << i << ": " << f[i].first << " against the general " << g[i].first
                                 << ", true " << static_cast<double>(truth[i]);
    }
}

// Four real roots of one magnitude, of mixed magnitudes, and the quartics
// of lines meeting a torus.
Quartic four_roots(SampleSource& s, bool mixed) {
    PolynomialBuilder b;
    for (int k = 0; k < 4; ++k) b.root(mixed ? signed_magnitude(s) : s.uniform(-3, 3));
    return b.coefficients();
}

// Lines nearly in the equator through the hole, most crossing the tube
// four times, and lines in any direction.
Quartic line_torus(SampleSource& s) {
    while (true) {
        const auto torus = Torus::make(s.point(2.0), s.vector(1.0), s.uniform(0.5, 4.0), s.uniform(0.1, 2.0));
        if (!torus) continue;
        const Frame3D& f = torus->frame();
        const double big = torus->major_radius();
        const auto line = s.chance(0.8)
                              ? Line3D::make(f.origin + (-10.0 * f.x_direction + s.uniform(-big, big) * f.y_direction +
                                                         s.uniform(-0.3, 0.3) * f.z_direction),
                                             f.x_direction + 0.1 * s.vector(1.0))
                              : Line3D::make(s.point(3.0), s.vector(1.0));
        if (line) return line_torus_quartic(*line, *torus).coefficients;
    }
}

Tally& report(Tally& t, const std::string& name) {
    std::cout << name << ": " << t.cases << " cases, short path " << t.taken << ", closer " << t.better << ", farther "
              << t.worse << ", largest error " << static_cast<double>(t.fast_max) << " ulp (general "
              << static_cast<double>(t.general_max) << ")\n";
    return t;
}

TEST(SeparatedQuartic, AtLeastAsAccurateAsTheGeneralSolver) {
    SampleSource source(2525);
    struct Drawn {
        const char* name;
        Quartic (*draw)(SampleSource&);
    };
    const Drawn drawn[] = {
        {"four_roots", [](SampleSource& s) { return four_roots(s, false); }},
        {"four_roots_of_mixed_magnitude", [](SampleSource& s) { return four_roots(s, true); }},
        {"line_torus", line_torus},
    };
    for (const Drawn& d : drawn) {
        Tally tally;
        for (int i = 0; i < 3000; ++i) {
            const Quartic c = d.draw(source);
            for (double tol : kTolerances) check(c, tol, tally);
        }
        report(tally, d.name);
        EXPECT_GT(tally.taken, tally.cases / 4) << d.name << ": the short path should answer often";
    }
}

class SeparatedQuarticFamilies : public ::testing::TestWithParam<PolynomialFamily> {};

TEST_P(SeparatedQuarticFamilies, AnswersOnlyWhereTheGeneralSolverFindsFourRoots) {
    SampleSource source(77);
    Tally tally;
    for (int i = 0; i < 500; ++i) {
        const Quartic c = GetParam().draw(source);
        for (double tol : kTolerances) check(c, tol, tally);
    }
    report(tally, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Families, SeparatedQuarticFamilies, ::testing::ValuesIn(POLYNOMIAL_FAMILIES),
                         testing_support::ParamName{});

}  // namespace
}  // namespace tavrilon
